#include "properties/SuperTextElements.h"

#include "properties/PosSizeFields.h"

#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <algorithm>

namespace {

struct ElemPrefix
{
    int kind;
    const char* prefix;
};
const ElemPrefix ELEM_PREFIXES[] = {
    {TEXTELEM_FIXED, "Text:"},  {TEXTELEM_SERIAL, "SN:"},   {TEXTELEM_DATE, "DATE:"},
    {TEXTELEM_TIME, "TIME:"},   {TEXTELEM_TCP, "TCP\\IP:"}, {TEXTELEM_COMPORT, "SerialCom:"},
    {TEXTELEM_FILE, "File:"},   {TEXTELEM_KEYBOARD, "KB:"}, {TEXTELEM_SQL, "SQL:"},
};

} // namespace

QString CSuperTextElements::Caption(const CTextElement& e)
{
    // A file or database row names its source, not the value it gives now.
    for (const ElemPrefix& p : ELEM_PREFIXES) {
        if (p.kind != e.GetType())
            continue;
        QString what = e.GetStr(0, 0);
        if (const auto* file = dynamic_cast<const CTextElementFile*>(&e))
            what = file->m_strPath;
        else if (const auto* sql = dynamic_cast<const CTextElementSql*>(&e))
            what = sql->m_strCmd;
        return QString::fromLatin1(p.prefix) + what;
    }
    return QString();
}

QStringList CSuperTextElements::Rows(const CEntSuperText& t)
{
    QStringList rows;
    m_rowElem.clear();
    for (int i = 0; i < int(t.m_elements.size()); ++i) {
        const CTextElement* e = t.m_elements[size_t(i)].get();
        const QString caption = e ? Caption(*e) : QString();
        if (caption.isNull())
            continue;
        rows << caption;
        m_rowElem.push_back(i);
    }
    return rows;
}

int CSuperTextElements::ElementOfRow(int row) const
{
    return row >= 0 && row < int(m_rowElem.size()) ? m_rowElem[size_t(row)] : -1;
}

CEntSuperText* CSuperTextElements::Picked()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() != 1)
        return nullptr;
    CEntity* e = dm->GetPickHead();
    return e && e->GetType() == ENT_SUPERTEXT ? static_cast<CEntSuperText*>(e) : nullptr;
}

CSuperTextElements::Array CSuperTextElements::ArrayOf(const CEntSuperText& t)
{
    Array a;
    a.countX = t.m_nArrayCntX;
    a.countY = t.m_nArrayCntY;
    a.distX = t.m_dArrayDistX;
    a.distY = t.m_dArrayDistY;
    a.first = (t.m_nTextArray & TEXTARRAY_ON) ? 1 : 0;
    a.second = (t.m_nTextArray & TEXTARRAY_SECOND) ? 1 : 0;
    return a;
}

template <class F>
bool CSuperTextElements::Change(const Frame& f, F change)
{
    CFennix* dm = gf_GetFennix();
    CEntSuperText* text = Picked();
    if (!dm || !text)
        return false;
    std::unique_ptr<CEntSuperText> clone(static_cast<CEntSuperText*>(text->GetTreeCopy()));
    if (!clone)
        return false;
    clone->m_bVarElements = f.varText;
    clone->m_nSpaceMode = std::clamp(f.spaceMode, 0, 2);
    if (!change(*clone))
        return false;
    return Commit(text, std::move(clone)) != text;
}

CEntSuperText* CSuperTextElements::Commit(CEntSuperText* text, std::unique_ptr<CEntSuperText> clone)
{
    CFennix* dm = gf_GetFennix();
    if (!dm || !text || !clone)
        return text;
    Box2d box = dm->GetArrayBox();
    CEntSuperText* placed = text;
    {
        CApplyStep step(dm, gf_Str("TEXT", "TEXT"));
        clone->RebuildAllStrCurve(0, 0);
        clone->UpdateBox(UPDATEBOX_SELF);
        text->Pick(0);
        if (text->UD_Replace(clone.get()))
            placed = clone.release();
        placed->Pick(0);
        dm->PickEntity(placed, 1);
    }
    box += placed->GetArrayBox();
    ShowAfterApply(box);
    return placed;
}

bool CSuperTextElements::Add(std::unique_ptr<CTextElement> e, const Frame& f)
{
    if (!e)
        return false;
    return Change(f, [&e](CEntSuperText& clone) {
        clone.m_elements.push_back(std::move(e));
        return true;
    });
}

bool CSuperTextElements::Delete(int row, const Frame& f)
{
    const int index = ElementOfRow(row);
    return index >= 0 && Change(f, [index](CEntSuperText& clone) {
        if (index >= int(clone.m_elements.size()))
            return false;
        clone.m_elements.erase(clone.m_elements.begin() + index);
        return true;
    });
}

bool CSuperTextElements::Swap(int rowA, int rowB, const Frame& f)
{
    const int a = ElementOfRow(rowA), b = ElementOfRow(rowB);
    return a >= 0 && b >= 0 && Change(f, [a, b](CEntSuperText& clone) {
        if (std::max(a, b) >= int(clone.m_elements.size()))
            return false;
        std::swap(clone.m_elements[size_t(a)], clone.m_elements[size_t(b)]);
        return true;
    });
}

bool CSuperTextElements::MoveUp(int row, const Frame& f)
{
    return row >= 1 && Swap(row - 1, row, f);
}

bool CSuperTextElements::MoveDown(int row, const Frame& f)
{
    return row >= 0 && row < RowCount() - 1 && Swap(row, row + 1, f);
}

bool CSuperTextElements::Replace(int row, std::unique_ptr<CTextElement> e, const Frame& f)
{
    const int index = ElementOfRow(row);
    return e && index >= 0 && Change(f, [index, &e](CEntSuperText& clone) {
        if (index >= int(clone.m_elements.size()))
            return false;
        clone.m_elements[size_t(index)] = std::move(e);
        return true;
    });
}

bool CSuperTextElements::SetArray(const Array& a, const Frame& f)
{
    return Change(f, [&a](CEntSuperText& clone) {
        clone.m_nArrayCntX = a.countX;
        clone.m_nArrayCntY = a.countY;
        clone.m_dArrayDistX = a.distX;
        clone.m_dArrayDistY = a.distY;
        clone.m_nArrayFlag = 0;
        clone.m_nTextArray = (clone.m_nTextArray & ~(TEXTARRAY_ON | TEXTARRAY_SECOND))
            | (a.first ? TEXTARRAY_ON : 0) | (a.second ? TEXTARRAY_SECOND : 0);
        clone.m_arrayCopyMats.clear();
        return true;
    });
}
