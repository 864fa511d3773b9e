#include "marking/PenEditModel.h"
#include "platform/gometa/UnitScale.h"

#include "marking/MarkRun.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Integer text as the wide-text conversion reads it: leading blanks, a sign, digits; else 0.
int ToInt(const QString& text)
{
    const QByteArray a = text.trimmed().toLatin1();
    return int(std::strtol(a.constData(), nullptr, 10));
}

QString Two(double v)
{
    return gf_GetFloatStr(v, 2);
}

bool IsPulseKind(int kind)
{
    return kind == 1 || kind == 7 || kind == 11 || kind == 13;
}

bool IsPulseWidthLaser(const PenBoardInfo* b)
{
    return b && b->nLaserType == 3 && IsPulseKind(b->nFiberType) && b->nPulseWidthFlag
           && b->bPulseWidthFun;
}

bool IsCurrentLaser(const PenBoardInfo* b)
{
    return b && (b->nLaserType == 1 || b->nLaserType == 2);
}

bool IsPulseIndex(const PenBoardInfo* b)
{
    return b && b->nLaserType == 3 && b->nFiberType == 11;
}

bool IsPointDistMode(const PenBoardInfo* b)
{
    return b && b->nLaserType == 0 && b->nPointDistFlag;
}

bool HasLaserOutputs(const PenBoardInfo* b)
{
    return b && b->nLaserType >= 0 && b->nLaserType <= 2 && b->nLaserOutFlag
           && !b->laserOutputs.isEmpty();
}

QString UsText()
{
    return QStringLiteral("(") + gf_Str(QStringLiteral("US"), QStringLiteral("us")) + QStringLiteral(")");
}

void SetPenRecursive(CEntity* e, int pen, bool fillLines)
{
    e->UD_Modify(1);
    e->SetPen(pen);
    const int type = e->GetType() & 0xFFFF;
    if (fillLines && type == ENT_HATCH) {
        auto* hatch = static_cast<CEntHatchGroup*>(e);
        for (CHatchParam& block : hatch->m_hatchParam)
            block.m_nPen = pen;
        // The generated lines carry the blocks' pens.
        hatch->ReHatchFill();
    } else if (fillLines && type == ENT_SPIRAL) {
        // The spiral's rings follow its parameter pen; its contours keep theirs.
        auto* spiral = static_cast<CEntSpiralHatchGroup*>(e);
        spiral->m_spiralParam.m_nPen = pen;
        spiral->ReFill();
        return;
    }
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        SetPenRecursive(c, pen, fillLines);
}

} // namespace

PenBoardInfo PenBoardInfo::FromDev(CZelDev* dev)
{
    PenBoardInfo b;
    if (!dev)
        return b;
    const ZelCfg& c = dev->m_cfg;
    b.nLaserType = c.nLaserType;
    b.nFiberType = c.nFiberType;
    b.nPulseWidthFlag = c.nPulseWidthFlag;
    b.nPointDistFlag = c.nPointDistFlag;
    b.nLaserOutFlag = c.nLaserOutFlag;
    b.nPowerAnalogOut = c.nPowerAnalogOut;
    b.nFreqAnalogOut = c.nFreqAnalogOut;
    b.nMarkTimeFlag = c.nMarkTimeFlag;
    b.bPulseWidthFun = dev->IsBoardSupportFun(ZEL_FUN_IPGPULSEWIDTH);
    b.bWavePortFun = dev->IsBoardSupportFun(ZEL_FUN_SPIWAVEPORT);
    b.nMaxPulseWidthIndex = dev->m_nMaxPulseWidthIndex;
    b.laserOutputs = dev->m_strLaserOutputs;
    return b;
}

CPenEditModel::CPenEditModel() = default;

