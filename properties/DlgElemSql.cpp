#include "properties/DlgElemSql.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>

namespace {

std::function<QStringList()>& DriverLister()
{
    static std::function<QStringList()> lister;
    return lister;
}

} // namespace

void CDlgElemSql::SetDriverLister(std::function<QStringList()> lister)
{
    DriverLister() = std::move(lister);
}

CDlgElemSql::CDlgElemSql(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(AddStatic(IDC_LDRIVER, QString()), row, 0);
    grid->addWidget(AddCombo(IDC_DRIVER), row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LDBQ, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_DBQ), row, 1);
    grid->addWidget(AddButton(IDC_BROWSE, QStringLiteral(">>")), row++, 2);
    grid->addWidget(AddStatic(IDC_LUSER, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_USER), row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LPASSWORD, QString()), row, 0);
    QLineEdit* password = AddEdit(IDC_PASSWORD);
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(password, row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LCMD, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_CMD), row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LLINE, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_LINE), row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LINC, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_INC), row++, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_AUTORESET, QString()), row, 0);
    grid->addWidget(AddCheck(IDC_READALL, QString()), row++, 1);
    grid->addWidget(AddStatic(IDC_LALLOWED, QString()), row, 0);
    grid->addWidget(AddMultiEdit(IDC_ALLOWED), row++, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_UNICODE, QStringLiteral("Unicode")), row++, 0);
    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
}

bool CDlgElemSql::OnInitDialog()
{
    SetDlgItemText(IDC_LDRIVER, gf_Str("SQLDRIVERS", "Sql Drivers"));
    SetDlgItemText(IDC_LDBQ, gf_Str("DBQFILE", "DBQ File"));
    SetDlgItemText(IDC_LUSER, gf_Str("USERID", "User ID"));
    SetDlgItemText(IDC_LPASSWORD, gf_Str("PASSWORD", "Password"));
    SetDlgItemText(IDC_LCMD, gf_Str("SQLCMD", "SQL Command"));
    SetDlgItemText(IDC_LLINE, gf_Str("LINENO", "Line no."));
    SetDlgItemText(IDC_LINC, gf_Str("INC", "Inc."));
    SetDlgItemText(IDC_AUTORESET, gf_Str("AUTORESET", "Auto reset"));
    SetDlgItemText(IDC_READALL, gf_Str("READALLLINE", "Read all line"));
    SetDlgItemText(IDC_LALLOWED, gf_Str("ALLCHARSUSES", "All chars that possiable be use"));
    for (int id : {int(IDC_LALLOWED), int(IDC_ALLOWED), int(IDC_UNICODE)})
        ShowDlgItem(id, false);

    m_driverNames = DriverLister() ? DriverLister()() : gf_GetOdbcDrivers();
    ResetContent(IDC_DRIVER);
    for (const QString& d : m_driverNames)
        AddString(IDC_DRIVER, d);
    int sel = m_driverNames.isEmpty() ? -1 : 0;
    if (const int at = int(m_driverNames.indexOf(m_elem.m_strDriver)); at >= 0) {
        sel = at;
    } else if (!m_elem.m_strDriver.isEmpty()) {
        // Opening and saving must not switch the element to another driver.
        m_driverNames << m_elem.m_strDriver;
        sel = AddString(IDC_DRIVER, m_elem.m_strDriver + QLatin1Char(' ') + gf_Str("NOTINSTALLED", "(not installed)"));
    }
    SetCurSel(IDC_DRIVER, sel);

    m_nLine = m_elem.m_nLineIndex + 1;
    m_nInc = m_elem.m_nIncrement;
    m_bAutoReset = (m_elem.m_nFlags & TEXTSRC_AUTORESET) ? 1 : 0;
    m_bReadAll = (m_elem.m_nFlags & TEXTSRC_READALL) ? 1 : 0;
    m_bUnicode = 0;
    m_strDbq = m_elem.m_strDbq;
    m_strUser = m_elem.m_strUser;
    m_strPassword = m_elem.m_strPassword.isEmpty() ? gf_GetSqlPassword(m_elem.m_strDriver, m_elem.m_strDbq, m_elem.m_strUser)
                                                   : m_elem.m_strPassword;
    m_strCmd = m_elem.m_strCmd;
    m_strAllowed = m_elem.m_strAllowed;
    return CDlgElemBase::OnInitDialog();
}

void CDlgElemSql::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_DBQ, m_strDbq);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_CMD, m_strCmd);
    DDX_Text(pDX, IDC_LINE, m_nLine);
    DDV_MinMaxInt(pDX, m_nLine, 0, 1000000);
    DDX_Text(pDX, IDC_INC, m_nInc);
    DDX_Check(pDX, IDC_AUTORESET, m_bAutoReset);
    DDX_Check(pDX, IDC_READALL, m_bReadAll);
    DDX_Text(pDX, IDC_ALLOWED, m_strAllowed);
    DDX_Check(pDX, IDC_UNICODE, m_bUnicode);
}

bool CDlgElemSql::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    const int sel = GetCurSel(IDC_DRIVER);
    m_elem.m_strDriver = sel >= 0 && sel < m_driverNames.size() ? m_driverNames[sel] : QString();
    m_elem.m_strDbq = m_strDbq;
    m_elem.m_strUser = m_strUser;
    m_elem.m_strPassword = m_strPassword;
    m_elem.m_strCmd = m_strCmd;
    m_elem.m_strAllowed = m_strAllowed;
    m_elem.m_bUnicode = m_bUnicode;
    m_elem.m_nLineIndex = std::max(0, m_nLine - 1);
    m_elem.m_nIncrement = m_nInc;
    m_elem.m_nFlags = (m_bAutoReset ? TEXTSRC_AUTORESET : 0) | (m_bReadAll ? TEXTSRC_READALL : 0);
    // The password goes to the user's credentials file; the document never holds it.
    if (!gf_SetSqlPassword(m_elem.m_strDriver, m_elem.m_strDbq, m_elem.m_strUser, m_strPassword) && !m_strPassword.isEmpty())
        MessageBox(gf_Str("SAVEPASSWORDFAIL", "The password cannot be kept for later sessions."));
    return true;
}

void CDlgElemSql::OnBrowse()
{
    QString path = GetDlgItemText(IDC_DBQ);
    if (gf_ChooseElemFile(this, QStringLiteral("Database files(*)"), QString(), path))
        SetDlgItemText(IDC_DBQ, path);
}
