#include "app/ObjectListCtrl.h"

#include "app/ObjectListBar.h"
#include "app/ObjectListModel.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

CObjectListCtrl::CObjectListCtrl(CObjectListBar* bar, CObjectListModel* model, QWidget* parent)
    : QTreeView(parent), m_pBar(bar), m_pModel(model)
{
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setIconSize(QSize(16, 16));
    setFrameShape(QFrame::StyledPanel);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->resizeSection(0, 80);
    header()->resizeSection(1, 80);
}

CEntity* CObjectListCtrl::GetEntity(int row) const
{
    return m_pModel->GetEntity(row);
}

int CObjectListCtrl::GetRowCount() const
{
    m_pModel->Flush();
    return m_pModel->rowCount();
}

int CObjectListCtrl::HitTest(const QPoint& pt) const
{
    m_pModel->Flush();
    const QModelIndex idx = indexAt(pt);
    return idx.isValid() ? idx.row() : -1;
}

QRect CObjectListCtrl::GetRowBounds(int row) const
{
    m_pModel->Flush();
    const QRect r = visualRect(m_pModel->index(row, 0));
    if (r.isEmpty())
        return QRect();
    return QRect(-horizontalOffset(), r.top(), header()->length(), r.height());
}

bool CObjectListCtrl::IsRowSelected(int row) const
{
    return selectionModel()->isRowSelected(row, QModelIndex());
}

std::vector<char> CObjectListCtrl::GetSelectedRows() const
{
    std::vector<char> sel(size_t(GetRowCount()), 0);
    const QItemSelection s = selectionModel()->selection();
    for (const QItemSelectionRange& r : s) {
        for (int row = r.top(); row <= r.bottom() && row < int(sel.size()); ++row)
            sel[size_t(row)] = 1;
    }
    return sel;
}

