#include "platform/fennix/model/Entity.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sub-records of an entity record.
constexpr quint32 REC_COMMON = 1;
constexpr quint32 REC_OWN = 2;
constexpr quint32 REC_CHILDREN = 3;

// Array copies drawn and marked at most; more would only exhaust memory.
constexpr long long MAX_ARRAY_COPIES = 1000000;

constexpr double MAX_COORD = CEntity::MAX_DOC_COORD;
constexpr double MAX_FACTOR = 1e9;

bool IsFinite(double v)
{
    return std::isfinite(v);
}

// A pick tolerance that is not a positive number picks only what lies on the point.
double PickTolerance(double tol)
{
    return IsFinite(tol) && tol > 0.0 ? tol : 0.0;
}

} // namespace

bool CEntity::IsPtInRange(const Pt2d& p)
{
    return IsFinite(p.x) && IsFinite(p.y) && std::fabs(p.x) <= MAX_COORD && std::fabs(p.y) <= MAX_COORD;
}

bool CEntity::IsBoxInRange(const Box2d& b)
{
    return !b.IsEmpty() && IsPtInRange(Pt2d(b.x1, b.y1)) && IsPtInRange(Pt2d(b.x2, b.y2));
}

bool CEntity::IsMatrixInRange(const CMatrix2d& m)
{
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (!IsFinite(m.m[r][c]) || std::fabs(m.m[r][c]) > MAX_FACTOR)
                return false;
    const double det = m.GetDet();
    return IsPtInRange(Pt2d(m.m[2][0], m.m[2][1])) && IsFinite(det) && std::fabs(det) > 1e-300;
}

bool CEntity::IsAxisAligned(const CMatrix2d& m)
{
    const double s = std::max(std::fabs(m.m[0][0]), std::fabs(m.m[1][1]));
    return std::fabs(m.m[0][1]) <= 1e-12 * s && std::fabs(m.m[1][0]) <= 1e-12 * s;
}

bool CEntity::CanTransform(const CMatrix2d& m) const
{
    if (!IsTransformable(m))
        return false;
    for (const CEntity* c = m_pChildHead; c; c = c->m_pNext)
        if (!c->CanTransform(m))
            return false;
    return true;
}

bool CEntity::IsTransformable(const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!IsFinite(m.m[r][c]))
                return false;
    const double det = m.GetDet();
    return IsFinite(det) && std::fabs(det) > 1e-300;
}

namespace {

double FlattenTol(const CDrawDC* dc)
{
    const double s = dc ? dc->GetScale() : 0.0;
    return (IsFinite(s) && s > 0.0) ? s * 0.5 : 0.01;
}

// One step of a child's array under its container's matrix: the step becomes its image, the
// spacing taking its length and the axis its direction. The spacing's sign follows the
// step's own coordinate, so matrices along the axes (mirrors included) keep the axes X and
// Y exactly and only scale the spacing.
void TurnArrayStep(const CMatrix2d& m, bool alongY, double& dist, Pt2d& axis)
{
    const Pt2d v = m.TransformVec(axis);
    const double len = v.Length();
    if (!(len > 0.0) || !IsFinite(len))
        return;
    const double signedLen = (alongY ? v.y : v.x) < 0.0 ? -len : len;
    dist *= signedLen;
    axis = Pt2d(v.x / signedLen, v.y / signedLen);
}

CMatrix2d MoveThen(const Pt2d& o, const CMatrix2d* m)
{
    CMatrix2d t;
    t.Move(o.x, o.y);
    return m ? t * (*m) : t;
}

} // namespace

// ---------------------------------------------------------------- construction

CEntity::CEntity() = default;

CEntity::CEntity(const CEntity& other)
    : m_dZ(other.m_dZ),
      m_nArrayCntX(other.m_nArrayCntX),
      m_nArrayCntY(other.m_nArrayCntY),
      m_dArrayDistX(other.m_dArrayDistX),
      m_dArrayDistY(other.m_dArrayDistY),
      m_nArrayFlag(other.m_nArrayFlag),
      m_nInputMustOn(other.m_nInputMustOn),
      m_nInputMustOff(other.m_nInputMustOff),
      m_ptRotCen(other.m_ptRotCen),
      m_ptArrayAxisX(other.m_ptArrayAxisX),
      m_ptArrayAxisY(other.m_ptArrayAxisY),
      m_nPen(other.m_nPen),
      m_strName(other.m_strName),
      m_nState(other.m_nState),
      m_nValueKey(other.m_nValueKey),
      m_box(other.m_box),
      m_arrayBox(other.m_arrayBox)
{
}

CEntity& CEntity::operator=(const CEntity& other)
{
    if (this != &other) {
        m_dZ = other.m_dZ;
        m_nArrayCntX = other.m_nArrayCntX;
        m_nArrayCntY = other.m_nArrayCntY;
        m_dArrayDistX = other.m_dArrayDistX;
        m_dArrayDistY = other.m_dArrayDistY;
        m_nArrayFlag = other.m_nArrayFlag;
        m_nInputMustOn = other.m_nInputMustOn;
        m_nInputMustOff = other.m_nInputMustOff;
        m_ptRotCen = other.m_ptRotCen;
        m_ptArrayAxisX = other.m_ptArrayAxisX;
        m_ptArrayAxisY = other.m_ptArrayAxisY;
        m_nPen = other.m_nPen;
        m_strName = other.m_strName;
        m_nState = other.m_nState;
        m_box = other.m_box;
        m_arrayBox = other.m_arrayBox;
    }
    return *this;
}

