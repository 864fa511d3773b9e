#pragma once

// A name with a password typed twice. Opened when login is on (at start-up, or switched on in
// the user page) and no administrator has a password yet; there the password may not be empty.

#include "platform/ui/Dialog.h"

class QUser;

class CDlgPassword : public CDialog
{
public:
    enum {
        IDD = 344, IDC_NAME_LABEL = 1004, IDC_NAME = 1005, IDC_PWD_LABEL = 3153, IDC_PWD = 3155,
        IDC_CONFIRM_LABEL = 3154, IDC_CONFIRM = 1054,
    };
    explicit CDlgPassword(QWidget* parent = nullptr);

    QString m_strPassword;
    QString m_strConfirm;
    QString m_strName;
    int m_bNameEditable = 0;
    int m_bPasswordRequired = 0;   // an empty password is refused

    // Tells the operator that user (an administrator) has no password, asks for one and sets it
    // (hashed) and saves the user file, reporting a failed save. False when the operator cancels.
    static bool SetAdminPassword(QUser* user, QWidget* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
