#pragma once

// The shared frame of the commands that change picked entities: the current user's
// edit-entity right, category 4 and class value 5; with it the data manager's undo and pick
// scopes, so no return path leaves one open.

#include "platform/fennix/command/Command.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/FennixBracket.h"
#include "platform/fennix/model/UndoScope.h"

#include <QString>

#include <functional>
#include <vector>

class CEntity;

class CEditCmd : public CCommand
{
public:
    explicit CEditCmd(const QString& name);

    // The edit-entity right first, then the framework's gate.
    bool IsEnable(int nSubCmd) const override;

    // True when the current user may edit entities. Without a user manager nobody is restricted.
    static bool HasEditRight();
    // The configuration's working mode without editing (2).
    static bool IsNoEditMode();
    // The configuration's default pen (0 without a configuration).
    static int GetDefaultPen();
    // The picked entities in pick-list order.
    static std::vector<CEntity*> CopyPicks(const CFennix* dm);
    // True when every entity has the same parent.
    static bool ShareParent(const std::vector<CEntity*>& ents);

protected:
    // Redraws the view through the command manager.
    void RedrawView();
    // The frame of a command that takes picked containers apart: dissolve runs on each picked
    // entity in one undo step and pick bracket, after the pick is cleared; an entity it leaves
    // (false) is picked again. Then the boxes, the redraw and the command's end.
    void DissolvePicks(const std::function<bool(CFennix* dm, CEntity* e)>& dissolve);
};
