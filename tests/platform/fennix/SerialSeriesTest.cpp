// Serial numbers with filters and limits: the next value is the first the filters let through,
// a series filtered through is told at once, and stepping back retraces stepping on.

#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/SerialSeries.h"
#include "platform/fennix/text/VarText.h"
#include "tests/support/TolvexTest.h"

#include <QDateTime>

#include <optional>
#include <random>

namespace {

CTextElementSerialNo Element(int mode, const QString& start, const QString& limit, int inc, const QStringList& filters)
{
    CTextElementSerialNo sn;
    sn.m_nMode = mode;
    sn.m_strStart = sn.m_strCur = start;
    sn.m_strLimit = limit;
    sn.m_nIncrement = inc;
    sn.m_bFilter = !filters.isEmpty();
    for (int i = 0; i < filters.size() && i < 5; ++i)
        sn.m_strFilter[i] = filters[i];
    return sn;
}

CEntText Plain(int mode, const QString& start, const QString& limit, int inc, const QStringList& filters)
{
    CEntText t;
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_SERIAL;
    t.m_nSnMode = mode;
    t.m_strSnStart = t.m_strSnCur = start;
    t.m_strSnLimit = limit;
    t.m_nSnIncrement = inc;
    t.m_nSnFlag = (limit.isEmpty() ? 0 : SN_FLAG_RESETLIMIT) | (filters.isEmpty() ? 0 : SN_FLAG_FILTER);
    for (int i = 0; i < filters.size(); ++i)
        t.m_strSnFilter[i] = filters[i];
    return t;
}

// The series' rule one value at a time, as far as horizon values: the first value the filters
// let through, or the result where the series ends; nullopt when the horizon is reached first.
std::optional<int> SlowStep(const SerialSeries& s, qint64& v, int dir, qint64 horizon)
{
    qint64 last = s.start;
    if (s.hasLimit && (__int128(s.limit) - s.start) / s.increment > 0)
        last = qint64(s.start + (__int128(s.limit) - s.start) / s.increment * s.increment);
    bool sawFiltered = false;
    qint64 x = v;
    for (qint64 i = 0; i < horizon; ++i) {
        __int128 next;
        if (dir > 0) {
            next = __int128(x) + s.increment;
            if (s.hasLimit && (s.increment > 0 ? next > s.limit : next < s.limit))
                next = s.start;
        } else if (s.hasLimit && x == s.start) {
            next = last;
        } else {
            next = __int128(x) - s.increment;
        }
        if (next < s.minValue || next > s.maxValue)
            return sawFiltered ? SERIAL_STEP_ALLFILTERED : SERIAL_STEP_RANGE;
        x = qint64(next);
        if (!gf_SerialFiltered(s, x)) {
            v = x;
            return SERIAL_STEP_OK;
        }
        sawFiltered = true;
    }
    return std::nullopt;
}

} // namespace

