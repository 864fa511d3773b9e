#include "core/PenComboBox.h"

#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

constexpr int SWATCH_INSET = 2;
constexpr int TEXT_GAP = 2;

const CMarkPen* PenOf(int index)
{
    CFennix* dm = gf_GetFennix();
    CPenBox* box = dm ? dm->GetPenBox() : nullptr;
    return box ? box->GetPen(index) : nullptr;
}

// Draws the popup's items as the control draws its own.
class CPenItemDelegate : public QStyledItemDelegate
{
public:
    CPenItemDelegate(const CPenComboBox* combo) : QStyledItemDelegate(const_cast<CPenComboBox*>(combo)), m_pCombo(combo) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        PenItemDraw d;
        d.rect = opt.rect;
        d.item = index.row();
        d.disabled = !(opt.state & QStyle::State_Enabled);
        d.focus = (opt.state & QStyle::State_Selected) != 0;
        d.focusChange = d.focus;
        m_pCombo->DrawItem(*p, d);
    }

private:
    const CPenComboBox* m_pCombo;
};

} // namespace

CPenComboBox::CPenComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CPenItemDelegate(this));
}

QRect CPenComboBox::SwatchRect(const QRect& item)
{
    const int w = std::max(1, item.height() - 2);
    // The bottom edge 2 pixels above the item's lower edge.
    return QRect(item.left() + SWATCH_INSET, item.top() + SWATCH_INSET, w,
                 item.height() - 2 * SWATCH_INSET);
}

bool CPenComboBox::DrawItem(QPainter& p, const PenItemDraw& d) const
{
    if (d.item == -1)
        return false;
    const CMarkPen* pen = PenOf(d.item);
    if (!pen)
        return false;
    const QPalette& pal = palette();
    QColor swatch = QColor::fromRgba(pen->GetColor());
    QColor text = pal.color(QPalette::Active, QPalette::WindowText);
    QColor back = pal.color(QPalette::Active, QPalette::Base);
    if (d.disabled) {
        swatch = pal.color(QPalette::Disabled, QPalette::WindowText);
        text = swatch;
    }
    p.save();
    p.fillRect(d.rect, back);
    const QRect sw = SwatchRect(d.rect);
    if (sw.height() > 0) {
        p.setPen(QPen(pal.color(QPalette::Active, QPalette::WindowText), 0));
        p.setBrush(swatch);
        p.drawRect(sw.adjusted(0, 0, -1, -1));
    }
    QRect area = d.rect;
    area.setLeft(sw.right() + 1 + TEXT_GAP);
    if (d.focus && d.focusChange) {
        back = pal.color(QPalette::Active, QPalette::Highlight);
        text = QColor::fromRgb(~text.rgb() & 0xffffff);
    }
    p.fillRect(area, back);
    p.setPen(text);
    p.drawText(area.adjusted(TEXT_GAP, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QString::number(d.item));
    if (d.focus) {
        p.setPen(QPen(text, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(d.rect.adjusted(0, 0, -1, -1));
    }
    p.restore();
    return true;
}

void CPenComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    PenItemDraw d;
    d.rect = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    d.item = currentIndex();
    d.disabled = !isEnabled();
    DrawItem(p, d);
}

// ---------------------------------------------------------------- swatch button

CColorSwatchButton::CColorSwatchButton(QWidget* parent) : QPushButton(parent) {}

void CColorSwatchButton::SetColor(unsigned int color)
{
    m_nColor = color;
    update();
}

void CColorSwatchButton::DrawItem(QPainter& p, const QRect& rect, bool selected) const
{
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = rect;
    opt.state |= selected ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    p.fillRect(rect.adjusted(2, 2, -2, -2), QColor::fromRgba(m_nColor));
}

void CColorSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(m_nColor));
}
