#pragma once

// A small sorted list for the resort command: nodes in ascending key order, each node one
// picked entity with its start point. The list owns the nodes it holds and frees them when it
// is emptied or destroyed; Remove hands a node back to the caller.
//
// Invariants: the count is the number of nodes reachable from the head; the head has no
// previous and the tail no next node; after InsertSorted and Sort the keys ascend from head to
// tail, nodes of equal keys in the order they came.

#include "platform/gometa/Pt2d.h"

class CEntity;

struct CResortNode
{
    CEntity* m_pEntity = nullptr;   // not owned
    int m_nIndex = 0;               // place in the copied pick list (not used for ordering)
    Pt2d m_ptStart;
    double m_dKey = 0.0;            // X for rows, Y for columns
    CResortNode* m_pNext = nullptr;
    CResortNode* m_pPrev = nullptr;
};

class CResortList
{
public:
    CResortList() = default;
    ~CResortList() { RemoveAll(); }
    CResortList(const CResortList&) = delete;
    CResortList& operator=(const CResortList&) = delete;

    int GetCount() const { return m_nCount; }
    CResortNode* GetHead() const { return m_pHead; }
    CResortNode* GetTail() const { return m_pTail; }

    void RemoveAll();
    // Takes the node over and links it before the first node with a strictly greater key (so
    // after every equal key), or at the tail. 0 for null.
    int InsertSorted(CResortNode* node);
    // Takes the node over and links it behind after, or at the head when after is null.
    void InsertAfter(CResortNode* node, CResortNode* after);
    // Unlinks the node without freeing it; the caller owns it again.
    void Remove(CResortNode* node);
    // Stable sort by ascending key.
    void Sort();
    // Turns the order round.
    void Reverse();

private:
    int m_nCount = 0;
    CResortNode* m_pHead = nullptr;
    CResortNode* m_pTail = nullptr;
};