CEntity::~CEntity()
{
    DestroyAllChild();
    Unlink();
}

// ---------------------------------------------------------------- tree

CEntity* CEntity::GetTopEntity() const
{
    // The root kinds (the data manager, the guide-line holder) are never anyone's top.
    CEntity* e = const_cast<CEntity*>(this);
    if (e->GetType() == ENT_ROOT)
        return nullptr;
    while (e->m_pParent && e->m_pParent->GetType() != ENT_ROOT)
        e = e->m_pParent;
    return e;
}

CEntity* CEntity::GetRoot() const
{
    const CEntity* e = this;
    while (e->m_pParent)
        e = e->m_pParent;
    return const_cast<CEntity*>(e);
}

CFennix* CEntity::GetFennix() const
{
    return GetRoot()->AsFennix();
}

bool CEntity::IsDescendantOf(const CEntity* anc) const
{
    for (const CEntity* e = this; e; e = e->m_pParent)
        if (e == anc)
            return true;
    return false;
}

void CEntity::LinkAfter(CEntity* parent, CEntity* prev)
{
    CEntity* next = prev ? prev->m_pNext : (parent ? parent->m_pChildHead : nullptr);
    m_pParent = parent;
    m_pPrev = prev;
    m_pNext = next;
    if (prev)
        prev->m_pNext = this;
    else if (parent)
        parent->m_pChildHead = this;
    if (next)
        next->m_pPrev = this;
    else if (parent)
        parent->m_pChildTail = this;
    if (parent)
        ++parent->m_nChildCnt;
}

void CEntity::Unlink()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else if (m_pParent)
        m_pParent->m_pChildHead = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    else if (m_pParent)
        m_pParent->m_pChildTail = m_pPrev;
    if (m_pParent)
        --m_pParent->m_nChildCnt;
    m_pParent = m_pPrev = m_pNext = nullptr;
}

static bool IsLinked(const CEntity* e)
{
    return e->GetParent() || e->GetPrev() || e->GetNext();
}

int CEntity::InsertToChildTail(CEntity* parent)
{
    if (!parent || IsLinked(this) || parent->IsDescendantOf(this))
        return 0;
    LinkAfter(parent, parent->m_pChildTail);
    return 1;
}

int CEntity::InsertToChildHead(CEntity* parent)
{
    if (!parent || IsLinked(this) || parent->IsDescendantOf(this))
        return 0;
    LinkAfter(parent, nullptr);
    return 1;
}

int CEntity::InsertAfter(CEntity* anchor)
{
    if (!anchor || anchor == this || IsLinked(this) ||
        (anchor->m_pParent && anchor->m_pParent->IsDescendantOf(this)))
        return 0;
    LinkAfter(anchor->m_pParent, anchor);
    return 1;
}

int CEntity::InsertBefore(CEntity* anchor)
{
    if (!anchor || anchor == this || IsLinked(this) ||
        (anchor->m_pParent && anchor->m_pParent->IsDescendantOf(this)))
        return 0;
    if (anchor->m_pPrev) {
        LinkAfter(anchor->m_pParent, anchor->m_pPrev);
    } else if (anchor->m_pParent) {
        LinkAfter(anchor->m_pParent, nullptr);
    } else {
        // Head of a plain sibling list.
        m_pNext = anchor;
        anchor->m_pPrev = this;
    }
    return 1;
}

void CEntity::Remove()
{
    Unlink();
}

void CEntity::DestroyAllChild()
{
    CEntity* c = m_pChildHead;
    m_pChildHead = m_pChildTail = nullptr;
    m_nChildCnt = 0;
    while (c) {
        CEntity* next = c->m_pNext;
        c->m_pParent = c->m_pPrev = c->m_pNext = nullptr;
        delete c;
        c = next;
    }
}

std::vector<CEntity*> CEntity::DetachAllChild()
{
    std::vector<CEntity*> out;
    out.reserve(size_t(m_nChildCnt));
    while (m_pChildHead) {
        CEntity* c = m_pChildHead;
        c->Unlink();
        out.push_back(c);
    }
    return out;
}

CEntity* CEntity::GetTreeCopy() const
{
    CEntity* copy = GetSelfCopy();
    if (!copy)
        return nullptr;
    for (CEntity* c = m_pChildHead; c; c = c->m_pNext) {
        CEntity* cc = c->GetTreeCopy();
        if (!cc) {
            delete copy;
            return nullptr;
        }
        cc->LinkAfter(copy, copy->m_pChildTail);
    }
    return copy;
}

// ---------------------------------------------------------------- undoable operations

namespace {

// The open step of the document the target belongs to, or null.
CUndoMgr* OpenMgr(CFennix* doc)
{
    if (!doc || !doc->IsUndoOpen())
        return nullptr;
    CUndoMgr* mgr = doc->GetStepMgr();
    return (mgr && mgr->GetOpenStep()) ? mgr : nullptr;
}

// The curves of child, under parent, change: parent and its ancestors hear of it, each with its
// own child on the way.
void NoteEdited(CEntity* parent, const CEntity* child, int edit = CEntity::CHILDEDIT_CURVES)
{
    for (CEntity* e = parent; e; child = e, e = e->GetParent(), edit = CEntity::CHILDEDIT_CURVES)
        e->OnDescendantEdited(child, edit);
}

} // namespace

