#pragma once

// The larger text dialog (template 412) that a double click on the page's text edit opens: one
// multi-line edit that fills the dialog, OK and Cancel centred below it. The caller sets
// m_strText before DoModal and reads it after IDOK; Cancel leaves it as it was.

#include "platform/ui/Dialog.h"

class CDlgEditText : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 412;
    enum { IDC_TEXT = 1430 };

    explicit CDlgEditText(QWidget* parent = nullptr);

    QString m_strText;

    // Places the edit and the buttons in the client area: a margin of half a button height
    // around the edit, the buttons side by side about the middle, one button height apart.
    void RecalcLayout();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void resizeEvent(QResizeEvent* event) override;
};
