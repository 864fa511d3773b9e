#include "commands/CmdHatch.h"

#include "core/CommandFactory.h"
#include "core/DlgHatch.h"
#include "core/ImportProgress.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoScope.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

REGISTER_TOLVEX_COMMAND("HATCH", CCmdHatch)

namespace {

std::vector<CEntity*> PickList(CFennix* dm)
{
    std::vector<tagPickItem> items(size_t(dm->GetPickCount()));
    const int n = items.empty() ? 0 : dm->CopyPickList(items.data(), int(items.size()));
    std::vector<CEntity*> ents;
    for (int k = 0; k < n; ++k)
        if (items[size_t(k)].m_pEnt)
            ents.push_back(items[size_t(k)].m_pEnt);
    return ents;
}

// Whether a picked hatch (or a picked text's hatch) says what test asks.
const CEntHatchGroup* PickedHatch(CFennix* dm, bool (CEntHatchGroup::*test)() const)
{
    for (const CEntity* ent : PickList(dm)) {
        const CEntHatchGroup* hatch = nullptr;
        if (ent->GetType() == ENT_HATCH)
            hatch = static_cast<const CEntHatchGroup*>(ent);
        else if (ent->GetType() == ENT_SUPERTEXT)
            hatch = static_cast<const CEntSuperText*>(ent)->GetHatch();
        if (hatch && (hatch->*test)())
            return hatch;
    }
    return nullptr;
}

int DefaultPen()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg ? cfg->m_nDefaultPen : 0;
}

void Redraw(const Box2d& box, bool showAll)
{
    if (CDrawDC* dc = gf_GetDrawDC()) {
        if (showAll)
            dc->Show(2);
        dc->InvalidateRect(box);
    }
}

// The lowest Z of the entities and all they hold.
double LowestZ(const std::vector<CEntity*>& ents)
{
    bool seeded = false;
    double lowest = 0.0;
    for (const CEntity* ent : ents) {
        int has = 0;
        double lo = 0.0, hi = 0.0;
        ent->GetMinMaxZ(has, lo, hi);
        if (!has)
            lo = ent->GetZ();
        if (!seeded || lo < lowest)
            lowest = lo;
        seeded = true;
    }
    return lowest;
}

} // namespace

CCmdHatch::CCmdHatch() : CCommand(QStringLiteral("HATCH"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

QString CCmdHatch::GetSubCmdName(int) const
{
    return gf_Str("HATCH", "Hatch");
}

bool CCmdHatch::IsEnable(int) const
{
    if (!gf_HasRight(QUser::WORD_EDITENTITY) || !IsCmdEnable())
        return false;
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() < 1)
        return false;
    // A hatch alone is edited on its page, not here.
    return !(dm->GetPickCount() == 1 && dm->GetPickHead() && dm->GetPickHead()->GetType() == ENT_HATCH);
}

void CCmdHatch::ApplyBoardStep(CHatchParam& b)
{
    CZelDev* dev = gf_GetZelDev();
    if (!dev || !b.m_bEnable || !(b.m_nFlags & HATCHF_AVERAGE))
        return;
    const int one = 1;
    const double a = std::fabs(b.m_dAngle);
    if (a < 0.0001)
        b.m_dBoardStep = dev->P2D_Y(one);
    else if (std::fabs(a - 90.0) < 0.0001)
        b.m_dBoardStep = dev->P2D_X(one);
}

void CCmdHatch::HatchSet::ApplyTo(CEntHatchGroup* hatch) const
{
    hatch->m_nMarkContour = markContour;
    hatch->m_nToggleFlag = toggleFlag;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        hatch->m_hatchParam[k] = blocks[k];
}

void CCmdHatch::Run(int nSubCmd, quintptr dwValue)
{
    CCommand::Run(nSubCmd, dwValue);
    CFennix* dm = GetDM();
    if (!dm || !dm->GetPickEntity(0)) {
        StopBySelf();
        return;
    }
    CDlgHatch dlg(nullptr);
    dlg.m_bShowOneByOne = 1;
    dlg.m_bShowDelete = 1;
    const int result = dlg.DoModal();
    if (result == IDOK) {
        HatchSet set;
        set.markContour = dlg.m_nMarkContour;
        set.toggleFlag = dlg.m_nToggleFlag;
        for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k) {
            set.blocks[k] = dlg.m_hatchParam[k];
            ApplyBoardStep(set.blocks[k]);
        }
        m_strUnfilled.clear();
        const int unfilled = dm->GetPickCount() > 1 && dlg.m_bOneByOne ? HatchOneByOne(set) : HatchSingle(set);
        // The new hatches are the pick now: say so when one of them is incomplete.
        if (PickedHatch(dm, &CEntHatchGroup::IsFillCut))
            AfxMessageBox(CEntHatchGroup::GetFillCutText(), MB_OK | MB_ICONWARNING);
        if (const CEntHatchGroup* none = PickedHatch(dm, &CEntHatchGroup::IsNoOutline); unfilled > 0 || none)
            AfxMessageBox(unfilled > 0 && !m_strUnfilled.isEmpty() ? m_strUnfilled
                          : none                                 ? none->GetOpenCurvesText()
                                                                 : CEntHatchGroup::GetNoOutlineText(),
                          MB_OK | MB_ICONWARNING);
        else if (const CEntHatchGroup* open = PickedHatch(dm, &CEntHatchGroup::IsOpenLeftOut))
            AfxMessageBox(open->GetOpenCurvesText(), MB_OK | MB_ICONWARNING);
    } else if (result == CDlgHatch::DELETE_HATCH) {
        DeleteHatch();
    }
    StopBySelf();
}

