#pragma once

// A bracket of the data manager held for the life of the object: Begin on construction, End on
// destruction, so no return path leaves it open. Brackets nest; declared in the order they open,
// they close in reverse.

#include "platform/fennix/model/Fennix.h"

template <auto Begin, auto End>
class CFennixBracket
{
public:
    explicit CFennixBracket(CFennix* dm) : m_pDM(dm) { (m_pDM->*Begin)(); }
    ~CFennixBracket() { (m_pDM->*End)(); }
    CFennixBracket(const CFennixBracket&) = delete;
    CFennixBracket& operator=(const CFennixBracket&) = delete;

private:
    CFennix* m_pDM;
};

// The outermost EndPick sends WM_ENT_PICKCHANGED, the outermost EndLock WM_ENT_LOCKCHANGED.
using CPickScope = CFennixBracket<&CFennix::BeginPick, &CFennix::EndPick>;
using CLockScope = CFennixBracket<&CFennix::BeginLock, &CFennix::EndLock>;
