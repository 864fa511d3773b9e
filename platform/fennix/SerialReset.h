#pragma once

// Daily resets of a serial number: up to three times of day at which the series goes back to
// its start. An entry holds a calendar time (seconds since 1970, 64 bits: no end in 2038) of
// which only the local time of day counts, and its switch.
//
// A reset is due when, for an entry that is on, a moment at its time of day lies after the
// last step and not after now: a step at 07:59 and a part at 08:00 with an 08:00 reset start
// again; a run over several days resets once. Without a last step (an invalid time), or with a
// clock set back before it, nothing is due.

#include <QDateTime>

struct CSerialResetTime
{
    qint64 m_tTime = 0;   // seconds since 1970 (UTC); its local time of day is the reset time
    int m_bEnable = 0;
    int m_nReserved = 0;
};

constexpr int SERIAL_RESET_TIMES = 3;

bool gf_IsSerialResetDue(const CSerialResetTime (&resets)[SERIAL_RESET_TIMES], const QDateTime& lastStep,
                         const QDateTime& now);
