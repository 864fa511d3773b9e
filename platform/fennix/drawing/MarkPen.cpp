#include "platform/fennix/drawing/MarkPen.h"

#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

namespace {

// Sub-records of a pen record (stored in files: never renumber).
constexpr quint32 PEN_NAME = 1;
constexpr quint32 PEN_COLOR = 2;
constexpr quint32 PEN_MARK = 3;
constexpr quint32 PEN_USEDEFAULT = 4;
constexpr quint32 PEN_SECONDFLAG = 5;

int readFlag(CRecordReader& rec, int& out)
{
    qint32 v = 0;
    if (!rec.ReadI32(v) || !rec.IsAtEnd())
        return 0;
    out = v ? 1 : 0;
    return 1;
}

} // namespace

CMarkPen::CMarkPen(int index) : m_nColor(CPenBox::GetDefaultColor(index)), m_param(MarkParam::InCfgUnit())
{
}

void CMarkPen::SetParam(const MarkParam& param)
{
    m_param = param;
    m_param.m_strName = MarkParam::CutName(param.m_strName);
}

int CMarkPen::Write(CRecordWriter& w) const
{
    const int open = w.GetOpenCount();
    w.BeginRecord(RECORD_TAG);
    w.BeginRecord(PEN_NAME);
    w.WriteString(MarkParam::CutName(m_strName));
    w.EndRecord();
    w.BeginRecord(PEN_COLOR);
    w.WriteU32(m_nColor);
    w.EndRecord();
    w.BeginRecord(PEN_MARK);
    w.WriteI32(m_nMark);
    w.EndRecord();
    w.BeginRecord(PEN_USEDEFAULT);
    w.WriteI32(m_nUseDefault);
    w.EndRecord();
    w.BeginRecord(PEN_SECONDFLAG);
    w.WriteI32(m_nSecondFlag);
    w.EndRecord();
    int ok = m_param.Write(w);
    w.EndRecord();
    return ok && w.GetOpenCount() == open ? 1 : 0;
}

int CMarkPen::Read(CRecordReader& body, int index)
{
    CMarkPen pen(index);
    while (!body.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader rec;
        if (!body.ReadRecord(tag, rec))
            return 0;
        int ok = 1;
        switch (tag) {
        case PEN_NAME:
            ok = rec.ReadString(pen.m_strName, qint64(MarkParam::NAME_LEN_MAX) * 3) && rec.IsAtEnd() &&
                 pen.m_strName.size() <= MarkParam::NAME_LEN_MAX;
            break;
        case PEN_COLOR:
            ok = rec.ReadU32(pen.m_nColor) && rec.IsAtEnd();
            break;
        case PEN_MARK:
            ok = readFlag(rec, pen.m_nMark);
            break;
        case PEN_USEDEFAULT:
            ok = readFlag(rec, pen.m_nUseDefault);
            break;
        case PEN_SECONDFLAG:
            ok = readFlag(rec, pen.m_nSecondFlag);
            break;
        case MarkParam::RECORD_TAG:
            ok = pen.m_param.Read(rec);
            break;
        default:
            break;   // written by a newer version
        }
        if (!ok)
            return 0;
    }
    *this = pen;
    return 1;
}
