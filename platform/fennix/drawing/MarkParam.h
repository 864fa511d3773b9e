#pragma once

// One block of laser parameters: a pen's own parameters or one set of the parameter library.
// It is always copied as a whole. Lengths (and speeds, per second) are in the document's
// current unit, millimetre or inch; times are in microseconds unless noted. The initial values
// below are millimetres: a block the program makes starts from InCfgUnit, never from them.

#include <QString>
#include <array>

class CRecordWriter;
class CRecordReader;

// Bits of MarkParam::m_nFlags; the other bits travel unchanged.
constexpr int MARKPARAM_FLAG_CW = 0x001;          // continuous wave, every laser type but SPI
constexpr int MARKPARAM_FLAG_YAGOPTIMIZE = 0x002; // YAG optimise mode
constexpr int MARKPARAM_FLAG_YAGOPTION2 = 0x004;  // second YAG option
constexpr int MARKPARAM_FLAG_CW_SPI = 0x100;      // continuous wave on SPI fibre lasers

struct MarkParam
{
    // Longest block name, in UTF-16 code units.
    static constexpr int NAME_LEN_MAX = 255;
    // Tag of the record that Write makes.
    static constexpr quint32 RECORD_TAG = 0x4D505231;   // "MPR1"

    QString m_strName = QStringLiteral("Default");
    int m_nLoopCount = 1;
    double m_dMarkSpeed = 1000.0;          // length/s
    double m_dPower = 50.0;                // percent
    int m_nFrequency = 20000;              // Hz
    double m_dQPulseWidth = 10.0;          // us (ns on fibre lasers that take a pulse width)
    int m_nLaserOnTC = 300;
    int m_nLaserOffTC = 100;
    int m_nEndTC = 0;
    int m_nPolygonTC = 100;
    double m_dJumpSpeed = 10000.0;         // length/s
    int m_nJumpPositionTC = 500;
    int m_nJumpDistanceTC = 100;
    int m_nMinJumpDelay = 10;
    int m_nMaxJumpDelay = 85;
    double m_dMaxJumpLength = 10.0;        // length
    int m_nOptimiseEnable = 0;
    double m_dEndCompensation = 0.0;       // length
    double m_dAccelerationDistance = 0.0;  // length
    double m_dBreakAngle = 89.0;           // degrees
    double m_dPointTime = 0.1;             // ms
    double m_dCurrent = 1.0;               // A
    int m_nPulsePointMode = 0;
    int m_nPulsesPerPoint = 1;
    double m_dFlySpeed = 0.0;              // length/s
    int m_nFlags = 0x30;                   // MARKPARAM_FLAG_*; bits 4 and 5 set by default
    // Two values kept for the board layer; their roles are not ours.
    double m_dFlagsValue = 0.02;
    int m_nFlagsValue = 100;
    int m_nSpiWave = 0;
    int m_nPulseWidthIndex = 0;
    int m_nWobble = 0;
    double m_dWobbleDiameter = 1.0;        // length
    double m_dWobbleDistance = 0.5;        // length
    int m_nEndAddPoints = 0;
    int m_nEndPointCount = 1;
    double m_dEndPointDistance = 0.01;     // length
    double m_dEndPointTime = 1.0;          // ms
    int m_nEndPointCycles = 1;
    double m_dPointDistance = 0.5;         // length
    int m_nHeatingEnergy = 100;
    // Kept for the board layer, like the two values after the flags.
    int m_nHeatingValue = 0;
    std::array<double, 8> m_dTable1 = {100.0, 0, 0, 0, 0, 0, 0, 0};
    std::array<double, 8> m_dTable2 = {10.0, 0, 0, 0, 0, 0, 0, 0};
    int m_nLaserOutput = 0;                // index

    bool operator==(const MarkParam&) const = default;

    // Converts every length and speed to the new unit (0 millimetre, any other value inch),
    // assuming the block holds the other unit: multiplies by 25.4 towards millimetres,
    // divides by 25.4 towards inches.
    void ChangeUnitTo(int unit);
    // The built-in block in `unit` (0 millimetre, any other value inch).
    static MarkParam InUnit(int unit);
    // The built-in block in the configuration's unit (millimetre without a configuration).
    static MarkParam InCfgUnit();

    // The name cut to NAME_LEN_MAX code units (a surrogate pair is not split).
    static QString CutName(const QString& name);

    // Writes one record (RECORD_TAG) holding every field. 0 on failure.
    int Write(CRecordWriter& w) const;
    // Reads the body of such a record. Fields missing from it take their defaults, unknown
    // fields are skipped. 0 for damaged data, leaving the block unchanged.
    int Read(CRecordReader& body);
};
