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
    m_parts.push_back({from, -1, false, false, CPartTexts(), QString()});
}

void CPartLedger::Close(long long to, bool known, CPartTexts texts, const QString& values)
{
    if (!LastIsOpen())
        return;
    Part& p = m_parts.back();
    p.closed = true;
    p.texts = std::move(texts);
    p.values = values;
    if (known) {
        p.to = to;
        p.exact = true;
    }
}

void CPartLedger::Written(long long written)
{
    for (Part& p : m_parts)
        if (p.closed && p.to < 0)
            p.to = written;
}

std::vector<CPartTexts> CPartLedger::DropWhole(long long done)
{
    int n = 0;
    for (int i = 0; i < int(m_parts.size()); ++i)
        if (m_parts[i].closed && m_parts[i].to >= 0 && m_parts[i].to <= done)
            n = i + 1;
    std::vector<CPartTexts> whole;
    for (int i = 0; i < n; ++i)
        whole.push_back(std::move(m_parts[i].texts));
    m_parts.erase(m_parts.begin(), m_parts.begin() + n);
    m_nWhole += n;
    return whole;
}

CPartLedger::End CPartLedger::JudgeFirst(long long done) const
{
    if (m_parts.empty())
        return END_UNTOUCHED;
    const Part& p = m_parts.front();
    if (p.closed && p.to >= 0 && p.to <= done)
        return END_WHOLE;
    if (done <= p.from)
        return END_UNTOUCHED;
    return !p.closed || p.exact ? END_CUT : END_UNKNOWN;
}

QString CPartLedger::FirstValues() const
{
    for (const Part& p : m_parts)
        if (p.closed)
            return p.values;
    return QString();
}

const CPartTexts* CPartLedger::LastTexts() const
{
    for (auto it = m_parts.rbegin(); it != m_parts.rend(); ++it)
        if (it->closed)
            return &it->texts;
    return nullptr;
}

std::vector<CPartTexts*> CPartLedger::Ahead()
{
    std::vector<CPartTexts*> out;
    for (Part& p : m_parts)
        if (p.closed)
            out.push_back(&p.texts);
    return out;
}
