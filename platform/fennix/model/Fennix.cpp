#include "platform/fennix/model/Fennix.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Intersect.h"
#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds the guide lines as its children so they link with GetNext like other entities.
class CGuideHolder : public CEntity
{
public:
    int GetType() const override { return ENT_ROOT; }
    CEntity* GetSelfCopy() const override { return nullptr; }
    int AssignFrom(const CEntity*) override { return 0; }
};

// The next entity of root's subtree after e, depth first; null after the last.
CEntity* NextInSubtree(CEntity* e, const CEntity* root)
{
    if (e->GetChildHead())
        return e->GetChildHead();
    for (; e && e != root; e = e->GetParent())
        if (e->GetNext())
            return e->GetNext();
    return nullptr;
}

// Copies up to n entries of a list; the number copied.
int CopyItems(const std::vector<CEntity*>& v, tagPickItem* items, int n)
{
    if (!items || n <= 0)
        return 0;
    const int k = std::min(n, int(v.size()));
    for (int i = 0; i < k; ++i)
        items[i].m_pEnt = v[size_t(i)];
    return k;
}

} // namespace

// ---------------------------------------------------------------- data manager

CFennix::CFennix() : m_pPenBox(std::make_unique<CPenBox>())
{
    m_pGuideHolder = new CGuideHolder;
    m_pLocalUndo = new CUndoMgr(nullptr);
    m_pLocalUndo->SetFennix(this);
    m_pLocalUndo->ModifyMaxUndoTimes(0);
    m_pLocalUndo->ModifyMaxRedoTimes(0);
}

CFennix::~CFennix()
{
    // The histories still point into the tree: empty them while it exists.
    if (m_pUndoMgr) {
        m_pUndoMgr->Destory();
        m_pUndoMgr->SetFennix(nullptr);
    }
    delete m_pLocalUndo;
    m_pick.Clear();
    m_lock.Clear();
    m_lockPick.Clear();
    DestroyAllChild();
    delete m_pGuideHolder;
}

// ---------------------------------------------------------------- undo

void CFennix::SetUndoMgr(CUndoMgr* mgr)
{
    m_pUndoMgr = mgr;
    if (mgr)
        mgr->SetFennix(this);
}

CUndoMgr* CFennix::GetStepMgr()
{
    return m_pUndoMgr ? m_pUndoMgr : m_pLocalUndo;
}

bool CFennix::IsUndoOpen() const
{
    return m_nUndoDepth > 0;
}

int CFennix::BeginUndo(const QString& name)
{
    if (m_nUndoDepth++ > 0)
        return 1;
    CUndoMgr* mgr = GetStepMgr();
    if (mgr->GetOpenStep()) {
        // Another document's step is open in the same manager.
        --m_nUndoDepth;
        return 0;
    }
    CUndoMgr::Step* s = mgr->OpenStep(name);
    s->pickBefore = m_pick.Items();
    return 1;
}

int CFennix::EndUndo()
{
    if (m_nUndoDepth <= 0)
        return 0;
    if (--m_nUndoDepth > 0)
        return 0;
    CUndoMgr* mgr = GetStepMgr();
    CUndoMgr::Step* s = mgr->GetOpenStep();
    if (!s)
        return 0;
    PrunePick();
    std::vector<CEntity*> touched;
    const auto touch = [&touched](CEntity* e) {
        // Runs of one parent are common (many children of one container): noted once.
        if (touched.empty() || touched.back() != e)
            touched.push_back(e);
    };
    for (const CUndoMgr::Action& a : s->acts) {
        // An unlinked entity's own box is as it was; a moved one has its link action too.
        if (a.nKind != CUndoMgr::ACT_UNLINK)
            touch(a.pEnt);
        if (a.pOther && a.nKind == CUndoMgr::ACT_REPLACE)
            touch(a.pOther);
        if (a.pParent)
            touch(a.pParent);
    }
    UpdateBoxesOf(touched);
    UpdatePickBox();
    s->pickAfter = m_pick.Items();
    const bool pickChanged = m_bPickChangedInStep;
    m_bPickChangedInStep = false;
    const int kept = mgr->CloseStep();
    if (kept) {
        m_nModify = 1;
        ++m_nChanges;
    }
    if (pickChanged && m_nPickDepth == 0)
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    return kept;
}

