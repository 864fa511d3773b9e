#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <vector>

class CObjectListCtrl;

// Draws the name column of the object list: visibility icon, type icon and the entity's current
// name, the selection behind the name only, and the insertion marker of a drop. Other columns
// are drawn as usual.
class CObjectListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CObjectListDelegate(CObjectListCtrl* list, const std::vector<QPixmap>* images);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void DrawImage(QPainter* painter, int image, int x, int y, bool blend, const QColor& bk) const;

    CObjectListCtrl* m_pList;
    const std::vector<QPixmap>* m_pImages;
};
