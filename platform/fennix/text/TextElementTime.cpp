#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/TextElementIo.h"
#include "platform/fennix/text/VarText.h"

#include <algorithm>

void gf_GetTime(int seconds, int& hour, int& minute, int& second)
{
    const int s = std::clamp(seconds, 0, 24 * 3600 - 1);
    hour = s / 3600;
    minute = s / 60 % 60;
    second = s % 60;
}

namespace {

QString TimeText(int seconds)
{
    int h = 0, m = 0, s = 0;
    gf_GetTime(seconds, h, m, s);
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CTextElementTime::GetStartTimeStr(int section) const
{
    return section >= 0 && section < TEXTTIME_SECTIONS ? TimeText(m_nSecStart[section]) : QString();
}

QString CTextElementTime::GetEndTimeStr(int section) const
{
    return section >= 0 && section < TEXTTIME_SECTIONS ? TimeText(m_nSecEnd[section]) : QString();
}

QString CTextElementTime::GetStrAt(int secondOfDay) const
{
    int h = 0, m = 0, s = 0;
    gf_GetTime(secondOfDay, h, m, s);
    int v = 0;
    switch (m_nKind) {
    case TEXTTIME_HOUR24: v = h; break;
    case TEXTTIME_HOUR12: v = h % 12 == 0 ? 12 : h % 12; break;
    case TEXTTIME_MINUTE: v = m; break;
    case TEXTTIME_SECOND: v = s; break;
    case TEXTTIME_SECTION:
        for (int i = 0; i < TEXTTIME_SECTIONS; ++i)
            if (m_nSecStart[i] <= secondOfDay && secondOfDay <= m_nSecEnd[i])
                return m_strSecText[i];
        return QString();
    default: return QString();
    }
    return (GetFlags() & TEXTELEM_FLAG_NOLEADZERO) ? QString::number(v) : QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString CTextElementTime::GetStr(int, int) const
{
    return GetStrAt(gf_DateNow().time().msecsSinceStartOfDay() / 1000);
}

QString CTextElementTime::GetAllUserChar() const
{
    if (m_nKind != TEXTTIME_SECTION)
        return QStringLiteral("0123456789");
    QString all;
    for (const QString& t : m_strSecText)
        all += t;
    return all;
}

int CTextElementTime::Write(CRecordWriter& w) const
{
    WriteBase(w);
    w.WriteI32(m_nKind);
    for (int i = 0; i < TEXTTIME_SECTIONS; ++i) {
        w.WriteString(m_strSecText[i]);
        w.WriteI32(m_nSecStart[i]);
        w.WriteI32(m_nSecEnd[i]);
    }
    return 1;
}

int CTextElementTime::Read(CRecordReader& r)
{
    CTextElementTime t;
    if (!t.ReadBase(r) || !r.ReadI32(t.m_nKind))
        return 0;
    for (int i = 0; i < TEXTTIME_SECTIONS; ++i)
        if (!textelem::ReadStr(r, t.m_strSecText[i]) || !r.ReadI32(t.m_nSecStart[i]) || !r.ReadI32(t.m_nSecEnd[i]))
            return 0;
    *this = t;
    return 1;
}
