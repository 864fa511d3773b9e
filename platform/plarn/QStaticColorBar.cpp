#include "platform/plarn/QStaticColorBar.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {
CQStaticColorBar::Chooser& TheChooser()
{
    static CQStaticColorBar::Chooser chooser;
    return chooser;
}
} // namespace

CQStaticColorBar::CQStaticColorBar(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void CQStaticColorBar::SetColor(QRgb color)
{
    m_color = color;
    update();
}

void CQStaticColorBar::ChooseColor()
{
    QRgb c = m_color;
    bool chosen = false;
    if (TheChooser()) {
        chosen = TheChooser()(c, this);
    } else {
        const QColor picked = QColorDialog::getColor(QColor::fromRgb(m_color), this);
        chosen = picked.isValid();
        if (chosen)
            c = picked.rgb();
    }
    if (chosen)
        SetColor(c);
}

void CQStaticColorBar::SetChooser(Chooser chooser)
{
    TheChooser() = std::move(chooser);
}

QSize CQStaticColorBar::sizeHint() const
{
    return {120, 20};
}

void CQStaticColorBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(m_color));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CQStaticColorBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ChooseColor();
}
