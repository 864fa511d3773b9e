#pragma once

// The node tool's navigation panel: fourteen icon buttons that send the node operation codes
// 4097 to 4110 through the command manager and are enabled by the running command's update
// handler (the node tool's enable mask). The fourteenth button is never shown.

#include "tools/NavIconStrip.h"

class CCmdUI;

class CNavNodeDlg : public CNavIconStrip
{
    Q_OBJECT

public:
    enum { IDD = 2031, ID_HIDDEN = 1244 };

    // One button: control id, icon resource and the control code it sends.
    struct ButtonDef
    {
        int id;
        int icon;
        int ctrlCode;
    };
    static constexpr int BUTTON_COUNT = 14;
    static const ButtonDef BUTTONS[BUTTON_COUNT];

    explicit CNavNodeDlg(QWidget* parent = nullptr);
    ~CNavNodeDlg() override;

    // The update handler of a button: the running command enables it or not. False for another
    // id; without a command manager the state is left as it is.
    bool OnUpdateNodeButton(CCmdUI* pCmdUI) const;

protected:
    void InitNavCtrls() override;
    bool UpdateButton(CCmdUI* pCmdUI) const override { return OnUpdateNodeButton(pCmdUI); }
};
