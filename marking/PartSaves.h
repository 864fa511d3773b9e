#pragma once

// The save after each part while a run is on. A run writes parts ahead of the board, so the
// texts of the document already hold the values of parts not yet marked; a save of the
// document as it stands would make a restart skip them. The document is saved as it stood once
// the parts the board has marked were written: the texts of later parts are not yet used in
// the file, and a restart after any end marks every value once.
//
// Only texts change in place during a run (their values step, split texts hand pieces on), so
// after each part written and not yet saved the texts that can change are kept as they stood:
// the variable texts and those a split text names (one that did not change shares what was
// kept before), and every value noted used or taken back since, so that the record of values
// used names what the file does not hold. What a part keeps follows those texts alone: fixed
// texts and what stands beside the texts are never copied, and a save writes the kept texts in
// their places.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <set>
#include <vector>

class CEntity;
class CFennix;
class CZelDev;

class CPartSaves
{
public:
    CPartSaves() = default;
    CPartSaves(const CPartSaves&) = delete;
    CPartSaves& operator=(const CPartSaves&) = delete;
    ~CPartSaves() { End(); }

    // A run on dev begins on the document: it stands as it will be saved until a part is marked.
    void Begin(CFennix* doc, CZelDev* dev);
    // The run is over; the document is saved as it stands again.
    void End();
    bool IsActive() const { return m_pDoc != nullptr; }

    // The part written last is whole in the list: the document stands as after it.
    void PartWritten();
    // The board has marked parts of the run (the count shown follows).
    void Marked(int parts) { m_nMarked = parts; }
    // The run ended keeping values used that the board may not have marked (it cannot tell):
    // the document is saved as it stands, so that they are not marked again.
    void KeepAsItStands() { m_bAsItStands = true; }
    // Saves the document as it stood after the parts marked (TlxFileResult). Saved, the record
    // of values used names only those of the parts after them.
    int Save(const QString& path);
    // The parts of the run the file saved last holds (-1: none saved yet).
    int SavedAfter() const { return m_nSaved; }

private:
    // A text that can change as a part left it: its place among the document's texts, its own
    // fields (to tell a change), and a copy with its curves, showing what the file shows.
    struct KeptText
    {
        const CEntity* text;
        size_t place;
        QByteArray own;
        std::shared_ptr<CEntity> copy;
    };
    // The texts that can change as they stood after a part, in document order, the number of
    // the document's texts then, and the values noted until then.
    struct State
    {
        std::vector<KeptText> texts;
        size_t count = 0;
        long long noted = 0;
    };
    struct Noted
    {
        const CEntity* text;
        QString label;
        QStringList values;
        bool used;
    };
    // The texts now; those unchanged since last share its copies.
    State Take(const State* last) const;
    // Writes the document with the state's texts in place of the live ones.
    int SaveState(const QString& path, const State& state) const;

    // A text a part may change: a variable one, or one of the names split texts hand pieces to.
    bool CanChange(const CEntity* text) const;

    CFennix* m_pDoc = nullptr;
    CZelDev* m_pDev = nullptr;
    std::set<QString> m_pieceNames;
    // m_states[i]: after part m_nFirst + i of the run.
    std::deque<State> m_states;
    int m_nFirst = 0;
    int m_nMarked = 0;
    int m_nSaved = -1;
    bool m_bAsItStands = false;
    // m_noted[i] is the value noted m_nNotedBase + i.
    std::deque<Noted> m_noted;
    long long m_nNotedBase = 0;
};
