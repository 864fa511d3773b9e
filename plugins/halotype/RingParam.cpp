#include "plugins/halotype/RingParam.h"

#include "platform/fennix/QIniFile.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TextHelpers.h"
#include "platform/fennix/TolvexCfg.h"
#include "plugins/halotype/RingAxes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const QString SECTION = QStringLiteral("RINGPARAM");
const QString UNIT_KEY = QStringLiteral("UNITTYPE");
constexpr double MM_PER_INCH = 25.4;

// The lengths; the two angles and the distortion additions are not.
constexpr double CRingParam::*LENGTHS[] = {
    &CRingParam::m_dRingDiameter,    &CRingParam::m_dRingHeight,    &CRingParam::m_dRingL,
    &CRingParam::m_dStdRingDiameter, &CRingParam::m_dStdRingHeight, &CRingParam::m_dStdRingL,
    &CRingParam::m_dBaseHeight,      &CRingParam::m_dFocusLength,
};

bool IsLength(double CRingParam::*member)
{
    return std::find(std::begin(LENGTHS), std::end(LENGTHS), member) != std::end(LENGTHS);
}

// Factor from lengths in unit from to lengths in unit to.
double UnitFactor(int from, int to)
{
    if ((from != 0) == (to != 0))
        return 1.0;
    return to ? 1.0 / MM_PER_INCH : MM_PER_INCH;
}

struct Key
{
    const char* name;
    double CRingParam::*member;
};

// Reading order; writing puts the current ring before the standard one.
constexpr Key READ_KEYS[] = {
    {"m_dStdRingDiameter", &CRingParam::m_dStdRingDiameter}, {"m_dStdRingHeight", &CRingParam::m_dStdRingHeight},
    {"m_dStdRingL", &CRingParam::m_dStdRingL},               {"m_dStdRingAngle", &CRingParam::m_dStdRingAngle},
    {"m_dRingDiameter", &CRingParam::m_dRingDiameter},       {"m_dRingHeight", &CRingParam::m_dRingHeight},
    {"m_dRingL", &CRingParam::m_dRingL},                     {"m_dRingAngle", &CRingParam::m_dRingAngle},
    {"m_dBaseHeight", &CRingParam::m_dBaseHeight},           {"m_dFocusLength", &CRingParam::m_dFocusLength},
};
constexpr Key WRITE_KEYS[] = {
    {"m_dRingDiameter", &CRingParam::m_dRingDiameter},       {"m_dRingHeight", &CRingParam::m_dRingHeight},
    {"m_dRingL", &CRingParam::m_dRingL},                     {"m_dRingAngle", &CRingParam::m_dRingAngle},
    {"m_dStdRingDiameter", &CRingParam::m_dStdRingDiameter}, {"m_dStdRingHeight", &CRingParam::m_dStdRingHeight},
    {"m_dStdRingL", &CRingParam::m_dStdRingL},               {"m_dStdRingAngle", &CRingParam::m_dStdRingAngle},
    {"m_dBaseHeight", &CRingParam::m_dBaseHeight},           {"m_dFocusLength", &CRingParam::m_dFocusLength},
};
constexpr Key DIST_KEYS[] = {
    {"DISTRX", &CRingParam::m_dDistRX},
    {"DISTRY", &CRingParam::m_dDistRY},
    {"TRAPEX", &CRingParam::m_dTrapeX},
};

} // namespace

QString CRingParam::FileName()
{
    return gf_GetPlugPath() + QStringLiteral("ring.par");
}

int CRingParam::CfgUnit()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nUnitType != 0 ? 1 : 0;
}

void CRingParam::ChangeUnitTo(int unit)
{
    unit = unit ? 1 : 0;
    const double f = UnitFactor(m_nUnit, unit);
    for (double CRingParam::*m : LENGTHS)
        this->*m *= f;
    m_nUnit = unit;
}

void CRingParam::Load(const QString& path)
{
    LoadGeometry(path);
    LoadDistortion(path);
}

namespace {

template <size_t N>
void ReadKeys(CRingParam& param, const QString& path, const Key (&keys)[N])
{
    CQIniFile ini(path);
    ini.ReadFile();
    const QString unitText = ini.GetValue(SECTION, UNIT_KEY).trimmed();
    const int fileUnit = unitText.isEmpty() ? param.m_nUnit : gf_RingAtoi(unitText);
    const double f = UnitFactor(fileUnit, param.m_nUnit);
    for (const Key& k : keys) {
        const QString text = ini.GetValue(SECTION, QString::fromLatin1(k.name));
        if (!text.trimmed().isEmpty())
            param.*k.member = ATOF(text) * (IsLength(k.member) ? f : 1.0);
    }
}

} // namespace

void CRingParam::LoadGeometry(const QString& path)
{
    ReadKeys(*this, path, READ_KEYS);
}

void CRingParam::LoadDistortion(const QString& path)
{
    ReadKeys(*this, path, DIST_KEYS);
}

bool CRingParam::Save(const QString& path) const
{
    CQIniFile ini(path);
    ini.ReadFile();
    for (const Key& k : WRITE_KEYS)
        ini.SetValueF(SECTION, QString::fromLatin1(k.name), this->*k.member, 1);
    ini.SetValueI(SECTION, UNIT_KEY, m_nUnit ? 1 : 0, 1);
    return ini.WriteFile() != 0;
}

bool CRingParam::SaveDistortion(const QString& path) const
{
    CQIniFile ini(path);
    ini.ReadFile();
    for (const Key& k : DIST_KEYS)
        ini.SetValueF(SECTION, QString::fromLatin1(k.name), this->*k.member, 1);
    return ini.WriteFile() != 0;
}

void CRingParam::ApplyWorkArea(CTolvexCfg* cfg) const
{
    if (!cfg)
        return;
    cfg->m_dWorkAreaWidth = m_dRingDiameter * 3.14159265359;
    cfg->m_dWorkAreaHeight = m_dRingHeight;
    cfg->m_dWorkAreaLeft = cfg->m_dWorkAreaWidth * -0.5;
    cfg->m_dWorkAreaBottom = cfg->m_dWorkAreaHeight * -0.5;
}

double CRingParam::LimitDistortion(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, -0.2, 0.2);
}
