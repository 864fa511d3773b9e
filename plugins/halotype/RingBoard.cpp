#include "plugins/halotype/RingBoard.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/ZelCfgUnit.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelOutput.h"
#include "platform/zelmio/ZelMio.h"
#include "plugins/halotype/CorrTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

constexpr double PI_RING = 3.14159265359;
constexpr double CAL_STEP = 4095.9375;   // 65535 / 16: command bits between calibration points

// A setting the board may refuse while it is busy: tried again, but not without end.
int Retry(const std::function<MioResult()>& call)
{
    unsigned short code = 0;
    for (int i = 0; i < CRingBoard::MIO_TRIES; ++i) {
        code = call().wCode;
        if (code == 0)
            return 0;
    }
    return code;
}

unsigned short Limit(double v, double lo, double hi)
{
    return static_cast<unsigned short>(std::clamp(std::trunc(v), lo, hi));
}

// Distance per motor pulse of one axis; the old value stays when the configuration gives none.
void SetDistPerPulse(CZelDev* dev, int a)
{
    const ZelAxisCfg& ax = dev->m_cfg.axis[a];
    double d = 0.0;
    if (ax.nRotary) {
        const double den = ax.dRatio * ax.dPulsePerRev;
        if (den != 0.0)
            d = ax.dDiameter * PI_RING / den;
    } else if (ax.dPulsePerRev != 0.0) {
        d = ax.dLeadPerRev / ax.dPulsePerRev;
    }
    if (ax.dExtraRatio > 0.001)
        d /= ax.dExtraRatio;
    if (std::isfinite(d) && d > 0.0)
        dev->m_dDistPerPulse[a] = d;
}

unsigned short OriginSpeed(double speed)
{
    if (speed >= 65535.0)
        return 65535;
    if (speed > 1.0)
        return static_cast<unsigned short>(speed);
    return 1;
}

struct ErrorText
{
    int code;
    const char* key;
    const char* text;
};

constexpr ErrorText RING_ERRORS[] = {
    {0, "ERR_SUCCESS", "Success"},
    {1, "ERR_INVALID_CMD", "Invalid command"},
    {2, "ERR_INVALID_PARAM", "Invalid command parameter"},
    {3, "ERR_CANNT_RUN", "Can not run at current state"},
    {4, "ERR_CMD_OUTTIME", "run command outtime"},
    {7, "ERR_CLEARLISTFAIL", "Clear list failed,list is running"},
    {10, "ERR_WRITELISTFAIL2", "Write list failed,list is full"},
    {100, "ERR_USERSTOPMARK", "User stop the mark"},
    {101, "ERR_INVALID_HAN", "Invalid device handle"},
    {120, "ERR_OUTRANGE", "Axis out range!"},
    {130, "ERR_CONNECTHOST", "Connect host failed!"},
    {131, "ERR_DOOROPEN", "Door is opened,please close it!"},
};

} // namespace

QString GetRingErrorText(int code)
{
    const int c = int(unsigned(code) % 65536u);
    for (const ErrorText& e : RING_ERRORS)
        if (e.code == c)
            return gf_Str(QString::fromLatin1(e.key), QString::fromLatin1(e.text));
    return QStringLiteral("%1:%2").arg(gf_Str(QStringLiteral("ERR_UNKNOW"), QStringLiteral("Unknow command"))).arg(c);
}

double LookupPowerCurve(double value, const double table[ZEL_TABLE_SIZE][2])
{
    for (int p = 1; p < ZEL_TABLE_SIZE; ++p) {
        if (table[p][1] < value)
            continue;
        const double in0 = table[p - 1][1], in1 = table[p][1];
        const double out0 = table[p - 1][0], out1 = table[p][0];
        // Two pairs on one input would divide by zero: the later output holds there.
        if (in1 == in0)
            return out1;
        return out0 + (value - in0) / (in1 - in0) * (out1 - out0);
    }
    return table[ZEL_TABLE_SIZE - 1][0];
}

RingAxisRoles CRingBoard::GetAxisRoles(const ZelCfg& cfg)
{
    RingAxisRoles roles;
    for (int a = 0; a < ZEL_AXIS_COUNT; ++a) {
        if (!cfg.axis[a].nEnable)
            continue;
        switch (cfg.axis[a].nKind) {
        case 0: roles.nRotary = a; break;
        case 1: roles.nAxis1 = a; break;
        default: roles.nZ = a; break;
        }
    }
    return roles;
}

