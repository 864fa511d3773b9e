#include "platform/fennix/model/RunValues.h"

#include "platform/fennix/config/Language.h"

#include <algorithm>

void CRunValues::Used(const CEntity* text, const QString& value)
{
    auto it = std::find_if(m_texts.begin(), m_texts.end(), [text](const Text& t) { return t.key == text; });
    if (it == m_texts.end()) {
        m_texts.push_back({text, value, {}, 0});
        it = m_texts.end() - 1;
    }
    QString shown = value;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (it->count == 0)
        it->first = shown;
    it->last.push_back(shown);
    if (it->last.size() > KEEP_LAST)
        it->last.pop_front();
    ++it->count;
}

void CRunValues::TakenBack(const CEntity* text)
{
    auto it = std::find_if(m_texts.begin(), m_texts.end(), [text](const Text& t) { return t.key == text; });
    if (it == m_texts.end())
        return;
    if (!it->last.empty())
        it->last.pop_back();
    if (--it->count <= 0 || it->last.empty())
        m_texts.erase(it);
}

QStringList CRunValues::Ranges() const
{
    QStringList out;
    for (const Text& t : m_texts) {
        const QString& last = t.last.back();
        out << (last == t.first ? t.first
                                : gf_Str(QStringLiteral("RUNVALUES_RANGE"), QStringLiteral("%1 to %2")).arg(t.first, last));
    }
    return out;
}

QString CRunValues::DescribeForSave() const
{
    if (m_texts.empty())
        return QString();
    return gf_Str(QStringLiteral("RUNVALUES_USED"), QStringLiteral("Marking runs since the last save used the values:"))
           + QStringLiteral("\n") + Ranges().join(QLatin1Char('\n')) + QStringLiteral("\n")
           + gf_Str(QStringLiteral("RUNVALUES_AGAIN"),
                    QStringLiteral("If you do not save, the saved document will mark them again."));
}
