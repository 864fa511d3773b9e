#include "platform/fennix/model/EntCurve2d.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"

#include <algorithm>
#include <cmath>
#include <memory>

REGISTER_ENTITY_KIND(CEntCurve2d, ENT_CURVE)

CEntCurve2d::CEntCurve2d(const Pt2d& a, const Pt2d& b)
{
    m_chain.AddSectToTail(new CSectLine2d(a, b));
    UpdateBox();
}

CEntCurve2d::CEntCurve2d(const Pt2d* pts, int count)
{
    if (pts && count > 0) {
        if (count == 1)
            m_chain.AddSectToTail(new CSectPoint2d(pts[0]));
        else
            m_chain.AddSectToTail(new CSectLine2d(count, pts));
    }
    UpdateBox();
}

bool CEntCurve2d::CanTransform(const CMatrix2d& m) const
{
    if (!IsMatrixInRange(m))
        return false;
    // The curve lies in its box, so the image of the box's corners bounds the image of the
    // curve. The sections' boxes, not the chain's cached one, which may be stale.
    Box2d b;
    for (const CSectObject* s = m_chain.GetSectHead(); s; s = s->GetNext())
        b += s->GetBox();
    if (!b.IsEmpty())
        for (const Pt2d& p : {Pt2d(b.x1, b.y1), Pt2d(b.x2, b.y1), Pt2d(b.x1, b.y2), Pt2d(b.x2, b.y2)})
            if (!IsPtInRange(p * m))
                return false;
    return CEntity::CanTransform(m);
}

int CEntCurve2d::Transform(const CMatrix2d& m, int kind)
{
    // Check before touching the chain, so a refused matrix leaves everything as it was.
    if (!CanTransform(m))
        return 0;
    m_chain.Transform(m, kind);
    return CEntity::Transform(m, kind);
}

int CEntCurve2d::WriteOwn(CRecordWriter& w) const
{
    return WriteChain(w, m_chain);
}

int CEntCurve2d::ReadOwn(CRecordReader& r)
{
    return ReadChain(r, m_chain);
}

int CEntCurve2d::WriteChain(CRecordWriter& w, const CSectChain& chain, double range)
{
    if (!IsChainWithin(chain, range))
        return 0;
    // Polylines and beziers are their points; arcs and circles their centre, radius and angles.
    auto writePts = [&w](const auto* l) {
        w.WriteU32(quint32(l->GetPtCount()));
        for (int i = 0; i < l->GetPtCount(); ++i)
            w.WritePt(l->GetPtArray()[i]);
    };
    auto writeArc = [&w](const auto* a) {
        w.WritePt(a->GetCentre());
        w.WriteDouble(a->GetRadius());
        w.WriteDouble(a->GetStartAngle());
        w.WriteDouble(a->GetEndAngle());
    };
    w.WriteI32(chain.IsClosed());
    for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        w.BeginRecord(quint32(s->GetType()));
        const int nodes = s->GetNodeCount();
        w.WriteU32(quint32(nodes));
        for (int k = 0; k < nodes; ++k)
            w.WriteU8(s->GetNodeFlag(k));
        switch (s->GetType()) {
        case SECT_POINT:
            w.WritePt(s->GetNode(0));
            break;
        case SECT_POLYLINE:
            writePts(static_cast<const CSectLine2d*>(s));
            break;
        case SECT_BEZIER:
            writePts(static_cast<const CSectBezier2d*>(s));
            break;
        case SECT_ARC:
            writeArc(static_cast<const CSectArc2d*>(s));
            break;
        case SECT_CIRCLE:
            writeArc(static_cast<const CSectCircle2d*>(s));
            break;
        case SECT_ELLIPSE: {
            const auto* e = static_cast<const CSectEllipse2d*>(s);
            w.WritePt(e->GetCentre());
            w.WritePt(e->GetAxisU());
            w.WritePt(e->GetAxisV());
            w.WriteDouble(e->GetStartParam());
            w.WriteDouble(e->GetEndParam());
            break;
        }
        default:
            break;
        }
        w.EndRecord();
    }
    return 1;
}

