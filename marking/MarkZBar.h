#pragma once

// The mark bar of a head on a motor Z axis. It is the ordinary bar (CMarkBar: board life,
// hot-plug, Mark, Light, Param, polling, keys, counters) with these differences: the board
// configuration is applied with InitZel (1, 1); Mark and Light wait for a Z axis that exists to
// be homed, and every run moves the axis to Base Height - (Part Height + entity Z +
// Z Adjustment) - Focus Length; no pen factors ("UsePenM.ini") and no long-text switch; the
// start input is never read from the board's latch; and two more input ports jog the axis.
//
// On top it keeps the Z axis (the board axis of kind 2 that is enabled, axis 1 winning over 0;
// -1 none), its jog step and homing, and the four Z values in "MarkZ.par" of the plug-in
// folder, held in the configuration's unit. Focus finding: the focus dialog (CDlgFindFocus)
// derives Focus Length from the position the operator found; a height sensor on a serial port
// ([AUTOFOCUSPORT] of custom.ini) sets Part Height from one reading through two calibration
// points (old method) or by moving the axis until the sensor reads its zero value (new method).
// Every search step is bounded by the axis range, so a search always ends.
//
// A live switch of the length unit reaches the bar as the unit notice of the entity windows: the
// values and the step are converted once, and "MarkZ.par" is written in the new unit. The field
// of the axis position follows the axis on the poll, also when something else moved it.

#include "marking/MarkBar.h"
#include "platform/fennix/model/EntityWnd.h"

#include <QByteArray>

#include <memory>

class CQComByte;
class CSimHeightSensor;

class CMarkZBar : public CMarkBar, public CEntityWnd
{
    Q_OBJECT
public:
    enum {
        IDD = 15024,
        IDC_ZUP = 3182, IDC_ZDOWN = 3183, IDC_STEPLABEL = 3184, IDC_STEP = 3185, IDC_ORIGIN = 3188,
        IDC_FOCUSLENGTH = 3255, IDC_BASEHEIGHT = 3256, IDC_ZADJUSTMENT = 3257, IDC_PARTHEIGHT = 3258,
        IDC_FOCUSVALUE = 3259, IDC_BASEVALUE = 3260, IDC_PARTVALUE = 1056, IDC_ZADJVALUE = 1055,
        IDC_ZLABEL = 1040, IDC_ZPOS = 1041,
        IDC_FINDFOCUS = 3393, IDC_AUTOFOCUS = 3394, IDC_ALWAYSCHECK = 3395,
    };
    // The four values the bar keeps.
    enum ZValue { ZV_FOCUSLENGTH = 0, ZV_BASEHEIGHT, ZV_PARTHEIGHT, ZV_ZADJUSTMENT, ZV_COUNT };
    // What a sensor answer held.
    enum SensorAnswer {
        SENSOR_OK = 0,        // a reading
        SENSOR_FORMAT = 1,    // no "M0," header, or nothing after it
        SENSOR_RANGE = 2,     // "Err": the sensor is out of its range
    };
    explicit CMarkZBar(QWidget* parent = nullptr);
    ~CMarkZBar() override;

    // ---- Z axis ----
    // The enabled axis of kind 2 (axis 1 wins), else -1.
    static int ChooseZAxis(const ZelCfg& cfg);
    void ChooseZAxis();
    int GetZAxis() const { return m_nZAxis; }
    int IsHomed() const { return m_nHomed; }
    // The Z axis needs homing (its origin flag) and is not homed: the axis commands wait.
    bool IsHeldByOrigin() const;
    // The position in field 1041 (empty without a Z axis or board; the board is not asked then).
    void ShowZ() override;
    // Relative move; refused while busy or held by the origin flag. "Axis out range!" on 120.
    void JogZ(double distance);
    void OnZUp();
    void OnZDown();
    void OnOrigin();
    double GetStep() const { return m_dStep; }

