#pragma once

// The element list of the page for texts with elements, without widgets: the list rows of a
// text and the list's edits on the picked text.
//
// Rows: one per element of a known kind (1..9) in list order, captioned by kind ("Text:",
// "SN:" ... followed by the element's string; a file element's row by its file name, an SQL
// element's by its command); an element of another kind gets no row, so a row
// number is mapped to its element index (ElementOfRow) and every edit acts on the element shown.
//
// Edits: each works on a tree copy of the one picked text with elements, which takes the page's
// variable-text switch and spacing mode, changes, is laid out again and replaces the text as one
// undo step named by "TEXT"; the copy is picked. An edit that does not apply (no such pick, a
// row without an element, a move past an end) changes nothing and opens no step. Returns true
// when the document changed.

#include "platform/fennix/text/EntSuperText.h"

#include <QStringList>

#include <memory>
#include <vector>

class CSuperTextElements
{
public:
    // What every edit takes from the page.
    struct Frame
    {
        int varText = 0;
        int spaceMode = 0;
    };
    // The text's own array as the array dialog edits it.
    struct Array
    {
        int countX = 1, countY = 1;
        double distX = 0.0, distY = 0.0;
        int first = 0, second = 0;   // the two switches (m_nTextArray bits 0 and 1)
    };

    // The caption of an element's row; a null string for a kind that gets no row.
    static QString Caption(const CTextElement& e);
    // The rows of t; the row-to-element map follows them.
    QStringList Rows(const CEntSuperText& t);
    int ElementOfRow(int row) const;
    int RowCount() const { return int(m_rowElem.size()); }

    // The picked text with elements, or null.
    static CEntSuperText* Picked();
    // Lays clone out again and puts it in text's place, picked, as one undo step named by
    // "TEXT", and redraws both boxes. Returns the text in the document afterwards (text when
    // the replacement failed; the clone is dropped then).
    static CEntSuperText* Commit(CEntSuperText* text, std::unique_ptr<CEntSuperText> clone);
    static Array ArrayOf(const CEntSuperText& t);

    // Appends e (flags as they are).
    bool Add(std::unique_ptr<CTextElement> e, const Frame& f);
    bool Delete(int row, const Frame& f);
    // The element of row changes places with the one of the row above / below.
    bool MoveUp(int row, const Frame& f);
    bool MoveDown(int row, const Frame& f);
    // e takes the place of the element of row.
    bool Replace(int row, std::unique_ptr<CTextElement> e, const Frame& f);
    // Counts and distances into the text's array, its switches into m_nTextArray; the general
    // array flags (CEntity's m_nArrayFlag) are cleared and the per-copy transforms dropped.
    bool SetArray(const Array& a, const Frame& f);

private:
    template <class F>
    bool Change(const Frame& f, F change);
    bool Swap(int rowA, int rowB, const Frame& f);

    std::vector<int> m_rowElem;
};
