#include "marking/MarkBarBoard.h"

#include "marking/MarkBarBoardClient.h"
#include "marking/MarkRun.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/UsbMonitor.h"
#include "platform/zel1/ZelCfgUnit.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QThread>
#include <QTime>

namespace {

// The jump to the field's centre runs at this speed, in either unit.
constexpr double CENTRE_JUMP_SPEED_MM = 1000.0;

} // namespace

void WriteUsbLog(const QString& text)
{
    QFile file(gf_GetWorkPath() + QStringLiteral("Usb.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QTime now = QTime::currentTime();
    const QString line = QString::asprintf("%2d:%2d:%2d ", now.hour(), now.minute(), now.second())
                         + text + QStringLiteral("\r\n");
    // The encoder writes no byte-order mark unless asked to.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    file.write(utf16(line));
}

CMarkBarBoard::CMarkBarBoard(CMarkBarBoardClient& client) : m_client(client) {}

QString CMarkBarBoard::GetZelCfgPath() const
{
    return m_pZelDev ? gf_GetZelCfgFileName(m_pZelDev->GetCardSN()) : QString();
}

// ---------------------------------------------------------------- start-up

bool CMarkBarBoard::FindBoard(bool& versionError, bool takeAfterError)
{
    versionError = false;
    CZelDev* devs[8] = {};
    int count = 0;
    const int r = zel_GetValidDev(devs, count);
    if (r != 0 || count < 1 || count > 8) {
        m_client.Message(QStringLiteral("NOTFINDZEL"), QStringLiteral("Can not find a valid zel device"));
        if (count < 1 || count > 8 || !takeAfterError) {
            for (int i = 0; i < count && i < 8; ++i)
                DeleteZelDev(devs[i]);
            return false;
        }
    }
    m_pZelDev = devs[0];
    for (int i = 1; i < count; ++i)
        DeleteZelDev(devs[i]);
    if (m_pZelDev->InitGetBoardHardInfo() == 0 || m_pZelDev->IsBoardSupportFun(0) == 0) {
        m_client.Message(QStringLiteral("ZELVERERROR"), QStringLiteral("Zel hardware version error!"));
        DeleteZelDev(m_pZelDev);
        m_pZelDev = nullptr;
        versionError = true;
        return false;
    }
    m_pZelDev->m_bAccepted = 1;
    return true;
}

void CMarkBarBoard::LoadBoardCfg()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    QStringList refused;
    gf_ReadZelCfgInUnit(m_pZelDev->m_cfg, GetZelCfgPath(), cfg && cfg->m_nUnitType != 0 ? 1 : 0, &refused);
    if (!refused.isEmpty())
        m_client.Message(QString(), refused.join(QLatin1Char('\n')));
}

CMarkBarBoard::OpenResult CMarkBarBoard::Open()
{
    if (!zel_OpenDriver(0))
        m_client.Message(QStringLiteral("FAILOPENZEL"), QStringLiteral("Failed to open zel driver"));
    bool versionError = false;
    if (!FindBoard(versionError, false))
        return versionError ? OPEN_BADVERSION : OPEN_NONE;
    LoadBoardCfg();
    m_pZelDev->Reset();
    if (!m_bZHead)
        m_pZelDev->m_cfg.nLaserOutFlag = 0;
    m_pZelDev->InitZel(GetInitArg(), GetInitArg());
    gf_SetZelDev(m_pZelDev);
    return OPEN_BOARD;
}

bool CMarkBarBoard::InitDynFocus()
{
    if (!m_pZelDev)
        return false;
    ZelCfg& cfg = m_pZelDev->m_cfg;
    m_pZelDev->SetDisableZ();
    if (!cfg.nDynFocus
        || !m_pZelDev->InitZData(cfg.dDynTable, cfg.wDynTable, ZEL_DYN_TABLE_SIZE, cfg.nDynSet1, cfg.nDynSet2))
        return false;
    m_pZelDev->SetEnableZ();
    return true;
}

// ---------------------------------------------------------------- shut-down

void CMarkBarBoard::Close(QStringList& unsaved)
{
    if (!m_pZelDev)
        return;
    CZelDev* dev = m_pZelDev;
    ZelCfg& cfg = dev->m_cfg;
    dev->SetOwen(nullptr);
    JumpToCentre();
    SetZelOutputBit(dev, cfg.nLampOutBit, cfg.nLampOutLow, false);
    if (gf_GetZelDev() && cfg.nAnalogOut) {
        if (cfg.nLaserType == 1 || cfg.nLaserType == 2)
            dev->SetCurrent(0.0);
        else
            dev->SetPowerAnalogOutput(0.0);
    }
    if (cfg.nPointerIdle && !cfg.nRedContinue)
        SetRedPointer(0, 0);
    if (gf_GetZelDev() && cfg.nLaserType == 4)
        dev->SetSPISimmerCurrent(0.0);
    gf_SetZelDev(nullptr);
    if (const QString path = GetZelCfgPath(); !gf_SaveZelCfg(cfg, path))
        unsaved << path;
    DeleteZelDev(dev);
    m_pZelDev = nullptr;
    zel_CloseDriver();
}

// ---------------------------------------------------------------- hot-plug

int CMarkBarBoard::OnArrived(bool busy)
{
    // A run holds the board: the arrival waits until it ends (the notice stays pending).
    if (busy) {
        m_bArrivalPending = true;
        return 0;
    }
    m_bArrivalPending = false;
    const int index = gf_UsbMonitorGetNewDevice();
    if (index < 0 || index > 7)
        return 0;
    if (m_pZelDev) {
        // The current board still attached: nothing arrived for us. A board that went and came
        // back is opened afresh.
        if (m_pZelDev->IsValidDev() && gf_GetZelDev() == m_pZelDev)
            return 0;
        if (gf_GetZelDev() == m_pZelDev)
            gf_SetZelDev(nullptr);
        DeleteZelDev(m_pZelDev);
        m_pZelDev = nullptr;
    }
    bool versionError = false;
    if (!FindBoard(versionError, true)) {
        m_client.UpdateControls();
        return 0;
    }
    LoadBoardCfg();
    m_pZelDev->m_bArrived = 1;
    m_pZelDev->Reset();
    m_pZelDev->InitZel(GetInitArg(), GetInitArg());
    gf_SetZelDev(m_pZelDev);
    if (!m_bZHead && m_pZelDev->m_cfg.nPointerIdle && !m_pZelDev->m_cfg.nRedContinue)
        SetRedPointer(1, 1);
    m_client.BoardArrived();
    // The Z bar keeps no log of the board's comings and goings.
    if (!m_bZHead)
        WriteUsbLog(QStringLiteral("Zel arrived!"));
    return 0;
}

int CMarkBarBoard::OnRemoved()
{
    if (!m_pZelDev || m_pZelDev->IsValidDev())
        return 0;
    m_pZelDev->m_bArrived = 0;
    gf_SetZelDev(nullptr);
    m_client.BoardRemoved();
    if (!m_bZHead)
        WriteUsbLog(QStringLiteral("Zel removed!"));
    return 0;
}

// ---------------------------------------------------------------- head and pointer

int CMarkBarBoard::JumpToCentre(int waitMs)
{
    CZelDev* dev = m_pZelDev;
    if (!dev)
        return ZEL_ERR_INVALID_HAN;
    dev->m_nStopRequest = 0;
    if (const int r = dev->StartList(ZEL_LIST_JUMP))
        return r;
    if (const int r = dev->listJumpSpeed(gf_MmToCfgUnit(CENTRE_JUMP_SPEED_MM)))
        return r;
    if (const int r = dev->listJumpTo(0.0, 0.0, 0))
        return r;
    if (!dev->m_bNeedRunList)
        return dev->WaitForMarkFinish();
    if (const int r = dev->RunList())
        return r;
    // Shut-down must not hang on a board that never reports the jump done.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        unsigned short state = 0;
        if (const int r = dev->GetState(state))
            return r;
        if (state == 0)
            break;
        if (waited.hasExpired(waitMs))
            return ZEL_ERR_CMD_OUTTIME;
    }
    return dev->CloseList();
}

