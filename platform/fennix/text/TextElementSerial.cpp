#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/text/TextElementIo.h"
#include "platform/fennix/text/VarText.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace {

constexpr qint64 DAY = 24 * 3600;
int StdBase(int mode)
{
    return mode == SNMODE_DEC ? 10 : 16;
}

bool IsStdDigit(QChar c, int base)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    const QChar l = c.toLower();
    return base == 16 && l >= QLatin1Char('a') && l <= QLatin1Char('f');
}

// The user digits of text, longest digit first at each place; false when a place matches none.
bool SplitUserDigits(const QStringList& digits, const QString& text, QList<int>& out)
{
    out.clear();
    int pos = 0;
    while (pos < text.size()) {
        int best = -1, bestLen = 0;
        for (int i = 0; i < digits.size(); ++i) {
            const QString& d = digits[i];
            if (d.size() > bestLen && QStringView(text).mid(pos).startsWith(d)) {
                best = i;
                bestLen = int(d.size());
            }
        }
        if (best < 0)
            return false;
        out << best;
        pos += bestLen;
    }
    return !out.isEmpty();
}

bool UsableDigits(const QStringList& digits)
{
    return digits.size() >= 2 && std::none_of(digits.begin(), digits.end(), [](const QString& d) { return d.isEmpty(); });
}

} // namespace

bool CTextElementSerialNo::ToValue(const QString& text, qint64& value) const
{
    if (m_nMode == SNMODE_USER) {
        QList<int> places;
        if (!UsableDigits(m_strUserDigits) || !SplitUserDigits(m_strUserDigits, text, places))
            return false;
        const qint64 base = m_strUserDigits.size();
        qint64 v = 0;
        for (int d : places) {
            if (v > (std::numeric_limits<qint64>::max() - d) / base)
                return false;
            v = v * base + d;
        }
        value = v;
        return true;
    }
    const int base = StdBase(m_nMode);
    const QString t = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (t.isEmpty() || t.size() > (base == 10 ? 18 : 15))
        return false;
    for (QChar c : t)
        if (!IsStdDigit(c, base))
            return false;
    value = text.toLongLong(nullptr, base);
    return true;
}

