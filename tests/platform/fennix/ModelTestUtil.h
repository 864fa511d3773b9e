#pragma once

// Small builders and a recording entity window shared by the model tests.

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/gometa/SectLine2d.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

// A closed rectangle outline as a curve.
inline CEntCurve2d* MakeRect(double x1, double y1, double x2, double y2, int pen = 0)
{
    const Pt2d pts[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    auto* e = new CEntCurve2d(pts, 5);
    e->m_chain.SetCloseFlag(1);
    e->SetPen(pen);
    e->UpdateBox();
    return e;
}

// doc (the registered document) saved to path, emptied and opened again from the file; what
// the open left out in notes when given.
inline void SaveAndReopen(CFennix& doc, const QString& path, QStringList* notes = nullptr)
{
    ASSERT_EQ(SaveTlxFile(path, "a", "d", "c", 0), TLXF_OK);
    doc.DestoryAll();
    QString author, date, comment;
    ASSERT_EQ(OpenTlxFile(path, author, date, comment, notes), TLXF_OK);
}

// The area of clean loops (outers counter-clockwise, holes clockwise).
inline double LoopsArea(const std::vector<std::vector<Pt2d>>& loops)
{
    double twice = 0;
    for (const auto& loop : loops)
        for (size_t k = 0; k < loop.size(); ++k) {
            const Pt2d& a = loop[k];
            const Pt2d& b = loop[(k + 1) % loop.size()];
            twice += a.x * b.y - b.x * a.y;
        }
    return 0.5 * twice;
}

inline CEntCurve2d* MakeLine(const Pt2d& a, const Pt2d& b)
{
    auto* e = new CEntCurve2d(a, b);
    e->UpdateBox();
    return e;
}

struct EntMsg
{
    int msg;
    quintptr w, l;
    bool operator==(const EntMsg& o) const { return msg == o.msg && w == o.w && l == o.l; }
};

inline std::ostream& operator<<(std::ostream& os, const EntMsg& m)
{
    return os << "{0x" << std::hex << m.msg << std::dec << ", " << m.w << ", " << m.l << "}";
}

class CRecordingWnd : public CEntityWnd
{
public:
    CRecordingWnd() { gf_AddEntityWnd(this); }
    ~CRecordingWnd() override { gf_RemoveEntityWnd(this); }
    void OnEntityMessage(int msg, quintptr w, quintptr l) override { msgs.push_back({msg, w, l}); }
    std::vector<EntMsg> msgs;
};

inline bool SameBox(const Box2d& a, const Box2d& b, double tol = 1e-9)
{
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty();
    return std::fabs(a.x1 - b.x1) <= tol && std::fabs(a.y1 - b.y1) <= tol &&
           std::fabs(a.x2 - b.x2) <= tol && std::fabs(a.y2 - b.y2) <= tol;
}
