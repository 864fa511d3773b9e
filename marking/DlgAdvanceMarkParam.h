#pragma once

// The advanced mark-parameter dialog: the less common fields of the pen panel's working block
// (jump speed and delays, optimise-mode jump limits, end compensation, acceleration distance,
// point time, pulse-point mode, YAG optimise, wobble, end points) and, when the panel hides
// them, the four TCs.
//
// The caller fills the members (SetFrom does it from a block), runs DoModal, and on IDOK takes
// them back (ApplyTo). The edits are read back into the members with their limits when the
// dialog closes, on OK and Cancel alike; only the caller's IDOK test decides. Values out of
// their limits are limited silently.

#include "platform/ui/Dialog.h"

struct MarkParam;

class CDlgAdvanceMarkParam : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 210,
        // edits
        IDC_JUMPSPEED = 1067, IDC_JUMPPOSTC = 1083, IDC_JUMPDISTTC = 1091, IDC_MAXJUMPLEN = 1092,
        IDC_ENDCOMP = 1099, IDC_ACCDIST = 1302, IDC_BREAKANGLE = 1311, IDC_POINTTIME = 1419,
        IDC_PULSEPER = 17005, IDC_WOBBLEDIA = 1053, IDC_WOBBLEDIST = 1054, IDC_ENDCOUNT = 1307,
        IDC_ENDDIST = 1305, IDC_ENDTIME = 1420, IDC_ENDCYCLES = 1309,
        IDC_LASERONTC = 1454, IDC_LASEROFFTC = 1456, IDC_ENDTC = 1455, IDC_POLYTC = 1282,
        // checks and buttons
        IDC_OPTIMIZE = 1144, IDC_PULSEMODE = 3055, IDC_YAGOPTIMIZE = 3107, IDC_YAGOPTION = 3109,
        IDC_WOBBLE = 1130, IDC_ENDADDPTS = 1131,
        // captions
        IDC_CAP_JUMPSPEED = 1296, IDC_CAP_JUMPPOSTC = 1297, IDC_CAP_JUMPDISTTC = 1298,
        IDC_CAP_ENDCOMP = 1303, IDC_CAP_ACCDIST = 1304, IDC_CAP_POINTTIME = 3000,
        IDC_CAP_PULSEPER = 3056, IDC_CAP_WOBBLEDIA = 1383, IDC_CAP_WOBBLEDIST = 1514,
        IDC_CAP_ENDCOUNT = 1308, IDC_CAP_ENDDIST = 1306, IDC_CAP_ENDTIME = 3001,
        IDC_CAP_ENDCYCLES = 1310, IDC_CAP_MAXJUMPLEN = 1313, IDC_CAP_BREAKANGLE = 1312,
        IDC_CAP_LASERONTC = 1286, IDC_CAP_LASEROFFTC = 1288, IDC_CAP_ENDTC = 1287,
        IDC_CAP_POLYTC = 1289,
        // units
        IDC_UNIT_ENDCOMP = 1251, IDC_UNIT_ACCDIST = 1252, IDC_UNIT_WOBBLEDIA = 1253,
        IDC_UNIT_WOBBLEDIST = 1254, IDC_UNIT_ENDDIST = 1255, IDC_UNIT_JUMPSPEED = 1299,
        IDC_UNIT_JUMPPOSTC = 1300, IDC_UNIT_JUMPDISTTC = 1301, IDC_UNIT_MAXJUMPLEN = 1314,
        IDC_UNIT_BREAKANGLE = 1256, IDC_UNIT_ENDTIME = 3326,
        IDC_UNIT_LASERONTC = 1315, IDC_UNIT_LASEROFFTC = 1316, IDC_UNIT_ENDTC = 1317,
        IDC_UNIT_POLYTC = 1318,
        // group boxes
        IDC_GRP_PULSE = 3060, IDC_GRP_TC = 3373, IDC_GRP_JUMP = 1350, IDC_GRP_ENDPTS = 1352,
    };
    // Icons of button 3109 by the second YAG option.
    enum { ICON_YAGOPTION_OFF = 352, ICON_YAGOPTION_ON = 353 };

    explicit CDlgAdvanceMarkParam(QWidget* parent = nullptr);

    // Takes the advanced fields, the four TCs and the two YAG bits from a block.
    void SetFrom(const MarkParam& p);
    // Puts them back into a block: the TCs only when the panel hides them, the YAG bits into
    // the flags; every other field of the block stays.
    void ApplyTo(MarkParam& p) const;

    // In only: the panel's switches.
    int m_nHideTC = 0;
    int m_nPenFactor = 0;

    int m_nLaserOnTC = 300;
    int m_nLaserOffTC = 100;
    int m_nEndTC = 0;
    int m_nPolygonTC = 100;
    double m_dJumpSpeed = 1000.0;
    int m_nJumpPositionTC = 0;
    int m_nJumpDistanceTC = 0;
    int m_nMinJumpDelay = 10;
    int m_nMaxJumpDelay = 85;
    double m_dMaxJumpLength = 10.0;
    int m_nOptimiseEnable = 0;
    double m_dBreakAngle = 89.0;
    double m_dEndCompensation = 0.0;
    double m_dAccelerationDistance = 0.0;
    double m_dPointTime = 0.1;
    int m_nPulsePointMode = 0;
    int m_nPulsesPerPoint = 1;
    int m_nYagOptimize = 0;     // bit 1 of the flags
    int m_nYagOption2 = 0;      // bit 2 of the flags
    int m_nWobble = 0;
    double m_dWobbleDiameter = 1.0;
    double m_dWobbleDistance = 0.5;
    int m_nEndAddPoints = 0;
    int m_nEndPointCount = 1;
    double m_dEndPointDistance = 0.01;
    double m_dEndPointTime = 1.0;
    int m_nEndPointCycles = 1;

    // The icon id button 3109 shows now.
    int GetYagOptionIcon() const { return m_nYagOptionIcon; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    void OnYagOption();
    void OnYagOptimize();
    void OnPulsePointMode();
    void OnEnableOptimize();
    void ShowYagOptionIcon();
    void ReadBack();
    int EditInt(int id) const;
    double EditDouble(int id) const;

    int m_nYagOptionIcon = ICON_YAGOPTION_OFF;
    bool m_bOptimizeMode = false;   // the configuration's, while the dialog runs
    bool m_bInch = false;
};
