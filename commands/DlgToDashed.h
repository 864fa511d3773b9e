#pragma once

// The to-dashed dialog: the dash length L1 and the gap length L2, in the document's length
// unit. The caller sets both before DoModal and reads them back after IDOK; OK raises a length
// below 0.01 mm (or one that is no number) to 0.01 mm, in either unit.

#include "platform/ui/Dialog.h"

class CDlgToDashed : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 354, IDC_DASH = 1053, IDC_GAP = 1074 };
    static constexpr double MIN_LENGTH_MM = 0.01;
    // MIN_LENGTH_MM in the document's unit.
    static double MinLength();

    explicit CDlgToDashed(QWidget* parent = nullptr);

    double m_dDashLen = 1.0;
    double m_dGapLen = 1.0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
