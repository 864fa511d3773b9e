#include "platform/fennix/text/DateCode.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>

#include <iterator>

namespace {

std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QString Num(int v, int width, bool lead)
{
    return lead ? QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')) : QString::number(v);
}

const char* const s_numKeys[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The flag keys in file order; PERSIAN is ours, beside the five of the format.
const struct { const char* key; int bit; } s_flagKeys[] = {
    {"YEAR_2DIGIT", DATE_FORMAT_FLAG_YEAR2}, {"NOLEADZERO", DATE_FORMAT_FLAG_TIMENOLEADZERO},
    {"HOUR12", DATE_FORMAT_FLAG_HOUR12},     {"HAVESERIAL", DATE_FORMAT_FLAG_SERIAL},
    {"YEARNOLEADZERO", DATE_FORMAT_FLAG_YEARNOLEADZERO}, {"PERSIAN", DATE_FORMAT_FLAG_PERSIAN}};

// Persian years at which the 33-year leap pattern restarts; the last ends the range.
constexpr int kBreaks[] = {-61, 9, 38, 199, 426, 686, 756, 818, 1111, 1181, 1210,
                           1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};
constexpr int kFirstYear = 1;

// The arithmetic divides towards zero (negative spans occur near a break); floor division
// would move those years.
constexpr int Div(int a, int b) { return a / b; }
constexpr int Mod(int a, int b) { return a % b; }

struct PersianYear
{
    bool leap = false;
    qint64 firstDay = 0;   // Julian day of 1 Farvardin
};

// The year's leap flag and its first day; false outside the range.
bool PersianYearOf(int jy, PersianYear& out)
{
    if (jy < kFirstYear || jy >= kBreaks[std::size(kBreaks) - 1])
        return false;
    const int gy = jy + 621;
    // Leap days of the Persian calendar up to this year, from the cycles between the breaks.
    int leapJ = -14;
    int jp = kBreaks[0], jump = 0;
    for (size_t i = 1; i < std::size(kBreaks); ++i) {
        const int jm = kBreaks[i];
        jump = jm - jp;
        if (jy < jm)
            break;
        leapJ += Div(jump, 33) * 8 + Div(Mod(jump, 33), 4);
        jp = jm;
    }
    int n = jy - jp;
    leapJ += Div(n, 33) * 8 + Div(Mod(n, 33) + 3, 4);
    if (Mod(jump, 33) == 4 && jump - n == 4)
        ++leapJ;
    // Leap days of the Gregorian calendar up to its year: the day in March of the new year.
    const int leapG = Div(gy, 4) - Div((Div(gy, 100) + 1) * 3, 4) - 150;
    const int march = 20 + leapJ - leapG;
    // A year near the end of a period counts in the next period's cycle.
    if (jump - n < 6)
        n = n - jump + Div(jump + 4, 33) * 33;
    // 0 is a leap year; a remainder of -1 (before the cycle's first leap) is not.
    out.leap = Mod(Mod(n + 1, 33) - 1, 4) == 0;
    out.firstDay = QDate(gy, 3, 1).toJulianDay() + march - 1;
    return true;
}

// Days before a month: six of 31, then 30.
int DaysBeforeMonth(int month)
{
    return month <= 7 ? (month - 1) * 31 : 186 + (month - 7) * 30;
}

} // namespace

PersianDate gf_PersianFromDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    // The Persian year starts in March of the Gregorian year 621 after it.
    int jy = d.year() - 621;
    PersianYear y;
    if (!PersianYearOf(jy, y) || d.toJulianDay() < y.firstDay)
        if (!PersianYearOf(--jy, y))
            return {};
    qint64 k = d.toJulianDay() - y.firstDay;
    if (k < 0 || k >= (y.leap ? 366 : 365))
        return {};
    PersianDate p;
    p.year = jy;
    if (k < 186) {
        p.month = int(k / 31) + 1;
        p.day = int(k % 31) + 1;
    } else {
        k -= 186;
        p.month = int(k / 30) + 7;
        p.day = int(k % 30) + 1;
    }
    return p;
}

QDate gf_DateFromPersian(int year, int month, int day)
{
    PersianYear y;
    if (!PersianYearOf(year, y) || month < 1 || month > 12 || day < 1)
        return QDate();
    const int length = month <= 6 ? 31 : month <= 11 ? 30 : y.leap ? 30 : 29;
    if (day > length)
        return QDate();
    return QDate::fromJulianDay(y.firstDay + DaysBeforeMonth(month) + day - 1);
}

bool gf_IsPersianLeapYear(int year)
{
    PersianYear y;
    return PersianYearOf(year, y) && y.leap;
}

CDateCode::CDateCode(int)
    : m_strName(QStringLiteral("Default")),
      m_strFormat(QStringLiteral("Y-M-D")),
      m_strAM(QStringLiteral("AM")),
      m_strPM(QStringLiteral("PM"))
{
}

