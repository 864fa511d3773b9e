#include "app/ObjectListDelegate.h"

#include "app/ObjectListBar.h"
#include "app/ObjectListCtrl.h"
#include "platform/fennix/model/Entity.h"

#include <QPainter>

CObjectListDelegate::CObjectListDelegate(CObjectListCtrl* list, const std::vector<QPixmap>* images)
    : QStyledItemDelegate(list), m_pList(list), m_pImages(images)
{
}

void CObjectListDelegate::DrawImage(QPainter* painter, int image, int x, int y, bool blend,
                                    const QColor& bk) const
{
    if (image < 0 || size_t(image) >= m_pImages->size())
        return;
    const QRect r(x, y, 16, 16);
    painter->drawPixmap(r, (*m_pImages)[size_t(image)]);
    if (blend) {
        QColor veil = bk;
        veil.setAlpha(64);
        painter->fillRect(r, veil);
    }
}

void CObjectListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    CEntity* ent = m_pList->GetEntity(index.row());
    if (index.column() != 0 || !ent) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    const QRect r = option.rect;
    const QColor bk = option.palette.color(QPalette::Base);
    const QColor text = option.palette.color(QPalette::Text);
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(r, bk);

    const int x = r.left() + 2;
    const int y = r.top() + (r.height() - 16) / 2;
    DrawImage(painter, ent->IsHide() ? 22 : 21, x, y, selected, bk);
    DrawImage(painter, CObjectListBar::GetEntityIconIndex(ent->GetType()), x + 17, y, selected, bk);

    const QRect textArea(x + 17 + 16, r.top(), r.right() - (x + 17 + 16) + 1, r.height());
    if (selected)
        painter->fillRect(textArea, option.palette.color(QPalette::Highlight));
    painter->setPen(selected ? QColor::fromRgb(~text.rgb() & 0xFFFFFF) : text);
    painter->setFont(option.font);
    // The name is read now: a rename shows at the next paint.
    painter->drawText(textArea.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      ent->GetName());

    if (m_pList->GetDropHilite() == index.row()) {
        painter->setPen(QPen(Qt::black, 2, Qt::SolidLine));
        const int b = r.bottom() + 1;
        painter->drawLine(r.left() + 1, b - 5, r.left() + 5, b - 3);
        painter->drawLine(r.left() + 1, b - 1, r.left() + 5, b - 3);
        painter->drawLine(r.left() + 5, b - 3, r.right() + 1, b - 3);
    }
    painter->restore();
}
