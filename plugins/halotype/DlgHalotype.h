#pragma once

// The ring-marking dialog: the operator's working place for marking a text letter by letter
// around a ring on a rotary axis. While it runs it is the window that owns marking
// (CCmdHalotype) and the board's owner window; its status line is the board's status control.
//
// Start-up reads "custom.ini" (ring distortion on or off, rotation direction, rotary jog in
// angles), the board configuration file (written with defaults when it cannot be read), sets the
// board up with the ring's own correction table (CRingBoard), loads "ring.par" and polls the
// board every 100 ms (CRingPoll). Closing gives the board's owner window back to whoever had it.
// Escape and the close box leave the dialog open; Quit closes it.
//
// The ring's run state (letters, parts, clocks, busy flag, axis roles and start coordinates) lives
// in one CRingMark the dialog owns; its buttons, keys and polled inputs forward to it, and it
// reaches the dialog back through CRingDlgUi. The letter light dialog lights through this
// dialog as its CLetterLightHost.

#include "platform/ui/Dialog.h"
#include "plugins/halotype/DlgLetterLight.h"
#include "plugins/halotype/RingParam.h"
#include "plugins/halotype/RingPoll.h"
#include "plugins/halotype/RingUi.h"

#include <memory>

class CRingDlgUi;
class CRingMark;
class CZelDev;

class CDlgHalotype : public CDialog, public CRingPollClient, public CLetterLightHost
{
    Q_OBJECT
public:
    // The controls the ring operations use are named in RingUi.h (RingCtrl), the others here.
    enum : int
    {
        IDD = 1000,
        IDC_QUIT = 1,   // IDOK
        IDC_LEFT = IDC_RING_LEFT,
        IDC_RIGHT = IDC_RING_RIGHT,
        IDC_SETASSTD = IDC_RING_SETSTD,
        IDC_REFRESH = IDC_RING_REFRESH,
        IDC_ZHOME = IDC_RING_ZHOME,
        IDC_ROTARYHOME = IDC_RING_XHOME,
        IDC_RINGINSIDE = IDC_RING_INSIDE,
        IDC_TRAPEX = 1010,
        IDC_SCANIMAGE = IDC_RING_SCAN,
        IDC_PART_LABEL = 17004,
        IDC_PART = IDC_RING_PART,
        IDC_TOTALPART_LABEL = 17006,
        IDC_TOTALPART = IDC_RING_TOTAL,
        IDC_MARK = IDC_RING_MARK,
        IDC_PARAM = 17010,
        IDC_SELECTED = IDC_RING_SELECTED,
        IDC_RESETPART = 17013,
        IDC_PARTTIME_LABEL = 17015,
        IDC_TOTALTIME_LABEL = 17016,
        IDC_PARTTIME = IDC_RING_PARTTIME,
        IDC_TOTALTIME = IDC_RING_TOTALTIME,
        IDC_STATUS = IDC_RING_STATUS,
        IDC_LIGHT = IDC_RING_LIGHT,
        IDC_ROTARY_LABEL = 17024,
        IDC_Z_LABEL = 17025,
        IDC_ROTARY_POS = IDC_RING_XPOS,
        IDC_AXISSTEP = IDC_RING_STEP,
        IDC_AXISSTEP_LABEL = 17031,
        IDC_AXISSTEP_UNIT = 17034,   // the unit the steps move in
        IDC_Z_POS = IDC_RING_ZPOS,
        IDC_DISTRX = 17033,
        IDC_RING_DIAMETER_UNIT = 17041,
        IDC_RING_DIAMETER = IDC_RING_DIAMETER_EDIT,
        IDC_RING_HEIGHT = IDC_RING_HEIGHT_EDIT,
        IDC_FOCUS_LENGTH_BTN = 17046,
        IDC_FOCUS_LENGTH = IDC_RING_FOCUS_EDIT,
        IDC_FOCUS_LENGTH_UNIT = 17048,
        IDC_BASE_HEIGHT_BTN = 17049,
        IDC_RING_HEIGHT_UNIT = 17050,
        IDC_BASE_HEIGHT = IDC_RING_BASE_EDIT,
        IDC_BASE_HEIGHT_UNIT = 17052,
        IDC_DISTRX_VALUE = 17053,
        IDC_TRAPEX_VALUE = 17054,
        IDC_DISTRY = 17055,
        IDC_DISTRY_VALUE = 17056,
        IDC_DISTX_LABEL = 17057,
        IDC_DISTY_LABEL = 17058,
        IDC_ZUP = IDC_RING_ZUP,
        IDC_RING_L = IDC_RING_L_EDIT,
        IDC_ZDOWN = IDC_RING_ZDOWN,
        IDC_RING_L_UNIT = 17066,
        IDC_RING_ANGLE = IDC_RING_ANGLE_EDIT,
        IDC_RING_ANGLE_UNIT = 17069,
        TIMER_POLL = 10,
    };
    // The controls that ENABLEDISTOR=0 hides.
    static constexpr int DISTORTION_CTRLS[] = {IDC_DISTX_LABEL, IDC_DISTRX, IDC_DISTRX_VALUE, IDC_DISTY_LABEL,
                                               IDC_DISTRY, IDC_DISTRY_VALUE, IDC_TRAPEX, IDC_TRAPEX_VALUE};

    explicit CDlgHalotype(QWidget* parent = nullptr);
    ~CDlgHalotype() override;

    CZelDev* m_pDev = nullptr;
    CRingParam m_param;

    int m_bEnableDistortion = 1;      // custom.ini [HALOTYPE] ENABLEDISTOR

    // Letter-by-letter marking, light, jogs, edits and scan; the run's state.
    std::unique_ptr<CRingDlgUi> m_pRingUi;
    std::unique_ptr<CRingMark> m_pRing;

    void LoadRingParam(QStringList* refused = nullptr);
    // Writes the geometry and moves the host's work area; a failed write is reported.
    void SaveRingParam();
    // Asks for one distortion addition (0 DISTRX, 1 DISTRY, 2 TRAPEX); Cancel changes nothing.
    void OnDistortion(int which);

    // Sets the board up again (the ring's own set-up or the board library's) and derives the axis
    // roles. A failed set-up is shown; its code is returned.
    int ApplyBoardSetup();
    // Board parameters (behind the device-parameter right and the parameter password).
    void OnParam();
    void ShowAxisPositions();
    void ReadRotaryParam();
    void ShowPartTime() override;
    void ShowTotalTime();
    void ShowStatus(const QString& text) override;
    void OnResetPart();
    // Mark, Light and the polled inputs.
    void OnMark();
    void OnLight();
    // One tick of the 100 ms poll.
    void Poll() { m_poll.Tick(m_pDev, *this); }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool PreTranslateMessage(int id, QKeyEvent* key) override;

    // CRingPollClient
    bool IsMarkWindow() const override;
    bool IsRunBusy() const override;
    void OnStartInput() override { OnMark(); }
    void OnLightInput() override { OnLight(); }

    // CLetterLightHost: the letters of the ring's list, lit through the light form of MarkLetter.
    CZelDev* GetLightDev() override { return m_pDev; }
    int GetLetterCount() override;
    int LightLetter(int i) override;

private:
    void ReadCustomIni();
    void FillStepCombo();
    void RunLetterLight();
    void ShowDistortion();

    // The work area is the unrolled ring once a ring value is saved, and stays so after Quit:
    // what the operator draws in the view is laid out on the ring.
    void RedrawWorkArea();

    CRingPoll m_poll;
    QWidget* m_pPrevOwner = nullptr;
};
