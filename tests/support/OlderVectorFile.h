#pragma once

// A vector file's own fields as documents wrote them before the painted elements were kept: the
// painted area as loops in place, after the key of the curves it was made from (the count and
// sums of their distinct nodes and handles).

#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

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
