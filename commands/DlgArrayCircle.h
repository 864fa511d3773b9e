#pragma once

// The circle page of the array dialog (child template 2071). Arrows step from the value the page
// last set; SaveValues clamps the count to 1..1000 and the radius to at least 0.01.

#include "commands/CmdArray.h"
#include "platform/ui/Dialog.h"

class CDlgArrayCircle : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2071;
    enum {
        IDC_COUNT = 1053,
        IDC_ANGLESTEP = 1088,
        IDC_STARTANGLE = 1089,
        IDC_RADIUS = 1090,
        IDC_REVERSE = 1389,
        IDC_LABELCOUNT = 1259,
        IDC_LABELRADIUS = 1291,
        IDC_LABELSTART = 1281,
        IDC_DEGSTART = 3016,
        IDC_LABELSTEP = 1280,
        IDC_DEGSTEP = 3017,
    };
    static constexpr double MIN_RADIUS = 0.01;

    explicit CDlgArrayCircle(const ArraySettings& s, QWidget* parent = nullptr);

    void SaveValues(ArraySettings& s);

    int m_nItemCount;
    double m_dAngleStep;
    double m_dStartAngle;
    double m_dRadius;
    int m_bReverse;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
};
