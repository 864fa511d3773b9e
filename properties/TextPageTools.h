#pragma once

// The tool dialogs that both text pages open on their page model.

#include "core/DlgHatch.h"
#include "platform/fennix/model/Fennix.h"
#include "properties/DlgExportText.h"
#include "properties/DlgTextPath.h"
#include "properties/PosSizeFields.h"
#include "properties/TextPageModel.h"

// The path dialog shows p.
inline void gf_PathParamToDialog(const CTextPageModel::PathParam& p, CDlgPathFont& d)
{
    d.m_nTransMode = p.transMode;
    d.m_nBaseMode = p.baseMode;
    d.m_bFlip = p.flip;
    d.m_dBaseLen = p.baseLen;
    d.m_dOffsetLen = p.offsetLen;
    d.m_bCircle = p.circle;
    d.m_dDiameter = p.diameter;
    d.m_dBaseAngle = p.baseAngle;
    d.m_dAngleLimit = p.angleRange;
    d.m_bAngleLimit = p.angleLimit;
}

// What the path dialog hands back: every value but the circle flag, which stays as in base.
inline CTextPageModel::PathParam gf_PathParamFromDialog(CTextPageModel::PathParam base, const CDlgPathFont& d)
{
    base.transMode = d.m_nTransMode;
    base.baseMode = d.m_nBaseMode;
    base.flip = d.m_bFlip;
    base.baseLen = d.m_dBaseLen;
    base.offsetLen = d.m_dOffsetLen;
    base.diameter = d.m_dDiameter;
    base.baseAngle = d.m_dBaseAngle;
    base.angleRange = d.m_dAngleLimit;
    base.angleLimit = d.m_bAngleLimit;
    return base;
}

// The path dialog (parent and opener the page) on the model's path values; OK hands the dialog
// to the opener's ApplyPathFont, as the dialog's Apply does.
inline void gf_RunTextPathTool(QWidget* parent, CPathFontOpener* opener, const CTextPageModel& model)
{
    CDlgPathFont dlg(opener, parent);
    gf_PathParamToDialog(model.GivePathParam(), dlg);
    if (dlg.DoModal() == IDOK)
        opener->ApplyPathFont(dlg);
}

// The export dialog (without parent) on the model's export values; true when OK took them back.
inline bool gf_RunTextExportTool(CTextPageModel& model)
{
    CDlgExportText dlg(nullptr);
    dlg.m_strFileName = model.m_strExportFile;
    dlg.m_bExportText = model.m_bExportText;
    dlg.m_bExportTime = model.m_bExportTime;
    dlg.m_bCheckMarked = model.m_bCheckMarked;
    if (dlg.DoModal() != IDOK)
        return false;
    model.m_strExportFile = dlg.m_strFileName;
    model.m_bExportText = dlg.m_bExportText;
    model.m_bExportTime = dlg.m_bExportTime;
    model.m_bCheckMarked = dlg.m_bCheckMarked;
    return true;
}

// The hatch tool: the hatch dialog on the picked text's hatch (or the configuration's defaults
// without one); OK creates or edits the hatch, "Delete Hatch" removes it, each one undo step,
// as the page model's rules say. Redraws what changed.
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
