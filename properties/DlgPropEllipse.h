#pragma once

// The ellipse page (template 2034): start and end angle in degrees and direction. Applying
// brings the angles into the ellipse's stored form (CEntEllpise2d::SetAngles): the sweep runs
// from the start toward the end in the direction chosen, an end on the start gives the full
// ellipse, and the arc bit says whether less than a full turn is left. Any typed angle ends.

#include "properties/GeomPage.h"

class CDlgPropEllipse : public CGeomPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2034;
    enum CtrlId {
        IDC_STARTANGLE_CAPTION = 1385,
        IDC_STARTANGLE = 1080,
        IDC_START_DEGREE = 3016,
        IDC_ENDANGLE_CAPTION = 1387,
        IDC_ENDANGLE = 1085,
        IDC_END_DEGREE = 3017,
        IDC_DIRECTION = 1389,
    };

    CDlgPropEllipse();

    void SetTexts() override;

    double m_dEndAngle = 0.0;     // degrees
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
