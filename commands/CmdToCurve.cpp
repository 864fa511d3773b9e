#include "commands/CmdToCurve.h"

#include "commands/EditNumbers.h"
#include "commands/DlgToDashed.h"
#include "core/CommandFactory.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/UnitScale.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/TagPoint.h"
#include "platform/gometa/TagPtList.h"

#include <algorithm>
#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("TOCURVE", CCmdToCurve)

namespace {

bool IsShape(int type)
{
    return type == ENT_RECT || type == ENT_CIRCLE || type == ENT_ELLIPSE || type == ENT_POLYGON;
}

bool IsText(int type)
{
    return type == ENT_TEXT || type == ENT_CIRCLETEXT || type == ENT_PATHTEXT || type == ENT_SUPERTEXT;
}

// A plain curve with e's outline (open or closed) and common parameters.
CEntCurve2d* CurveOf(const CEntity* e)
{
    auto* curve = new CEntCurve2d;
    curve->CopyEntComParam(e);
    curve->m_chain.CopyAddChainToTail(e->GetSectChain());
    curve->m_chain.SetCloseFlag(e->GetSectChain()->IsClosed());
    curve->m_chain.UpdateBox();
    curve->UpdateBox(UPDATEBOX_TREE);
    curve->m_ptRotCen = curve->GetBox().GetCenterPt();
    return curve;
}

} // namespace

CCmdToCurve::CCmdToCurve() : CEditCmd(QStringLiteral("TOCURVE"))
{
    m_nClassValue = CMDCLASS_NONE;
}

QString CCmdToCurve::GetSubCmdName(int nSubCmd) const
{
    if (nSubCmd == SUB_TODASHED)
        return gf_Str(QStringLiteral("MENU_EDIT_TODASHED"), QStringLiteral("To Dashed"));
    return gf_Str(QStringLiteral("MENU_EDIT_TOCURVE"), QStringLiteral("To Curve\tCtrl+Q"));
}

bool CCmdToCurve::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    return CEditCmd::IsEnable(nSubCmd) && dm && dm->GetPickCount() > 0;
}

void CCmdToCurve::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(dwValue);
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0) {
        StopBySelf();
        return;
    }
    m_nCurSubCmd = nSubCmd;
    if (nSubCmd == SUB_TODASHED) {
        for (double* len : {&m_dDashLen, &m_dGapLen})
            if (*len <= 0.0)
                *len = gf_MmToCfgUnit(START_LENGTH_MM);
        CDlgToDashed dlg;
        dlg.m_dDashLen = m_dDashLen;
        dlg.m_dGapLen = m_dGapLen;
        if (dlg.DoModal() != IDOK) {
            StopBySelf();
            return;
        }
        m_dDashLen = std::max(dlg.m_dDashLen, CDlgToDashed::MinLength());
        m_dGapLen = std::max(dlg.m_dGapLen, CDlgToDashed::MinLength());
    }
    const std::vector<CEntity*> picks = CopyPicks(dm);
    const Box2d box = dm->GetPickArrayBox();
    // The step is named as the operator reads it, without the menu's accelerator.
    const QString name = GetSubCmdName(nSubCmd).section(QLatin1Char('\t'), 0, 0);
    {
        CPickScope pickStep(dm);
        CUndoScope step(dm, name);
        dm->ResetPickParam();
        for (CEntity* e : picks)
            ConvertEntity(e, true);
        dm->UpdataBoundBox(1);
    }
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
    RedrawView();
    StopBySelf();
}

bool CCmdToCurve::Replace(CEntity* e, CEntity* made, bool top)
{
    std::unique_ptr<CEntity> own(made);
    own->Pick(0);
    if (!e->UD_Replace(own.get()))
        return false;
    CEntity* now = own.release();
    // Only what stands at the top level is picked; a container keeps its own pick.
    if (top)
        GetDM()->PickEntity(now, 1);
    return true;
}

