#include "commands/CmdCombine.h"

#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("COMBINE", CCmdCombine)

namespace {

bool IsCurveKind(int type)
{
    return type == ENT_CURVE || type == ENT_CURVE3D;
}

// Points and the basic shapes: their outline goes in as a new curve.
bool IsShapeKind(int type)
{
    return type >= ENT_POINT && type <= ENT_POLYGON;
}

} // namespace

CCmdCombine::CCmdCombine() : CCommand(QStringLiteral("COMBINE"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

QString CCmdCombine::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("COMBINE"), QStringLiteral("Combine"));
}

bool CCmdCombine::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    const CFennix* dm = gf_GetFennix();
    return gf_HasRight(QUser::WORD_EDITENTITY) && IsCmdEnable() && dm && dm->GetPickCount() > 1;
}

bool CCmdCombine::HasCurves(const CEntity* ent)
{
    if (!ent)
        return false;
    const int type = ent->GetType() & 0xffff;
    if (IsCurveKind(type) || IsShapeKind(type) || CEntFillGroup::GetFillOf(ent))
        return true;
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (HasCurves(c))
            return true;
    return false;
}

CEntity* CCmdCombine::NewCurveOf(const CEntity* ent)
{
    auto curve = std::make_unique<CEntCurve2d>();
    curve->CopyEntComParam(ent);
    if (const CSectChain* chain = ent->GetSectChain()) {
        curve->m_chain.CopyAddChainToTail(chain);
        curve->m_chain.SetCloseFlag(chain->IsClosed());
    }
    curve->m_chain.UpdateBox();
    curve->UpdateBox(UPDATEBOX_TREE);
    curve->m_ptRotCen = curve->GetBox().GetCenterPt();
    curve->Pick(0);
    return curve.release();
}

void CCmdCombine::MoveCurvesInto(CEntity* ent, CEntity* combine)
{
    const int type = ent->GetType() & 0xffff;
    if (IsCurveKind(type)) {
        ent->UD_MoveToChildTail(combine);
        return;
    }
    if (IsShapeKind(type)) {
        std::unique_ptr<CEntity> curve(NewCurveOf(ent));
        if (curve->UD_AddToChildTail(combine))
            curve.release();
        ent->UD_Delete();
        return;
    }
    // A hatch's or spiral's generated fill comes after its outlines; it is copied before they
    // leave, since the fill is made from them.
    std::vector<std::unique_ptr<CEntity>> fill;
    if (const CEntity* f = CEntFillGroup::GetFillOf(ent))
        CopyCurvesInto(f, fill);
    // The next child is taken first: handling a child takes it out of this entity.
    for (CEntity* c = ent->GetChildHead(); c;) {
        CEntity* next = c->GetNext();
        MoveCurvesInto(c, combine);
        c = next;
    }
    for (auto& curve : fill)
        if (curve->UD_AddToChildTail(combine))
            curve.release();
    ent->UD_Delete();
}

void CCmdCombine::CopyCurvesInto(const CEntity* ent, std::vector<std::unique_ptr<CEntity>>& out)
{
    const int type = ent->GetType() & 0xffff;
    if (IsCurveKind(type)) {
        if (CEntity* copy = ent->GetTreeCopy()) {
            copy->Pick(0);
            out.emplace_back(copy);
        }
        return;
    }
    if (IsShapeKind(type)) {
        out.emplace_back(NewCurveOf(ent));
        return;
    }
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        CopyCurvesInto(c, out);
}

void CCmdCombine::Run(int nSubCmd, quintptr dwValue)
{
    CCommand::Run(nSubCmd, dwValue);
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() <= 1) {
        StopBySelf();
        return;
    }
    const std::vector<CEntity*> picked = dm->GetPickList();
    bool any = false;
    for (const CEntity* e : picked)
        any = any || HasCurves(e);
    // Dissolving the picked containers for no combine would only lose them.
    if (!any) {
        StopBySelf();
        return;
    }

    dm->BeginPick();
    dm->BeginUndo(GetSubCmdName(nSubCmd));
    dm->ResetPickParam();
    auto* combine = new CEntCombine;
    const CTolvexCfg* cfg = gf_GetCfg();
    combine->SetPen(cfg ? cfg->m_nDefaultPen : 0);
    // In the document first, so that the curves move into it as undoable changes.
    if (!combine->UD_AddToChildTail(dm)) {
        delete combine;
        dm->EndUndo();
        dm->EndPick();
        StopBySelf();
        return;
    }
    for (CEntity* e : picked)
        if (e != combine && e->GetFennix() == dm)
            MoveCurvesInto(e, combine);

    // The pen the children share, else the default pen.
    if (const CEntity* first = combine->GetChildHead()) {
        bool same = true;
        for (const CEntity* c = first->GetNext(); c && same; c = c->GetNext())
            same = c->GetPen() == first->GetPen();
        if (same)
            combine->SetPen(first->GetPen());
    }
    combine->UpdateBox(UPDATEBOX_TREE);
    combine->UpdateBox(UPDATEBOX_UP);
    combine->m_ptRotCen = combine->GetBox().GetCenterPt();
    dm->PickEntity(combine, 1);
    dm->EndUndo();
    dm->EndPick();
    dm->UpdataBoundBox(0);
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->Invalidate();
        if (GetCmdMgr())
            GetCmdMgr()->Draw(dc, 0);
    }
    StopBySelf();
}
