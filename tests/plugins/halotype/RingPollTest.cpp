#include "plugins/halotype/RingPoll.h"

#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct RecordingClient : CRingPollClient
{
    bool markWnd = true;
    bool busy = false;
    int starts = 0;
    int lights = 0;
    int partTimes = 0;
    QStringList status;

    bool IsMarkWindow() const override { return markWnd; }
    bool IsRunBusy() const override { return busy; }
    void OnStartInput() override { ++starts; }
    void OnLightInput() override { ++lights; }
    void ShowPartTime() override { ++partTimes; }
    void ShowStatus(const QString& text) override { status << text; }
};

class RingPollTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = std::move(devs[0]);
        dev->SetPump([] {});
        sim = dev->GetSimBoard();
        dev->m_cfg.nStartInBit = 2;
    }
    void TearDown() override
    {
        dev.reset();
        zel_CloseDriver();
        TolvexTest::TearDown();
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            poll.Tick(dev.get(), client);
    }

    std::unique_ptr<CZelDev> dev;
    CSimBoard* sim = nullptr;
    CRingPoll poll;
    RecordingClient client;
};

TEST_F(RingPollTest, LatchedStartInputStartsOneRunPerPress)
{
    struct Case
    {
        const char* name;
        int latch;
        int low;
        int startsWhileHeld;
    };
    const Case cases[] = {
        {"latch", 1, 0, 1},
        {"no latch: a held input starts again", 0, 0, 3},
        {"inverted latch", 1, 1, 1},
    };
    for (const Case& c : cases) {
        client = RecordingClient{};
        poll = CRingPoll{};
        dev->m_cfg.nStartInLatch = c.latch;
        dev->m_cfg.nStartInLow = c.low;
        const int pressed = c.low ? 0 : 1;
        sim->SetInput(2, 1 - pressed);
        Ticks(2);
        EXPECT_EQ(client.starts, 0) << c.name;
        sim->SetInput(2, pressed);
        Ticks(3);
        EXPECT_EQ(client.starts, c.startsWhileHeld) << c.name;
        sim->SetInput(2, 1 - pressed);
        Ticks(1);
        sim->SetInput(2, pressed);
        Ticks(1);
        EXPECT_EQ(client.starts, c.startsWhileHeld + 1) << c.name;
    }
}

TEST_F(RingPollTest, InputsOutsideThePortAreNeverRead)
{
    sim->SetInputs(0xFFFF);
    for (int bit : {-1, 16}) {
        dev->m_cfg.nStartInBit = bit;
        dev->m_cfg.nLightInBit = bit;
        sim->ClearCallLog();
        Ticks(3);
        const std::vector<std::string> calls = sim->GetCallLog();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReadPort"), 0) << bit;
    }
    EXPECT_EQ(client.starts + client.lights, 0);

    dev->m_cfg.nLightInBit = 4;
    Ticks(1);
    EXPECT_EQ(client.lights, 1);
}

TEST_F(RingPollTest, SixthNonReadyTickInARowSwitchesTheStartInputOffAndSaysSo)
{
    sim->SetInput(2, 1);
    // Five in a row, a good tick, five again: still on.
    for (int i = 0; i < 5; ++i)
        sim->InjectFault("CheckStop", 1, 3);
    Ticks(6);
    for (int i = 0; i < 5; ++i)
        sim->InjectFault("CheckStop", 1, 3);
    Ticks(5);
    EXPECT_EQ(dev->m_cfg.nStartInBit, 2);
    EXPECT_TRUE(client.status.isEmpty());
    EXPECT_EQ(client.starts, 11);

    sim->InjectFault("CheckStop", 1, 3);
    Ticks(1);
    EXPECT_EQ(dev->m_cfg.nStartInBit, -1);
    EXPECT_EQ(client.status.size(), 1);
    EXPECT_EQ(client.starts, 11);
    EXPECT_EQ(poll.GetStartErrors(), 0);
}

TEST_F(RingPollTest, OnlyTheIdleMarkWindowPollsABusyOneShowsThePartTime)
{
    sim->SetInput(2, 1);
    client.markWnd = false;
    Ticks(2);
    EXPECT_EQ(client.starts, 0);
    EXPECT_EQ(client.partTimes, 0);

    client.markWnd = true;
    client.busy = true;
    Ticks(2);
    EXPECT_EQ(client.starts, 0);
    EXPECT_EQ(client.partTimes, 2);
    dev->m_nStopRequest = 1;
    Ticks(1);
    EXPECT_EQ(client.partTimes, 2);
}

TEST_F(RingPollTest, LaserSleepsAfterTheIdleTimeOnlyWhileNoRunIsBusy)
{
    dev->m_cfg.nSleepTime = 5;
    dev->m_clock.SetClockValue(1e12);   // any elapsed time is far beyond five seconds
    dev->m_clock.Start();
    // The clock counts whole milliseconds: let the first one pass.
    while (dev->m_clock.GetTotalMs() == 0)
        QThread::usleep(100);
    client.busy = true;
    Ticks(1);
    EXPECT_EQ(sim->GetLaserState().bSleeping, 0);
    client.busy = false;
    Ticks(1);
    EXPECT_EQ(sim->GetLaserState().bSleeping, 1);
}

TEST(RingTime, PartsArePaddedToTwoAndThreeDigits)
{
    EXPECT_EQ(FormatRingTime(3, 5, 9, 42), "03:05:09.042");
    EXPECT_EQ(FormatRingTime(12, 0, 0, 0), "12:00:00.000");
    EXPECT_EQ(FormatRingTime(0, 10, 59, 999), "00:10:59.999");
}

} // namespace