// A series whose every value is filtered refuses the first part, limit or not, with the message
// for a filter that skips every value; a long stretch of filtered values before the next one is
// crossed, not taken for such a series.
TEST(SerialSeries, EveryValueFilteredIsToldAtOnceAndALongGapIsCrossed)
{
    struct Case { const char* name; int mode; const char* start; const char* limit; int inc; QStringList filters; };
    const Case filteredThrough[] = {
        {"decimal, every value ends in 7", SNMODE_DEC, "02267", "", 10, {"7"}},
        {"decimal, within a limit", SNMODE_DEC, "02267", "09000", 10, {"7"}},
        {"decimal, counting down past 0", SNMODE_DEC, "02267", "", -10, {"7", "3"}},
        {"user digits 3 and Y, every value ends in Y", SNMODE_USER, "Y3Y3YY33Y3Y", "", 2, {"Y"}},
        {"hex, the last two places", SNMODE_HEX, "01F0", "", 256, {"F0"}},
    };
    for (const Case& c : filteredThrough) {
        SCOPED_TRACE(c.name);
        CTextElementSerialNo sn = Element(c.mode, c.start, c.limit, c.inc, c.filters);
        sn.m_strUserDigits = QStringList{"3", "Y"};
        QString why;
        EXPECT_EQ(sn.PrepareValue(0, why), 1);
        EXPECT_EQ(why, gf_SerialStepMessage(SERIAL_STEP_ALLFILTERED, QString::fromUtf8(c.start)));
        EXPECT_EQ(sn.GetStr(), QString::fromUtf8(c.start));
        if (c.mode == SNMODE_USER)
            continue;
        CEntText t = Plain(c.mode, c.start, c.limit, c.inc, c.filters);
        EXPECT_EQ(t.TakeValue(), 1);
        EXPECT_EQ(t.GetLastMessage(), gf_SerialStepMessage(SERIAL_STEP_ALLFILTERED, QString::fromUtf8(c.start)));
    }
    // The suffix holds the filter: no value can do without it.
    CEntText suffixed = Plain(SN_MODE_DEC, "1", "", 1, {"-B"});
    suffixed.m_strSnSuffix = QStringLiteral("-B");
    EXPECT_EQ(suffixed.TakeValue(), 1);
    EXPECT_EQ(suffixed.GetLastMessage(), gf_SerialStepMessage(SERIAL_STEP_ALLFILTERED, QStringLiteral("1-B")));

    const Case longGaps[] = {
        {"decimal, to 111111111", SNMODE_DEC, "99999999", "", 1, {"0"}},
        {"hex, to 11111111", SNMODE_HEX, "FFFFFFF", "", 1, {"0"}},
        {"decimal counting down, to -111111111", SNMODE_DEC, "-99999999", "", -1, {"0"}},
    };
    const char* const next[] = {"111111111", "11111111", "-111111111"};
    for (size_t i = 0; i < std::size(longGaps); ++i) {
        const Case& c = longGaps[i];
        SCOPED_TRACE(c.name);
        CTextElementSerialNo sn = Element(c.mode, c.start, c.limit, c.inc, c.filters);
        QString why;
        ASSERT_EQ(sn.PrepareValue(0, why), 0) << why.toStdString();
        ASSERT_EQ(sn.StepNext(), 1);
        EXPECT_EQ(sn.GetStr(), QString::fromUtf8(next[i]));
        ASSERT_EQ(sn.StepBack(), 1);
        EXPECT_EQ(sn.GetStr(), QString::fromUtf8(c.start));
    }
}

// The search passes whole blocks of filtered values and whole filtered cycles of last places:
// over many small series (bases, digits of several characters, widths, signs, prefixes and
// suffixes, limits, filters) it finds what going one value at a time finds.
TEST(SerialSeries, TheNextValueIsTheOneGoingValueByValueFinds)
{
    std::mt19937 rng(58);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QStringList userDigits{"o", "ii", "x", "Q", "zz"};
    constexpr qint64 HORIZON = 2000;
    int decided = 0;
    for (int round = 0; round < 700; ++round) {
        SerialSeries s;
        const bool user = pick(0, 3) == 0;
        s.base = user ? pick(2, 5) : std::vector<int>{2, 8, 10, 16}[size_t(pick(0, 3))];
        if (user) {
            const QStringList digits = userDigits.mid(0, s.base);
            s.digits = [digits](quint64 m, int places) {
                QStringList out;
                do {
                    out.prepend(digits[int(m % quint64(digits.size()))]);
                    m /= quint64(digits.size());
                } while (m > 0);
                while (out.size() < places)
                    out.prepend(digits[0]);
                return out.join(QString());
            };
            s.minValue = 0;
        } else {
            s.minValue = -99999;
            s.maxValue = 99999;
        }
        s.width = pick(1, 5);
        s.widthNegative = pick(0, 1) ? s.width : 1;
        s.increment = pick(1, 40) * (pick(0, 1) ? 1 : -1);
        s.start = pick(user ? 0 : -3000, 3000);
        if (pick(0, 1)) {
            s.hasLimit = true;
            s.limit = s.start + s.increment * pick(-2, 60) + pick(-5, 5);
            s.limit = std::max(s.limit, s.minValue);
        }
        if (pick(0, 3) == 0)
            s.prefix = QStringLiteral("P");
        if (pick(0, 3) == 0)
            s.suffix = QStringLiteral("S");
        // Filters of one or two characters the values are written with.
        const QString chars = (user ? userDigits.mid(0, s.base).join(QString()) : QStringLiteral("0123456789ABCDEF").left(s.base))
                              + QStringLiteral("-PS");
        for (int f = pick(0, 3); f > 0; --f) {
            QString text;
            for (int k = pick(1, 2); k > 0; --k)
                text += chars[pick(0, int(chars.size()) - (pick(0, 9) ? 4 : 1))];
            s.filters << text;
        }
        const qint64 cur = s.hasLimit && pick(0, 1) ? s.start + s.increment * pick(0, 30) : pick(user ? 0 : -4000, 4000);
        for (int dir : {1, -1}) {
            SCOPED_TRACE(QStringLiteral("round %1, dir %2, start %3, limit %4, inc %5, base %6, cur %7, filters %8")
                             .arg(round).arg(dir).arg(s.start).arg(s.hasLimit ? QString::number(s.limit) : "-")
                             .arg(s.increment).arg(s.base).arg(cur).arg(s.filters.join(','))
                             .toStdString());
            qint64 slow = cur, fast = cur;
            const std::optional<int> want = SlowStep(s, slow, dir, HORIZON);
            const int got = gf_SerialStep(s, fast, dir);
            if (!want) {
                // Nothing within the horizon: whatever the search finds lies beyond it.
                if (got == SERIAL_STEP_OK)
                    EXPECT_FALSE(gf_SerialFiltered(s, fast));
                continue;
            }
            ++decided;
            ASSERT_EQ(got, *want);
            ASSERT_EQ(fast, slow);
        }
    }
    EXPECT_GT(decided, 1000) << decided;
}

