#pragma once

// The offset command's navigation panel: offset distance (document unit), "Delete old curve"
// and the number of copies. The command reads them after UpdateData(true), which refuses a field
// that is not a number with a message naming it.

#include "platform/fennix/command/NavCmdDlg.h"

class CNavOffsetDlg : public CNavCmdDlg
{
    Q_OBJECT

public:
    enum {
        IDD = 15022,
        IDC_DIST_LABEL = 3173,
        IDC_DIST = 1384,
        IDC_UNIT = 1252,
        IDC_COUNT_LABEL = 1217,
        IDC_COUNT = 1385,
        IDC_DELOLD = 3174,
    };

    explicit CNavOffsetDlg(QWidget* parent = nullptr);

    // Shows the current unit beside the distance (after a change of unit).
    void UpdateUnitText();
    // A change of unit: the distance shown and kept, by the factor.
    void ScaleLengths(double f);

    double m_dOffsetDist = 1.0;
    int m_bDelOldCurve = 0;
    int m_nOffsetCount = 1;

protected:
    void InitNavCtrls() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnDelOldCurve();
};
