#include "core/HatchParamPage.h"

#include "core/DlgIncFill.h"
#include "core/FillIcons.h"
#include "core/ImportProgress.h"
#include "core/PenComboBox.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// The block's controls that "Enable" greys.
const int BLOCK_CTRLS[] = {
    CHatchParamPage::IDC_PEN, CHatchParamPage::IDC_ALLCALC, CHatchParamPage::IDC_CROSS,
    CHatchParamPage::IDC_EDGEONCE, CHatchParamPage::IDC_AUTOROTATE, CHatchParamPage::IDC_AVERAGE,
    CHatchParamPage::IDC_TYPE, CHatchParamPage::IDC_EDGEOFFSET, CHatchParamPage::IDC_LINEDIST,
    CHatchParamPage::IDC_COUNT, CHatchParamPage::IDC_ANGLE, CHatchParamPage::IDC_STARTOFFSET,
    CHatchParamPage::IDC_ENDOFFSET, CHatchParamPage::IDC_REDUCTION, CHatchParamPage::IDC_LOOPNUM,
    CHatchParamPage::IDC_LOOPDIST, CHatchParamPage::IDC_AUTOANGLE,
};
// What hatch type 2 (loops) greys.
const int LINE_CTRLS[] = {
    CHatchParamPage::IDC_ANGLE, CHatchParamPage::IDC_STARTOFFSET, CHatchParamPage::IDC_ENDOFFSET,
    CHatchParamPage::IDC_AUTOANGLE, CHatchParamPage::IDC_REDUCTION, CHatchParamPage::IDC_LOOPNUM,
    CHatchParamPage::IDC_LOOPDIST, CHatchParamPage::IDC_ALLCALC, CHatchParamPage::IDC_CROSS,
    CHatchParamPage::IDC_AUTOROTATE, CHatchParamPage::IDC_AVERAGE,
};
const int UNIT_CTRLS[] = {CHatchParamPage::IDC_UNIT1, CHatchParamPage::IDC_UNIT2, CHatchParamPage::IDC_UNIT3,
                          CHatchParamPage::IDC_UNIT4, CHatchParamPage::IDC_UNIT5, CHatchParamPage::IDC_UNIT6};
const int EDIT_CTRLS[] = {CHatchParamPage::IDC_EDGEOFFSET, CHatchParamPage::IDC_ENDOFFSET, CHatchParamPage::IDC_LINEDIST,
                          CHatchParamPage::IDC_COUNT, CHatchParamPage::IDC_ANGLE, CHatchParamPage::IDC_STARTOFFSET,
                          CHatchParamPage::IDC_REDUCTION, CHatchParamPage::IDC_LOOPNUM, CHatchParamPage::IDC_LOOPDIST,
                          CHatchParamPage::IDC_AUTOANGLE};
const int BLOCK_RADIOS[3] = {CHatchParamPage::IDC_BLOCK1, CHatchParamPage::IDC_BLOCK2, CHatchParamPage::IDC_BLOCK3};

void SetFlag(int& flags, int bit, int on)
{
    if (on)
        flags |= bit;
}

} // namespace

