#pragma once

#include <QPoint>
#include <QRect>
#include <QTreeView>

#include <vector>

class CObjectListBar;
class CObjectListModel;
class CEntity;

// The object list's report list. Its own left button: a press beside the selection (or with
// Shift) draws a band that selects the rows it touches, a press on a selected row may start a
// drag of the selection (handed to the bar); every release and key press tells the bar, which
// then makes the document's pick follow. A double click renames the entity of the row.
class CObjectListCtrl : public QTreeView
{
    Q_OBJECT

public:
    CObjectListCtrl(CObjectListBar* bar, CObjectListModel* model, QWidget* parent = nullptr);

    CObjectListModel* GetModel() const { return m_pModel; }
    CEntity* GetEntity(int row) const;
    int GetRowCount() const;

    // The row under a point of the viewport; -1 for none.
    int HitTest(const QPoint& pt) const;
    // The row's bounds over all columns, in viewport coordinates.
    QRect GetRowBounds(int row) const;

    bool IsRowSelected(int row) const;
    // One flag per row.
    std::vector<char> GetSelectedRows() const;
    // Makes the selection exactly the flagged rows (missing flags count as unselected).
    void SetSelectedRows(const std::vector<char>& sel);
    int GetSelectedCount() const;

    // The one drop-highlighted row; -1 for none.
    int GetDropHilite() const { return m_nDropRow; }
    void SetDropHilite(int row);

    bool IsBanding() const { return m_bBanding; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect BandRect() const;
    // The selection a band gives: its rows alone, or with Shift or Ctrl the band's first
    // selection with the rows hit toggled.
    std::vector<char> BandSelection(Qt::KeyboardModifiers keys, bool release) const;
    // The first and last rows whose bounds meet the rectangle; false when none.
    bool RowsInRect(const QRect& r, int& first, int& last) const;
    void OnLButtonDblClk(QMouseEvent* event);

    CObjectListBar* m_pBar;
    CObjectListModel* m_pModel;

public:
    bool m_bBanding = false;
    QPoint m_ptBandStart;
    QPoint m_ptBandEnd;

private:
    // A press on a selected row without Shift: a drag may begin once the mouse moves far
    // enough; a release before that selects only that row.
    int m_nPressRow = -1;
    QPoint m_ptPress;
    int m_nDropRow = -1;
    std::vector<char> m_bandBase;
};
