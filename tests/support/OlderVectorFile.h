#pragma once

// A vector file's own fields as documents wrote them before the painted elements were kept: the
// painted area as loops in place, after the key of the curves it was made from (the count and
// sums of their distinct nodes and handles).

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QString>

#include <vector>

inline void WriteOlderVectorFile(CRecordWriter& w, const QString& name, unsigned flag, const CMatrix2d& place,
                                 const double (&key)[3], const std::vector<std::vector<Pt2d>>& loops)
{
    w.WriteString(name);
    w.WriteU32(flag);
    for (double v : {0.0, 0.0})   // fixed width and height
        w.WriteDouble(v);
    w.WriteI32(0);   // datum
    w.WriteI32(0);   // fixed coordinate off
    for (double v : {0.0, 0.0})
        w.WriteDouble(v);
    w.WriteMatrix(place);
    w.WriteU8(1);
    for (double v : key)
        w.WriteDouble(v);
    w.WriteU32(quint32(loops.size()));
    for (const auto& loop : loops) {
        w.WriteU32(quint32(loop.size()));
        for (const Pt2d& p : loop)
            w.WritePt(p);
    }
}

// A vector file's own fields as documents wrote them before each painted element's outline knew
// the curve that draws it: those written now, less that record (the last, tag 3).
inline QByteArray WithoutOutlineCurves(const QByteArray& own)
{
    CRecordReader r(own);
    QString name;
    quint32 u = 0;
    qint32 i = 0;
    quint8 b = 0;
    double d = 0;
    CMatrix2d m;
    r.ReadString(name, 4096);
    r.ReadU32(u);
    for (int k = 0; k < 2; ++k)
        r.ReadDouble(d);
    for (int k = 0; k < 2; ++k)
        r.ReadI32(i);
    for (int k = 0; k < 2; ++k)
        r.ReadDouble(d);
    r.ReadMatrix(m);
    r.ReadU8(b);
    for (int k = 0; k < 3; ++k)
        r.ReadDouble(d);
    r.ReadU32(u);   // no loops
    QByteArray out = own.left(own.size() - r.GetRemain());
    while (!r.IsAtEnd()) {
        const qint64 at = own.size() - r.GetRemain();
        quint32 tag = 0;
        CRecordReader body;
        if (!r.ReadRecord(tag, body))
            break;
        if (tag != 3)
            out += own.mid(at, own.size() - r.GetRemain() - at);
    }
    return out;
}

// A vector file as documents kept it before each element outline knew the curve that draws it.
class OutlinesOfUnknownCurves : public CEntVectorFile
{
public:
    explicit OutlinesOfUnknownCurves(const CEntVectorFile& file) : CEntVectorFile(file)
    {
        for (const CEntity* k = file.GetChildHead(); k; k = k->GetNext())
            k->GetTreeCopy()->InsertToChildTail(this);
    }
    int WriteOwn(CRecordWriter& w) const override
    {
        CRecordWriter own;
        if (CEntVectorFile::WriteOwn(own) != 1)
            return 0;
        const QByteArray data = WithoutOutlineCurves(own.GetData());
        w.WriteBytes(data.constData(), data.size());
        return 1;
    }
};
