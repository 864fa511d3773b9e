#include "tools/PenColorDelegate.h"

#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"

#include <QAbstractItemView>
#include <QPainter>

CPenColorDelegate::CPenColorDelegate(int column, QObject* parent)
    : QStyledItemDelegate(parent), m_nColumn(column)
{
}

CPenColorDelegate::~CPenColorDelegate() = default;

void CPenColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const CFennix* dm = gf_GetFennix();
    const CPenBox* pens = dm ? dm->GetPenBox() : nullptr;
    if (index.column() != m_nColumn || index.row() < 0 || index.row() >= CPenBox::PEN_COUNT || !pens) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const QColor background = view ? view->palette().color(QPalette::Base)
                                    : option.palette.color(QPalette::Base);
    const QRgb rgb = pens->GetColor(index.row());
    painter->save();
    painter->fillRect(option.rect, background);
    // Outline and fill cover exactly the pixels one inside the cell.
    const QRect inner = option.rect.adjusted(1, 1, -1, -1);
    if (inner.width() > 0 && inner.height() > 0) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option.palette.color(QPalette::Text), 0));
        painter->setBrush(QColor(qRed(rgb), qGreen(rgb), qBlue(rgb)));
        painter->drawRect(inner.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
