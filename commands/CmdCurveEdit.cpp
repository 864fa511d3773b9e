#include "commands/CmdCurveEdit.h"

#include "commands/EditNumbers.h"
#include "commands/DlgBreakCross.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/gometa/UnitScale.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/Intersect.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/TagPtList.h"

#include <cmath>
#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("CURVEEDIT", CCmdCurveEdit)

namespace {

constexpr double MIN_JOIN_TOL = 0.0001;
// Limits of the geometry, in single precision as the curves' own comparisons use them.
constexpr double CROSSLEN_MIN = double(0.001f);
constexpr double CROSSLEN_MAX = 10.0;
constexpr double PARAM_START = double(0.0001f);
constexpr double PARAM_END = double(0.9999f);
constexpr double PARAM_SAME = double(0.001f);

int TypeOf(const CEntity* e)
{
    return e->GetType() & 0xFFFF;
}

// The kinds that hold one chain of their own.
bool HasOwnChain(const CEntity* e)
{
    switch (TypeOf(e)) {
    case ENT_CURVE:
    case ENT_RECT:
    case ENT_CIRCLE:
    case ENT_ELLIPSE:
    case ENT_POLYGON: return e->GetSectChain() != nullptr;
    default: return false;
    }
}

// Containers whose children break one by one.
bool BreaksChildren(int type)
{
    switch (type) {
    case ENT_GROUP:
    case ENT_COMBINE:
    case ENT_VECTORFILE:
    case ENT_TEXT:
    case ENT_CIRCLETEXT:
    case ENT_PATHTEXT: return true;
    default: return false;
    }
}

bool JoinsChildren(int type)
{
    return type == ENT_COMBINE || type == ENT_VECTORFILE || type == ENT_GROUP;
}

// Joins inside an open undo step: the joined curve is recorded once, the swallowed one deleted.
class UndoJoinClient : public CCurveJoinClient
{
public:
    void BeforeChange(CEntity* a) override { a->UD_Modify(0); }
    void Remove(CEntity* b) override { b->UD_Delete(); }
};

std::vector<CEntity*> ChildrenOf(const CEntity* ent)
{
    std::vector<CEntity*> out;
    for (CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        out.push_back(c);
    return out;
}

// Unlinks s from its neighbours (which are then not linked to each other) and frees it.
void FreeSection(CSectObject* s)
{
    if (CSectObject* prev = s->GetPrev())
        prev->SetNext(nullptr);
    if (CSectObject* next = s->GetNext())
        next->SetPrev(nullptr);
    s->SetPrev(nullptr);
    s->SetNext(nullptr);
    delete s;
}

// Puts replacement (may be none) in old's place in an unlinked list and frees old; the section
// that now stands there (the replacement, or none).
void ReplaceSection(CSectObject* old, CSectObject* replacement)
{
    CSectObject* prev = old->GetPrev();
    CSectObject* next = old->GetNext();
    FreeSection(old);
    if (!replacement)
        return;
    replacement->SetPrev(prev);
    replacement->SetNext(next);
    if (prev)
        prev->SetNext(replacement);
    if (next)
        next->SetPrev(replacement);
}

// Drops from lq the joints of q and r that the crossing search reports as touching points.
void DropJoints(CSectObject* q, CSectObject* r, bool qFirstRLast, CTagPtList& lq, const CTagPtList& lr)
{
    const auto takeFirst = [&lq](auto&& match) {
        for (int k = 0; k < lq.GetCount(); ++k)
            if (match(*lq.GetPoint(k))) {
                lq.Remove(lq.GetPoint(k));
                return;
            }
    };
    const int qLast = q->GetSegCount() - 1;
    const int rLast = r->GetSegCount() - 1;
    for (int k = 0; k < lr.GetCount(); ++k) {
        const CTagPoint& p = *lr.GetPoint(k);
        if (p.m_nSeg == 0 && p.m_t < PARAM_START)
            takeFirst([qLast](const CTagPoint& a) { return a.m_nSeg == qLast && a.m_t > PARAM_END; });
        else if (p.m_nSeg == rLast && p.m_t > PARAM_END && qFirstRLast)
            takeFirst([](const CTagPoint& a) { return a.m_nSeg == 0 && a.m_t < PARAM_START; });
    }
}

} // namespace

CCmdCurveEdit::CCmdCurveEdit() : CCommand(QStringLiteral("CURVEEDIT"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdCurveEdit::~CCmdCurveEdit() = default;

bool CCmdCurveEdit::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    return gf_HasRight(QUser::WORD_EDITENTITY) && IsCmdEnable() && (nSubCmd == SUB_AUTOCONNECT || nSubCmd == SUB_BREAKCROSS) &&
           dm && dm->GetPickCount() > 0;
}

void CCmdCurveEdit::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    if (nSubCmd == SUB_AUTOCONNECT)
        AutoConnect();
    else if (nSubCmd == SUB_BREAKCROSS)
        BreakCrossPoint();
    StopBySelf();
}

bool CCmdCurveEdit::IsCrossLenValid(double len)
{
    return len > CROSSLEN_MIN && len <= CROSSLEN_MAX;
}

// ---------------------------------------------------------------- auto connect

void CCmdCurveEdit::AutoConnect()
{
    const QString err = gf_Str(QStringLiteral("CONNECTERR"), QStringLiteral("Auto connect error"));
    double tol = m_dJoinTol;
    QString text = gf_GetFloatStr(tol, 3);
    if (gf_DlgInputNumber(tol, text, err, err, gf_GetUnitStr()) != IDOK)
        return;
    m_dJoinTol = (std::isfinite(tol) && tol > MIN_JOIN_TOL) ? tol : MIN_JOIN_TOL;
    ConnectPicked();
}

void CCmdCurveEdit::ConnectPicked()
{
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() <= 0)
        return;
    const Box2d oldBox = dm->GetPickArrayBox();
    std::vector<tagPickItem> items(size_t(dm->GetPickCount()));
    items.resize(size_t(dm->CopyPickList(items.data(), int(items.size()))));
    std::vector<CEntity*> ents;
    for (const tagPickItem& it : items)
        ents.push_back(it.m_pEnt);