int CEntity::UD_Link(CEntity* parent, CEntity* prev, bool move)
{
    if (!parent || AsFennix())
        return 0;
    CFennix* doc = parent->GetFennix();
    CUndoMgr* mgr = OpenMgr(doc);
    if (!mgr)
        return 0;
    if (parent->IsDescendantOf(this))
        return 0;
    if (prev && prev->m_pParent != parent)
        return 0;
    if (move) {
        if (!m_pParent || GetFennix() != doc)
            return 0;
        // Right after itself, or right after its own predecessor: already there.
        if (prev == this || (m_pParent == parent && m_pPrev == prev))
            return 1;   // nothing to record
    } else if (IsLinked(this)) {
        return 0;
    }

    if (move)
        NoteEdited(m_pParent, this, CHILDEDIT_LEAVES);
    mgr->Seen(this);
    if (move)
        UD_Unlink(mgr, doc, false);
    mgr->GetOpenStep()->acts.push_back({CUndoMgr::ACT_LINK, this, nullptr, parent, prev});
    LinkAfter(parent, prev);
    NoteEdited(parent, this, CHILDEDIT_JOINS);
    if (!move)
        doc->OnEntityLinked(this);
    if (parent == doc)
        gf_SendEntityMessage(WM_ENT_ADDED, quintptr(this), 0);
    return 1;
}

int CEntity::UD_AddToChildTail(CEntity* parent)
{
    return parent ? UD_Link(parent, parent->m_pChildTail, false) : 0;
}

int CEntity::UD_AddToChildHead(CEntity* parent)
{
    return UD_Link(parent, nullptr, false);
}

int CEntity::UD_AddAfter(CEntity* anchor)
{
    if (!anchor || !anchor->m_pParent)
        return 0;
    return UD_Link(anchor->m_pParent, anchor, false);
}

int CEntity::UD_AddBefore(CEntity* anchor)
{
    if (!anchor || !anchor->m_pParent)
        return 0;
    return UD_Link(anchor->m_pParent, anchor->m_pPrev, false);
}

int CEntity::UD_MoveToChildTail(CEntity* parent)
{
    return parent ? UD_Link(parent, parent->m_pChildTail, true) : 0;
}

int CEntity::UD_MoveToChildHead(CEntity* parent)
{
    return UD_Link(parent, nullptr, true);
}

int CEntity::UD_MoveToAfter(CEntity* anchor)
{
    if (!anchor || anchor == this || !anchor->m_pParent)
        return 0;
    return UD_Link(anchor->m_pParent, anchor, true);
}

int CEntity::UD_MoveToBefore(CEntity* anchor)
{
    if (!anchor || anchor == this || !anchor->m_pParent)
        return 0;
    return UD_Link(anchor->m_pParent, anchor->m_pPrev, true);
}

int CEntity::UD_Delete()
{
    if (!m_pParent)
        return 0;
    CFennix* doc = GetFennix();
    CUndoMgr* mgr = OpenMgr(doc);
    if (!mgr)
        return 0;
    NoteEdited(m_pParent, this, CHILDEDIT_LEAVES);
    mgr->Seen(this);
    UD_Unlink(mgr, doc, true);
    return 1;
}

void CEntity::UD_Unlink(CUndoMgr* mgr, CFennix* doc, bool leaving)
{
    mgr->GetOpenStep()->acts.push_back({CUndoMgr::ACT_UNLINK, this, nullptr, m_pParent, m_pPrev});
    const bool wasTop = (m_pParent == doc);
    Unlink();
    if (leaving)
        doc->OnEntityUnlinked(this);
    if (wasTop)
        gf_SendEntityMessage(WM_ENT_REMOVED, quintptr(this), 0);
}

int CEntity::UD_Remove()
{
    return UD_Delete();
}

int CEntity::StepArraySerial(int nSteps, int nTotal)
{
    int stepped = 0;
    for (CEntity* c = GetChildHead(); c; c = c->GetNext())
        if (c->StepArraySerial(nSteps, nTotal))
            stepped = 1;
    if (stepped)
        UpdateBox(UPDATEBOX_SELF);
    return stepped;
}

int CEntity::UD_Replace(CEntity* newEnt)
{
    if (!newEnt || newEnt == this || !m_pParent || IsLinked(newEnt) || newEnt->AsFennix())
        return 0;
    if (IsDescendantOf(newEnt))
        return 0;
    CFennix* doc = GetFennix();
    CUndoMgr* mgr = OpenMgr(doc);
    if (!mgr)
        return 0;
    NoteEdited(m_pParent, this);
    mgr->Seen(this);
    mgr->Seen(newEnt);
    mgr->GetOpenStep()->acts.push_back({CUndoMgr::ACT_REPLACE, this, newEnt});
    CEntity* parent = m_pParent;
    CEntity* prev = m_pPrev;
    Unlink();
    newEnt->LinkAfter(parent, prev);
    doc->OnEntityReplaced(this, newEnt);
    if (parent == doc)
        gf_SendEntityMessage(WM_ENT_REPLACED, quintptr(this), quintptr(newEnt));
    return 1;
}

