#pragma once

// Low-level board calls: each takes the card index first (0..7, the board object's
// m_nCardIndex) and answers with a result record whose first word is 0 on success. They act on
// the simulated board of that card, which keeps every value so it can be read back from its
// laser-source state (CSimBoard::GetLaserState) and its correction table.

#include "platform/zel1/SimTypes.h"

#include <span>

// First word of the result record.
constexpr unsigned short MIO_OK = 0;
constexpr unsigned short MIO_ERR_NOBOARD = 1;       // no board with that card index
constexpr unsigned short MIO_ERR_PARAM = 2;         // invalid argument (e.g. a table of another size)
constexpr unsigned short MIO_ERR_CMD = 3;           // command number the board does not know
constexpr unsigned short MIO_ERR_LOST = 101;        // the board is unplugged (the board library's code)

// Command number of MIO_Cmd: analog outputs 1 and 2 (12-bit DAC words, 0..4095 full scale).
constexpr unsigned short MIO_CMD_ANALOG = 0x24;

// Correction table: MIO_COR_NODES x MIO_COR_NODES nodes, row = Y, column = X, a pair of words
// (X offset, Y offset) per node, so MIO_COR_WORDS words in all, laid out as
// table[(row * 65 + column) * 2 + (0 for X, 1 for Y)].
// Node (row, column) stands for the galvo command ((column - 32) * MIO_COR_STEP,
// (row - 32) * MIO_COR_STEP) in command bits: the grid covers the whole field, centre at (32, 32).
// A word is an offset in command bits added to a command at that node, in sign-magnitude form:
// bit 15 the sign, bits 0-14 the size (so -5 is 0x8005). Between nodes the offsets are
// interpolated bilinearly. An all-zero table leaves every position where it was.
// A command bit is one step of the board object's scale (m_dScaleX, m_dScaleY, mm per bit).
constexpr int MIO_COR_NODES = SIM_COR_NODES;
constexpr int MIO_COR_WORDS = SIM_COR_WORDS;
constexpr double MIO_COR_STEP = SIM_COR_STEP;

struct MioResult
{
    unsigned short wCode = MIO_OK;
};

// flag 0: the board runs uncorrected (the table is still kept); non-zero: the table applies.
// The field scale for the simulated board comes from the current board object when it drives
// this card, otherwise from a 100 mm field. A table of another size is refused (MIO_ERR_PARAM)
// and the table in use stays.
MioResult MIO_WriteCorTable(unsigned char card, int flag, std::span<const unsigned short> table);
MioResult MIO_EnableLaser(unsigned char card);
MioResult MIO_SetControlMode(unsigned char card, int mode);
MioResult MIO_SetLaserMode(unsigned char card, int laserType);
MioResult MIO_SetDelayMode(unsigned char card, int mode);
// tick in units of 50 ns; the standby and PWM values below count these ticks.
MioResult MIO_SetTiming(unsigned char card, unsigned short tick);
MioResult MIO_SetStandby(unsigned char card, unsigned short halfPeriod, unsigned short pulseWidth,
                         int enable);
MioResult MIO_SetFirstPulseKiller(unsigned char card, unsigned short value);
MioResult MIO_SetPwmHalfPeriod(unsigned char card, unsigned short half);
MioResult MIO_SetPwmPulseWidth(unsigned char card, unsigned short width);
// MIO_CMD_ANALOG: p1, p2 the analog outputs 1 and 2; p3..p5 are 0. Other numbers: MIO_ERR_CMD.
MioResult MIO_Cmd(unsigned char card, unsigned short cmd, unsigned short p1, unsigned short p2,
                  unsigned short p3, unsigned short p4, unsigned short p5);
// speed: homing speed of the axes; flags: bit 0 axis 0 homes, bit 4 axis 1 homes.
MioResult MIO_SetAxisOriginParam(unsigned char card, unsigned short speed, unsigned short flags);
