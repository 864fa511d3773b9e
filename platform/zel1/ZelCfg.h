#pragma once

// The configuration of one marking board: a plain record, copied whole, one file per board.
// Bit numbers of inputs and outputs count only in 0..15 (-1 = not wired); a set "Low" flag
// means active low. Lengths are in the document unit (millimetres unless scaled to inch).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

constexpr int ZEL_INPUT_COUNT = 16;
constexpr int ZEL_INPUT_NAME_MAX = 256;   // characters kept of an input name
constexpr int ZEL_TABLE_SIZE = 11;        // pairs in an analog table or the power curve
constexpr int ZEL_DYN_TABLE_SIZE = 10;    // entries of the dynamic-focus tables
constexpr int ZEL_AXIS_COUNT = 2;
// Bounds of the galvo correction coefficients (1.0 = none) and of the galvo scales (percent).
constexpr double ZEL_CORRECTION_MIN = 0.001;
constexpr double ZEL_CORRECTION_MAX = 1000.0;
constexpr double ZEL_GALVOSCALE_MIN = 0.001;
constexpr double ZEL_GALVOSCALE_MAX = 100000.0;

// One of the board's two motor axes.
struct ZelAxisCfg
{
    int nEnable = 0;             // axis in use
    int nKind = 0;               // 0 rotary, 1 second axis, 2 (any other) Z
    int nDir = 0;                // reversed direction
    int nRotary = 0;             // turns: a coordinate is a length on the surface (diameter x pi a turn)
    int nHoming = 0;             // must be homed before use; targets are range-tested
    double dMin = -100.0;        // allowed range while homing is on
    double dMax = 100.0;
    double dPulsePerRev = 10000.0;   // motor pulses per revolution
    double dLeadPerRev = 5.0;        // mm per motor revolution
    double dRatio = 1.0;             // gear ratio of a rotary axis
    double dDiameter = 50.0;         // workpiece diameter, mm
    double dOriginSpeed = 10.0;      // homing speed
    double dExtraRatio = 1.0;
    double dRevFactor[2] = {10000.0, 1.0};   // product = pulses of one revolution
    double dRefCoor = 0.0;           // reference coordinate (base of a Z height)

    bool operator==(const ZelAxisCfg&) const = default;
};

struct ZelCfg
{
    // --- laser source
    int nLaserType = 3;          // 0 CO2, 1 and 2 YAG, 3 IPG fibre, 4 SPI fibre
    int nFiberType = 0;          // fibre source model / IPG fibre kind (1, 3, 4, 7, 11, 13 ...)
    int nPulseWidthFlag = 0;     // the source takes a pulse width
    int nPointDistFlag = 0;      // CO2: speed from frequency x point distance
    int nLaserOutFlag = 0;       // pen-panel switch, cleared at start-up
    int nPowerAnalogOut = 0;     // power by analog output
    int nFreqAnalogOut = 0;      // frequency by analog output
    int nAnalogOut = 0;          // analogue output in use (current or power)
    int nMarkTimeFlag = 0;
    int nMaxFreq = 100000;       // Hz
    int nMinFreq = 1000;         // Hz
    double dMinCurrent = 0.0;    // A
    double dMaxCurrent = 30.0;   // A
    int nMoDelay = 0;            // master-oscillator re-open delay, ms
    double dClock = 0.0;         // clock value handed to the run clocks when above 0.1
    int nQSwitchOpt = 0;         // Q-switch digital output option

    // --- field and galvos
    double dFieldSize = 100.0;   // mm
    double dFieldOffsetX = 0.0;
    double dFieldOffsetY = 0.0;
    int nSwapXY = 0;
    double dBarrel[2] = {1.0, 1.0};        // galvo 1 (X), galvo 2 (Y); 1.0 = no correction
    double dParallel[2] = {1.0, 1.0};
    double dTrapezium[2] = {1.0, 1.0};
    double dGalvoScale[2] = {100.0, 100.0};   // percent
    int nUseCorFile = 0;
    QString strCorFile;

    // --- analog, PWM, standby, first-pulse killer
    int nAnalogOut1Use = 0;
    int nAnalogOut2Use = 0;
    int nPwmUse = 0;
    int nPwmFreq = 20000;        // Hz
    int nStandbyEnable = 0;
    int nStandbyFreq = 20000;    // Hz
    quint32 nStandbyPulseWidth = 10;   // µs
    int nFpkEnable = 0;
    int nFpkLength = 0;
    int nFpkMode = 0;            // the six settings handed to the board's first-pulse killer
    int nFpkParam1 = 0;
    double dFpkParam2 = 0.0;
    double dFpkParam3 = 0.0;
    int nFpkParam4 = 0;
    int nFpkParam5 = 0;
    int nBoardShift = 0;         // board value shifted into the board object
    // pairs (output, input), percent
    double dAnalogTable1[ZEL_TABLE_SIZE][2] = {};
    double dAnalogTable2[ZEL_TABLE_SIZE][2] = {};
    double dPowerCurve[ZEL_TABLE_SIZE][2] = {};