QString CDateCode::GetDateText(int offsetKind, int offsetCount) const
{
    return Format(gf_OffsetDate(gf_DateNow(), offsetKind, offsetCount));
}

QString CDateCode::Format(const QDateTime& t) const
{
    const QDate d = t.date();
    const QTime tm = t.time();
    int year = d.year(), month = d.month(), day = d.day();
    if (m_nFlag & DATE_FORMAT_FLAG_PERSIAN) {
        const PersianDate p = gf_PersianFromDate(d);
        year = p.year;
        month = p.month;
        day = p.day;
    }
    const bool lead = !(m_nFlag & DATE_FORMAT_FLAG_TIMENOLEADZERO);
    QString out;
    for (const QChar c : m_strFormat) {
        switch (c.unicode()) {
        case 'Y':
            if (m_nFlag & DATE_FORMAT_FLAG_YEAR2)
                out += Num(year % 100, 2, !(m_nFlag & DATE_FORMAT_FLAG_YEARNOLEADZERO));
            else
                out += QString::number(year);
            break;
        case 'M': out += Num(month, 2, lead); break;
        case 'D': out += Num(day, 2, lead); break;
        case 'K': out += QString::number(d.dayOfWeek()); break;
        case 'W': out += Num(d.weekNumber(), 2, lead); break;
        case 'N': out += tm.hour() < 12 ? m_strAM : m_strPM; break;
        case 'H': {
            int h = tm.hour();
            if (m_nFlag & DATE_FORMAT_FLAG_HOUR12)
                h = h % 12 == 0 ? 12 : h % 12;
            out += Num(h, 2, lead);
            break;
        }
        case 'F': out += Num(tm.minute(), 2, lead); break;
        case 'S': out += Num(tm.second(), 2, lead); break;
        case '\\': out += QLatin1Char('\n'); break;
        default:
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                out += m_strNum[c.unicode() - '0'];
            else
                out += c;
        }
    }
    return out;
}

int CDateCode::ReadFile(const QString& path)
{
    if (!QFile::exists(path))
        return 0;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return 0;
    // A file without a name is no format.
    const QString name = ini.value(QStringLiteral("TOLVEX_DATE_FORMAT/DATE_NAME")).toString();
    if (name.isEmpty())
        return 0;
    ini.beginGroup(QStringLiteral("DATE"));
    // Missing or empty values keep the default's.
    CDateCode c(0);
    c.SetDateName(name);
    auto text = [&ini](const char* key) { return ini.value(QLatin1String(key)).toString(); };
    if (!text("FORMAT").isEmpty())
        c.SetDateFormat(text("FORMAT"));
    for (const auto& b : s_flagKeys)
        if (ini.value(QLatin1String(b.key)).toInt())
            c.m_nFlag |= b.bit;
    if (!text("AM").isEmpty())
        c.SetDateAM(text("AM"));
    if (!text("PM").isEmpty())
        c.SetDatePM(text("PM"));
    for (int i = 0; i < 10; ++i)
        if (!text(s_numKeys[i]).isEmpty())
            c.SetDateNumSeperator(i, text(s_numKeys[i]));
    *this = c;
    return 1;
}

int CDateCode::WriteFile(const QString& path) const
{
    auto esc = [](const QString& s) {
        QString e = s;
        e.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        e.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        return QLatin1Char('"') + e + QLatin1Char('"');
    };
    QString text;
    auto add = [&text](const char* key, const QString& v) { text += QLatin1String(key) + QLatin1Char('=') + v + QLatin1Char('\n'); };
    text += QStringLiteral("[TOLVEX_DATE_FORMAT]\n");
    add("DATE_NAME", esc(m_strName));
    text += QStringLiteral("[DATE]\n");
    add("FORMAT", esc(m_strFormat));
    // The five keys of the format always; our Persian key only when set, so that every other
    // file holds just the format's keys.
    for (const auto& b : s_flagKeys)
        if (b.bit != DATE_FORMAT_FLAG_PERSIAN || (m_nFlag & b.bit))
            add(b.key, QString::number(m_nFlag & b.bit ? 1 : 0));
    // Empty texts are left out: reading gives the default's for them.
    if (!m_strAM.isEmpty())
        add("AM", esc(m_strAM));
    if (!m_strPM.isEmpty())
        add("PM", esc(m_strPM));
    for (int i = 0; i < 10; ++i)
        if (!m_strNum[i].isEmpty())
            add(s_numKeys[i], esc(m_strNum[i]));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    const QByteArray data = text.toUtf8();
    if (f.write(data) != data.size())
        return 0;
    return f.commit() ? 1 : 0;
}

QDateTime gf_OffsetDate(const QDateTime& t, int kind, int count)
{
    // QDate's month and year steps clamp the day to the month's end.
    switch (kind) {
    case DATE_OFFSET_MONTH: return t.addMonths(count);
    case DATE_OFFSET_YEAR: return t.addYears(count);
    default: return t.addDays(count);
    }
}

void gf_SetDateClock(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

QDateTime gf_DateNow()
{
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}
