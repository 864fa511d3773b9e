#include "properties/DlgElemCom.h"

#include "platform/fennix/Language.h"

#include <QGridLayout>

CDlgElemCom::CDlgElemCom(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto add = [&](int label, QWidget* w) {
        grid->addWidget(AddStatic(label, QString()), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(IDC_LPORT, AddCombo(IDC_PORT));
    add(IDC_LBAUD, AddCombo(IDC_BAUD, true));
    add(IDC_LDATABITS, AddCombo(IDC_DATABITS));
    add(IDC_LPARITY, AddCombo(IDC_PARITY));
    add(IDC_LSTOPBITS, AddCombo(IDC_STOPBITS));
    add(IDC_LREQUEST, AddEdit(IDC_REQUEST));
    add(IDC_LTIMEOUT, AddEdit(IDC_TIMEOUT));
    add(IDC_LMAXLEN, AddEdit(IDC_MAXLEN));
    for (int i = 1; i <= 8; ++i)
        AddString(IDC_PORT, QStringLiteral("COM%1").arg(i));
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        AddString(IDC_BAUD, QString::number(rate));
    for (int bits = 5; bits <= 8; ++bits)
        AddString(IDC_DATABITS, QString::number(bits));
    AddString(IDC_STOPBITS, QStringLiteral("1"));
    AddString(IDC_STOPBITS, QStringLiteral("2"));
}

bool CDlgElemCom::OnInitDialog()
{
    SetDlgItemText(IDC_LPORT, gf_Str("COMPORT", "Port"));
    SetDlgItemText(IDC_LBAUD, gf_Str("BAUDRATE", "Baud rate"));
    SetDlgItemText(IDC_LDATABITS, gf_Str("DATABITS", "Data bits"));
    SetDlgItemText(IDC_LPARITY, gf_Str("PARITY", "Parity"));
    SetDlgItemText(IDC_LSTOPBITS, gf_Str("STOPBITS", "Stop bits"));
    SetDlgItemText(IDC_LREQUEST, gf_Str("COMMAND", "Command"));
    SetDlgItemText(IDC_LTIMEOUT, gf_Str("TIMEOUTMS", "Time-out (ms)"));
    SetDlgItemText(IDC_LMAXLEN, gf_Str("MAXLENGTH", "Max length"));
    ResetContent(IDC_PARITY);
    AddString(IDC_PARITY, gf_Str("PARITYNONE", "None"));
    AddString(IDC_PARITY, gf_Str("PARITYODD", "Odd"));
    AddString(IDC_PARITY, gf_Str("PARITYEVEN", "Even"));
    m_nPortSel = std::clamp(m_elem.m_nPort, 1, 8) - 1;
    m_nBaud = m_elem.m_nBaudRate;
    m_nDataBitsSel = std::clamp(m_elem.m_nDataBits, 5, 8) - 5;
    m_nParity = std::clamp(m_elem.m_nParity, 0, 2);
    m_nStopSel = m_elem.m_nStopBits == 2 ? 1 : 0;
    m_strRequest = m_elem.m_strRequest;
    m_nTimeout = m_elem.m_nTimeoutMs;
    m_nMaxLen = m_elem.m_nMaxLength;
    return CDlgElemBase::OnInitDialog();
}

void CDlgElemCom::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_PORT, m_nPortSel);
    DDX_Text(pDX, IDC_BAUD, m_nBaud);
    DDV_MinMaxInt(pDX, m_nBaud, 50, 4000000);
    DDX_CBIndex(pDX, IDC_DATABITS, m_nDataBitsSel);
    DDX_CBIndex(pDX, IDC_PARITY, m_nParity);
    DDX_CBIndex(pDX, IDC_STOPBITS, m_nStopSel);
    DDX_Text(pDX, IDC_REQUEST, m_strRequest);
    DDX_Text(pDX, IDC_TIMEOUT, m_nTimeout);
    DDV_MinMaxInt(pDX, m_nTimeout, 1, 600000);
    DDX_Text(pDX, IDC_MAXLEN, m_nMaxLen);
    DDV_MinMaxInt(pDX, m_nMaxLen, 1, 4096);
}

bool CDlgElemCom::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    m_elem.m_nPort = std::max(0, m_nPortSel) + 1;
    m_elem.m_nBaudRate = m_nBaud;
    m_elem.m_nDataBits = std::max(0, m_nDataBitsSel) + 5;
    m_elem.m_nParity = std::max(0, m_nParity);
    m_elem.m_nStopBits = m_nStopSel == 1 ? 2 : 1;
    m_elem.m_strRequest = m_strRequest;
    m_elem.m_nTimeoutMs = m_nTimeout;
    m_elem.m_nMaxLength = m_nMaxLen;
    return true;
}
