#include "platform/fennix/text/SuperTextSplit.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Entity.h"
#include "platform/gometa/Matrix2d.h"

int gf_SplitSuperTextToChar(const CEntSuperText* text, std::vector<std::unique_ptr<CEntity>>& out)
{
    if (!text || !text->MarksItself())
        return 0;
    int made = 0;
    // The entity's array places the whole text again at each offset, as a mark of it does.
    std::vector<Pt2d> storage;
    for (const Pt2d& off : text->GetCopyOffsets(storage)) {
        for (CEntity* group = text->GetFirstCopyGroup(); group; group = group->GetNext()) {
            for (CEntity* ch = group->GetChildHead(); ch; ch = ch->GetNext()) {
                std::unique_ptr<CEntity> letter(ch->GetTreeCopy());
                if (!letter)
                    continue;
                if (off.x != 0.0 || off.y != 0.0)
                    letter->Transform(CMatrix2d().Move(off.x, off.y), TRANS_MOVE);
                letter->SetPen(text->GetPen());
                letter->SetZ(text->GetZ());
                letter->UpdateBox(UPDATEBOX_TREE);
                out.push_back(std::move(letter));
                ++made;
            }
        }
    }
    return made;
}