// ---------------------------------------------------------------- pick list

bool CFennix::InDocument(const CEntity* e) const
{
    // Top-level entities, the most asked about, need no climb.
    return e && e != this && (e->GetParent() == this || e->GetRoot() == this);
}

void CFennix::PrunePick()
{
    m_bListedOutside = false;
    m_pick.RemoveIf([this](CEntity* e) {
        if (InDocument(e))
            return false;
        e->Pick(0);
        m_bPickChangedInStep = true;
        return true;
    });
    // Locks stay marked out of the document: an entity that comes back is locked again.
    const auto outside = [this](CEntity* e) { return !InDocument(e); };
    m_lock.RemoveIf(outside);
    m_lockPick.RemoveIf(outside);
}

void CFennix::BeginPick()
{
    ++m_nPickDepth;
}

int CFennix::PickEntity(CEntity* e, int pick)
{
    if (!e || e == this)
        return 0;
    // Neither an entity of the document nor a listed one can be another root: asked only
    // otherwise, picking in a large document reads less of each entity.
    if (pick) {
        const bool inDoc = InDocument(e);
        if (!inDoc && e->AsFennix())
            return 0;
        if (m_pick.Add(e) && !inDoc)
            m_bListedOutside = true;
        e->Pick(1);
    } else {
        if (!m_pick.Remove(e) && e->AsFennix())
            return 0;
        e->Pick(0);
    }
    return 1;
}

int CFennix::EndPick()
{
    if (m_nPickDepth > 0)
        --m_nPickDepth;
    if (m_nPickDepth == 0) {
        if (!IsUndoOpen() && m_bListedOutside)
            PrunePick();
        UpdatePickBox();
        m_bPickChangedInStep = false;
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    }
    return GetPickCount();
}

void CFennix::ResetPickParam()
{
    m_pick.Clear([](CEntity* e) { e->Pick(0); });
    m_pickBox.EmptyBox();
    m_pickArrayBox.EmptyBox();
}

CEntity* CFennix::GetPickEntity(int i) const
{
    const std::vector<CEntity*>& pick = m_pick.Items();
    return (i >= 0 && i < int(pick.size())) ? pick[size_t(i)] : nullptr;
}

int CFennix::CopyPickList(tagPickItem* items, int n) const
{
    return CopyItems(m_pick.Items(), items, n);
}

void CFennix::UpdatePickParam()
{
    PrunePick();
    UpdatePickBox();
}

void CFennix::UpdatePickBox()
{
    m_pickBox.EmptyBox();
    m_pickArrayBox.EmptyBox();
    m_pick.ForEach([this](const CEntity* e) {
        m_pickBox += e->GetBox();
        m_pickArrayBox += e->GetArrayBox();
    });
}

int CFennix::GetPickFrame(const Box2d& box, Pt2d* pts, QPointF* devPts, int n, CDrawDC* dc) const
{
    if (!pts || box.IsEmpty() || n < 0)
        return 0;
    const double cx = (box.x1 + box.x2) * 0.5, cy = (box.y1 + box.y2) * 0.5;
    const Pt2d all[9] = {{box.x1, box.y1}, {cx, box.y1}, {box.x2, box.y1}, {box.x2, cy},
                         {box.x2, box.y2}, {cx, box.y2}, {box.x1, box.y2}, {box.x1, cy},
                         {cx, cy}};
    const int count = std::min(n, 8) + 1;
    if (devPts) {
        if (!dc)
            dc = gf_GetDrawDC();
        if (!dc)
            return 0;
    }
    for (int i = 0; i < count; ++i) {
        pts[i] = all[i];
        if (devPts)
            devPts[i] = dc->LPtoDP(all[i]);
    }
    return count;
}

