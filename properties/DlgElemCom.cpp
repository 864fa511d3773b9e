#include "properties/DlgElemCom.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>

#include <algorithm>

CDlgElemCom::CDlgElemCom(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto add = [&](int label, QWidget* w) {
        grid->addWidget(AddStatic(label, QString()), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(IDC_LPORT, AddCombo(IDC_PORT));
    add(IDC_LBAUD, AddCombo(IDC_BAUD));
    add(IDC_LDATABITS, AddCombo(IDC_DATABITS));
    add(IDC_LSTOPBITS, AddCombo(IDC_STOPBITS));
    add(IDC_LPARITY, AddCombo(IDC_PARITY));
    grid->addWidget(AddCheck(IDC_UNICODE, QStringLiteral("Unicode")), row++, 0, 1, 2);
    add(IDC_LCOMMAND, AddEdit(IDC_COMMAND));
    add(IDC_LALLOWED, AddMultiEdit(IDC_ALLOWED));
    // The lists are the dialog's own: no language changes them.
    for (int i = 1; i <= 8; ++i)
        AddString(IDC_PORT, QStringLiteral("COM%1").arg(i));
    for (int rate : BAUD_RATES)
        AddString(IDC_BAUD, QString::number(rate));
    for (const char* bits : {"7", "8"})
        AddString(IDC_DATABITS, QString::fromLatin1(bits));
    for (const char* stop : {"1", "1.5", "2"})
        AddString(IDC_STOPBITS, QString::fromLatin1(stop));
    for (const char* parity : {"NO", "ODD", "EVEN", "MARK", "SPACE"})
        AddString(IDC_PARITY, QString::fromLatin1(parity));
}

bool CDlgElemCom::OnInitDialog()
{
    SetDlgItemText(IDC_LPORT, gf_Str("PORT", "Port"));
    SetDlgItemText(IDC_LBAUD, gf_Str("BAUDRATE", "BaudRate"));
    SetDlgItemText(IDC_LDATABITS, gf_Str("DATABIT", "DataBits"));
    SetDlgItemText(IDC_LSTOPBITS, gf_Str("STOPBITS", "StopBits"));
    SetDlgItemText(IDC_LPARITY, gf_Str("PARITY", "Parity"));
    SetDlgItemText(IDC_LCOMMAND, gf_Str("COMMAND", "Command"));
    SetDlgItemText(IDC_LALLOWED, gf_Str("ALLCHARSUSES", "All chars that possiable be use"));
    ShowDlgItem(IDC_LALLOWED, false);
    ShowDlgItem(IDC_ALLOWED, false);

    // The element counts ports from 1 (COM1); the list from 0.
    const int port = m_elem.m_nPort - 1;
    SetCurSel(IDC_PORT, port >= 0 && port < 8 ? port : -1);
    const int* rate = std::find(std::begin(BAUD_RATES), std::end(BAUD_RATES), int(m_elem.m_nBaudRate));
    SetCurSel(IDC_BAUD, rate == std::end(BAUD_RATES) ? 10 : int(rate - std::begin(BAUD_RATES)));
    SetCurSel(IDC_DATABITS, m_elem.m_nDataBits == 7 ? 0 : 1);
    SetCurSel(IDC_STOPBITS, m_elem.m_nStopBits == 0 || m_elem.m_nStopBits == 1 ? m_elem.m_nStopBits : 2);
    SetCurSel(IDC_PARITY, m_elem.m_nParity >= 0 && m_elem.m_nParity <= 3 ? m_elem.m_nParity : 4);
    m_strCommand = m_elem.m_strRequest;
    m_strAllowedChars = m_elem.m_strAllowed;
    m_bUnicode = m_elem.m_bUnicode ? 1 : 0;
    return CDlgElemBase::OnInitDialog();
}

void CDlgElemCom::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_COMMAND, m_strCommand);
    DDX_Text(pDX, IDC_ALLOWED, m_strAllowedChars);
    DDX_Check(pDX, IDC_UNICODE, m_bUnicode);
}

bool CDlgElemCom::SaveToElement()
{
    UpdateData(true);
    // No port selected is saved as none (index -1), which opens no port.
    m_elem.m_nPort = GetCurSel(IDC_PORT) + 1;
    const int rate = GetCurSel(IDC_BAUD);
    m_elem.m_nBaudRate = BAUD_RATES[rate >= 0 && rate < 11 ? rate : 10];
    m_elem.m_nDataBits = GetCurSel(IDC_DATABITS) == 0 ? 7 : 8;
    m_elem.m_nStopBits = GetCurSel(IDC_STOPBITS);
    m_elem.m_nParity = GetCurSel(IDC_PARITY);
    m_elem.m_strRequest = m_strCommand;
    m_elem.m_strAllowed = m_strAllowedChars;
    m_elem.m_bUnicode = m_bUnicode;
    return true;
}
