#pragma once

// A fixed copy of a variable text: what the board marks for one value, learned by marking it
// alone (a fixed text steps nothing on).

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"

#include <QString>

#include <memory>

// A copy of text showing shown, its elements and its variable text off, its curves and box
// rebuilt; null when shown draws nothing.
inline std::unique_ptr<CEntSuperText> FixedTextCopy(const CEntity& text, const QString& shown)
{
    std::unique_ptr<CEntSuperText> copy(static_cast<CEntSuperText*>(text.GetTreeCopy()));
    copy->m_bVarElements = 0;
    if (auto* plain = dynamic_cast<CEntText*>(copy.get()))
        plain->m_bVarText = 0;
    copy->m_strText = shown;
    if (copy->RebuildAllStrCurve() <= 0)
        return nullptr;
    copy->UpdateBox(UPDATEBOX_TREE);
    return copy;
}
