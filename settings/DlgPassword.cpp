#include "settings/DlgPassword.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>

CDlgPassword::CDlgPassword(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Password"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_NAME_LABEL, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_NAME), 0, 1);
    grid->addWidget(AddStatic(IDC_PWD_LABEL, QString()), 1, 0);
    AddEdit(IDC_PWD)->setEchoMode(QLineEdit::Password);
    grid->addWidget(GetDlgItem(IDC_PWD), 1, 1);
    grid->addWidget(AddStatic(IDC_CONFIRM_LABEL, QString()), 2, 0);
    AddEdit(IDC_CONFIRM)->setEchoMode(QLineEdit::Password);
    grid->addWidget(GetDlgItem(IDC_CONFIRM), 2, 1);
    grid->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")), 3, 0, 1, 2);
}

void CDlgPassword::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PWD, m_strPassword);
    DDX_Text(pDX, IDC_CONFIRM, m_strConfirm);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

bool CDlgPassword::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QString pwd = gf_Str(QStringLiteral("PASSWORD"), QStringLiteral("Password"));
    SetWindowText(pwd);
    SetDlgItemText(IDC_NAME_LABEL, gf_Str(QStringLiteral("NAME"), QStringLiteral("Name")));
    SetDlgItemText(IDC_PWD_LABEL, pwd + QStringLiteral("1"));
    SetDlgItemText(IDC_CONFIRM_LABEL, pwd + QStringLiteral("2"));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    EnableDlgItem(IDC_NAME, m_bNameEditable != 0);
    return true;
}

void CDlgPassword::OnOK()
{
    if (!UpdateData(true))
        return;
    m_strName = m_strName.trimmed();
    const char* fault = nullptr;
    if (m_strName.isEmpty())
        fault = "Name is null!";
    else if (m_strName.size() > 200)
        fault = "Name is too long!";
    else if (m_bPasswordRequired && m_strPassword.isEmpty())
        fault = "Password is null!";
    else if (m_strPassword != m_strConfirm)
        fault = "Password is not same!";
    else if (m_strPassword.size() > 100)
        fault = "Password is too long!";
    if (fault) {
        MessageBox(QLatin1String(fault), QString(), MB_OK);
        return;
    }
    EndDialog(IDOK);
}

bool CDlgPassword::SetAdminPassword(QUser* user, QWidget* parent)
{
    AfxMessageBox(gf_Str(QStringLiteral("SETADMINPSW"),
                         QStringLiteral("Login is on, but %1 has no password. Set the password "
                                        "now; it is asked for at every start."))
                      .arg(user->GetName()));
    CDlgPassword dlg(parent);
    dlg.m_strName = user->GetName();
    dlg.m_bPasswordRequired = 1;
    if (dlg.DoModal() != IDOK)
        return false;
    user->SetPassword(dlg.m_strPassword);
    if (!gf_SaveUserParamFile())
        AfxMessageBox(gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral("Save File Error"))
                      + QStringLiteral("\n") + gf_GetUserParamFileName());
    return true;
}
