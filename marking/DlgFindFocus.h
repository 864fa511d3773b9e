#pragma once

// The "Focus" dialog: the operator jogs the Z axis by a step (Z+, Z-, the Up and Down keys)
// while a worker thread keeps the laser marking a circle of radius 2 around the field's centre
// with pen 0, until the head is in focus. At most one worker runs: every start stops the
// previous one, every move stops it before the axis moves and starts it again afterwards, and
// StopLaserThread returns only when the worker has ended (also right after a start) and the
// board's list is aborted, so no circle waits on the board for the next job. The worker ends
// when the board refuses a list command, normally because the stop request was raised.
// The caption shows how far the axis moved since the dialog opened. The dialog is the board's
// owner window while it is open. A worker that cannot be started is told ("CreateMarkThread
// Failed!") and the dialog goes on: the laser stays switched on, and the next move tries again.

#include "platform/ui/Dialog.h"

#include <atomic>
#include <functional>
#include <thread>

class CMarkOwner;
class CZelDev;
struct MarkParam;

class CDlgFindFocus : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 416, IDC_ZUP = 3182, IDC_ZDOWN = 3183, IDC_STEPLABEL = 3184, IDC_STEP = 3185,
           IDC_LASER = 3392 };
    static constexpr double CIRCLE_RADIUS = 2.0;

    // owner: receives ShowZ after every move (may be null).
    explicit CDlgFindFocus(CMarkOwner* owner, QWidget* parent = nullptr);
    ~CDlgFindFocus() override;

    CZelDev* m_pZelDev = nullptr;
    double m_dStep = 0.01;
    int m_nZAxis = -1;

    void OnZUp();
    void OnZDown();
    void MoveZ(double distance);
    void OnLaserOnOff();
    void StartLaserThread();
    void StopLaserThread();
    bool IsLaserOn() const { return m_nLaserOn != 0; }
    double GetStartPos() const { return m_dStartPos; }

    // Process-wide: workers that run now, the most that ever ran at once, and the starts so far.
    static int GetWorkersRunning() { return s_nWorkersRunning.load(); }
    static int GetWorkersPeak() { return s_nWorkersPeak.load(); }
    static int GetWorkerStarts() { return s_nWorkerStarts.load(); }
    // How the worker thread is started: by default a std::thread running the job. A test puts
    // one in that fails as the platform does (std::system_error); null restores the default.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;
    static void SetThreadStarter(ThreadStarter starter);

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;

private:
    static void LaserCircleThreadProc(CZelDev* dev, MarkParam param);

    CMarkOwner* m_pOwner;
    int m_nLaserOn = 0;
    double m_dStartPos = 0.0;
    std::thread m_worker;
    static std::atomic<int> s_nWorkersRunning;
    static std::atomic<int> s_nWorkersPeak;
    static std::atomic<int> s_nMoving;
    static std::atomic<int> s_nWorkerStarts;
    static ThreadStarter s_threadStarter;
};