void CPenEditModel::LoadPenFactors(const QString& path)
{
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return;
    const QString param = QStringLiteral("PARAM");
    const QString offset = QStringLiteral("OFFSET");
    if (const QString t = ini.GetValue(param, QStringLiteral("ENABLE")); !t.isEmpty())
        m_nPenFactor = ToInt(t);
    auto num = [&](const char* key, double& out) {
        if (const QString t = ini.GetValue(offset, QString::fromLatin1(key)); !t.isEmpty())
            out = ATOF(t);
    };
    num("POWER", m_dPowerOffset);
    num("FREQ", m_dFreqOffset);
    num("CURRENT", m_dCurrentOffset);
    num("SPEED", m_dSpeedOffset);
}

void CPenEditModel::LoadPanelKeys(const QString& path)
{
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return;
    const QString sec = QStringLiteral("PENPARAM");
    auto key = [&](const char* name, int& out) {
        if (const QString t = ini.GetValue(sec, QString::fromLatin1(name)); !t.isEmpty())
            out = ToInt(t);
    };
    key("PENLISTSHOWNAME", m_nShowNames);
    key("PENBTNNOTCHANGEHATCH", m_nKeepFillPens);
    key("PENHIDESCANNERPARAM", m_nHideTCs);
    if (m_nPenFactor)
        m_nHideTCs = 1;
}

CPenBox* CPenEditModel::Pens() const
{
    CFennix* dm = gf_GetFennix();
    return dm ? dm->GetPenBox() : nullptr;
}

const PenBoardInfo* CPenEditModel::Board() const
{
    CZelDev* dev = gf_GetZelDev();
    if (!dev)
        return nullptr;
    m_board = PenBoardInfo::FromDev(dev);
    return &m_board;
}

int CPenEditModel::IsCW() const
{
    const PenBoardInfo* b = Board();
    const int bit = b && b->nLaserType == 4 ? MARKPARAM_FLAG_CW_SPI : MARKPARAM_FLAG_CW;
    return (m_block.m_nFlags & bit) ? 1 : 0;
}

int CPenEditModel::SpiWaveMax() const
{
    const PenBoardInfo* b = Board();
    return b && b->bWavePortFun ? SPI_WAVE_PORT_MAX : SPI_WAVE_MAX;
}

bool CPenEditModel::ShowPen(int p)
{
    CPenBox* pens = Pens();
    CMarkPen* pen = pens ? pens->GetPen(p) : nullptr;
    if (!pen)
        return false;
    m_nCurPen = p;
    m_nUseDefault = pen->IsUseDefault();
    if (m_nUseDefault) {
        CMarkParamLib* lib = gf_GetParamLib();
        const int i = lib->FindParamIndex(QStringLiteral("Default"));
        if (MarkParam* set = lib->GetParam(i >= 0 ? i : 0))
            m_block = *set;
        else
            m_block = MarkParam::InCfgUnit();
        if (i < 0)
            pen->SetName(QStringLiteral("Default"));
    } else {
        m_block = pen->GetParam();
    }
    // Shown as 1; the pen takes it with the operator's next store.
    if (m_block.m_nLoopCount < 1)
        m_block.m_nLoopCount = 1;
    return true;
}

bool CPenEditModel::ShowPickedPen()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() <= 0 || !dm->GetPickHead())
        return false;
    ShowPen(dm->GetPickHead()->GetPen());
    ApplyLaserSource(false);
    return true;
}

void CPenEditModel::ShowPickedOrCurrentPen()
{
    if (!ShowPickedPen())
        ShowPen(m_nCurPen);
}

void CPenEditModel::RefreshForBoard()
{
    ShowPickedOrCurrentPen();
}

void CPenEditModel::OnUnitChanged()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    const bool inch = cfg && cfg->m_nUnitType != 0;
    CMarkParamLib* lib = gf_GetParamLib();
    // Every length of every set, as a load converts them: the library is saved in the new unit.
    for (int i = 0; i < lib->GetParamNum(); ++i)
        lib->GetParam(i)->ChangeUnitTo(inch ? 1 : 0);
    // A speed, as "UsePenM.ini" now holds it.
    m_dSpeedOffset = gb_ScaleLength(m_dSpeedOffset, gb_UnitFactor(inch));
    // The pens are converted before this notice, and the conversion drops the picks: the working
    // block is read again in any case, or the next edit would store old-unit values into the pen.
    ShowPickedOrCurrentPen();
}

