#include "platform/fennix/model/EntExtAxis.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <cmath>

REGISTER_ENTITY_KIND(CEntExtAxis, ENT_EXTAXIS)

void CEntExtAxis::CopyFromCfg(const CTolvexCfg& cfg)
{
    m_nAxis = cfg.m_nExtAxis;
    m_nOriginMode = cfg.m_nExtAxisOriginMode;
    m_bRelative = cfg.m_bExtAxisRelative;
    m_nUnitType = cfg.m_nExtAxisUnitType;
    m_dPulsePerUnit = cfg.m_dExtAxisPulsePerUnit;
    m_dTarget = cfg.m_dExtAxisTarget;
    m_dMinSpeed = cfg.m_dExtAxisMinSpeed;
    m_dMaxSpeed = cfg.m_dExtAxisMaxSpeed;
    m_dAccTime = cfg.m_dExtAxisAccTime;
}

void CEntExtAxis::CopyToCfg(CTolvexCfg& cfg) const
{
    cfg.m_nExtAxis = m_nAxis;
    cfg.m_nExtAxisOriginMode = m_nOriginMode;
    cfg.m_bExtAxisRelative = m_bRelative;
    cfg.m_nExtAxisUnitType = m_nUnitType;
    cfg.m_dExtAxisPulsePerUnit = m_dPulsePerUnit;
    cfg.m_dExtAxisTarget = m_dTarget;
    cfg.m_dExtAxisMinSpeed = m_dMinSpeed;
    cfg.m_dExtAxisMaxSpeed = m_dMaxSpeed;
    cfg.m_dExtAxisAccTime = m_dAccTime;
}

int CEntExtAxis::WriteOwn(CRecordWriter& w) const
{
    const double d[5] = {m_dPulsePerUnit, m_dTarget, m_dMinSpeed, m_dMaxSpeed, m_dAccTime};
    for (double v : d)
        if (!std::isfinite(v))
            return 0;
    w.WriteI32(m_nAxis);
    w.WriteI32(m_nOriginMode);
    w.WriteI32(m_bRelative);
    w.WriteI32(m_nUnitType);
    for (double v : d)
        w.WriteDouble(v);
    return 1;
}

int CEntExtAxis::ReadOwn(CRecordReader& r)
{
    qint32 axis, origin, relative, unit;
    double d[5];
    if (!r.ReadI32(axis) || !r.ReadI32(origin) || !r.ReadI32(relative) || !r.ReadI32(unit))
        return 0;
    for (double& v : d)
        if (!r.ReadDouble(v))
            return 0;
    m_nAxis = axis;
    m_nOriginMode = origin;
    m_bRelative = relative;
    m_nUnitType = unit;
    m_dPulsePerUnit = d[0];
    m_dTarget = d[1];
    m_dMinSpeed = d[2];
    m_dMaxSpeed = d[3];
    m_dAccTime = d[4];
    return 1;
}
