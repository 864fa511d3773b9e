#include "platform/fennix/text/TextSplit.h"

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/VarText.h"

#include <functional>

namespace {

bool Splits(const CEntity* ent)
{
    const auto* t = dynamic_cast<const CEntSuperText*>(ent);
    return t && t->SplitsAtMark();
}

// Every text at any depth, hidden ones too: a hidden text takes its pieces all the same and
// shows them once it is shown again.
void ForEachText(CEntity* parent, const std::function<void(CEntSuperText*)>& fn)
{
    for (CEntity* e = parent->GetChildHead(); e; e = e->GetNext()) {
        if (auto* t = dynamic_cast<CEntSuperText*>(e)) {
            // A text's children are its character curves, never other texts.
            fn(t);
            continue;
        }
        ForEachText(e, fn);
    }
}

} // namespace

CTextSplitter::CTextSplitter(CEntity* root) : m_pRoot(root)
{
    if (!root)
        return;
    // A source splits wherever a mark finds it, as every text of the part steps there.
    gf_ForEachMarkedText(root, [this](CEntity* e, CVarText*) {
        if (Splits(e))
            m_sources.push_back(static_cast<CEntSuperText*>(e));
    });
    if (m_sources.empty())
        return;
    ForEachText(root, [this](CEntSuperText* t) { m_base[t] = t->m_strText; });
}

bool CTextSplitter::MarksSelf(const CEntity* ent)
{
    return !ent || ent->MarksItself();
}

std::set<QString> CTextSplitter::PieceNames(CEntity* root)
{
    std::set<QString> names;
    if (root)
        ForEachText(root, [&names](CEntSuperText* t) {
            if (Splits(t))
                for (const CTextSplitElement& e : t->m_splits)
                    names.insert(e.m_strName);
        });
    return names;
}

QString CTextSplitter::CurrentString(const CEntSuperText* text)
{
    if (const CVarText* vt = gf_GetVarText(text); vt && vt->IsVariableText())
        return vt->GetCurString();
    return text->m_strText;
}

std::vector<CEntSuperText*> CTextSplitter::Targets(const CEntSuperText* source, const QString& name) const
{
    std::vector<CEntSuperText*> out;
    ForEachText(m_pRoot, [&](CEntSuperText* t) {
        if (t != source && t->GetName() == name)
            out.push_back(t);
    });
    return out;
}

bool CTextSplitter::CheckTargets()
{
    m_strMissing.clear();
    for (const CEntSuperText* src : m_sources)
        for (const CTextSplitElement& e : src->m_splits)
            if (Targets(src, e.m_strName).empty()) {
                m_strMissing = e.m_strName;
                return false;
            }
    return true;
}

bool CTextSplitter::ApplyPart()
{
    m_strMissing.clear();
    std::map<CEntSuperText*, QString> values;
    std::vector<CEntSuperText*> order;
    for (const CEntSuperText* src : m_sources) {
        const QString str = CurrentString(src);
        for (const CTextSplitElement& e : src->m_splits) {
            const std::vector<CEntSuperText*> targets = Targets(src, e.m_strName);
            if (targets.empty()) {
                m_strMissing = e.m_strName;
                return false;
            }
            const QString piece = e.m_nPos < 0 || e.m_nLen <= 0 ? QString() : str.mid(e.m_nPos, e.m_nLen);
            for (CEntSuperText* t : targets) {
                auto it = values.find(t);
                if (it == values.end()) {
                    order.push_back(t);
                    it = values.emplace(t, QString()).first;
                    if (e.m_nFlags & TEXTSPLIT_ADDCHAR) {
                        auto base = m_base.find(t);
                        it->second = base != m_base.end() ? base->second : t->m_strText;
                    }
                }
                if (e.m_nFlags & TEXTSPLIT_ADDCHAR)
                    it->second += piece;
                else
                    it->second = piece;
            }
        }
    }
    for (CEntSuperText* t : order) {
        const QString& v = values[t];
        if (t->m_strText == v)
            continue;
        t->m_strText = v;
        t->RebuildAllStrCurve();
        // A hatch fills the outlines its texts have for this part.
        for (CEntity* p = t->GetParent(); p; p = p->GetParent())
            if ((p->GetType() & 0xffff) == ENT_HATCH)
                static_cast<CEntHatchGroup*>(p)->ReHatchFill();
        t->UpdateBox(UPDATEBOX_UP);
    }
    return true;
}
