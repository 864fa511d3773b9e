#include "platform/zel1/ZelDriver.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/UsbMonitor.h"
#include "platform/zel1/ZelDev.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mx;
bool g_bOpen = false;
std::vector<std::shared_ptr<CSimBoard>> g_boards;
std::atomic<CZelDev*> g_pCurDev{nullptr};

} // namespace

SimSettings gf_ReadSimSettings()
{
    SimSettings s;
    CQIniFile ini(gf_GetWorkFile(QStringLiteral("ZelSim.ini")));
    if (!ini.ReadFile())
        return s;
    const QString sec = QStringLiteral("SIMBOARD");
    if (ini.HasKey(sec, QStringLiteral("BOARDCOUNT")))
        s.nBoards = std::clamp(ini.GetValueI(sec, QStringLiteral("BOARDCOUNT")), 1, 8);
    for (int i = 0; i < 8; ++i) {
        const QString key = QStringLiteral("SN%1").arg(i + 1);
        if (ini.HasKey(sec, key))
            s.nSerial[i] = ini.GetValueI(sec, key);
    }
    if (ini.HasKey(sec, QStringLiteral("LASERTYPE")))
        s.nLaserType = std::clamp(ini.GetValueI(sec, QStringLiteral("LASERTYPE")), 0, 4);
    if (ini.HasKey(sec, QStringLiteral("TIMERATE")))
        s.dTimeRate = std::max(0.0, ini.GetValueF(sec, QStringLiteral("TIMERATE")));
    if (ini.HasKey(sec, QStringLiteral("AXISSPEED"))) {
        const double v = ini.GetValueF(sec, QStringLiteral("AXISSPEED"));
        if (v > 0.0)
            s.dAxisSpeed = v;
    }
    if (ini.HasKey(sec, QStringLiteral("HOMETIMEOUT")))
        s.nHomeTimeout = std::clamp(ini.GetValueI(sec, QStringLiteral("HOMETIMEOUT")), 1, 600000);
    if (ini.HasKey(sec, QStringLiteral("ENCODERSPEED")))
        s.dEncoderSpeed = std::max(0.0, ini.GetValueF(sec, QStringLiteral("ENCODERSPEED")));
    if (ini.HasKey(sec, QStringLiteral("TRIGGERINTERVAL")))
        s.nTriggerInterval = std::clamp(ini.GetValueI(sec, QStringLiteral("TRIGGERINTERVAL")), 0, 3600000);
    return s;
}

int zel_OpenDriver(int)
{
    std::lock_guard<std::mutex> lk(g_mx);
    if (g_bOpen)
        return 1;
    const SimSettings s = gf_ReadSimSettings();
    g_boards.clear();
    for (int i = 0; i < s.nBoards; ++i)
        g_boards.push_back(std::make_shared<CSimBoard>(i, s.nSerial[i], s));
    g_bOpen = true;
    return 1;
}

void zel_CloseDriver()
{
    std::lock_guard<std::mutex> lk(g_mx);
    // Board objects still alive keep their simulated board; new ones cannot be had.
    g_boards.clear();
    g_bOpen = false;
}

int zel_GetValidDev(CZelDev* devs[8], int& count)
{
    count = 0;
    if (!devs)
        return ZEL_ERR_INVALID_PARAM;
    std::vector<std::shared_ptr<CSimBoard>> boards;
    {
        std::lock_guard<std::mutex> lk(g_mx);
        if (!g_bOpen)
            return ZEL_ERR_INVALID_HAN;
        boards = g_boards;
    }
    for (const auto& b : boards) {
        if (count < ZEL_MAX_BOARDS && b->IsAttached())
            devs[count++] = new CZelDev(b);
    }
    for (int i = count; i < ZEL_MAX_BOARDS; ++i)
        devs[i] = nullptr;
    return count > 0 ? ZEL_OK : ZEL_ERR_INVALID_HAN;
}

void DeleteZelDev(CZelDev* dev)
{
    if (g_pCurDev.load() == dev)
        g_pCurDev = nullptr;
    delete dev;
}

void gf_SetZelDev(CZelDev* dev)
{
    g_pCurDev = dev;
}

CZelDev* gf_GetZelDev()
{
    return g_pCurDev.load();
}

CSimBoard* gf_GetSimBoard(int index)
{
    std::lock_guard<std::mutex> lk(g_mx);
    if (index < 0 || index >= int(g_boards.size()))
        return nullptr;
    return g_boards[size_t(index)].get();
}
