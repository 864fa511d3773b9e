#include "app/ObjectListBar.h"

#include "app/ObjectListCtrl.h"
#include "app/ObjectListDelegate.h"
#include "app/ObjectListModel.h"
#include "core/ShellLink.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include "res/ObjectListDrag.xpm"
#include "res/ObjectListIcons.xpm"

#include <QBitmap>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <unordered_set>

namespace {

// Cuts a strip of 16 x 16 images; pure green is transparent.
std::vector<QPixmap> CutStrip(const char* const* xpm)
{
    QPixmap strip(xpm);
    strip.setMask(strip.createMaskFromColor(QColor(0, 255, 0)));
    std::vector<QPixmap> out;
    for (int x = 0; x + 16 <= strip.width(); x += 16)
        out.push_back(strip.copy(x, 0, 16, 16));
    return out;
}

bool InNoEditMode()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nWorkMode == 2;
}

struct OrderItem
{
    int id;
    const char* key;
    const char* text;
};

constexpr OrderItem kOrderItems[] = {
    {CObjectListBar::ID_MOVETOPREV, "MOVETOPREV", "Move to previous"},
    {CObjectListBar::ID_MOVETONEXT, "MOVETONEXT", "Move to next"},
    {CObjectListBar::ID_MOVETOTOP, "MOVETOTOP", "Move to top"},
    {CObjectListBar::ID_MOVETOBOTTOM, "MOVETOBOTTOM", "Move to bottom"},
};

} // namespace

CObjectListBar::CObjectListBar() = default;

CObjectListBar::~CObjectListBar()
{
    // The registrations must not outlive the bar.
    gf_RemoveEntityWnd(this);
    if (m_wndList && gf_GetEntityListWnd() == m_wndList)
        gf_SetEntityListWnd(nullptr);
}

int CObjectListBar::GetEntityIconIndex(int type)
{
    switch (type & 0xFFFF) {
    case ENT_CURVE: return 0;
    case ENT_POINT: return 1;
    case ENT_RECT: return 2;
    case ENT_CIRCLE: return 3;
    case ENT_ELLIPSE: return 4;
    case ENT_POLYGON: return 5;
    case ENT_CURVE3D: return 20;
    case ENT_GROUP: return 12;
    case ENT_HATCH: return 7;
    case ENT_COMBINE: return 6;
    case ENT_BITMAP: return 8;
    case ENT_VECTORFILE: return 9;
    case ENT_SPIRAL: return 19;
    case ENT_TEXT: return 10;
    case ENT_CIRCLETEXT: return 16;
    case ENT_PATHTEXT: return 11;
    case ENT_SUPERTEXT: return 10;
    case ENT_TIMER: return 13;
    case ENT_INPUT: return 14;
    case ENT_OUTPUT: return 15;
    case ENT_EXTAXIS: return 17;
    case ENT_FLYMOVEDIST: return 18;
    default: return 0;
    }
}

int CObjectListBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    m_imageList = CutStrip(object_list_icons_xpm);
    m_dragImages = CutStrip(object_list_drag_xpm);

    m_pModel = new CObjectListModel(this);
    m_pModel->SetHeaders(gf_Str("NAME", "Name"), gf_Str("TYPE", "Type"));
    m_wndList = new CObjectListCtrl(this, m_pModel, this);
    m_wndList->setObjectName(QString::number(IDC_LIST));
    m_wndList->setItemDelegate(new CObjectListDelegate(m_wndList, &m_imageList));
    m_wndList->installEventFilter(this);
    m_wndList->viewport()->installEventFilter(this);
    setWidget(m_wndList);

    Refill();
    gf_SetEntityListWnd(m_wndList);
    return 0;
}

// ---- rows ----

void CObjectListBar::Refill()
{
    if (!m_pModel)
        return;
    std::vector<CEntity*> rows;
    if (CFennix* dm = gf_GetFennix()) {
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            rows.push_back(e);
    }
    m_pModel->Reset(std::move(rows));
}

void CObjectListBar::InsertRow(int row, CEntity* ent)
{
    if (m_pModel && ent)
        m_pModel->InsertRow(row, ent);
}

int CObjectListBar::FindRow(const CEntity* ent) const
{
    return m_pModel ? m_pModel->FindRow(ent) : -1;
}