void CObjectListCtrl::SetSelectedRows(const std::vector<char>& want)
{
    const std::vector<char> have = GetSelectedRows();
    const int n = GetRowCount();
    auto wanted = [&](int row) { return size_t(row) < want.size() && want[size_t(row)]; };
    bool same = true;
    for (int row = 0; row < n && same; ++row)
        same = bool(have[size_t(row)]) == wanted(row);
    if (same)
        return;
    // One selection of runs: a document of many rows changes at once, not row by row.
    QItemSelection sel;
    for (int row = 0; row < n;) {
        if (!wanted(row)) {
            ++row;
            continue;
        }
        int end = row;
        while (end + 1 < n && wanted(end + 1))
            ++end;
        sel.select(m_pModel->index(row, 0), m_pModel->index(end, 1));
        row = end + 1;
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    viewport()->update();
}

int CObjectListCtrl::GetSelectedCount() const
{
    int n = 0;
    for (char c : GetSelectedRows())
        n += c ? 1 : 0;
    return n;
}

void CObjectListCtrl::SetDropHilite(int row)
{
    if (row == m_nDropRow)
        return;
    m_nDropRow = row;
    viewport()->update();
}

QRect CObjectListCtrl::BandRect() const
{
    return QRect(m_ptBandStart, m_ptBandEnd).normalized();
}

bool CObjectListCtrl::RowsInRect(const QRect& r, int& first, int& last) const
{
    const int n = GetRowCount();
    if (n == 0)
        return false;
    const QRect top = GetRowBounds(0);
    if (r.right() < top.left() || r.left() > top.right())
        return false;
    // Rows are of one height: the band's top gives the first candidate.
    const int h = std::max(1, top.height());
    const int firstRow = std::max(0, (r.top() - top.top()) / h - 1);
    first = -1;
    last = -1;
    for (int row = firstRow; row < n; ++row) {
        const QRect b = GetRowBounds(row);
        if (b.top() > r.bottom())
            break;
        if (b.intersects(r)) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    return first >= 0;
}

std::vector<char> CObjectListCtrl::BandSelection(Qt::KeyboardModifiers keys, bool release) const
{
    // With Shift or Ctrl the rows hit change state against the selection the band began with,
    // so the rows a band selected while moving are not turned off again at the release.
    const bool toggle = keys & (Qt::ShiftModifier | Qt::ControlModifier);
    std::vector<char> sel = toggle ? m_bandBase : std::vector<char>();
    sel.resize(size_t(GetRowCount()), 0);
    const QRect band = BandRect();
    // A click (an empty band) hits the row under the point.
    const bool click = release && m_ptBandStart == m_ptBandEnd;
    int first = 0, last = -1;
    if (RowsInRect(band, first, last)) {
        for (int row = first; row <= last; ++row) {
            const QRect b = GetRowBounds(row);
            if (click ? b.contains(band.center()) : b.intersects(band))
                sel[size_t(row)] = toggle ? !sel[size_t(row)] : 1;
        }
    }
    return sel;
}

void CObjectListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPoint pt = event->position().toPoint();
    const int row = HitTest(pt);
    setFocus(Qt::MouseFocusReason);
    if ((event->modifiers() & Qt::ShiftModifier) || row < 0 || !IsRowSelected(row)) {
        m_bBanding = true;
        m_ptBandStart = m_ptBandEnd = pt;
        m_bandBase = GetSelectedRows();
        m_nPressRow = -1;
        viewport()->update();
    } else {
        m_nPressRow = row;
        m_ptPress = pt;
    }
    event->accept();
}

void CObjectListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (m_pBar->IsRowDragging()) {
        m_pBar->OnDragMove(event->globalPosition().toPoint());
    } else if (m_bBanding) {
        m_ptBandEnd = pt;
        SetSelectedRows(BandSelection(event->modifiers(), false));
        viewport()->update();
    } else if (m_nPressRow >= 0 && (pt - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = m_nPressRow;
        m_nPressRow = -1;
        m_pBar->OnBeginDrag(row, event->globalPosition().toPoint());
    }
    event->accept();
}

void CObjectListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (m_pBar->IsRowDragging()) {
        m_pBar->OnDragEnd();
        event->accept();
        return;
    }
    if (m_bBanding) {
        m_ptBandEnd = event->position().toPoint();
        m_bBanding = false;
        viewport()->update();
        SetSelectedRows(BandSelection(event->modifiers(), true));
        m_bandBase.clear();
    } else if (m_nPressRow >= 0) {
        // A click on a selected row without a drag: with Ctrl the row leaves the selection,
        // without it the row alone stays selected.
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        std::vector<char> sel = ctrl ? GetSelectedRows() : std::vector<char>(size_t(GetRowCount()), 0);
        if (m_nPressRow < int(sel.size()))
            sel[size_t(m_nPressRow)] = ctrl ? 0 : 1;
        SetSelectedRows(sel);
        selectionModel()->setCurrentIndex(m_pModel->index(m_nPressRow, 0), QItemSelectionModel::NoUpdate);
    }
    m_nPressRow = -1;
    event->accept();
    m_pBar->OnMsgListSelChange();
}

void CObjectListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    OnLButtonDblClk(event);
}

void CObjectListCtrl::OnLButtonDblClk(QMouseEvent* event)
{
    if (!gf_HasRight(QUser::WORD_EDITENTITY)) {
        event->accept();
        return;
    }
    const int row = HitTest(event->position().toPoint());
    CEntity* ent = GetEntity(row);
    if (!ent) {
        // Beside the rows a double click is a press like any other.
        mousePressEvent(event);
        return;
    }
    event->accept();
    QString name = ent->GetName();
    QWidget* active = gf_GetActiveWnd();
    gf_SetActiveWnd(this);
    const int res = gf_DlgInputOne(name, gf_Str("NAME", "Name"), QString(), QString());
    gf_SetActiveWnd(active);
    // The dialog ran an event loop: the entity must still be listed to be touched.
    const int now = m_pModel->FindRow(ent);
    CFennix* dm = gf_GetFennix();
    if (res == IDOK && now >= 0 && dm) {
        dm->BeginUndo(gf_Str("MODIFY", "Modify"));
        ent->UD_Modify(0);
        ent->SetName(name);
        dm->EndUndo();
        m_pModel->UpdateRow(now, ent);
    }
}

void CObjectListCtrl::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    m_pBar->OnMsgListSelChange();
}

void CObjectListCtrl::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!m_bBanding)
        return;
    QPainter p(viewport());
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = BandRect();
    opt.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}