QString CTextElementSerialNo::FromValue(qint64 value, int width) const
{
    if (m_nMode == SNMODE_USER) {
        if (!UsableDigits(m_strUserDigits))
            return QString();
        const qint64 base = m_strUserDigits.size();
        QStringList places;
        qint64 v = std::max<qint64>(0, value);
        do {
            places.prepend(m_strUserDigits[int(v % base)]);
            v /= base;
        } while (v > 0);
        while (places.size() < width)
            places.prepend(m_strUserDigits[0]);
        return places.join(QString());
    }
    QString digits = QString::number(value < 0 ? -value : value, StdBase(m_nMode));
    if (m_nMode == SNMODE_HEX)
        digits = digits.toUpper();
    digits = digits.rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

int CTextElementSerialNo::IsStrValid(const QString& text) const
{
    qint64 v = 0;
    return ToValue(text, v) ? 1 : 0;
}

namespace {

// Places of a number text (user digits count as one place each).
int Width(const CTextElementSerialNo& sn, const QString& text)
{
    if (sn.m_nMode == SNMODE_USER) {
        QList<int> places;
        return SplitUserDigits(sn.m_strUserDigits, text, places) ? int(places.size()) : 0;
    }
    return int(text.size() - (text.startsWith(QLatin1Char('-')) ? 1 : 0));
}

// Values keep the start number's width (the current one's while the start is no number).
int StartWidth(const CTextElementSerialNo& sn)
{
    const int w = Width(sn, sn.m_strStart);
    return w > 0 ? w : Width(sn, sn.m_strCur);
}

} // namespace

QString CTextElementSerialNo::GetStr(int, int) const
{
    if (!(GetFlags() & TEXTELEM_FLAG_NOLEADZERO))
        return m_strCur;
    qint64 v = 0;
    return ToValue(m_strCur, v) ? FromValue(v, 1) : m_strCur;
}

QString CTextElementSerialNo::GetAllUserChar() const
{
    switch (m_nMode) {
    case SNMODE_HEX: return QStringLiteral("0123456789ABCDEF");
    case SNMODE_HEXLOWER: return QStringLiteral("0123456789abcdef");
    case SNMODE_USER: return m_strUserDigits.join(QString());
    default: return QStringLiteral("0123456789");
    }
}

void CTextElementSerialNo::IncrementSn()
{
    if (!m_strLimit.isEmpty() && m_strCur == m_strLimit) {
        m_strCur = m_strStart;
        return;
    }
    qint64 v = 0;
    if (!ToValue(m_strCur, v))
        return;
    // Past what the digits write the value stays.
    const SerialSeries s = GetSeries();
    const __int128 next = __int128(v) + m_nIncrement;
    if (next >= s.minValue && next <= s.maxValue)
        m_strCur = FromValue(qint64(next), StartWidth(*this));
}

namespace {

// The largest magnitude the standard digits write (ToValue reads at most 18 decimal or 15
// hexadecimal places).
qint64 StdMax(int mode)
{
    return mode == SNMODE_DEC ? 999999999999999999LL : 0xFFFFFFFFFFFFFFFLL;
}

} // namespace

SerialSeries CTextElementSerialNo::GetSeries() const
{
    SerialSeries s;
    if (!ToValue(m_strStart, s.start))
        s.start = 0;
    s.hasLimit = ToValue(m_strLimit, s.limit);
    s.increment = m_nIncrement;
    if (m_nMode == SNMODE_USER) {
        s.minValue = 0;
        s.base = std::max(2, int(m_strUserDigits.size()));
    } else {
        s.maxValue = StdMax(m_nMode);
        s.minValue = -s.maxValue;
        s.base = StdBase(m_nMode);
    }
    // Filters read the value as the element writes it, leading zeros included.
    s.width = s.widthNegative = StartWidth(*this);
    s.digits = [this](quint64 magnitude, int places) { return FromValue(qint64(magnitude), places); };
    if (m_bFilter)
        for (const QString& f : m_strFilter)
            s.filters << f;
    return s;
}

int CTextElementSerialNo::PrepareValue(qint64 now, QString& message)
{
    ApplyDailyReset(now);
    qint64 v = 0;
    if (!ToValue(m_strCur, v)) {
        message = gf_Str(QStringLiteral("SN_NOTANUMBER"),
                         QStringLiteral("The serial number's current value \"%1\" is not a number of its digits."))
                      .arg(m_strCur);
        return 1;
    }
    const SerialSeries series = GetSeries();
    if (const int r = gf_SerialCheckCurrent(series, v)) {
        message = gf_SerialStepMessage(r, m_strCur);
        return 1;
    }
    const int per = std::max(1, m_nMarksPerNumber);
    if (m_nCurMarkCount < per)
        return 0;
    // Used up when it was last marked: the series may go on now (its settings changed).
    if (const int r = gf_SerialStep(series, v, 1)) {
        message = gf_SerialStepMessage(r, m_strCur);
        return 1;
    }
    m_strCur = FromValue(v, StartWidth(*this));
    m_nCurMarkCount = 0;
    return 0;
}

int CTextElementSerialNo::StepMark(int dir)
{
    qint64 v = 0;
    const bool ok = ToValue(m_strCur, v);
    const int r = gf_SerialMarkStep(GetSeries(), v, ok, m_nCurMarkCount, m_nMarksPerNumber, dir, &m_stepMemory);
    if (r == SERIAL_MARK_STEPPED)
        m_strCur = FromValue(v, StartWidth(*this));
    return r;
}

int CTextElementSerialNo::StepArrayCopy(int nSteps, int nTotal)
{
    qint64 v = 0;
    // A current value that is no number stays; the increment grows all the same.
    const bool ok = ToValue(m_strCur, v);
    gf_SerialArrayCopy(GetSeries(), v, m_nIncrement, ok ? nSteps : 0, nTotal);
    if (ok && nSteps > 0)
        m_strCur = FromValue(v, StartWidth(*this));
    m_nCurMarkCount = 0;
    m_stepMemory = SerialStepMemory();
    return 1;
}

int CTextElementSerialNo::StepNext()
{
    // Without a next value the current one stays used up, and the next part is refused.
    return StepMark(1) == SERIAL_MARK_STEPPED ? 1 : 0;
}

int CTextElementSerialNo::StepBack()
{
    return StepMark(-1) != SERIAL_MARK_STUCK ? 1 : 0;
}

int CTextElementSerialNo::ApplyDailyReset(qint64 now)
{
    bool reset = false;
    for (ResetEntry& e : m_resets) {
        if (!e.m_bOn || e.m_tTime <= 0 || now < e.m_tTime)
            continue;
        reset = true;
        e.m_tTime += ((now - e.m_tTime) / DAY + 1) * DAY;
    }
    if (!reset)
        return 0;
    m_strCur = m_strStart;
    m_nCurMarkCount = 0;
    // A reset is not taken back.
    m_stepMemory = SerialStepMemory();
    return 1;
}

int CTextElementSerialNo::Write(CRecordWriter& w) const
{
    WriteBase(w);
    for (const QString* s : {&m_strStart, &m_strCur, &m_strLimit})
        w.WriteString(*s);
    for (int v : {m_nIncrement, m_nMarksPerNumber, m_nCurMarkCount, m_nMode, m_bFilter})
        w.WriteI32(v);
    textelem::WriteList(w, m_strUserDigits);
    for (const QString& f : m_strFilter)
        w.WriteString(f);
    textelem::WriteI64(w, m_tSaveTime);
    for (const ResetEntry& e : m_resets) {
        textelem::WriteI64(w, e.m_tTime);
        w.WriteI32(e.m_bOn);
        w.WriteI32(e.m_nReserved);
    }
    return 1;
}

int CTextElementSerialNo::Read(CRecordReader& r)
{
    CTextElementSerialNo t;
    if (!t.ReadBase(r))
        return 0;
    for (QString* s : {&t.m_strStart, &t.m_strCur, &t.m_strLimit})
        if (!textelem::ReadStr(r, *s))
            return 0;
    for (int* v : {&t.m_nIncrement, &t.m_nMarksPerNumber, &t.m_nCurMarkCount, &t.m_nMode, &t.m_bFilter})
        if (!r.ReadI32(*v))
            return 0;
    if (t.m_nMarksPerNumber < 1 || t.m_nMarksPerNumber > SN_MAX_MARKSPER)
        return 0;
    if (!textelem::ReadList(r, t.m_strUserDigits))
        return 0;
    for (QString& f : t.m_strFilter)
        if (!textelem::ReadStr(r, f))
            return 0;
    if (!textelem::ReadI64(r, t.m_tSaveTime))
        return 0;
    for (ResetEntry& e : t.m_resets)
        if (!textelem::ReadI64(r, e.m_tTime) || !r.ReadI32(e.m_bOn) || !r.ReadI32(e.m_nReserved))
            return 0;
    *this = t;
    return 1;
}
