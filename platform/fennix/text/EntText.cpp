#include "platform/fennix/text/EntText.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/TextElementIo.h"
#include "platform/gometa/SectLine2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

[[maybe_unused]] const int s_regText = CEntityFactory::Register(ENT_TEXT, []() -> CEntity* { return new CEntText(ENT_TEXT); });
[[maybe_unused]] const int s_regCircle =
    CEntityFactory::Register(ENT_CIRCLETEXT, []() -> CEntity* { return new CEntText(ENT_CIRCLETEXT); });
[[maybe_unused]] const int s_regPath =
    CEntityFactory::Register(ENT_PATHTEXT, []() -> CEntity* { return new CEntText(ENT_PATHTEXT); });


} // namespace

CEntText::CEntText(int type)
    : m_nTextType(type == ENT_CIRCLETEXT || type == ENT_PATHTEXT ? type : ENT_TEXT)
{
}

CEntText::CEntText(const CEntText& o)
    : CEntSuperText(o), CTextVarFields(o),
      m_nTextType(o.m_nTextType), m_strError(o.m_strError), m_strMessage(o.m_strMessage)
{
}

CEntText& CEntText::operator=(const CEntText& o)
{
    if (this == &o)
        return *this;
    CEntSuperText::operator=(o);
    CTextVarFields::operator=(o);
    m_nTextType = o.m_nTextType;
    m_strError = o.m_strError;
    m_strMessage = o.m_strMessage;
    return *this;
}

int CEntText::RebuildAllStrCurve(int flags, int reserved)
{
    if (m_nTextType == ENT_CIRCLETEXT) {
        std::unique_ptr<CSectChain> circle = MakeCirclePath(m_ptPos, m_dCircleDiameter, m_dBaseAngle, m_nAlign, false);
        if (!circle)
            return 0;
        SetPath(circle.get());
        m_bCirclePath = 1;
    } else if (m_nTextType == ENT_TEXT) {
        SetPath(nullptr);
    }
    if (!HasSerialArray())
        return CEntSuperText::RebuildAllStrCurve(flags, reserved);
    // Each copy of a serial array is laid out with its own value and moved to its place.
    const QStringList texts = GetSerialArrayTexts();
    const std::vector<Pt2d> offsets = GetSerialArrayOffsets();
    const QString first = m_strText;
    std::vector<std::unique_ptr<CEntity>> copies;
    int made = 0;
    for (int k = 0; k < texts.size() && size_t(k) < offsets.size(); ++k) {
        m_strText = texts[k];
        const int r = CEntSuperText::RebuildAllStrCurve(flags, reserved);
        if (r <= 0)
            break;
        made += r;
        const CEntity* g = GetFirstCopyGroup();
        for (; g; g = g->GetNext()) {
            std::unique_ptr<CEntity> copy(g->GetTreeCopy());
            if (offsets[size_t(k)].x != 0.0 || offsets[size_t(k)].y != 0.0)
                copy->Transform(CMatrix2d().Move(offsets[size_t(k)].x, offsets[size_t(k)].y));
            copies.push_back(std::move(copy));
        }
    }
    m_strText = first;
    if (copies.empty() || made <= 0)
        return CEntSuperText::RebuildAllStrCurve(flags, reserved);
    InstallCopies(std::move(copies));
    return made;
}

