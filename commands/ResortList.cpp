#include "commands/ResortList.h"

#include <utility>

void CResortList::RemoveAll()
{
    for (CResortNode* n = m_pHead; n;) {
        CResortNode* next = n->m_pNext;
        delete n;
        n = next;
    }
    m_nCount = 0;
    m_pHead = m_pTail = nullptr;
}

int CResortList::InsertSorted(CResortNode* node)
{
    if (!node)
        return 0;
    node->m_pNext = node->m_pPrev = nullptr;
    CResortNode* after = m_pTail;
    for (CResortNode* n = m_pHead; n; n = n->m_pNext) {
        if (n->m_dKey > node->m_dKey) {
            after = n->m_pPrev;
            break;
        }
    }
    InsertAfter(node, after);
    return 1;
}

void CResortList::InsertAfter(CResortNode* node, CResortNode* after)
{
    if (!node)
        return;
    node->m_pPrev = after;
    node->m_pNext = after ? after->m_pNext : m_pHead;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node;
    else
        m_pTail = node;
    if (after)
        after->m_pNext = node;
    else
        m_pHead = node;
    ++m_nCount;
}

void CResortList::Remove(CResortNode* node)
{
    if (!node)
        return;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pHead = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        m_pTail = node->m_pPrev;
    node->m_pNext = node->m_pPrev = nullptr;
    --m_nCount;
}

void CResortList::Sort()
{
    if (m_nCount < 2)
        return;
    CResortNode* n = m_pHead;
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
    while (n) {
        CResortNode* next = n->m_pNext;
        InsertSorted(n);
        n = next;
    }
}

void CResortList::Reverse()
{
    for (CResortNode* n = m_pHead; n; n = n->m_pPrev)
        std::swap(n->m_pNext, n->m_pPrev);
    std::swap(m_pHead, m_pTail);
}
