#pragma once

// The resort command's navigation panel: re-sort the marking order by rows (control code 4097)
// or by columns (4098), and "Reverse". A button first takes the check box's state into
// m_bReverseOrder, then sends its code to the running command; the buttons are enabled by the
// command's update handler.

#include "platform/fennix/command/NavCmdDlg.h"

class CCmdUI;

class CNavResortDlg : public CNavCmdDlg
{
    Q_OBJECT

public:
    enum { IDD = 15027, IDC_BYROW = 3281, IDC_BYCOLUMN = 3282, IDC_REVERSE = 5044 };
    static constexpr int CODE_BYROW = 4097;
    static constexpr int CODE_BYCOLUMN = 4098;

    explicit CNavResortDlg(QWidget* parent = nullptr);

    // The update pass: each button takes the state the running command gives its code.
    void UpdateDialogControls();

    int m_bReverseOrder = 0;

protected:
    void InitNavCtrls() override;

private:
    void OnButton(int code);
};
