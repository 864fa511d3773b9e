#include "platform/fennix/text/VarText.h"

#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/TextIdentity.h"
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

namespace {

// to takes from's running values, of the same kind of element.
void TakeElementRunning(CTextElement& to, const CTextElement& from)
{
    if (to.GetType() != from.GetType())
        return;
    if (auto* s = dynamic_cast<CTextElementSerialNo*>(&to)) {
        const auto& f = static_cast<const CTextElementSerialNo&>(from);
        s->m_strCur = f.m_strCur;
        s->m_nCurMarkCount = f.m_nCurMarkCount;
        s->m_tSaveTime = f.m_tSaveTime;
        for (int i = 0; i < 3; ++i)
            s->m_resets[i].m_tTime = f.m_resets[i].m_tTime;
        s->m_stepMemory = SerialStepMemory();
    } else if (auto* l = dynamic_cast<CTextElementFile*>(&to)) {
        l->m_nCurLine = static_cast<const CTextElementFile&>(from).m_nCurLine;
    } else if (auto* q = dynamic_cast<CTextElementSql*>(&to)) {
        q->m_nLineIndex = static_cast<const CTextElementSql&>(from).m_nLineIndex;
        q->m_strText = static_cast<const CTextElementSql&>(from).m_strText;
    } else if (auto* k = dynamic_cast<CTextElementKeyboard*>(&to)) {
        k->m_strText = static_cast<const CTextElementKeyboard&>(from).m_strText;
    } else if (auto* c = dynamic_cast<CTextElementCom*>(&to)) {
        c->m_strText = static_cast<const CTextElementCom&>(from).m_strText;
        c->m_tLastRead = static_cast<const CTextElementCom&>(from).m_tLastRead;
    } else if (auto* t = dynamic_cast<CTextElementTcp*>(&to)) {
        t->m_strText = static_cast<const CTextElementTcp&>(from).m_strText;
    }
}

void WriteInts(CRecordWriter& w, std::initializer_list<int> values)
{
    for (int v : values)
        w.WriteI32(v);
}

void WriteStrings(CRecordWriter& w, std::initializer_list<const QString*> values)
{
    for (const QString* s : values)
        w.WriteString(*s);
}

} // namespace

QByteArray gf_TextIdentity(const CEntity* text)
{
    const CVarText* vt = gf_GetVarText(text);
    if (!vt)
        return QByteArray();
    CRecordWriter w;
    WriteInts(w, {text->GetType(), vt->GetArrayColumns(), vt->GetArrayRows()});
    if (const auto* t = dynamic_cast<const CEntText*>(text)) {
        WriteInts(w, {t->m_bVarText, t->m_nVarKind, t->m_nPromptMode, t->m_nDateOffsetKind, t->m_nDateOffset,
                      t->m_nSnIncrement, t->m_nSnMarksPer, t->m_nSnFlag, t->m_nSnMode, t->m_wSnArray,
                      t->m_nSnCountX, t->m_nSnCountY, t->m_nListKind, t->m_nFileFlag, t->m_bExport,
                      t->m_bExportTime, t->m_bCheckMarked});
        WriteStrings(w, {&t->m_strPrompt, &t->m_strSnStart, &t->m_strSnLimit, &t->m_strSnPrefix,
                         &t->m_strSnSuffix, &t->m_strFileName, &t->m_strFieldName, &t->m_strExportFile});
        for (const QString& f : t->m_strSnFilter)
            w.WriteString(f);
    } else if (const auto* st = dynamic_cast<const CEntSuperText*>(text)) {
        WriteInts(w, {st->m_bVarElements, st->m_nExportFlag, int(st->m_elements.size())});
        w.WriteString(st->m_strExportPath);
        for (const auto& e : st->m_elements) {
            if (!e) {
                w.WriteI32(0);
                continue;
            }
            // Written as it would stand before any run.
            const std::unique_ptr<CTextElement> copy = e->GetCopy();
            if (const std::unique_ptr<CTextElement> fresh = DynamicCreateTextElement(e->GetType()))
                TakeElementRunning(*copy, *fresh);
            copy->Write(w);
        }
    }
    return w.GetData();
}

bool gf_TakeRunningValues(CEntity* text, const CEntity* from)
{
    const QByteArray identity = gf_TextIdentity(text);
    if (identity.isEmpty() || identity != gf_TextIdentity(from))
        return false;
    if (auto* t = dynamic_cast<CEntText*>(text)) {
        const auto* f = static_cast<const CEntText*>(from);
        t->m_strSnCur = f->m_strSnCur;
        t->m_nSnMarkCount = f->m_nSnMarkCount;
        t->m_nLineNo = f->m_nLineNo;
        t->m_snStepMemory = SerialStepMemory();
    } else if (auto* st = dynamic_cast<CEntSuperText*>(text)) {
        const auto* f = static_cast<const CEntSuperText*>(from);
        for (size_t i = 0; i < st->m_elements.size(); ++i)
            if (st->m_elements[i] && f->m_elements[i])
                TakeElementRunning(*st->m_elements[i], *f->m_elements[i]);
    }
    return true;
}