QString CPenEditModel::FieldText(Field f) const
{
    const PenBoardInfo* b = Board();
    const MarkParam& m = m_block;
    switch (f) {
    case F_LOOP: return QString::number(m.m_nLoopCount);
    case F_SPEED: return Two(m.m_dMarkSpeed + m_dSpeedOffset);
    case F_POWER:
        return IsCurrentLaser(b) ? Two(m.m_dCurrent + m_dCurrentOffset) : Two(m.m_dPower + m_dPowerOffset);
    case F_FREQ: return Two(m.m_nFrequency * 0.001 + m_dFreqOffset);
    case F_QPULSE: return IsPulseIndex(b) ? QString::number(m.m_nPulseWidthIndex) : Two(m.m_dQPulseWidth);
    case F_LASERON_TC: return QString::number(m.m_nLaserOnTC);
    case F_LASEROFF_TC: return QString::number(m.m_nLaserOffTC);
    case F_END_TC: return QString::number(m.m_nEndTC);
    case F_POLY_TC: return QString::number(m.m_nPolygonTC);
    case F_SPIWAVE: return QString::number(m.m_nSpiWave);
    case F_POINTDIST: return QString::asprintf("%.3f", m.m_dPointDistance);
    case F_FLYSPEED: return Two(m.m_dFlySpeed);
    case F_COUNT: break;
    }
    return QString();
}

PenRows CPenEditModel::Rows() const
{
    return RowsFor(Board(), m_nUseDefault != 0, IsCW() != 0);
}

PenRows CPenEditModel::RowsFor(const PenBoardInfo* b, bool useDefault, bool cw)
{
    PenRows r;
    const int type = b ? b->nLaserType : -1;
    r.bCurrentLaser = IsCurrentLaser(b);
    r.strPowerCaption = r.bCurrentLaser
                            ? gf_Str(QStringLiteral("CURRENT"), QStringLiteral("Current")) + QStringLiteral("(A)")
                            : gf_Str(QStringLiteral("POWER"), QStringLiteral("Power"))
                                  + gf_Str(QStringLiteral("PERC"), QStringLiteral("%"));
    r.strQPulseCaption = gf_Str(QStringLiteral("QPULSEWIDTH"), QStringLiteral("Q Pulse Width")) + UsText();
    r.strAnalogCaption = gf_Str(QStringLiteral("SETANALOG"), QStringLiteral("Set Analog"));
    if (r.bCurrentLaser) {
        r.bQPulseShown = true;
    } else if (IsPulseWidthLaser(b)) {
        r.bQPulseShown = true;
        if (b->nFiberType == 11) {
            r.bPulseIndex = true;
            r.strQPulseCaption = gf_Str(QStringLiteral("PULSEWIDTHINDEX"), QStringLiteral("Pulse Width Index"))
                                 + QStringLiteral("(0-%1)").arg(b->nMaxPulseWidthIndex);
        } else {
            r.strQPulseCaption = gf_Str(QStringLiteral("QPULSEWIDTH"), QStringLiteral("Q Pulse Width"))
                                 + QStringLiteral("(") + gf_Str(QStringLiteral("NS"), QStringLiteral("ns"))
                                 + QStringLiteral(")");
        }
    }
    r.bSpiShown = type == 4;
    r.bCwShown = type == 4;
    r.bPointDistShown = IsPointDistMode(b);
    if (type == 3) {
        r.bAnalogShown = IsPulseWidthLaser(b);
        r.strAnalogCaption = gf_Str(QStringLiteral("APPLY"), QStringLiteral("Apply"));
    } else if (type == 4 || !b) {
        r.bAnalogShown = false;
    } else {
        r.bAnalogShown = !b->nMarkTimeFlag && (b->nPowerAnalogOut || b->nFreqAnalogOut);
    }
    r.bAnalogAtFlySpeed = !b || !b->nMarkTimeFlag;
    r.bOutputShown = HasLaserOutputs(b);
    if (r.bOutputShown)
        r.outputs = b->laserOutputs;

    const bool own = !useDefault;
    r.bBlockButtons = r.bAnalogEnabled = own;
    r.bLoop = r.bSpeed = r.bPower = r.bFreq = r.bQPulse = own;
    r.bTCs = r.bPolyTC = r.bFlySpeed = r.bCw = r.bOutput = own;
    r.bSpi = own;
    r.bPointDist = own && r.bPointDistShown;
    if (r.bPointDistShown) {
        r.bSpeed = false;
        r.bPolyTC = false;
    }
    if (cw) {
        r.bFreq = false;
        r.bQPulse = false;
    }
    return r;
}