void CCmdToCurve::ConvertEntity(CEntity* e, bool top)
{
    const int type = e->GetType();
    const bool dashed = GetCurSubCmd() == SUB_TODASHED;
    if (type == ENT_CURVE || IsShape(type)) {
        if (dashed)
            MakeDashed(e, top);
        else if (type != ENT_CURVE)
            Replace(e, CurveOf(e), top);
        else if (top)
            GetDM()->PickEntity(e, 1);
        return;
    }
    if (type == ENT_VECTORFILE || (IsText(type) && !dashed)) {
        // A vector file's children are its imported curves, a text's its character curves.
        auto combine = std::make_unique<CEntCombine>();
        combine->CopyEntComParam(e);
        FlattenToCombine(e->GetChildHead(), combine.get());
        if (combine->GetChildHead()) {
            combine->UpdateBox(UPDATEBOX_TREE);
            Replace(e, combine.release(), top);
        } else if (top) {
            GetDM()->PickEntity(e, 1);
        }
        return;
    }
    if (dashed && (type == ENT_HATCH || (type == ENT_SPIRAL && CEntFillGroup::GetFillOf(e)))) {
        DashFillGroup(e, top);
        return;
    }
    // A spiral's children are not converted; a hatch's or spiral's fill is curves already.
    if (type != ENT_SPIRAL) {
        for (CEntity* c = e->GetChildHead(); c;) {
            CEntity* next = c->GetNext();
            ConvertEntity(c, false);
            c = next;
        }
        e->UpdateBox(UPDATEBOX_TREE);
    }
    if (top)
        GetDM()->PickEntity(e, 1);
}

void CCmdToCurve::FlattenToCombine(CEntity* first, CEntity* combine)
{
    for (CEntity* e = first; e; e = e->GetNext()) {
        const int type = e->GetType();
        if (type == ENT_CURVE) {
            CEntity* copy = e->GetTreeCopy();
            if (copy)
                copy->InsertToChildTail(combine);
        } else if (IsShape(type) || type == ENT_POINT) {
            // Points too: an imported point cloud is not to vanish from the combine.
            CEntCurve2d* curve = CurveOf(e);
            curve->m_dZ = e->GetZ();
            curve->InsertToChildTail(combine);
        } else if (type == ENT_SPIRAL) {
            if (CEntity* fill = CEntFillGroup::GetFillOf(e))
                FlattenToCombine(fill, combine);
        } else {
            // A hatch gives its generated fill before its outlines.
            if (type == ENT_HATCH)
                if (CEntity* fill = CEntFillGroup::GetFillOf(e))
                    FlattenToCombine(fill, combine);
            FlattenToCombine(e->GetChildHead(), combine);
        }
    }
}

void CCmdToCurve::MakeDashed(CEntity* e, bool top)
{
    std::unique_ptr<CEntGroup> group = DashesOf(e);
    if (group->GetChildHead())
        Replace(e, group.release(), top);
    else if (top)
        GetDM()->PickEntity(e, 1);
}

std::unique_ptr<CEntGroup> CCmdToCurve::DashesOf(CEntity* e) const
{
    auto group = std::make_unique<CEntGroup>();
    group->CopyEntComParam(e);
    const CSectChain* chain = e->GetSectChain();
    if (!chain)
        return group;
    for (const auto& [a, b] : gb_DashSpans(*chain, m_dDashLen, m_dGapLen))
        AddDashPiece(e, &a, &b, group.get());
    group->UpdateBox(UPDATEBOX_TREE);
    group->m_ptRotCen = group->GetBox().GetCenterPt();
    return group;
}

void CCmdToCurve::DashFillGroup(CEntity* e, bool top)
{
    // A hatch or spiral stays itself with its settings, so it can fill its outlines again; it
    // marks dashes of its fill lines (and of the outlines a hatch marks) in every fill made again.
    std::unique_ptr<CEntFillGroup> copy(static_cast<CEntFillGroup*>(e->GetTreeCopy()));
    copy->m_dFillDashLen = m_dDashLen;
    copy->m_dFillGapLen = m_dGapLen;
    copy->ReFill();
    copy->UpdateBox(UPDATEBOX_SELF);
    Replace(e, copy.release(), top);
}

void CCmdToCurve::AddDashPiece(CEntity* e, const CTagPoint* a, const CTagPoint* b, CEntity* group)
{
    CSectObject* part = e->GetSectChain()->GetSubSectChainCopy(a, b);
    if (!part)
        return;
    auto* curve = new CEntCurve2d;
    curve->CopyEntComParam(e);
    curve->m_chain.AddChainToHead(part);
    curve->m_chain.SetCloseFlag(0);
    curve->m_chain.UpdateBox();
    curve->UpdateBox(UPDATEBOX_TREE);
    curve->m_ptRotCen = curve->GetBox().GetCenterPt();
    curve->Pick(0);
    curve->InsertToChildTail(group);
}

int CCmdToCurve::OnMessage(int nMsg, quintptr wParam, quintptr lParam)
{
    if (const double f = gf_UnitNoticeFactor(nMsg, wParam, lParam)) {
        m_dDashLen = gb_ScaleLength(m_dDashLen, f);
        m_dGapLen = gb_ScaleLength(m_dGapLen, f);
    }
    return CEditCmd::OnMessage(nMsg, wParam, lParam);
}
