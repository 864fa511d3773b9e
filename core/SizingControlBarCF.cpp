#include "core/SizingControlBarCF.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>

CSizingControlBarCF::CSizingControlBarCF()
    : m_strCaptionFont(QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                           ? QStringLiteral("Tahoma")
                           : QStringLiteral("Arial"))
{
    QFont font(m_strCaptionFont);
    font.setPointSizeF(8.5);
    m_pTitle->setFont(font);
    connect(qApp, &QApplication::focusChanged, this, &CSizingControlBarCF::OnFocusChanged);
    PaintCaption();
}

CSizingControlBarCF::~CSizingControlBarCF()
{
    // The children go after this part of the bar; a focus change they cause must not reach it.
    disconnect(qApp, &QApplication::focusChanged, this, &CSizingControlBarCF::OnFocusChanged);
}

void CSizingControlBarCF::OnFocusChanged(QWidget*, QWidget* now)
{
    const bool inside = now && isAncestorOf(now);
    if (inside == m_bHasFocus)
        return;
    m_bHasFocus = inside;
    PaintCaption();
}

void CSizingControlBarCF::PaintCaption()
{
    // The active colours are the palette's selection colours; inactive, a darker window tone.
    QPalette pal = m_pBand->palette();
    const QPalette& base = palette();
    const QColor back = m_bHasFocus ? base.color(QPalette::Active, QPalette::Highlight)
                                    : base.color(QPalette::Active, QPalette::Window).darker(115);
    const QColor text = m_bHasFocus ? base.color(QPalette::Active, QPalette::HighlightedText)
                                    : base.color(QPalette::Active, QPalette::WindowText);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, text);
    m_pBand->setPalette(pal);
    m_pTitle->setPalette(pal);
}