void CPenEditModel::ApplyToCurrentPen()
{
    CPenBox* pens = Pens();
    CMarkPen* pen = pens ? pens->GetPen(m_nCurPen) : nullptr;
    if (pen)
        pen->SetParam(m_block);
}

void CPenEditModel::EditText(Field f, const QString& text)
{
    const PenBoardInfo* b = Board();
    MarkParam& m = m_block;
    switch (f) {
    case F_LOOP: m.m_nLoopCount = std::clamp(ToInt(text), 1, 10000); break;
    case F_SPEED: m.m_dMarkSpeed = std::max(ATOF(text) - m_dSpeedOffset, 0.001); break;
    case F_QPULSE:
        if (IsPulseIndex(b)) {
            m.m_nPulseWidthIndex = std::clamp(ToInt(text), 0, b->nMaxPulseWidthIndex);
        } else {
            m.m_dQPulseWidth = std::max(ATOF(text), 0.05);
            if (IsCurrentLaser(b) && m.m_nFrequency > 0 && m.m_dQPulseWidth > 1000000.0 / m.m_nFrequency)
                PulseMessage(m.m_nFrequency);
        }
        break;
    case F_LASERON_TC: m.m_nLaserOnTC = std::clamp(ToInt(text), -1000000, 1000000); break;
    case F_LASEROFF_TC: m.m_nLaserOffTC = std::clamp(ToInt(text), 0, 10000); break;
    case F_END_TC: m.m_nEndTC = std::clamp(ToInt(text), 0, 1000000); break;
    case F_POLY_TC: m.m_nPolygonTC = std::clamp(ToInt(text), 0, 1000000); break;
    case F_SPIWAVE: m.m_nSpiWave = std::clamp(ToInt(text), 0, SpiWaveMax()); break;
    case F_POINTDIST:
        m.m_dPointDistance = std::max(ATOF(text), 0.001);
        if (IsPointDistMode(b))
            m.m_dMarkSpeed = std::max(m.m_nFrequency * m.m_dPointDistance, 0.001);
        break;
    case F_FLYSPEED: m.m_dFlySpeed = std::max(ATOF(text), 0.0); break;
    case F_POWER: CommitPower(text); return;
    case F_FREQ: CommitFrequency(text); return;
    case F_COUNT: return;
    }
    ApplyToCurrentPen();
}

void CPenEditModel::PulseMessage(int freq)
{
    if (!m_pSink || freq <= 0)
        return;
    m_pSink->PenMessage(QString::asprintf("%s\n %s = %d HZ\n %s = %.2fUs",
        qUtf8Printable(gf_Str(QStringLiteral("PULSEGREATEMAX"),
                              QStringLiteral("Q switch pulse width great the max pulse width!"))),
        qUtf8Printable(gf_Str(QStringLiteral("CURFREQ"), QStringLiteral("Current frequency"))), freq,
        qUtf8Printable(gf_Str(QStringLiteral("MAXPULSEWIDTH"), QStringLiteral("Max pulse width"))),
        1000000.0 / freq));
}