std::unique_ptr<CEntity> CCmdHatch::HatchedText(const CEntity* text, const HatchSet& set, std::optional<double> z)
{
    std::unique_ptr<CEntSuperText> copy(static_cast<CEntSuperText*>(text->GetTreeCopy()));
    // A new hatch, at the configuration's default pen: nothing of an old one (its dashes) stays.
    auto hatch = std::make_unique<CEntHatchGroup>();
    hatch->SetPen(DefaultPen());
    if (z)
        hatch->SetZ(*z);
    set.ApplyTo(hatch.get());
    copy->AttachHatch(std::move(hatch));
    // Laid out again, the characters are whole outlines whatever was made of them.
    copy->RebuildAllStrCurve(0, 0);
    copy->UpdateBox(UPDATEBOX_SELF);
    return copy;
}

CEntity* CCmdHatch::PlaceCopy(CEntity* ent, std::unique_ptr<CEntity> copy)
{
    if (!ent->UD_Replace(copy.get()))
        return nullptr;
    CEntity* placed = copy.release();
    placed->Pick(0);
    return placed;
}

int CCmdHatch::HatchOneByOne(const HatchSet& set)
{
    CFennix* dm = GetDM();
    Box2d redraw = dm->GetArrayBox();
    const std::vector<CEntity*> picks = PickList(dm);
    int unfilled = 0;
    // Each pick's hatch, made first, of copies, so that Cancel leaves the document as it was;
    // none for a pick with no closed outline to fill.
    std::vector<std::unique_ptr<CEntity>> made(picks.size());
    std::vector<size_t> todo;
    for (size_t k = 0; k < picks.size(); ++k) {
        const CEntity* ent = picks[k];
        if (ent->GetType() != ENT_HATCH && ent->GetType() != ENT_SUPERTEXT
            && CEntHatchGroup::FindsNoOutline({ent}, set.blocks, m_strUnfilled.isEmpty() ? &m_strUnfilled : nullptr))
            ++unfilled;
        else
            todo.push_back(k);
    }
    if (todo.empty())
        return unfilled;
    CImportProgress progress = CImportProgress::Hatching();
    const auto report = progress.Function();
    for (size_t n = 0; n < todo.size(); ++n) {
        const auto part = [&](double share) {
            return report(share < 0 ? share : (double(n) + share) / double(todo.size()));
        };
        if (!part(0.0))
            return 0;
        CEntity* ent = picks[todo[n]];
        if (ent->GetType() == ENT_HATCH) {
            std::unique_ptr<CEntHatchGroup> copy(static_cast<CEntHatchGroup*>(ent->GetTreeCopy()));
            set.ApplyTo(copy.get());
            if (copy->ReHatchFill(part) < 0)
                return 0;
            copy->UpdateBox(UPDATEBOX_SELF);
            made[todo[n]] = std::move(copy);
        } else if (ent->GetType() == ENT_SUPERTEXT) {
            // A text takes its hatch as its first child.
            made[todo[n]] = HatchedText(ent, set);
        } else {
            auto hatch = std::make_unique<CEntHatchGroup>();
            hatch->SetPen(ent->GetPen());
            set.ApplyTo(hatch.get());
            if (!FillFirst(*hatch, {ent}, part))
                return 0;
            made[todo[n]] = std::move(hatch);
        }
    }
    if (!report(1.0))
        return 0;
    {
        CUndoScope step(dm, GetSubCmdName(m_nCurSubCmd));
        dm->ResetPickParam();
        CPickScope bracket(dm);
        for (size_t k = 0; k < picks.size(); ++k) {
            CEntity* ent = picks[k];
            if (!made[k]) {
                dm->PickEntity(ent, 1);
                continue;
            }
            CEntity* placed = nullptr;
            if (ent->GetType() == ENT_HATCH || ent->GetType() == ENT_SUPERTEXT) {
                placed = PlaceCopy(ent, std::move(made[k]));
            } else if (made[k]->UD_AddToChildTail(dm)) {
                // The hatch joins the document first, so moving the entity into it is one more
                // recorded move of the same step; its fill is made already, of a copy.
                placed = made[k].release();
                ent->UD_MoveToChildTail(placed);
                placed->UpdateBox(UPDATEBOX_UP);
            }
            if (placed) {
                dm->PickEntity(placed, 1);
                redraw += placed->GetArrayBox();
            }
        }
    }
    redraw += dm->GetArrayBox();
    Redraw(redraw, false);
    return unfilled;
}

