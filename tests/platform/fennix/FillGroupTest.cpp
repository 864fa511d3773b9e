// Hatch and spiral groups hold a generated fill beside their children: marking order, copies,
// transformations, and files that rebuild it.

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/platform/fennix/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A 10 x 10 square (pen 1) hatched at distance 1 with block 1 (pen 5), average lines.
std::unique_ptr<CEntHatchGroup> HatchedSquare()
{
    auto hatch = std::make_unique<CEntHatchGroup>();
    hatch->m_hatchParam[0] = CHatchParam();
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_nPen = 5;
    hatch->m_hatchParam[0].m_dBoardStep = 0.0;
    MakeRect(0, 0, 10, 10, 1)->InsertToChildTail(hatch.get());
    hatch->ReHatchFill();
    return hatch;
}

std::vector<int> MarkPens(const CEntity& e)
{
    std::vector<MarkCurve> curves;
    e.GetMarkCurves(curves);
    std::vector<int> pens;
    for (const MarkCurve& c : curves)
        pens.push_back(c.m_nPen);
    return pens;
}

Pt2d FirstFillPoint(const CEntity& e)
{
    const CEntity* fill = static_cast<const CEntFillGroup&>(e).GetFillEntity();
    const CSectObject* s = fill->GetChildHead()->GetSectChain()->GetSectHead();
    return static_cast<const CSectLine2d*>(s)->GetPtArray()[0];
}

} // namespace

TEST(FillGroup, ContoursAreMarkedByTheFlagsAroundTheFill)
{
    auto hatch = HatchedSquare();
    ASSERT_TRUE(hatch->GetFillEntity());
    EXPECT_EQ(hatch->GetFillEntity()->GetChildCnt(), 10);
    const std::vector<int> lines(10, 5);
    struct Case { int contour, toggle; std::vector<int> pens; };
    std::vector<int> contourFirst = {1}, fillFirst = lines;
    contourFirst.insert(contourFirst.end(), lines.begin(), lines.end());
    fillFirst.push_back(1);
    const Case cases[] = {{1, 1, contourFirst}, {1, 0, fillFirst}, {0, 1, lines}, {0, 0, lines}};
    for (const Case& c : cases) {
        hatch->m_nMarkContour = c.contour;
        hatch->m_nToggleFlag = c.toggle;
        EXPECT_EQ(MarkPens(*hatch), c.pens) << c.contour << c.toggle;
    }
    // A spiral marks its rings only.
    auto spiral = std::make_unique<CEntSpiralHatchGroup>();
    spiral->m_spiralParam.m_nPen = 4;
    spiral->m_spiralParam.m_dMinPitch = 1;
    MakeRect(0, 0, 10, 10, 1)->InsertToChildTail(spiral.get());
    spiral->ReSpiralHatchFill(0.01);
    EXPECT_EQ(MarkPens(*spiral), std::vector<int>{4});
}

TEST(FillGroup, CopiesMovesAndOtherTransformations)
{
    auto hatch = HatchedSquare();
    std::unique_ptr<CEntity> copy(hatch->GetTreeCopy());
    const CEntity* copyFill = static_cast<CEntHatchGroup*>(copy.get())->GetFillEntity();
    ASSERT_TRUE(copyFill);
    EXPECT_NE(copyFill, hatch->GetFillEntity());

    // A move carries the lines along as they are.
    CMatrix2d move;
    move.Move(3, 4);
    ASSERT_TRUE(hatch->Transform(move, TRANS_MOVE));
    EXPECT_EQ(FirstFillPoint(*hatch), Pt2d(3, 4.5));
    EXPECT_TRUE(SameBox(hatch->GetBox(), Box2d(3, 4, 13, 14)));
    EXPECT_EQ(FirstFillPoint(*copy), Pt2d(0, 0.5));

    // A stretch fills the new outline again: lines at the block's distance, not stretched apart.
    CMatrix2d stretch;
    stretch.Scale(0, 0, 1, 2);
    ASSERT_TRUE(copy->Transform(stretch));
    EXPECT_EQ(static_cast<CEntHatchGroup*>(copy.get())->GetFillEntity()->GetChildCnt(), 20);
}

TEST(FillGroup, TheFileHoldsNoFillAndReadingMakesItAgain)
{
    auto hatch = HatchedSquare();
    auto bare = HatchedSquare();
    bare->m_hatchParam[0].m_bEnable = 0;
    bare->ReHatchFill();
    EXPECT_FALSE(bare->GetFillEntity());
    bare->m_hatchParam[0].m_bEnable = 1;
    CRecordWriter a, b;
    ASSERT_TRUE(hatch->Write(a));
    ASSERT_TRUE(bare->Write(b));
    EXPECT_EQ(a.GetData(), b.GetData()) << "the fill is not written";

    CRecordReader r(a.GetData());
    std::unique_ptr<CEntity> read(gf_ReadEntity(r));
    ASSERT_TRUE(read);
    auto* h = static_cast<CEntHatchGroup*>(read.get());
    ASSERT_TRUE(h->GetFillEntity());
    EXPECT_EQ(h->GetFillEntity()->GetChildCnt(), 10);
    EXPECT_EQ(MarkPens(*h), MarkPens(*hatch));
}