void CPenEditModel::CommitPower(const QString& text)
{
    const PenBoardInfo* b = Board();
    CZelDev* dev = gf_GetZelDev();
    if (IsCurrentLaser(b)) {
        double v = std::max(ATOF(text) - m_dCurrentOffset, 0.0);
        v = std::clamp(v, dev->m_cfg.dMinCurrent, std::max(dev->m_cfg.dMinCurrent, dev->m_cfg.dMaxCurrent));
        m_block.m_dCurrent = v;
    } else {
        m_block.m_dPower = std::clamp(ATOF(text) - m_dPowerOffset, 0.0, 100.0);
    }
    ApplyToCurrentPen();
    if (dev)
        ApplyLaserSource(false);
}

void CPenEditModel::CommitFrequency(const QString& text)
{
    // A message box below can take the focus away and commit again.
    if (m_bCommitting)
        return;
    m_bCommitting = true;
    const PenBoardInfo* b = Board();
    CZelDev* dev = gf_GetZelDev();
    const int freq = std::max(int((ATOF(text) - m_dFreqOffset) * 1000.0), 1);
    m_block.m_nFrequency = freq;
    if (dev) {
        const ZelCfg& c = dev->m_cfg;
        const char* fmt = "%s\n %s = %d HZ";
        if (freq > c.nMaxFreq) {
            if (m_pSink)
                m_pSink->PenMessage(QString::asprintf(fmt,
                    qUtf8Printable(gf_Str(QStringLiteral("PULSEGREATEMAXFREQ"),
                                          QStringLiteral("Pulse frequency great the max frequency!"))),
                    qUtf8Printable(gf_Str(QStringLiteral("MAXFREQ"), QStringLiteral("Max frequency"))),
                    c.nMaxFreq));
        } else if (freq < c.nMinFreq) {
            if (m_pSink)
                m_pSink->PenMessage(QString::asprintf(fmt,
                    qUtf8Printable(gf_Str(QStringLiteral("PULSELOWMAXFREQ"),
                                          QStringLiteral("Pulse frequency lower the max frequency!"))),
                    qUtf8Printable(gf_Str(QStringLiteral("MINFREQ"), QStringLiteral("Min frequency"))),
                    c.nMinFreq));
        }
        if (IsPointDistMode(b))
            m_block.m_dMarkSpeed = std::max(freq * m_block.m_dPointDistance, 0.001);
    }
    if (IsCurrentLaser(b) && m_block.m_dQPulseWidth > 1000000.0 / freq)
        PulseMessage(freq);
    ApplyToCurrentPen();
    m_bCommitting = false;
    ApplyLaserSource(false);
}

