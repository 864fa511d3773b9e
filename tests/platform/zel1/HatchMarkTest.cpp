// A hatch on the simulated board: its contours and lines in the order its flags say, each with
// its own pen, and outlines hatched together marked by how they lie.

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/SimBoards.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

class HatchMarkTest : public OneBoardTest
{
protected:
    void SetUp() override
    {
        OneBoardTest::SetUp();
        // Pen 1 marks at 100, pen 5 at 500: the trace's speeds tell the pens apart.
        for (int pen : {1, 5}) {
            CMarkPen* p = fennix->GetPenBox()->GetPen(pen);
            p->SetUseDefault(0);
            p->GetParam().m_dMarkSpeed = pen * 100.0;
        }
    }
    // The mark speeds of the trace, each change once.
    std::vector<double> Speeds(CEntity& e)
    {
        // A curve of pen 0 first, so the board's speed changes at the hatch's first curve.
        const Pt2d line[2] = {{20, 0}, {30, 0}};
        CEntCurve2d reset(line, 2);
        EXPECT_EQ(dev->StartList(0), 0);
        EXPECT_EQ(dev->MarkEnt(&reset, 0, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        dev->GetSimBoard()->ClearTrace();
        EXPECT_EQ(dev->StartList(0), 0);
        EXPECT_EQ(dev->MarkEnt(&e, 0, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<double> speeds;
        for (const SimTraceRec& r : TraceOf(*dev->GetSimBoard(), SIMTR_MARKSPEED))
            if (speeds.empty() || speeds.back() != r.m_dValue)
                speeds.push_back(r.m_dValue);
        return speeds;
    }
};

} // namespace

TEST_F(HatchMarkTest, ContoursAndLinesInTheFlagsOrderWithTheirPens)
{
    CEntHatchGroup hatch;
    hatch.m_hatchParam[0].m_bEnable = 1;
    hatch.m_hatchParam[0].m_nPen = 5;
    const Pt2d pts[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    auto* square = new CEntCurve2d(pts, 5);
    square->SetPen(1);
    square->InsertToChildTail(&hatch);
    hatch.ReHatchFill();
    hatch.UpdateBox(UPDATEBOX_TREE);

    hatch.m_nMarkContour = 1;
    hatch.m_nToggleFlag = 1;
    EXPECT_EQ(Speeds(hatch), (std::vector<double>{100, 500}));
    hatch.m_nToggleFlag = 0;
    EXPECT_EQ(Speeds(hatch), (std::vector<double>{500, 100}));
    hatch.m_nMarkContour = 0;
    EXPECT_EQ(Speeds(hatch), (std::vector<double>{500}));
    // Ten lines of the block were marked.
    EXPECT_EQ(TraceOf(*dev->GetSimBoard(), SIMTR_LASERON).size(), 10u);
}

// A tag with a keyring hole and a ribbon drawn across both, hatched as one: the ribbon lies
// wholly within the tag only, so it is a hole too and the board leaves it unmarked.
TEST_F(HatchMarkTest, ARibbonDrawnAcrossTheKeyringHoleIsLeftUnmarked)
{
    const auto curve = [](std::vector<Pt2d> pts) {
        pts.push_back(pts.front());
        auto* c = new CEntCurve2d(pts.data(), int(pts.size()));
        c->m_chain.SetCloseFlag(1);
        c->UpdateBox(UPDATEBOX_SELF);
        return c;
    };
    const std::vector<Pt2d> tag = {{0, 0}, {30, 0}, {30, 16}, {0, 16}};
    const std::vector<Pt2d> ribbon = {{1, 6.5}, {21, 6.5}, {21, 9.5}, {1, 9.5}};
    std::vector<Pt2d> keyring;
    for (int k = 0; k < 360; ++k)
        keyring.push_back(Pt2d(4 + 2.5 * std::cos(k * M_PI / 180), 8 + 2.5 * std::sin(k * M_PI / 180)));
    CEntHatchGroup hatch;
    CHatchParam& b = hatch.m_hatchParam[0];
    b.m_bEnable = 1;
    b.m_nFlags |= HATCHF_ALLCALC;
    b.m_dLineDist = 0.1;
    b.m_dBoardStep = 0.0;
    curve(tag)->InsertToChildTail(&hatch);
    (new CEntCircle2d(Pt2d(4, 8), Pt2d(6.5, 8)))->InsertToChildTail(&hatch);
    curve(ribbon)->InsertToChildTail(&hatch);
    hatch.ReHatchFill();
    hatch.UpdateBox(UPDATEBOX_TREE);
    hatch.m_nMarkContour = 0;

    PictureFrame frame;
    frame.window = Box2d(-1, -1, 31, 17);
    frame.pxPerUnit = 20;
    const QImage marked = MarkAndDraw(*dev, hatch, frame, 0.1);
    ASSERT_FALSE(marked.isNull());
    QImage expected = DrawFilled({tag}, frame);
    const QImage holes = DrawFilled({keyring, ribbon}, frame);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (qGray(holes.pixel(x, y)) < 128)
                expected.setPixel(x, y, qRgb(255, 255, 255));
    EXPECT_LT(DarkMismatch(marked, expected), 0.02);
}
