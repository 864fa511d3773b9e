#include "marking/WrapLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Narrower than this, a line holds too few characters to read a path.
constexpr int MIN_WIDTH_CHARS = 16;
// Wider than this, the text takes more lines instead.
constexpr int MAX_WIDTH_CHARS = 60;

// The text laid out in lines of at most width; its height.
qreal LayOut(QTextLayout& layout, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

CWrapLabel::CWrapLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CWrapLabel::SetWholeText(const QString& text)
{
    setText(text);
    setToolTip(text);
    updateGeometry();
    update();
}

QSize CWrapLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    const int width = std::min(fm.horizontalAdvance(text()), fm.averageCharWidth() * MAX_WIDTH_CHARS);
    const QMargins m = contentsMargins();
    const int w = std::max(width, fm.averageCharWidth() * MIN_WIDTH_CHARS) + m.left() + m.right();
    return QSize(w, heightForWidth(w));
}

QSize CWrapLabel::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    const int w = fm.averageCharWidth() * MIN_WIDTH_CHARS + m.left() + m.right();
    return QSize(w, fm.height() + m.top() + m.bottom());
}

int CWrapLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    QTextLayout layout(text(), font());
    const qreal lines = LayOut(layout, std::max(1, width - m.left() - m.right()));
    return int(std::ceil(lines)) + m.top() + m.bottom();
}

void CWrapLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = contentsRect();
    QTextLayout layout(text(), font());
    LayOut(layout, r.width());
    p.setPen(palette().color(foregroundRole()));
    layout.draw(&p, r.topLeft());
}

void CWrapLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The row grows to the lines the text needs at the width it was given.
    const int need = heightForWidth(width());
    if (minimumHeight() != need) {
        setMinimumHeight(need);
        updateGeometry();
    }
}
