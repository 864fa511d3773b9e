#pragma once

// PostScript run by Ghostscript ("gs") into PDF, in a process of its own: -dSAFER (no file
// but its own input and output, no program started), a bound on its memory (PS_MAX_MEMORY),
// its time (the builder's budget, at most PS_MAX_TIME_MS) and its output, in a temporary folder
// that goes with it. Text is kept as outlines. The program runs on a page PS_PAGE points
// square whose origin lies at PS_ORIGIN, so that art at negative or large coordinates stays on
// it: the PDF's user space less PS_ORIGIN is the PostScript's own. showpage ends a page as it
// does (the first page is the one read); one more page is made at the end for what the program
// drew after its last showpage. An error stops the program where it
// stands and keeps what it drew before; the error and the word it met are told back.

#include <QByteArray>
#include <QString>

class CVecBuilder;

inline constexpr double PS_ORIGIN = 10000;   // points
inline constexpr double PS_PAGE = 20000;     // points
inline constexpr int PS_MAX_TIME_MS = 60000;
inline constexpr unsigned long long PS_MAX_MEMORY = 2ULL << 30;
inline constexpr qint64 PS_MAX_OUTPUT = 256LL << 20;

enum VecPsStatus {
    PSRUN_OK = 0,
    PSRUN_STOPPED,      // an error stopped the program: m_strError in m_strWord; m_pdf holds what it drew
    PSRUN_UNAVAILABLE,  // no interpreter to run it (not installed, cannot start)
    PSRUN_FAILED,       // the interpreter died, ran out of its time or memory, or made no page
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
    // Runs ps; waits looking at b's budget and Cancel (CVecBuilder::Pulse).
    static VecPsRun ToPdf(const QByteArray& ps, CVecBuilder& b);
    // The interpreter's program, empty when there is none.
    static QString Program();
};
