#pragma once

// A name with a password typed twice. Start-up opens it when login is on and no administrator
// has a password yet; there the password may not be empty.

#include "platform/ui/Dialog.h"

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

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
