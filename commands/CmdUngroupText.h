#pragma once

// "UNGROUPTEXT": each picked text with elements of two characters or more, in a font that is
// not a barcode font, is replaced by its characters' outlines: one entity per character, or
// for a hatched text one hatch group per character with the text's hatch set. The new
// entities come before the text in character order, picked. All texts of a run are one undo
// step, opened only when a text qualifies. A text whose split gives nothing stays.

#include "commands/EditCmd.h"

class CEntSuperText;

class CCmdUngroupText : public CEditCmd
{
public:
    CCmdUngroupText();

    // At least one entity picked.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // True when the run splits t.
    static bool Qualifies(const CEntity* e);
    // Adds the separate entities of t before it; the number added.
    int SplitText(CEntSuperText* t);
};