int CEntity::UD_Modify(int mode)
{
    if (!m_pParent)
        return 0;
    CFennix* doc = GetFennix();
    CUndoMgr* mgr = OpenMgr(doc);
    if (!mgr)
        return 0;
    if (mode == 0)
        NoteEdited(m_pParent, this);
    CUndoMgr::Step* step = mgr->GetOpenStep();
    if (!step->modified.count(this)) {
        CEntity* saved = GetSelfCopy();
        if (!saved)
            return 0;
        mgr->Seen(this);
        step->modified.insert(this);
        step->acts.push_back({CUndoMgr::ACT_MODIFY, this, saved});
    }
    if (mode == 1)
        for (CEntity* c = m_pChildHead; c; c = c->m_pNext)
            if (!c->UD_Modify(1))
                return 0;
    return 1;
}

// ---------------------------------------------------------------- common parameters

void CEntity::GetMinMaxZ(int& has, double& low, double& high) const
{
    if (!has) {
        low = high = m_dZ;
        has = 1;
    } else {
        low = std::min(low, m_dZ);
        high = std::max(high, m_dZ);
    }
    for (CEntity* c = m_pChildHead; c; c = c->m_pNext)
        c->GetMinMaxZ(has, low, high);
}

int CEntity::AssignDataFrom(const CEntity* src)
{
    const int keep = m_nState & (ENTSTATE_PICKED | ENTSTATE_LOCKED);
    if (!AssignFrom(src))
        return 0;
    Pick(keep & ENTSTATE_PICKED);
    Lock(keep & ENTSTATE_LOCKED);
    return 1;
}

void CEntity::CopyEntComParam(const CEntity* src)
{
    if (!src || src == this)
        return;
    m_nPen = src->m_nPen;
    m_strName = src->m_strName;
    m_dZ = src->m_dZ;
    m_nArrayCntX = src->m_nArrayCntX;
    m_nArrayCntY = src->m_nArrayCntY;
    m_dArrayDistX = src->m_dArrayDistX;
    m_dArrayDistY = src->m_dArrayDistY;
    m_nArrayFlag = src->m_nArrayFlag;
    m_nInputMustOn = src->m_nInputMustOn;
    m_nInputMustOff = src->m_nInputMustOff;
    m_ptRotCen = src->m_ptRotCen;
    m_ptArrayAxisX = src->m_ptArrayAxisX;
    m_ptArrayAxisY = src->m_ptArrayAxisY;
}

int CEntity::GetArrayCount() const
{
    const long long nx = std::max(1, m_nArrayCntX);
    const long long ny = std::max(1, m_nArrayCntY);
    return int(std::min(nx * ny, MAX_ARRAY_COPIES));
}

const std::vector<Pt2d>& CEntity::GetCopyOffsets(std::vector<Pt2d>& storage) const
{
    static const std::vector<Pt2d> origin(1);
    if (!IsArray())
        return origin;
    storage = GetArrayOffsets();
    return storage;
}

void CEntity::GetArraySteps(Pt2d& stepX, Pt2d& stepY) const
{
    auto step = [](const Pt2d& axis, double dist) {
        const Pt2d v = axis * dist;
        return IsFinite(v.x) && IsFinite(v.y) ? v : Pt2d();
    };
    stepX = step(m_ptArrayAxisX, m_dArrayDistX);
    stepY = step(m_ptArrayAxisY, m_dArrayDistY);
}

bool CEntity::HasTurnedArray() const
{
    return m_ptArrayAxisX != Pt2d(1.0, 0.0) || m_ptArrayAxisY != Pt2d(0.0, 1.0);
}

void CEntity::TurnArraySteps(const CMatrix2d& m)
{
    TurnArrayStep(m, false, m_dArrayDistX, m_ptArrayAxisX);
    TurnArrayStep(m, true, m_dArrayDistY, m_ptArrayAxisY);
}

std::vector<Pt2d> CEntity::GetArrayOffsets() const
{
    std::vector<Pt2d> out;
    const int nx = std::max(1, m_nArrayCntX);
    const int ny = std::max(1, m_nArrayCntY);
    Pt2d stepX, stepY;
    GetArraySteps(stepX, stepY);
    const bool colFirst = (m_nArrayFlag & ARRAYF_COLUMNFIRST) != 0;
    const bool zigzag = (m_nArrayFlag & ARRAYF_ZIGZAG) != 0;
    const int outer = colFirst ? nx : ny;
    const int inner = colFirst ? ny : nx;
    out.reserve(size_t(GetArrayCount()));
    for (int a = 0; a < outer; ++a) {
        for (int b0 = 0; b0 < inner; ++b0) {
            if ((long long)out.size() >= MAX_ARRAY_COPIES)
                return out;
            const int b = (zigzag && (a & 1)) ? inner - 1 - b0 : b0;
            const int i = colFirst ? a : b;
            const int j = colFirst ? b : a;
            out.push_back(stepX * i + stepY * j);
        }
    }
    return out;
}

// ---------------------------------------------------------------- geometry

Box2d CEntity::CalcOwnBox() const
{
    CSectChain* chain = const_cast<CEntity*>(this)->GetSectChain();
    if (!chain)
        return Box2d();
    chain->UpdateBox();
    return chain->GetBox();
}

