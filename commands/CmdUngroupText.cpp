#include "commands/CmdUngroupText.h"

#include "core/CommandFactory.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <memory>
#include <optional>

REGISTER_TOLVEX_COMMAND("UNGROUPTEXT", CCmdUngroupText)

CCmdUngroupText::CCmdUngroupText() : CEditCmd(QStringLiteral("UNGROUPTEXT")) {}

bool CCmdUngroupText::IsEnable(int nSubCmd) const
{
    const CFennix* dm = GetDM();
    return CEditCmd::IsEnable(nSubCmd) && dm && dm->GetPickCount() > 0;
}

bool CCmdUngroupText::Qualifies(const CEntity* e)
{
    const auto* t = dynamic_cast<const CEntSuperText*>(e);
    // Characters, not UTF-16 units: one character outside the BMP is still one character.
    if (!t || (t->GetType() & 0xFFFF) != ENT_SUPERTEXT || t->GetLayoutText().toUcs4().size() < 2)
        return false;
    const CFontMgr* fm = gf_GetFontMgr();
    return !(fm && (fm->GetFontAttrib(t->m_font.m_nFontID) & FONTATTR_BARCODE));
}

int CCmdUngroupText::SplitText(CEntSuperText* t)
{
    CFennix* dm = GetDM();
    auto* hatch = dynamic_cast<CEntHatchGroup*>(t->GetChildHead());
    CEntity* groups = hatch ? static_cast<CEntity*>(hatch) : t;
    int added = 0;
    // Every copy group's characters, in order.
    for (CEntity* g = groups->GetChildHead(); g; g = g->GetNext()) {
        if ((g->GetType() & 0xFFFF) != ENT_GROUP)
            continue;
        for (CEntity* c = g->GetChildHead(); c; c = c->GetNext()) {
            std::unique_ptr<CEntity> copy(c->GetTreeCopy());
            if (!copy)
                continue;
            if (hatch) {
                auto h = std::make_unique<CEntHatchGroup>();
                h->SetName(copy->GetName());
                h->SetPen(hatch->GetPen());
                h->m_nMarkContour = hatch->m_nMarkContour;
                h->m_nToggleFlag = hatch->m_nToggleFlag;
                for (int i = 0; i < CEntHatchGroup::HATCH_BLOCKS; ++i)
                    h->m_hatchParam[i] = hatch->m_hatchParam[i];
                if (!copy->InsertToChildTail(h.get()))
                    continue;
                copy.release();
                h->ReHatchFill();
                h->UpdateBox(UPDATEBOX_TREE);
                copy = std::move(h);
            }
            if (!copy->UD_AddBefore(t))
                continue;
            CEntity* e = copy.release();
            e->Pick(0);
            dm->PickEntity(e, 1);
            ++added;
        }
    }
    return added;
}

void CCmdUngroupText::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    CFennix* dm = GetDM();
    if (!dm || dm->GetPickCount() == 0) {
        StopBySelf();
        return;
    }
    const std::vector<CEntity*> picks = CopyPicks(dm);
    const Box2d box = dm->GetArrayBox();
    bool split = false;
    {
        std::optional<CUndoScope> step;
        std::optional<CPickScope> pickStep;
        for (CEntity* e : picks) {
            if (!Qualifies(e))
                continue;
            if (!step) {
                step.emplace(dm, gf_Str(QStringLiteral("UNGROUPTEXT"), QStringLiteral("UnGroup Text")));
                pickStep.emplace(dm);
            }
            // A text that gives no outline stays rather than vanish.
            if (SplitText(static_cast<CEntSuperText*>(e)) == 0)
                continue;
            dm->PickEntity(e, 0);
            e->UD_Delete();
            split = true;
        }
        if (split)
            dm->UpdataBoundBox(0);
        // The pick bracket closes before the undo step.
        pickStep.reset();
    }
    // Nothing split: no redraw either.
    if (split) {
        if (CDrawDC* dc = gf_GetDrawDC()) {
            dc->Show(2);
            dc->InvalidateRect(box);
        }
        RedrawView();
    }
    StopBySelf();
}
