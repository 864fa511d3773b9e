#pragma once

#include "platform/zel1/SimTypes.h"

#include <memory>

// One record of the simulated board's trace. Times are simulated microseconds since the board
// was created; positions are field coordinates (mm).

enum SimTraceKind {
    SIMTR_JUMP = 1,        // x, y: target; v: jump delay added after the move (µs)
    SIMTR_MARK,            // x, y: target
    SIMTR_LASERON,         // x, y: where the laser came on
    SIMTR_LASEROFF,        // x, y: where it went off
    SIMTR_JUMPSPEED,       // v: length/s
    SIMTR_MARKSPEED,       // v: length/s
    SIMTR_FREQ,            // v: Hz
    SIMTR_DELAY,           // v: µs
    SIMTR_OUTPUT,          // a: the new output word
    SIMTR_INPUTWAIT,       // a: inputs that must be high, b: inputs that must be low; v: µs waited
    SIMTR_ENCODERWAIT,     // a: pulses waited for since the last reset
    SIMTR_MARKCOUNT,       // a: the board's part count after the marker
    SIMTR_AXISMOVE,        // a: axis; v: target position
    SIMTR_FLYENABLE,       // a: 1 on, 0 off
    SIMTR_POINT,           // x, y: a dot fired in place; v: µs
    SIMTR_LISTEND,         // the list has run to its end
    SIMTR_STOP,            // a: the code that aborted the list
    SIMTR_FLYWAIT,         // a: trigger input level waited for, b: 1 on an edge
    SIMTR_ENCODERRESET,
    SIMTR_POWER,           // v: percent
    SIMTR_PIXELLINE,       // x, y: where the first pixel begins; m_pLine: the line as run
};

struct SimTraceRec
{
    int m_nKind = 0;
    double m_dTime = 0.0;
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dValue = 0.0;
    unsigned int m_nA = 0;
    unsigned int m_nB = 0;
    std::shared_ptr<const SimPixelLine> m_pLine;
};