void CMarkBarBoard::SetRedPointer(int on, int prepare)
{
    CZelDev* dev = m_pZelDev;
    if (!dev)
        return;
    const ZelCfg& cfg = dev->m_cfg;
    const unsigned short guide = dev->IsBoardSupportFun(ZEL_FUN_GUIDEBIT8) ? 0x100 : 0x4;
    const int model = cfg.nFiberType;
    // The Z head's machines run fibre model 1 on the master oscillator like models 7 and 13.
    const bool moModel = model == 7 || model == 13 || (m_bZHead && model == 1);
    if (on) {
        if (cfg.nLaserType == 3) {
            if (model == 3 || model == 4 || moModel)
                dev->IPG_CloseMO();
            dev->WritePort(dev->GetCurOutPortData() | guide);
        }
        SetZelOutputBit(dev, cfg.nRedOutBit, cfg.nRedOutLow, true);
        return;
    }
    if (cfg.nLaserType == 3) {
        dev->WritePort(dev->GetCurOutPortData() & static_cast<unsigned short>(~guide));
        if (prepare) {
            if (model == 3 || model == 4) {
                dev->IPG_OpenMO();
                QThread::msleep(40);
                dev->IPG_CloseMO();
                QThread::msleep(40);
                dev->IPG_OpenMO();
                QThread::msleep(40);
            } else if (moModel) {
                dev->IPG_OpenMO();
                if (cfg.nMoDelay > 0)
                    QThread::msleep(static_cast<unsigned long>(cfg.nMoDelay));
            }
        }
    } else if (cfg.nLaserType == 4 && prepare) {
        dev->SPI_OpenGlobal();
    }
    SetZelOutputBit(dev, cfg.nRedOutBit, cfg.nRedOutLow, false);
}
