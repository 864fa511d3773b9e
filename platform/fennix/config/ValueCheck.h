#pragma once

// Numbers read from settings files are held to the range the program itself writes (or its
// dialogs accept). A value outside it, or one that is not a finite number, is refused: the
// reader keeps its last good value and reports the file and the key, so that the operator knows
// what to mend. A range bound may be infinite; NaN never holds.

#include <QString>

#include <limits>

struct ValueRange
{
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    // A finite value within lo..hi, both included.
    bool Holds(double v) const;
    // "0.001 to 1000", "at least 1", "at most 5" or "a finite number".
    QString Text() const;
};

// Any finite number.
inline constexpr ValueRange VALUE_FINITE{};

// The operator's text for a refused value: file, key, the value as found, and the range.
QString gf_RefusedValueText(const QString& path, const QString& key, const QString& value,
                            const ValueRange& range);
QString gf_RefusedValueText(const QString& path, const QString& key, double value,
                            const ValueRange& range);
