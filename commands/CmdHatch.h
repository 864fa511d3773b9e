#pragma once

// HATCH: hatches the picked entities through the hatch dialog, as one undo step.
// - OK, one hatch: every pick moves into one new hatch group (the default pen, or the pen of the
//   single pick; Z the lowest of the picks) appended at the end of the document and picked alone.
// - OK with "Hatch one by one" and more than one pick: a picked hatch is re-hatched in place with
//   the new set; any other pick is wrapped in its own new hatch group with its own pen.
// - "Delete Hatch": each picked hatch gives its place to its children (one child alone, else a
//   plain group of them with the hatch's pen and Z); other picks stay as they are.
// The block's board step follows the board at 0 and 90 degrees with even distribution. Cancel and
// an empty pick change nothing.

#include "platform/fennix/command/Command.h"
#include "platform/fennix/fill/EntHatchGroup.h"

#include <functional>
#include <memory>
#include <optional>

class CCmdHatch : public CCommand
{
public:
    CCmdHatch();

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void ShowPromptMsg() override {}

    // The board step rule of one block, with the current board (none: unchanged).
    static void ApplyBoardStep(CHatchParam& block);

    struct HatchSet
    {
        int markContour = 1;
        int toggleFlag = 0;
        CHatchParam blocks[CEntHatchGroup::HATCH_BLOCKS];
        void ApplyTo(CEntHatchGroup* hatch) const;
    };
    // A copy of the text with the set as its hatch (kept settings of a hatch it had), laid out
    // and filled. z, when given, is the hatch's Z.
    static std::unique_ptr<CEntity> HatchedText(const CEntity* text, const HatchSet& set,
                                                std::optional<double> z = std::nullopt);
    // The copy in the entity's place, un-picked; null when the replace failed.
    static CEntity* PlaceCopy(CEntity* ent, std::unique_ptr<CEntity> copy);
    // Each returns how many picks it left as they were because they hold no closed outline to
    // fill (no hatch is made of them; with none made at all, no undo step either). Every fill is
    // made before the document changes, showing progress with Cancel; Cancel changes nothing.
    int HatchOneByOne(const HatchSet& set);
    int HatchSingle(const HatchSet& set);
    // Makes the hatch's fill from copies of the picks (it then holds none); false when progress
    // said to stop.
    static bool FillFirst(CEntHatchGroup& hatch, const std::vector<CEntity*>& picks,
                          const std::function<bool(double)>& progress);
    void DeleteHatch();

    // What the first pick left as it was would have been told of its curves.
    QString m_strUnfilled;
};
