#include "platform/zelmio/ZelMio.h"

#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Pos = std::pair<double, double>;

unsigned short SignMag(int v)
{
    return static_cast<unsigned short>(v < 0 ? 0x8000 | -v : v);
}

// Two instant boards; board 0 is current with 1000 command bits per mm.
class ZelMioTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 2, devs));
        dev = std::move(devs[0]);
        other = std::move(devs[1]);
        ASSERT_EQ(dev->m_nCardIndex, 0);
        ASSERT_EQ(other->m_nCardIndex, 1);
        dev->SetPump([] {});
        ASSERT_EQ(dev->InitZel(0, 0), 0);
        dev->m_dScaleX = dev->m_dScaleY = 0.001;
        gf_SetZelDev(dev.get());
        sim = dev->GetSimBoard();
    }
    void TearDown() override
    {
        gf_SetZelDev(nullptr);
        dev.reset();
        other.reset();
        zel_CloseDriver();
        TolvexTest::TearDown();
    }

    static std::vector<unsigned short> Table(const std::function<Pos(int r, int c)>& node)
    {
        std::vector<unsigned short> t(MIO_COR_WORDS);
        for (int r = 0; r < MIO_COR_NODES; ++r)
            for (int c = 0; c < MIO_COR_NODES; ++c) {
                const Pos p = node(r, c);
                t[size_t((r * MIO_COR_NODES + c) * 2)] = SignMag(int(p.first));
                t[size_t((r * MIO_COR_NODES + c) * 2 + 1)] = SignMag(int(p.second));
            }
        return t;
    }

    // The commanded corners of a 10 mm square marked after a jump to its first corner.
    static std::vector<Pos> Square() { return {{-5, 2}, {5, 2}, {5, 12}, {-5, 12}, {-5, 2}}; }

    // Marks the square; the traced positions of the jump and the marks, in order.
    std::vector<Pos> MarkSquare()
    {
        sim->ClearTrace();
        const std::vector<Pos> sq = Square();
        EXPECT_EQ(dev->StartList(0), 0);
        EXPECT_EQ(dev->listJumpTo(sq[0].first, sq[0].second), 0);
        for (size_t i = 1; i < sq.size(); ++i)
            EXPECT_EQ(dev->listMarkTo(sq[i].first, sq[i].second), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<Pos> out;
        for (const SimTraceRec& r : TraceOf(*sim, {SIMTR_JUMP, SIMTR_MARK}))
            out.emplace_back(r.m_dX, r.m_dY);
        return out;
    }

    void ExpectSquare(const std::function<Pos(Pos)>& where)
    {
        const std::vector<Pos> got = MarkSquare();
        const std::vector<Pos> sq = Square();
        ASSERT_EQ(got.size(), sq.size());
        for (size_t i = 0; i < sq.size(); ++i) {
            SCOPED_TRACE(i);
            const Pos want = where(sq[i]);
            EXPECT_NEAR(got[i].first, want.first, 1e-9);
            EXPECT_NEAR(got[i].second, want.second, 1e-9);
        }
    }

    std::unique_ptr<CZelDev> dev;
    std::unique_ptr<CZelDev> other;
    CSimBoard* sim = nullptr;
};

struct Call
{
    const char* name;
    std::function<MioResult(unsigned char card)> call;
    std::function<void(const CSimBoard& board)> check;
};

const std::vector<Call>& AllCalls()
{
    static const std::vector<Call> calls = {
        {"WriteCorTable",
         [](unsigned char c) { return MIO_WriteCorTable(c, 0, std::vector<unsigned short>(MIO_COR_WORDS, 0)); },
         [](const CSimBoard& b) {
             EXPECT_EQ(b.GetCorTable(), std::vector<unsigned short>(MIO_COR_WORDS, 0));
             EXPECT_EQ(b.GetCorFlag(), 0);
         }},
        {"EnableLaser", [](unsigned char c) { return MIO_EnableLaser(c); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().bLaserEnabled, 1); }},
        {"SetControlMode", [](unsigned char c) { return MIO_SetControlMode(c, 0); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nControlMode, 0); }},
        {"SetLaserMode", [](unsigned char c) { return MIO_SetLaserMode(c, 3); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nLaserMode, 3); }},
        {"SetDelayMode", [](unsigned char c) { return MIO_SetDelayMode(c, 1); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nDelayMode, 1); }},
        {"SetTiming", [](unsigned char c) { return MIO_SetTiming(c, 20); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nTick, 20); }},
        {"SetStandby", [](unsigned char c) { return MIO_SetStandby(c, 65535, 200, 1); },
         [](const CSimBoard& b) {
             const SimLaserState s = b.GetLaserState();
             EXPECT_EQ(s.nStandbyHalfPeriod, 65535);
             EXPECT_EQ(s.nStandbyPulseWidth, 200);
             EXPECT_EQ(s.bStandby, 1);
         }},
        {"SetFirstPulseKiller", [](unsigned char c) { return MIO_SetFirstPulseKiller(c, 150); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nFirstPulseKiller, 150); }},
        {"SetPwmHalfPeriod", [](unsigned char c) { return MIO_SetPwmHalfPeriod(c, 500); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nPwmHalfPeriod, 500); }},
        {"SetPwmPulseWidth", [](unsigned char c) { return MIO_SetPwmPulseWidth(c, 499); },
         [](const CSimBoard& b) { EXPECT_EQ(b.GetLaserState().nPwmPulseWidth, 499); }},
        {"Cmd", [](unsigned char c) { return MIO_Cmd(c, MIO_CMD_ANALOG, 4095, 2048, 0, 0, 0); },
         [](const CSimBoard& b) {
             EXPECT_EQ(b.GetLaserState().nAnalog1, 4095);
             EXPECT_EQ(b.GetLaserState().nAnalog2, 2048);
         }},
        {"SetAxisOriginParam", [](unsigned char c) { return MIO_SetAxisOriginParam(c, 300, 0x11); },
         [](const CSimBoard& b) {
             EXPECT_EQ(b.GetLaserState().nAxisOriginSpeed, 300);
             EXPECT_EQ(b.GetLaserState().nAxisOriginFlags, 0x11);
         }},
    };
    return calls;
}