// Stepping back is the exact inverse of stepping on, from any current value: off the start's
// grid, filtered itself, past the limit, after a daily reset, with marks per number.
TEST(SerialSeries, StepsBackRetraceStepsOnFromAnyCurrentValue)
{
    // The current value off the start's grid goes on to the start at the limit; one back is 2F.
    CTextElementSerialNo offGrid = Element(SNMODE_HEX, "10", "2F", 5, {});
    offGrid.m_strCur = QStringLiteral("20");
    QStringList on;
    for (int i = 0; i < 5; ++i) {
        on << offGrid.GetStr();
        ASSERT_EQ(offGrid.StepNext(), 1);
    }
    EXPECT_EQ(on, (QStringList{"20", "25", "2A", "2F", "10"}));
    EXPECT_EQ(offGrid.GetStr(), QStringLiteral("15"));
    QStringList back;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(offGrid.StepBack(), 1);
        back.prepend(offGrid.GetStr());
    }
    EXPECT_EQ(back, on);

    // A filtered current value comes back, though stepping back skips filtered values.
    CTextElementSerialNo filtered = Element(SNMODE_HEX, "00538", "", -3, {"8"});
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(filtered.StepNext(), 1);
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(filtered.StepBack(), 1);
    EXPECT_EQ(filtered.GetStr(), QStringLiteral("00538"));

    std::mt19937 rng(7);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int modes[] = {SNMODE_DEC, SNMODE_HEX, SNMODE_HEXLOWER, SNMODE_USER};
    const QDateTime now(QDate(2026, 5, 6), QTime(12, 0));
    for (int round = 0; round < 400; ++round) {
        const int mode = modes[pick(0, 3)];
        CTextElementSerialNo sn;
        sn.m_nMode = mode;
        sn.m_strUserDigits = QStringList{"a", "bc", "d"}.mid(0, pick(2, 3));
        const auto text = [&](int v, int width) { return sn.FromValue(v, width); };
        const int width = pick(1, 4);
        const int start = pick(mode == SNMODE_USER ? 0 : -50, 400);
        sn.m_nIncrement = pick(1, 25) * (pick(0, 2) ? 1 : -1);
        sn.m_strStart = text(start, width);
        if (pick(0, 1))
            sn.m_strLimit = text(std::max(0, start + sn.m_nIncrement * pick(1, 30) + pick(-4, 4)), width);
        sn.m_strCur = text(std::max(0, start + pick(-60, 400)), width);
        sn.m_nMarksPerNumber = pick(1, 3);
        sn.m_nCurMarkCount = pick(0, sn.m_nMarksPerNumber - 1);
        sn.m_bFilter = pick(0, 1);
        for (int f = pick(1, 3); f > 0; --f)
            sn.m_strFilter[f] = sn.GetAllUserChar().mid(pick(0, int(sn.GetAllUserChar().size()) - 1), 1);
        // A reset due now applies before the first part and then lies tomorrow.
        sn.m_resets[0] = {now.toSecsSinceEpoch() - pick(-1, 1) * 3600, pick(0, 1), 0};
        SCOPED_TRACE(QStringLiteral("round %1: start %2 limit %3 inc %4 cur %5 filters %6 %7 %8")
                         .arg(round).arg(sn.m_strStart, sn.m_strLimit).arg(sn.m_nIncrement).arg(sn.m_strCur)
                         .arg(sn.m_strFilter[1], sn.m_strFilter[2], sn.m_strFilter[3]).toStdString());
        QString why;
        if (sn.PrepareValue(now.toSecsSinceEpoch(), why))
            continue;
        // Values are compared: a step writes the value in the start's width.
        const auto value = [&] {
            qint64 v = 0;
            EXPECT_TRUE(sn.ToValue(sn.m_strCur, v));
            return v;
        };
        const qint64 first = value();
        const int firstCount = sn.m_nCurMarkCount;
        int parts = 0;
        for (const int n = pick(1, 80); parts < n && sn.PrepareValue(now.toSecsSinceEpoch(), why) == 0; ++parts)
            sn.StepNext();
        for (int i = 0; i < parts; ++i)
            sn.StepBack();
        ASSERT_EQ(value(), first) << parts << " parts";
        ASSERT_EQ(sn.m_nCurMarkCount, firstCount);
    }

    // Plain texts: prefixes, suffixes, serial arrays (several values a part), marks per number.
    for (int round = 0; round < 200; ++round) {
        const int mode = modes[pick(0, 2)];
        const int base = mode == SN_MODE_DEC ? 10 : 16;
        const int start = pick(-50, 400);
        const int inc = pick(1, 25) * (pick(0, 2) ? 1 : -1);
        const QString limit = pick(0, 1) ? QString::number(start + inc * pick(1, 30) + pick(-4, 4), base) : QString();
        CEntText t = Plain(mode, QString::number(start, base), limit, inc,
                           pick(0, 1) ? QStringList{QString::number(pick(0, base - 1), base)} : QStringList{});
        t.m_strSnCur = QString::number(start + pick(-60, 400), base);
        t.m_strSnPrefix = pick(0, 1) ? QStringLiteral("N") : QString();
        t.m_nSnMarksPer = pick(1, 3);
        if (pick(0, 1)) {
            t.m_nSnFlag |= SN_FLAG_ARRAY;
            t.m_nSnCountX = pick(1, 3);
        }
        SCOPED_TRACE(QStringLiteral("plain round %1: start %2 limit %3 inc %4 cur %5 filter %6")
                         .arg(round).arg(t.m_strSnStart, limit).arg(inc).arg(t.m_strSnCur, t.m_strSnFilter[0])
                         .toStdString());
        if (t.TakeValue())
            continue;
        const qint64 first = t.m_strSnCur.toLongLong(nullptr, base);
        const int firstCount = t.m_nSnMarkCount;
        int parts = 0;
        for (const int n = pick(1, 60); parts < n && t.TakeValue() == 0; ++parts)
            t.StepValue();
        for (int i = 0; i < parts; ++i)
            t.StepValueBack();
        ASSERT_EQ(t.m_strSnCur.toLongLong(nullptr, base), first) << parts << " parts";
        ASSERT_EQ(t.m_nSnMarkCount, firstCount);
    }
}

