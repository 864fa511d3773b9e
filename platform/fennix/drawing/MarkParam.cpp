#include "platform/fennix/drawing/MarkParam.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <type_traits>

namespace {

// Every field with its record id. Ids are stored in files: never reuse or renumber them.
template <class P, class V>
void visitFields(P& p, V&& v)
{
    v(1, p.m_strName);
    v(2, p.m_nLoopCount);
    v(3, p.m_dMarkSpeed);
    v(4, p.m_dPower);
    v(5, p.m_nFrequency);
    v(6, p.m_dQPulseWidth);
    v(7, p.m_nLaserOnTC);
    v(8, p.m_nLaserOffTC);
    v(9, p.m_nEndTC);
    v(10, p.m_nPolygonTC);
    v(11, p.m_dJumpSpeed);
    v(12, p.m_nJumpPositionTC);
    v(13, p.m_nJumpDistanceTC);
    v(14, p.m_nMinJumpDelay);
    v(15, p.m_nMaxJumpDelay);
    v(16, p.m_dMaxJumpLength);
    v(17, p.m_nOptimiseEnable);
    v(18, p.m_dEndCompensation);
    v(19, p.m_dAccelerationDistance);
    v(20, p.m_dBreakAngle);
    v(21, p.m_dPointTime);
    v(22, p.m_dCurrent);
    v(23, p.m_nPulsePointMode);
    v(24, p.m_nPulsesPerPoint);
    v(25, p.m_dFlySpeed);
    v(26, p.m_nFlags);
    v(27, p.m_dFlagsValue);
    v(28, p.m_nFlagsValue);
    v(29, p.m_nSpiWave);
    v(30, p.m_nPulseWidthIndex);
    v(31, p.m_nWobble);
    v(32, p.m_dWobbleDiameter);
    v(33, p.m_dWobbleDistance);
    v(34, p.m_nEndAddPoints);
    v(35, p.m_nEndPointCount);
    v(36, p.m_dEndPointDistance);
    v(37, p.m_dEndPointTime);
    v(38, p.m_nEndPointCycles);
    v(39, p.m_dPointDistance);
    v(40, p.m_nHeatingEnergy);
    v(41, p.m_nHeatingValue);
    v(42, p.m_dTable1);
    v(43, p.m_dTable2);
    v(44, p.m_nLaserOutput);
}

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

} // namespace

void MarkParam::ChangeUnitTo(int unit)
{
    const double f = gb_UnitFactor(unit);
    for (double* d : {&m_dMarkSpeed, &m_dJumpSpeed, &m_dMaxJumpLength, &m_dEndCompensation,
                      &m_dAccelerationDistance, &m_dFlySpeed, &m_dWobbleDiameter,
                      &m_dWobbleDistance, &m_dEndPointDistance, &m_dPointDistance})
        *d = gb_ScaleLength(*d, f);
}

MarkParam MarkParam::InUnit(int unit)
{
    MarkParam p;
    if (unit)
        p.ChangeUnitTo(1);
    return p;
}

MarkParam MarkParam::InCfgUnit()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return InUnit(cfg ? cfg->m_nUnitType : 0);
}

QString MarkParam::CutName(const QString& name)
{
    if (name.size() <= NAME_LEN_MAX)
        return name;
    int n = NAME_LEN_MAX;
    if (name.at(n - 1).isHighSurrogate())
        --n;
    return name.left(n);
}

int MarkParam::Write(CRecordWriter& w) const
{
    const int open = w.GetOpenCount();
    w.BeginRecord(RECORD_TAG);
    visitFields(*this, [&w](quint32 id, const auto& field) {
        using T = Plain<decltype(field)>;
        w.BeginRecord(id);
        if constexpr (std::is_same_v<T, QString>)
            w.WriteString(CutName(field));
        else if constexpr (std::is_same_v<T, int>)
            w.WriteI32(field);
        else if constexpr (std::is_same_v<T, double>)
            w.WriteDouble(field);
        else
            for (double d : field)
                w.WriteDouble(d);
        w.EndRecord();
    });
    w.EndRecord();
    return w.GetOpenCount() == open ? 1 : 0;
}

int MarkParam::Read(CRecordReader& body)
{
    MarkParam p;
    bool ok = true;
    while (ok && !body.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader rec;
        if (!body.ReadRecord(tag, rec))
            return 0;
        visitFields(p, [&](quint32 id, auto& field) {
            if (id != tag)
                return;
            using T = Plain<decltype(field)>;
            if constexpr (std::is_same_v<T, QString>) {
                // UTF-8 takes at most 3 bytes per code unit.
                QString s;
                ok = rec.ReadString(s, qint64(NAME_LEN_MAX) * 3) && s.size() <= NAME_LEN_MAX;
                if (ok)
                    field = s;
            } else if constexpr (std::is_same_v<T, int>) {
                qint32 v = 0;
                ok = rec.ReadI32(v) == 1;
                field = v;
            } else if constexpr (std::is_same_v<T, double>) {
                ok = rec.ReadDouble(field) == 1;
            } else {
                for (double& d : field)
                    ok = ok && rec.ReadDouble(d);
            }
            // A known field of the wrong size is damage, not a newer layout.
            ok = ok && rec.IsAtEnd();
        });
    }
    if (!ok)
        return 0;
    *this = p;
    return 1;
}
