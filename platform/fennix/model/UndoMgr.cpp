#include "platform/fennix/model/UndoMgr.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/RecordWriter.h"

#include <algorithm>

namespace {

// The entity's own data as bytes, to tell a real change from a recorded non-change.
QByteArray SelfBytes(const CEntity* e)
{
    CRecordWriter w;
    e->WriteCommon(w);
    if (!e->WriteOwn(w))
        return QByteArray();   // cannot tell: treat as changed
    return w.GetData();
}

bool SameBox(const CEntity* a, const CEntity* b)
{
    const Box2d x = a->GetArrayBox(), y = b->GetArrayBox();
    return (x.IsEmpty() && y.IsEmpty()) || (x.x1 == y.x1 && x.y1 == y.y1 && x.x2 == y.x2 && x.y2 == y.y2);
}

// Puts saved's data into live and keeps live's data in saved.
void SwapData(CEntity* live, CEntity*& saved)
{
    CEntity* tmp = live->GetSelfCopy();
    if (!tmp)
        return;
    live->AssignDataFrom(saved);
    delete saved;
    saved = tmp;
}

} // namespace

CUndoMgr::CUndoMgr(CFennix* fennix) : m_pFennix(fennix)
{
    if (fennix && !fennix->GetUndoMgr())
        fennix->SetUndoMgr(this);
}

CUndoMgr::~CUndoMgr()
{
    Destory();
    if (m_pOpen) {
        FreeStep(m_pOpen, true);
        m_pOpen = nullptr;
    }
    if (m_pFennix && m_pFennix->GetUndoMgr() == this)
        m_pFennix->SetUndoMgr(nullptr);
}

void CUndoMgr::ModifyMaxUndoTimes(int n)
{
    m_nMaxUndo = std::max(0, n);
    TrimUndo();
}

void CUndoMgr::ModifyMaxRedoTimes(int n)
{
    m_nMaxRedo = std::max(0, n);
    TrimRedo(m_nMaxRedo);
}

bool CUndoMgr::CanUndo() const
{
    return !m_pOpen && !m_undo.empty();
}

bool CUndoMgr::CanRedo() const
{
    return !m_pOpen && !m_redo.empty();
}

std::vector<const CEntity*> CUndoMgr::HeldEntities() const
{
    std::vector<const CEntity*> out;
    for (const std::vector<Step*>* history : {&m_undo, &m_redo})
        for (const Step* s : *history)
            for (const Action& a : s->acts)
                for (const CEntity* e : {a.pEnt, a.pOther})
                    if (e)
                        out.push_back(e);
    return out;
}

int CUndoMgr::CurPos() const
{
    return m_undo.empty() ? m_nBaseId : m_undo.back()->nId;
}

void CUndoMgr::UpdateModifyFlag()
{
    // A change no step holds keeps the document modified at the clean position too.
    if (m_pFennix)
        m_pFennix->SetModifyFlag(CurPos() != m_nCleanId || m_pFennix->IsChangedOutsideSteps());
}

int CUndoMgr::Undo(int n)
{
    int done = 0;
    while (done < n && CanUndo()) {
        Step* s = m_undo.back();
        m_undo.pop_back();
        ApplyStep(s, true);
        m_redo.push_back(s);
        ++done;
    }
    if (done) {
        TrimRedo(m_nMaxRedo);
        UpdateModifyFlag();
        gf_SendEntityMessage(WM_ENT_LISTRESET);
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    }
    return done;
}

int CUndoMgr::Redo(int n)
{
    int done = 0;
    while (done < n && CanRedo()) {
        Step* s = m_redo.back();
        m_redo.pop_back();
        ApplyStep(s, false);
        m_undo.push_back(s);
        ++done;
    }
    if (done) {
        TrimUndo();
        UpdateModifyFlag();
        gf_SendEntityMessage(WM_ENT_LISTRESET);
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    }
    return done;
}

void CUndoMgr::Destory()
{
    // Newest first, so each step frees what it alone owns.
    TrimRedo(0);
    while (!m_undo.empty()) {
        FreeStep(m_undo.back(), true);
        m_undo.pop_back();
    }
    m_nBaseId = m_nNextId++;
}

QString CUndoMgr::GetLastUndoName() const
{
    return m_undo.empty() ? QString() : m_undo.back()->strName;
}

QString CUndoMgr::GetLastRedoName() const
{
    return m_redo.empty() ? QString() : m_redo.back()->strName;
}

void CUndoMgr::SetModifyFlag(int flag)
{
    if (flag == 2) {
        m_nCleanId = CurPos();
        if (m_pFennix)
            m_pFennix->SetModifyFlag(0);
    } else if (m_pFennix) {
        m_pFennix->SetModifyFlag(flag);
    }
}

bool CUndoMgr::IsCleanPos() const
{
    return CurPos() == m_nCleanId;
}

int CUndoMgr::AddUndoData(UNDOCALLBACK callback, int n, void* data)
{
    if (!callback)
        return 0;
    if (!m_pOpen) {
        callback(2, n, data);
        return 0;
    }
    OuterData d;
    d.cb = callback;
    d.n = n;
    d.data = data;
    m_pOpen->outer.push_back(d);
    return 1;
}

