#pragma once

// "PICK": the tool that runs whenever no other does. Picks by click and rubber band (Shift adds,
// Ctrl removes), drags the picked entities by their handles (scale, move, copy, rotate, skew),
// moves single nodes, drags guide lines, and offers the pick operations: delete, pick all,
// invert, lock and unlock, move to origin, pick by pen, mirror, show and hide, cut, copy and
// paste through the private clipboard format, key nudges and the context menu.

#include "platform/fennix/command/Command.h"
#include "platform/fennix/model/PickParam.h"
#include "core/PickDragEngine.h"
#include "tools/PickOps.h"

#include <QPointer>

#include <memory>
#include <vector>

class CEntGuideLine;
class CEntity;
class QMenu;

class CCmdPick : public CCommand, private CPickDragClient, private CPickOpsClient
{
public:
    explicit CCmdPick(CCmdMgr* mgr = nullptr);
    ~CCmdPick() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopBySelf() override;
    void BreakByOther() override;
    void Continue() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonDblClk(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;
    int OnCtrlMessage(quint16 nCode, void* pData) override;
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override;
    void ShowPromptMsg() override;
    int Draw(CDrawDC* pDC, int full) override;

    // ---- hit tests
    CEntity* HitTestEntity(const Pt2d& p) const;
    CEntGuideLine* HitTestGuideLine(const Pt2d& p) const;
    // A node of the entity under the point (curves, points, rectangles, circles, ellipses,
    // polygons and combines only, and only with the pick-and-move right).
    bool HitTestNode(const Pt2d& p, CEntity* ent, NodePosParam& node) const;

    // ---- picking and drawing
    void PickByClickOrBox(unsigned flags, const Pt2d& start, const Pt2d& end);
    void RedrawPick(int full);

    // ---- operations (CPickOps does them)
    // Applies the matrix to every picked entity as one undo step named after the current
    // sub-command; copy: transformed copies are added after the originals, which stay.
    // Refused as a whole when any entity cannot take the matrix.
    void TransformPicked(const CMatrix2d& m, int kind, bool copy);
    void DeletePicked();
    void PickAll();
    void UnpickAll();
    void InvertPick();
    void LockPicked();
    void UnlockPicked();
    void UnlockAll();
    void MoveToOrigin();
    void PickByPen();
    // Mirrors the picked entities about the pick box's centre line: the vertical one (left and
    // right swap) or the horizontal one.
    void Mirror(bool acrossVertical);
    void ShowHidePicked(bool hide);
    // False when nothing reached the clipboard (no format, no picks, the export failed).
    bool CopyToClipboard();
    // Pastes the private format moved by the paste offset, as one undo step; when the offset
    // cannot move every pasted entity, nothing is added and the operator is told.
    void PasteFromClipboard();

    // The clipboard MIME type of the registered private format name (empty when none).
    static QString GetClipboardMimeType();

    // ---- state, for the view and tests
    int GetState() const { return m_engine.GetState(); }
    CPickDragEngine& GetEngine() { return m_engine; }
    // The context menu of the last right click while it is open.
    QMenu* GetPopupMenu() const { return m_pPopup; }

private:
    // CPickDragClient
    CCommand* DragCommand() override { return this; }
    Box2d DragPickBox() const override;
    Box2d DragPickArrayBox() const override;
    int DragPickCount() const override;
    CEntity* DragPickHead() const override;
    bool DragCanPickMove() const override;
    CEntity* DragHitPicked(const Pt2d& p) override;
    CEntity* DragHitAny(const Pt2d& p) override;
    int DragPressExtra(unsigned flags, const Pt2d& p) override;
    int DragHoverExtra(int state, unsigned flags, const Pt2d& p) override;
    int DragMoveExtra(unsigned flags, const Pt2d& p) override;
    int DragUpExtra(unsigned flags, const Pt2d& p, bool moved) override;
    void DragApply(const CMatrix2d& m, int kind, bool copy) override;
    void DragPickByBand(unsigned flags, const Pt2d& a, const Pt2d& b) override;
    void DragRedraw(int full) override { RedrawPick(full); }
    void DragShowPrompt() override { ShowPromptMsg(); }
    void DragDrawPicked(CDrawDC* dc, const CMatrix2d& m, int kind) override;

    // CPickOpsClient
    CFennix* OpsDocument() const override { return GetDM(); }
    QString OpsStepName() const override;
    QWidget* OpsOwner() const override;
    void OpsRedraw() override { RedrawPick(0); }
    void OpsShowPrompt() override { ShowPromptMsg(); }

    void DrawNodeDragPreview();
    void EndNodeDrag();
    void DrawPickLock(CDrawDC* dc) const;

    CPickDragEngine m_engine;
    CPickOps m_ops;   // after the engine, which it drives
    int m_nStateBeforeNode = PDS_IDLE;
    NodePosParam m_dragNode;
    CEntity* m_pNodeEnt = nullptr;       // the entity owning the dragged node
    CEntity* m_pWorkCopy = nullptr;      // its copy, edited during the node drag
    QPointer<QMenu> m_pPopup;
};
