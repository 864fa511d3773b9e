#include "tests/support/SimBoards.h"

#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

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

std::vector<SimTraceRec> TraceOf(const CSimBoard& sim, std::initializer_list<int> kinds)
{
    std::vector<SimTraceRec> out;
    for (const SimTraceRec& r : sim.GetTrace())
        for (int kind : kinds)
            if (r.m_nKind == kind) {
                out.push_back(r);
                break;
            }
    return out;
}

std::vector<SimTraceRec> TraceOf(const CSimBoard& sim, int kind)
{
    return TraceOf(sim, {kind});
}

std::vector<int> TraceKinds(const CSimBoard& sim)
{
    std::vector<int> out;
    for (const SimTraceRec& r : sim.GetTrace())
        out.push_back(r.m_nKind);
    return out;
}

std::vector<unsigned> TraceOutputs(const CSimBoard& sim)
{
    std::vector<unsigned> out;
    for (const SimTraceRec& r : TraceOf(sim, SIMTR_OUTPUT))
        out.push_back(r.m_nA);
    return out;
}

::testing::AssertionResult WaitForQueued(const CSimBoard& sim, int n)
{
    QElapsedTimer t;
    t.start();
    while (sim.GetPendingCount() < n) {
        if (t.elapsed() > 60000)
            return ::testing::AssertionFailure() << sim.GetPendingCount() << " commands queued, awaited " << n;
        QThread::msleep(1);
    }
    return ::testing::AssertionSuccess();
}

OneBoardTest::OneBoardTest() = default;
OneBoardTest::~OneBoardTest() = default;

void OneBoardTest::SetUp()
{
    TolvexTest::SetUp();
    fennix = std::make_unique<CFennix>();
    gf_SetFennix(fennix.get());
    std::vector<std::unique_ptr<CZelDev>> devs;
    ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
    dev = std::move(devs[0]);
    ASSERT_EQ(dev->InitZel(0, 0), 0);
}

void OneBoardTest::TearDown()
{
    gf_SetZelDev(nullptr);
    dev.reset();
    zel_CloseDriver();
    gf_SetFennix(nullptr);
    fennix.reset();
    TolvexTest::TearDown();
}

std::vector<SimStroke> TraceStrokes(const std::vector<SimTraceRec>& trace, size_t from, size_t to, double& x,
                                    double& y)
{
    std::vector<SimStroke> out;
    auto um = [](double v) { return qint64(std::llround(v * 1000.0)); };
    for (size_t i = from; i < to; ++i) {
        const SimTraceRec& r = trace[i];
        if (r.m_nKind == SIMTR_MARK) {
            SimStroke s{um(x), um(y), um(r.m_dX), um(r.m_dY)};
            if (std::make_pair(s[2], s[3]) < std::make_pair(s[0], s[1]))
                s = {s[2], s[3], s[0], s[1]};
            out.push_back(s);
        }
        if (r.m_nKind == SIMTR_MARK || r.m_nKind == SIMTR_JUMP) {
            x = r.m_dX;
            y = r.m_dY;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}
