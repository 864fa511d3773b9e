#include "platform/fennix/VarText.h"

#include "platform/fennix/EntText.h"

void CTextElementSerialNo::IncrementSn()
{
    if (!m_strLimit.isEmpty() && m_strCur == m_strLimit) {
        m_strCur = m_strStart;
        return;
    }
    m_strCur = QString::number(m_strCur.toLongLong() + m_nIncrement);
}

CVarText* gf_GetVarText(CEntity* ent)
{
    if (auto* t = dynamic_cast<CEntText*>(ent))
        return t->GetVarText();
    return dynamic_cast<CVarText*>(ent);
}

const CVarText* gf_GetVarText(const CEntity* ent)
{
    if (auto* t = dynamic_cast<const CEntText*>(ent))
        return t->GetVarText();
    return dynamic_cast<const CVarText*>(ent);
}
