#pragma once

// The extended-axis page (template 15007) of the entity property panel: which of the two extra
// axes an extended-axis entity moves, where to, relative or absolute, and how it homes. Button
// 3010 opens CDlgExtAxisParam for the axis's unit, scale, speeds and acceleration time; its OK
// asks the host to apply at once. Apply also makes the applied values the configuration's
// defaults for the next new extended-axis entity (in memory; the file is not saved).
//
// - Origin mode: 2 while "Only Once origin" is ticked, else 1 while "Correct origin" is, else 0.
//   Either check is a change of the page.
// - While "Correct origin" is ticked, "Relative", the target and button 3010 are greyed.
// - Speeds and the acceleration time keep their fractions.
// - A target that is no number is refused with a message and nothing is applied.

#include "properties/PropPage.h"

class CDlgPropExtAxis : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 15007;
    enum Ctrl {
        IDC_AXIS1 = 1128,
        IDC_AXIS2 = 1261,
        IDC_CORRECT_ORIGIN = 3108,
        IDC_ONCE_ORIGIN = 3391,
        IDC_RELATIVE = 3109,
        IDC_CAP_MOVE = 1386,
        IDC_TARGET = 1384,
        IDC_TARGET_UNIT = 1315,
        IDC_EXTEND = 3010,
    };

    CDlgPropExtAxis();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

    int m_nAxis = 0;
    int m_nUnitType = 0;            // 0 pulses, 1 length, 2 degrees
    double m_dPulsePerUnit = 100.0;
    double m_dMinSpeed = 100.0;     // pulses per second
    double m_dMaxSpeed = 1000.0;    // pulses per second
    double m_dAccTime = 100.0;      // ms

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    bool HasUnitTexts() const override { return true; }

private:
    void UpdateEnable();
    void OnCorrectOrigin();
    void OnRelative();
    void OnExtended();
    void OnValueChanged();

    bool m_bLoading = false;   // our own writes into the controls are no change of the operator
};
