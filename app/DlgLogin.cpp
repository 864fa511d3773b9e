#include "app/DlgLogin.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int CDlgLogin::s_nTriesLeft = CDlgLogin::MAX_TRIES;

CDlgLogin::CDlgLogin(QWidget* parent)
    : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Select"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_USER_LABEL, QStringLiteral("user")), 0, 0);
    grid->addWidget(AddCombo(IDC_USER, true), 0, 1);
    grid->addWidget(AddStatic(IDC_PASSWORD_LABEL, QStringLiteral("password")), 1, 0);
    QLineEdit* pwd = AddEdit(IDC_PASSWORD);
    pwd->setEchoMode(QLineEdit::Password);
    grid->addWidget(pwd, 1, 1);
    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel"));
    grid->addLayout(buttons, 2, 0, 1, 2);
}

bool CDlgLogin::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    SetWindowText(gf_Str(QStringLiteral("SELUSER"), QStringLiteral("Select User")));
    SetDlgItemText(IDC_USER_LABEL, gf_Str(QStringLiteral("USER"), QStringLiteral("User")));
    SetDlgItemText(IDC_PASSWORD_LABEL, gf_Str(QStringLiteral("PASSWORD"), QStringLiteral("Password")));
    ResetContent(IDC_USER);
    const QUserMgr* users = gf_GetUserMgr();
    if (!users)
        return true;
    for (int i = 0; i < users->Count(); ++i)
        AddString(IDC_USER, users->GetUser(i)->GetName());
    SetCurSel(IDC_USER, 0);
    return true;
}

void CDlgLogin::OnOK()
{
    QUserMgr* users = gf_GetUserMgr();
    if (!users)
        return;
    // A typed name that matches no entry selects nothing: it is a wrong login like any other.
    int index = GetCurSel(IDC_USER);
    const QString typed = GetDlgItemText(IDC_USER);
    if (index < 0 || GetItemText(IDC_USER, index) != typed) {
        index = -1;
        for (int i = 0; i < GetCount(IDC_USER) && index < 0; ++i)
            if (GetItemText(IDC_USER, i) == typed)
                index = i;
    }
    const QUser* user = users->GetUser(index);
    if (user && users->Login(index, GetDlgItemText(IDC_PASSWORD))) {
        EndDialog(IDOK);
        return;
    }
    // Asked only after a failed login: each check hashes, and a good login needs one hash only.
    if (user && user->CheckPassword(QString())) {
        MessageBox(gf_NoPasswordText(user->GetName()));
        return;
    }
    MessageBox(gf_Str(QStringLiteral("PSWINCORRECT"), QStringLiteral("The password is incorrect!")));
    if (--s_nTriesLeft <= 0)
        EndDialog(IDCANCEL);
}
