#include "platform/zel1/PartTexts.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/text/VarText.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"

#include <algorithm>

void CPartTexts::Add(CEntity* root)
{
    gf_ForEachVarText(root, [this](CEntity* t, CVarText* vt) {
        if (Find(t))
            return;
        m_texts.push_back({t, vt->GetPartValues(), vt->GetExportValues(), false});
    });
}

bool CPartTexts::AnyReached() const
{
    return std::any_of(m_texts.begin(), m_texts.end(), [](const Text& t) { return t.reached || t.used; });
}

void CPartTexts::Reach(const CEntity* ent)
{
    gf_ForEachVarText(const_cast<CEntity*>(ent), [&](CEntity* t, CVarText*) {
        if (Text* own = Find(t))
            own->reached = true;
    });
}

CPartTexts::Text* CPartTexts::Find(const CEntity* ent)
{
    const auto it = std::find_if(m_texts.begin(), m_texts.end(), [ent](const Text& t) { return t.ent == ent; });
    return it == m_texts.end() ? nullptr : &*it;
}

void CPartTexts::Use(CZelDev& dev, const CEntity* ent)
{
    gf_ForEachVarText(const_cast<CEntity*>(ent), [&](CEntity* t, CVarText*) {
        Text* own = Find(t);
        if (!own || own->used)
            return;
        own->reached = own->used = true;
        dev.UseTextValues(t);
    });
}

void CPartTexts::UseAll(CZelDev& dev)
{
    for (Text& t : m_texts)
        if (!t.used) {
            t.used = true;
            dev.UseTextValues(t.ent);
        }
}

void CPartTexts::GiveBack(CZelDev& dev)
{
    for (auto it = m_texts.rbegin(); it != m_texts.rend(); ++it)
        if (it->used) {
            it->used = false;
            StepBack(dev, it->ent, 1);
        }
}

void CPartTexts::StepBack(CZelDev& dev, CEntity* text, int parts)
{
    CVarText* vt = gf_GetVarText(text);
    if (!vt || !vt->IsVariableText())
        return;
    const std::vector<CTextElement*> elements = vt->GetElements();
    for (int i = 0; i < parts; ++i) {
        dev.NoteValueTakenBack(text);
        if (elements.empty())
            vt->StepValueBack();
        for (CTextElement* e : elements)
            e->StepBack();
    }
    vt->RebuildAllStrCurve(dev.m_cfg.nFlyDirection ? 2 : 1, 0);
    dev.NoteDocChanged(text);
}

int CPartTexts::CheckExports(const std::vector<const CPartTexts*>& ahead, QString& already, QString& unwritable) const
{
    // The values waiting to be written: of the parts ahead, and of the texts of this part
    // before the one checked.
    CExportLookup files;
    auto pend = [&files](const Text& t) {
        if (!t.exports.isEmpty())
            files.AddPending(gf_GetVarText(t.ent)->GetExportFile(), t.exports);
    };
    for (const CPartTexts* part : ahead)
        for (const Text& t : part->m_texts)
            pend(t);
    for (const Text& text : m_texts) {
        CVarText* vt = gf_GetVarText(text.ent);
        // A run the program did not finish may have marked them: the record names them used.
        // A value every part shares is no part's own, and never refused.
        if (const CFennix* doc = text.ent->GetFennix(); doc && vt->TakesOwnValues())
            for (const QString& v : text.values)
                if (gf_LeftRunRefuses(doc, v)) {
                    already = v;
                    return ZEL_ERR_USERSTOPMARK;
                }
        const int r = vt->CheckExport(files);
        if (r == 0) {
            already = vt->GetCurString();
            return ZEL_ERR_USERSTOPMARK;
        }
        if (r == VARTEXT_EXPORTFAILED) {
            unwritable = vt->GetExportFile();
            return ZEL_ERR_INVALID_PARAM;
        }
        pend(text);
    }
    return 0;
}

QStringList CPartTexts::WriteExports() const
{
    QStringList failed;
    for (const Text& t : m_texts) {
        if (t.exports.isEmpty() || !t.used)
            continue;
        const CVarText* vt = gf_GetVarText(t.ent);
        // A value listed already (kept used after a board that could not tell) stays listed once.
        if (gf_ExportTextValues(vt->GetExportFile(), t.exports, vt->ChecksMarked(), vt->ExportsTime())
            == VARTEXT_EXPORTFAILED)
            failed << vt->GetExportFile();
    }
    return failed;
}
