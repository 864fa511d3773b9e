#include "platform/fennix/text/VarText.h"

#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/records/TextHelpers.h"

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

void gf_ForEachMarkedText(CEntity* ent, const std::function<void(CEntity*, CVarText*)>& fn)
{
    if (!ent || ent->IsHide())
        return;
    if (CVarText* vt = gf_GetVarText(ent)) {
        fn(ent, vt);
        return;
    }
    for (CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        gf_ForEachMarkedText(c, fn);
}

void gf_ForEachVarText(CEntity* ent, const std::function<void(CEntity*, CVarText*)>& fn)
{
    gf_ForEachMarkedText(ent, [&fn](CEntity* t, CVarText* vt) {
        if (vt->IsVariableText())
            fn(t, vt);
    });
}

std::vector<CEntity*> gf_GetVarTexts(CEntity* ent)
{
    std::vector<CEntity*> out;
    gf_ForEachVarText(ent, [&out](CEntity* t, CVarText*) { out.push_back(t); });
    return out;
}

QString gf_TextLabel(const CEntity* text)
{
    if (!text)
        return QString();
    if (!text->GetName().isEmpty())
        return QStringLiteral("\"%1\"").arg(text->GetName());
    const auto* st = dynamic_cast<const CEntSuperText*>(text);
    const CFontMgr* fonts = gf_GetFontMgr();
    QString kind;
    if (st && fonts && fonts->IsBarCodeFont(st->m_font.m_nFontID))
        kind = gf_Str(QStringLiteral("BARCODE"), QStringLiteral("Barcode"));
    else if ((text->GetType() & 0xffff) == ENT_CIRCLETEXT)
        kind = gf_Str(QStringLiteral("CIRCLETEXT"), QStringLiteral("CircleText"));
    else if ((text->GetType() & 0xffff) == ENT_PATHTEXT)
        kind = gf_Str(QStringLiteral("PATHTEXT"), QStringLiteral("PathText"));
    else
        kind = gf_Str(QStringLiteral("TEXT"), QStringLiteral("Text"));
    const Box2d box = text->GetBox();
    if (box.IsEmpty())
        return kind;
    return gf_Str(QStringLiteral("RUNVALUES_PLACE"), QStringLiteral("%1 at %2, %3"))
        .arg(kind, gf_GetFloatStr(box.x1, 3), gf_GetFloatStr(box.y1, 3));
}
