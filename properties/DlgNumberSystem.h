#pragma once

// A user-defined number system: how many digits (2 to 64) and the text of each digit, digit 0
// first. OK refuses two equal digits (exact comparison) with "%d same as %d!".

#include "platform/ui/Dialog.h"

class CDlgNumberSystem : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 15012, IDC_MAXNUMBER = 3113, IDC_MAXSHOW = 3114, IDC_DIGITS = 3112 };
    enum { MAX_DIGITS = 64 };
    explicit CDlgNumberSystem(QWidget* parent = nullptr);

    int m_nMaxNumber = 16;
    QString m_strDigits[MAX_DIGITS];

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillList();
    void OnSetMax();
    void OnEditDigit();
};
