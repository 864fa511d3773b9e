#pragma once

// The document's data manager: the root of the entity tree (its children are the top-level
// entities), the pick list, the locked lists, the guide lines, the modified flag and the
// undo brackets.
//
// Notifications to the entity windows (gf_SendEntityMessage):
//   EndPick (outermost)            WM_ENT_PICKCHANGED
//   EndLock (outermost)            WM_ENT_LOCKCHANGED
//   each undoable change of a top-level entity, at once:
//                                  WM_ENT_ADDED (entity) after a link,
//                                  WM_ENT_REMOVED (entity) after an unlink,
//                                  WM_ENT_REPLACED (old, new) after a replace
//   EndUndo, when the step changed the pick list: WM_ENT_PICKCHANGED
//   Undo and Redo: WM_ENT_LISTRESET, then WM_ENT_PICKCHANGED
//   DestoryAll: WM_ENT_LISTRESET, then WM_ENT_PICKCHANGED
//   SendUnitChanged: WM_ENT_UNITCHANGED

#include "platform/fennix/model/EntList.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/RunValues.h"

#include <QPointF>
#include <memory>
#include <vector>

class CUndoMgr;
class CPenBox;
class CEntGuideLine;

// One entry of a copied pick list.
struct tagPickItem
{
    CEntity* m_pEnt = nullptr;
};

class CFennix : public CEntity
{
public:
    CFennix();
    // Deletes every entity and guide line; the undo manager is not owned (it is emptied).
    ~CFennix() override;
    CFennix(const CFennix&) = delete;
    CFennix& operator=(const CFennix&) = delete;

    int GetType() const override { return ENT_ROOT; }
    CEntity* GetSelfCopy() const override { return nullptr; }
    int AssignFrom(const CEntity*) override { return 0; }
    CFennix* AsFennix() override { return this; }

    // ---- what the program keeps of the document while it is open ----
    // Kept beside the entities by the layers above (what runs the program did not finish left
    // on it): made by whoever needs it, gone with the document or when it is forgotten.
    class Session
    {
    public:
        virtual ~Session() = default;
    };
    Session* GetSession() const { return m_pSession.get(); }
    // The session before is gone; null forgets it.
    void SetSession(std::unique_ptr<Session> session) const { m_pSession = std::move(session); }

    // ---- undo ----
    // Binds the undo manager (not owned). Without one, steps are applied and not kept.
    void SetUndoMgr(CUndoMgr* mgr);
    CUndoMgr* GetUndoMgr() const { return m_pUndoMgr; }
    // Opens a step (brackets nest: only the outermost pair counts). 1 when a step is open.
    int BeginUndo(const QString& name);
    // Closes the step: a step that changed nothing is not recorded; 1 when it was recorded.
    int EndUndo();
    bool IsUndoOpen() const;

    // ---- values marking runs used since the last save, open or new (DestoryAll clears them) ----
    CRunValues& GetRunValues() { return m_runValues; }
    const CRunValues& GetRunValues() const { return m_runValues; }

    // ---- pick list (entities in pick order) ----
    // Picking, unpicking and the look-up of one entity take the same time however long the
    // list is.
    void BeginPick();
    // Picks (1) or unpicks (0) an entity; it may be linked into the tree later in the same
    // bracket (entries not in the document are dropped at EndPick outside an undo step and at
    // EndUndo). 0 for null or the root.
    int PickEntity(CEntity* e, int pick);
    // Ends the bracket; the outermost EndPick sends WM_ENT_PICKCHANGED. Returns the pick count.
    int EndPick();
    // Unpicks everything.
    void ResetPickParam();
    int GetPickCount() const { return m_pick.Count(); }
    CEntity* GetPickHead() const { return m_pick.Front(); }
    CEntity* GetPickTail() const { return m_pick.Back(); }
    // Entry i, or null when out of range.
    CEntity* GetPickEntity(int i) const;
    // Copies up to n entries; the number copied.
    int CopyPickList(tagPickItem* items, int n) const;
    // Drops picks that are no longer in the document.
    void UpdatePickParam();
    // Recomputes the pick boxes from the picked entities' stored boxes.
    void UpdatePickBox();
    Box2d GetPickBox() const { return m_pickBox; }
    Box2d GetPickArrayBox() const { return m_pickArrayBox; }
    // The nine handle points of a box (0 lower-left, 1 bottom centre, 2 lower-right, 3 right
    // centre, 4 upper-right, 5 top centre, 6 upper-left, 7 left centre, 8 centre): n + 1 points
    // for n = 8 (n = 7: the eight without the centre). devPts, when given, gets them in device
    // pixels through dc (or gf_GetDrawDC). Returns the number of points, 0 for an empty box or
    // when device points are asked without a drawing context.
    int GetPickFrame(const Box2d& box, Pt2d* pts, QPointF* devPts = nullptr, int n = 8,
                     CDrawDC* dc = nullptr) const;

