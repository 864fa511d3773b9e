#pragma once

// What the running ARRAYTEXT command offers the property panel: its picked copies of the arrayed
// text. The panel shows their box and moves or scales them through the command, which makes that
// change its own undo step and broadcasts CMD_CHILD_PICK_CHANGED afterwards.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"

class CArrayTextCopies
{
public:
    virtual ~CArrayTextCopies() = default;
    // How many copies are picked (0: none).
    virtual int GetPickedCopyCount() const = 0;
    // The box of the picked copies; empty when none is picked.
    virtual Box2d GetPickedCopyBox() const = 0;
    // Transforms the picked copies by m (kind: TransformKind) as one undo step; 0 when nothing changed.
    virtual int TransformPickedCopies(const CMatrix2d& m, int kind) = 0;
};