// A hexadecimal serial from 10 to the limit 2F by 5, its current value 20 off the start's grid,
// stepped on ten parts and given back part by part, retraces every value, as plain text and as
// element, with one mark or two marks per number.
TEST(SerialSeries, AnOffGridHexSerialGivenBackRetracesTenParts)
{
    const QStringList on = {"20", "25", "2A", "2F", "10", "15", "1A", "1F", "24", "29"};
    for (const bool element : {false, true}) {
        for (const int marksPer : {1, 2}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 marks a number").arg(element ? "element" : "plain text").arg(marksPer)
                             .toStdString());
            CTextElementSerialNo sn = Element(SNMODE_HEX, "10", "2F", 5, {});
            sn.m_nMarksPerNumber = marksPer;
            CEntText t = Plain(SN_MODE_HEX, "10", "2F", 5, {});
            t.m_nSnMarksPer = marksPer;
            sn.m_strCur = t.m_strSnCur = QStringLiteral("20");
            QString why;
            const auto shown = [&] { return (element ? sn.GetStr() : t.m_strSnCur).toUpper(); };
            const auto takeAndStep = [&] {
                if (element) {
                    ASSERT_EQ(sn.PrepareValue(0, why), 0) << why.toStdString();
                    sn.StepNext();
                } else {
                    ASSERT_EQ(t.TakeValue(), 0);
                    t.StepValue();
                }
            };
            const auto giveBack = [&] {
                if (element)
                    ASSERT_EQ(sn.StepBack(), 1);
                else
                    t.StepValueBack();
            };
            QStringList forward, back;
            for (int part = 0; part < on.size() * marksPer; ++part) {
                if (part % marksPer == 0)
                    forward << shown();
                takeAndStep();
            }
            EXPECT_EQ(forward, on);
            for (int part = 0; part < on.size() * marksPer; ++part) {
                giveBack();
                if (part % marksPer == marksPer - 1)
                    back.prepend(shown());
            }
            EXPECT_EQ(back, on);
        }
    }
}
