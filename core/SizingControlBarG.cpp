#include "core/SizingControlBarG.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The close button's cross, drawn in the button text colour of the band.
QIcon CloseIcon(const QColor& colour)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(colour, 1.6));
    p.drawLine(2, 2, 8, 8);
    p.drawLine(8, 2, 2, 8);
    return QIcon(pm);
}

} // namespace

CSizingControlBarG::CSizingControlBarG()
{
    m_pBand = new QWidget(this);
    m_pBand->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(m_pBand);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(2);
    m_pTitle = new QLabel(m_pBand);
    layout->addWidget(m_pTitle, 1);
    m_pClose = new QToolButton(m_pBand);
    m_pClose->setAutoRaise(true);
    m_pClose->setFocusPolicy(Qt::NoFocus);
    m_pClose->setIcon(CloseIcon(palette().color(QPalette::ButtonText)));
    m_pClose->setIconSize(QSize(11, 11));
    layout->addWidget(m_pClose);
    setTitleBarWidget(m_pBand);
    connect(this, &QWidget::windowTitleChanged, m_pTitle, &QLabel::setText);
    connect(m_pClose, &QToolButton::clicked, this, &QWidget::hide);
}

bool CSizingControlBarG::ShowsCaption() const
{
    return !isFloating();
}
