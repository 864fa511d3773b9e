#include "marking/PartLedger.h"

void CPartLedger::Reset()
{
    m_parts.clear();
    m_nWhole = 0;
}

void CPartLedger::Open(long long from)
{
    // A part left open was never sent whole; the run replaces it.
    if (LastIsOpen())
        m_parts.pop_back();
    m_parts.push_back({from, -1, QString()});
}

void CPartLedger::Close(long long to, const QString& values)
{
    if (!LastIsOpen())
        return;
    m_parts.back().to = to;
    m_parts.back().values = values;
}

int CPartLedger::DropWhole(long long done)
{
    int n = 0;
    while (!m_parts.empty() && m_parts.front().to >= 0 && m_parts.front().to <= done) {
        m_parts.pop_front();
        ++n;
    }
    m_nWhole += n;
    return n;
}

CPartLedger::End CPartLedger::JudgeFirst(long long done) const
{
    if (m_parts.empty())
        return END_UNTOUCHED;
    const Part& p = m_parts.front();
    if (p.to >= 0 && p.to <= done)
        return END_WHOLE;
    return done > p.from ? END_CUT : END_UNTOUCHED;
}

QString CPartLedger::FirstValues() const
{
    for (const Part& p : m_parts)
        if (p.to >= 0)
            return p.values;
    return QString();
}

QString CPartLedger::LastValues() const
{
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        if (it->to >= 0)
            return it->values;
    return QString();
}