int CEntText::WriteOwn(CRecordWriter& w) const
{
    if (!std::isfinite(m_dCircleDiameter) || !std::isfinite(m_dBaseAngle) || !CEntSuperText::WriteOwn(w))
        return 0;
    w.WriteDouble(m_dCircleDiameter);
    w.WriteDouble(m_dBaseAngle);
    const CTextVarFields& v = *this;
    w.WriteI32(1);
    for (int i : {v.m_bVarText, v.m_nVarKind, v.m_nPromptMode, v.m_nDateOffsetKind, v.m_nDateOffset,
                  v.m_nSnIncrement, v.m_nSnMarksPer, v.m_nSnMarkCount, v.m_nSnFlag, v.m_nSnMode, int(v.m_wSnArray),
                  v.m_nSnCountX, v.m_nSnCountY, v.m_nListKind, v.m_nLineNo, v.m_nFileFlag, v.m_bExport,
                  v.m_bExportTime, v.m_bCheckMarked, v.m_dateCode.m_nFlag})
        w.WriteI32(i);
    w.WriteDouble(std::isfinite(v.m_dSnIncX) ? v.m_dSnIncX : 0.0);
    w.WriteDouble(std::isfinite(v.m_dSnIncY) ? v.m_dSnIncY : 0.0);
    for (const QString* s : {&v.m_strPrompt, &v.m_strSnStart, &v.m_strSnCur, &v.m_strSnLimit, &v.m_strSnPrefix,
                             &v.m_strSnSuffix, &v.m_strFileName, &v.m_strFieldName, &v.m_strExportFile,
                             &v.m_dateCode.m_strName, &v.m_dateCode.m_strFormat, &v.m_dateCode.m_strAM,
                             &v.m_dateCode.m_strPM})
        w.WriteString(*s);
    for (const QString& s : v.m_strSnFilter)
        w.WriteString(s);
    for (const QString& s : v.m_dateCode.m_strNum)
        w.WriteString(s);
    return 1;
}

int CEntText::ReadOwn(CRecordReader& r)
{
    double d = 0.0, a = 0.0;
    if (!CEntSuperText::ReadOwn(r) || !r.ReadDouble(d) || !r.ReadDouble(a) || !std::isfinite(d) || !std::isfinite(a))
        return 0;
    m_dCircleDiameter = d;
    m_dBaseAngle = a;
    // Texts written before variable texts end here.
    if (r.IsAtEnd())
        return 1;
    qint32 version = 0;
    if (!r.ReadI32(version) || version != 1)
        return 0;
    CTextVarFields v;
    qint32 n[20] = {};
    for (qint32& i : n)
        if (!r.ReadI32(i))
            return 0;
    int* ints[] = {&v.m_bVarText, &v.m_nVarKind, &v.m_nPromptMode, &v.m_nDateOffsetKind, &v.m_nDateOffset,
                   &v.m_nSnIncrement, &v.m_nSnMarksPer, &v.m_nSnMarkCount, &v.m_nSnFlag, &v.m_nSnMode, nullptr,
                   &v.m_nSnCountX, &v.m_nSnCountY, &v.m_nListKind, &v.m_nLineNo, &v.m_nFileFlag, &v.m_bExport,
                   &v.m_bExportTime, &v.m_bCheckMarked, &v.m_dateCode.m_nFlag};
    for (int k = 0; k < 20; ++k)
        if (ints[k])
            *ints[k] = n[k];
    v.m_wSnArray = quint16(n[10]);
    if (!r.ReadDouble(v.m_dSnIncX) || !r.ReadDouble(v.m_dSnIncY) || !std::isfinite(v.m_dSnIncX)
        || !std::isfinite(v.m_dSnIncY))
        return 0;
    for (QString* s : {&v.m_strPrompt, &v.m_strSnStart, &v.m_strSnCur, &v.m_strSnLimit, &v.m_strSnPrefix,
                       &v.m_strSnSuffix, &v.m_strFileName, &v.m_strFieldName, &v.m_strExportFile,
                       &v.m_dateCode.m_strName, &v.m_dateCode.m_strFormat, &v.m_dateCode.m_strAM,
                       &v.m_dateCode.m_strPM})
        if (!r.ReadString(*s))
            return 0;
    for (QString& s : v.m_strSnFilter)
        if (!r.ReadString(s))
            return 0;
    for (QString& s : v.m_dateCode.m_strNum)
        if (!r.ReadString(s))
            return 0;
    if (v.m_nVarKind < VARTEXT_KEYBOARD || v.m_nVarKind > VARTEXT_DYNFILE)
        v.m_nVarKind = VARTEXT_SERIAL;
    // A line past the editor's million is one that marking reached: it is kept as it is.
    if (v.m_nSnMarksPer < 1 || v.m_nSnMarksPer > SN_MAX_MARKSPER || !textelem::IsLineIndex(v.m_nLineNo))
        return 0;
    static_cast<CTextVarFields&>(*this) = v;
    return 1;
}