void CObjectListBar::RemoveRow(const CEntity* ent)
{
    const int row = FindRow(ent);
    if (row >= 0)
        m_pModel->RemoveRow(row);
}

void CObjectListBar::UpdateRow(int row, CEntity* ent)
{
    if (m_pModel)
        m_pModel->UpdateRow(row, ent);
}

// ---- entity notifications ----

void CObjectListBar::OnEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    auto* w = reinterpret_cast<CEntity*>(wParam);
    auto* l = reinterpret_cast<CEntity*>(lParam);
    switch (msg) {
    case WM_ENT_ADDED: OnEntAdded(w); break;
    case WM_ENT_REMOVED: OnEntRemoved(w); break;
    case WM_ENT_REPLACED: OnEntReplaced(w, l); break;
    case WM_ENT_PICKCHANGED: OnPickChanged(); break;
    case WM_ENT_LOCKCHANGED: OnLockChanged(); break;
    case WM_ENT_LISTRESET: Refill(); break;
    case WM_OBJLIST_SELCHANGE: OnMsgListSelChange(); break;
    default: break;
    }
}

void CObjectListBar::OnEntAdded(CEntity* ent)
{
    if (!ent)
        return;
    InsertRow(FindRow(ent->GetPrev()) + 1, ent);
}

void CObjectListBar::OnEntRemoved(CEntity* ent)
{
    // Also without editing (operating mode 2): a row kept for a removed entity would name an
    // entity that the undo history may free.
    if (ent)
        RemoveRow(ent);
}

void CObjectListBar::OnEntReplaced(CEntity* oldEnt, CEntity* newEnt)
{
    if (!oldEnt || !newEnt)
        return;
    const int row = FindRow(oldEnt);
    if (row >= 0)
        UpdateRow(row, newEnt);
}

// ---- selection and pick ----

void CObjectListBar::OnMsgListSelChange()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || !m_wndList)
        return;
    const std::vector<char> sel = m_wndList->GetSelectedRows();
    bool begun = false;
    for (size_t row = 0; row < sel.size(); ++row) {
        CEntity* e = m_pModel->GetEntity(int(row));
        if (!e || e->IsLock() || bool(sel[row]) == e->IsPicked())
            continue;
        if (!begun) {
            dm->BeginPick();
            begun = true;
        }
        dm->PickEntity(e, sel[row] ? 1 : 0);
    }
    if (!begun)
        return;
    dm->EndPick();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
}

void CObjectListBar::OnPickChanged()
{
    if (!m_wndList)
        return;
    const int n = m_wndList->GetRowCount();
    std::vector<char> sel(size_t(n), 0);
    for (int row = 0; row < n; ++row)
        sel[size_t(row)] = m_pModel->GetEntity(row)->IsPicked() ? 1 : 0;
    m_wndList->SetSelectedRows(sel);
    m_wndList->viewport()->update();
}

void CObjectListBar::OnLockChanged()
{
    if (!m_wndList)
        return;
    std::unordered_set<const CEntity*> lockPick;
    if (CFennix* dm = gf_GetFennix()) {
        const int n = dm->GetPickLockCount();
        std::vector<tagPickItem> items(size_t(std::max(n, 0)));
        const int got = n > 0 ? dm->CopyLockList(items.data(), n, 1) : 0;
        for (int i = 0; i < got; ++i)
            lockPick.insert(items[size_t(i)].m_pEnt);
    }
    const int n = m_wndList->GetRowCount();
    std::vector<char> sel(size_t(n), 0);
    for (int row = 0; row < n; ++row) {
        const CEntity* e = m_pModel->GetEntity(row);
        sel[size_t(row)] = e->IsLock() && lockPick.count(e) ? 1 : 0;
    }
    m_wndList->SetSelectedRows(sel);
}

// ---- drag and drop of the selected rows ----