Box2d CEntity::ApplyArray(const Box2d& box) const
{
    if (box.IsEmpty() || !IsArray())
        return box;
    const int nx = std::max(1, m_nArrayCntX);
    const int ny = std::max(1, m_nArrayCntY);
    Pt2d stepX, stepY;
    GetArraySteps(stepX, stepY);
    // The copies fill a parallelogram of offsets; its corners give the box.
    const Pt2d lastX = stepX * (nx - 1), lastY = stepY * (ny - 1);
    Box2d r = box;
    for (const Pt2d& o : {lastX, lastY, lastX + lastY}) {
        Box2d moved = box;
        moved.Move(o);
        if (!IsFinite(moved.x1) || !IsFinite(moved.y1) || !IsFinite(moved.x2) || !IsFinite(moved.y2))
            return box;
        r += moved;
    }
    return r;
}

void CEntity::UpdateBox(int mode)
{
    if (mode == UPDATEBOX_TREE)
        for (CEntity* c = m_pChildHead; c; c = c->m_pNext)
            c->UpdateBox(UPDATEBOX_TREE);
    Box2d b = CalcOwnBox();
    for (CEntity* c = m_pChildHead; c; c = c->m_pNext)
        b += c->m_arrayBox;
    m_box = b;
    m_arrayBox = ApplyArray(b);
    if (mode == UPDATEBOX_UP)
        for (CEntity* p = m_pParent; p; p = p->m_pParent)
            p->UpdateBox(UPDATEBOX_SELF);
}

int CEntity::Transform(const CMatrix2d& m, int kind)
{
    if (!IsTransformable(m) || (m_pChildHead && !CanTransform(m)))
        return 0;
    m_ptRotCen = m_ptRotCen * m;
    int ok = 1;
    for (CEntity* c = m_pChildHead; c; c = c->m_pNext) {
        c->TurnArraySteps(m);
        if (!c->Transform(m, kind))
            ok = 0;
    }
    UpdateBox(UPDATEBOX_SELF);
    return ok;
}

// ---------------------------------------------------------------- hit tests

int CEntity::HitTest(const Pt2d& p, CPickParam& param)
{
    if (IsHide() || param.IsDone())
        return 0;
    const double tol = PickTolerance(param.m_dTol);
    if (!m_arrayBox.IsContains(p, tol))
        return 0;
    const int before = param.m_nHitCount < 0 ? 0 : param.m_nHitCount;
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offsets = GetCopyOffsets(arrayOffsets);
    for (const Pt2d& o : offsets) {
        const Pt2d q = p - o;
        if (!m_box.IsContains(q, tol))
            continue;
        if (!(param.m_nMode & PICKMODE_CURVE)) {
            CPickPoint h;
            h.m_pEnt = this;
            h.m_pt = p;
            param.AddHit(h);
            break;
        }
        const int start = param.m_nHitCount;
        AddChainHit(GetSectChain(), q, o, param);
        // Children drawn last lie on top.
        for (CEntity* c = m_pChildTail; c && !param.IsDone(); c = c->m_pPrev) {
            const int n0 = param.m_nHitCount;
            c->HitTest(q, param);
            for (int k = n0; k < param.m_nHitCount; ++k)
                param.m_hit[k].m_pt += o;
        }
        if (param.m_nHitCount > start)
            break;
    }
    return param.m_nHitCount - before;
}

int CEntity::AddChainHit(const CSectChain* chain, const Pt2d& p, const Pt2d& shift, CPickParam& param)
{
    CSectObject* sect = nullptr;
    int seg = -1;
    double t = 0.0, dist = 0.0;
    Pt2d nearPt;
    if (!chain || !chain->GetNearPt(p, sect, seg, t, nearPt, dist) || dist > PickTolerance(param.m_dTol))
        return 0;
    CPickPoint h;
    h.m_pEnt = this;
    h.m_pSect = sect;
    h.m_nSeg = seg;
    h.m_pt = nearPt + shift;
    h.m_t = t;
    h.m_dDist = dist;
    param.AddHit(h);
    return 1;
}

static bool SegmentNearBox(const Pt2d& a, const Pt2d& b, const Box2d& box)
{
    // Liang-Barsky clip of the segment against the box.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double pv[4] = {-dx, dx, -dy, dy};
    const double qv[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (pv[i] == 0.0) {
            if (qv[i] < 0.0)
                return false;
        } else {
            const double r = qv[i] / pv[i];
            if (pv[i] < 0.0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            if (t0 > t1)
                return false;
        }
    }
    return true;
}

bool CEntity::IntersectWithBox(const Box2d& box, double tol) const
{
    if (box.IsEmpty() || IsHide())
        return false;
    if (!IsFinite(tol) || tol < 0.0)
        tol = 0.0;
    if (!m_arrayBox.IsIntersect(box, tol))
        return false;
    Box2d grown(box.x1 - tol, box.y1 - tol, box.x2 + tol, box.y2 + tol);
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offsets = GetCopyOffsets(arrayOffsets);
    for (const Pt2d& o : offsets) {
        Box2d q = grown;
        q.Move(-o);
        if (!m_box.IsIntersect(q))
            continue;
        if (const CSectChain* chain = GetSectChain()) {
            std::vector<Pt2d> pts;
            for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
                pts.clear();
                s->GetPolyline(std::max(tol, 1e-3), pts);
                if (pts.size() == 1 && q.IsContains(pts[0]))
                    return true;
                for (size_t i = 1; i < pts.size(); ++i)
                    if (SegmentNearBox(pts[i - 1], pts[i], q))
                        return true;
            }
        }
        for (CEntity* c = m_pChildHead; c; c = c->m_pNext) {
            Box2d cb = box;
            cb.Move(-o);
            if (c->IntersectWithBox(cb, tol))
                return true;
        }
    }
    return false;
}

