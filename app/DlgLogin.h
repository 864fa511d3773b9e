#pragma once

#include "platform/ui/Dialog.h"

// The login at start-up: the operator picks a user of the user manager and types the password.
// A right password makes that user current (IDOK); wrong ones count against an allowance of three
// for the whole program run, after which the dialog ends as cancelled. A user without a password
// cannot log in: the dialog says how to give it one and keeps the try.
class CDlgLogin : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 345, IDC_USER = 3111, IDC_PASSWORD = 3156, IDC_USER_LABEL = 3150,
           IDC_PASSWORD_LABEL = 3153 };
    static constexpr int MAX_TRIES = 3;

    explicit CDlgLogin(QWidget* parent = nullptr);

    // Tries left in this program run.
    static int GetTriesLeft() { return s_nTriesLeft; }
    // Gives back the whole allowance (each test is a new program run).
    static void ResetTries() { s_nTriesLeft = MAX_TRIES; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    static int s_nTriesLeft;
};
