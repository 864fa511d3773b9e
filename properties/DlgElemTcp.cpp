#include "properties/DlgElemTcp.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QHostAddress>

CDlgElemTcp::CDlgElemTcp(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LADDRESS, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_ADDRESS), 0, 1);
    grid->addWidget(AddStatic(IDC_LPORT, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_PORT), 1, 1);
    grid->addWidget(AddStatic(IDC_LCOMMAND, QString()), 2, 0);
    grid->addWidget(AddEdit(IDC_COMMAND), 2, 1);
    grid->addWidget(AddCheck(IDC_UNICODE, QStringLiteral("Unicode")), 3, 0, 1, 2);
    grid->addWidget(AddStatic(IDC_LALLOWED, QString()), 4, 0);
    grid->addWidget(AddMultiEdit(IDC_ALLOWED), 4, 1);
}

bool CDlgElemTcp::OnInitDialog()
{
    SetDlgItemText(IDC_LADDRESS, gf_Str("IPADDRESS", "IP Address"));
    SetDlgItemText(IDC_LPORT, gf_Str("PORT", "Port"));
    SetDlgItemText(IDC_LCOMMAND, gf_Str("COMMAND", "Command"));
    SetDlgItemText(IDC_LALLOWED, gf_Str("ALLCHARSUSES", "All chars that possiable be use"));
    ShowDlgItem(IDC_LALLOWED, false);
    ShowDlgItem(IDC_ALLOWED, false);
    SetDlgItemText(IDC_ADDRESS, m_elem.m_strAddress);
    m_nPort = int(std::min<quint32>(m_elem.m_nPort, 0x7fffffff));
    m_strCmd = m_elem.m_strCmd;
    m_strAllowed = m_elem.m_strAllowed;
    m_bUnicode = m_elem.m_bUnicode ? 1 : 0;
    return CDlgElemBase::OnInitDialog();
}

void CDlgElemTcp::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PORT, m_nPort);
    DDV_MinMaxInt(pDX, m_nPort, 1, 65535);
    DDX_Text(pDX, IDC_COMMAND, m_strCmd);
    DDX_Text(pDX, IDC_ALLOWED, m_strAllowed);
    DDX_Check(pDX, IDC_UNICODE, m_bUnicode);
}

bool CDlgElemTcp::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    QString address = GetDlgItemText(IDC_ADDRESS).trimmed();
    if (address.isEmpty())
        address = QStringLiteral("0.0.0.0");
    QHostAddress host;
    if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv4Protocol) {
        MessageBox(QStringLiteral("Input value is unvalid!"));
        return false;
    }
    m_elem.m_nPort = quint32(m_nPort);
    m_elem.m_strCmd = m_strCmd;
    m_elem.m_strAllowed = m_strAllowed;
    m_elem.m_strAddress = host.toString();
    m_elem.m_bUnicode = m_bUnicode;
    return true;
}
