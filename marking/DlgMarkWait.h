#pragma once

// Waits for the marking lock that another program (or the plug-in) holds: polls it and ends
// with IDOK once it is taken, or IDCANCEL when the operator gives up. The program stays
// responsive meanwhile.

#include "platform/ui/Dialog.h"

class CMarkMutex;

class CDlgMarkWait : public CDialog
{
    Q_OBJECT
public:
    enum { IDC_TEXT = 1001, POLL_TIMER = 1, POLL_MS = 50 };

    explicit CDlgMarkWait(CMarkMutex* mutex, QWidget* parent = nullptr);

    // One poll (public so that a test's modal script can tick it).
    void OnTimer(int id) override;

protected:
    bool OnInitDialog() override;

private:
    CMarkMutex* m_pMutex;
};