TEST(FillGroup, ArrayCopiesOfTheChildrenAreFilledAndPilesAreRefused)
{
    auto hatch = HatchedSquare();
    CEntity* square = hatch->GetChildHead();
    square->m_nArrayCntX = 3;
    square->m_dArrayDistX = 20;
    EXPECT_EQ(hatch->ReHatchFill(), 30);
    // Copies on top of each other count once.
    square->m_nArrayCntX = square->m_nArrayCntY = 100;
    square->m_dArrayDistX = square->m_dArrayDistY = 0;
    EXPECT_EQ(hatch->ReHatchFill(), 10);
    // Ten thousand copies each overlapping all the others are no drawing to fill.
    square->m_dArrayDistX = square->m_dArrayDistY = 0.001;
    EXPECT_EQ(hatch->ReHatchFill(), 0);
    EXPECT_FALSE(hatch->GetFillEntity());
}

TEST(FillGroup, AHatchCutShortByTheLimitsKeepsAFlagAndItsText)
{
    auto hatch = HatchedSquare();
    EXPECT_FALSE(hatch->IsFillCut());
    // 10 / 1e-6 lines: past the engine's limit.
    hatch->m_hatchParam[0].m_nFlags = 0x01;
    hatch->m_hatchParam[0].m_dLineDist = 1e-6;
    hatch->ReHatchFill();
    EXPECT_TRUE(hatch->IsFillCut());
    EXPECT_TRUE(CEntHatchGroup::GetFillCutText().contains("2000000"));
    // A copy carries it; a fill within the limits clears it.
    std::unique_ptr<CEntity> copy(hatch->GetTreeCopy());
    EXPECT_TRUE(static_cast<CEntHatchGroup*>(copy.get())->IsFillCut());
    hatch->m_hatchParam[0].m_dLineDist = 0.5;
    hatch->ReHatchFill();
    EXPECT_FALSE(hatch->IsFillCut());
}

