#pragma once

// The output page (template 2038) of the entity property panel: one output entity sets either
// one output (radio 1220 + k) high or low, held for a pulse time or left so, or in all-out mode
// every output of the configuration's output mask at once from the ticked boxes 1011 + k.
//
// - The single-output choice offers the outputs of the configuration's output mask; with a
//   board of laser type 4 the fixed mask 0xF0FF (outputs 8 to 11 drive that laser).
// - Leaving all-out mode keeps the all-out mask, which the next apply writes back unchanged.
// - Apply limits the pulse time to 60000 ms; a pulse time that is no number or below 0 is
//   refused with a message and nothing is applied.
// - The level and pulse buttons show their state by icon; the icon's number is the button's
//   "iconId" property (207 high, 272 low; 273 pulse, 274 stays).

#include "properties/PropPage.h"

class CDlgPropOutput : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2038;
    enum Ctrl {
        IDC_GRP_OUT = 1406,
        IDC_RADIO0 = 1220,   // 1220 + k: output k
        IDC_LEVEL = 1210,
        IDC_PULSE = 1212,
        IDC_PULSETIME = 1063,
        IDC_PULSEUNIT = 1315,
        IDC_ALLOUT = 3337,
        IDC_MASKTEXT = 3338,
        IDC_BOX0 = 1011,     // 1011 + k: output k in all-out mode
    };
    enum Icon { ICON_HIGH = 207, ICON_LOW = 272, ICON_PULSE = 273, ICON_STAY = 274 };
    static constexpr double MAX_PULSE_MS = 60000.0;
    static constexpr int SPI_LASER = 4;
    static constexpr quint16 SPI_OUT_MASK = 0xF0FF;

    CDlgPropOutput();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

    int m_nOutPort = -1;         // 0..15, -1 none
    int m_nLevel = 1;            // 1 high, 0 low
    int m_bPulse = 0;
    double m_dPulseTime = 0.0;   // ms
    int m_bAllOut = 0;
    int m_nAllOutMask = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;

private:
    void UpdateControls();
    // The radio group, check 3337 and the boxes into the members.
    void ReadAllOutMask();
    void ShowIcons();
    void OnLevelButton();
    void OnPulseButton();
    void OnPortClicked();
    void OnValueChanged();

    bool m_bLoading = false;   // our own writes into the controls are no change of the operator
};
