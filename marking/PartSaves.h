#pragma once

// The save after each part while a run is on. A run writes parts ahead of the board, so the
// texts of the document already hold the values of parts not yet marked; a save of the
// document as it stands would make a restart skip them. The document is saved as it stood once
// the parts the board has marked were written: the texts of later parts are not yet used in
// the file, and a restart after any end marks every value once.
//
// Every text is kept as it stood after each part written and not yet saved, and every value
// noted used or taken back since, so that the record of values used names what the file
// does not hold.

#include "platform/fennix/model/TlxFile.h"

#include <QString>

#include <deque>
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
    // The texts as they stood after a part, and the values noted until then.
    struct State
    {
        TlxEntityRecords records;
        long long noted = 0;
    };
    struct Noted
    {
        const CEntity* text;
        QString label;
        QStringList values;
        bool used;
    };
    State Take() const;

    CFennix* m_pDoc = nullptr;
    CZelDev* m_pDev = nullptr;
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