// ---------------------------------------------------------------- locks

void CFennix::BeginLock()
{
    ++m_nLockDepth;
}

int CFennix::LockEntity(CEntity* e, int lock)
{
    if (!e || e == this || e->AsFennix())
        return 0;
    if (lock) {
        if (m_lock.Add(e) && !InDocument(e))
            m_bListedOutside = true;
        e->Lock(1);
    } else {
        m_lock.Remove(e);
        m_lockPick.Remove(e);
        e->Lock(0);
    }
    return 1;
}

void CFennix::EndLock()
{
    if (m_nLockDepth > 0)
        --m_nLockDepth;
    if (m_nLockDepth == 0)
        gf_SendEntityMessage(WM_ENT_LOCKCHANGED);
}

void CFennix::ResetLockParam()
{
    m_lock.Clear([](CEntity* e) { e->Lock(0); });
    m_lockPick.Clear();
}

int CFennix::AddToPickLockArray(CEntity* e)
{
    if (!e || !e->IsLock())
        return 0;
    return m_lockPick.Add(e) ? 1 : 0;
}

void CFennix::ResetPickLockParam()
{
    m_lockPick.Clear();
}

int CFennix::CopyLockList(tagPickItem* items, int n, int flag) const
{
    return CopyItems(flag ? m_lockPick.Items() : m_lock.Items(), items, n);
}

// ---------------------------------------------------------------- guide lines

int CFennix::AddGuildLine(CEntity* line)
{
    if (!line || line->GetParent() || line->GetPrev() || line->GetNext() || line->AsFennix())
        return 0;
    if (!line->InsertToChildTail(m_pGuideHolder))
        return 0;
    SetChangedOutsideSteps();
    return 1;
}

int CFennix::RemoveGuildLine(CEntity* line)
{
    if (!line || line->GetParent() != m_pGuideHolder)
        return 0;
    line->Remove();
    delete line;
    SetChangedOutsideSteps();
    return 1;
}

int CFennix::MoveGuildLine(CEntGuideLine* line, double coord)
{
    if (!line || line->GetParent() != m_pGuideHolder)
        return 0;
    const double old = line->GetCoor();
    if (!line->SetCoor(coord))
        return 0;
    if (line->GetCoor() != old)
        SetChangedOutsideSteps();
    return 1;
}

int CFennix::MoveGuildLine(CEntGuideLine* line, const Pt2d& p)
{
    if (!line)
        return 0;
    return MoveGuildLine(line, line->IsHorizontal() ? p.y : p.x);
}

CEntity* CFennix::GetGuildLineHead() const
{
    return m_pGuideHolder->GetChildHead();
}

int CFennix::GetGuildLineCount() const
{
    return m_pGuideHolder->GetChildCnt();
}

// ---------------------------------------------------------------- hit tests and snapping

void CFennix::SetPickTol(double tol)
{
    if (std::isfinite(tol) && tol > 0.0)
        m_dPickTol = tol;
}

namespace {

// Hit test of the children of parent, topmost first: locked 0 only the unlocked ones, 1 only
// the locked ones, -1 all. TRUE when something was hit.
int HitChildren(const CEntity* parent, const Pt2d& p, CPickParam& param, int locked)
{
    if (param.m_nHitCount < 0)
        param.m_nHitCount = 0;
    const int before = param.m_nHitCount;
    for (CEntity* c = parent->GetChildTail(); c && !param.IsDone(); c = c->GetPrev())
        if (locked < 0 || c->IsLock() == (locked != 0))
            c->HitTest(p, param);
    return param.m_nHitCount > before ? 1 : 0;
}

} // namespace

