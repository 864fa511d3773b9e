#include "platform/fennix/text/SerialSeries.h"

#include "platform/fennix/config/Language.h"

#include <algorithm>
#include <climits>

namespace {

using i128 = __int128;

// Magnitudes stay below 2^63: a power of the base at or past this is beyond every value.
constexpr i128 BEYOND = i128(1) << 64;
// Values (and last places) one step reads at most.
constexpr qint64 MAX_LOOKS = 20000;
// Filtered values in one stretch before the cycle of the last places is read.
constexpr int FILTERED_BEFORE_TAILS = 16;
// The longest cycle of last places read.
constexpr i128 MAX_TAIL_CYCLE = 4096;
// Steps an array copy is advanced at most.
constexpr int MAX_ARRAY_STEPS = 1000000;
// Steps the rule cannot take back that a memory keeps.
constexpr size_t MAX_IRREGULAR = 64;

i128 Pow(int base, int places)
{
    i128 p = 1;
    for (int i = 0; i < places && p < BEYOND; ++i)
        p *= base;
    return std::min(p, BEYOND);
}

i128 Gcd(i128 a, i128 b)
{
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

quint64 Magnitude(qint64 v)
{
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

int DigitCount(quint64 m, int base)
{
    int n = 1;
    for (; m >= quint64(base); m /= quint64(base))
        ++n;
    return n;
}

int Places(const SerialSeries& s, qint64 v)
{
    return std::max(v < 0 ? s.widthNegative : s.width, DigitCount(Magnitude(v), s.base));
}

QString Digits(const SerialSeries& s, quint64 m, int places)
{
    if (s.digits)
        return s.digits(m, places);
    return QString::number(m, s.base).toUpper().rightJustified(places, QLatin1Char('0'));
}

bool HoldsFilter(const SerialSeries& s, const QString& text)
{
    return std::any_of(s.filters.begin(), s.filters.end(),
                       [&](const QString& f) { return !f.isEmpty() && text.contains(f); });
}

// The last value the series reaches from its start before passing the limit.
qint64 LastValue(const SerialSeries& s)
{
    if (!s.hasLimit || s.increment == 0)
        return s.start;
    const i128 k = (i128(s.limit) - s.start) / s.increment;
    if (k <= 0)
        return s.start;
    return qint64(s.start + k * s.increment);
}

// v is the start or a value stepping on from it reaches (the limit aside).
bool OnStartGrid(const SerialSeries& s, qint64 v)
{
    const i128 diff = i128(v) - s.start;
    return diff % s.increment == 0 && diff / s.increment >= 0;
}

// The first value passing the filters along an arithmetic stretch of the series.
class CFilterSearch
{
public:
    enum { FOUND, END, EXHAUSTED };
    explicit CFilterSearch(const SerialSeries& s) : m_s(s) {}

    // Values x, x + d, ... up to end (in d's direction).
    int Stretch(i128 x, i128 d, i128 end, qint64& found)
    {
        const auto within = [&](i128 y) { return d > 0 ? y <= end : y >= end; };
        int filtered = 0;
        bool tailsRead[2] = {false, false};
        while (within(x)) {
            if (!Look())
                return EXHAUSTED;
            const qint64 v = qint64(x);
            if (!gf_SerialFiltered(m_s, v)) {
                found = v;
                return FOUND;
            }
            m_bSawFiltered = true;
            const bool neg = v < 0;
            if (++filtered >= FILTERED_BEFORE_TAILS && !tailsRead[neg]) {
                tailsRead[neg] = true;
                if (TailsFiltered(v, d, end)) {
                    x = PastSign(v, d, end);
                    continue;
                }
            }
            if (const int q = FilteredHead(v))
                x = PastBlock(v, q, d);
            else
                x += d;
        }
        return END;
    }
    bool SawFiltered() const { return m_bSawFiltered; }

private:
    bool Look() { return --m_nLooks >= 0; }

    // The highest place q >= 1 such that the places from q up (with prefix and sign) hold a
    // filter: every value sharing them is filtered. 0 when there is none.
    int FilteredHead(qint64 v) const
    {
        const int n = Places(m_s, v);
        const quint64 mag = Magnitude(v);
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        const auto holds = [&](int q) {
            const i128 p = Pow(m_s.base, q);
            const quint64 head = p >= BEYOND ? 0 : quint64(i128(mag) / p);
            return HoldsFilter(m_s, m_s.prefix + sign + Digits(m_s, head, n - q));
        };
        if (n < 2 || !holds(1))
            return 0;
        // Fewer places hold a filter only where more do.
        int lo = 1, hi = n - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (holds(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        return lo;
    }

    // The first value of the stretch past the values sharing v's places from q up.
    i128 PastBlock(qint64 v, int q, i128 d) const
    {
        const i128 p = Pow(m_s.base, q);
        const i128 h = i128(Magnitude(v)) / p;
        i128 lo, hi;
        if (v >= 0) {
            lo = h * p;
            hi = (h + 1) * p - 1;
        } else {
            lo = -((h + 1) * p - 1);
            hi = -std::max<i128>(h * p, 1);
        }
        if (d > 0)
            return i128(v) + ((hi - v) / d + 1) * d;
        return i128(v) - ((i128(v) - lo) / -d + 1) * -d;
    }

    // The first value of the stretch of the other sign (past end when there is none).
    static i128 PastSign(qint64 v, i128 d, i128 end)
    {
        if ((v >= 0) == (d > 0))
            return end + d;
        if (v >= 0)
            return i128(v) - (i128(v) / -d + 1) * -d;
        return i128(v) + ((-i128(v) - 1) / d + 1) * d;
    }

    // Every value of the stretch from v on with v's sign ends in places that hold a filter: the
    // last m places run through one cycle under the increment, and each of its values, with the
    // suffix, holds a filter.
    bool TailsFiltered(qint64 v, i128 d, i128 end)
    {
        const bool neg = v < 0;
        const i128 step = d > 0 ? d : -d;
        // The value nearest 0 has the fewest places.
        i128 nearest = v;
        if ((d > 0) == neg) {
            if (!neg) {
                const i128 lo = std::max<i128>(0, end);
                nearest = v - ((i128(v) - lo) / step) * step;
            } else {
                const i128 hi = std::min<i128>(-1, end);
                nearest = v + ((hi - v) / step) * step;
            }
        }
        const int places = Places(m_s, qint64(nearest));
        const i128 mag = Magnitude(v);
        for (int m = 1; m <= places; ++m) {
            const i128 mod = Pow(m_s.base, m);
            if (mod >= BEYOND)
                break;
            const i128 g = Gcd(step % mod, mod);
            if (mod / g > MAX_TAIL_CYCLE)
                break;
            bool all = true;
            for (i128 r = mag % g; r < mod && all; r += g) {
                if (!Look())
                    return false;
                all = HoldsFilter(m_s, Digits(m_s, quint64(r), m) + m_s.suffix);
            }
            if (all)
                return true;
        }
        return false;
    }

    const SerialSeries& m_s;
    qint64 m_nLooks = MAX_LOOKS;
    bool m_bSawFiltered = false;
};

// One step by the series' own rule.
int Step(const SerialSeries& s, qint64& v, int dir)
{
    if (s.increment == 0)
        return SERIAL_STEP_OK;
    CFilterSearch search(s);
    const i128 d = dir > 0 ? i128(s.increment) : -i128(s.increment);
    qint64 found = v;
    int r;
    if (s.hasLimit && dir > 0) {
        r = search.Stretch(i128(v) + d, d, s.limit, found);
        if (r == CFilterSearch::END)
            r = search.Stretch(s.start, d, LastValue(s), found);
        if (r == CFilterSearch::END)
            return SERIAL_STEP_ALLFILTERED;
    } else if (s.hasLimit && OnStartGrid(s, v)) {
        r = search.Stretch(i128(v) + d, d, s.start, found);
        if (r == CFilterSearch::END)
            r = search.Stretch(LastValue(s), d, s.start, found);
        if (r == CFilterSearch::END)
            return SERIAL_STEP_ALLFILTERED;
    } else {
        r = search.Stretch(i128(v) + d, d, d > 0 ? s.maxValue : s.minValue, found);
        if (r == CFilterSearch::END)
            return search.SawFiltered() ? SERIAL_STEP_ALLFILTERED : SERIAL_STEP_RANGE;
    }
    if (r == CFilterSearch::EXHAUSTED)
        return SERIAL_STEP_FILTERGAP;
    v = found;
    return SERIAL_STEP_OK;
}

} // namespace

QString gf_SerialText(const SerialSeries& s, qint64 v)
{
    const bool neg = v < 0;
    return s.prefix + (neg ? QStringLiteral("-") : QString())
           + Digits(s, Magnitude(v), neg ? s.widthNegative : s.width) + s.suffix;
}

bool gf_SerialFiltered(const SerialSeries& s, qint64 v)
{
    return !s.filters.isEmpty() && HoldsFilter(s, gf_SerialText(s, v));
}

int gf_SerialStep(const SerialSeries& s, qint64& v, int dir, SerialStepMemory* memory)
{
    if (!memory)
        return Step(s, v, dir);
    SerialStepMemory& m = *memory;
    if (!m.valid || m.at != v)
        m = SerialStepMemory{true, v, 0, {}};
    qint64 w = v;
    if (dir > 0) {
        if (const int r = Step(s, w, 1))
            return r;
        qint64 back = w;
        if (Step(s, back, -1) != SERIAL_STEP_OK || back != v) {
            m.irregular.emplace_back(m.steps + 1, v);
            if (m.irregular.size() > MAX_IRREGULAR)
                m.irregular.erase(m.irregular.begin());
        }
        ++m.steps;
    } else {
        if (!m.irregular.empty() && m.irregular.back().first == m.steps) {
            w = m.irregular.back().second;
            m.irregular.pop_back();
        } else if (const int r = Step(s, w, -1)) {
            return r;
        }
        --m.steps;
    }
    m.at = v = w;
    return SERIAL_STEP_OK;
}

int gf_SerialMarkStep(const SerialSeries& s, qint64& v, bool valid, int& count, int marksPer, int dir,
                      SerialStepMemory* memory)
{
    const int per = std::max(1, marksPer);
    if (dir > 0) {
        if (count < per - 1) {
            ++count;
            return SERIAL_MARK_COUNTED;
        }
        if (!valid || gf_SerialStep(s, v, 1, memory) != SERIAL_STEP_OK) {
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
    if (!valid || gf_SerialStep(s, v, -1, memory) != SERIAL_STEP_OK)
        return SERIAL_MARK_STUCK;
    count = per - 1;
    return SERIAL_MARK_STEPPED;
}

int gf_SerialCheckCurrent(const SerialSeries& s, qint64 v)
{
    if (!gf_SerialFiltered(s, v))
        return SERIAL_STEP_OK;
    const int r = Step(s, v, 1);
    return r == SERIAL_STEP_ALLFILTERED || r == SERIAL_STEP_FILTERGAP ? r : SERIAL_STEP_OK;
}

void gf_SerialArrayCopy(const SerialSeries& s, qint64& v, int& increment, int nSteps, int nTotal)
{
    for (int k = 0; k < nSteps && k < MAX_ARRAY_STEPS; ++k)
        if (Step(s, v, 1) != SERIAL_STEP_OK)
            break;
    increment = int(std::clamp<qint64>(qint64(increment) * std::max(nTotal, 1), INT_MIN, INT_MAX));
}

QString gf_SerialStepMessage(int result, const QString& value)
{
    if (result == SERIAL_STEP_ALLFILTERED)
        return gf_Str(QStringLiteral("SN_ALLFILTERED"),
                      QStringLiteral("The serial number cannot go on after %1: its filter skips every value."))
            .arg(value);
    if (result == SERIAL_STEP_FILTERGAP)
        return gf_Str(QStringLiteral("SN_FILTERGAP"),
                      QStringLiteral("The serial number cannot go on after %1: its filter skips too many values "
                                     "in a row to find the next one."))
            .arg(value);
    return gf_Str(QStringLiteral("SN_OUTOFRANGE"),
                  QStringLiteral("The serial number cannot go on after %1: the next value is beyond what its "
                                 "digits can write."))
        .arg(value);
}
