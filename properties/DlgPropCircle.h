#pragma once

// The circle page (template 2033): diameter, start angle in degrees and direction. The
// diameter applies limited to 0.001..1000000. Applying takes a pending transformation of the
// circle into its centre and drops the rest of it: the circle is a plain circle again.

#include "properties/GeomPage.h"

class CDlgPropCircle : public CGeomPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2033;
    enum CtrlId {
        IDC_DIAMETER_CAPTION = 1383,
        IDC_DIAMETER = 1060,
        IDC_STARTANGLE_CAPTION = 1385,
        IDC_STARTANGLE = 1080,
        IDC_DEGREE = 1258,
        IDC_DIRECTION = 1389,
    };
    static constexpr double DIAMETER_MIN = 0.001;
    static constexpr double DIAMETER_MAX = 1000000.0;

    CDlgPropCircle();

    void SetTexts() override;

    double m_dDiameter = 0.0;
    double m_dStartAngle = 0.0;   // degrees
    int m_bClockwise = 0;

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    bool ReadFields() override;
    bool WriteToCopy(CEntity* copy) override;

private:
    void OnDirection();
};
