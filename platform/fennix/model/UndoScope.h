#pragma once

// One undo step of the data manager for the life of the object: BeginUndo on construction,
// EndUndo on destruction, so no return path leaves the step open. Like the brackets of
// FennixBracket.h, scopes close in reverse order of declaration.

#include "platform/fennix/model/Fennix.h"

#include <QString>

class CUndoScope
{
public:
    CUndoScope(CFennix* dm, const QString& name) : m_pDM(dm) { m_pDM->BeginUndo(name); }
    ~CUndoScope() { m_pDM->EndUndo(); }
    CUndoScope(const CUndoScope&) = delete;
    CUndoScope& operator=(const CUndoScope&) = delete;

private:
    CFennix* m_pDM;
};