int CEntity::HitTestNode(const Pt2d& p, NodePickParam& param)
{
    const double tol = PickTolerance(param.m_dTol);
    CSectChain* chain = GetNodeChain();
    int found = 0;
    double best = std::numeric_limits<double>::max();
    bool bestPicked = false;
    if (chain) {
        for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
            const int n = s->GetNodeCount();
            for (int k = 0; k < n; ++k) {
                const Pt2d nd = s->GetNode(k);
                const double d = nd.Distance(p);
                if (d > tol)
                    continue;
                const bool picked = (s->GetNodeFlag(k) & NODE_PICKED) != 0;
                bool better = d < best;
                if (param.m_nFlag == 1 && found)
                    better = (picked && !bestPicked) || (picked == bestPicked && d < best);
                if (better) {
                    best = d;
                    bestPicked = picked;
                    param.m_result.m_pEnt = this;
                    param.m_result.m_pSect = s;
                    param.m_result.m_nNode = k;
                    param.m_result.m_bPicked = picked ? 1 : 0;
                    param.m_result.m_pt = nd;
                    found = 1;
                }
            }
        }
    }
    for (CEntity* c = HasChildNodes() ? m_pChildHead : nullptr; c; c = c->m_pNext) {
        NodePickParam sub = param;
        sub.m_result = NodePosParam();
        if (c->HitTestNode(p, sub)) {
            const double d = sub.m_result.m_pt.Distance(p);
            const bool picked = sub.m_result.m_bPicked != 0;
            bool better = !found || d < best;
            if (param.m_nFlag == 1 && found)
                better = (picked && !bestPicked) || (picked == bestPicked && d < best);
            if (better) {
                best = d;
                bestPicked = picked;
                param.m_result = sub.m_result;
                found = 1;
            }
        }
    }
    return found;
}

int CEntity::MoveNode(const NodePosParam& node, const Pt2d& p)
{
    if (!IsFinite(p.x) || !IsFinite(p.y))
        return 0;
    if (node.m_pEnt && node.m_pEnt != this)
        return node.m_pEnt->IsDescendantOf(this) ? node.m_pEnt->MoveNode(node, p) : 0;
    CSectChain* chain = GetNodeChain();
    if (!chain || !node.m_pSect)
        return 0;
    CSectObject* s = chain->GetSectHead();
    while (s && s != node.m_pSect)
        s = s->GetNext();
    if (!s || node.m_nNode < 0 || node.m_nNode >= s->GetNodeCount())
        return 0;
    const int last = s->GetNodeCount() - 1;
    if (!s->SetNode(node.m_nNode, p))
        return 0;
    // The shared end node of the neighbouring section goes along.
    if (node.m_nNode == last) {
        CSectObject* nx = s->GetNext();
        if (!nx && chain->IsClosed())
            nx = chain->GetSectHead();
        if (nx && nx != s)
            nx->SetNode(0, p);
        else if (nx == s && last > 0)
            s->SetNode(0, p);
    }
    if (node.m_nNode == 0) {
        CSectObject* pv = s->GetPrev();
        if (!pv && chain->IsClosed())
            pv = chain->GetSectTail();
        if (pv && pv != s)
            pv->SetNode(pv->GetNodeCount() - 1, p);
        else if (pv == s && last > 0)
            s->SetNode(last, p);
    }
    chain->UpdateBox();
    UpdateBox(UPDATEBOX_UP);
    NoteEdited(m_pParent, this);
    return 1;
}

void CEntity::InitAllNodeFlag(int flag)
{
    if (CSectChain* chain = GetNodeChain())
        chain->InitAllNodeFlag((unsigned char)flag);
    for (CEntity* c = HasChildNodes() ? m_pChildHead : nullptr; c; c = c->m_pNext)
        c->InitAllNodeFlag(flag);
}

static void Consider(const Pt2d& cand, const Pt2d& p, int candKind, double& best, Pt2d& pt,
                     int& kind, int& found)
{
    const double d = cand.Distance(p);
    if (d <= best) {
        best = d;
        pt = cand;
        kind = candKind;
        found = 1;
    }
}

