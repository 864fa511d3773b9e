#include "marking/TextSplit.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/VarText.h"

#include <functional>

namespace {

bool Splits(const CEntity* ent)
{
    const auto* t = dynamic_cast<const CEntSuperText*>(ent);
    return t && t->m_bSplit && !t->m_splits.empty();
}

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
    for (CEntity* e = root->GetChildHead(); e; e = e->GetNext())
        if (Splits(e))
            m_sources.push_back(static_cast<CEntSuperText*>(e));
    if (m_sources.empty())
        return;
    ForEachText(root, [this](CEntSuperText* t) { m_base[t] = t->m_strText; });
}

bool CTextSplitter::MarksSelf(const CEntity* ent)
{
    return !Splits(ent) || static_cast<const CEntSuperText*>(ent)->m_bMarkSelf;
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
        t->UpdateBox(UPDATEBOX_UP);
    }
    return true;
}
