#pragma once

// One lock bracket of the data manager for the life of the object: BeginLock on construction,
// EndLock (and with the outermost, WM_ENT_LOCKCHANGED) on destruction.

#include "platform/fennix/Fennix.h"

class CLockScope
{
public:
    explicit CLockScope(CFennix* dm) : m_pDM(dm) { m_pDM->BeginLock(); }
    ~CLockScope() { m_pDM->EndLock(); }
    CLockScope(const CLockScope&) = delete;
    CLockScope& operator=(const CLockScope&) = delete;

private:
    CFennix* m_pDM;
};
