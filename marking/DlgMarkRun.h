#pragma once

// The modal window of a marking run or red-light preview: a Stop button (or Mark, in the red
// light's continuous mode), a progress bar and a status line. The bar shows how far the board is
// with the part (or with a long axis move); the board tells it while the run waits for it. The
// run itself is CMarkRun; it starts in the first timer tick and closes the window when it ends.
// Stop, Escape and the close box only raise the board's stop request.

#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"
#include "platform/ui/Dialog.h"

class CMarkOwner;

class CDlgMarkRun : public CDialog, public CMarkRunUi
{
    Q_OBJECT
public:
    enum {
        IDD = 219, IDC_STATUS = 1349, IDC_PROGRESS = 1350, IDC_MARK = 1321, IDC_RESET = 17013,
        RUN_TIMER = 10
    };

    explicit CDlgMarkRun(CMarkOwner* owner, QWidget* parent = nullptr);

    // The run's parameters and results (board, mode, counts, clocks, request flags).
    CMarkRun m_run;

    // CMarkRunUi
    void SetStatusText(const QString& text) override;
    int ShowMessage(const QString& text, const QString& caption, unsigned type) override;
    void Sleep(int ms) override;
    void InvalidateView() override;

    // Timer 10 runs the mode once (public so that a test's modal script can tick it).
    void OnTimer(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;
};