    dm->BeginPick();
    dm->ResetPickParam();
    dm->BeginUndo(gf_Str(QStringLiteral("MENU_AUTOCONNECT"), QStringLiteral("Auto connect")));
    UndoJoinClient client;
    CCurveJoin join(ents, m_dJoinTol, &client);
    for (int i = 0; i < join.GetCount(); ++i) {
        if (!join.IsPresent(i))
            continue;
        join.Take(i);
        CEntity* e = join.GetEnt(i);
        e->Pick(0);
        if (TypeOf(e) == ENT_CURVE)
            join.Join(i);
        else
            ConnectChildCurves(e, m_dJoinTol);
        dm->PickEntity(e, 1);
    }
    dm->UpdataBoundBox(0);
    dm->UpdatePickBox();
    dm->EndUndo();
    dm->EndPick();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(oldBox + dm->GetPickArrayBox());
}

void ConnectChildCurves(CEntity* ent, double tol)
{
    if (!ent || ent->GetChildCnt() <= 1)
        return;
    UndoJoinClient client;
    CCurveJoin join(ChildrenOf(ent), tol, &client);
    for (int i = 0; i < join.GetCount(); ++i) {
        if (!join.IsPresent(i))
            continue;
        join.Take(i);
        CEntity* child = join.GetEnt(i);
        if (TypeOf(child) == ENT_CURVE)
            join.Join(i);
        else if (JoinsChildren(TypeOf(child)))
            ConnectChildCurves(child, tol);
    }
}

// ---------------------------------------------------------------- break at cross points

void CCmdCurveEdit::BreakCrossPoint()
{
    CDlgBreakCross dlg;
    dlg.m_dCrossLen = m_dCrossLen;
    if (dlg.DoModal() != IDOK)
        return;
    m_dCrossLen = dlg.m_dCrossLen;
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() <= 0)
        return;
    // Out of range: kept as the next default, nothing broken.
    if (!IsCrossLenValid(m_dCrossLen))
        return;
    std::vector<tagPickItem> items(size_t(dm->GetPickCount()));
    items.resize(size_t(dm->CopyPickList(items.data(), int(items.size()))));
    const Box2d oldBox = dm->GetPickBox();
    dm->BeginPick();
    dm->ResetPickParam();
    m_bUndoOpen = 0;
    for (size_t i = 0; i < items.size(); ++i)
        BreakEntity(items[i].m_pEnt, m_dCrossLen, items.data() + i, int(items.size() - i));
    if (m_bUndoOpen) {
        dm->EndUndo();
        m_bUndoOpen = 0;
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->InvalidateRect(oldBox);
    }
    dm->EndPick();
}

