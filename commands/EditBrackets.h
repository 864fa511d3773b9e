#pragma once

// Brackets of the data manager for the editing commands, held for the life of the object so no
// return path leaves one open. Declared in the order they open, they close in reverse.

#include "platform/fennix/Fennix.h"

#include <QString>

// One undo step: BeginUndo on construction, EndUndo on destruction.
class CEditUndoStep
{
public:
    CEditUndoStep(CFennix* dm, const QString& name) : m_pDM(dm) { m_pDM->BeginUndo(name); }
    ~CEditUndoStep() { m_pDM->EndUndo(); }
    CEditUndoStep(const CEditUndoStep&) = delete;
    CEditUndoStep& operator=(const CEditUndoStep&) = delete;

private:
    CFennix* m_pDM;
};

// One pick bracket: the outermost EndPick tells the entity windows of the new pick.
class CEditPickBracket
{
public:
    explicit CEditPickBracket(CFennix* dm) : m_pDM(dm) { m_pDM->BeginPick(); }
    ~CEditPickBracket() { m_pDM->EndPick(); }
    CEditPickBracket(const CEditPickBracket&) = delete;
    CEditPickBracket& operator=(const CEditPickBracket&) = delete;

private:
    CFennix* m_pDM;
};
