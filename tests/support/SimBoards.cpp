#include "tests/support/SimBoards.h"

#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

::testing::AssertionResult OpenSimBoards(const TestWorkDir& dir, int count,
                                         std::vector<std::unique_ptr<CZelDev>>& devs,
                                         const QByteArray& extraKeys)
{
    const QByteArray ini = "[SIMBOARD]\nBOARDCOUNT=" + QByteArray::number(count) + "\nTIMERATE=0\n" + extraKeys;
    if (!dir.writeFile("ZelSim.ini", ini))
        return ::testing::AssertionFailure() << "cannot write ZelSim.ini";
    if (!zel_OpenDriver(0))
        return ::testing::AssertionFailure() << "driver not opened";
    CZelDev* found[8] = {};
    int n = 0;
    if (zel_GetValidDev(found, n) != 0 || n != count)
        return ::testing::AssertionFailure() << "found " << n << " boards, expected " << count;
    devs.clear();
    for (int i = 0; i < n; ++i)
        devs.emplace_back(found[i]);
    return ::testing::AssertionSuccess();
}

void CloseSimBoards(std::vector<std::unique_ptr<CZelDev>>& devs)
{
    gf_SetZelDev(nullptr);
    devs.clear();
    zel_CloseDriver();
}
