#pragma once

// Counts the kit's modal runs (dialogs, file dialogs, message boxes) while they last, scripted
// runs included: code reached from a nested event loop - a command handed over from outside, say -
// can tell that a modal window holds the program. One scope per modal run, on the stack of the
// code that runs it; user-interface thread only.
class CModalScope
{
public:
    CModalScope();
    ~CModalScope();
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;

    // The modal runs now open; 0 when none.
    static int Depth();
};
