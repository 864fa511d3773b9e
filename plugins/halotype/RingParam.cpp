#include "plugins/halotype/RingParam.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/config/ValueCheck.h"
#include "plugins/halotype/RingAxes.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const QString SECTION = QStringLiteral("RINGPARAM");
const QString UNIT_KEY = QStringLiteral("UNITTYPE");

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
    return gb_UnitFactor(to);
}

struct Key
{
    const char* name;
    double CRingParam::*member;
    ValueRange range;   // as the dialog takes it; millimetres for a length
};

// What the ring dialog lets a value become (its edits raise a smaller one to the bound).
constexpr ValueRange DIAMETER{CRingParam::MIN_DIAMETER};
constexpr ValueRange SIZE{CRingParam::MIN_SIZE};
constexpr ValueRange NOT_NEGATIVE{0.0};
constexpr ValueRange DISTORTION{-CRingParam::MAX_DISTORTION, CRingParam::MAX_DISTORTION};

// Reading order; writing puts the current ring before the standard one.
constexpr Key READ_KEYS[] = {
    {"m_dStdRingDiameter", &CRingParam::m_dStdRingDiameter, DIAMETER},
    {"m_dStdRingHeight", &CRingParam::m_dStdRingHeight, SIZE},
    {"m_dStdRingL", &CRingParam::m_dStdRingL, SIZE},
    {"m_dStdRingAngle", &CRingParam::m_dStdRingAngle, NOT_NEGATIVE},
    {"m_dRingDiameter", &CRingParam::m_dRingDiameter, DIAMETER},
    {"m_dRingHeight", &CRingParam::m_dRingHeight, SIZE},
    {"m_dRingL", &CRingParam::m_dRingL, SIZE},
    {"m_dRingAngle", &CRingParam::m_dRingAngle, NOT_NEGATIVE},
    {"m_dBaseHeight", &CRingParam::m_dBaseHeight, NOT_NEGATIVE},
    {"m_dFocusLength", &CRingParam::m_dFocusLength, NOT_NEGATIVE},
};
constexpr Key WRITE_KEYS[] = {
    READ_KEYS[4], READ_KEYS[5], READ_KEYS[6], READ_KEYS[7], READ_KEYS[0],
    READ_KEYS[1], READ_KEYS[2], READ_KEYS[3], READ_KEYS[8], READ_KEYS[9],
};
constexpr Key DIST_KEYS[] = {
    {"DISTRX", &CRingParam::m_dDistRX, DISTORTION},
    {"DISTRY", &CRingParam::m_dDistRY, DISTORTION},
    {"TRAPEX", &CRingParam::m_dTrapeX, DISTORTION},
};

// A length's range in the unit it is written in.
ValueRange RangeIn(const Key& k, int unit)
{
    ValueRange r = k.range;
    if (IsLength(k.member) && unit) {
        r.lo /= GB_MM_PER_INCH;
        r.hi /= GB_MM_PER_INCH;
    }
    return r;
}

// A bound converted into inch and back may be met an ulp below it: it gives way by far less than
// any digit shown.
bool Takes(const ValueRange& r, double v)
{
    return ValueRange{r.lo - std::fabs(r.lo) * 1e-9, r.hi + std::fabs(r.hi) * 1e-9}.Holds(v);
}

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
        this->*m = gb_ScaleLength(this->*m, f);
    m_nUnit = unit;
}

void CRingParam::Load(const QString& path, QStringList* refused)
{
    LoadGeometry(path, refused);
    LoadDistortion(path, refused);
}

namespace {

template <size_t N>
void ReadKeys(CRingParam& param, const QString& path, const Key (&keys)[N], QStringList* refused)
{
    CQIniFile ini(path);
    ini.ReadFile();
    const QString unitText = ini.GetValue(SECTION, UNIT_KEY).trimmed();
    const int fileUnit = unitText.isEmpty() ? param.m_nUnit : gf_RingAtoi(unitText);
    const double f = UnitFactor(fileUnit, param.m_nUnit);
    for (const Key& k : keys) {
        const QString text = ini.GetValue(SECTION, QString::fromLatin1(k.name));
        if (text.trimmed().isEmpty())
            continue;
        const double v = ATOF(text);
        const ValueRange range = RangeIn(k, fileUnit);
        if (Takes(range, v))
            param.*k.member = IsLength(k.member) ? gb_ScaleLength(v, f) : v;
        else if (refused)
            *refused << gf_RefusedValueText(path, QString::fromLatin1(k.name), text.trimmed(), range);
    }
}

} // namespace

void CRingParam::LoadGeometry(const QString& path, QStringList* refused)
{
    ReadKeys(*this, path, READ_KEYS, refused);
}

void CRingParam::LoadDistortion(const QString& path, QStringList* refused)
{
    ReadKeys(*this, path, DIST_KEYS, refused);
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

bool CRingParam::ConvertFile(const QString& path, int from, int to)
{
    to = to ? 1 : 0;
    if (!QFileInfo::exists(path))
        return true;
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return true;
    const QString unitText = ini.GetValue(SECTION, UNIT_KEY).trimmed();
    const int fileUnit = unitText.isEmpty() ? (from ? 1 : 0) : (gf_RingAtoi(unitText) ? 1 : 0);
    if (!unitText.isEmpty() && fileUnit == to)
        return true;
    const double f = UnitFactor(fileUnit, to);
    for (const Key& k : READ_KEYS) {
        if (!IsLength(k.member))
            continue;
        // Read as the dialog reads them.
        const QString name = QString::fromLatin1(k.name);
        const QString text = ini.GetValue(SECTION, name);
        if (!text.trimmed().isEmpty() && std::isfinite(ATOF(text)))
            ini.SetValueF(SECTION, name, gb_ScaleLength(ATOF(text), f), 1);
    }
    ini.SetValueI(SECTION, UNIT_KEY, to, 1);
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
    return std::clamp(value, -MAX_DISTORTION, MAX_DISTORTION);
}