bool CCmdHatch::FillFirst(CEntHatchGroup& hatch, const std::vector<CEntity*>& picks,
                          const std::function<bool(double)>& progress)
{
    for (const CEntity* ent : picks)
        ent->GetTreeCopy()->InsertToChildTail(&hatch);
    const bool done = hatch.ReHatchFill(progress) >= 0;
    hatch.DestroyAllChild();
    return done;
}

int CCmdHatch::HatchSingle(const HatchSet& set)
{
    CFennix* dm = GetDM();
    Box2d redraw = dm->GetArrayBox();
    const std::vector<CEntity*> picks = PickList(dm);
    const bool oneText = picks.size() == 1 && picks.front()->GetType() == ENT_SUPERTEXT;
    if (!oneText && CEntHatchGroup::FindsNoOutline({picks.begin(), picks.end()}, set.blocks, &m_strUnfilled))
        return int(picks.size());
    auto hatch = std::make_unique<CEntHatchGroup>();
    hatch->SetPen(picks.size() == 1 ? picks.front()->GetPen() : DefaultPen());
    if (!picks.empty())
        hatch->SetZ(oneText ? picks.front()->GetZ() : LowestZ(picks));
    set.ApplyTo(hatch.get());
    if (!oneText) {
        CImportProgress progress = CImportProgress::Hatching();
        const auto report = progress.Function();
        // One more look once the fill is made: Cancel pressed since its last report still counts.
        if (!FillFirst(*hatch, picks, report) || !report(1.0))
            return 0;
    }
    {
        CUndoScope step(dm, GetSubCmdName(m_nCurSubCmd));
        dm->ResetPickParam();
        if (oneText) {
            CPickScope bracket(dm);
            if (CEntity* placed = PlaceCopy(picks.front(), HatchedText(picks.front(), set, hatch->GetZ())))
                dm->PickEntity(placed, 1);
            redraw += dm->GetArrayBox();
            Redraw(redraw, false);
            return 0;
        }
        CPickScope bracket(dm);
        // The hatch joins the document first, so moving the picks into it are recorded moves of
        // the same step.
        if (!hatch->UD_AddToChildTail(dm))
            return 0;
        CEntHatchGroup* placed = hatch.release();
        // The fill is made already, of copies of these.
        for (CEntity* ent : picks)
            ent->UD_MoveToChildTail(placed);
        placed->UpdateBox(UPDATEBOX_UP);
        dm->PickEntity(placed, 1);
    }
    redraw += dm->GetArrayBox();
    Redraw(redraw, false);
    return 0;
}

void CCmdHatch::DeleteHatch()
{
    CFennix* dm = GetDM();
    const std::vector<CEntity*> picks = PickList(dm);
    Box2d redraw = dm->GetArrayBox();
    {
        CUndoScope step(dm, gf_Str("DELHATCH", "Delete Hatch"));
        CPickScope bracket(dm);
        for (CEntity* ent : picks) {
            if (ent->GetType() == ENT_SUPERTEXT) {
                std::unique_ptr<CEntSuperText> copy(static_cast<CEntSuperText*>(ent->GetTreeCopy()));
                if (!copy->DropHatch())
                    continue;
                copy->RebuildAllStrCurve(0, 0);
                dm->PickEntity(ent, 0);
                if (!ent->UD_Replace(copy.get()))
                    continue;
                CEntity* placed = copy.release();
                placed->Pick(0);
                dm->PickEntity(placed, 1);
                continue;
            }
            if (ent->GetType() != ENT_HATCH)
                continue;
            dm->PickEntity(ent, 0);
            std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
            std::vector<CEntity*> children = copy->DetachAllChild();
            if (children.empty()) {
                // Nothing to put in its place: the hatch stays, un-picked.
                continue;
            }
            CEntity* standIn = nullptr;
            if (children.size() == 1) {
                standIn = children.front();
            } else {
                auto* group = new CEntGroup;
                group->SetPen(copy->GetPen());
                group->SetZ(copy->GetZ());
                for (CEntity* c : children)
                    c->InsertToChildTail(group);
                group->UpdateBox(UPDATEBOX_SELF);
                standIn = group;
            }
            std::unique_ptr<CEntity> own(standIn);
            if (!ent->UD_Replace(standIn))
                continue;
            own.release();
            standIn->Pick(0);
            dm->PickEntity(standIn, 1);
        }
        dm->UpdataBoundBox(0);
    }
    Redraw(redraw, true);
}
