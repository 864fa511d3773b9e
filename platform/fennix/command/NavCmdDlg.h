#pragma once

// The base of the navigation panels: a bar of id-addressed controls that the command manager
// shows while its command runs (CCmdMgr::CmdAttachNavWindow) and hides otherwise.

#include "platform/ui/DialogBar.h"

class CNavCmdDlg : public CDialogBar
{
    Q_OBJECT

public:
    explicit CNavCmdDlg(int idd = 0, QWidget* parent = nullptr);
    ~CNavCmdDlg() override;

    using CDialogBar::Create;
    // Creates the panel inside parent (OnInitDialog, then InitNavCtrls). The template is the one
    // the panel was constructed with and the style belongs to the parent's layout, so both are
    // only kept for the caller's sake. False when the panel already exists.
    virtual bool Create(QWidget* parent, int nIDTemplate, unsigned nStyle, int nBarId);

    int GetBarId() const { return m_nBarId; }

protected:
    // Sets up the controls' icons and looks once the window exists.
    virtual void InitNavCtrls() {}

private:
    int m_nBarId = 0;
};
