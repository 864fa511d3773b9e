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

#include <memory>

class CRingDlgUi;
class CRingMark;
class CZelDev;

class CDlgHalotype : public CDialog, public CRingPollClient, public CLetterLightHost
{
    Q_OBJECT
public:
    enum : int
    {
        IDD = 1000,
        IDC_QUIT = 1,   // IDOK
        IDC_LEFT = 1000,
        IDC_RIGHT = 1001,
        IDC_SETASSTD = 1005,
        IDC_REFRESH = 1006,
        IDC_ZHOME = 1007,
        IDC_ROTARYHOME = 1008,
        IDC_RINGINSIDE = 1009,
        IDC_TRAPEX = 1010,
        IDC_SCANIMAGE = 1011,
        IDC_PART_LABEL = 17004,
        IDC_PART = 17005,
        IDC_TOTALPART_LABEL = 17006,
        IDC_TOTALPART = 17007,
        IDC_MARK = 17009,
        IDC_PARAM = 17010,
        IDC_SELECTED = 17012,
        IDC_RESETPART = 17013,
        IDC_PARTTIME_LABEL = 17015,
        IDC_TOTALTIME_LABEL = 17016,
        IDC_PARTTIME = 17019,
        IDC_TOTALTIME = 17020,
        IDC_STATUS = 17021,
        IDC_LIGHT = 17023,
        IDC_ROTARY_LABEL = 17024,
        IDC_Z_LABEL = 17025,
        IDC_ROTARY_POS = 17029,
        IDC_AXISSTEP = 17030,
        IDC_AXISSTEP_LABEL = 17031,
        IDC_Z_POS = 17032,
        IDC_DISTRX = 17033,
        IDC_RING_DIAMETER_UNIT = 17041,
        IDC_RING_DIAMETER = 17042,
        IDC_RING_DIAMETER_BTN = 17043,
        IDC_RING_HEIGHT_BTN = 17044,
        IDC_RING_HEIGHT = 17045,
        IDC_FOCUS_LENGTH_BTN = 17046,
        IDC_FOCUS_LENGTH = 17047,
        IDC_FOCUS_LENGTH_UNIT = 17048,
        IDC_BASE_HEIGHT_BTN = 17049,
        IDC_RING_HEIGHT_UNIT = 17050,
        IDC_BASE_HEIGHT = 17051,
        IDC_BASE_HEIGHT_UNIT = 17052,
        IDC_DISTRX_VALUE = 17053,
        IDC_TRAPEX_VALUE = 17054,
        IDC_DISTRY = 17055,
        IDC_DISTRY_VALUE = 17056,
        IDC_DISTX_LABEL = 17057,
        IDC_DISTY_LABEL = 17058,
        IDC_ZUP = 17059,
        IDC_RING_L_BTN = 17060,
        IDC_RING_L = 17061,
        IDC_ZDOWN = 17065,
        IDC_RING_L_UNIT = 17066,
        IDC_RING_ANGLE_BTN = 17067,
        IDC_RING_ANGLE = 17068,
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

    void LoadRingParam();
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
    void OnGeometryEdited(int id);
    void ShowDistortion();

    CRingPoll m_poll;
    QWidget* m_pPrevOwner = nullptr;
};
