#include "platform/fennix/model/RunValues.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/model/Fennix.h"

#include <algorithm>
#include <atomic>

namespace {

// Keys are handed out once in the program's life, so a key never names two texts.
std::atomic<quint64> g_nextValueKey{0};

// Longer values are cut for the operator's box.
constexpr int MAX_SHOWN_CHARS = 40;
// Values listed one by one in a run of equal steps; longer ones show their ends and count.
constexpr long long MAX_LISTED = 4;
// Runs of one text shown one by one; more show the first ones, the last and the count.
constexpr size_t MAX_SHOWN_RUNS = 4;
// The longest number kept as one: more digits are taken as text.
constexpr int MAX_DIGITS = 18;

QString Shown(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (v.size() > MAX_SHOWN_CHARS)
        v = v.left(MAX_SHOWN_CHARS - 1) + QChar(0x2026);
    return v;
}

// The last run of digits of value splits it; false when it has none (or too many).
bool SplitNumber(const QString& value, QString& prefix, qint64& number, int& width, QString& suffix)
{
    int end = int(value.size());
    while (end > 0 && !value[end - 1].isDigit())
        --end;
    int begin = end;
    while (begin > 0 && value[begin - 1].isDigit() && value[begin - 1].unicode() < 128)
        --begin;
    if (begin == end || end - begin > MAX_DIGITS || value[end - 1].unicode() >= 128)
        return false;
    bool ok = false;
    number = value.mid(begin, end - begin).toLongLong(&ok);
    if (!ok)
        return false;
    prefix = value.left(begin);
    suffix = value.mid(end);
    width = end - begin > 1 && value[begin] == QLatin1Char('0') ? end - begin : 0;
    return true;
}

bool HasEntity(const CEntity* parent, const CEntity* ent, quint64 key)
{
    for (const CEntity* c = parent->GetChildHead(); c; c = c->GetNext())
        if ((c == ent && c->GetValueKey() == key) || HasEntity(c, ent, key))
            return true;
    return false;
}

} // namespace

QString CRunValues::ValueRun::At(long long k) const
{
    if (!numeric || step == 0)
        return first;
    return prefix + QString::number(number + k * step).rightJustified(width, QLatin1Char('0')) + suffix;
}

bool CRunValues::ValueRun::Extend(const QString& value)
{
    if (count >= 2) {
        if ((step == 0 ? first : At(count)) != value)
            return false;
        ++count;
        return true;
    }
    if (value == first) {
        step = 0;
        count = 2;
        return true;
    }
    QString pre, suf;
    qint64 n = 0;
    int w = 0;
    if (!numeric || !SplitNumber(value, pre, n, w, suf) || pre != prefix || suf != suffix || n == number)
        return false;
    const qint64 was = step;
    step = n - number;
    if (At(1) != value) {
        step = was;
        return false;
    }
    count = 2;
    return true;
}

QString CRunValues::ValueRun::Describe() const
{
    if (count <= 1 || step == 0)
        return Shown(first);
    const QString last = Shown(At(count - 1));
    if (step == 1 || step == -1)
        return gf_Str(QStringLiteral("RUNVALUES_RANGE"), QStringLiteral("%1 to %2")).arg(Shown(first), last);
    if (count <= MAX_LISTED) {
        QStringList all;
        for (long long k = 0; k < count; ++k)
            all << Shown(At(k));
        return all.join(QStringLiteral(", "));
    }
    return gf_Str(QStringLiteral("RUNVALUES_STEPS"), QStringLiteral("%1, %2, ... %3 (%4 values)"))
        .arg(Shown(first), Shown(At(1)), last)
        .arg(count);
}

