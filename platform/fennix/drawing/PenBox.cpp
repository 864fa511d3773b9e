#include "platform/fennix/drawing/PenBox.h"

#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <QColor>
#include <memory>

namespace {

// The first eight pens (the panel's colour buttons) get distinct plain colours.
constexpr unsigned int FIRST_COLORS[8] = {0xff000000, 0xff0000ff, 0xffff0000, 0xff00a000,
                                          0xffa000a0, 0xff00a0a0, 0xffa0a000, 0xff808080};

} // namespace

CPenBox::CPenBox()
{
    CreateDefaultPens();
}

void CPenBox::CreateDefaultPens()
{
    for (int i = 0; i < PEN_COUNT; ++i)
        m_pens[i] = CMarkPen(i);
}

unsigned int CPenBox::GetDefaultColor(int index)
{
    if (index < 0 || index >= PEN_COUNT)
        index = 0;
    if (index < 8)
        return FIRST_COLORS[index];
    return QColor::fromHsv((index * 47) % 360, 200, 200).rgba();
}

CMarkPen* CPenBox::GetPen(int index)
{
    return index >= 0 && index < PEN_COUNT ? &m_pens[index] : nullptr;
}

const CMarkPen* CPenBox::GetPen(int index) const
{
    return index >= 0 && index < PEN_COUNT ? &m_pens[index] : nullptr;
}

unsigned int CPenBox::GetColor(int index) const
{
    const CMarkPen* p = GetPen(index);
    return p ? p->GetColor() : 0xff000000;
}

int CPenBox::SetColor(int index, unsigned int color)
{
    CMarkPen* p = GetPen(index);
    if (!p)
        return 0;
    p->SetColor(color);
    return 1;
}

int CPenBox::IsMark(int index) const
{
    const CMarkPen* p = GetPen(index);
    return p ? p->IsMark() : 0;
}

int CPenBox::SetMark(int index, int mark)
{
    CMarkPen* p = GetPen(index);
    if (!p)
        return 0;
    p->SetMark(mark);
    return 1;
}

QString CPenBox::GetName(int index) const
{
    const CMarkPen* p = GetPen(index);
    return p ? p->GetName() : QString();
}

int CPenBox::SetName(int index, const QString& name)
{
    CMarkPen* p = GetPen(index);
    if (!p)
        return 0;
    p->SetName(name);
    return 1;
}

int CPenBox::Write(CRecordWriter& w) const
{
    const int open = w.GetOpenCount();
    w.BeginRecord(RECORD_TAG);
    int ok = 1;
    for (const CMarkPen& p : m_pens)
        ok = ok && p.Write(w);
    while (w.GetOpenCount() > open)
        w.EndRecord();
    return ok;
}

int CPenBox::Read(CRecordReader& r)
{
    // Pens are read in order; build the whole box aside so damage changes nothing.
    auto box = std::make_unique<CPenBox>();   // large: not on the stack
    int n = 0;
    while (!r.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader rec;
        if (!r.ReadRecord(tag, rec))
            return 0;
        if (tag != CMarkPen::RECORD_TAG)
            continue;   // written by a newer version
        if (n >= PEN_COUNT || !box->m_pens[n].Read(rec, n))
            return 0;
        ++n;
    }
    if (n != PEN_COUNT)
        return 0;   // a cut record
    *this = *box;
    return 1;
}
