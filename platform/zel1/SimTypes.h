#pragma once

// Plain records of the simulated board: list commands, laser parameter blocks, the laser
// source's state, one axis and the board's settings.

#include <QString>

#include <memory>
#include <vector>

enum SimOp {
    SIMOP_JUMP = 1,       // x, y
    SIMOP_MARK,           // x, y
    SIMOP_JUMPSPEED,      // v
    SIMOP_MARKSPEED,      // v
    SIMOP_FREQ,           // v (Hz)
    SIMOP_LASERONTC,      // v (µs, may be negative)
    SIMOP_LASEROFFTC,     // v
    SIMOP_POLYTC,         // v
    SIMOP_ENDTC,          // v
    SIMOP_JUMPTC,         // x: position TC, y: distance TC (µs)
    SIMOP_PARAM,          // n: index of a parameter block held by the board
    SIMOP_DELAY,          // v (µs)
    SIMOP_OUTPUT,         // a: the whole word
    SIMOP_OUTBIT,         // a: bit, b: level
    SIMOP_WAITINPUT,      // a: inputs that must be high, b: inputs that must be low
    SIMOP_ENCRESET,
    SIMOP_ENCWAIT,        // a: pulses since the last reset
    SIMOP_MARKCOUNT,      // n: parts finished
    SIMOP_AXIS,           // a: axis, v: target, n: relative, x: µs per unit of travel
    SIMOP_FLY,            // a: 1 on, 0 off
    SIMOP_FLYWAIT,        // a: trigger level to wait for, b: 1 for a change to it once the board is at the wait
    SIMOP_POINT,          // v (µs): a dot at the current position
    SIMOP_PIXELLINE,      // line: a line of pixels from the current position
    SIMOP_NULL,
};

// A line of pixels: from where the head stands it travels the run-in, one pitch per pixel and
// the run-out along dir at the mark speed, the laser at each pixel's level (0 off). With a dot
// time each lit pixel gets one dot of that time at its centre instead.
struct SimPixelLine
{
    double dirX = 1.0;              // unit direction
    double dirY = 0.0;
    double pitch = 0.0;             // length per pixel
    double runIn = 0.0;
    double runOut = 0.0;
    double dotUs = 0.0;
    std::vector<unsigned char> levels;
};

struct SimCmd
{
    int op = SIMOP_NULL;
    int n = 0;
    unsigned int a = 0;
    unsigned int b = 0;
    double x = 0.0;
    double y = 0.0;
    double v = 0.0;
    std::shared_ptr<const SimPixelLine> line;
};

// The timing part of a pen's parameters, as the board runs it.
struct SimParam
{
    double dMarkSpeed = 1000.0;     // length/s
    double dJumpSpeed = 4000.0;     // length/s
    double dFreq = 20000.0;         // Hz
    double dPower = 50.0;           // percent
    double dLaserOnTC = 0.0;        // µs; negative: the laser comes on before the motion starts
    double dLaserOffTC = 0.0;
    double dPolygonTC = 0.0;
    double dEndTC = 0.0;
    double dJumpPosTC = 0.0;        // fixed part of a jump delay
    double dJumpDistTC = 0.0;       // part that grows with the jump's length ...
    double dMaxJumpLen = 10.0;      // ... up to this length
    double dBreakAngle = 89.0;      // degrees: a turn larger than this pays the polygon delay
};

// What the laser source was told, for tests and the IO monitor.
struct SimLaserState
{
    int bReady = 1;                 // CheckLaserState answers this
    int bSleeping = 0;
    int bMOOpen = 0;
    int bSpiGlobal = 0;
    double dCurrent = 0.0;          // A
    double dPowerAnalog = 0.0;      // percent
    int nFreqAnalog = 0;            // Hz
    double dSimmer = 0.0;
    int nPulseWidth = 0;
    int nPulseWidthIndex = 0;
    int nQsOutput = -1;             // last Q-switch digital output value
    int nCmdFile = -1;              // last ExecMarkCmdFile argument
    int nFpkMode = 0;
    int nFpkLength = 0;
    double dFpk1 = 0.0;
    double dFpk2 = 0.0;
    int nFpk3 = 0;
    int nFpk4 = 0;
    int bDynFocus = 1;
    int nDynFocusTable = 0;         // entries handed over by InitZData
    // Low-level settings as the board last received them; -1 = never set.
    int bLaserEnabled = 0;
    int nControlMode = -1;
    int nLaserMode = -1;
    int nDelayMode = -1;
    int nTick = -1;                 // timing tick, 50 ns units
    int nStandbyHalfPeriod = -1;    // ticks
    int nStandbyPulseWidth = -1;    // ticks
    int bStandby = -1;
    int nFirstPulseKiller = -1;
    int nPwmHalfPeriod = -1;        // ticks
    int nPwmPulseWidth = -1;        // ticks
    int nAnalog1 = -1;              // DAC words, 0..4095 full scale
    int nAnalog2 = -1;
    int nAxisOriginSpeed = -1;
    int nAxisOriginFlags = -1;      // bit 0 axis 0 homes, bit 4 axis 1 homes
};

// The galvo correction table: 65 x 65 nodes spanning the whole command range, row index = Y,
// column index = X. Node (r, c) sits at the command position ((c - 32) * SIM_COR_STEP,
// (r - 32) * SIM_COR_STEP) bits, so (32, 32) is the centre and the outer nodes are at +-32767.5.
// Each node holds two words, the X then the Y offset added to a command near it, in command bits
// and sign-magnitude form (bit 15 the sign, bits 0-14 the size). Between nodes the offsets are
// interpolated bilinearly; beyond the outer nodes the edge values hold. An all-zero table is
// the identity.
constexpr int SIM_COR_NODES = 65;
constexpr int SIM_COR_WORDS = SIM_COR_NODES * SIM_COR_NODES * 2;
constexpr double SIM_COR_STEP = 65535.0 / 64.0;

struct SimAxis
{
    double dPos = 0.0;
    double dMin = -100.0;
    double dMax = 100.0;
    int bRangeCheck = 0;
    double dSpeed = 20.0;           // mm/s, in either unit of the document
    int bHomed = 0;
    int bHomeSwitch = 1;            // 0: homing never finds the switch
};

// Settings of the simulated boards ("ZelSim.ini" in the work directory, [SIMBOARD]).
struct SimSettings
{
    int nBoards = 1;                // BOARDCOUNT, 1..8
    int nSerial[8] = {20001, 20002, 20003, 20004, 20005, 20006, 20007, 20008};  // SN1..SN8
    int nLaserType = 3;             // LASERTYPE
    double dTimeRate = 1.0;         // TIMERATE: simulated seconds per second; 0 = instant
    double dAxisSpeed = 20.0;       // AXISSPEED, mm/s
    int nHomeTimeout = 5000;        // HOMETIMEOUT, ms
    double dEncoderSpeed = 0.0;     // ENCODERSPEED, pulses/s; 0 = moved only by tests
    int nTriggerInterval = 0;       // TRIGGERINTERVAL, ms between parts on the line; 0 = the
                                    // trigger comes only from the input
};
