#pragma once

// The extended-axis parameter dialog (template 15008): the axis's unit, pulses per unit,
// speeds and acceleration time. The caller sets the five members before DoModal and takes them
// back on IDOK. OK limits them: pulses per unit and the minimum speed at least 1, the maximum
// speed at least the minimum, the acceleration time at least 1; fractions are kept. A field
// that is no number is refused with a message and the dialog stays open.

#include "platform/ui/Dialog.h"

class CDlgExtAxisParam : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 15008;
    enum Ctrl {
        IDC_CAP_UNIT = 1315,
        IDC_UNIT = 1317,
        IDC_CAP_PPU = 3110,
        IDC_PPU = 1053,
        IDC_PPU_UNIT = 1251,
        IDC_CAP_MINSPD = 3113,
        IDC_MINSPD = 3111,
        IDC_MINSPD_UNIT = 3117,
        IDC_CAP_MAXSPD = 3114,
        IDC_MAXSPD = 3112,
        IDC_MAXSPD_UNIT = 3118,
        IDC_CAP_ACCTIME = 3115,
        IDC_ACCTIME = 3116,
        IDC_ACCTIME_UNIT = 1254,
    };

    explicit CDlgExtAxisParam(QWidget* parent = nullptr);

    int m_nUnitType = 0;            // 0 pulses, 1 length, 2 degrees
    double m_dPulsePerUnit = 100.0;
    double m_dMinSpeed = 100.0;     // pulses per second
    double m_dMaxSpeed = 100.0;     // pulses per second
    double m_dAccTime = 100.0;      // ms

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ShowUnit();
    void OnUnitChanged();
};
