#pragma once

// The ring's own board set-up: while the ring dialog runs, the plug-in initialises the board
// itself, so that the operator's distortion and trapezium additions reach the galvo correction
// table. Everything here works on the board object and its configuration only (no window).
//
// Guarantees:
// - InitBoard never waits without end: the settings a board may refuse for a while are tried
//   MIO_TRIES times, the state poll after the Q-switch output STATE_POLLS times; then the code
//   of the last answer (or ZEL_ERR_CMD_OUTTIME for the poll) is returned, never 0.
// - The correction table is written before anything else reaches the board; a refused table
//   ends the set-up with the board's code.

#include "platform/zel1/ZelCfg.h"

#include <QString>
#include <QStringList>

class CZelDev;

// The operator's additions to the board's coefficients (ring.par DISTRX, DISTRY, TRAPEX).
struct RingDistortion
{
    double dDistRX = 0;
    double dDistRY = 0;
    double dTrapeX = 0;
};

// The board axis (0 or 1) that plays each role; -1 none.
struct RingAxisRoles
{
    int nRotary = -1;
    int nAxis1 = -1;
    int nZ = -1;
};

class CRingBoard
{
public:
    static constexpr int RET_NINEPOINT = 2;   // a nine-point correction file was refused
    static constexpr int MIO_TRIES = 200;
    static constexpr int STATE_POLLS = 10000;

    // The plug-in's board initialisation (bAxis0, bAxis1: set the axes' origin parameters).
    // 0, RET_NINEPOINT, or the non-zero code of the step that ended it.
    static int InitBoard(CZelDev* dev, const RingDistortion& add, int bAxis0, int bAxis1);
    // Re-initialises the board for the ring dialog, keeping the power output as it was: with
    // the ring's own set-up (enableDistortion) or the board library's. Returns the set-up's code.
    static int Apply(CZelDev* dev, const RingDistortion& add, bool enableDistortion);
    // Roles of the enabled axes (role 0 rotary, 1 second axis, other Z); with both axes in one
    // role, axis 1 has it.
    static RingAxisRoles GetAxisRoles(const ZelCfg& cfg);
    // The board configuration file: the plug-in folder, "markcfg" and the card's serial number.
    static QString GetZelCfgPath(const CZelDev* dev);
    // Reads the board's configuration file into the board in unit (0 mm, other inch). A file
    // that cannot be read is set aside and replaced by the defaults in unit; one written in the
    // other unit is converted; both are written back at once. Values the reader refused (they
    // keep the board's own) are listed in refused.
    static void LoadZelCfg(CZelDev* dev, int unit, QStringList* refused = nullptr);
    // Scale (mm per command bit) from a loaded correction file's calibration points: the mean of
    // |position| / command over the ten points beside the centre.
    static void CorFileScale(const double cal[][2], double& scaleX, double& scaleY);
};

// The power curve's pairs are (output, input); linear between the pairs around value, along the
// first segment below the first input, the last output above the last input.
double LookupPowerCurve(double value, const double table[ZEL_TABLE_SIZE][2]);

// The ring's text of a board result code (taken modulo 65536); other codes give
// "Unknow command:<code>".
QString GetRingErrorText(int code);
