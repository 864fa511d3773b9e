#pragma once

// Which parts of a marking run the board marked, by one rule for every kind of run: a part
// counts as marked when all its laser commands have run, even if the run ended before its end
// jump or count marker; a part of which some ran, not all, was cut short; a part of which none
// ran was not begun. The board's count of laser commands run decides; positions are counted
// since the board was made, so they compare across lists.
//
// Counts the board could not give are never guessed: a part whose end could not be read ends
// no later than the count of commands written read after it, and while none is read, or while
// the board has run less than that, whether it was marked cannot be told. Commands run in the
// order written, so a part that ran whole makes every part before it whole.

#include "platform/zel1/PartTexts.h"

#include <QString>

#include <deque>
#include <vector>

class CPartLedger
{
public:
    enum End {
        END_WHOLE = 0,   // all its laser commands ran
        END_CUT,         // some ran, not all (or not all were written)
        END_UNTOUCHED,   // none ran
        END_UNKNOWN,     // its end could not be read and the board ran into it: marked or not
    };

    // A new run: nothing is pending, nothing counted.
    void Reset();
    // A part begins; its laser commands are those written after from (the last count read:
    // when the board could not be read now, it is no more than the true one).
    void Open(long long from);
    // The open part's laser commands are all written, up to to (known: read now). The part
    // owns its texts from now: values, what the operator reads of them.
    void Close(long long to, bool known, CPartTexts texts, const QString& values);
    // The board's laser commands written, read now: closed parts whose end could not be read
    // end no later.
    void Written(long long written);
    // Pending parts whose laser commands have all run by done leave the ledger, in order;
    // their texts are returned.
    std::vector<CPartTexts> DropWhole(long long done);

    // Parts of this run found whole so far.
    int Whole() const { return m_nWhole; }
    int Pending() const { return int(m_parts.size()); }
    // The last pending part is still being written (opened, not closed).
    bool LastIsOpen() const { return !m_parts.empty() && !m_parts.back().closed; }
    // How the first pending part ended, given the laser commands run.
    End JudgeFirst(long long done) const;
    // Values of the first and the last closed pending part (empty when there is none).
    QString FirstValues() const;
    // The texts of the last closed pending part (null: none).
    const CPartTexts* LastTexts() const;
    // The texts of the closed pending parts, in the order written: parts the board has not
    // marked whole yet.
    std::vector<CPartTexts*> Ahead();

private:
    struct Part
    {
        long long from = 0;
        long long to = -1;      // -1: not known yet
        bool closed = false;
        bool exact = false;     // to was read when the part closed (else it bounds the end)
        CPartTexts texts;
        QString values;
    };
    std::deque<Part> m_parts;
    int m_nWhole = 0;
};