int CEntity::GetSnapPoint(const Pt2d& p, int mask, double& best, Pt2d& pt, int& kind) const
{
    if (IsHide() || !(mask & (SNAP_NODE | SNAP_MIDPOINT | SNAP_CENTER)))
        return 0;
    if (!m_arrayBox.IsContains(p, best))
        return 0;
    int found = 0;
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offsets = GetCopyOffsets(arrayOffsets);
    for (const Pt2d& o : offsets) {
        const Pt2d q = p - o;
        if (!m_box.IsContains(q, best))
            continue;
        if (const CSectChain* chain = GetSectChain()) {
            for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
                if (!s->GetBox().IsContains(q, best))
                    continue;
                if (mask & SNAP_NODE)
                    for (int k = 0; k < s->GetNodeCount(); ++k)
                        Consider(s->GetNode(k) + o, p, SNAP_NODE, best, pt, kind, found);
                if ((mask & SNAP_MIDPOINT) && s->GetType() == SECT_POLYLINE)
                    for (int k = 0; k < s->GetSegCount(); ++k)
                        Consider(s->GetPoint(k, 0.5) + o, p, SNAP_MIDPOINT, best, pt, kind, found);
                if (mask & SNAP_CENTER) {
                    if (s->GetType() == SECT_ARC)
                        Consider(static_cast<CSectArc2d*>(s)->GetCentre() + o, p, SNAP_CENTER, best, pt, kind, found);
                    else if (s->GetType() == SECT_CIRCLE)
                        Consider(static_cast<CSectCircle2d*>(s)->GetCentre() + o, p, SNAP_CENTER, best, pt, kind, found);
                    else if (s->GetType() == SECT_ELLIPSE)
                        Consider(static_cast<CSectEllipse2d*>(s)->GetCentre() + o, p, SNAP_CENTER, best, pt, kind, found);
                }
            }
        }
        for (CEntity* c = m_pChildHead; c; c = c->m_pNext) {
            Pt2d cp;
            int ck = 0;
            if (c->GetSnapPoint(q, mask, best, cp, ck)) {
                pt = cp + o;
                kind = ck;
                found = 1;
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------- drawing

unsigned int CEntity::GetPenColor(int pen)
{
    if (const CFennix* dm = gf_GetFennix())
        if (const CPenBox* box = dm->GetPenBox())
            return box->GetColor(pen);
    return CPenBox::GetDefaultColor(pen);
}

static void DrawChain(CDrawDC* dc, const CSectChain* chain, const CMatrix2d& m, double tol)
{
    // Reused between entities: drawing runs on the window's thread, once per entity per repaint.
    thread_local std::vector<Pt2d> pts;
    for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
        pts.clear();
        s->GetPolyline(tol, pts);
        for (Pt2d& q : pts)
            q = q * m;
        if (pts.size() == 1)
            dc->DrawPoint(pts[0]);
        else if (pts.size() > 1)
            dc->DrawPolyline(pts.data(), int(pts.size()), false);
    }
}

int CEntity::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (!dc || IsHide())
        return 0;
    const double tol = FlattenTol(dc);
    // Geometry smaller than a pixel shows as one pixel at its centre, without being flattened
    // (a zoomed-out view of a large job is mostly such entities).
    const double px = dc->GetScale();
    const bool dot = !m && !m_pChildHead && !m_box.IsEmpty() && m_box.Width() < px
                     && m_box.Height() < px;
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offsets = GetCopyOffsets(arrayOffsets);
    for (const Pt2d& o : offsets) {
        const CMatrix2d mm = MoveThen(o, m);
        if (const CSectChain* chain = GetSectChain()) {
            if (!(flags & ENTDRAW_CALLERCOLOR))
                dc->SetColor(GetPenColor(m_nPen));
            if (dot) {
                const Pt2d c = m_box.GetCenterPt() + o;
                dc->DrawPolyline(&c, 1);
            } else {
                DrawChain(dc, chain, mm, tol);
            }
        }
        for (CEntity* c = m_pChildHead; c; c = c->m_pNext)
            c->Draw(dc, flags, &mm, kind);
    }
    return 1;
}

int CEntity::DrawNode(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (!dc)
        return 0;
    const CMatrix2d mm = m ? *m : CMatrix2d();
    if (const CSectChain* chain = GetNodeChain()) {
        // A node two sections share is drawn once (an XOR mark drawn twice vanishes): as node 0
        // of the later section, picked when either section has it picked.
        const bool closed = chain->IsClosed() != 0;
        for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
            const int n = s->GetNodeCount();
            const bool shares = s->GetType() == SECT_ARC || s->GetType() == SECT_POLYLINE
                                || s->GetType() == SECT_BEZIER;
            const bool lastKept = !shares || (!s->GetNext() && !closed);
            for (int k = 0; k < n; ++k) {
                if (k == n - 1 && k > 0 && !lastKept)
                    continue;
                unsigned char flag = s->GetNodeFlag(k);
                if (k == 0 && s->GetPrev()) {
                    const CSectObject* pv = s->GetPrev();
                    flag |= pv->GetNodeFlag(pv->GetNodeCount() - 1) & NODE_PICKED;
                } else if (k == 0 && closed && chain->GetSectTail() != s) {
                    const CSectObject* tl = chain->GetSectTail();
                    flag |= tl->GetNodeFlag(tl->GetNodeCount() - 1) & NODE_PICKED;
                }
                if (k == 0 && s == chain->GetSectHead())
                    dc->Draw_NodeHead(nullptr, s->GetNode(k) * mm, flag);
                else
                    dc->Draw_Node(nullptr, s->GetNode(k) * mm, flag);
            }
        }
    }
    for (CEntity* c = HasChildNodes() ? m_pChildHead : nullptr; c; c = c->m_pNext)
        c->DrawNode(dc, flags, m, kind);
    return 1;
}

// ---------------------------------------------------------------- marking

int CEntity::GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m) const
{
    if (IsHide() || !MarksItself())
        return 0;
    const size_t before = out.size();
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offsets = GetCopyOffsets(arrayOffsets);
    for (const Pt2d& o : offsets) {
        const CMatrix2d mm = MoveThen(o, m);
        if (const CSectChain* chain = GetSectChain()) {
            if (!chain->IsEmpty()) {
                MarkCurve mc;
                mc.m_nPen = m_nPen;
                mc.m_dZ = m_dZ;
                mc.m_pEnt = this;
                mc.m_pChain.reset(chain->GetChainCopy());
                if (!mm.IsIdentity())
                    mc.m_pChain->Transform(mm, TRANS_GENERAL);
                out.push_back(std::move(mc));
            }
        }
        for (CEntity* c = m_pChildHead; c; c = c->m_pNext)
            c->GetMarkCurves(out, &mm);
    }
    return int(out.size() - before);
}