CHatchParamPage::CHatchParamPage() : CPropPage(IDD, {ENT_HATCH}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(AddCheck(IDC_MARKCONTOUR, QString()));
    top->addStretch(1);
    top->addWidget(AddButton(IDC_TOGGLE, QString()));
    box->addLayout(top);

    QGroupBox* blocks = AddGroup(0, QString());
    auto* radios = new QHBoxLayout(blocks);
    radios->addWidget(AddRadio(IDC_BLOCK1, QString(), true));
    radios->addWidget(AddRadio(IDC_BLOCK2, QStringLiteral("2")));
    radios->addWidget(AddRadio(IDC_BLOCK3, QStringLiteral("3")));
    box->addWidget(blocks);

    auto* type = new QGridLayout;
    type->addWidget(AddStatic(IDC_CAP_TYPE, QString()), 0, 0);
    type->addWidget(AddCheck(IDC_ENABLE, QString()), 1, 0);
    type->addWidget(AddButton(IDC_TYPE, QString()), 0, 1, 2, 1);
    auto* checks = new QVBoxLayout;
    checks->addWidget(AddCheck(IDC_ALLCALC, QString()));
    checks->addWidget(AddCheck(IDC_REVERSE, QString()));
    checks->addWidget(AddCheck(IDC_EDGEONCE, QString()));
    checks->addWidget(AddCheck(IDC_CROSS, QString()));
    type->addLayout(checks, 0, 2, 2, 1);
    box->addLayout(type);
    ShowDlgItem(IDC_REVERSE, false);

    auto* g = new QGridLayout;
    int row = 0;
    auto field = [&](int cap, int edit, int unit) {
        g->addWidget(AddStatic(cap, QString()), row, 0);
        g->addWidget(AddEdit(edit), row, 1);
        if (unit)
            g->addWidget(AddStatic(unit, QString()), row, 2);
        ++row;
    };
    field(IDC_CAP_ANGLE, IDC_ANGLE, IDC_DEG1);
    g->addWidget(AddStatic(IDC_CAP_PEN, QString()), row, 0);
    m_pPen = new CPenComboBox(this);
    Bind(IDC_PEN, m_pPen);
    g->addWidget(m_pPen, row++, 1);
    field(IDC_CAP_COUNT, IDC_COUNT, 0);
    field(IDC_CAP_LINEDIST, IDC_LINEDIST, IDC_UNIT1);
    g->addWidget(AddCheck(IDC_AVERAGE, QString()), row++, 0, 1, 3);
    field(IDC_CAP_EDGEOFFSET, IDC_EDGEOFFSET, IDC_UNIT2);
    field(IDC_CAP_STARTOFFSET, IDC_STARTOFFSET, IDC_UNIT3);
    field(IDC_CAP_ENDOFFSET, IDC_ENDOFFSET, IDC_UNIT4);
    field(IDC_CAP_REDUCTION, IDC_REDUCTION, IDC_UNIT5);
    field(IDC_CAP_LOOPNUM, IDC_LOOPNUM, 0);
    field(IDC_CAP_LOOPDIST, IDC_LOOPDIST, IDC_UNIT6);
    g->addWidget(AddCheck(IDC_AUTOROTATE, QString()), row, 0);
    g->addWidget(AddEdit(IDC_AUTOANGLE), row, 1);
    g->addWidget(AddStatic(IDC_DEG2, QString()), row++, 2);
    box->addLayout(g);
    auto* foot = new QHBoxLayout;
    foot->addWidget(AddButton(IDC_DELHATCH, QString()));
    foot->addWidget(AddButton(IDC_INCFILL, QStringLiteral("I")));
    box->addLayout(foot);
    box->addStretch(1);
    ShowDlgItem(IDC_INCFILL, false);

    for (int k = 0; k < 3; ++k)
        HandleClick(BLOCK_RADIOS[k], [this, k] { OnSelectBlock(k); });
    HandleClick(IDC_ENABLE, [this] { OnEnable(); });
    HandleClick(IDC_TYPE, [this] { OnTypeButton(); });
    HandleClick(IDC_AVERAGE, [this] { OnAverageLine(); });
    HandleClick(IDC_TOGGLE, [this] { OnToggleButton(); });
    HandleClick(IDC_DELHATCH, [this] { OnDeleteHatch(); });
    HandleClick(IDC_INCFILL, [this] { OnIncFill(); });
    // "Reverse" is a change like any other: its edit must reach the hatch at the next apply.
    for (int id : {int(IDC_MARKCONTOUR), int(IDC_ALLCALC), int(IDC_CROSS), int(IDC_EDGEONCE), int(IDC_AUTOROTATE),
                   int(IDC_REVERSE)})
        HandleClick(id, [this] { OnValueChanged(); });
    for (int id : EDIT_CTRLS)
        HandleControl(id, EN_CHANGE, [this] { OnValueChanged(); });
    HandleControl(IDC_PEN, CBN_SELCHANGE, [this] { OnValueChanged(); });
}

bool CHatchParamPage::OnInitDialog()
{
    m_bQuiet = true;
    ResetContent(IDC_PEN);
    for (int k = 0; k < 256; ++k)
        AddString(IDC_PEN, QString::number(k));
    SetRadioIndex(IDC_BLOCK1, m_nCurBlock);
    CPropPage::OnInitDialog();
    m_bQuiet = false;
    SetTexts();
    ShowToggle();
    gf_SetFillIcon(GetDlgItem<QPushButton>(IDC_TYPE), TYPE_ICONS[m_nHatchType]);
    return true;
}

