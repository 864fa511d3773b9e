#pragma once

// Split at marking: texts whose split switch is on hand pieces of their string to the texts
// they name, once per part, after the part's values are taken and before anything is marked.
// A source splits wherever a mark of the document finds it (at the top, in a group, a combine,
// a hatch, an arrayed container); a hidden one is not marked and hands nothing on.
//
// - A piece is the characters from its position, as many as its length (fewer, or none, where
//   the string ends). Pieces go out in document order, each text's pieces in list order.
// - Replace mode: the named text shows the piece. Add-character mode: the piece is added to
//   what the named text shows in this part so far, or, for its first piece in the part, to its
//   own text as it was when the run began (so a part never adds to the last part's pieces).
// - Every text of the name receives the piece, at any depth of the document; the source never
//   names itself. A name that no other text has stops the run: nothing is changed and
//   MissingName tells which it was.
// - A source whose mark-self switch is off is not marked (MarksSelf).

#include <QString>

#include <map>
#include <set>
#include <vector>

class CEntity;
class CEntSuperText;

class CTextSplitter
{
public:
    // root: the document whose texts may split; the texts that receive pieces keep
    // the text they have now as the base of add-character mode.
    explicit CTextSplitter(CEntity* root);

    // True when some text splits.
    bool IsActive() const { return !m_sources.empty(); }
    // True when every name the pieces give has a text; otherwise MissingName tells the first
    // one that has none. A run checks this before it begins, so no value is used up.
    bool CheckTargets();
    // Writes this part's pieces and rebuilds the texts that changed. False when a named text
    // is missing (then nothing changed).
    bool ApplyPart();
    QString MissingName() const { return m_strMissing; }

    // False for a text that splits with mark-self off; true for everything else.
    static bool MarksSelf(const CEntity* ent);
    // The names the splitting texts under root hand pieces to: a split changes no text of
    // another name.
    static std::set<QString> PieceNames(CEntity* root);
    // The string a text shows now (its variable value when it has one).
    static QString CurrentString(const CEntSuperText* text);

private:
    std::vector<CEntSuperText*> Targets(const CEntSuperText* source, const QString& name) const;

    CEntity* m_pRoot;
    std::vector<CEntSuperText*> m_sources;
    std::map<const CEntSuperText*, QString> m_base;
    QString m_strMissing;
};
