#pragma once

// Editor of a serial-port element: port (COM1 to COM8), rate, data bits, stop bits, parity, the
// Unicode switch and the command. The allowed characters have hidden controls and go back
// unchanged. A value the lists do not hold (a rate, data bits, a code out of range) shows as the
// list's nearest entry and is kept as it was unless the operator chooses another entry. The
// time-out and answer length are the element's own and are not edited here.

#include "properties/DlgElemBase.h"

class CDlgElemCom : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15017, IDC_LPORT = 3143, IDC_PORT = 3111, IDC_LBAUD = 3145, IDC_BAUD = 3135, IDC_LDATABITS = 3146,
        IDC_DATABITS = 3136, IDC_LSTOPBITS = 3147, IDC_STOPBITS = 3138, IDC_LPARITY = 3148, IDC_PARITY = 3137,
        IDC_UNICODE = 1130, IDC_LCOMMAND = 3144, IDC_COMMAND = 1074, IDC_LALLOWED = 3139, IDC_ALLOWED = 1088,
    };
    static constexpr int BAUD_RATES[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    explicit CDlgElemCom(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;

    CTextElementCom m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QString m_strCommand, m_strAllowedChars;
    int m_bUnicode = 0;
    // The list selections shown at opening: an unchanged one keeps the element's own value.
    int m_nShownPort = -1, m_nShownBaud = -1, m_nShownDataBits = -1, m_nShownStopBits = -1, m_nShownParity = -1;
};
