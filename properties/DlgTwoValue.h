#pragma once

// Asks for two values (template 406), each with a label and a unit text right of its edit. The
// caller sets the seven strings, runs DoModal and after IDOK reads the two values back exactly as
// typed: not checked, empty ones included. Cancel leaves them as they were.
//
// Kept whole although no window of the program opens it.

#include "platform/ui/Dialog.h"

class CDlgTwoValue : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 406, IDC_LABEL1 = 3364, IDC_VALUE1 = 3365, IDC_UNIT1 = 1251,
        IDC_LABEL2 = 3366, IDC_VALUE2 = 3367, IDC_UNIT2 = 1252,
    };

    explicit CDlgTwoValue(QWidget* parent = nullptr);

    QString m_strCaption;
    QString m_strLabel1;
    QString m_strLabel2;
    QString m_strUnit1;
    QString m_strUnit2;
    QString m_strValue1;
    QString m_strValue2;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
