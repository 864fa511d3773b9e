#pragma once

// Paints the colour column of the pen lists: each cell shows its row's pen colour as a rectangle
// one pixel inside the cell, outlined with the list's pen, on the list's background colour.
// Without a document pen box the cells stay empty.

#include <QStyledItemDelegate>

class CPenColorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // column: the colour column; the row number is the pen index.
    explicit CPenColorDelegate(int column, QObject* parent = nullptr);
    ~CPenColorDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int m_nColumn;
};
