#include "platform/fennix/model/EntPoint2d.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectPoint2d.h"

REGISTER_ENTITY_KIND(CEntPoint2d, ENT_POINT)

CEntPoint2d::CEntPoint2d(const Pt2d& p)
{
    AddPt(p);
    UpdateBox(UPDATEBOX_SELF);
}

CEntPoint2d::CEntPoint2d(const Pt2d* pts, int count)
{
    // One box pass for all the points: thousands of points spread along a curve come at once.
    for (int i = 0; pts && i < count; ++i)
        if (IsPtInRange(pts[i]))
            m_chain.AddSectToTail(new CSectPoint2d(pts[i]));
    m_chain.UpdateBox();
    UpdateBox(UPDATEBOX_SELF);
}

Pt2d CEntPoint2d::GetPt(int i) const
{
    int k = 0;
    for (CSectObject* s = m_chain.GetSectHead(); s; s = s->GetNext(), ++k)
        if (k == i)
            return s->GetNode(0);
    return Pt2d();
}

int CEntPoint2d::AddPt(const Pt2d& p)
{
    if (!IsPtInRange(p))
        return 0;
    m_chain.AddSectToTail(new CSectPoint2d(p));
    m_chain.UpdateBox();
    return 1;
}

bool CEntPoint2d::CanTransform(const CMatrix2d& m) const
{
    if (!IsMatrixInRange(m))
        return false;
    for (const CSectObject* s = m_chain.GetSectHead(); s; s = s->GetNext())
        if (!IsPtInRange(s->GetNode(0) * m))
            return false;
    return CEntity::CanTransform(m);
}

int CEntPoint2d::Transform(const CMatrix2d& m, int kind)
{
    if (!CanTransform(m))
        return 0;
    m_chain.Transform(m, kind);
    return CEntity::Transform(m, kind);
}

int CEntPoint2d::WriteOwn(CRecordWriter& w) const
{
    w.WriteI32(GetPtCount());
    for (CSectObject* s = m_chain.GetSectHead(); s; s = s->GetNext())
        w.WritePt(s->GetNode(0));
    return 1;
}

int CEntPoint2d::ReadOwn(CRecordReader& r)
{
    qint32 n;
    if (!r.ReadI32(n) || n < 0 || qint64(n) * 16 > r.GetRemain())
        return 0;
    CSectChain chain;
    for (qint32 i = 0; i < n; ++i) {
        Pt2d p;
        if (!r.ReadPt(p) || !IsPtInRange(p))
            return 0;
        chain.AddSectToTail(new CSectPoint2d(p));
    }
    chain.UpdateBox();
    m_chain = chain;
    return 1;
}
