#pragma once

// What a program killed at some moment leaves behind, for tests that end a host with no
// clean-up: the files of its folder as they stood on disk then, and a board that goes on
// through its list without it. A test takes the folder at the chosen moment, runs the board on,
// lets the old host end however it ends, puts the folder back and starts a fresh host on it.

#include <QString>

class CSimBoard;

class CFolderAtDeath
{
public:
    CFolderAtDeath() = default;
    CFolderAtDeath(const CFolderAtDeath&) = delete;
    CFolderAtDeath& operator=(const CFolderAtDeath&) = delete;
    ~CFolderAtDeath();

    // The folder dir as it stands on disk now is kept aside, out of the dead program's reach.
    bool Take(const QString& dir);
    // The folder kept stands at dir again; what was written there since goes.
    bool PutBack();

private:
    QString m_dir;
};

// The board runs its list to the end as it does when its host is gone: a wait for an input
// among triggers gets its input pulsed. The list's result (CSimBoard::Step: STEP_IDLE when it
// ran to its end, or the code that ended it).
int RunBoardOn(CSimBoard& sim, unsigned short triggers);
