#pragma once

// The dialog base. A dialog builds its controls in its constructor (CCtrlHost helpers in Qt
// layouts), fills them in OnInitDialog and reads them in OnOK:
//
//   class CDlgCount : public CDialog
//   {
//   public:
//       explicit CDlgCount(QWidget* parent = nullptr);
//       int m_nCount = 1;
//   protected:
//       bool OnInitDialog() override;  // CDialog::OnInitDialog() first: members -> controls
//       void DoDataExchange(CDataExchange* pDX) override;
//   };
//
// Enter means IDOK (or the focused push button), Escape and closing mean IDCANCEL; both arrive as
// commands, so OnOK / OnCancel or a handler registered for IDOK / IDCANCEL decides.

#include "platform/ui/CtrlHost.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>

class CDialog : public QDialog, public CCtrlHost
{
    Q_OBJECT

public:
    explicit CDialog(int idd = 0, QWidget* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally - or, in tests, the next modal script in place of its event loop -
    // and returns how it ended: IDOK, IDCANCEL or the code given to EndDialog. OnInitDialog runs
    // before, OnDestroy after; a dialog run again is initialised again.
    int DoModal();
    // Modeless: a window owned by parent, or with child set a panel or page inside parent. Runs
    // OnInitDialog; the caller shows it (ShowWindow(SW_SHOW)) and ends it with DestroyWindow.
    // False when it already exists.
    bool Create(QWidget* parent, bool child = false);
    // Ends the modal run with result; a modeless dialog is hidden.
    void EndDialog(int result);

    // Qt's ends of a dialog, routed as the commands IDOK and IDCANCEL.
    void accept() override;
    void reject() override;

protected:
    // UpdateData(true), then EndDialog(IDOK) when no value was refused.
    virtual void OnOK();
    virtual void OnCancel();
    // The base runs registered handlers, then IDOK -> OnOK and IDCANCEL -> OnCancel.
    bool OnCommand(int id, int code) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};
