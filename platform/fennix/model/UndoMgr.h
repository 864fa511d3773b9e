#pragma once

// The undo history of one document. Steps are made by CFennix::BeginUndo / EndUndo; inside a
// step the tree changes only through the entities' UD_* operations, and outside records come
// in through AddUndoData. Undo and redo restore the tree, the pick list and the boxes as they
// were before / after the step, then send WM_ENT_LISTRESET and WM_ENT_PICKCHANGED to the entity
// windows. Locks are no part of a step: the locked lists only follow the entities that leave
// or come back (CFennix).
//
// Ownership: an entity that a step took out of the tree (UD_Delete, UD_Replace's old entity)
// belongs to the step while the step is in the undo history; an entity that a step put in
// belongs to it while the step is in the redo history. It is freed when the step is dropped.

#include <QString>
#include <unordered_set>
#include <utility>
#include <vector>

class CEntity;
class CFennix;

// Callback of an outside undo record: code 1 at every undo or redo of its step, 2 once to free
// the record. n is the value given to AddUndoData; the callback may replace the stored data.
typedef void (*UNDOCALLBACK)(int code, int n, void*& data);

class CUndoMgr
{
public:
    explicit CUndoMgr(CFennix* fennix = nullptr);
    ~CUndoMgr();
    CUndoMgr(const CUndoMgr&) = delete;
    CUndoMgr& operator=(const CUndoMgr&) = delete;

    // Binds the data manager (also done by CFennix::SetUndoMgr).
    void SetFennix(CFennix* fennix) { m_pFennix = fennix; }
    CFennix* GetFennix() const { return m_pFennix; }

    // Depth limits (>= 0); a smaller limit drops the oldest steps at once.
    void ModifyMaxUndoTimes(int n);
    void ModifyMaxRedoTimes(int n);
    int GetMaxUndoTimes() const { return m_nMaxUndo; }
    int GetMaxRedoTimes() const { return m_nMaxRedo; }

    bool CanUndo() const;
    bool CanRedo() const;
    // Undo / redo up to n steps; the number done (0 when none could be done or a step is open).
    int Undo(int n = 1);
    int Redo(int n = 1);
    // Empties both histories (frees what the steps own).
    void Destory();
    // Every entity a step of either history holds, in the tree or out of it (the data a change
    // swaps in included): all that undo and redo can bring back.
    std::vector<const CEntity*> HeldEntities() const;

    int GetCurrUndoTimes() const { return int(m_undo.size()); }
    int GetCurrRedoTimes() const { return int(m_redo.size()); }
    // Name of the step Undo / Redo would run; empty when none.
    QString GetLastUndoName() const;
    QString GetLastRedoName() const;

    // 2: marks the current history position as clean (the document is saved) and clears the
    // document's modified flag. 0 or 1: sets the document's modified flag only.
    void SetModifyFlag(int flag);
    // True when the current position is the clean one.
    bool IsCleanPos() const;

    // Adds an outside record to the open step: 1 on success. Without an open step the
    // record is freed at once (callback with 2) and 0 is returned. Outside records alone do not
    // keep a step: one without a tree change is dropped at its end and its records freed.
    int AddUndoData(UNDOCALLBACK callback, int n, void* data);

    // ---- internal: used by CFennix and CEntity ----
    enum ActKind { ACT_LINK = 1, ACT_UNLINK = 2, ACT_REPLACE = 3, ACT_MODIFY = 4 };
    struct Action
    {
        int nKind = 0;
        CEntity* pEnt = nullptr;      // the entity (LINK, UNLINK, MODIFY live, REPLACE old)
        CEntity* pOther = nullptr;    // REPLACE: the new entity; MODIFY: the saved data (owned)
        CEntity* pParent = nullptr;   // LINK: where it went; UNLINK: where it was
        CEntity* pPrev = nullptr;
    };
    struct OuterData
    {
        UNDOCALLBACK cb = nullptr;
        int n = 0;
        void* data = nullptr;
    };
    struct Step
    {
        QString strName;
        int nId = 0;
        std::vector<Action> acts;
        std::vector<OuterData> outer;
        // The pick list before and after the step (locks are no part of a step).
        std::vector<CEntity*> pickBefore, pickAfter;
        // Entities seen by the step, each once, and whether each was in a tree before it.
        std::vector<std::pair<CEntity*, bool>> seen;
        unsigned nStamp = 0;   // marks the entities this open step has seen
        std::unordered_set<CEntity*> modified;
        std::vector<CEntity*> freeWhenApplied;   // out of the tree after the step
        std::vector<CEntity*> freeWhenUndone;    // out of the tree before the step
        bool IsEmpty() const { return acts.empty() && outer.empty(); }
    };
    // The open step, or null.
    Step* GetOpenStep() const { return m_pOpen; }
    Step* OpenStep(const QString& name);
    // Closes the open step: kept when it changed the tree (the redo history is dropped), else
    // discarded with its outside records. Returns 1 when kept.
    int CloseStep();
    // Notes an entity before the step touches it.
    void Seen(CEntity* e);

private:
    void FreeStep(Step* s, bool applied);
    void ApplyStep(Step* s, bool undo);
    void TrimUndo();
    // Drops the redo steps beyond keep.
    void TrimRedo(int keep);
    void UpdateModifyFlag();
    int CurPos() const;

    CFennix* m_pFennix = nullptr;
    std::vector<Step*> m_undo;   // oldest first
    std::vector<Step*> m_redo;   // most recently undone last
    Step* m_pOpen = nullptr;
    int m_nMaxUndo = 20;
    int m_nMaxRedo = 20;
    int m_nNextId = 1;
    // History positions: the id of the top undo step, or m_nBaseId when the undo history is
    // empty (the id of the last step dropped from its bottom).
    int m_nBaseId = 0;
    int m_nCleanId = 0;
};
