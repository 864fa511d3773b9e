// Images of a library coming back into the drawing.

#include "app/ImgLibInsert.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/ViewHarness.h"

#include <QFile>

#include <cmath>

namespace {

ImgLibShape Shape(int kind, std::vector<Pt2d> pts) { return ImgLibShape{kind, std::move(pts)}; }

QByteArray Encode(const std::vector<ImgLibShape>& shapes, quint32& n)
{
    // Through entities, so the records are what the writer makes.
    CEntCombine holder;
    for (const ImgLibShape& s : shapes) {
        CEntity* e = s.nKind == ImgLib::SHAPE_POINT ? static_cast<CEntity*>(new CEntPoint2d(s.pts.data(), int(s.pts.size())))
                                                    : new CEntCurve2d(s.pts.data(), int(s.pts.size()));
        e->InsertToChildTail(&holder);
    }
    n = 0;
    QByteArray out;
    CImgLibFile::WriteShapes(&holder, n, out);
    return out;
}

class ImgLibInsertTest : public ViewHarness
{
protected:
    QString lib() const { return workDir.filePath("ImgLib/User_t.glb"); }
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        workDir.writeFile("ImgLib/.keep", "");
        ASSERT_EQ(CImgLibFile::CreateLib(lib(), "t", "", 0), ImgLib::LIB_OK);
    }
    void Store(const std::vector<ImgLibShape>& shapes)
    {
        quint32 n = 0;
        const QByteArray r = Encode(shapes, n);
        ASSERT_EQ(CImgLibFile::AppendImage(lib(), "img", 1, 1, QByteArray(960, '\xff'), r, n), ImgLib::LIB_OK);
    }
    CEntity* Inserted() const { return dm->GetChildTail(); }
};

const std::vector<Pt2d> SQUARE = {{100, 100}, {110, 100}, {110, 120}, {100, 120}, {100, 100}};

TEST_F(ImgLibInsertTest, AClosedPolylineLandsCentredOnTheDropPointAsOneUndoStep)
{
    Store({Shape(2, SQUARE)});
    cfg.m_nDefaultPen = 3;
    ASSERT_EQ(CImgLibInsert::InsertImage(dm, lib(), 0, Pt2d(5, 7), {}, cfg.m_nDefaultPen), INSERT_OK);
    ASSERT_EQ(dm->GetChildCnt(), 1);
    CEntity* comb = Inserted();
    EXPECT_EQ(comb->GetType() & 0xFFFF, ENT_COMBINE);
    EXPECT_EQ(comb->GetPen(), 3);
    ASSERT_EQ(comb->GetChildCnt(), 1);
    const Box2d box = comb->GetBox();
    EXPECT_NEAR(box.GetCenterPt().x, 5, 1e-4);
    EXPECT_NEAR(box.GetCenterPt().y, 7, 1e-4);
    EXPECT_NEAR(box.Width(), 10, 1e-4) << "original size";
    EXPECT_TRUE(comb->GetChildHead()->GetSectChain()->IsClosed());
    EXPECT_EQ(dm->GetPickCount(), 1);
    EXPECT_TRUE(comb->IsPicked());
    EXPECT_EQ(undo->GetLastUndoName(), "Draw library");
    undo->Undo();
    EXPECT_EQ(dm->GetChildCnt(), 0) << "one step takes the whole image away";

    for (int k : {-1, 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CImgLibInsert::InsertImage(dm, lib(), k, Pt2d(0, 0), {}, 0), INSERT_NONE);
        EXPECT_EQ(dm->GetChildCnt(), 0);
        EXPECT_EQ(undo->GetLastUndoName(), "") << "no step without an image";
    }
}