void CHatchParamPage::SetTexts()
{
    SetDlgItemText(IDC_MARKCONTOUR, gf_Str("ENCONTOUR", "Mark Contour"));
    SetDlgItemText(IDC_BLOCK1, gf_Str("HATCH1", "Hatch1"));
    SetDlgItemText(IDC_CAP_TYPE, gf_Str("TYPE", "Type"));
    SetDlgItemText(IDC_ENABLE, gf_Str("ENABLE", "Enable"));
    SetDlgItemText(IDC_ALLCALC, gf_Str("HATCH_CALCALL", "All calc"));
    SetDlgItemText(IDC_REVERSE, gf_Str("REVERSE", "Reverse"));
    SetDlgItemText(IDC_EDGEONCE, gf_Str("HATCH_EDGE", "Follow edge once"));
    SetDlgItemText(IDC_CROSS, gf_Str("CROSSHATCH", "Cross hatch"));
    SetDlgItemText(IDC_CAP_ANGLE, gf_Str("ANGLE", "Angle"));
    SetDlgItemText(IDC_DEG1, gf_Str("DEGREE", "deg"));
    SetDlgItemText(IDC_DEG2, gf_Str("DEGREE", "deg"));
    SetDlgItemText(IDC_CAP_PEN, gf_Str("PENNO", "Pen No."));
    SetDlgItemText(IDC_CAP_COUNT, gf_Str("COUNT", "Count"));
    SetDlgItemText(IDC_CAP_LINEDIST, gf_Str("LISTDIST", "Line Distance"));
    SetDlgItemText(IDC_AVERAGE, gf_Str("AVERAGELINE", "Average distribute line"));
    SetDlgItemText(IDC_CAP_EDGEOFFSET, gf_Str("EDGEOFFSET", "Edge Offset"));
    SetDlgItemText(IDC_CAP_STARTOFFSET, gf_Str("STARTOFFSET", "Start Offset"));
    SetDlgItemText(IDC_CAP_ENDOFFSET, gf_Str("ENDOFFSET", "End Offset"));
    SetDlgItemText(IDC_CAP_REDUCTION, gf_Str("LINEREDUCTION", "Linereduction"));
    SetDlgItemText(IDC_CAP_LOOPNUM, gf_Str("NUMLOOPS", "NumLoops"));
    SetDlgItemText(IDC_CAP_LOOPDIST, gf_Str("LOOPDIST", "Loop distance"));
    SetDlgItemText(IDC_AUTOROTATE, gf_Str("AUTOROANG", "Auto rorate angle"));
    SetDlgItemText(IDC_DELHATCH, gf_Str("DELHATCH", "Delete Hatch"));
    const QString unit = gf_GetUnitStr();
    for (int id : UNIT_CTRLS)
        SetDlgItemText(id, unit);
}

void CHatchParamPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_MARKCONTOUR, m_nMarkContour);
    DDX_Check(pDX, IDC_ENABLE, m_bEnable);
    DDX_Check(pDX, IDC_ALLCALC, m_bAllCalc);
    DDX_Check(pDX, IDC_REVERSE, m_bReverse);
    DDX_Check(pDX, IDC_EDGEONCE, m_bEdgeOnce);
    DDX_Check(pDX, IDC_CROSS, m_bCross);
    DDX_Check(pDX, IDC_AVERAGE, m_bAverage);
    DDX_Check(pDX, IDC_AUTOROTATE, m_bAutoRotate);
    DDX_Text(pDX, IDC_ANGLE, m_dAngle);
    DDX_CBIndex(pDX, IDC_PEN, m_nPen);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
    DDX_Length(pDX, IDC_LINEDIST, m_dLineDist);
    DDX_Length(pDX, IDC_EDGEOFFSET, m_dEdgeOffset);
    DDX_Length(pDX, IDC_STARTOFFSET, m_dStartOffset);
    DDX_Length(pDX, IDC_ENDOFFSET, m_dEndOffset);
    DDX_Length(pDX, IDC_REDUCTION, m_dLineReduction);
    DDX_Text(pDX, IDC_LOOPNUM, m_nLoopNum);
    DDX_Length(pDX, IDC_LOOPDIST, m_dLoopDist);
    DDX_Text(pDX, IDC_AUTOANGLE, m_dAutoRotateAngle);
}

