#include "platform/fennix/DateCode.h"

#include <QCalendar>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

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

} // namespace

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
        const QCalendar::YearMonthDay p = QCalendar(QCalendar::System::Jalali).partsFromDate(d);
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
