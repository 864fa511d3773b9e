#pragma once

// What the ring operations need from their window: texts of controls by id, message boxes, the
// one-value input, the board set-up, the ring file, pauses that keep events flowing and the
// letter light dialog. The ring dialog answers through CRingDlgUi; tests record the calls.

#include <QString>

class CDialog;
class CMarkMutex;

// Ids of the ring dialog's controls that the ring operations use.
enum RingCtrl : int
{
    IDC_RING_PART = 17005,
    IDC_RING_TOTAL = 17007,
    IDC_RING_MARK = 17009,
    IDC_RING_SELECTED = 17012,
    IDC_RING_PARTTIME = 17019,
    IDC_RING_TOTALTIME = 17020,
    IDC_RING_STATUS = 17021,
    IDC_RING_LIGHT = 17023,
    IDC_RING_XPOS = 17029,
    IDC_RING_STEP = 17030,
    IDC_RING_ZPOS = 17032,
    IDC_RING_LEFT = 1000,
    IDC_RING_RIGHT = 1001,
    IDC_RING_SETSTD = 1005,
    IDC_RING_REFRESH = 1006,
    IDC_RING_ZHOME = 1007,
    IDC_RING_XHOME = 1008,
    IDC_RING_INSIDE = 1009,
    IDC_RING_SCAN = 1011,
    IDC_RING_ZUP = 17059,
    IDC_RING_ZDOWN = 17065,
    // The geometry: buttons that ask for a value, and the edits showing it.
    IDC_RING_DIAMETER_BTN = 17043,
    IDC_RING_HEIGHT_BTN = 17044,
    IDC_RING_L_BTN = 17060,
    IDC_RING_ANGLE_BTN = 17067,
    IDC_RING_DIAMETER_EDIT = 17042,
    IDC_RING_HEIGHT_EDIT = 17045,
    IDC_RING_FOCUS_EDIT = 17047,
    IDC_RING_BASE_EDIT = 17051,
    IDC_RING_L_EDIT = 17061,
    IDC_RING_ANGLE_EDIT = 17068,
};

class CRingUi
{
public:
    virtual ~CRingUi() = default;

    // Text of a static or an edit of the ring dialog.
    virtual void SetText(int id, const QString& text) = 0;
    // Check boxes and the step combo box of the ring dialog.
    virtual int GetCheck(int id) = 0;
    virtual int GetCurSel(int id) = 0;
    virtual int GetCount(int id) = 0;
    virtual void SetCurSel(int id, int index) = 0;
    // A message box (MB_ flags); returns the button's result.
    virtual int Box(const QString& text, const QString& caption, unsigned type) = 0;
    // One number typed by the operator, shown as text, with the ring dialog as the active window
    // meanwhile: IDOK with value set (every digit kept when the text is left as shown; else the
    // number typed, gf_DlgInputNumber), else IDCANCEL.
    virtual int InputNumber(double& value, const QString& text, const QString& caption, const QString& label,
                            const QString& note) = 0;
    // Initialises the board from its configuration and derives the axis roles again.
    virtual void ApplyBoardSetup() = 0;
    // Writes the board configuration to its file.
    virtual void SaveBoardCfg() = 0;
    // Writes ring.par and lets the host's work area follow the ring.
    virtual void SaveRingParam() = 0;
    // Reads (true) or shows (false) the dialog's fields: parts, total, "Mark Selected".
    virtual void UpdateData(bool save) = 0;
    // Waits ms milliseconds in slices, letting events through.
    virtual void Sleep(int ms) = 0;
    // Handles the pending events; true when one of them was a key press (which is dropped).
    virtual bool PumpMessages() = 0;
    // Waits for the marking lock another program holds; false when the operator gave up.
    virtual bool WaitMarkMutex(CMarkMutex* mutex) = 0;
    // Runs the letter light dialog modally.
    virtual void RunLetterLightDialog() = 0;
};
