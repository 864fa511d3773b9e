#include "platform/fennix/text/SuperTextSplit.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Entity.h"

int gf_SplitSuperTextToChar(const CEntSuperText* text, std::vector<std::unique_ptr<CEntity>>& out)
{
    if (!text)
        return 0;
    int made = 0;
    for (CEntity* group = text->GetFirstCopyGroup(); group; group = group->GetNext()) {
        for (CEntity* ch = group->GetChildHead(); ch; ch = ch->GetNext()) {
            std::unique_ptr<CEntity> letter(ch->GetTreeCopy());
            if (!letter)
                continue;
            letter->SetPen(text->GetPen());
            letter->SetZ(text->GetZ());
            letter->UpdateBox(UPDATEBOX_TREE);
            out.push_back(std::move(letter));
            ++made;
        }
    }
    return made;
}