CUndoMgr::Step* CUndoMgr::OpenStep(const QString& name)
{
    if (m_pOpen)
        return m_pOpen;
    // One count for every manager, so two documents' open steps never share a stamp.
    static unsigned s_nStamp = 0;
    if (++s_nStamp == 0)
        ++s_nStamp;
    m_pOpen = new Step;
    m_pOpen->strName = name;
    m_pOpen->nStamp = s_nStamp;
    return m_pOpen;
}

void CUndoMgr::Seen(CEntity* e)
{
    // The first look counts: whether it was in a tree before the step.
    if (!m_pOpen || !e || e->m_nSeenStamp == m_pOpen->nStamp)
        return;
    e->m_nSeenStamp = m_pOpen->nStamp;
    m_pOpen->seen.emplace_back(e, e->GetParent() != nullptr);
}

int CUndoMgr::CloseStep()
{
    Step* s = m_pOpen;
    if (!s)
        return 0;
    m_pOpen = nullptr;

    // Records of entities that did not change are dropped.
    if (!s->modified.empty()) {
        std::vector<Action> kept;
        kept.reserve(s->acts.size());
        for (Action& a : s->acts) {
            // A box that moved is a change already: the bytes need not be compared.
            if (a.nKind == ACT_MODIFY && a.pEnt->WritesAllOwnData() && SameBox(a.pEnt, a.pOther)) {
                const QByteArray now = SelfBytes(a.pEnt);
                if (!now.isEmpty() && now == SelfBytes(a.pOther)) {
                    delete a.pOther;
                    continue;
                }
            }
            kept.push_back(a);
        }
        s->acts.swap(kept);
    }

    for (const auto& [e, inBefore] : s->seen) {
        if (!e->GetParent())
            s->freeWhenApplied.push_back(e);
        if (!inBefore)
            s->freeWhenUndone.push_back(e);
    }
    s->seen.clear();
    s->modified.clear();

    // A step of outside records alone (a selection snapshot) changed nothing in the document:
    // keeping it would offer an empty Undo and cut the redo history.
    if (s->acts.empty()) {
        FreeStep(s, true);
        return 0;
    }
    s->nId = m_nNextId++;
    TrimRedo(0);
    m_undo.push_back(s);
    TrimUndo();
    return 1;
}

void CUndoMgr::FreeStep(Step* s, bool applied)
{
    for (OuterData& d : s->outer)
        d.cb(2, d.n, d.data);
    for (Action& a : s->acts)
        if (a.nKind == ACT_MODIFY)
            delete a.pOther;
    // Only entities outside any tree are the step's; children go with their parent. Collect
    // first: deleting one must not be followed by a look at a child it took along.
    const std::vector<CEntity*>& cand = applied ? s->freeWhenApplied : s->freeWhenUndone;
    std::vector<CEntity*> doomed;
    for (CEntity* e : cand)
        if (!e->GetParent() && !e->GetPrev() && !e->GetNext())
            doomed.push_back(e);
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    for (CEntity* e : doomed)
        delete e;
    delete s;
}

void CUndoMgr::ApplyStep(Step* s, bool undo)
{
    std::vector<CEntity*> touched;
    touched.reserve(s->acts.size() * 2);
    // One that comes into the document brings its lock marks along.
    const auto linked = [this](CEntity* e) {
        if (m_pFennix && e->GetFennix() == m_pFennix)
            m_pFennix->OnEntityLinked(e);
    };
    auto apply = [&](Action& a) {
        switch (a.nKind) {
        case ACT_LINK:
        case ACT_UNLINK:
            if (undo == (a.nKind == ACT_LINK)) {
                a.pEnt->Unlink();
            } else {
                a.pEnt->LinkAfter(a.pParent, a.pPrev);
                linked(a.pEnt);
            }
            touched.push_back(a.pParent);
            break;
        case ACT_REPLACE: {
            CEntity* out = undo ? a.pOther : a.pEnt;
            CEntity* in = undo ? a.pEnt : a.pOther;
            CEntity* parent = out->GetParent();
            CEntity* prev = out->GetPrev();
            out->Unlink();
            in->LinkAfter(parent, prev);
            linked(in);
            touched.push_back(in);
            break;
        }
        case ACT_MODIFY:
            SwapData(a.pEnt, a.pOther);
            touched.push_back(a.pEnt);
            break;
        }
    };
    if (undo) {
        for (auto it = s->acts.rbegin(); it != s->acts.rend(); ++it)
            apply(*it);
        for (auto it = s->outer.rbegin(); it != s->outer.rend(); ++it)
            it->cb(1, it->n, it->data);
    } else {
        for (Action& a : s->acts)
            apply(a);
        for (OuterData& d : s->outer)
            d.cb(1, d.n, d.data);
    }
    if (m_pFennix) {
        m_pFennix->RestoreLists(undo ? s->pickBefore : s->pickAfter);
        m_pFennix->UpdateBoxesOf(touched);
        m_pFennix->UpdatePickBox();
    }
}

void CUndoMgr::TrimUndo()
{
    while (int(m_undo.size()) > m_nMaxUndo) {
        Step* s = m_undo.front();
        m_undo.erase(m_undo.begin());
        m_nBaseId = s->nId;
        FreeStep(s, true);
    }
}

void CUndoMgr::TrimRedo(int keep)
{
    // The steps undone first (newest) go first.
    while (int(m_redo.size()) > keep) {
        FreeStep(m_redo.front(), false);
        m_redo.erase(m_redo.begin());
    }
}
