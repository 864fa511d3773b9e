#pragma once

// Editor of a serial-port element: the port (COM1 to COM8), rate, data bits, parity, stop bits,
// the request sent before each answer, the time-out and the longest answer. A rate that no
// entry lists is kept as typed.

#include "properties/DlgElemBase.h"

class CDlgElemCom : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15017, IDC_LPORT = 3150, IDC_PORT = 3151, IDC_LBAUD = 3152, IDC_BAUD = 3153, IDC_LDATABITS = 3154,
        IDC_DATABITS = 3155, IDC_LPARITY = 3156, IDC_PARITY = 3157, IDC_LSTOPBITS = 3158, IDC_STOPBITS = 3159,
        IDC_LREQUEST = 3160, IDC_REQUEST = 3161, IDC_LTIMEOUT = 3162, IDC_TIMEOUT = 3163, IDC_LMAXLEN = 3164,
        IDC_MAXLEN = 3165,
    };
    explicit CDlgElemCom(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;

    CTextElementCom m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_nPortSel = 0, m_nBaud = 9600, m_nDataBitsSel = 3, m_nParity = 0, m_nStopSel = 0, m_nTimeout = 3000,
        m_nMaxLen = 256;
    QString m_strRequest;
};