namespace {

int ReadPts(CRecordReader& r, std::vector<Pt2d>& pts)
{
    quint32 n;
    if (!r.ReadU32(n) || qint64(n) * 16 > r.GetRemain())
        return 0;
    pts.resize(n);
    for (quint32 i = 0; i < n; ++i)
        if (!r.ReadPt(pts[i]))
            return 0;
    return 1;
}

CSectObject* ReadSect(quint32 type, CRecordReader& r)
{
    quint32 nodes;
    if (!r.ReadU32(nodes) || qint64(nodes) > r.GetRemain())
        return nullptr;
    std::vector<unsigned char> flags(nodes);
    for (quint32 k = 0; k < nodes; ++k) {
        quint8 f;
        if (!r.ReadU8(f))
            return nullptr;
        flags[k] = f;
    }
    std::unique_ptr<CSectObject> s;
    switch (type) {
    case SECT_POINT: {
        Pt2d p;
        if (!r.ReadPt(p))
            return nullptr;
        s.reset(new CSectPoint2d(p));
        break;
    }
    case SECT_POLYLINE: {
        std::vector<Pt2d> pts;
        if (!ReadPts(r, pts) || pts.size() < 2)
            return nullptr;
        s.reset(new CSectLine2d(int(pts.size()), pts.data()));
        break;
    }
    case SECT_BEZIER: {
        std::vector<Pt2d> pts;
        if (!ReadPts(r, pts) || pts.size() < 4 || (pts.size() - 1) % 3 != 0)
            return nullptr;
        s.reset(new CSectBezier2d(int(pts.size()), pts.data()));
        break;
    }
    case SECT_ARC: {
        Pt2d c;
        double rad, a0, a1;
        if (!r.ReadPt(c) || !r.ReadDouble(rad) || !r.ReadDouble(a0) || !r.ReadDouble(a1))
            return nullptr;
        auto* a = new CSectArc2d;
        s.reset(a);
        if (!a->Create(c, rad, a0, a1))
            return nullptr;
        break;
    }
    case SECT_CIRCLE: {
        Pt2d c;
        double rad, a0, a1;
        if (!r.ReadPt(c) || !r.ReadDouble(rad) || !r.ReadDouble(a0) || !r.ReadDouble(a1))
            return nullptr;
        auto* ci = new CSectCircle2d;
        s.reset(ci);
        if (!ci->Create(c, rad) || std::fabs(std::fabs(a1 - a0) - 2.0 * M_PI) > 1e-9)
            return nullptr;
        ci->SetStartAngle(a0);
        ci->SetEndAngle(a1);
        break;
    }
    case SECT_ELLIPSE: {
        Pt2d c, u, v;
        double p0, p1;
        if (!r.ReadPt(c) || !r.ReadPt(u) || !r.ReadPt(v) || !r.ReadDouble(p0) || !r.ReadDouble(p1))
            return nullptr;
        auto* e = new CSectEllipse2d;
        s.reset(e);
        if (!e->Create(c, u, v, p0, p1))
            return nullptr;
        break;
    }
    default:
        return nullptr;
    }
    if (int(nodes) == s->GetNodeCount())
        for (quint32 k = 0; k < nodes; ++k)
            s->SetNodeFlag(int(k), flags[k]);
    return s.release();
}

// Every point the section is defined by (control points, a round section's reach) within
// +-range.
bool Within(const CSectObject* s, double range)
{
    const auto in = [range](const Pt2d& p, double reach = 0.0) {
        return std::fabs(p.x) + reach <= range && std::fabs(p.y) + reach <= range;
    };
    const auto all = [&in](const Pt2d* pts, int n) { return std::all_of(pts, pts + n, [&in](const Pt2d& p) { return in(p); }); };
    switch (s->GetType()) {
    case SECT_POLYLINE: {
        const auto* l = static_cast<const CSectLine2d*>(s);
        return all(l->GetPtArray(), l->GetPtCount());
    }
    case SECT_BEZIER: {
        const auto* b = static_cast<const CSectBezier2d*>(s);
        return all(b->GetPtArray(), b->GetPtCount());
    }
    case SECT_ARC: {
        const auto* a = static_cast<const CSectArc2d*>(s);
        return in(a->GetCentre(), a->GetRadius());
    }
    case SECT_CIRCLE: {
        const auto* c = static_cast<const CSectCircle2d*>(s);
        return in(c->GetCentre(), c->GetRadius());
    }
    case SECT_ELLIPSE: {
        const auto* e = static_cast<const CSectEllipse2d*>(s);
        return in(e->GetCentre(), e->GetAxisU().Length() + e->GetAxisV().Length());
    }
    default:
        return in(s->GetNode(0));
    }
}

} // namespace

bool CEntCurve2d::IsChainWithin(const CSectChain& chain, double range)
{
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        if (!Within(s, range))
            return false;
    return true;
}

int CEntCurve2d::ReadChain(CRecordReader& r, CSectChain& chain, double range)
{
    chain.DestroyAll();
    qint32 closed;
    if (!r.ReadI32(closed))
        return 0;
    while (!r.IsAtEnd()) {
        quint32 type;
        CRecordReader body;
        if (!r.ReadRecord(type, body)) {
            chain.DestroyAll();
            return 0;
        }
        CSectObject* s = ReadSect(type, body);
        if (s && !Within(s, range)) {
            delete s;
            s = nullptr;
        }
        if (!s) {
            chain.DestroyAll();
            return 0;
        }
        chain.AddSectToTail(s);
    }
    chain.SetCloseFlag(closed);
    chain.UpdateBox();
    return 1;
}