int CFennix::GetPickParam(const Pt2d& p, CPickParam& param, CEntity* within)
{
    if (!within)
        return HitChildren(this, p, param, 0);
    if (param.m_nHitCount < 0)
        param.m_nHitCount = 0;
    const int before = param.m_nHitCount;
    within->HitTest(p, param);
    return param.m_nHitCount > before ? 1 : 0;
}

int CFennix::GetLockPickParam(const Pt2d& p, CPickParam& param)
{
    return HitChildren(this, p, param, 1);
}

int CFennix::GetPickParamGuildLine(const Pt2d& p, CPickParam& param)
{
    return HitChildren(m_pGuideHolder, p, param, -1);
}

int CFennix::GetPickNodeParam(const Pt2d& p, NodePickParam& param, int flag, CEntity* ent)
{
    if (!ent)
        return 0;
    param.m_nFlag = flag;
    param.m_result = NodePosParam();
    return ent->HitTestNode(p, param);
}

namespace {

// Straight pieces of the curves near a point, for crossing snaps.
struct Piece
{
    Pt2d a, b;
    const CEntity* owner;
};

void CollectPieces(const CEntity* e, const Pt2d& q, const Pt2d& o, double tol,
                   std::vector<Piece>& out)
{
    if (e->IsHide() || !e->GetArrayBox().IsContains(q + o, tol))
        return;
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offs = e->GetCopyOffsets(arrayOffsets);
    for (const Pt2d& d : offs) {
        const Pt2d qq = q - d;
        if (!e->GetBox().IsContains(qq, tol))
            continue;
        if (const CSectChain* chain = e->GetSectChain()) {
            std::vector<Pt2d> pts;
            for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
                if (!s->GetBox().IsContains(qq, tol))
                    continue;
                pts.clear();
                s->GetPolyline(tol * 0.1, pts);
                for (size_t i = 1; i < pts.size(); ++i) {
                    Box2d b(pts[i - 1], pts[i]);
                    if (b.IsContains(qq, tol) && out.size() < 4096)
                        out.push_back({pts[i - 1] + d + o, pts[i] + d + o, e});
                }
            }
        }
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            CollectPieces(c, qq, o + d, tol, out);
    }
}

} // namespace

int CFennix::GetAllSnapPoint(SnapPointParam& param)
{
    param.m_nKind = 0;
    const double tol = param.m_dTol;
    if (!std::isfinite(tol) || tol <= 0.0 || !std::isfinite(param.m_pt.x) || !std::isfinite(param.m_pt.y))
        return 0;
    const CTolvexCfg* cfg = gf_GetCfg();
    int mask = param.m_nMask;
    if (cfg) {
        if (!cfg->m_bSnapObject)
            mask &= ~SNAP_OBJECT_MASK;
        if (!cfg->m_bSnapGrid)
            mask &= ~SNAP_GRID;
        if (!cfg->m_bSnapGuideLine)
            mask &= ~SNAP_GUIDELINE;
    }
    const Pt2d p = param.m_pt;
    double best = tol;
    Pt2d pt;
    int kind = 0;

    if (mask & SNAP_OBJECT_MASK) {
        for (CEntity* c = GetChildHead(); c; c = c->GetNext()) {
            if (c->IsHide())
                continue;
            c->GetSnapPoint(p, mask, best, pt, kind);
            if (mask & SNAP_BOXPOINT) {
                Pt2d frame[9];
                const int n = GetPickFrame(c->GetBox(), frame, nullptr, 8);
                for (int i = 0; i < n; ++i) {
                    const double d = frame[i].Distance(p);
                    if (d < best) {
                        best = d;
                        pt = frame[i];
                        kind = SNAP_BOXPOINT;
                    }
                }
            }
        }
        if (mask & SNAP_CROSSING) {
            std::vector<Piece> pieces;
            for (CEntity* c = GetChildHead(); c; c = c->GetNext())
                CollectPieces(c, p, Pt2d(), tol, pieces);
            for (size_t i = 0; i < pieces.size(); ++i) {
                for (size_t j = i + 1; j < pieces.size(); ++j) {
                    // Neighbouring pieces of one polyline meet at a node, not a crossing.
                    if (pieces[i].b == pieces[j].a || pieces[i].a == pieces[j].b)
                        continue;
                    double t, u;
                    Pt2d x;
                    if (GetInt_TwoLineSeg_2D(pieces[i].a, pieces[i].b, pieces[j].a, pieces[j].b, t, u, x) &&
                        t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) {
                        const double d = x.Distance(p);
                        if (d < best) {
                            best = d;
                            pt = x;
                            kind = SNAP_CROSSING;
                        }
                    }
                }
            }
        }
    }
    if ((mask & SNAP_GRID) && cfg && std::isfinite(cfg->m_dGridDist) && cfg->m_dGridDist > 0.0) {
        const double g = cfg->m_dGridDist;
        const Pt2d gp(std::round(p.x / g) * g, std::round(p.y / g) * g);
        const double d = gp.Distance(p);
        if (std::isfinite(d) && d < best) {
            best = d;
            pt = gp;
            kind = SNAP_GRID;
        }
    }
    if (mask & SNAP_GUIDELINE)
        for (CEntity* g = m_pGuideHolder->GetChildHead(); g; g = g->GetNext())
            g->GetSnapPoint(p, SNAP_GUIDELINE, best, pt, kind);

    if (!kind)
        return 0;
    param.m_ptResult = pt;
    param.m_nKind = kind;
    return 1;
}

