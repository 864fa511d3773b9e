#include "platform/fennix/model/EntFlyMoveDist.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <cmath>

REGISTER_ENTITY_KIND(CEntFlyMoveDist, ENT_FLYMOVEDIST)

CEntFlyMoveDist::CEntFlyMoveDist()
{
    UpdateName();
}

void CEntFlyMoveDist::UpdateName()
{
    SetName(QString::asprintf("%.3f", m_dDist) + gf_GetUnitStr());
}

int CEntFlyMoveDist::WriteOwn(CRecordWriter& w) const
{
    if (!std::isfinite(m_dDist))
        return 0;
    w.WriteDouble(m_dDist);
    return 1;
}

int CEntFlyMoveDist::ReadOwn(CRecordReader& r)
{
    double d;
    if (!r.ReadDouble(d))
        return 0;
    m_dDist = d;
    return 1;
}