TEST_F(ImgLibInsertTest, TouchingPiecesAreJoinedByTheirTolerances)
{
    struct Case { const char* name; double gap; int afterJoin; int afterMerge; };
    const Case cases[] = {
        {"0.0005 mm: joined on reading", 0.0005, 1, 1},
        {"0.002 mm: joined only as touching neighbours", 0.002, 2, 1},
        {"0.01 mm: stay apart", 0.01, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto comb = CImgLibInsert::BuildCombine({Shape(2, {{0, 0}, {10, 0}}), Shape(2, {{10 + c.gap, 0}, {20, 5}})});
        CImgLibInsert::JoinCurves(comb.get(), CImgLibInsert::JOIN_TOL);
        EXPECT_EQ(comb->GetChildCnt(), c.afterJoin);
        CImgLibInsert::MergeTouchingCurves(comb.get(), CImgLibInsert::MERGE_TOL);
        EXPECT_EQ(comb->GetChildCnt(), c.afterMerge);
        const CSectChain* ch = comb->GetChildHead()->GetSectChain();
        EXPECT_EQ(ch->GetStart().x, 0.0);
        if (c.afterMerge == 1)
            EXPECT_EQ(ch->GetEnd().y, 5.0);
    }
}

TEST_F(ImgLibInsertTest, PointsAreNeverJoinedAndTheLastCurveIsClosedToo)
{
    auto comb = CImgLibInsert::BuildCombine(
        {Shape(1, {{10, 0}}), Shape(2, {{0, 0}, {10, 0}}), Shape(3, {{10, 0}, {12, 0}, {12, 5}, {10, 5}}),
         Shape(2, {{10, 5}, {0, 0}})});
    CImgLibInsert::JoinCurves(comb.get(), CImgLibInsert::JOIN_TOL);
    CImgLibInsert::MergeTouchingCurves(comb.get(), CImgLibInsert::MERGE_TOL);
    ASSERT_EQ(comb->GetChildCnt(), 2);
    EXPECT_EQ(comb->GetChildHead()->GetType() & 0xFFFF, ENT_POINT);
    const CSectChain* ch = comb->GetChildTail()->GetSectChain();
    EXPECT_TRUE(ch->IsClosed()) << "the last child is finished like the others";
    EXPECT_EQ(ch->GetStart().FabsDist(ch->GetEnd()), 0.0);
}

TEST_F(ImgLibInsertTest, ExportOptionsScaleAboutTheCentre)
{
    struct Case { const char* name; ImgExportOptions opt; std::vector<Pt2d> pts; double w, h; };
    const std::vector<Pt2d> box30x15 = {{0, 0}, {30, 0}, {30, 15}};
    const Case cases[] = {
        {"original size", {1, 1, 60, 60}, box30x15, 30, 15},
        {"lock scale", {0, 1, 60, 10}, box30x15, 60, 30},
        {"free", {0, 0, 60, 30}, box30x15, 60, 30},
        {"flat image keeps its zero height", {0, 0, 60, 30}, {{0, 0}, {30, 0}}, 60, 0},
        {"upright image keeps its zero width", {0, 1, 60, 30}, {{0, 0}, {0, 30}}, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto comb = CImgLibInsert::BuildCombine({Shape(2, c.pts)});
        comb->UpdateBox(UPDATEBOX_TREE);
        const Pt2d centre = comb->GetBox().GetCenterPt();
        CImgLibInsert::ApplyExportSize(comb.get(), c.opt);
        const Box2d b = comb->GetBox();
        EXPECT_NEAR(b.Width(), c.w, 1e-9);
        EXPECT_NEAR(b.Height(), c.h, 1e-9);
        EXPECT_NEAR(b.GetCenterPt().x, centre.x, 1e-9);
        EXPECT_TRUE(std::isfinite(b.x1) && std::isfinite(b.y1));
    }
}

TEST_F(ImgLibInsertTest, DamagedDataInsertsNothing)
{
    Store({Shape(2, SQUARE)});
    QFile f(lib());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 3));
    f.close();
    EXPECT_EQ(CImgLibInsert::InsertImage(dm, lib(), 0, Pt2d(0, 0), {}, 0), INSERT_DAMAGED);
    EXPECT_EQ(dm->GetChildCnt(), 0);
    EXPECT_EQ(undo->GetLastUndoName(), "");
}

} // namespace
