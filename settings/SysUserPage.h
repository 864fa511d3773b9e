#pragma once

// User manager page: the login switch and the user list. Adding, deleting and modifying a user
// rewrite the user file at once (a failed write is reported), so they outlast a Cancel; the login
// switch reaches the record only through Apply, and only for an administrator; switching it on
// while no administrator has a password asks for one at once.

#include "settings/SysPage.h"

class CSysUserPage : public CSysPage
{
public:
    enum {
        IDD = 15020, IDC_LOGIN = 3151, IDC_USER_LABEL = 3150, IDC_LIST = 3149,
        IDC_ADD = 1307, IDC_MODIFY = 3152, IDC_DELETE = 3068,
    };
    CSysUserPage();
    void Apply() override;
    // With login ticked by an administrator, an administrator's password must exist: it is asked
    // for when missing, and OK is refused until it is set.
    bool CanApply() override;

    void FillUserList();
    void UpdateControls();
    void OnEnableUser();
    void OnAdd();
    void OnDelete();
    void OnModify();

protected:
    bool OnInitDialog() override;

private:
    void SaveUsers();
    // True when login can be switched on: an administrator has a password, or the operator set one now.
    bool EnsureAdminPassword();

    int m_bLogin = 0;
};