// A hatch that finds no closed outline, only curves whose ends do not meet, says so; one that
// fills a closed outline beside them says it left them out; no block asking for a fill, nothing.
TEST(FillGroup, AHatchSaysWhichOpenCurvesItLeftOut)
{
    const auto sides = [](CEntity* into) {
        const Pt2d c[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (int k = 0; k < 4; ++k)
            MakeLine(c[k], c[(k + 1) % 4])->InsertToChildTail(into);
    };
    const struct { const char* name; bool open, closed, enabled, told, leftOut; } cases[] = {
        {"four sides, each its own curve", true, false, true, true, false},
        {"the same sides and a closed square", true, true, true, false, true},
        {"a closed square", false, true, true, false, false},
        {"four sides, no block enabled", true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEntHatchGroup hatch;
        hatch.m_hatchParam[0].m_bEnable = c.enabled;
        hatch.m_hatchParam[0].m_dLineDist = 1;
        if (c.open)
            sides(&hatch);
        if (c.closed)
            MakeRect(20, 0, 30, 10)->InsertToChildTail(&hatch);
        hatch.ReHatchFill();
        EXPECT_EQ(hatch.IsNoOutline(), c.told);
        EXPECT_EQ(hatch.IsOpenLeftOut(), c.leftOut);
        EXPECT_EQ(hatch.GetFillEntity() != nullptr, c.closed && c.enabled);
        const QString said = hatch.GetOpenCurvesText();
        if (c.told)
            EXPECT_EQ(said, CEntHatchGroup::GetNoOutlineText());
        if (c.leftOut) {
            EXPECT_TRUE(said.contains("4 curves")) << said.toStdString();
            EXPECT_TRUE(said.contains("(0.00, 0.00) and (10.00, 10.00)")) << said.toStdString();
            EXPECT_TRUE(said.contains("Auto Connect")) << said.toStdString();
        }
    }
    const QString text = CEntHatchGroup::GetNoOutlineText();
    EXPECT_TRUE(text.contains("Auto Connect"));
    EXPECT_TRUE(text.contains("\"Auto connect curve\""));
}

// The lines report as they are made, so a Cancel among them is seen: with "All calc" every
// outline is one shape, and a progress that cancels at its first call after one half stops the
// hatch (-1) and keeps the fill it had, in every kind of line and in cross hatching.
TEST(FillGroup, ACancelAmongTheLinesStopsTheHatchAndKeepsItsFill)
{
    CEntHatchGroup hatch;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            MakeRect(i, j, i + 0.5, j + 0.5)->InsertToChildTail(&hatch);
    CHatchParam& b = hatch.m_hatchParam[0];
    b.m_bEnable = 1;
    b.m_dLineDist = 0.5;
    ASSERT_TRUE(b.m_nFlags & HATCHF_ALLCALC);
    const int kept = hatch.ReHatchFill();
    ASSERT_GT(kept, 0);
    const auto fillCount = [&hatch] { return hatch.GetFillEntity() ? hatch.GetFillEntity()->GetChildCnt() : 0; };
    ASSERT_EQ(fillCount(), kept);

    // Told all the way: the shares only grow and reach the end; the fill is the same as untold.
    std::vector<double> told;
    const int whole = hatch.ReHatchFill([&told](double s) { told.push_back(s); return true; });
    EXPECT_EQ(whole, kept);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    ASSERT_FALSE(told.empty());
    EXPECT_GT(told.back(), 0.99);
    EXPECT_GT(std::count_if(told.begin(), told.end(), [](double s) { return s > 0.5; }), 100);
    EXPECT_EQ(told.back(), 1.0);

    const struct { const char* name; int flags; } kinds[] = {
        {"one way", HATCHF_ALLCALC | HATCHF_AVERAGE},
        {"back and forth, piece by piece", HATCHF_ALLCALC | HATCHF_AVERAGE | HATCHF_BIDIR | HATCHF_TYPE4},
        {"joined", HATCHF_ALLCALC | HATCHF_BIDIR | HATCHF_JOINED},
        {"cross", HATCHF_ALLCALC | HATCHF_CROSS},
        {"rings", HATCHF_ALLCALC | HATCHF_RING},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        b.m_nFlags = k.flags;
        b.m_dLineDist = 0.01;
        double last = 0.0;
        const int made = hatch.ReHatchFill([&last](double s) {
            last = s;
            return s <= 0.2;
        });
        EXPECT_EQ(made, -1);
        EXPECT_GT(last, 0.2);
        EXPECT_LT(last, 0.4) << "among the lines";
        EXPECT_EQ(fillCount(), kept);
        b.m_nFlags = HATCHF_ALLCALC | HATCHF_AVERAGE;
        b.m_dLineDist = 0.5;
    }
}

// Cancel while the open curves a hatch leaves out are judged, its last work, keeps the fill and
// what was told of them as they were.
TEST(FillGroup, ACancelWhileOpenCurvesAreJudgedKeepsTheFill)
{
    CEntHatchGroup hatch;
    MakeRect(0, 0, 10, 10)->InsertToChildTail(&hatch);
    // Plates of lines whose corners lie 0.05 apart: they nearly meet.
    for (int k = 0; k < 20; ++k) {
        const double x = 20.0 + 3.0 * k;
        MakeLine({x, 0}, {x + 1.95, 0})->InsertToChildTail(&hatch);
        MakeLine({x + 2, 0}, {x + 2, 1.95})->InsertToChildTail(&hatch);
        MakeLine({x + 2, 2}, {x + 0.05, 2})->InsertToChildTail(&hatch);
        MakeLine({x, 2}, {x, 0.05})->InsertToChildTail(&hatch);
    }
    hatch.m_hatchParam[0].m_bEnable = 1;
    hatch.m_hatchParam[0].m_dLineDist = 0.5;
    ASSERT_GT(hatch.ReHatchFill(), 0);
    const CEntity* fill = hatch.GetFillEntity();
    const QString said = hatch.GetOpenCurvesText();
    ASSERT_TRUE(said.contains("80 curves nearly meet")) << said.toStdString();
    hatch.m_hatchParam[0].m_dLineDist = 0.25;
    int ends = 0;
    EXPECT_EQ(hatch.ReHatchFill([&ends](double s) { return s < 1.0 || ++ends < 2; }), -1);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(hatch.GetFillEntity(), fill);
    EXPECT_EQ(hatch.GetOpenCurvesText(), said);
}

// A dashed hatch tells the dashes as the last part of its progress; Cancel while its curves or
// dashes are made keeps the fill (dashes and all) as it was.
TEST(FillGroup, ACancelAmongTheCurvesOrDashesKeepsTheFill)
{
    CEntHatchGroup hatch;
    for (int i = 0; i < 10; ++i)
        MakeRect(i * 2, 0, i * 2 + 1.5, 10)->InsertToChildTail(&hatch);
    CHatchParam& b = hatch.m_hatchParam[0];
    b.m_bEnable = 1;
    b.m_dLineDist = 0.05;
    hatch.m_dFillDashLen = 0.3;
    hatch.m_dFillGapLen = 0.2;
    std::vector<double> told;
    const int made = hatch.ReHatchFill([&told](double s) { told.push_back(s); return true; });
    ASSERT_GT(made, 0);
    ASSERT_TRUE(hatch.GetFillEntity());
    const CEntity* fill = hatch.GetFillEntity();
    const int dashes = fill->GetChildCnt();
    EXPECT_GT(dashes, made);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1.0);
    EXPECT_GT(std::count_if(told.begin(), told.end(), [](double s) { return s > 0.4 && s < 0.7; }), 100);
    EXPECT_GT(std::count_if(told.begin(), told.end(), [](double s) { return s > 0.7 && s < 1.0; }), 100);
    for (const double at : {0.5, 0.8, 1.0}) {
        SCOPED_TRACE(at);
        double last = 0.0;
        EXPECT_EQ(hatch.ReHatchFill([&last, at](double s) {
            last = s;
            return s < at;
        }),
                  -1);
        EXPECT_GE(last, at);
        EXPECT_EQ(hatch.GetFillEntity(), fill);
        EXPECT_EQ(fill->GetChildCnt(), dashes);
    }
}
