#include "platform/fennix/text/SerialSeries.h"

#include "platform/fennix/config/Language.h"

#include <algorithm>

namespace {

// A filter that lets no value through is found out after this many values.
constexpr qint64 MAX_FILTER_SKIPS = 2000000;

// The last value the series reaches from its start before passing the limit.
qint64 LastValue(const SerialSeries& s)
{
    if (!s.hasLimit || s.increment == 0)
        return s.start;
    const __int128 k = (__int128(s.limit) - s.start) / s.increment;
    if (k <= 0)
        return s.start;
    return qint64(s.start + k * s.increment);
}

// One raw step, without filters; false outside the number system.
bool RawStep(const SerialSeries& s, qint64 last, qint64& x, int dir)
{
    const bool up = s.increment > 0;
    __int128 next;
    if (dir > 0) {
        next = __int128(x) + s.increment;
        if (s.hasLimit && (up ? next > s.limit : next < s.limit))
            next = s.start;
    } else if (s.hasLimit && x == s.start) {
        next = last;
    } else {
        next = __int128(x) - s.increment;
    }
    if (next < s.minValue || next > s.maxValue)
        return false;
    x = qint64(next);
    return true;
}

} // namespace

int gf_SerialStep(const SerialSeries& s, qint64& v, int dir)
{
    if (s.increment == 0)
        return SERIAL_STEP_OK;
    const qint64 last = LastValue(s);
    // With a limit the series is a cycle; the search ends after a whole one.
    qint64 bound = MAX_FILTER_SKIPS;
    if (s.hasLimit)
        bound = qint64(std::min<__int128>(bound, (__int128(last) - s.start) / s.increment + 2));
    qint64 x = v;
    for (qint64 tries = 0; tries < bound; ++tries) {
        if (!RawStep(s, last, x, dir))
            return SERIAL_STEP_RANGE;
        if (!s.filtered || !s.filtered(x)) {
            v = x;
            return SERIAL_STEP_OK;
        }
    }
    return SERIAL_STEP_ALLFILTERED;
}

int gf_SerialMarkStep(const SerialSeries& s, qint64& v, bool valid, int& count, int marksPer, int dir)
{
    const int per = std::max(1, marksPer);
    if (dir > 0) {
        if (count < per - 1) {
            ++count;
            return SERIAL_MARK_COUNTED;
        }
        if (!valid || gf_SerialStep(s, v, 1) != SERIAL_STEP_OK) {
            count = per;
            return SERIAL_MARK_STUCK;
        }
        count = 0;
        return SERIAL_MARK_STEPPED;
    }
    if (count > 0) {
        count = std::min(count, per) - 1;
        return SERIAL_MARK_COUNTED;
    }
    if (!valid || gf_SerialStep(s, v, -1) != SERIAL_STEP_OK)
        return SERIAL_MARK_STUCK;
    count = per - 1;
    return SERIAL_MARK_STEPPED;
}

QString gf_SerialStepMessage(int result, const QString& value)
{
    if (result == SERIAL_STEP_ALLFILTERED)
        return gf_Str(QStringLiteral("SN_ALLFILTERED"),
                      QStringLiteral("The serial number cannot go on after %1: its filter skips every value."))
            .arg(value);
    return gf_Str(QStringLiteral("SN_OUTOFRANGE"),
                  QStringLiteral("The serial number cannot go on after %1: the next value is beyond what its "
                                 "digits can write."))
        .arg(value);
}