void CPenEditModel::Spin(Field f, int delta)
{
    const PenBoardInfo* b = Board();
    MarkParam& m = m_block;
    const bool up = delta > 0;
    switch (f) {
    case F_LOOP:
        if (up) ++m.m_nLoopCount;
        else if (m.m_nLoopCount > 1) --m.m_nLoopCount;
        break;
    case F_SPEED:
        if (up) m.m_dMarkSpeed += 50;
        else if (m.m_dMarkSpeed >= 50) m.m_dMarkSpeed -= 50;
        break;
    case F_POWER:
        if (IsCurrentLaser(b)) {
            if (up) m.m_dCurrent += 1;
            else if (m.m_dCurrent >= 1) m.m_dCurrent -= 1;
            const ZelCfg& c = gf_GetZelDev()->m_cfg;
            m.m_dCurrent = std::clamp(m.m_dCurrent, c.dMinCurrent, std::max(c.dMinCurrent, c.dMaxCurrent));
        } else {
            if (up && m.m_dPower + 10 <= 100) m.m_dPower += 10;
            else if (!up && m.m_dPower >= 10) m.m_dPower -= 10;
        }
        return;
    case F_FREQ:
        if (up) m.m_nFrequency += 1000;
        else if (m.m_nFrequency > 1000) m.m_nFrequency -= 1000;
        return;
    case F_QPULSE:
        if (IsPulseIndex(b)) {
            m.m_nPulseWidthIndex = std::clamp(m.m_nPulseWidthIndex + (up ? 1 : -1), 0, b->nMaxPulseWidthIndex);
        } else {
            double& w = m.m_dQPulseWidth;
            if (up) {
                if (w >= 10) w += 10;
                else if (w >= 1) w += 1;
                else if (w >= 0.1) w += 0.1;
            } else {
                if (w > 10) w -= 10;
                else if (w > 1) w -= 1;
                else if (w > 0.1) w -= 0.1;
            }
        }
        break;
    case F_LASERON_TC:
        if (up) m.m_nLaserOnTC += 50;
        else if (m.m_nLaserOnTC >= 50) m.m_nLaserOnTC -= 50;
        break;
    case F_LASEROFF_TC:
        if (up) m.m_nLaserOffTC += 10;
        else if (m.m_nLaserOffTC > 10) m.m_nLaserOffTC -= 10;
        break;
    case F_END_TC:
        if (up) m.m_nEndTC += 50;
        else if (m.m_nEndTC >= 50) m.m_nEndTC -= 50;
        break;
    case F_POLY_TC:
        if (up) m.m_nPolygonTC += 50;
        else if (m.m_nPolygonTC >= 50) m.m_nPolygonTC -= 50;
        break;
    case F_SPIWAVE:
        m.m_nSpiWave = std::clamp(m.m_nSpiWave + (up ? 1 : -1), 0, SpiWaveMax());
        break;
    case F_POINTDIST: {
        double& d = m.m_dPointDistance;
        if (up) d += d < 1.0 ? 0.1 : 1.0;
        else if (d >= 1.1) d -= 1.1;
        else if (d > 0.1) d -= 0.1;
        break;
    }
    case F_FLYSPEED:
        if (up) m.m_dFlySpeed += 10;
        else if (m.m_dFlySpeed > 10) m.m_dFlySpeed -= 10;
        break;
    case F_COUNT: return;
    }
    // As the edit's change handling: the shown text is what is stored.
    EditText(f, FieldText(f));
}

void CPenEditModel::SetUseDefault(int on)
{
    CPenBox* pens = Pens();
    CMarkPen* pen = pens ? pens->GetPen(m_nCurPen) : nullptr;
    if (!pen)
        return;
    pen->SetUseDefault(on);
    ShowPen(m_nCurPen);
}

void CPenEditModel::SetCW(int on)
{
    const PenBoardInfo* b = Board();
    const int bit = b && b->nLaserType == 4 ? MARKPARAM_FLAG_CW_SPI : MARKPARAM_FLAG_CW;
    if (on)
        m_block.m_nFlags |= bit;
    else
        m_block.m_nFlags &= ~bit;
    ApplyToCurrentPen();
}

void CPenEditModel::SetLaserOutput(int index)
{
    const PenBoardInfo* b = Board();
    if (!HasLaserOutputs(b))
        return;
    m_block.m_nLaserOutput = index >= 0 && index < b->laserOutputs.size() ? index : 0;
    ApplyToCurrentPen();
}

void CPenEditModel::ReplaceBlock(const MarkParam& block)
{
    m_block = block;
    m_block.m_strName = MarkParam::CutName(m_block.m_strName);
    ApplyToCurrentPen();
}

void CPenEditModel::SetBlockName(const QString& name)
{
    m_block.m_strName = MarkParam::CutName(name);
    ApplyToCurrentPen();
}

void CPenEditModel::EditHeatingEnergy(const QString& text)
{
    MarkParam& m = m_block;
    const int energy = std::max(ToInt(text), 1);
    // Whole numbers: a product in doubles could fall just short of the next loop.
    if (m.m_nHeatingEnergy >= 1)
        m.m_nLoopCount = int(std::clamp(qint64(energy) * m.m_nLoopCount / m.m_nHeatingEnergy, qint64(1), qint64(10000)));
    m.m_nHeatingEnergy = energy;
    ApplyToCurrentPen();
}

bool CPenEditModel::ApplyToDefault()
{
    CMarkParamLib* lib = gf_GetParamLib();
    MarkParam* set = lib->FindParam(QStringLiteral("Default"));
    if (!set)
        return false;
    *set = m_block;
    set->m_strName = QStringLiteral("Default");
    return lib->SaveParamLib(gf_GetParamLibFileName()) != 0;
}