    // ---- Z values ----
    double GetZValue(int which) const { return m_dZ[which]; }
    void SetZValue(int which, double value) { m_dZ[which] = value; }
    // The value button: asks for a number; Z Adjustment keeps its sign, the others are absolute.
    void OnValueButton(int which);
    void LoadZParam();
    // False when the file could not be written (after a message).
    bool SaveZParam();
    static QString GetZParamPath();
    void RescaleZValues(double factor);
    void ShowZValues();
    // Brings the values into the configuration's unit and writes "MarkZ.par"; nothing when they
    // are in it already, so a repeated notice converts nothing twice.
    void OnUnitChanged();

    // ---- focus ----
    void ReadAutoFocusSettings();
    static SensorAnswer ParseSensorAnswer(const QByteArray& answer, double& reading);
    // 1 and the reading, or 0 after a message (silently without a serial port).
    int ReadFocusSensor(double& reading);
    double HeightFromReading(double reading) const;
    int StepZ(double distance);
    int AutoFocus();
    void OnFindFocus();
    void OnAutoFocus();
    bool IsAutoFocusEnabled() const { return m_nAutoFocus != 0; }
    double GetSensorZero() const { return m_dZeroValue; }
    CQComByte* GetCom() const { return m_pCom.get(); }
    CSimHeightSensor* GetSimSensor() const { return m_pSimSensor.get(); }

    // CMarkBar
    void OnCommandId(int id) override;
    bool IsCommandEnabled(int id) const override;
    bool TakesAxisKeys() const override { return true; }
    void OnTimer(int id) override;
    // CEntityWnd
    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

protected:
    void OnDestroy() override;
    bool CanRun() const override;
    bool BeforeMark() override;
    void InitRunAxis(CMarkRun& run) const override;
    int CfgDialogFlags() const override { return 4096; }
    bool OutputsConflict(const ZelCfg& cfg) const override;
    void AfterParamAccepted() override;
    bool PlainStartUp() const override { return false; }
    void CreateExtra() override;
    // CMarkBarBoardClient / CMarkBarPollClient
    void BoardArrived() override;
    void UpdateControls() override;
    bool ReadsOwnInputs() const override;
    bool PollOwnInputs(unsigned short word) override;

private:
    bool HasOriginFlag() const;
    // The text of field 1041: the axis position, empty without a Z axis or board.
    QString ZPosText() const;
    // The step of field 3185: the held step while the field shows it, so its three decimals
    // do not round it; the typed number once the operator changed the text.
    double StepFromField();
    void OpenSensorPort();
    // The work of AutoFocus while the bar is busy.
    int RunAutoFocus();
    // One pass of the new method's search: reads, and steps by step until the reading reaches
    // the zero value (from below when atLeast, else from above); at most the steps the axis range
    // allows. 1 reached, 0 failed (after its message, if any).
    int SearchZero(bool atLeast, double step);
    int MaxSearchSteps(double step) const;
    // custom.ini [AUTOFOCUSPORT]: ALWAYSFINDFOCUS, and ZEROVALUE when zero is set.
    void WriteCustomAutoFocus(bool zero);

    int m_nZAxis = -1;
    int m_nHomed = 0;
    double m_dStep = 1.0;
    double m_dZ[ZV_COUNT] = {160.0, 300.0, 0.0, 0.0};
    int m_nZUnit = 0;          // unit the four values are held in (0 mm, 1 inch)
    int m_nZPortEnable = 0;
    int m_nUpPort = -1;
    int m_nDownPort = -1;
    double m_dPortStep = 0.1;

    int m_nAutoFocus = 0;
    int m_nAutoFocusIn = -1;
    int m_nComPort = 1;
    QString m_strPortName;     // "sim": the simulated sensor
    double m_dStd1 = 0.0;
    double m_dStd2 = 1.0;
    double m_dReal1 = 0.0;
    double m_dReal2 = 1.0;
    int m_nNewMethod = 0;
    double m_dZeroValue = 0.0;
    double m_dMoveMax = 1.0;
    double m_dMoveMin = 0.1;
    int m_nAlwaysFind = 0;
    std::unique_ptr<CSimHeightSensor> m_pSimSensor;
    std::unique_ptr<CQComByte> m_pCom;
};