void CHatchParamPage::ReadControls()
{
    // Each field on its own: one that is no number keeps its member and the others still count.
    bool ok = false;
    auto real = [&](int id, double& v) {
        const double x = GetDlgItemDouble(id, &ok);
        if (ok)
            v = x;
    };
    auto whole = [&](int id, int& v) {
        const int x = GetDlgItemInt(id, &ok);
        if (ok)
            v = x;
    };
    auto length = [&](int id, double& v) {
        const double x = GetDlgItemLength(id, &ok);
        if (ok)
            v = x;
    };
    m_nMarkContour = GetCheck(IDC_MARKCONTOUR) == BST_CHECKED;
    m_bEnable = GetCheck(IDC_ENABLE) == BST_CHECKED;
    m_bAllCalc = GetCheck(IDC_ALLCALC) == BST_CHECKED;
    m_bReverse = GetCheck(IDC_REVERSE) == BST_CHECKED;
    m_bEdgeOnce = GetCheck(IDC_EDGEONCE) == BST_CHECKED;
    m_bCross = GetCheck(IDC_CROSS) == BST_CHECKED;
    m_bAverage = GetCheck(IDC_AVERAGE) == BST_CHECKED;
    m_bAutoRotate = GetCheck(IDC_AUTOROTATE) == BST_CHECKED;
    real(IDC_ANGLE, m_dAngle);
    if (GetCurSel(IDC_PEN) >= 0)
        m_nPen = GetCurSel(IDC_PEN);
    whole(IDC_COUNT, m_nCount);
    length(IDC_LINEDIST, m_dLineDist);
    length(IDC_EDGEOFFSET, m_dEdgeOffset);
    length(IDC_STARTOFFSET, m_dStartOffset);
    length(IDC_ENDOFFSET, m_dEndOffset);
    length(IDC_REDUCTION, m_dLineReduction);
    whole(IDC_LOOPNUM, m_nLoopNum);
    length(IDC_LOOPDIST, m_dLoopDist);
    real(IDC_AUTOANGLE, m_dAutoRotateAngle);
}

void CHatchParamPage::SetBlock(CHatchParam b)
{
    m_bEnable = b.m_bEnable ? 1 : 0;
    m_bAllCalc = (b.m_nFlags & HATCHF_ALLCALC) != 0;
    m_bEdgeOnce = (b.m_nFlags & HATCHF_EDGEONCE) != 0;
    m_bAutoRotate = (b.m_nFlags & HATCHF_AUTOROTATE) != 0;
    m_bAverage = (b.m_nFlags & HATCHF_AVERAGE) != 0;
    m_bReverse = (b.m_nFlags & HATCHF_REVERSE) != 0;
    m_bCross = (b.m_nFlags & HATCHF_CROSS) != 0;
    m_dEdgeOffset = b.m_dEdgeOffset;
    m_dLineDist = b.m_dLineDist;
    m_dStartOffset = b.m_dStartOffset;
    m_dEndOffset = b.m_dEndOffset;
    m_dAngle = b.m_dAngle;
    m_dAutoRotateAngle = b.m_dAutoRotateAngle;
    m_dLineReduction = b.m_dLineReduction;
    m_dLoopDist = b.m_dLoopDist;
    m_nLoopNum = b.m_nLoopNum;
    m_nCount = b.m_nCount;
    m_bIncFill = b.m_bIncFill;
    m_dIncLineDist = b.m_dIncLineDist;
    m_dIncLoopDist = b.m_dIncLoopDist;
    m_nPen = std::clamp(b.m_nPen, 0, 255);
    m_nHatchType = CHatchFill::GetHatchType(b.m_nFlags);
    ShowType();
    ShowToggle();
    m_bQuiet = true;
    UpdateData(false);
    m_bQuiet = false;
}