    // ---- locks ----
    // The locked list holds every entity of the document, at any depth, that carries the lock
    // mark, and no other. Locking is no part of an undo step: undo and redo leave the lock of
    // every entity that stays in the document as it is; an entity that comes back keeps the
    // mark it left with, and one that leaves drops out of both lists.
    void BeginLock();
    // Sets (1) or clears (0) the entity's lock mark and keeps the locked list; clearing also
    // drops it from the locked-pick list. 0 for null or the root.
    int LockEntity(CEntity* e, int lock);
    // The outermost EndLock sends WM_ENT_LOCKCHANGED.
    void EndLock();
    int GetLockCount() const { return m_lock.Count(); }
    // Unlocks every entity.
    void ResetLockParam();
    // The locked-pick list: locked entities the operator selected.
    int GetPickLockCount() const { return m_lockPick.Count(); }
    // 0 when the entity is not locked or already listed.
    int AddToPickLockArray(CEntity* e);
    void ResetPickLockParam();
    // Copies up to n entries: flag 1 the locked-pick list, 0 all locked entities.
    int CopyLockList(tagPickItem* items, int n, int flag) const;

    // ---- guide lines (owned; linked with GetNext) ----
    // Guide lines are saved with the document but are no part of an undo step: every change
    // sets the modified flag, which undo and redo then keep until the next save, open or new.
    // Takes ownership. 0 for null or a linked entity.
    int AddGuildLine(CEntity* line);
    // Unlinks and deletes the line; 0 when it is not one of ours.
    int RemoveGuildLine(CEntity* line);
    // Moves one of our lines to coord, or through p (its Y for a horizontal line, its X for a
    // vertical one). 0 when the line is not ours or the value is not a number.
    int MoveGuildLine(CEntGuideLine* line, double coord);
    int MoveGuildLine(CEntGuideLine* line, const Pt2d& p);
    CEntity* GetGuildLineHead() const;
    int GetGuildLineCount() const;

    // ---- hit tests and snapping ----
    double GetPickTol() const { return m_dPickTol; }
    // Ignored unless finite and > 0.
    void SetPickTol(double tol);
    // Hit test of the visible, unlocked top-level entities (or of only within, when given)
    // with param's tolerance and mode; hits are added to param. TRUE when something was hit.
    int GetPickParam(const Pt2d& p, CPickParam& param, CEntity* within = nullptr);
    // The same among the visible locked entities.
    int GetLockPickParam(const Pt2d& p, CPickParam& param);
    // The same among the guide lines.
    int GetPickParamGuildLine(const Pt2d& p, CPickParam& param);
    // Node hit test on one entity. flag 1: a picked node wins over nearer unpicked ones.
    int GetPickNodeParam(const Pt2d& p, NodePickParam& param, int flag, CEntity* ent);
    // Nearest snap point within param.m_dTol of the sources in param.m_nMask (SnapMask) that
    // the configuration's snap switches allow; sets the result point and kind. 0 (kind 0)
    // when none.
    int GetAllSnapPoint(SnapPointParam& param);

