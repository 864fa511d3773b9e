#pragma once

// Edits one user's name, password and rights. The password fields open empty: left untouched,
// the user keeps the password it has (a new user: the empty one); typed, both must match. The
// typed text lives only in the edits while the dialog object does, so a reopened run shows it.

#include "platform/ui/Dialog.h"

class QUser;

class CDlgUserEdit : public CDialog
{
public:
    enum {
        IDD = 414, IDC_NAME_LABEL = 1350, IDC_NAME = 1053, IDC_PWD_LABEL = 1351, IDC_PWD = 1074,
        IDC_CONFIRM_LABEL = 1352, IDC_CONFIRM = 1088, IDC_RIGHT_FIRST = 1130,
    };
    explicit CDlgUserEdit(QWidget* parent = nullptr);

    QUser* m_pUser = nullptr;   // not owned
    int m_bModify = 0;          // the name cannot be changed

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool m_bFilling = false;
    bool m_bPwdTouched = false;
};
