#pragma once

#include "platform/fennix/model/Entity.h"

#include <vector>

// A list of entities in the order they were added, each at most once. Every entity keeps its
// place in the list, so adding, looking up and removing one never searches; a removed entry
// leaves a hole that the next read of the whole list closes up.
class CEntList
{
public:
    // slot: the entity's member that holds its place in this list.
    explicit CEntList(int CEntity::*slot) : m_slot(slot) {}
    CEntList(const CEntList&) = delete;
    CEntList& operator=(const CEntList&) = delete;

    bool Has(const CEntity* e) const { return e->*m_slot >= 0; }
    // Appends; false when already listed.
    bool Add(CEntity* e);
    // false when not listed.
    bool Remove(CEntity* e);
    // newEnt takes oldEnt's place (or oldEnt just goes when newEnt is listed already); false
    // when oldEnt is not listed.
    bool Replace(CEntity* oldEnt, CEntity* newEnt);
    // Empties the list; the entities forget their places, and each is handed to each(entity).
    template <class F>
    void Clear(F each)
    {
        for (CEntity* e : m_items) {
            if (e) {
                e->*m_slot = -1;
                each(e);
            }
        }
        m_items.clear();
        m_nFront = 0;
        m_nHoles = 0;
        m_nCount = 0;
    }
    void Clear()
    {
        Clear([](CEntity*) {});
    }
    // Empties the list and lists the entities in that order.
    void Assign(const std::vector<CEntity*>& ents);
    int Count() const { return m_nCount; }
    CEntity* Front() const;
    CEntity* Back() const { return m_items.empty() ? nullptr : m_items.back(); }
    // The entities in list order.
    const std::vector<CEntity*>& Items() const;
    // Hands each entity, in list order, to f(entity) without closing up holes first.
    template <class F>
    void ForEach(F f) const
    {
        for (CEntity* e : m_items)
            if (e)
                f(e);
    }
    // Removes the entities for which drop(entity) is true.
    template <class F>
    void RemoveIf(F drop)
    {
        // By index: a removal may shorten the list from its end.
        const std::vector<CEntity*>& v = Items();
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] && drop(v[i]))
                Remove(v[i]);
    }

private:
    void Compact() const;

    int CEntity::*m_slot;
    // Null entries are holes; the last entry is never one.
    mutable std::vector<CEntity*> m_items;
    mutable size_t m_nFront = 0;   // no entity before this index
    mutable int m_nHoles = 0;
    int m_nCount = 0;
};
