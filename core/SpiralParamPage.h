#pragma once

// The spiral hatch page (template 15028): the parameters of a spiral group. In the entity property
// panel it loads the picked spiral, reports every edit (a new pen included) and applies through
// the panel; embedded in the spiral dialog it has no host and reports nothing.
//
// GetParams builds the parameters from the controls: a maximum pitch below the minimum becomes
// the minimum, loop counts below 0 become 0, text that is no number reads as 0.

#include "core/PropPage.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"

class CPenComboBox;

class CSpiralParamPage : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 15028;
    enum Ctrl {
        IDC_TYPE = 1159, IDC_DIRECTION = 1160, IDC_CAP_PEN = 1248, IDC_PEN = 1145,
        IDC_CAP_MINRADIUS = 3295, IDC_MINRADIUS = 3296, IDC_UNIT4 = 1254,
        IDC_CAP_MINPITCH = 3289, IDC_MINPITCH = 3290, IDC_UNIT1 = 1251,
        IDC_CAP_MAXPITCH = 3291, IDC_MAXPITCH = 3292, IDC_UNIT2 = 1252,
        IDC_CAP_PITCHINC = 3293, IDC_PITCHINC = 3294, IDC_UNIT3 = 1253,
        IDC_CAP_OUTLOOPS = 3298, IDC_OUTLOOPS = 3299,
        IDC_CAP_INLOOPS = 3297, IDC_INLOOPS = 3300,
        IDC_DELSPIRAL = 3288,
    };
    static constexpr int TYPE_ICONS[3] = {389, 17010, 17011};
    static constexpr int ICON_INWARD = 17012, ICON_OUTWARD = 17013;

    CSpiralParamPage();

    void SetTexts() override;
    CEntity* ApplyToEntity(CEntity* ent) override;
    CEntity* ApplyToGroup(CEntity* ent) { return ApplyToEntity(ent); }

    void SetParams(CSpiralHatchParam p);
    CSpiralHatchParam* GetParams(CSpiralHatchParam& p);

    CSpiralHatchParam m_spiralParam;

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    bool HasUnitTexts() const override { return true; }

private:
    void ShowType();
    void OnTypeButton();
    void OnDirectionButton();
    void OnValueChanged();
    void OnDeleteSpiral();

    CPenComboBox* m_pPen = nullptr;
    bool m_bQuiet = false;
};
