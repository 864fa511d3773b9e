#include "platform/fennix/text/EntSuperText.h"

#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// A text "AB" in DejaVu Sans, arrayed 2 x 2 by (20, 15) with its own array switch on.
class TextArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                dir.filePath(QStringLiteral("DejaVuSans.ttf"))));
        ASSERT_EQ(fm.Create(dir.path(), false), 1);
        gf_SetFontMgr(&fm);
        text.m_strText = QStringLiteral("AB");
        text.m_nArrayCntX = 2;
        text.m_nArrayCntY = 2;
        text.m_dArrayDistX = 20;
        text.m_dArrayDistY = 15;
        text.m_nTextArray = TEXTARRAY_ON;
        ASSERT_GT(text.RebuildAllStrCurve(), 0);
        single = Copies()[0]->GetBox();
    }
    void TearDown() override { gf_SetFontMgr(nullptr); }

    std::vector<CEntity*> Copies() const
    {
        std::vector<CEntity*> out;
        for (CEntity* c = text.GetChildHead(); c; c = c->GetNext())
            out.push_back(c);
        return out;
    }
    static void ExpectBox(const Box2d& got, Box2d want, const CMatrix2d& m = CMatrix2d())
    {
        const Pt2d a = Pt2d(want.x1, want.y1) * m, b = Pt2d(want.x2, want.y2) * m;
        want = Box2d(a, b);
        want.Adjust();
        EXPECT_NEAR(got.x1, want.x1, 1e-6);
        EXPECT_NEAR(got.y1, want.y1, 1e-6);
        EXPECT_NEAR(got.x2, want.x2, 1e-6);
        EXPECT_NEAR(got.y2, want.y2, 1e-6);
    }

    QTemporaryDir dir;
    CFontMgr fm;
    CEntSuperText text;
    Box2d single;   // the first copy as laid out without any copy matrix
};

} // namespace

TEST_F(TextArrayTest, EachCopyIsAChildGroupAtItsOffsetAndNotReplicatedAgain)
{
    const std::vector<Pt2d> offsets = text.GetArrayOffsets();
    const std::vector<CEntity*> copies = Copies();
    ASSERT_EQ(copies.size(), 4u);
    for (size_t j = 0; j < copies.size(); ++j)
        ExpectBox(copies[j]->GetBox(), single, CMatrix2d().Move(offsets[j].x, offsets[j].y));
    // The generic array must not add a second set of copies to the drawing, marking or box.
    std::vector<Pt2d> storage;
    EXPECT_EQ(text.GetCopyOffsets(storage).size(), 1u);
    ExpectBox(text.GetArrayBox(), text.GetBox());
    EXPECT_NEAR(text.GetBox().x2, single.x2 + 20, 1e-6);

    struct Off { const char* name; int textArray; int counts; };
    for (const Off& c : {Off{"switch off", 0, 2}, Off{"one copy", TEXTARRAY_ON, 1}}) {
        SCOPED_TRACE(c.name);
        text.m_nTextArray = c.textArray;
        text.m_nArrayCntX = text.m_nArrayCntY = c.counts;
        text.RebuildAllStrCurve();
        EXPECT_EQ(Copies().size(), 1u);
    }
}

TEST_F(TextArrayTest, CommonThenOwnMatrixPlaceEachCopyAndAWrongSizedListIsIgnored)
{
    const std::vector<Pt2d> offsets = text.GetArrayOffsets();
    const CMatrix2d common = CMatrix2d().Scale(0, 0, 2, 2);
    text.m_matArrayCommon = common;
    text.m_arrayCopyMats.assign(4, CMatrix2d());
    text.m_arrayCopyMats[1] = CMatrix2d().Move(5, 0);
    text.RebuildAllStrCurve();
    std::vector<CEntity*> copies = Copies();
    ASSERT_EQ(copies.size(), 4u);
    ExpectBox(copies[0]->GetBox(), single, common);
    ExpectBox(copies[1]->GetBox(), single,
              CMatrix2d().Move(offsets[1].x, offsets[1].y) * common * CMatrix2d().Move(5, 0));

    // A list for other counts (the array was changed) places nothing beyond the common matrix.
    text.m_arrayCopyMats.assign(3, CMatrix2d().Move(100, 100));
    text.RebuildAllStrCurve();
    copies = Copies();
    ASSERT_EQ(copies.size(), 4u);
    for (size_t j = 0; j < copies.size(); ++j)
        ExpectBox(copies[j]->GetBox(), single, CMatrix2d().Move(offsets[j].x, offsets[j].y) * common);
}

TEST_F(TextArrayTest, TransformedTextKeepsItsCopiesWhereTheyAreAcrossARebuild)
{
    struct Case
    {
        const char* name;
        CMatrix2d m;
    };
    const Case cases[] = {
        {"move", CMatrix2d().Move(7, -3)},
        {"quarter turn", CMatrix2d().Rotate(3, 4, std::numbers::pi / 2)},
        {"mirror and stretch", CMatrix2d().Scale(1, 1, -1, 2)},
        {"shear", CMatrix2d().ShearX(0, 0, 0.3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.m_matArrayCommon = CMatrix2d().Move(0, 1);
        text.m_arrayCopyMats.assign(4, CMatrix2d());
        text.m_arrayCopyMats[3] = CMatrix2d().Rotate(single.x1, single.y1, 0.5);
        text.RebuildAllStrCurve();
        ASSERT_TRUE(text.Transform(c.m, TRANS_GENERAL));
        std::vector<Box2d> shown;
        for (CEntity* e : Copies())
            shown.push_back(e->GetBox());
        text.RebuildAllStrCurve();
        const std::vector<CEntity*> copies = Copies();
        ASSERT_EQ(copies.size(), shown.size());
        for (size_t j = 0; j < copies.size(); ++j)
            ExpectBox(copies[j]->GetBox(), shown[j]);
    }
}
