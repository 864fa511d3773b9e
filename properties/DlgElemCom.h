#pragma once

// Editor of a serial-port element: the port (COM1 to COM8), a rate of the list, 7 or 8 data
// bits, stop bits, parity, the command sent before each answer and the Unicode switch. Values
// that no list entry shows open as the nearest entry the lists give (a rate missing from the
// list as 115200); a port outside the list selects nothing and is saved as none.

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
    static constexpr int BAUD_RATES[11] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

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
};