CRunValues::Text* CRunValues::Find(const CEntity* text, bool make)
{
    if (!text)
        return nullptr;
    const quint64 key = text->GetValueKey();
    auto it = key ? std::find_if(m_texts.begin(), m_texts.end(), [key](const Text& t) { return t.key == key; })
                  : m_texts.end();
    if (it != m_texts.end()) {
        // Another entity with the key: the text after an edit put a copy in its place, unless
        // the one that recorded last still stands in the document (a copy made beside it).
        const CFennix* doc = text->GetFennix();
        if (it->ent == text || !doc || !HasEntity(doc, it->ent, key)) {
            it->ent = text;
            return &*it;
        }
    } else if (key && make) {
        m_texts.push_back({key, text, QString(), {}, 0, 0, {}});
        return &m_texts.back();
    }
    if (!make)
        return nullptr;
    const quint64 fresh = ++g_nextValueKey;
    text->SetValueKey(fresh);
    m_texts.push_back({fresh, text, QString(), {}, 0, 0, {}});
    return &m_texts.back();
}

void CRunValues::Used(const CEntity* text, const QString& label, const QStringList& values)
{
    if (values.isEmpty())
        return;
    Text* t = Find(text, true);
    if (!t)
        return;
    t->label = label;
    for (const QString& v : values) {
        if (!t->runs.empty() && t->runs.back().Extend(v))
            continue;
        ValueRun run;
        run.first = v;
        run.count = 1;
        run.numeric = SplitNumber(v, run.prefix, run.number, run.width, run.suffix);
        t->runs.push_back(run);
        // The runs in the middle are counted only; the first and the latest stay.
        if (t->runs.size() > MAX_RUNS) {
            t->omitted += t->runs[1].count;
            t->runs.erase(t->runs.begin() + 1);
        }
    }
    t->count += values.size();
    t->parts.push_back(int(values.size()));
    if (t->parts.size() > KEEP_PARTS)
        t->parts.pop_front();
}

void CRunValues::TakenBack(const CEntity* text)
{
    Text* t = Find(text, false);
    if (!t || t->parts.empty())
        return;
    const int n = t->parts.back();
    t->parts.pop_back();
    for (int i = 0; i < n && !t->runs.empty(); ++i)
        if (--t->runs.back().count <= 0)
            t->runs.pop_back();
    t->count -= n;
    if (t->count <= 0 || t->runs.empty())
        m_texts.erase(m_texts.begin() + (t - m_texts.data()));
}

QString CRunValues::Describe(const Text& t)
{
    QStringList shown;
    const size_t n = t.runs.size();
    const bool cut = n > MAX_SHOWN_RUNS || t.omitted > 0;
    if (!cut) {
        for (const ValueRun& r : t.runs)
            shown << r.Describe();
    } else {
        // Values counted only lie between the first run and the next.
        shown << t.runs.front().Describe();
        if (t.omitted == 0 && n > 2)
            shown << t.runs[1].Describe();
        shown << QStringLiteral("...") << t.runs.back().Describe();
    }
    QString out = shown.join(QStringLiteral(", "));
    if (cut)
        out += QLatin1Char(' ')
               + gf_Str(QStringLiteral("RUNVALUES_COUNT"), QStringLiteral("(%1 values)")).arg(t.count);
    return out;
}

QStringList CRunValues::Ranges() const
{
    QStringList out;
    for (const Text& t : m_texts)
        out << Describe(t);
    return out;
}

QStringList CRunValues::Lines() const
{
    QStringList out;
    for (const Text& t : m_texts)
        out << (t.label.isEmpty() ? Describe(t) : t.label + QStringLiteral(": ") + Describe(t));
    return out;
}

QString CRunValues::DescribeForSave() const
{
    if (m_texts.empty())
        return QString();
    QStringList lines = Lines();
    if (lines.size() > MAX_TEXT_LINES) {
        const qsizetype more = lines.size() - (MAX_TEXT_LINES - 1);
        lines = lines.mid(0, MAX_TEXT_LINES - 1);
        lines << gf_Str(QStringLiteral("RUNVALUES_MORE"), QStringLiteral("... and %1 more texts")).arg(more);
    }
    return gf_Str(QStringLiteral("RUNVALUES_USED"), QStringLiteral("Marking runs since the last save used the values:"))
           + QStringLiteral("\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n")
           + gf_Str(QStringLiteral("RUNVALUES_AGAIN"),
                    QStringLiteral("If you do not save, the saved document will mark them again."));
}
