#pragma once

// The hatch tool of both text pages: the hatch dialog on the picked text's hatch (or the
// configuration's defaults without one); OK creates or edits the hatch, "Delete Hatch" removes
// it, each one undo step, as the page model's rules say. Redraws what changed.

#include "core/DlgHatch.h"
#include "platform/fennix/Fennix.h"
#include "properties/PosSizeFields.h"
#include "properties/TextPageModel.h"

inline void gf_RunTextHatchTool(const CTextPageModel& model, CFennix* dm, CEntSuperText* text)
{
    if (!dm || !text)
        return;
    const CEntHatchGroup* old = text->GetHatch();
    CDlgHatch dlg(nullptr);
    if (old) {
        dlg.m_nMarkContour = old->m_nMarkContour;
        dlg.m_nToggleFlag = old->m_nToggleFlag;
        for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
            dlg.m_hatchParam[k] = old->m_hatchParam[k];
        dlg.m_bShowDelete = 1;
        dlg.m_bUseCfgDefaults = 0;
    }
    const int result = dlg.DoModal();
    if (result != IDOK && result != CDlgHatch::DELETE_HATCH)
        return;
    Box2d box = dm->GetArrayBox();
    if (result == IDOK) {
        CTextPageModel::HatchValues v;
        v.markContour = dlg.m_nMarkContour;
        v.toggle = dlg.m_nToggleFlag;
        for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
            v.blocks[k] = dlg.m_hatchParam[k];
        model.SetHatch(dm, text, v);
        box += dm->GetArrayBox();
    } else {
        box += model.DeleteHatch(dm, text)->GetArrayBox();
    }
    ShowAfterApply(box);
}