void CObjectListBar::OnBeginDrag(int row, const QPoint& global)
{
    if (!gf_HasRight(QUser::WORD_EDITENTITY) || !m_wndList)
        return;
    m_nDragRow = row;
    const bool several = m_wndList->GetSelectedCount() > 1;
    const QString name = m_pModel->GetEntity(row) ? m_pModel->GetEntity(row)->GetName() : QString();
    m_pDragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_pDragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPixmap pic(16 + 4 + m_pDragImage->fontMetrics().horizontalAdvance(name), 16);
    pic.fill(Qt::transparent);
    {
        QPainter p(&pic);
        if (size_t(several) < m_dragImages.size())
            p.drawPixmap(0, 0, m_dragImages[size_t(several)]);
        p.drawText(QRect(20, 0, pic.width() - 20, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    m_pDragImage->setPixmap(pic);
    m_pDragImage->resize(pic.size());
    m_pDragImage->move(global + QPoint(10, 14));
    m_pDragImage->show();
    m_bRowDragging = true;
}

void CObjectListBar::OnDragMove(const QPoint& global)
{
    if (!m_bRowDragging)
        return;
    if (m_pDragImage)
        m_pDragImage->move(global + QPoint(10, 14));
    QWidget* vp = m_wndList->viewport();
    const QPoint local = vp->mapFromGlobal(global);
    if (vp->rect().contains(local)) {
        m_wndList->SetDropHilite(m_wndList->HitTest(local));
        vp->setCursor(Qt::ArrowCursor);
    } else {
        m_wndList->SetDropHilite(-1);
        vp->setCursor(Qt::ForbiddenCursor);
    }
}

void CObjectListBar::OnDragEnd()
{
    if (!m_bRowDragging)
        return;
    m_bRowDragging = false;
    m_pDragImage.reset();
    const int drop = m_wndList->GetDropHilite();
    m_wndList->SetDropHilite(-1);
    m_wndList->viewport()->unsetCursor();
    m_nDragRow = -1;

    CFennix* dm = gf_GetFennix();
    if (!dm || InNoEditMode() || drop < 0 || m_wndList->IsRowSelected(drop))
        return;
    CEntity* anchor = m_pModel->GetEntity(drop);
    std::vector<CEntity*> moving;
    const std::vector<char> sel = m_wndList->GetSelectedRows();
    for (size_t row = 0; row < sel.size(); ++row) {
        if (sel[row])
            moving.push_back(m_pModel->GetEntity(int(row)));
    }
    if (!anchor || moving.empty())
        return;
    dm->BeginPick();
    dm->BeginUndo(gf_Str("CHANGEORDER", "Change Order"));
    for (CEntity* e : moving) {
        e->UD_MoveToAfter(anchor);
        anchor = e;
    }
    dm->EndUndo();
    dm->EndPick();
}

// ---- keys and context menu ----

bool CObjectListBar::eventFilter(QObject* watched, QEvent* event)
{
    if (PreTranslateMessage(event))
        return true;
    return CSizingControlBarCF::eventFilter(watched, event);
}

bool CObjectListBar::PreTranslateMessage(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
            return false;
        CCmdMgr* mgr = gf_GetCmdMgr();
        if (!mgr || !mgr->IsEnable("PICK", 1))
            return false;
        mgr->Run("PICK", 1, 0);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::RightButton)
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            ShowOrderMenu(me->globalPosition().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::ContextMenu) {
        // The rest of the right button belongs to the menu.
        if (event->type() == QEvent::ContextMenu)
            return true;
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    }
    return false;
}

void CObjectListBar::ShowOrderMenu(const QPoint& global)
{
    if (!gf_HasRight(QUser::WORD_EDITENTITY) || !m_wndList)
        return;
    const int selected = m_wndList->GetSelectedCount();
    if (selected == 0 || selected == m_wndList->GetRowCount())
        return;
    if (!m_pMenu) {
        m_pMenu = std::make_unique<QMenu>(this);
        m_pMenu->setObjectName(QString::number(IDR_ORDER_MENU));
        for (const OrderItem& item : kOrderItems) {
            QAction* a = m_pMenu->addAction(QString());
            a->setData(item.id);
            // The view runs "ORDER" for the menu id, as for the main menu's items.
            connect(a, &QAction::triggered, this, [id = item.id] { gf_PostCommand(id); });
        }
    }
    const QList<QAction*> actions = m_pMenu->actions();
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setText(gf_Str(kOrderItems[i].key, kOrderItems[i].text));
    m_pMenu->popup(global);
}

QMenu* CObjectListBar::GetOrderMenu() const
{
    return m_pMenu && m_pMenu->isVisible() ? m_pMenu.get() : nullptr;
}
