#pragma once

// The pick tool's navigation panel: twelve icon buttons that send the pick tool's control codes
// 4097 to 4108 through the command manager and follow its enable state.

#include "tools/NavIconStrip.h"

class CCmdUI;

class CNavPickDlg : public CNavIconStrip
{
    Q_OBJECT

public:
    enum { IDD = 171 };

    // One button: control id, icon resource, the n asked of "PICK" and the control code sent.
    struct ButtonDef
    {
        int id;
        int icon;
        int enableSubCmd;
        int ctrlCode;
    };
    static constexpr int BUTTON_COUNT = 12;
    static const ButtonDef BUTTONS[BUTTON_COUNT];

    explicit CNavPickDlg(QWidget* parent = nullptr);
    ~CNavPickDlg() override;

    // The update handler of the button with that control id: enables it by the pick tool's
    // IsEnable; without a command manager it sets nothing. False for another id.
    bool OnUpdateCmdUI(CCmdUI* pCmdUI) const;

protected:
    void InitNavCtrls() override;
    bool UpdateButton(CCmdUI* pCmdUI) const override { return OnUpdateCmdUI(pCmdUI); }
};
