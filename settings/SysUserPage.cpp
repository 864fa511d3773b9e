#include "settings/SysUserPage.h"

#include "settings/DlgPassword.h"
#include "settings/DlgUserEdit.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>

#include <memory>

namespace {
bool CurUserIsAdmin()
{
    const QUserMgr* mgr = gf_GetUserMgr();
    const QUser* cur = mgr ? mgr->GetCurUser() : nullptr;
    return cur && cur->IsAdmin();
}
} // namespace

CSysUserPage::CSysUserPage() : CSysPage(IDD)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddCheck(IDC_LOGIN, QString()), 0, 0, 1, 2);
    grid->addWidget(AddStatic(IDC_USER_LABEL, QString()), 1, 0);
    QListWidget* list = AddList(IDC_LIST);
    grid->addWidget(list, 2, 0, 4, 1);
    grid->addWidget(AddButton(IDC_ADD, QString()), 2, 1);
    grid->addWidget(AddButton(IDC_MODIFY, QString()), 3, 1);
    grid->addWidget(AddButton(IDC_DELETE, QString()), 4, 1);
    HandleClick(IDC_LOGIN, [this] { OnEnableUser(); });
    HandleClick(IDC_ADD, [this] { OnAdd(); });
    HandleClick(IDC_MODIFY, [this] { OnModify(); });
    HandleClick(IDC_DELETE, [this] { OnDelete(); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnModify(); });
}

bool CSysUserPage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_LOGIN, gf_Str(QStringLiteral("SOFTUSEPSW"), QStringLiteral("Use the soft must enter and password ")));
    SetDlgItemText(IDC_USER_LABEL, gf_Str(QStringLiteral("USER"), QStringLiteral("User")));
    SetDlgItemText(IDC_ADD, gf_Str(QStringLiteral("ADD"), QStringLiteral("Add")));
    SetDlgItemText(IDC_MODIFY, gf_Str(QStringLiteral("MODIFY"), QStringLiteral("Modify")));
    SetDlgItemText(IDC_DELETE, gf_Str(QStringLiteral("DELETE"), QStringLiteral("Delete")));
    FillUserList();
    m_bLogin = m_pCfg && m_pCfg->m_bUserLogin ? 1 : 0;
    SetCheck(IDC_LOGIN, m_bLogin ? BST_CHECKED : BST_UNCHECKED);
    UpdateControls();
    return true;
}

void CSysUserPage::FillUserList()
{
    ResetContent(IDC_LIST);
    if (const QUserMgr* mgr = gf_GetUserMgr())
        for (int i = 0; i < mgr->Count(); ++i)
            AddString(IDC_LIST, mgr->GetUser(i)->GetName());
}

void CSysUserPage::UpdateControls()
{
    EnableDlgItem(IDC_LOGIN, !m_pCfg || m_pCfg->m_nWorkMode == 0);
    const bool edit = m_bLogin && CurUserIsAdmin();
    for (int id : {IDC_LIST, IDC_ADD, IDC_MODIFY, IDC_DELETE})
        EnableDlgItem(id, edit);
}

void CSysUserPage::OnEnableUser()
{
    m_bLogin = GetCheck(IDC_LOGIN) == BST_CHECKED;
    if (m_bLogin && CurUserIsAdmin())
        EnsureAdminPassword();
    UpdateControls();
}

bool CSysUserPage::EnsureAdminPassword()
{
    const QUserMgr* mgr = gf_GetUserMgr();
    QUser* admin = mgr ? mgr->AdminWithoutPassword() : nullptr;
    return !admin || CDlgPassword::SetAdminPassword(admin, this);
}

bool CSysUserPage::CanApply()
{
    if (!m_pCfg || !CurUserIsAdmin() || GetCheck(IDC_LOGIN) != BST_CHECKED)
        return true;
    return EnsureAdminPassword();
}

void CSysUserPage::SaveUsers()
{
    if (!gf_SaveUserParamFile())
        MessageBox(gf_Str(QStringLiteral("SAVEUSERFAILED"), QStringLiteral("Failed to save the user file!")),
                   QString(), MB_OK);
}

void CSysUserPage::OnAdd()
{
    QUserMgr* mgr = gf_GetUserMgr();
    if (!mgr)
        return;
    auto user = std::make_unique<QUser>();
    CDlgUserEdit dlg(this);
    dlg.m_pUser = user.get();
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return;
        if (!mgr->FindUser(user->GetName()))
            break;
        if (MessageBox(gf_Str(QStringLiteral("ALREADYHAVETHISUSER"), QStringLiteral("Already have this user")),
                       gf_Str(QStringLiteral("WARN"), QStringLiteral("Warn")), MB_OKCANCEL) != IDOK)
            return;
    }
    mgr->AddUser(user.release());
    FillUserList();
    SaveUsers();
    SetCurSel(IDC_LIST, GetCount(IDC_LIST) - 1);
}

void CSysUserPage::OnDelete()
{
    QUserMgr* mgr = gf_GetUserMgr();
    const int sel = GetCurSel(IDC_LIST);
    if (!mgr || sel < 0 || !mgr->GetUser(sel))
        return;
    if (mgr->GetUser(sel)->IsAdmin())
        return;
    std::unique_ptr<QUser> gone(mgr->RemoveUser(sel));
    FillUserList();
    SaveUsers();
}

void CSysUserPage::OnModify()
{
    QUserMgr* mgr = gf_GetUserMgr();
    const int sel = GetCurSel(IDC_LIST);
    if (!mgr || sel < 0 || !mgr->GetUser(sel))
        return;
    CDlgUserEdit dlg(this);
    dlg.m_pUser = mgr->GetUser(sel);
    dlg.m_bModify = 1;
    if (dlg.DoModal() != IDOK)
        return;
    FillUserList();
    SaveUsers();
    SetCurSel(IDC_LIST, sel);
}

void CSysUserPage::Apply()
{
    if (!m_pCfg || !CurUserIsAdmin())
        return;
    m_pCfg->m_bUserLogin = GetCheck(IDC_LOGIN) == BST_CHECKED;
}
