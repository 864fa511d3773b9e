#include "properties/DlgElemCom.h"

#include "platform/fennix/Language.h"
#include "platform/ui/DataExchange.h"

#include <QGridLayout>

#include <iterator>

namespace {

// Stop-bit entries "1", "1.5", "2" and the element's codes for them.
constexpr int STOP_CODES[] = {COMSTOP_ONE, COMSTOP_ONEHALF, COMSTOP_TWO};

} // namespace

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
    grid->addWidget(AddCheck(IDC_UNICODE, QStringLiteral("Unicode")), row++, 1);
    add(IDC_LCOMMAND, AddEdit(IDC_COMMAND));
    grid->addWidget(AddStatic(IDC_LALLOWED, QString()), row++, 0, 1, 2);
    grid->addWidget(AddMultiEdit(IDC_ALLOWED), row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    for (int i = 1; i <= 8; ++i)
        AddString(IDC_PORT, QStringLiteral("COM%1").arg(i));
    for (int rate : BAUD_RATES)
        AddString(IDC_BAUD, QString::number(rate));
    for (const char* s : {"7", "8"})
        AddString(IDC_DATABITS, QLatin1String(s));
    for (const char* s : {"1", "1.5", "2"})
        AddString(IDC_STOPBITS, QLatin1String(s));
    for (const char* s : {"NO", "ODD", "EVEN", "MARK", "SPACE"})
        AddString(IDC_PARITY, QLatin1String(s));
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

    const CTextElementCom& e = m_elem;
    m_nShownPort = e.m_nPort >= 1 && e.m_nPort <= 8 ? e.m_nPort - 1 : -1;
    const auto rate = std::find(std::begin(BAUD_RATES), std::end(BAUD_RATES), e.m_nBaudRate);
    m_nShownBaud = rate != std::end(BAUD_RATES) ? int(rate - std::begin(BAUD_RATES)) : int(std::size(BAUD_RATES)) - 1;
    m_nShownDataBits = e.m_nDataBits == 7 ? 0 : 1;
    m_nShownStopBits = e.m_nStopBits == COMSTOP_ONE ? 0 : e.m_nStopBits == COMSTOP_ONEHALF ? 1 : 2;
    m_nShownParity = e.m_nParity >= COMPARITY_NONE && e.m_nParity < COMPARITY_SPACE ? e.m_nParity : COMPARITY_SPACE;
    SetCurSel(IDC_PORT, m_nShownPort);
    SetCurSel(IDC_BAUD, m_nShownBaud);
    SetCurSel(IDC_DATABITS, m_nShownDataBits);
    SetCurSel(IDC_STOPBITS, m_nShownStopBits);
    SetCurSel(IDC_PARITY, m_nShownParity);
    m_strCommand = e.m_strRequest;
    m_strAllowedChars = e.m_strAllowed;
    m_bUnicode = (e.GetFlags() & TEXTELEM_FLAG_UNICODE) ? 1 : 0;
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
    if (!UpdateData(true))
        return false;
    CTextElementCom& e = m_elem;
    // An entry the operator did not change keeps the element's value, also one no entry lists.
    if (const int sel = GetCurSel(IDC_PORT); sel != m_nShownPort && sel >= 0)
        e.m_nPort = sel + 1;
    if (const int sel = GetCurSel(IDC_BAUD); sel != m_nShownBaud)
        e.m_nBaudRate = sel >= 0 && sel < int(std::size(BAUD_RATES)) ? BAUD_RATES[sel] : 115200;
    if (const int sel = GetCurSel(IDC_DATABITS); sel != m_nShownDataBits)
        e.m_nDataBits = sel == 0 ? 7 : 8;
    if (const int sel = GetCurSel(IDC_STOPBITS); sel != m_nShownStopBits && sel >= 0)
        e.m_nStopBits = STOP_CODES[sel];
    if (const int sel = GetCurSel(IDC_PARITY); sel != m_nShownParity && sel >= 0)
        e.m_nParity = sel;
    e.m_strRequest = m_strCommand;
    e.m_strAllowed = m_strAllowedChars;
    e.SetFlags(quint16(m_bUnicode ? e.GetFlags() | TEXTELEM_FLAG_UNICODE : e.GetFlags() & ~TEXTELEM_FLAG_UNICODE));
    return true;
}