int CPenEditModel::ApplyLaserSource(bool report)
{
    CZelDev* dev = gf_GetZelDev();
    if (!m_bInitialised || !dev)
        return 0;
    const PenBoardInfo* b = Board();
    const MarkParam& m = m_block;
    int failed = 0;
    auto note = [&failed](int r) {
        if (r != 0 && !failed)
            failed = r;
    };
    if (b->nLaserType == 3) {
        bool ended = false;
        if (b->nPulseWidthFlag && b->bPulseWidthFun) {
            if (b->nFiberType == 1) {
                note(dev->IPGSetPulseWidth(int(m.m_dQPulseWidth)));
                dev->m_nStopRequest = 0;
                if (const int r = dev->StartList(ZEL_LIST_IMMEDIATE); r == 0) {
                    if (const int f = dev->listMarkFreq(m.m_nFrequency); f != 0) {
                        note(f);
                        ended = true;
                    } else {
                        note(dev->WaitForMarkFinish());
                    }
                } else {
                    note(r);
                }
            } else if (b->nFiberType == 11) {
                note(dev->IPGSetPulseWidthIndex(m.m_nPulseWidthIndex));
            }
        }
        if (!ended) {
            const int old = dev->m_cfg.nPowerAnalogOut;
            dev->m_cfg.nPowerAnalogOut = 1;
            note(dev->SetPowerAnalogOutput(m.m_dPower));
            dev->m_cfg.nPowerAnalogOut = old;
        }
    } else if (b->nLaserType == 4) {
        const unsigned short old = dev->GetCurOutPortData();
        const bool cw = (m.m_nFlags & MARKPARAM_FLAG_CW_SPI) != 0;
        if (b->bWavePortFun) {
            // The wave owns bits 3..7 only.
            const int wave = std::clamp(m.m_nSpiWave, 0, SPI_WAVE_PORT_MAX);
            const unsigned short word =
                static_cast<unsigned short>((old & 0xFF03) | (wave << 3) | (cw ? 4 : 0));
            if (word != old)
                note(dev->WritePort(word));
        } else {
            note(dev->WritePort(static_cast<unsigned short>(cw ? (old | 0x0800) : (old & 0xF7FF))));
        }
        note(dev->SetPowerAnalogOutput(m.m_dPower));
    } else {
        if (dev->m_cfg.nPowerAnalogOut) {
            if (b->nLaserType == 1 || b->nLaserType == 2)
                note(dev->SetCurrent(m.m_dCurrent));
            else if (b->nLaserType == 0)
                note(dev->SetPowerAnalogOutput(m.m_dPower));
        }
        if (dev->m_cfg.nFreqAnalogOut)
            note(dev->SetFreqAnalogOutput(m.m_nFrequency));
    }
    if (failed && report && m_pSink)
        m_pSink->PenMessage(GetZelErrorText(static_cast<unsigned short>(failed)));
    return failed;
}

void CPenEditModel::ApplyPenToPicks(int p, bool ctrl)
{
    if (p < 0 || p >= CPenBox::PEN_COUNT)
        return;
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    if (dm->GetPickCount() <= 0) {
        ShowPen(p);
        return;
    }
    const bool fillLines = !(ctrl != (m_nKeepFillPens != 0));
    dm->UpdatePickBox();
    const Box2d box = dm->GetPickBox();
    std::vector<tagPickItem> items(static_cast<size_t>(dm->GetPickCount()));
    const int n = dm->CopyPickList(items.data(), int(items.size()));
    dm->BeginUndo(gf_Str(QStringLiteral("MODIFY"), QStringLiteral("Modify")));
    dm->BeginPick();
    for (int i = 0; i < n; ++i)
        if (items[size_t(i)].m_pEnt)
            SetPenRecursive(items[size_t(i)].m_pEnt, p, fillLines);
    dm->EndPick();
    dm->EndUndo();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
}
