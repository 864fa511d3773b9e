#include "platform/fennix/text/VarText.h"

#include "platform/fennix/text/EntText.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

QString CTextElement::GetStr(int, int) const
{
    return QString();
}

std::unique_ptr<CTextElement> CTextElement::GetCopy() const
{
    return std::make_unique<CTextElement>(*this);
}

int CTextElement::Copy(const CTextElement& other)
{
    if (other.GetType() != GetType())
        return 0;
    m_nFlags = other.m_nFlags;
    return 1;
}

void CTextElement::WriteBase(CRecordWriter& w) const
{
    w.WriteU16(m_nType);
    w.WriteU16(m_nFlags);
}

int CTextElement::ReadBase(CRecordReader& r)
{
    quint16 type = 0, flags = 0;
    if (!r.ReadU16(type) || !r.ReadU16(flags) || type != m_nType)
        return 0;
    m_nFlags = flags;
    return 1;
}

int CTextElement::Write(CRecordWriter& w) const
{
    WriteBase(w);
    return 1;
}

int CTextElement::Read(CRecordReader& r)
{
    return ReadBase(r);
}

int CTextElementStr::Write(CRecordWriter& w) const
{
    WriteBase(w);
    w.WriteString(m_strText);
    return 1;
}

int CTextElementStr::Read(CRecordReader& r)
{
    const quint16 flags = GetFlags();
    QString text;
    if (!ReadBase(r) || !r.ReadString(text, 1 << 20)) {
        SetFlags(flags);
        return 0;
    }
    m_strText = text;
    return 1;
}

CVarText* gf_GetVarText(CEntity* ent)
{
    if (auto* t = dynamic_cast<CEntText*>(ent))
        return t->GetVarText();
    if (auto* t = dynamic_cast<CEntSuperText*>(ent))
        return t->GetVarText();
    return dynamic_cast<CVarText*>(ent);
}

const CVarText* gf_GetVarText(const CEntity* ent)
{
    if (auto* t = dynamic_cast<const CEntText*>(ent))
        return t->GetVarText();
    if (auto* t = dynamic_cast<const CEntSuperText*>(ent))
        return t->GetVarText();
    return dynamic_cast<const CVarText*>(ent);
}
