#pragma once

// PostScript run by Ghostscript ("gs") into PDF, in a process of its own: -dSAFER (no file
// but its own input and output and its temporary folder, no program started), a bound on its
// memory (PS_MAX_MEMORY), and on the bytes it writes and its time for all the runs of one file
// together (OutputLimit(), TimeLimit()), besides the builder's budget and Cancel.
// Its temporary folder is a fresh private one of the run's own, which goes with everything in
// it when the run ends; the process gets no environment of the program's but that folder (as
// TMPDIR, TEMP and TMP), so that nothing outside the folder is reachable. The process ends with
// the program however the program ends; the folder of a program that died goes at the next
// start (SweepLeftRuns).
// What it prints is read as it comes and only its last PS_KEPT_OUTPUT bytes are kept.
// Text is kept as outlines. The program runs on a page PS_PAGE points square whose origin lies
// at PS_ORIGIN, so that art at negative or large coordinates stays on it: the PDF's user space
// less PS_ORIGIN is the space of the interpreter's own default page, where it paints the art
// whatever page size, turn, offset, margins or resolution the program asks with setpagedevice.
// The device's page and origin are never the program's to change. showpage ends a page as it
// does (the first page is the one read); one more page is made at the end for what the program
// drew after its last showpage. An error stops the program where it stands and keeps what it
// drew before; the error and the word it met are told back.

#include <QByteArray>
#include <QString>

class CVecBuilder;

inline constexpr double PS_ORIGIN = 10000;   // points
inline constexpr double PS_PAGE = 20000;     // points
inline constexpr int PS_MAX_TIME_MS = 60000;
inline constexpr unsigned long long PS_MAX_MEMORY = 2ULL << 30;
inline constexpr qint64 PS_MAX_OUTPUT = 256LL << 20;
inline constexpr qsizetype PS_KEPT_OUTPUT = 64 << 10;

enum VecPsStatus {
    PSRUN_OK = 0,
    PSRUN_STOPPED,      // an error stopped the program: m_strError in m_strWord; m_pdf holds what it drew
    PSRUN_UNAVAILABLE,  // no interpreter to run it (not installed, cannot start)
    PSRUN_FAILED,       // the interpreter died, ran out of its time or memory, or made no page;
                        // or the file's time for PostScript was spent before it started
    PSRUN_ENDED,        // the builder's budget or Cancel ended the wait
};

struct VecPsRun
{
    int m_nStatus = PSRUN_FAILED;
    QByteArray m_pdf;
    QString m_strError;   // PSRUN_STOPPED: the error's name ("undefined")
    QString m_strWord;    // PSRUN_STOPPED: the word it met
};

class CVecPostScript
{
public:
    // Runs ps; waits looking at b's budget and Cancel (CVecBuilder::Pulse). The time it takes
    // is added to b's program time, which TimeLimit() bounds.
    static VecPsRun ToPdf(const QByteArray& ps, CVecBuilder& b);
    // The most time all the runs of one file may take together (PS_MAX_TIME_MS unless set;
    // tests set less). Gives the value it replaces.
    static int SetTimeLimit(int ms);
    static int TimeLimit();
    // The most bytes all the runs of one file may write together (PS_MAX_OUTPUT unless set; tests
    // set less). Gives the value it replaces.
    static qint64 SetOutputLimit(qint64 bytes);
    static qint64 OutputLimit();
    // Removes the run folders left in the temporary folder by programs that died during a run
    // (their process is gone); those of a program that runs stay. Called as the program starts.
    static void SweepLeftRuns();
    // The interpreter's program, empty when there is none.
    static QString Program();
};