void CCmdCurveEdit::OpenUndo()
{
    if (m_bUndoOpen)
        return;
    if (CFennix* dm = GetDM())
        dm->BeginUndo(gf_Str(QStringLiteral("BREAKCROSSPOINT"), QStringLiteral("Break cross point")));
    m_bUndoOpen = 1;
}

void CCmdCurveEdit::BreakEntity(CEntity* p, double crossLen, const tagPickItem* list, int count)
{
    if (!p)
        return;
    if (HasOwnChain(p)) {
        BreakCurve(p, crossLen, list, count);
        return;
    }
    // A hatch or spiral fill holds its contours as children that outline the fill: they are
    // not cut, so the fill keeps closed outlines.
    if (!BreaksChildren(TypeOf(p)))
        return;
    for (CEntity* c = p->GetChildHead(); c;) {
        // The child may be replaced by its pieces.
        CEntity* next = c->GetNext();
        BreakEntity(c, crossLen, list, count);
        c = next;
    }
}

void CCmdCurveEdit::BreakCurve(CEntity* p, double crossLen, const tagPickItem* list, int count)
{
    CSectChain* chain = p->GetSectChain();
    if (!chain || chain->IsEmpty())
        return;
    CTagPtList cuts;
    for (CSectObject* q = chain->GetSectHead(); q; q = q->GetNext()) {
        if (q->GetType() == SECT_POLYLINE)
            AddPolylineSelfCrossings(q, cuts);
        else if (q->GetType() == SECT_BEZIER)
            AddBezierSelfCrossings(q, cuts);
        for (CSectObject* r = q->GetNext(); r; r = r->GetNext()) {
            CTagPtList lq, lr;
            GetSectSectAllInterPts(q, r, lq, lr);
            RemoveDuplicateTagPoints(lq);
            RemoveDuplicateTagPoints(lr);
            if (lq.GetCount() == 0 || lr.GetCount() == 0)
                continue;
            DropJoints(q, r, q == chain->GetSectHead() && r == chain->GetSectTail(), lq, lr);
            for (int k = 0; k < lq.GetCount(); ++k)
                cuts.AddPt(*lq.GetPoint(k));
        }
    }
    for (int k = 0; k < count; ++k)
        CollectCrossPoints(p, list[k].m_pEnt, cuts);
    if (cuts.GetCount() == 0)
        return;
    cuts.Sort();
    RemoveDuplicateTagPoints(cuts);

    OpenUndo();
    const int n = cuts.GetCount();
    const double half = crossLen / 2.0;
    for (int k = -1; k < n; ++k) {
        const CTagPoint* from = k >= 0 ? cuts.GetPoint(k) : nullptr;
        const CTagPoint* to = k + 1 < n ? cuts.GetPoint(k + 1) : nullptr;
        CSectObject* piece = chain->GetSubSectChainCopy(from, to);
        if (piece && from)
            piece = TrimChainLength(half, piece, true);
        if (piece && to)
            piece = TrimChainLength(half, piece, false);
        if (!piece)
            continue;
        auto curve = std::make_unique<CEntCurve2d>();
        curve->SetPen(p->GetPen());
        curve->GetSectChain()->AddChainToHead(piece);
        curve->GetSectChain()->UpdateBox();
        curve->UpdateBox(UPDATEBOX_TREE);
        if (curve->UD_AddBefore(p))
            curve.release();
    }
    p->UD_Delete();
}

void CollectCrossPoints(CEntity* p, CEntity* x, CTagPtList& list)
{
    if (!p || !x || x == p)
        return;
    if (HasOwnChain(x)) {
        CTagPtList onP, onX;
        GetSectChainSectChainAllInterPts(p->GetSectChain(), x->GetSectChain(), onP, onX);
        for (int k = 0; k < onP.GetCount(); ++k)
            list.AddPt(*onP.GetPoint(k));
        return;
    }
    for (CEntity* c = x->GetChildHead(); c; c = c->GetNext())
        CollectCrossPoints(p, c, list);
}

