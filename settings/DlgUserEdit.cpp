#include "settings/DlgUserEdit.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"

#include <QGridLayout>

namespace {
// Check boxes top to bottom (1130 ... 1137) and the user word each stands for.
struct RightBox
{
    int id;
    int word;
    const char* key;
    const char* english;
};
constexpr RightBox RIGHTS[] = {
    {1130, QUser::WORD_SAVEFILE, "ENSAVEFILE", "Enable save file"},
    {1131, QUser::WORD_DRAWENTITY, "ENDRAWENTITY", "Enable draw entity"},
    {1132, QUser::WORD_PICKMOVE, "ENPICKMOVE", "Enable pick move"},
    {1133, QUser::WORD_EDITENTITY, "ENEDITPARAM", "Enable edit entity"},
    {1134, QUser::WORD_PENPARAM, "ENPENPARAM", "Enable pen parameter"},
    {1135, QUser::WORD_DEVPARAM, "ENDEVPARAM", "Enable device parameter"},
    {1136, QUser::WORD_SYSTEMPARAM, "ENSYSTEMPARAM", "Enable system parameter"},
    {1137, QUser::WORD_MARK, "ENMARK", "Enable mark"},
};
} // namespace

CDlgUserEdit::CDlgUserEdit(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_NAME_LABEL, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_NAME), 0, 1);
    grid->addWidget(AddStatic(IDC_PWD_LABEL, QString()), 1, 0);
    AddEdit(IDC_PWD)->setEchoMode(QLineEdit::Password);
    grid->addWidget(GetDlgItem(IDC_PWD), 1, 1);
    grid->addWidget(AddStatic(IDC_CONFIRM_LABEL, QString()), 2, 0);
    AddEdit(IDC_CONFIRM)->setEchoMode(QLineEdit::Password);
    grid->addWidget(GetDlgItem(IDC_CONFIRM), 2, 1);
    int row = 3;
    for (const RightBox& r : RIGHTS)
        grid->addWidget(AddCheck(r.id, QString()), row++, 0, 1, 2);
    grid->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")), row, 0, 1, 2);
    for (int id : {int(IDC_PWD), int(IDC_CONFIRM)})
        HandleControl(id, EN_CHANGE, [this] {
            if (!m_bFilling)
                m_bPwdTouched = true;
        });
}

bool CDlgUserEdit::OnInitDialog()
{
    m_bFilling = true;
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("USER"), QStringLiteral("User")));
    SetDlgItemText(IDC_NAME_LABEL, gf_Str(QStringLiteral("NAME"), QStringLiteral("Name")));
    SetDlgItemText(IDC_PWD_LABEL, gf_Str(QStringLiteral("PASSWORD"), QStringLiteral("Password")));
    SetDlgItemText(IDC_CONFIRM_LABEL, gf_Str(QStringLiteral("CONFIRMPASSWORD"), QStringLiteral("Confirm password")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    for (const RightBox& r : RIGHTS)
        SetDlgItemText(r.id, gf_Str(QLatin1String(r.key), QLatin1String(r.english)));
    if (m_pUser) {
        SetDlgItemText(IDC_NAME, m_pUser->GetName());
        for (const RightBox& r : RIGHTS)
            SetCheck(r.id, m_pUser->GetWord(r.word) ? BST_CHECKED : BST_UNCHECKED);
    }
    // The stored password is a hash: nothing to show. A reopened run keeps what was typed.
    if (!m_bPwdTouched) {
        SetDlgItemText(IDC_PWD, QString());
        SetDlgItemText(IDC_CONFIRM, QString());
    }
    EnableDlgItem(IDC_NAME, !m_bModify);
    m_bFilling = false;
    return true;
}

void CDlgUserEdit::OnOK()
{
    if (!m_pUser) {
        EndDialog(IDOK);
        return;
    }
    const QString pwd = GetDlgItemText(IDC_PWD);
    if (m_bPwdTouched && pwd != GetDlgItemText(IDC_CONFIRM)) {
        MessageBox(gf_Str(QStringLiteral("PASSWORDNOSAME"), QStringLiteral("Password is not same!")), QString(), MB_OK);
        return;
    }
    // Login refuses an empty password: such a user could never log in.
    if (m_bPwdTouched ? pwd.isEmpty() : m_pUser->CheckPassword(QString())) {
        MessageBox(gf_NoPasswordText(GetDlgItemText(IDC_NAME)), QString(), MB_OK);
        return;
    }
    m_pUser->SetName(GetDlgItemText(IDC_NAME));
    if (m_bPwdTouched)
        m_pUser->SetPassword(pwd);
    for (const RightBox& r : RIGHTS)
        m_pUser->SetWord(r.word, GetCheck(r.id) == BST_CHECKED ? 1 : 0);
    EndDialog(IDOK);
}
