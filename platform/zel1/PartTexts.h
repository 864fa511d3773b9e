#pragma once

// The variable texts of one part of a run: the document's own, found when the part takes its
// values. Copies made to mark the part (a combine of its curves on the line, a fly item, a
// barcode copied to be marked by points, a ring's letters) are never among them, so nothing a
// copy holds is exported, checked, stepped, recorded or kept. Every kind of run, and a
// plug-in's, finds the part's texts here and nowhere else.

#include <QString>
#include <QStringList>

#include <vector>

class CEntity;
class CZelDev;

class CPartTexts
{
public:
    struct Text
    {
        CEntity* ent = nullptr;
        QStringList values;     // what it marks in the part (one per copy of its own array)
        QStringList exports;    // what the part writes to its export file (empty: nothing)
        bool reached = false;   // handed to the board, whether or not all of it was written
        bool used = false;      // written to the board (stepped on, recorded)
    };

    // The part takes the values of root, an entity of the document: the variable texts it
    // marks (itself, or anywhere inside it) join the list once each, with their values now.
    void Add(CEntity* root);
    void Clear()
    {
        m_texts.clear();
        m_nRecorded = 0;
    }
    bool IsEmpty() const { return m_texts.empty(); }
    // Some of the part's values were handed to the board.
    bool AnyReached() const;
    const std::vector<Text>& Texts() const { return m_texts; }
    // The number the run's record gave the part as it was sent (0: not recorded).
    quint64 Recorded() const { return m_nRecorded; }
    void SetRecorded(quint64 number) { m_nRecorded = number; }

    // The board is handed ent to mark: the list's texts it is or holds are reached.
    void Reach(const CEntity* ent);
    // The part was written with ent (a document's entity, or a copy of one made to mark it):
    // the list's texts that ent is or holds use their values, once each. Texts that are not
    // the list's are passed over.
    void Use(CZelDev& dev, const CEntity* ent);
    // Every text not used yet uses its values (the board cannot tell what it marked of them).
    void UseAll(CZelDev& dev);
    // The values used go back, latest first: each text steps back one part, exactly as it
    // stepped on, and is no longer recorded as used.
    void GiveBack(CZelDev& dev);
    // Parts of one variable text back, the inverse of stepping on: every element (or the plain
    // text's serial or line) steps back as it stepped on, and the values are no longer
    // recorded as used.
    static void StepBack(CZelDev& dev, CEntity* text, int parts);

    // Before anything of the part is written: 0 when no value of it is marked already;
    // ZEL_ERR_USERSTOPMARK with already set when its text's export file, a part in ahead
    // (written, not yet marked whole) or a text before it in the part marks it; or
    // ZEL_ERR_INVALID_PARAM with unwritable set when an export file cannot be read or written.
    int CheckExports(const std::vector<const CPartTexts*>& ahead, QString& already, QString& unwritable) const;
    // The part was marked whole: the values of its texts go into their export files. The
    // files that could not be written (empty: all were).
    QStringList WriteExports() const;

private:
    Text* Find(const CEntity* ent);

    std::vector<Text> m_texts;
    quint64 m_nRecorded = 0;
};
