#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

// Asks the operator for one line of text: a caption, a label above the edit and a note below it
// (label and note hidden while empty). The edit starts with the caller's value.
class CDlgInputText : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 3100, IDC_VALUE = 3101, IDC_LABEL = 3102, IDC_NOTE = 3103 };

    CDlgInputText(const QString& caption, const QString& label, const QString& note,
                 QWidget* parent = nullptr);

    QString m_strValue;
    // With m_bNumber the edit shows m_strValue as the face of m_dNumber, and OK reads the number
    // back by the kit's rule (CCtrlHost::GetDlgItemNumber): left as shown, it keeps every digit.
    bool m_bNumber = false;
    double m_dNumber = 0.0;
    bool m_bWholeNumber = false;   // after OK: the text is a number and nothing else

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QString m_strCaption;
    QString m_strLabel;
    QString m_strNote;
};

// Shows the dialog with value in the edit; on IDOK value holds what was typed. Returns IDOK or
// IDCANCEL.
int gf_DlgInputOne(QString& value, const QString& caption, const QString& label,
                   const QString& note);
// The same for a number: text is how value is shown. On IDOK value holds the number the edit
// gives (every digit when the text was left as shown), text what it holds, and wholeNumber
// (optional) whether that is a number and nothing else.
int gf_DlgInputNumber(double& value, QString& text, const QString& caption, const QString& label,
                      const QString& note, bool* wholeNumber = nullptr);
