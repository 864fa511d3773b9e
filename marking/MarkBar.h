#pragma once

// The mark bar: docked at the bottom of the main frame, it carries Mark, Light, Param, Power and
// the part counter and serves the function keys. It owns the marking board from start-up to
// shut-down and follows it over USB through a CMarkBarBoard, and polls the board's inputs every
// 100 ms through a CMarkBarPoller; the member functions of both pieces stay callable here.
// It is also the common base of the Z bar (CMarkZBar): the protected virtual operations below
// are the points where the two bars differ; everything else is shared.

#include "marking/MarkBarBoard.h"
#include "marking/MarkBarBoardClient.h"
#include "marking/MarkBarPollClient.h"
#include "marking/MarkOwner.h"
#include "platform/ui/DialogBar.h"
#include "platform/zel1/UsbMonitor.h"

#include <QString>
#include <QStringList>

#include <memory>

class CMakeClock;
class CMarkBarKeyFilter;
class CMarkBarPoller;
class CMarkMutex;
class CMarkRun;
class CZelDev;
struct MarkParam;
struct ZelCfg;

class CMarkBar : public CDialogBar, public CMarkOwner, public CMarkBarBoardClient,
                 public CMarkBarPollClient, public CZelUsbReceiver
{
    Q_OBJECT
public:
    enum {
        IDD = 136, BAR_ID = 40007,
        IDC_LIGHT = 17023, IDC_MARK = 1321, IDC_CONTINUOUS = 17008, IDC_SELECTED = 17012,
        IDC_PARTLABEL = 17009, IDC_TOTALLABEL = 17006, IDC_PARTCOUNT = 17005, IDC_TOTAL = 17007,
        IDC_RESETCOUNT = 17013, IDC_POWER = 3062, IDC_PARAM = 17010, IDC_PARTTIME = 17019,
        IDC_TOTALTIME = 17020, IDC_SHOWCONTOUR = 3325, IDC_REDCONTINUE = 3326, IDC_DYNFOCUS = 3158,
        IDC_LAMP = 3320, IDC_CAMERA = 3354,
        // The saves of runs that fail (hidden while every save works).
        IDC_SAVEERROR = 17099,
        // Commands the keys post that this bar leaves alone.
        IDC_F4 = 3163, IDC_F5 = 3164, IDC_F6 = 3322, IDC_F7 = 3323, IDC_CTRLUP = 3182,
        IDC_CTRLDOWN = 3183,
        POLL_TIMER = 111, POLL_MS = 100, CENTRE_WAIT_MS = CMarkBarBoard::CENTRE_WAIT_MS,
    };

    // idd: the bar's template (the Z bar has its own).
    explicit CMarkBar(QWidget* parent = nullptr, int idd = IDD);
    ~CMarkBar() override;

    // The board start-up (queued from the bar's creation).
    void OnStartMessage();
    using CDialogBar::Create;
    void Create();

    // Hot-plug (the USB monitor's notices).
    void OnZelUsbMessage(int msg, int index) override;
    int OnZelArrived();
    int OnZelRemoved();

    // Commands.
    void OnMark() override;
    void OnLight() override;
    void OnParam();
    void OnPower();
    void OnResetCount();
    void OnShowContour();
    void OnRedContinue();
    void OnCamera();
    // A check box toggled as the operator would (its member follows at the next UpdateData).
    void ToggleCheck(int id);
    // A command as it arrives from a key or the bar itself: only when its enabling rule allows it.
    virtual void OnCommandId(int id);
    void PostCommand(int id);
    virtual bool IsCommandEnabled(int id) const;
    // Ctrl+Up and Ctrl+Down are keys of the bar (they jog an axis).
    virtual bool TakesAxisKeys() const { return false; }

    // Polling (timer 111).
    void OnTimer(int id) override;

    // Outputs and displays.
    void SetPowerOutput(int state);
    void UpdatePowerButton();
    void UpdateLaserLamp() override;
    // As CMarkBarBoard's.
    int JumpToCentre(int waitMs = CENTRE_WAIT_MS);
    void SetRedPointer(int on, int prepare);
    void ApplyUsePenM();
    static void ApplyUsePenM(MarkParam& p, double m1, double m2, double m3);
    // "hh:mm:ss.mmm", as the time labels show it.
    static QString FormatTime(int h, int m, int s, int ms);

    // CMarkOwner
    int GetPartCount() const override { return m_nPartCount; }
    void SetPartCount(int count) override { m_nPartCount = count; }
    void SetPartSaves(CPartSaves* saves) override { m_pPartSaves = saves; }
    void ShowPartCount() override;
    void ShowPartTime() override;
    void ShowTotalTime() override;

    QString GetZelCfgPath() const;
    CZelDev* GetZelDev() const;
    bool IsBusy() const { return m_bBusy != 0; }
    // Before the main window closes: the fields are read and the settings of those that hold
    // a valid value are kept; false, with the refusal told while the window stands, when one
    // is out of range.
    bool QueryClose();
    int GetPowerState() const { return m_nPowerState; }
    int GetPowerOffState() const;
    int GetLampState() const { return m_nLampState; }
    // True when start-up ran to its end (timer, hook and USB notices are on).
    bool IsStarted() const { return m_bStarted; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // TOTALNUM, CONTMODE and SELECTMODE into "Custom.ini"; false when it cannot be written.
    bool SaveSettings() const;

    // ---- where the Z bar differs ----
    // False while the head's axis keeps Mark and Light back.
    virtual bool CanRun() const { return true; }
    // Asked after Mark's checks and before it takes the bar busy; false cancels the Mark.
    virtual bool BeforeMark() { return true; }
    // Axis data of a run.
    virtual void InitRunAxis(CMarkRun& run) const { (void)run; }
    // First argument of the board configuration dialog.
    virtual int CfgDialogFlags() const { return 0; }
    // Two signals on one output, in an accepted board configuration.
    virtual bool OutputsConflict(const ZelCfg& cfg) const;
    // After an accepted board configuration was applied.
    virtual void AfterParamAccepted() {}
    // The plain bar's own start-up steps: board clock into the clocks, dynamic focus, start
    // frequency.
    virtual bool PlainStartUp() const { return true; }
    // The end of start-up, before the commands are enabled.
    virtual void CreateExtra() {}

    // Hands the bar's clocks, counts and switches to a run of the given mode on dev.
    void InitRun(CMarkRun& run, int mode, CZelDev* dev) const;
    // Busy off; an arrival that came during the run is handled now.
    void EndBusy();
    // After a run that changed the document in place (dev's document-changed flag): the
    // document is modified and the undo history emptied.
    void ForgetStepsAfterRun(CZelDev* dev);
    // CMarkBarBoardClient (UpdateControls serves the polling too)
    int Message(const QString& key, const QString& text) override;
    void BoardArrived() override;
    // The pen panel shows the rows of the board now current.
    void RefreshPenPanel();
    void BoardRemoved() override;
    void UpdateControls() override;
    // CMarkBarPollClient
    void OnPowerOffInput() override;

    bool UserHasMarkRight() const;
    bool UserHasDevParamRight() const;
    bool LockMarkMutex();
    void UnlockMarkMutex();
    // "Save File Error" and the files, one a line.
    void ShowSaveError(const QString& path);
    // A save of the document after a part or of the board settings after a run failed: told on
    // the bar and the status bar, once until it works again.
    void SaveFailed(const QString& path, bool changedOnDisk = false);
    void SaveWorked(const QString& path);
    void ShowFailingSaves();
    void RepaintView();

    std::unique_ptr<CMarkBarBoard> m_pBoard;
    std::unique_ptr<CMarkBarPoller> m_pPoller;
    CMakeClock* m_pPartClock = nullptr;
    CMakeClock* m_pTotalClock = nullptr;
    int m_nPowerState = 0;
    int m_bBusy = 0;
    int m_nLampState = 0;
    int m_nPartCount = 0;
    // A run's saves after each part (null outside one).
    CPartSaves* m_pPartSaves = nullptr;
    int m_nTotal = 0;
    int m_nContinuous = 0;
    int m_nSelectOnly = 0;
    int m_nLongText = 0;
    int m_nUsePenM = 0;
    double m_dM1 = 1.0;
    double m_dM2 = 1.0;
    double m_dM3 = 2.0;
    bool m_bStarted = false;
    // Saves of runs that failed and have not worked since (told once).
    QStringList m_failingSaves;
    // Of those, the files another program changed since: not written over.
    QStringList m_changedSaves;
    std::unique_ptr<CMarkBarKeyFilter> m_pKeyFilter;
    std::unique_ptr<CMarkMutex> m_pOwnMutex;   // the mutex this bar made and registered
    QStringList m_unsavedAtExit;   // files the shut-down could not write, reported once
};