// ---------------------------------------------------------------- serialisation

int CEntity::Write(CRecordWriter& w) const
{
    const int open = w.GetOpenCount();
    w.BeginRecord(quint32(GetType()));
    w.BeginRecord(REC_COMMON);
    int ok = WriteCommon(w);
    w.EndRecord();
    w.BeginRecord(REC_OWN);
    ok = ok && WriteOwn(w);
    w.EndRecord();
    if (m_pChildHead) {
        w.BeginRecord(REC_CHILDREN);
        for (CEntity* c = m_pChildHead; c && ok; c = c->m_pNext)
            ok = c->Write(w);
        w.EndRecord();
    }
    while (w.GetOpenCount() > open)
        w.EndRecord();
    return ok;
}

int CEntity::WriteCommon(CRecordWriter& w) const
{
    w.WriteI32(m_nPen);
    w.WriteString(m_strName);
    // The pick mark belongs to the session, not to the document.
    w.WriteI32(m_nState & ~ENTSTATE_PICKED);
    w.WriteDouble(m_dZ);
    w.WriteI32(m_nArrayCntX);
    w.WriteI32(m_nArrayCntY);
    w.WriteDouble(m_dArrayDistX);
    w.WriteDouble(m_dArrayDistY);
    w.WriteU16(m_nArrayFlag);
    w.WriteU16(m_nInputMustOn);
    w.WriteU16(m_nInputMustOff);
    w.WritePt(m_ptRotCen);
    // Turned axes only, after the fields above: every other record reads as it always did.
    const bool turned = HasTurnedArray();
    if (turned) {
        w.WritePt(m_ptArrayAxisX);
        w.WritePt(m_ptArrayAxisY);
    }
    return IsFinite(m_dZ) && IsFinite(m_dArrayDistX) && IsFinite(m_dArrayDistY) &&
           IsFinite(m_ptRotCen.x) && IsFinite(m_ptRotCen.y) &&
           (!turned || (IsFinite(m_ptArrayAxisX.x) && IsFinite(m_ptArrayAxisX.y) &&
                        IsFinite(m_ptArrayAxisY.x) && IsFinite(m_ptArrayAxisY.y)));
}

int CEntity::WriteOwn(CRecordWriter& w) const
{
    (void)w;
    return 1;
}

int CEntity::ReadOwn(CRecordReader& r)
{
    (void)r;
    return 1;
}

int CEntity::Read(CRecordReader& body)
{
    quint32 tag;
    CRecordReader rec;
    bool own = false;
    while (!body.IsAtEnd()) {
        if (!body.ReadRecord(tag, rec))
            return 0;
        if (tag == REC_COMMON) {
            qint32 pen, state, nx, ny;
            QString name;
            double z, dx, dy;
            quint16 aflag, on, off;
            Pt2d rc;
            if (!rec.ReadI32(pen) || !rec.ReadString(name) || !rec.ReadI32(state) ||
                !rec.ReadDouble(z) || !rec.ReadI32(nx) || !rec.ReadI32(ny) ||
                !rec.ReadDouble(dx) || !rec.ReadDouble(dy) || !rec.ReadU16(aflag) ||
                !rec.ReadU16(on) || !rec.ReadU16(off) || !rec.ReadPt(rc))
                return 0;
            Pt2d axisX(1.0, 0.0), axisY(0.0, 1.0);
            if (!rec.IsAtEnd() && (!rec.ReadPt(axisX) || !rec.ReadPt(axisY) || !IsFinite(axisX.x) ||
                                   !IsFinite(axisX.y) || !IsFinite(axisY.x) || !IsFinite(axisY.y)))
                return 0;
            SetPen(pen);
            m_strName = name;
            m_nState = state & (ENTSTATE_LOCKED | ENTSTATE_HIDDEN);
            m_dZ = z;
            m_nArrayCntX = std::max(1, int(nx));
            m_nArrayCntY = std::max(1, int(ny));
            m_dArrayDistX = dx;
            m_dArrayDistY = dy;
            m_nArrayFlag = aflag;
            m_nInputMustOn = on;
            m_nInputMustOff = off;
            m_ptRotCen = rc;
            m_ptArrayAxisX = axisX;
            m_ptArrayAxisY = axisY;
        } else if (tag == REC_OWN) {
            own = true;
            if (!ReadOwn(rec))
                return 0;
        } else if (tag == REC_CHILDREN) {
            while (!rec.IsAtEnd()) {
                int res = READENT_OK;
                CEntity* c = gf_ReadEntity(rec, &res);
                if (c)
                    c->LinkAfter(this, m_pChildTail);
                else if (res == READENT_DAMAGED)
                    return 0;
            }
        }
        // Unknown sub-records are skipped.
    }
    // Every entity is written with its own record: one without it reads as an empty one, so a
    // kind that cannot be without its data is damaged here rather than kept at values its
    // writer would write and its reader refuse.
    if (!own) {
        CRecordReader none;
        if (!ReadOwn(none))
            return 0;
    }
    UpdateBox(UPDATEBOX_SELF);
    OnRead();
    return 1;
}

void CEntity::GetReadNotes(QStringList& notes) const
{
    for (const CEntity* c = m_pChildHead; c; c = c->m_pNext)
        c->GetReadNotes(notes);
}