// ---------------------------------------------------------------- document state

void CFennix::SetModifyFlag(int flag)
{
    m_nModify = flag ? 1 : 0;
    ++m_nChanges;
    if (!flag)
        m_bChangedOutsideSteps = false;
}

void CFennix::SetChangedOutsideSteps()
{
    m_bChangedOutsideSteps = true;
    m_nModify = 1;
    ++m_nChanges;
}

void CFennix::UpdataBoundBox(int mode)
{
    UpdateBox(mode == 1 ? UPDATEBOX_TREE : UPDATEBOX_SELF);
}

int CFennix::TransformPickEnt(const QString& name, const CMatrix2d& m, int kind, int flag)
{
    (void)flag;
    if (m_pick.Count() == 0)
        return 0;
    if (!IsTransformable(m))
        return 0;
    if (!BeginUndo(name))
        return 0;
    int n = 0;
    const std::vector<CEntity*> pick = m_pick.Items();
    for (CEntity* e : pick) {
        if (!InDocument(e) || !e->UD_Modify(1))
            continue;
        if (e->Transform(m, kind))
            ++n;
    }
    EndUndo();
    UpdatePickBox();
    // The pick box moved: windows that show it (the property panel) refresh.
    if (n > 0)
        gf_SendEntityMessage(WM_ENT_PICKCHANGED);
    return n;
}

void CFennix::DestoryAll()
{
    if (m_pUndoMgr)
        m_pUndoMgr->Destory();
    m_pLocalUndo->Destory();
    m_runValues.Clear();
    m_pick.Clear([](CEntity* e) { e->Pick(0); });
    m_lock.Clear();
    m_lockPick.Clear();
    m_pickBox.EmptyBox();
    m_pickArrayBox.EmptyBox();
    DestroyAllChild();
    m_pGuideHolder->DestroyAllChild();
    UpdateBox(UPDATEBOX_SELF);
    gf_SendEntityMessage(WM_ENT_LISTRESET);
    gf_SendEntityMessage(WM_ENT_PICKCHANGED);
}

void CFennix::CreateDefaultPenbox()
{
    m_pPenBox->CreateDefaultPens();
}

void CFennix::SendUnitChanged()
{
    gf_SendEntityMessage(WM_ENT_UNITCHANGED);
}

// ---------------------------------------------------------------- drawing