QString CRingBoard::GetZelCfgPath(const CZelDev* dev)
{
    return gf_GetZelCfgFileName(gf_GetPlugPath(), dev ? dev->m_nCardSN : 0);
}

void CRingBoard::LoadZelCfg(CZelDev* dev, int unit, QStringList* refused)
{
    if (dev)
        gf_ReadZelCfgInUnit(dev->m_cfg, GetZelCfgPath(dev), unit, refused);
}

void CRingBoard::CorFileScale(const double cal[][2], double& scaleX, double& scaleY)
{
    scaleX = scaleY = 0.0;
    for (int p = 0; p < ZEL_COR_CAL_POINTS; ++p) {
        if (p == 5)
            continue;
        const double bits = std::abs(p - 5) * CAL_STEP;
        scaleX += std::fabs(cal[p][0]) / bits * 0.1;
        scaleY += std::fabs(cal[p][1]) / bits * 0.1;
    }
}

int CRingBoard::InitBoard(CZelDev* dev, const RingDistortion& add, int bAxis0, int bAxis1)
{
    if (!dev)
        return ZEL_ERR_INVALID_HAN;
    ZelCfg& cfg = dev->m_cfg;
    const unsigned char card = dev->m_nCardIndex;

    dev->m_bCorFileLoaded = 0;
    if (cfg.nUseCorFile)
        dev->ReadCorFile(cfg.strCorFile);
    if (dev->m_bCorFileLoaded && dev->m_bCorNinePoint)
        return RET_NINEPOINT;

    const bool swap = cfg.nSwapXY != 0;
    dev->m_nChannelX = swap ? 1 : 0;
    dev->m_nChannelY = swap ? 0 : 1;
    dev->m_dFieldOffsetX = cfg.dFieldOffsetX;
    dev->m_dFieldOffsetY = cfg.dFieldOffsetY;

    if (dev->m_bCorFileLoaded) {
        CorFileScale(dev->m_dCorCal, dev->m_dScaleX, dev->m_dScaleY);
    } else {
        dev->m_dScaleX = (100.0 / cfg.dGalvoScale[0]) * cfg.dFieldSize / 65535.0;
        dev->m_dScaleY = (100.0 / cfg.dGalvoScale[1]) * cfg.dFieldSize / 65535.0;
    }

    CorrCoefs coefs;
    coefs.dBarrel1 = cfg.dBarrel[0];
    coefs.dParallel1 = cfg.dParallel[0];
    coefs.dTrape1 = cfg.dTrapezium[0];
    coefs.dBarrel2 = cfg.dBarrel[1];
    coefs.dParallel2 = cfg.dParallel[1];
    coefs.dTrape2 = cfg.dTrapezium[1];
    coefs = AddDistortion(coefs, add.dDistRX, add.dDistRY, add.dTrapeX, swap);
    CorrTable table;
    const int flag = BuildCorrTable(coefs, table);
    if (const unsigned short code = MIO_WriteCorTable(card, flag, table).wCode)
        return code;

    if (const int r = Retry([&] { return MIO_EnableLaser(card); }))
        return r;
    if (const int r = Retry([&] { return MIO_SetControlMode(card, 0); }))
        return r;
    if (const int r = Retry([&] { return MIO_SetLaserMode(card, cfg.nLaserType); }))
        return r;
    if (const int r = Retry([&] { return MIO_SetDelayMode(card, 1); }))
        return r;

    const bool fine = cfg.nLaserType == 3 || cfg.nLaserType == 4 || cfg.nPwmFreq > 20000;
    const int tick = fine ? 1 : 20;
    dev->m_nTimingMode = fine ? 1 : 0;
    dev->m_nTick = tick;
    if (const int r = Retry([&] { return MIO_SetTiming(card, static_cast<unsigned short>(tick)); }))
        return r;

    const unsigned short standbyWidth = Limit(double(cfg.nStandbyPulseWidth) * 20.0 / tick, 1, 65535);
    const unsigned short standbyHalf =
        cfg.nStandbyFreq <= 1 ? 65535 : Limit((20.0 / tick * 1000000.0) / (2.0 * cfg.nStandbyFreq), 0, 65535);
    MIO_SetStandby(card, standbyHalf, standbyWidth, cfg.nStandbyEnable);

    if (cfg.nFpkEnable) {
        const double v = cfg.nFpkLength * 5.0;
        MIO_SetFirstPulseKiller(card, v < 0.5 ? 0 : Limit(v, 0, 65535));
    }

    if (cfg.nPwmUse && cfg.nLaserType != 4) {
        const double f = std::max(cfg.nPwmFreq * 0.001, double(0.01f));
        const double period = std::clamp((20.0 / tick * 1000.0) / f, 2.0, 65000.0);
        const unsigned short half = static_cast<unsigned short>(period * 0.5);
        MIO_SetPwmHalfPeriod(card, half);
        MIO_SetPwmPulseWidth(card, half);
    }

    if (cfg.nAnalogOut1Use || cfg.nAnalogOut2Use) {
        const unsigned short a2 = Limit(dev->GetRealMap(0.0, 100.0, cfg.dAnalogTable2) * 40.949999084696174, 0, 4095);
        unsigned short a1 = Limit(dev->GetRealMap(0.0, 100.0, cfg.dAnalogTable1) * 40.949999084696174, 0, 4095);
        if (cfg.nLaserType != 0 && dev->m_dPower >= 0.0)
            a1 = Limit(LookupPowerCurve(dev->m_dPower, cfg.dPowerCurve) * 40.95, 0, 4095);
        MIO_Cmd(card, MIO_CMD_ANALOG, a1, a2, 0, 0, 0);
    }

    if (bAxis0 || bAxis1) {
        unsigned short s0 = 1, s1 = 1, flags = 0;
        if (bAxis0 && cfg.axis[0].nEnable) {
            s0 = OriginSpeed(cfg.axis[0].dOriginSpeed);
            if (cfg.axis[0].nHoming > 0)
                flags |= 0x01;
            SetDistPerPulse(dev, 0);
        }
        if (bAxis1 && cfg.axis[1].nEnable) {
            s1 = OriginSpeed(cfg.axis[1].dOriginSpeed);
            if (cfg.axis[1].nHoming > 0)
                flags |= 0x10;
            SetDistPerPulse(dev, 1);
        }
        if (s1 > 1 && s1 < s0)
            s0 = s1;
        MIO_SetAxisOriginParam(card, s0, flags);
    }

    dev->m_nShiftValue = int(std::clamp<qint64>(qint64(cfg.nBoardShift) * 256, 0x100, 0x127FF));

    if (cfg.nQSwitchOpt) {
        const int q = cfg.nFpkLength < 0.5 ? 0 : std::min(cfg.nFpkLength, 4095);
        if (const int r = dev->StartList(ZEL_LIST_MARK))
            return r;
        if (const int r = dev->QS_Digtal_Output(3, q))
            return r;
        if (const int r = dev->EndList())
            return r;
        bool idle = false;
        for (int i = 0; i < STATE_POLLS && !idle; ++i) {
            unsigned short state = 1;
            idle = dev->GetState(state) == 0 && state == 0;
        }
        if (!idle)
            return ZEL_ERR_CMD_OUTTIME;
        dev->FinishList();
        dev->m_nPostQSwitch = 0;
    }

    if (cfg.nAnalogOut2Use)
        cfg.nFpkMode = 0;
    dev->SetFPK(cfg.nFpkMode, cfg.nFpkParam1, cfg.dFpkParam2, cfg.dFpkParam3,
                cfg.nFpkParam4, cfg.nFpkParam5);
    return 0;
}

int CRingBoard::Apply(CZelDev* dev, const RingDistortion& add, bool enableDistortion)
{
    if (!dev)
        return ZEL_ERR_INVALID_HAN;
    const int bit = dev->m_cfg.nPowerOutBit;
    const int low = dev->m_cfg.nPowerOutLow;
    const bool powerWasOn = ZelSignalActive(dev->GetCurOutPortData(), bit, low);
    const int r = enableDistortion ? InitBoard(dev, add, 1, 1) : dev->InitZel(1, 1);
    if (powerWasOn)
        SetZelOutputBit(dev, bit, low, true);
    return r;
}