void RemoveDuplicateTagPoints(CTagPtList& list)
{
    const CTagPoint* kept = nullptr;
    for (int k = 0; k < list.GetCount();) {
        CTagPoint* p = list.GetPoint(k);
        if (kept && p->m_pSect == kept->m_pSect && p->m_nSeg == kept->m_nSeg && std::fabs(p->m_t - kept->m_t) < PARAM_SAME) {
            list.Remove(p);
            continue;
        }
        kept = p;
        ++k;
    }
}

void AddPolylineSelfCrossings(CSectObject* sect, CTagPtList& list)
{
    const int n = sect ? sect->GetNodeCount() : 0;
    if (!sect || sect->GetType() != SECT_POLYLINE || n < 4)
        return;
    for (int i = 0; i < n - 3; ++i)
        for (int j = i + 2; j < n - 1; ++j) {
            double t = 0.0, u = 0.0;
            Pt2d pt;
            if (GetInt_TwoLineSeg_2D(sect->GetNode(i), sect->GetNode(i + 1), sect->GetNode(j), sect->GetNode(j + 1), t, u, pt) != 1)
                continue;
            if (i == 0 && j == n - 2 && t < PARAM_START && u > PARAM_END)
                continue;
            list.AddPt(sect, i, t, pt);
        }
}

void AddBezierSelfCrossings(CSectObject* sect, CTagPtList& list)
{
    auto* bez = dynamic_cast<CSectBezier2d*>(sect);
    if (!bez)
        return;
    const int n = bez->GetPtCount();
    if (n < 7)
        return;
    for (int a = 0; a < n - 6; a += 3) {
        CBezier ba(bez->GetPtArray() + a);
        for (int b = a + 3; b < n - 3; b += 3) {
            CBezier bb(bez->GetPtArray() + b);
            std::vector<double> ta, tb;
            std::vector<Pt2d> pts;
            ba.GetInt_Bezier(bb, ta, tb, pts);
            for (size_t k = 0; k < ta.size(); ++k) {
                if (ta[k] > PARAM_END || (a == 0 && ta[k] < PARAM_START))
                    continue;
                list.AddPt(sect, a / 3, ta[k], pts[k]);
            }
        }
    }
}

CSectObject* TrimChainLength(double s, CSectObject* first, bool fromStart)
{
    if (!first)
        return nullptr;
    double taken = 0.0;
    if (fromStart) {
        CSectObject* cur = first;
        while (cur && taken + cur->GetLength() <= s) {
            CSectObject* next = cur->GetNext();
            taken += cur->GetLength();
            FreeSection(cur);
            cur = next;
        }
        if (!cur)
            return nullptr;
        double t = 0.0;
        int seg = 0;
        if (!cur->GetLenPtParam(s - taken, t, seg))
            return cur;
        CSectObject* rest = cur->GetSubSegCopy(seg, t, cur->GetSegCount() - 1, 1.0);
        CSectObject* next = cur->GetNext();
        ReplaceSection(cur, rest);
        return rest ? rest : next;
    }
    CSectObject* cur = first->GetTail();
    while (cur && taken + cur->GetLength() <= s) {
        CSectObject* prev = cur->GetPrev();
        taken += cur->GetLength();
        if (cur == first)
            first = nullptr;
        FreeSection(cur);
        cur = prev;
    }
    if (!cur)
        return nullptr;
    double t = 0.0;
    int seg = 0;
    if (!cur->GetLenPtParam(taken + cur->GetLength() - s, t, seg))
        return first;
    CSectObject* rest = cur->GetSubSegCopy(0, 0.0, seg, t);
    const bool wasFirst = cur == first;
    ReplaceSection(cur, rest);
    return wasFirst ? rest : first;
}

int CCmdCurveEdit::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    if (const double f = gf_UnitNoticeFactor(nMsg, wParam, lParam)) {
        m_dJoinTol = gb_ScaleLength(m_dJoinTol, f);
        m_dCrossLen = gb_ScaleLength(m_dCrossLen, f);
    }
    return CCommand::OnMessage(nMsg, wParam, lParam);
}