int CFennix::DrawAllEnt(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (!dc)
        return 0;
    const Box2d view = dc->GetLogWndBox();
    CEntityDrawScope walk(dc);
    for (CEntity* c = GetChildHead(); c; c = c->GetNext())
        if (view.IsEmpty() || c->GetArrayBox().IsIntersect(view) || m)
            c->Draw(dc, flags, m, kind);
    return 1;
}

int CFennix::DrawPickEnt(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (!dc)
        return 0;
    for (CEntity* e : m_pick.Items())
        e->Draw(dc, flags, m, kind);
    return 1;
}

int CFennix::DrawAllGuildLine(CDrawDC* dc, const CMatrix2d* m, int flag)
{
    if (!dc)
        return 0;
    for (CEntity* g = m_pGuideHolder->GetChildHead(); g; g = g->GetNext())
        g->Draw(dc, flag, m, 0);
    return 1;
}

// ---------------------------------------------------------------- internal

void CFennix::OnEntityUnlinked(CEntity* e)
{
    // A stray mark without an entry is cleared should the entity come back (OnEntityLinked).
    if (m_pick.Remove(e)) {
        e->Pick(0);
        m_bPickChangedInStep = true;
    }
    // The lock mark stays with the entity, so it comes back locked.
    m_lock.Remove(e);
    m_lockPick.Remove(e);
}

void CFennix::OnEntityReplaced(CEntity* oldEnt, CEntity* newEnt)
{
    // The new entity takes the old one's places, so the pick order stays.
    if (m_pick.Replace(oldEnt, newEnt))
        newEnt->Pick(1);
    oldEnt->Pick(0);
    if (newEnt->IsLock()) {
        m_lock.Replace(oldEnt, newEnt);
        m_lockPick.Replace(oldEnt, newEnt);
    } else {
        m_lock.Remove(oldEnt);
        m_lockPick.Remove(oldEnt);
    }
    OnEntityLinked(newEnt);
}

void CFennix::OnEntityLinked(CEntity* e)
{
    for (CEntity* x = e; x; x = NextInSubtree(x, e)) {
        if (x->IsPicked() && !m_pick.Has(x))
            x->Pick(0);
        if (x->IsLock())
            m_lock.Add(x);
    }
}

void CFennix::RestoreLists(const std::vector<CEntity*>& pick)
{
    m_pick.Clear([](CEntity* e) { e->Pick(0); });
    m_pick.Assign(pick);
    for (CEntity* e : m_pick.Items())
        e->Pick(1);
    const auto outside = [this](CEntity* e) { return !InDocument(e); };
    m_lock.RemoveIf(outside);
    m_lockPick.RemoveIf(outside);
}

void CFennix::UpdateBoxesOf(const std::vector<CEntity*>& ents)
{
    // Every entity in the document and its ancestors, each once (stamped with this pass),
    // deepest first; then the root.
    static unsigned s_nPass = 0;
    if (++s_nPass == 0)
        ++s_nPass;
    const unsigned pass = s_nPass;
    bool root = false;
    std::vector<std::vector<CEntity*>> byDepth;   // [d - 1]: the entities d levels down
    for (CEntity* e : ents) {
        if (e == this) {
            root = true;
            continue;
        }
        if (!e || e->m_nBoxStamp == pass)
            continue;
        int d = 0;
        const CEntity* top = e;
        for (const CEntity* a = e->GetParent(); a; a = a->GetParent(), ++d)
            top = a;
        if (top != this)
            continue;
        root = true;
        if (byDepth.size() < size_t(d))
            byDepth.resize(size_t(d));
        for (CEntity* a = e; a != this && a->m_nBoxStamp != pass; a = a->GetParent(), --d) {
            a->m_nBoxStamp = pass;
            byDepth[size_t(d - 1)].push_back(a);
        }
    }
    for (auto level = byDepth.rbegin(); level != byDepth.rend(); ++level)
        for (CEntity* e : *level)
            e->UpdateBox(UPDATEBOX_SELF);
    if (root)
        UpdateBox(UPDATEBOX_SELF);
}
