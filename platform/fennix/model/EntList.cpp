#include "platform/fennix/model/EntList.h"

bool CEntList::Add(CEntity* e)
{
    if (Has(e))
        return false;
    // Holes are closed up before they outgrow the list.
    if (m_nHoles > 64 && m_nHoles > m_nCount)
        Compact();
    e->*m_slot = int(m_items.size());
    m_items.push_back(e);
    ++m_nCount;
    return true;
}

bool CEntList::Remove(CEntity* e)
{
    if (!Has(e))
        return false;
    m_items[size_t(e->*m_slot)] = nullptr;
    e->*m_slot = -1;
    --m_nCount;
    ++m_nHoles;
    while (!m_items.empty() && !m_items.back()) {
        m_items.pop_back();
        --m_nHoles;
    }
    if (m_items.empty())
        m_nFront = 0;
    return true;
}

bool CEntList::Replace(CEntity* oldEnt, CEntity* newEnt)
{
    if (!Has(oldEnt))
        return false;
    if (Has(newEnt))
        return Remove(oldEnt);
    const int at = oldEnt->*m_slot;
    oldEnt->*m_slot = -1;
    newEnt->*m_slot = at;
    m_items[size_t(at)] = newEnt;
    return true;
}

void CEntList::Assign(const std::vector<CEntity*>& ents)
{
    Clear();
    m_items.reserve(ents.size());
    for (CEntity* e : ents)
        Add(e);
}

CEntity* CEntList::Front() const
{
    while (m_nFront < m_items.size() && !m_items[m_nFront])
        ++m_nFront;
    return m_nFront < m_items.size() ? m_items[m_nFront] : nullptr;
}

const std::vector<CEntity*>& CEntList::Items() const
{
    if (m_nHoles)
        Compact();
    return m_items;
}

void CEntList::Compact() const
{
    size_t n = 0;
    for (CEntity* e : m_items) {
        if (!e)
            continue;
        e->*m_slot = int(n);
        m_items[n++] = e;
    }
    m_items.resize(n);
    m_nFront = 0;
    m_nHoles = 0;
}
