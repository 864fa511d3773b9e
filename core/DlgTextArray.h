#pragma once

// The text array dialog (template 2054): how many copies of an entity are marked along X and Y,
// the distances between neighbouring copies and two order flags. It changes no entity: the
// caller sets the six members, runs DoModal and reads them back after IDOK.
//
// Counts are read back within 1..1000 (a count outside is refused with its message and the dialog
// stays open); distances have no bounds. The arrows step the fields without bounds of their own
// (counts stop at 1 going down), so the range applies when the fields are read next.

#include "platform/ui/Dialog.h"

class CDlgTextArray : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2054;
    enum {
        IDC_GROUP = 1031, IDC_COUNTX = 1032, IDC_COUNTY = 1034, IDC_DISTX = 1035, IDC_DISTY = 1036,
        IDC_COLUMNFIRST = 1037, IDC_ZIGZAG = 1039, IDC_SPINCOUNTX = 1108, IDC_SPINCOUNTY = 1109,
        IDC_SPINDISTX = 1110, IDC_SPINDISTY = 1111, IDC_COUNTLABEL = 1217, IDC_INCLABEL = 1311,
    };
    // Icons of the two flag buttons.
    enum { ICON_ROWFIRST = 179, ICON_COLUMNFIRST = 187, ICON_ONEWAY = 189, ICON_ZIGZAG = 190 };

    explicit CDlgTextArray(QWidget* parent = nullptr);

    int m_bColumnFirst = 1;
    int m_bZigzag = 1;
    int m_nCountX = 1;
    int m_nCountY = 1;
    double m_dDistX = 0.0;
    double m_dDistY = 0.0;

    // The icon id a flag button shows.
    int GetButtonIcon(int id) const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void UpdateIcons();
    void StepCount(int& count, int delta);
    void StepDist(double& dist, int delta);
};
