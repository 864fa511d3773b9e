#pragma once

// The arithmetic of a serial number, shared by plain texts and serial elements. Past the limit
// the start comes again; back from the start comes the last value the series reaches before its
// limit; filtered values are skipped both ways.
//
// Filters are read on the written value, so the search for the next value reasons on its digits
// instead of trying values one by one: values whose leading places hold a filter are passed as a
// block, and a series whose last places hold a filter in every value their cycle under the
// increment reaches is known to be filtered through. Every search is bounded.
//
// A step back is the exact inverse of a step on when the owner keeps a SerialStepMemory: the
// series' own rule cannot tell where a value came from when it was stepped on from off the
// start's grid (at the limit it goes to the start, as the grid's last value does) or from a
// filtered value (which stepping back skips).

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

struct SerialSeries
{
    qint64 start = 0;
    bool hasLimit = false;
    qint64 limit = 0;
    qint64 increment = 1;
    // The values the number system can write.
    qint64 minValue = std::numeric_limits<qint64>::min();
    qint64 maxValue = std::numeric_limits<qint64>::max();

    // How a value is written: prefix, '-' for a negative value, its magnitude in base with at
    // least width places (widthNegative for a negative value), suffix.
    int base = 10;
    int width = 1;
    int widthNegative = 1;
    QString prefix, suffix;
    // A magnitude in at least places places, leading digit 0 first; null: 0-9 and A-Z.
    std::function<QString(quint64 magnitude, int places)> digits;
    // A value whose text holds one of these (empty ones are none) is skipped.
    QStringList filters;
};

// The written value.
QString gf_SerialText(const SerialSeries& s, qint64 v);
// True for a value the series skips.
bool gf_SerialFiltered(const SerialSeries& s, qint64 v);

enum SerialStepResult {
    SERIAL_STEP_OK = 0,
    // No value of the series passes the filter.
    SERIAL_STEP_ALLFILTERED = 1,
    // The next value lies outside what the number system can write.
    SERIAL_STEP_RANGE = 2,
    // The filter skips more values in a row than one step searches.
    SERIAL_STEP_FILTERGAP = 3,
};

// Where a value came from where the series' rule cannot tell. Its owner keeps one with the
// current value; it follows that value only (a value set otherwise starts it anew).
struct SerialStepMemory
{
    bool valid = false;
    qint64 at = 0;        // the value the last step left
    qint64 steps = 0;     // steps on minus steps back since then
    // (steps after a step on, the value it left) for steps the rule cannot take back.
    std::vector<std::pair<qint64, qint64>> irregular;
};

// Moves v one value on (dir 1) or back (dir -1). v is unchanged when no value follows. With a
// memory, back is the exact inverse of on.
int gf_SerialStep(const SerialSeries& s, qint64& v, int dir, SerialStepMemory* memory = nullptr);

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
int gf_SerialMarkStep(const SerialSeries& s, qint64& v, bool valid, int& count, int marksPer, int dir,
                      SerialStepMemory* memory = nullptr);

// Before a part marks v: SERIAL_STEP_ALLFILTERED (or SERIAL_STEP_FILTERGAP) when v is filtered
// and so is every value after it, else SERIAL_STEP_OK.
int gf_SerialCheckCurrent(const SerialSeries& s, qint64 v);

// Copy nSteps of an array of nTotal copies: v nSteps values on, the increment times nTotal.
void gf_SerialArrayCopy(const SerialSeries& s, qint64& v, int& increment, int nSteps, int nTotal);

// The operator's message when the series cannot go on from value.
QString gf_SerialStepMessage(int result, const QString& value);
