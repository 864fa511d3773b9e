#pragma once

// The arithmetic of a serial number, shared by plain texts and serial elements. Past the limit
// the start comes again; back from the start comes the last value the series reaches before its
// limit; filtered values are skipped both ways. So a step back is the exact inverse of a step
// on, and a rollback never makes a value the series does not have.

#include <QString>

#include <functional>
#include <limits>

struct SerialSeries
{
    qint64 start = 0;
    bool hasLimit = false;
    qint64 limit = 0;
    qint64 increment = 1;
    // The values the number system can write.
    qint64 minValue = std::numeric_limits<qint64>::min();
    qint64 maxValue = std::numeric_limits<qint64>::max();
    // True for a value the series skips; empty: none.
    std::function<bool(qint64)> filtered;
};

enum SerialStepResult {
    SERIAL_STEP_OK = 0,
    // No value of the series passes the filter.
    SERIAL_STEP_ALLFILTERED = 1,
    // The next value lies outside what the number system can write.
    SERIAL_STEP_RANGE = 2,
};

// Moves v one value on (dir 1) or back (dir -1). v is unchanged when no value follows.
int gf_SerialStep(const SerialSeries& s, qint64& v, int dir);

// Where one mark moved a number that is marked marksPer times before the series goes on.
enum SerialMarkResult {
    // Only the count of marks of the value moved.
    SERIAL_MARK_COUNTED = 0,
    // The value moved to the next (or the previous) one of the series.
    SERIAL_MARK_STEPPED = 1,
    // No value follows (or v is not a number); going on, the value stays used up.
    SERIAL_MARK_STUCK = 2,
};

// Moves one mark on (dir 1) or back (dir -1). count is how many marks of v are made, from 0; a
// count at or past marksPer means v is used up. valid is false when v could not be read: then
// the count still moves but v cannot.
int gf_SerialMarkStep(const SerialSeries& s, qint64& v, bool valid, int& count, int marksPer, int dir);

// The operator's message when the series cannot go on from value.
QString gf_SerialStepMessage(int result, const QString& value);
