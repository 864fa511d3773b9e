#pragma once

// One pick bracket of the data manager for the life of the object: BeginPick on construction,
// EndPick (and with the outermost, WM_ENT_PICKCHANGED) on destruction.

#include "platform/fennix/Fennix.h"

class CPickScope
{
public:
    explicit CPickScope(CFennix* dm) : m_pDM(dm) { m_pDM->BeginPick(); }
    ~CPickScope() { m_pDM->EndPick(); }
    CPickScope(const CPickScope&) = delete;
    CPickScope& operator=(const CPickScope&) = delete;

private:
    CFennix* m_pDM;
};
