#pragma once

// The point command's navigation panel: three mode buttons (single points, a number of points
// along a picked curve, points a distance apart along it) and the count, distance and start
// offset the curve modes use. A mode button sends the point command's control code 4097, 4098 or
// 4099 through the command manager. The values are read when the command runs and at every curve
// pick; a field that is not a number is refused with a message naming it.

#include "platform/fennix/command/NavCmdDlg.h"

class CNavPointDlg : public CNavCmdDlg
{
    Q_OBJECT

public:
    enum { IDD = 2039 };
    // Controls.
    enum {
        IDC_SINGLE = 1213,
        IDC_COUNT = 1215,
        IDC_DISTANCE = 1216,
        IDC_COUNT_LABEL = 1214,
        IDC_COUNT_EDIT = 1064,
        IDC_DIST_LABEL = 1148,
        IDC_DIST_EDIT = 1086,
        IDC_DIST_UNIT = 1252,
        IDC_OFFSET_LABEL = 1146,
        IDC_OFFSET_EDIT = 1072,
        IDC_OFFSET_UNIT = 1251,
    };
    // Modes.
    enum { MODE_SINGLE = 0, MODE_COUNT = 1, MODE_DISTANCE = 2 };
    // Control codes sent to the running command.
    enum { CODE_SINGLE = 4097, CODE_COUNT = 4098, CODE_DISTANCE = 4099 };

    explicit CNavPointDlg(QWidget* parent = nullptr);
    ~CNavPointDlg() override;

    // Checks the mode's button and enables the fields the mode uses.
    void UpdateCtrlStates();
    // A change of unit: the distance and start offset shown and kept, by the factor, and the
    // unit labels.
    void ScaleLengths(double f);

    int m_nMode = MODE_SINGLE;
    double m_dPointDist = 1.0;    // between neighbouring points along the curve
    int m_nPointCount = 1;        // points in count mode
    double m_dStartOffset = 0.0;  // arc length from the curve's start to the first point

protected:
    void InitNavCtrls() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnModeButton(int mode, int code);
};