TEST_F(ZelMioTest, EveryCallIsKeptByTheCardsBoardOnly)
{
    for (const Call& c : AllCalls()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(0).wCode, MIO_OK);
        c.check(*sim);
    }
    // The other card heard nothing.
    const SimLaserState s = other->GetSimBoard()->GetLaserState();
    EXPECT_EQ(s.bLaserEnabled, 0);
    EXPECT_EQ(s.nTick, -1);
    EXPECT_EQ(s.nAnalog1, -1);
    EXPECT_TRUE(other->GetSimBoard()->GetCorTable().empty());
}

TEST_F(ZelMioTest, MissingOrUnpluggedBoardIsRefused)
{
    CSimBoard* lost = other->GetSimBoard();
    lost->Unplug();
    struct Case { unsigned char card; unsigned short code; };
    const Case cases[] = {{1, MIO_ERR_LOST}, {2, MIO_ERR_NOBOARD}, {8, MIO_ERR_NOBOARD}, {255, MIO_ERR_NOBOARD}};
    for (const Call& c : AllCalls())
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " card " << int(k.card));
            EXPECT_EQ(c.call(k.card).wCode, k.code);
        }
    EXPECT_EQ(lost->GetLaserState().nTick, -1);
    EXPECT_TRUE(lost->GetCorTable().empty());

    // Back again, it answers; with the driver closed no card does.
    lost->Replug();
    EXPECT_EQ(MIO_EnableLaser(1).wCode, MIO_OK);
    gf_SetZelDev(nullptr);
    zel_CloseDriver();
    EXPECT_EQ(MIO_EnableLaser(0).wCode, MIO_ERR_NOBOARD);
}

TEST_F(ZelMioTest, BoardRefusalsReachTheCaller)
{
    EXPECT_EQ(MIO_Cmd(0, 0x23, 1, 2, 0, 0, 0).wCode, MIO_ERR_CMD);
    EXPECT_EQ(sim->GetLaserState().nAnalog1, -1);

    // A board that answers non-zero once, as the set-up's retry loops must survive.
    sim->InjectFault("MIO_SetTiming", 1, 7);
    EXPECT_EQ(MIO_SetTiming(0, 1).wCode, 7);
    EXPECT_EQ(sim->GetLaserState().nTick, -1);
    EXPECT_EQ(MIO_SetTiming(0, 1).wCode, MIO_OK);
    EXPECT_EQ(sim->GetLaserState().nTick, 1);
}

// Step of the grid in mm at 1000 bits per mm.
constexpr double STEP_MM = MIO_COR_STEP / 1000.0;

TEST_F(ZelMioTest, CorrectionTableMovesTracedPositions)
{
    struct Case
    {
        const char* name;
        int flag;
        std::function<Pos(int r, int c)> node;     // offsets in bits
        std::function<Pos(Pos)> where;             // traced position of a commanded one
    };
    const Case cases[] = {
        {"zero table is the identity", 1, [](int, int) { return Pos{0, 0}; }, [](Pos p) { return p; }},
        {"+1 mm in X everywhere", 1, [](int, int) { return Pos{1000, 0}; },
         [](Pos p) { return Pos{p.first + 1.0, p.second}; }},
        {"flag 0 runs uncorrected", 0, [](int, int) { return Pos{1000, 0}; }, [](Pos p) { return p; }},
        {"-1 mm in Y by the sign bit", 1, [](int, int) { return Pos{0, -1000}; },
         [](Pos p) { return Pos{p.first, p.second - 1.0}; }},
        // X offsets grow with the row (Y), Y offsets with the column (X); the square's corners
        // lie between nodes, so they also show the interpolation.
        {"rows are Y, columns X, interpolated", 1,
         [](int r, int c) { return Pos{(r - 32) * 64, (c - 32) * -32}; },
         [](Pos p) {
             return Pos{p.first + p.second / STEP_MM * 0.064, p.second - p.first / STEP_MM * 0.032};
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<unsigned short> t = Table(k.node);
        ASSERT_EQ(MIO_WriteCorTable(0, k.flag, t).wCode, MIO_OK);
        EXPECT_EQ(sim->GetCorTable(), t);
        EXPECT_EQ(sim->GetCorFlag(), k.flag);
        ExpectSquare(k.where);
    }
}

TEST_F(ZelMioTest, WrongSizeTableIsRefusedAndTheOldOneStays)
{
    const std::vector<unsigned short> shift = Table([](int, int) { return Pos{1000, 0}; });
    ASSERT_EQ(MIO_WriteCorTable(0, 1, shift).wCode, MIO_OK);
    const std::vector<unsigned short> zero(MIO_COR_WORDS + 1, 0);
    for (size_t n : {size_t(0), size_t(MIO_COR_WORDS - 1), size_t(MIO_COR_WORDS + 1), size_t(65 * 65)}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MIO_WriteCorTable(0, 1, std::span<const unsigned short>(zero.data(), n)).wCode,
                  MIO_ERR_PARAM);
    }
    EXPECT_EQ(sim->GetCorTable(), shift);
    ExpectSquare([](Pos p) { return Pos{p.first + 1.0, p.second}; });
}

} // namespace