    // --- dynamic focus
    int nDynFocus = 0;
    double dDynTable[ZEL_DYN_TABLE_SIZE] = {};
    quint16 wDynTable[ZEL_DYN_TABLE_SIZE] = {};
    int nDynSet1 = 0;
    int nDynSet2 = 0;

    // --- axes
    ZelAxisCfg axis[ZEL_AXIS_COUNT];

    // --- outputs
    int nPowerOutBit = -1;
    int nPowerOutLow = 0;
    int nLampOutBit = -1;
    int nLampOutLow = 0;
    int nRedOutBit = -1;         // red pointer
    int nRedOutLow = 0;
    int nBusyOutBit = -1;
    int nBusyOutLow = 0;
    int nErrorOutBit = -1;
    int nErrorOutLow = 0;
    int nFinishOutBit = -1;
    int nFinishOutLow = 0;
    int nFinishPulseMs = 100;

    // --- inputs
    int nStartInBit = -1;
    int nStartInLow = 0;
    int nStartInEdge = 0;
    int nStartInLatch = 0;
    int nLightInBit = -1;
    int nLightInLow = 0;
    int nPowerOffInBit = -1;
    int nPowerOffInLow = 0;
    quint16 wStopHighMask = 0;   // inputs that stop marking while high
    quint16 wStopLowMask = 0;    // inputs that stop marking while low
    QString strInputName[ZEL_INPUT_COUNT];
    int nInListWait = 0;         // wait for inputs inside the list

    // --- marking control
    int nCmdFile = 0;            // run the board's command file around a run
    int nStartDelay = 0;         // ms
    int nEndDelay = 0;           // ms
    int nEndJumpMode = 0;        // 0 none, 1 origin, 2..5 box corners, 6 end point
    double dEndX = 0.0;
    double dEndY = 0.0;
    int nOnePartPerStart = 0;    // part counting: every start marks one part
    int nCountReset = 0;         // reset the count at the total
    int nPartByPart = 0;
    int nConfirmMark = 0;        // ask before marking
    int nSaveEachPart = 0;
    int nTotalMarked = 0;
    int nRunSwitch = 0;
    int nSleepTime = 0;          // idle seconds before the source sleeps; 0 = never
    int nPointerIdle = 0;        // red pointer on while idle

    // --- red light
    int nRedShowContour = 0;
    int nRedContinue = 0;
    double dRedSpeed = 3000.0;   // mm/s
    double dRedScaleX = 1.0;
    double dRedScaleY = 1.0;
    double dRedOffsetX = 0.0;
    double dRedOffsetY = 0.0;

    // --- fly marking
    int nFly = 0;
    int nEncoderFly = 0;
    int nFlyNoWait = 0;
    int nFlyLevel = 0;
    int nFlyPerObject = 0;
    int nFlyKeepGroups = 0;
    int nFlyDirection = 0;       // set = left to right
    int nFlyOffsetUse = 0;
    int nFlyDelay = 0;           // µs
    int nRemarkPrompt = 0;
    int nEncoderUnit = 0;
    double dEncoderScale = 0.01; // mm per encoder pulse
    double dFlyJumpSpeed = 3000.0;
    int nFlyTrigger = 0;

    // --- parameter password: only a salted PBKDF2-SHA256 hash (of the upper-cased text);
    // empty hash = no password. Set and check with the functions below.
    QByteArray baPwdSalt;
    QByteArray baPwdHash;
    int nPwdIterations = 0;

    // Unit of the lengths above: 0 mm, 1 inch; -1 unknown (a file from before the unit was
    // recorded), taken to be the program's unit. A reader converts a file in the other unit.
    int nUnitType = -1;

    bool operator==(const ZelCfg&) const = default;
};

// Defaults of every field (linear analog tables and power curve).
void gf_InitZelCfg(ZelCfg& cfg);
// Non-zero when read; on any failure (missing, damaged, truncated, foreign) cfg is unchanged.
// A number that is not finite, or a correction coefficient or galvo scale outside the bounds
// above, is refused: its field keeps cfg's value (the last good one, in the file's unit) and a
// text naming the file and the field is added to refused.
int gf_ReadZelCfg(ZelCfg& cfg, const QString& path, QStringList* refused = nullptr);
// Non-zero when written (safely: a failed save leaves the old file whole).
int gf_SaveZelCfg(const ZelCfg& cfg, const QString& path);
// The board's file: gf_GetPlugPath() + "markcfg" + serial.
QString gf_GetZelCfgFileName(int serial);
QString gf_GetZelCfgFileName(const QString& plugPath, int serial);

// Parameter password. The check is case-insensitive (typed text is upper-cased), as operators
// have always typed it; an empty text clears the password.
void gf_SetZelCfgPassword(ZelCfg& cfg, const QString& password);
bool gf_HasZelCfgPassword(const ZelCfg& cfg);
// True when no password is set or the text matches.
bool gf_CheckZelCfgPassword(const ZelCfg& cfg, const QString& password);
