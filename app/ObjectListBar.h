#pragma once

#include "core/SizingControlBarCF.h"
#include "platform/fennix/model/EntityWnd.h"

#include <QPixmap>
#include <QPoint>

#include <memory>
#include <vector>

class CEntity;
class CObjectListCtrl;
class CObjectListModel;
class QLabel;
class QMenu;

constexpr int WM_OBJLIST_SELCHANGE = 0x464;

// The docked object list: the document's top-level entities as rows, following the entity
// notifications. Its selection and the document's pick follow each other; a drag of the
// selected rows or the context menu changes the stacking order, Delete deletes the pick.
//
// The frame registers the bar as an entity window (gf_AddEntityWnd); the bar itself registers
// its list as the entity-list window when it is created.
class CObjectListBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    enum { IDC_LIST = 143, IDR_ORDER_MENU = 342 };
    enum { ID_MOVETOPREV = 32876, ID_MOVETONEXT = 32877, ID_MOVETOTOP = 32878, ID_MOVETOBOTTOM = 32879 };

    CObjectListBar();
    ~CObjectListBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    // The image of an entity type code in the row icons; 0 for a code without one.
    static int GetEntityIconIndex(int type);

    // Rows, in the data manager's order.
    void Refill();
    void InsertRow(int row, CEntity* ent);
    int FindRow(const CEntity* ent) const;
    void RemoveRow(const CEntity* ent);
    void UpdateRow(int row, CEntity* ent);

    // The list's selection to the document's pick (locked entities are left alone).
    void OnMsgListSelChange();

    // A drag of the selected rows, driven by the list's mouse (points on the screen).
    bool IsRowDragging() const { return m_bRowDragging; }
    void OnBeginDrag(int row, const QPoint& global);
    void OnDragMove(const QPoint& global);
    void OnDragEnd();

    CObjectListCtrl* GetListCtrl() const { return m_wndList; }
    // The context menu while it is shown (null otherwise).
    QMenu* GetOrderMenu() const;

protected:
    int OnCreate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnEntAdded(CEntity* ent);
    void OnEntRemoved(CEntity* ent);
    void OnEntReplaced(CEntity* oldEnt, CEntity* newEnt);
    void OnPickChanged();
    void OnLockChanged();
    // Keys and the right button of the bar and its list; true when consumed.
    bool PreTranslateMessage(QEvent* event);
    void ShowOrderMenu(const QPoint& global);

    bool m_bRowDragging = false;
    int m_nDragRow = -1;
    std::unique_ptr<QLabel> m_pDragImage;
    std::vector<QPixmap> m_imageList;
    CObjectListCtrl* m_wndList = nullptr;

    CObjectListModel* m_pModel = nullptr;
    std::vector<QPixmap> m_dragImages;
    std::unique_ptr<QMenu> m_pMenu;
};
