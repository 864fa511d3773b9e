#include "platform/fennix/fill/EntSpiralHatchGroup.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/fill/SpiralFill.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>

REGISTER_ENTITY_KIND(CEntSpiralHatchGroup, ENT_SPIRAL)

int CEntSpiralHatchGroup::ReSpiralHatchFill(double tol)
{
    CSpiralFill engine(tol);
    CollectOutlines(engine);
    std::vector<FillPath> paths;
    engine.Fill(m_spiralParam, paths);
    const int n = int(paths.size());
    SetFillPaths(paths);
    if (IsFillDashed())
        DashFill(m_dFillDashLen, m_dFillGapLen, CHatchFill::MAX_LINES, {}, false);
    CEntity::UpdateBox(UPDATEBOX_SELF);
    return n;
}

int CEntSpiralHatchGroup::WriteOwn(CRecordWriter& w) const
{
    const CSpiralHatchParam& p = m_spiralParam;
    const double d[4] = {p.m_dMinPitch, p.m_dMaxPitch, p.m_dPitchInc, p.m_dMinRadius};
    for (double v : d)
        if (!std::isfinite(v))
            return 0;
    w.WriteI32(p.m_nPen);
    w.WriteI32(p.m_nSpiralType);
    for (double v : d)
        w.WriteDouble(v);
    w.WriteI32(p.m_nOutEdgeLoops);
    w.WriteI32(p.m_nInEdgeLoops);
    w.WriteI32(p.m_nDirection);
    return WriteFillDash(w) ? 1 : 0;
}

int CEntSpiralHatchGroup::ReadOwn(CRecordReader& r)
{
    CSpiralHatchParam p;
    qint32 pen, type, outLoops, inLoops, dir;
    if (!r.ReadI32(pen) || !r.ReadI32(type) || !r.ReadDouble(p.m_dMinPitch) || !r.ReadDouble(p.m_dMaxPitch) ||
        !r.ReadDouble(p.m_dPitchInc) || !r.ReadDouble(p.m_dMinRadius) || !r.ReadI32(outLoops) ||
        !r.ReadI32(inLoops) || !r.ReadI32(dir) || !ReadFillDash(r))
        return 0;
    p.m_nPen = std::clamp(int(pen), 0, 255);
    p.m_nSpiralType = type;
    p.m_nOutEdgeLoops = outLoops;
    p.m_nInEdgeLoops = inLoops;
    p.m_nDirection = dir;
    m_spiralParam = p;
    SetFillStale();
    return 1;
}
