#pragma once

// What the pen panel does, without its widgets: the working parameter block and the pen it
// belongs to, how each value is shown, parsed, limited and stored, the spin steps, the rows
// that the board's laser type shows, the sends to the laser source and giving a pen to the
// picked entities. The panel binds its controls to this and repaints from it.
//
// Showing a pen only reads it; a pen changes when the operator edits a value (or a whole
// block), and the change goes to the pen the panel shows.

#include "platform/fennix/drawing/MarkParam.h"

#include <QString>
#include <QStringList>

class CPenBox;
class CZelDev;

// Where the model's messages go (plain OK boxes in the panel).
class CPenEditSink
{
public:
    virtual ~CPenEditSink() = default;
    virtual void PenMessage(const QString& text) = 0;
};

// What the rows depend on of the current board; taken from the board object.
struct PenBoardInfo
{
    int nLaserType = 0;
    int nFiberType = 0;
    int nPulseWidthFlag = 0;
    int nPointDistFlag = 0;
    int nLaserOutFlag = 0;
    int nPowerAnalogOut = 0;
    int nFreqAnalogOut = 0;
    int nMarkTimeFlag = 0;
    int bPulseWidthFun = 0;   // capability 12: the board sets the IPG pulse width
    int bWavePortFun = 0;     // capability 102: the output port carries the SPI wave
    int nMaxPulseWidthIndex = 63;
    QStringList laserOutputs;

    static PenBoardInfo FromDev(CZelDev* dev);
};

// The laser-type dependent state of the panel's rows.
struct PenRows
{
    bool bCurrentLaser = false;      // the power row edits a current
    QString strPowerCaption;
    bool bQPulseShown = false;
    QString strQPulseCaption;
    bool bPulseIndex = false;        // the Q pulse row edits the pulse-width index
    bool bSpiShown = false;
    bool bPointDistShown = false;
    bool bCwShown = false;
    bool bAnalogShown = false;       // button 3113
    QString strAnalogCaption;
    bool bAnalogAtFlySpeed = false;  // the button takes the hidden fly-speed edit's place
    bool bOutputShown = false;
    QStringList outputs;
    // Enabling of the value controls and the block buttons.
    bool bBlockButtons = true;       // 3305, 3034, 1292, 1290, 3249, 3304
    bool bAnalogEnabled = true;
    bool bLoop = true, bSpeed = true, bPower = true, bFreq = true, bQPulse = true;
    bool bTCs = true, bPolyTC = true, bFlySpeed = true, bCw = true, bOutput = true;
    bool bSpi = true, bPointDist = true;
};

class CPenEditModel
{
public:
    enum Field {
        F_LOOP, F_SPEED, F_POWER, F_FREQ, F_QPULSE, F_LASERON_TC, F_LASEROFF_TC, F_END_TC,
        F_POLY_TC, F_SPIWAVE, F_POINTDIST, F_FLYSPEED, F_COUNT
    };
    static constexpr int SPI_WAVE_MAX = 255;
    // The wave field of the output port: bits 3..7.
    static constexpr int SPI_WAVE_PORT_MAX = 31;

    CPenEditModel();

    // "UsePenM.ini" [PARAM] ENABLE and [OFFSET]; "custom.ini" [PENPARAM]. Missing keys leave
    // the defaults.
    void LoadPenFactors(const QString& path);
    void LoadPanelKeys(const QString& path);

    void SetSink(CPenEditSink* sink) { m_pSink = sink; }
    // Until set, nothing is sent to the board.
    void SetInitialised(bool on) { m_bInitialised = on; }

    // ---- switches and offsets
    double m_dPowerOffset = 0.0, m_dFreqOffset = 0.0, m_dCurrentOffset = 0.0, m_dSpeedOffset = 0.0;
    int m_nPenFactor = 0;
    int m_nShowNames = 1;
    int m_nKeepFillPens = 0;
    int m_nHideTCs = 0;

    // ---- state
    int GetCurPen() const { return m_nCurPen; }
    const MarkParam& GetBlock() const { return m_block; }
    int IsUseDefault() const { return m_nUseDefault; }
    int IsCW() const;

    // ---- showing
    // Makes pen p current and shows it (its own block or the library's "Default"). Writes
    // nothing into the pen. False without the pen.
    bool ShowPen(int p);
    // With anything picked: shows the first picked entity's pen and sends the laser source
    // silently. False with nothing picked.
    bool ShowPickedPen();
    // After the board was opened or its parameters changed.
    void RefreshForBoard();
    // After a change of unit (the pens already converted): the library's lengths follow, then
    // the picked pen, or else the current one, is shown again.
    void OnUnitChanged();

    // The text an edit shows for the working block (with its display offset).
    QString FieldText(Field f) const;
    PenRows Rows() const;
    static PenRows RowsFor(const PenBoardInfo* board, bool useDefault, bool cw);

    // ---- operator's edits; each stores into the shown pen
    // A typed text (power and frequency: the commit when the edit loses the focus).
    void EditText(Field f, const QString& text);
    void CommitPower(const QString& text);
    void CommitFrequency(const QString& text);
    // One spin step up (delta > 0) or down. The value goes through its edit as typed text;
    // power and frequency reach the pen with their next commit.
    void Spin(Field f, int delta);
    void SetUseDefault(int on);
    void SetCW(int on);
    void SetLaserOutput(int index);
    // The whole block replaced (library, advanced dialog), or renamed.
    void ReplaceBlock(const MarkParam& block);
    void SetBlockName(const QString& name);
    // The heating energy typed (an integer, at least 1); the loop count keeps its share of the
    // energy (truncated, within the loop edit's 1 to 10000). A block without an energy keeps
    // its loop count.
    void EditHeatingEnergy(const QString& text);
    // Writes the block into the library set "Default" and saves the library. False without
    // such a set (nothing changed) or when saving failed.
    bool ApplyToDefault();
    // Stores the working block into the shown pen.
    void ApplyToCurrentPen();

    // ---- board
    // Sends the laser-source values of the working block. With report, a failing send is
    // told through the sink. Returns the first failing board code, or 0.
    int ApplyLaserSource(bool report);

    // ---- pens of picked entities
    // Gives pen p to the picked entities (ctrl: the Ctrl key is down), one undo step; with
    // nothing picked shows pen p. The shown pen does not change.
    void ApplyPenToPicks(int p, bool ctrl);

private:
    CPenBox* Pens() const;
    void ShowPickedOrCurrentPen();
    const PenBoardInfo* Board() const;
    void StoreLoaded();
    void PulseMessage(int freq);
    int SpiWaveMax() const;

    CPenEditSink* m_pSink = nullptr;
    bool m_bInitialised = false;
    bool m_bCommitting = false;
    int m_nCurPen = 0;
    int m_nUseDefault = 1;
    MarkParam m_block;
    mutable PenBoardInfo m_board;
};
