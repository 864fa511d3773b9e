#pragma once

// The less frequent values of a serial number (the serial sub-page's Extend): prefix, suffix,
// reset limit, leading zeros, filtered values (one per line, at most twenty) and the array
// serial number. Enter is OK everywhere but in the filter box, so the filter text is always
// split into the strings.

#include "platform/ui/Dialog.h"

class CDlgSerialNumber : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 200, IDC_LPREFIX = 1331, IDC_PREFIX = 1058, IDC_LSUFFIX = 1332, IDC_SUFFIX = 1075,
        IDC_RESETLIMIT = 1338, IDC_LIMIT = 1089, IDC_NOLEADZERO = 1329, IDC_ARRAY = 1327,
        IDC_LCOUNT = 1369, IDC_LINC = 1311, IDC_COUNTX = 1032, IDC_COUNTY = 1034, IDC_INCX = 1035,
        IDC_INCY = 1036, IDC_ORDER = 1037, IDC_DIRECTION = 1039, IDC_FILTER = 1330, IDC_FILTERTEXT = 1097,
        IDC_ARRAYGROUP = 1031, IDC_LX = 1370, IDC_LY = 1372, IDC_OKBUTTON = 1334, IDC_CANCELBUTTON = 1336,
    };
    // Icons of the order and direction toggles: arrow along x or y; rows the same way or alternating.
    enum { ICON_ALONG_X = 179, ICON_ALONG_Y = 187, ICON_SAME_WAY = 189, ICON_ALTERNATING = 190 };
    explicit CDlgSerialNumber(QWidget* parent = nullptr);

    QString m_strPrefix, m_strSuffix, m_strLimit, m_strFilterText;
    int m_bNoLeadZero = 0, m_bResetLimit = 0, m_bFilter = 0;
    QString m_strFilter[20];
    int m_bArray = 0, m_nCountX = 1, m_nCountY = 1;
    double m_dIncX = 0.0, m_dIncY = 0.0;
    int m_nOrder = 0, m_nDirection = 0;

    // The filter text split into the twenty strings: CR or LF ends a line, empty lines go, the
    // twenty-first line and after are dropped.
    static void SplitFilter(const QString& text, QString (&out)[20]);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void ShowSwitched();
    void ShowToggles();
};