CHatchParam* CHatchParamPage::GetBlock(CHatchParam& b)
{
    ReadControls();
    b = CHatchParam();
    b.m_dBoardStep = gf_MmToCfgUnit(CHatchParam::BOARD_STEP_MM);
    b.m_bEnable = m_bEnable;
    b.m_nPen = std::clamp(m_nPen, 0, 255);
    int flags = CHatchFill::GetTypeBits(m_nHatchType);
    SetFlag(flags, HATCHF_ALLCALC, m_bAllCalc);
    SetFlag(flags, HATCHF_EDGEONCE, m_bEdgeOnce);
    SetFlag(flags, HATCHF_AUTOROTATE, m_bAutoRotate);
    SetFlag(flags, HATCHF_AVERAGE, m_bAverage);
    SetFlag(flags, HATCHF_REVERSE, m_bReverse);
    SetFlag(flags, HATCHF_CROSS, m_bCross);
    b.m_nFlags = flags;
    b.m_dEdgeOffset = m_dEdgeOffset;
    b.m_dLineDist = std::fabs(m_dLineDist);
    b.m_dStartOffset = m_dStartOffset;
    b.m_dEndOffset = m_dEndOffset;
    b.m_dAngle = m_dAngle;
    b.m_dAutoRotateAngle = m_dAutoRotateAngle;
    b.m_dLineReduction = m_dLineReduction;
    b.m_dLoopDist = m_dLoopDist < 0.0 ? 0.0 : m_dLoopDist;
    b.m_nLoopNum = m_nLoopNum > 1000 ? 1000 : m_nLoopNum;
    b.m_nCount = m_nCount < 1 ? 1 : m_nCount;
    b.m_bIncFill = m_bIncFill;
    b.m_dIncLineDist = m_dIncLineDist;
    b.m_dIncLoopDist = m_dIncLoopDist < 0.0 ? 0.0 : m_dIncLoopDist;
    if (CZelDev* dev = gf_GetZelDev()) {
        const int one = 1;
        if (std::fabs(b.m_dAngle) < 0.0001)
            b.m_dBoardStep = dev->P2D_Y(one);
        else if (std::fabs(std::fabs(b.m_dAngle) - 90.0) < 0.0001)
            b.m_dBoardStep = dev->P2D_X(one);
    }
    return &b;
}

void CHatchParamPage::KeepShownBlock()
{
    GetBlock(m_hatchParam[std::clamp(m_nCurBlock, 0, 2)]);
}

void CHatchParamPage::OnEnable()
{
    ReadControls();
    for (int id : BLOCK_CTRLS)
        EnableDlgItem(id, m_bEnable != 0);
    if (m_bEnable)
        ShowType();
    OnValueChanged();
}

void CHatchParamPage::ShowType()
{
    gf_SetFillIcon(GetDlgItem<QPushButton>(IDC_TYPE), TYPE_ICONS[std::clamp(m_nHatchType, 0, 4)]);
    ShowDlgItem(IDC_REVERSE, false);
    ShowDlgItem(IDC_ALLCALC, true);
    ShowDlgItem(IDC_CROSS, true);
    if (m_nHatchType == HATCHTYPE_RING) {
        for (int id : LINE_CTRLS)
            EnableDlgItem(id, false);
        EnableDlgItem(IDC_EDGEONCE, true);
        ShowDlgItem(IDC_ALLCALC, false);
        ShowDlgItem(IDC_CROSS, false);
        ShowDlgItem(IDC_REVERSE, true);
        return;
    }
    for (int id : LINE_CTRLS)
        EnableDlgItem(id, true);
    const bool offsets = !m_bAverage && m_nHatchType != HATCHTYPE_JOINED && m_nHatchType != HATCHTYPE_PIECES;
    EnableDlgItem(IDC_STARTOFFSET, offsets);
    EnableDlgItem(IDC_ENDOFFSET, offsets);
}

void CHatchParamPage::OnSelectBlock(int k)
{
    if (k != m_nCurBlock)
        KeepShownBlock();
    m_nCurBlock = k;
    SetBlock(m_hatchParam[k]);
    OnEnable();
}

void CHatchParamPage::OnTypeButton()
{
    m_nHatchType = m_nHatchType >= 4 ? 0 : m_nHatchType + 1;
    ShowType();
    OnValueChanged();
}

void CHatchParamPage::OnAverageLine()
{
    ReadControls();
    EnableDlgItem(IDC_STARTOFFSET, !m_bAverage);
    EnableDlgItem(IDC_ENDOFFSET, !m_bAverage);
    OnValueChanged();
}

void CHatchParamPage::ShowToggle()
{
    gf_SetFillIcon(GetDlgItem<QPushButton>(IDC_TOGGLE), m_nToggleFlag ? ICON_TOGGLE_SET : ICON_TOGGLE_CLEAR);
}

void CHatchParamPage::OnToggleButton()
{
    m_nToggleFlag = !m_nToggleFlag;
    ShowToggle();
    OnValueChanged();
}

void CHatchParamPage::OnValueChanged()
{
    if (!m_bQuiet)
        NotifyModified(PAGE_CHANGED);
}

