#pragma once

// The scan parameters of a bitmap (template 2032): Y scan, the line increment, skipping points
// of low grey, line-feed malposition, optimize and the four distances (in the document's unit).
// The caller sets the members and runs it; after IDOK it reads them back. The grey curve, its
// table list and its Reset are part of the dialog but never shown: the dialog loads the curve's
// points, and OK still hands back the points and the table worked out from them.
//
// The dialog starts from set values: two curve points (0, 0) and (255, 255) and the identity
// table, whatever the caller leaves unset. The line increment edit is enabled only while its
// check is set (its value is exchanged either way); the same for the low grey level.
// Refused values (increment outside 1..100, low grey outside 0..255) keep the dialog open.

#include "platform/ui/Dialog.h"

class CGreyCurveWnd;
class QTableWidget;

class CDlgBmpScanParam : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2032;
    enum Ctrl {
        IDC_YSCAN = 1153,
        IDC_LINEINC = 1173,
        IDC_LINEINC_VALUE = 1424,
        IDC_SKIPLOW = 1174,
        IDC_LOWGREY = 1425,
        IDC_LINEFEEDMALP = 3262,
        IDC_OPTIMIZE = 3171,
        IDC_CAP_ACC = 1304,
        IDC_ACC = 1302,
        IDC_CAP_DEC = 3306,
        IDC_DEC = 3307,
        IDC_CAP_ALLOFFSET = 3304,
        IDC_ALLOFFSET = 3305,
        IDC_CAP_BIDIROFFSET = 3302,
        IDC_BIDIROFFSET = 3303,
        IDC_UNIT1 = 1251,
        IDC_UNIT2 = 1252,
        IDC_UNIT3 = 1253,
        IDC_UNIT4 = 1254,
        IDC_CURVE = 3268,
        IDC_LIST = 3359,
        IDC_RESET = 17013,
    };
    struct CurvePoint { int grey = 0; int power = 0; };

    explicit CDlgBmpScanParam(QWidget* parent = nullptr);

    int m_bYScan = 0;
    int m_bLineInc = 0;
    int m_nLineInc = 1;
    int m_bSkipLowGrey = 0;
    int m_nLowGrey = 1;
    int m_bLineFeedMalposition = 0;
    int m_bOptimize = 0;
    double m_dBiDirOffset = 0.0;
    double m_dAllOffset = 0.0;
    double m_dAccDist = 0.0;
    double m_dDecDist = 0.0;
    int m_nCurvePoints = 2;
    CurvePoint m_curvePoints[20];
    unsigned char m_greyTable[256];

    // The table from the curve, shown in the list in percent.
    void UpdateGreyList();
    CGreyCurveWnd* GetCurve() const { return m_pCurve; }
    void OnReset();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void LoadCurve();
    void OnLineIncrement();
    void OnSkipLowGrey();

    CGreyCurveWnd* m_pCurve = nullptr;
    QTableWidget* m_pList = nullptr;
};
