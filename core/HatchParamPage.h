#pragma once

// The hatch parameter page (template 153): the hatch set of a hatch group - three blocks shown one
// at a time, the contour flag and the toggle flag. It lives in the entity property panel (with a
// host: it loads the picked hatch, reports edits and applies through the panel) and embedded in
// the hatch dialog (no host: it reports nothing and touches no entity).
//
// Blocks the operator switched away from keep their edits in the page's copies; the panel's
// apply, like the dialog's OK, takes all three as the page holds them, the one on show read from
// the controls. Every applied set becomes the configuration's default hatch set.

#include "core/PropPage.h"
#include "platform/fennix/fill/EntHatchGroup.h"

class CPenComboBox;

class CHatchParamPage : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 153;
    enum Ctrl {
        IDC_MARKCONTOUR = 1160, IDC_TOGGLE = 3200,
        IDC_BLOCK1 = 1142, IDC_BLOCK2 = 1143, IDC_BLOCK3 = 1148,
        IDC_CAP_TYPE = 1001, IDC_ENABLE = 1144, IDC_TYPE = 1159,
        IDC_ALLCALC = 1162, IDC_REVERSE = 5044, IDC_EDGEONCE = 1163, IDC_CROSS = 3377,
        IDC_CAP_ANGLE = 1149, IDC_ANGLE = 1158, IDC_DEG1 = 1260,
        IDC_CAP_PEN = 1248, IDC_PEN = 1145,
        IDC_CAP_COUNT = 1217, IDC_COUNT = 1213,
        IDC_CAP_LINEDIST = 1249, IDC_LINEDIST = 1102, IDC_UNIT1 = 1251,
        IDC_AVERAGE = 3186,
        IDC_CAP_EDGEOFFSET = 1250, IDC_EDGEOFFSET = 1093, IDC_UNIT2 = 1252,
        IDC_CAP_STARTOFFSET = 1146, IDC_STARTOFFSET = 1072, IDC_UNIT3 = 1253,
        IDC_CAP_ENDOFFSET = 1147, IDC_ENDOFFSET = 1084, IDC_UNIT4 = 1254,
        IDC_CAP_REDUCTION = 1150, IDC_REDUCTION = 1085, IDC_UNIT5 = 1255,
        IDC_CAP_LOOPNUM = 3166, IDC_LOOPNUM = 3165,
        IDC_CAP_LOOPDIST = 3194, IDC_LOOPDIST = 3193, IDC_UNIT6 = 1256,
        IDC_AUTOROTATE = 3093, IDC_AUTOANGLE = 3094, IDC_DEG2 = 1261,
        IDC_DELHATCH = 1305, IDC_INCFILL = 3390,
    };
    // Icons of the type button by HatchType, and of the toggle button.
    static constexpr int TYPE_ICONS[5] = {183, 184, 182, 337, 17009};
    static constexpr int ICON_TOGGLE_SET = 367, ICON_TOGGLE_CLEAR = 368;

    CHatchParamPage();

    void SetTexts() override;
    // Panel apply: the picked hatch replaced by a copy with the page's set, refilled.
    CEntity* ApplyToEntity(CEntity* ent) override;
    CEntity* ApplyToGroup(CEntity* ent) { return ApplyToEntity(ent); }

    // Shows a block (members and controls); the enabling follows with OnEnable.
    void SetBlock(CHatchParam block);
    // Reads the controls and builds the block on show by the block rules (absolute distance,
    // count at least 1, at most 1000 loops, loop distance not below 0, the board's step at 0 and
    // 90 degrees). Returns &block.
    CHatchParam* GetBlock(CHatchParam& block);
    // Enables or greys the block's controls by "Enable".
    void OnEnable();
    // The page's set with the block on show read from the controls (into m_hatchParam).
    void KeepShownBlock();
    // The configuration's default set := the page's set; the configuration file is saved.
    void StoreDefaults();

    CHatchParam m_hatchParam[CEntHatchGroup::HATCH_BLOCKS];
    int m_nCurBlock = 0;
    int m_nHatchType = 0;
    int m_nToggleFlag = 0;
    int m_nMarkContour = 1;

    // The fields of the block on show.
    int m_bEnable = 0;
    int m_bAllCalc = 0, m_bEdgeOnce = 0, m_bAutoRotate = 0, m_bAverage = 0, m_bReverse = 0, m_bCross = 0;
    double m_dAngle = 0.0, m_dLineDist = 1.0, m_dEdgeOffset = 0.0, m_dStartOffset = 0.0, m_dEndOffset = 0.0;
    double m_dLineReduction = 0.0, m_dLoopDist = 0.5, m_dAutoRotateAngle = 10.0;
    int m_nCount = 1, m_nLoopNum = 0, m_nPen = 0;
    int m_bIncFill = 0;
    double m_dIncLineDist = 0.0, m_dIncLoopDist = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;
    bool HasUnitTexts() const override { return true; }

private:
    void OnSelectBlock(int k);
    void ShowType();
    void OnTypeButton();
    void OnAverageLine();
    void OnToggleButton();
    void OnValueChanged();
    void OnDeleteHatch();
    void OnIncFill();
    // The page's own apply: the picked hatch takes the page's set as one step of its own, and
    // the drawing view has the focus again.
    void OnApply();
    void ApplyToPickedHatch();
    void ShowToggle();
    // Controls to members without a refused value stopping the rest (text that is no number
    // keeps the member).
    void ReadControls();

    CPenComboBox* m_pPen = nullptr;
    bool m_bQuiet = false;   // our own writes into the controls are no change of the operator
};