void CHatchParamPage::LoadFromEntity(CEntity* ent)
{
    const auto* hatch = static_cast<const CEntHatchGroup*>(ent);
    m_nMarkContour = hatch->m_nMarkContour;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        m_hatchParam[k] = hatch->m_hatchParam[k];
    m_nToggleFlag = hatch->m_nToggleFlag;
    SetRadioIndex(IDC_BLOCK1, m_nCurBlock);
    SetBlock(m_hatchParam[m_nCurBlock]);
    OnEnable();
    ShowDlgItem(IDC_INCFILL, true);
}

void CHatchParamPage::StoreDefaults()
{
    CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        return;
    cfg->m_nHatchMarkContour = m_nMarkContour;
    cfg->m_nHatchToggleFlag = m_nToggleFlag;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        cfg->m_hatchParam[k] = m_hatchParam[k];
    SaveTolvexCfg(gf_GetWorkFile(gf_GetCfgFileName()), cfg);
}

CEntity* CHatchParamPage::ApplyToEntity(CEntity* ent)
{
    if (!ent || ent->GetType() != ENT_HATCH)
        return ent;
    ReadControls();
    KeepShownBlock();
    std::unique_ptr<CEntHatchGroup> copy(static_cast<CEntHatchGroup*>(ent->GetTreeCopy()));
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        copy->m_hatchParam[k] = m_hatchParam[k];
    copy->m_nMarkContour = m_nMarkContour;
    copy->m_nToggleFlag = m_nToggleFlag;
    {
        // Cancelled by the operator: the hatch stays as it was.
        CImportProgress progress = CImportProgress::Hatching();
        const auto report = progress.Function();
        // One more look once the fill is made: Cancel pressed since its last report still counts.
        if (copy->ReHatchFill(report) < 0 || !report(1.0))
            return ent;
    }
    StoreDefaults();
    copy->UpdateBox(UPDATEBOX_SELF);
    if (!ent->UD_Replace(copy.get()))
        return ent;
    if (copy->IsFillCut())
        MessageBox(CEntHatchGroup::GetFillCutText(), gf_Str("PROMPT", "Prompt"), MB_OK | MB_ICONWARNING);
    if (const QString open = copy->GetOpenCurvesText(); !open.isEmpty())
        MessageBox(open, gf_Str("PROMPT", "Prompt"), MB_OK | MB_ICONWARNING);
    return copy.release();
}

void CHatchParamPage::OnDeleteHatch()
{
    DissolvePickedGroup(ENT_HATCH, gf_Str("DELHATCH", "Delete Hatch"));
}

void CHatchParamPage::OnIncFill()
{
    CDlgIncFill dlg(this);
    dlg.m_bIncFill = m_bIncFill;
    dlg.m_dIncLineDist = m_dIncLineDist;
    dlg.m_dIncLoopDist = m_dIncLoopDist;
    // Cancel leaves the values, and the hatch, as they were.
    if (dlg.DoModal() != IDOK)
        return;
    m_bIncFill = dlg.m_bIncFill;
    m_dIncLineDist = dlg.m_dIncLineDist;
    m_dIncLoopDist = dlg.m_dIncLoopDist;
    if (IsDlgItemVisible(IDC_DELHATCH))
        OnApply();
}

void CHatchParamPage::OnApply()
{
    ApplyToPickedHatch();
    // The operator goes on in the drawing, not in the field last edited.
    if (QWidget* view = gf_GetActiveWnd())
        view->setFocus();
}

void CHatchParamPage::ApplyToPickedHatch()
{
    CFennix* dm = gf_GetFennix();
    CEntity* hatch = dm && dm->GetPickCount() == 1 ? dm->GetPickHead() : nullptr;
    if (!hatch || hatch->GetType() != ENT_HATCH) {
        ReadControls();
        KeepShownBlock();
        StoreDefaults();
        return;
    }
    Box2d redraw = dm->GetPickArrayBox();
    dm->ResetPickParam();
    dm->BeginPick();
    dm->BeginUndo(gf_Str("HATCH", "Hatch"));
    hatch->Pick(0);
    CEntity* now = ApplyToEntity(hatch);
    now->Pick(0);
    dm->PickEntity(now, 1);
    dm->UpdataBoundBox(0);
    dm->UpdatePickBox();
    dm->EndPick();
    dm->EndUndo();
    redraw += now->GetArrayBox();
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->Show(2);
        dc->InvalidateRect(redraw);
    }
    // Everything the page holds has reached the hatch.
    NotifyModified(PAGE_CLEAN);
}