    // ---- document state ----
    int GetModifyFlag() const { return m_nModify; }
    // Clearing also forgets the changes made outside undo steps (the document is saved or
    // given up).
    void SetModifyFlag(int flag);
    // True after a change no undo step holds (guide lines) since the flag was last cleared.
    bool IsChangedOutsideSteps() const { return m_bChangedOutsideSteps; }
    // Counts on at every change the flag notes (and every setting of it): the same count, the
    // document as it was.
    quint64 GetChangeCount() const { return m_nChanges; }
    // Recomputes the document box: 0 from the top-level entities' stored boxes, 1 after
    // recomputing every entity's boxes.
    void UpdataBoundBox(int mode = 0);
    // Transforms every picked entity as one undo step of that name; updates the boxes and,
    // when something was transformed, sends WM_ENT_PICKCHANGED (the pick box changed).
    // Returns the number transformed (0: nothing picked or a bad matrix, no step made).
    int TransformPickEnt(const QString& name, const CMatrix2d& m, int kind, int flag = 0);
    // Deletes every entity and guide line, empties the pick lists and the undo history.
    void DestoryAll();
    void SendUnitChanged();

    // ---- pens ----
    // The document's 256 pens (owned, never null). DestoryAll leaves them alone.
    CPenBox* GetPenBox() const { return m_pPenBox.get(); }
    // Every pen back to its defaults (a new document).
    void CreateDefaultPenbox();

    // ---- drawing ----
    int DrawAllEnt(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0);
    int DrawPickEnt(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0);
    int DrawAllGuildLine(CDrawDC* dc, const CMatrix2d* m = nullptr, int flag = 0);

    // ---- internal: the UD_* operations, the undo manager and the file reader ----
    // Called when a linked entity leaves the document (its descendants' entries go at the end
    // of the step) / is replaced.
    void OnEntityUnlinked(CEntity* e);
    void OnEntityReplaced(CEntity* oldEnt, CEntity* newEnt);
    // Called when an entity and its descendants come into the document (also by undo and
    // redo): their lock marks join the locked list, and a pick mark without a pick-list entry
    // (a copy's) is cleared.
    void OnEntityLinked(CEntity* e);
    // At the end of an undo or redo: the pick list (and marks) as saved with the step; locked
    // entries that left the document go.
    void RestoreLists(const std::vector<CEntity*>& pick);
    const std::vector<CEntity*>& GetPickList() const { return m_pick.Items(); }
    std::vector<CEntity*> GetLockList() const { return m_lock.Items(); }
    std::vector<CEntity*> GetLockPickList() const { return m_lockPick.Items(); }
    // Updates the boxes of the entities and of their ancestors, each once, deepest first.
    void UpdateBoxesOf(const std::vector<CEntity*>& ents);
    // The step without an undo manager (applied and dropped at EndUndo).
    CUndoMgr* GetStepMgr();

private:
    bool InDocument(const CEntity* e) const;
    void PrunePick();
    // A change the undo history does not hold.
    void SetChangedOutsideSteps();

    CUndoMgr* m_pUndoMgr = nullptr;
    mutable std::unique_ptr<Session> m_pSession;
    CUndoMgr* m_pLocalUndo = nullptr;   // used while no undo manager is bound
    int m_nUndoDepth = 0;
    int m_nPickDepth = 0;
    int m_nLockDepth = 0;
    bool m_bPickChangedInStep = false;
    // An entity outside the document was listed: the next EndPick looks for such entries.
    bool m_bListedOutside = false;
    CEntList m_pick{&CEntity::m_nPickSlot};
    CEntList m_lock{&CEntity::m_nLockSlot};
    CEntList m_lockPick{&CEntity::m_nLockPickSlot};
    Box2d m_pickBox;
    Box2d m_pickArrayBox;
    CEntity* m_pGuideHolder = nullptr;
    CRunValues m_runValues;
    double m_dPickTol = 0.4;
    int m_nModify = 0;
    quint64 m_nChanges = 0;
    bool m_bChangedOutsideSteps = false;
    std::unique_ptr<CPenBox> m_pPenBox;
};
