#include "platform/fennix/text/DateCode.h"

#include "platform/fennix/config/QIniFile.h"

#include <iterator>
#include <optional>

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

namespace {

using KeyValues = QList<std::pair<QString, QString>>;

const QString kHeadSection = QStringLiteral("TOLVEX_DATE_FORMAT");
const QString kDateSection = QStringLiteral("DATE");
// Ours, written only where the file would otherwise look like the first writer's (every text
// in quotes): its values stand as they are.
const QString kLiteralKey = QStringLiteral("LITERAL");

// The keys and values of a format file, section by section, in the order they are written,
// each text given by text(). The five flag keys of the format always; our Persian key only when
// set (or always, as the first writer did), so that every other file holds just the format's keys.
template <typename Text>
std::pair<KeyValues, KeyValues> FileKeys(const CDateCode& c, Text text, bool persianAlways = false)
{
    KeyValues head{{QStringLiteral("DATE_NAME"), text(c.m_strName)}};
    KeyValues date{{QStringLiteral("FORMAT"), text(c.m_strFormat)}};
    for (const auto& b : s_flagKeys)
        if (b.bit != DATE_FORMAT_FLAG_PERSIAN || persianAlways || (c.m_nFlag & b.bit))
            date.append({QLatin1String(b.key), QString::number(c.m_nFlag & b.bit ? 1 : 0)});
    // Empty texts are left out: reading gives the default's for them.
    if (!c.m_strAM.isEmpty())
        date.append({QStringLiteral("AM"), text(c.m_strAM)});
    if (!c.m_strPM.isEmpty())
        date.append({QStringLiteral("PM"), text(c.m_strPM)});
    for (int i = 0; i < 10; ++i)
        if (!c.m_strNum[i].isEmpty())
            date.append({QLatin1String(s_numKeys[i]), text(c.m_strNum[i])});
    return {head, date};
}

// The format a file gives, each text value read through text(), over the values of start (a
// missing or empty value keeps start's); false without a name.
template <typename Text>
bool FromFile(const CQIniFile& ini, Text text, const CDateCode& start, CDateCode& out)
{
    bool ok = true;
    auto value = [&](const QString& section, const QString& key) {
        std::optional<QString> v = text(ini.GetValue(section, key));
        ok = ok && v.has_value();
        return v.value_or(QString());
    };
    const QString name = value(kHeadSection, QStringLiteral("DATE_NAME"));
    // A file without a name is no format.
    if (!ok || name.isEmpty())
        return false;
    CDateCode c = start;
    c.SetDateName(name);
    if (const QString v = value(kDateSection, QStringLiteral("FORMAT")); !v.isEmpty())
        c.SetDateFormat(v);
    for (const auto& b : s_flagKeys)
        if (ini.GetValueI(kDateSection, QLatin1String(b.key)))
            c.m_nFlag |= b.bit;
    if (const QString v = value(kDateSection, QStringLiteral("AM")); !v.isEmpty())
        c.SetDateAM(v);
    if (const QString v = value(kDateSection, QStringLiteral("PM")); !v.isEmpty())
        c.SetDatePM(v);
    for (int i = 0; i < 10; ++i)
        if (const QString v = value(kDateSection, QLatin1String(s_numKeys[i])); !v.isEmpty())
            c.SetDateNumSeperator(i, v);
    if (!ok)
        return false;
    out = c;
    return true;
}

// The first writer of these files put every text in double quotes, with backslashes, quotes
// and line breaks escaped by a backslash. Such a text, or none for a value not in that form.
std::optional<QString> Unquoted(const QString& v)
{
    if (v.isEmpty())
        return QString();
    if (v.size() < 2 || v.front() != u'"' || v.back() != u'"')
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i + 1 < v.size(); ++i) {
        QChar c = v[i];
        if (c == u'"')
            return std::nullopt;
        if (c == u'\\') {
            if (i + 2 >= v.size())
                return std::nullopt;
            c = v[++i];
            if (c == u'n')
                c = u'\n';
            else if (c != u'\\' && c != u'"')
                return std::nullopt;
        }
        out += c;
    }
    return out;
}

QString Quoted(const QString& s)
{
    QString e = s;
    e.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
    return u'"' + e + u'"';
}

// A file is taken as the first writer's only when it is exactly what that writer wrote for the
// texts and flags its quoted values give: a value typed in quotes by hand stays as typed.
bool FromQuotedFile(const CQIniFile& ini, CDateCode& out)
{
    CDateCode held;   // what the file holds, nothing more: empty texts where it has none
    held.m_strName = held.m_strFormat = held.m_strAM = held.m_strPM = QString();
    if (ini.GetSectionNames() != QStringList{kHeadSection, kDateSection} || !ini.GetKeyValues(QString()).isEmpty()
        || !FromFile(ini, Unquoted, held, held))
        return false;
    const std::pair<KeyValues, KeyValues> keys{ini.GetKeyValues(kHeadSection), ini.GetKeyValues(kDateSection)};
    if (keys != FileKeys(held, Quoted) && keys != FileKeys(held, Quoted, true))
        return false;
    // Missing or empty values keep the default's.
    return FromFile(ini, Unquoted, CDateCode(0), out);
}

std::optional<QString> Literal(const QString& v)
{
    return v;
}

} // namespace

int CDateCode::ReadFile(const QString& path)
{
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return 0;
    CDateCode c;
    const bool literal = ini.GetValueI(kHeadSection, kLiteralKey) != 0;
    if ((literal || !FromQuotedFile(ini, c)) && !FromFile(ini, Literal, CDateCode(0), c))
        return 0;
    *this = c;
    return 1;
}

int CDateCode::WriteFile(const QString& path) const
{
    // A fresh file: it holds only the format's keys.
    CQIniFile ini(path);
    const auto [head, date] = FileKeys(*this, [](const QString& s) { return s; });
    auto put = [&ini](const QString& section, const KeyValues& keys) {
        for (const auto& [key, value] : keys)
            // A value the reader would not give back as it is (a line break, blanks at an end)
            // is not written: the write is all or nothing.
            if (value != value.trimmed() || !ini.SetValue(section, key, value, 1))
                return false;
        return true;
    };
    if (!put(kHeadSection, head) || !put(kDateSection, date))
        return 0;
    if (CDateCode old; FromQuotedFile(ini, old) && !ini.SetValueI(kHeadSection, kLiteralKey, 1, 1))
        return 0;
    return ini.WriteFile() ? 1 : 0;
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
