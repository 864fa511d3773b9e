#include "platform/fennix/text/EntSuperText.h"

#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/JsfFont.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/ShxFont.h"
#include "platform/fennix/text/VarText.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/SectLine2d.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <tuple>

namespace {

const QString DEJAVU_DIR = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// A font folder holding the faces named, and a manager over it alone, registered.
class TextLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            ASSERT_TRUE(QFile::copy(DEJAVU_DIR + QLatin1String(f), dir.filePath(QLatin1String(f)))) << f;
        ASSERT_EQ(fm.Create(dir.path(), false), 1);
        gf_SetFontMgr(&fm);
    }
    void TearDown() override { gf_SetFontMgr(nullptr); }

    // The box of the idx-th character entity of the first copy group.
    static Box2d CharBox(const CEntSuperText& t, int idx)
    {
        CEntity* e = t.GetFirstCopyGroup() ? t.GetFirstCopyGroup()->GetChildHead() : nullptr;
        for (int i = 0; e && i < idx; ++i)
            e = e->GetNext();
        return e ? e->GetBox() : Box2d();
    }
    static int CharCount(const CEntSuperText& t)
    {
        return t.GetFirstCopyGroup() ? t.GetFirstCopyGroup()->GetChildCnt() : 0;
    }

    QTemporaryDir dir;
    CFontMgr fm;
};

std::unique_ptr<CEntSuperText> MakeText(const QString& s)
{
    auto t = std::make_unique<CEntSuperText>();
    t->m_strText = s;
    return t;
}

} // namespace

TEST(FontMgrFolder, ListsFontFilesByFamilyWithIdsNamesAndKinds)
{
    QTemporaryDir dir;
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
        ASSERT_TRUE(QFile::copy(DEJAVU_DIR + QLatin1String(f), dir.filePath(QLatin1String(f))));
    // Not a font: skipped, not listed.
    QFile junk(dir.filePath(QStringLiteral("broken.ttf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a font at all");
    junk.close();

    CFontMgr fm;
    ASSERT_EQ(fm.Create(dir.path(), false), 2);
    EXPECT_EQ(fm.GetFontName(0), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(fm.GetFontName(1), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(fm.GetFontID(QStringLiteral("dejavu sans mono")), 1);
    EXPECT_EQ(fm.GetFontID(QStringLiteral("Code 39")), -1);
    EXPECT_EQ(fm.GetFontAttrib(0), FONTATTR_TRUETYPE);
    EXPECT_EQ(fm.GetFontAttrib(2), 0);
    EXPECT_EQ(fm.GetFontAttrib(-1), 0);
    EXPECT_TRUE(fm.GetFontName(7).isEmpty());
    EXPECT_EQ(fm.GetFontCount(FONTATTR_TRUETYPE), 2);
    EXPECT_EQ(fm.GetFontCount(FONTATTR_JSF | FONTATTR_SHX), 0);

    // The family's bold face gives bold; the mono family has none here and synthesises it.
    const FontGlyph* b = fm.GetGlyph(0, U'A', true, false);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->m_bBoldFace);
    const FontGlyph* m = fm.GetGlyph(1, U'A', true, false);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->m_bBoldFace);
    EXPECT_GT(m->m_dMaxX - m->m_dMinX, fm.GetGlyph(1, U'A', false, false)->m_dMaxX - fm.GetGlyph(1, U'A', false, false)->m_dMinX);
    EXPECT_EQ(fm.GetGlyph(5, U'A', false, false), nullptr);
}

TEST_F(TextLayoutTest, HeightIsTheCapitalHeightAndWidthScalesAgainstHalfTheHeight)
{
    auto t = MakeText(QStringLiteral("H"));
    t->m_ptPos = Pt2d(3, 4);
    ASSERT_EQ(t->RebuildAllStrCurve(), 1);
    const Box2d h5 = t->GetBox();
    EXPECT_NEAR(h5.Height(), 10.0, 1e-6);
    EXPECT_NEAR(h5.y1, 4.0, 1e-6) << "baseline through the position";
    t->m_font.m_dWidth = 10.0;
    t->RebuildAllStrCurve();
    EXPECT_NEAR(t->GetBox().Width(), 2.0 * h5.Width(), 1e-6);
    EXPECT_NEAR(t->GetBox().Height(), 10.0, 1e-6);
}

TEST_F(TextLayoutTest, LinesAlignLeftCentreAndRight)
{
    struct Case { const char* name; int align; };
    for (const Case c : {Case{"left", 0}, Case{"centre", 1}, Case{"right", 2}}) {
        SCOPED_TRACE(c.name);
        auto t = MakeText(QStringLiteral("HHHH\nH"));
        t->m_nAlign = c.align;
        ASSERT_EQ(t->RebuildAllStrCurve(), 5);
        const Box2d wide = CharBox(*t, 0) + CharBox(*t, 3);
        const Box2d narrow = CharBox(*t, 4);
        EXPECT_LT(narrow.y2, wide.y1) << "second line below the first";
        const double d = c.align == 0 ? narrow.x1 - wide.x1
                       : c.align == 1 ? narrow.GetCenterPt().x - wide.GetCenterPt().x
                                      : narrow.x2 - wide.x2;
        EXPECT_NEAR(d, 0.0, 0.5);
    }
}

TEST_F(TextLayoutTest, SpacingModesSpaceSlantAndVertical)
{
    auto pair = [&](int mode, double dist, double charSpace) {
        auto t = MakeText(QStringLiteral("HI"));
        t->m_nSpaceMode = mode;
        t->m_dSpaceDist = dist;
        t->m_font.m_dCharSpace = charSpace;
        t->RebuildAllStrCurve();
        return std::make_pair(CharBox(*t, 0), CharBox(*t, 1));
    };
    const auto [h0, i0] = pair(0, 0, 0);
    const auto [h3, i3] = pair(0, 0, 3);
    EXPECT_NEAR(i3.x1 - i0.x1, 3.0, 1e-6) << "mode 0: the character space adds to the advance";
    const auto [hg, ig] = pair(1, 2.5, 0);
    EXPECT_NEAR(ig.x1 - hg.x2, 2.5, 1e-6) << "mode 1: the gap between the ink boxes";
    const auto [hp, ip] = pair(2, 20, 0);
    const auto [hq, iq] = pair(2, 30, 0);
    EXPECT_NEAR((iq.x1 - hq.x1) - (ip.x1 - hp.x1), 10.0, 1e-6) << "mode 2: a fixed pitch";
    EXPECT_NEAR(h0.x1, hp.x1, 1e-9);

    // A space takes the space width when one is set.
    auto sp = MakeText(QStringLiteral("H H"));
    sp->m_font.m_dSpaceWidth = 7.0;
    ASSERT_EQ(sp->RebuildAllStrCurve(), 2) << "the space draws nothing";
    auto nosp = MakeText(QStringLiteral("HH"));
    nosp->RebuildAllStrCurve();
    EXPECT_NEAR(CharBox(*sp, 1).x1 - CharBox(*nosp, 1).x1, 7.0, 1e-6);

    auto slant = MakeText(QStringLiteral("I"));
    slant->m_font.m_dCharAngle = std::numbers::pi / 4;
    slant->RebuildAllStrCurve();
    auto straight = MakeText(QStringLiteral("I"));
    straight->RebuildAllStrCurve();
    EXPECT_NEAR(slant->GetBox().Width() - straight->GetBox().Width(), 10.0, 1e-6) << "45 degrees over the cap height";

    auto vert = MakeText(QStringLiteral("HI"));
    vert->m_bVertical = 1;
    vert->m_font.m_dCharSpace = 1.0;
    vert->RebuildAllStrCurve();
    EXPECT_NEAR(CharBox(*vert, 0).y1 - CharBox(*vert, 1).y1, 11.0, 1e-6);
    EXPECT_NEAR(CharBox(*vert, 0).GetCenterPt().x, CharBox(*vert, 1).GetCenterPt().x, 1e-6);
}

TEST_F(TextLayoutTest, FixedWidthPutsOnlyTheChangingElementsCharactersInCells)
{
    auto make = [](const QString& str, int fixed) {
        auto t = MakeText(str);
        auto lead = std::make_unique<CTextElementStr>();
        lead->m_strText = QStringLiteral("AB");
        auto sn = std::make_unique<CTextElementSerialNo>();
        sn->m_strCur = QStringLiteral("11");
        t->m_elements.push_back(std::move(lead));
        t->m_elements.push_back(std::move(sn));
        t->m_bVarElements = 1;
        t->m_bFixedWidth = fixed;
        t->m_dFixedWidth = 8.0;
        EXPECT_EQ(t->RebuildAllStrCurve(), 4);
        return t;
    };
    ASSERT_EQ(make(QStringLiteral("AB11"), 1)->GetVariableCharMask(), (std::vector<bool>{false, false, true, true}));
    auto plain = make(QStringLiteral("AB11"), 0);
    auto cells = make(QStringLiteral("AB11"), 1);
    EXPECT_NEAR(CharBox(*cells, 1).x1, CharBox(*plain, 1).x1, 1e-9) << "fixed text keeps its place";
    EXPECT_NEAR(CharBox(*cells, 3).x1 - CharBox(*cells, 2).x1, 8.0, 1e-6);
    // The first cell starts where the fixed text ends; its character sits in the middle.
    const double advance = CharBox(*plain, 3).x1 - CharBox(*plain, 2).x1;
    EXPECT_NEAR(CharBox(*cells, 2).x1 - CharBox(*plain, 2).x1, (8.0 - advance) / 2.0, 1e-6);
    // A string that is not the elements' texts cannot tell its changing characters: no cells.
    auto stale = make(QStringLiteral("AB12"), 1);
    EXPECT_TRUE(stale->GetVariableCharMask().empty());
    EXPECT_NEAR(CharBox(*stale, 2).x1, CharBox(*plain, 2).x1, 1e-9);
}

TEST_F(TextLayoutTest, PathTextFollowsThePathPerAlignmentBaseFlipAndTransform)
{
    CSectChain up;   // straight up the Y axis, length 100
    up.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(0, 100)));
    up.UpdateBox();
    FontMetrics met;
    ASSERT_TRUE(fm.GetMetrics(0, met));
    const double descent = met.m_dDescent * 10.0 / met.m_dCapHeight;
    ASSERT_GT(descent, 1.0);
    struct Case
    {
        const char* name;
        int align, base, flip, trans;
        double baseLen, offset;
        double wantX1, wantX2;   // across the path
        double wantStartY;       // where the first character sits along it
        bool forward;            // string order up the path
    };
    // Turned by 90 degrees: the character's height lies along -X, its advance along +Y.
    const Case cases[] = {
        {"start, baseline on the path", 0, PATHBASE_BASE, 0, 0, 0, 0, -10.0, 0.0, 0, true},
        {"end, baseline on the path", 2, PATHBASE_BASE, 0, 0, 0, 0, -10.0, 0.0, 100, true},
        {"start, tops on the path", 0, PATHBASE_TOP, 0, 0, 0, 0, 0.0, 10.0, 0, true},
        {"start, descender line on the path", 0, PATHBASE_BOTTOM, 0, 0, 0, 0, -10.0 - descent, -descent, 0, true},
        {"start, centred on the path", 0, PATHBASE_CENTER, 0, 0, 0, 0, -5.0, 5.0, 0, true},
        {"free, lifted by the offset", 0, PATHBASE_FREE, 0, 0, 0, 3, -13.0, -3.0, 0, true},
        {"free, a negative offset goes below", 0, PATHBASE_FREE, 0, 0, 0, -2, -8.0, 2.0, 0, true},
        {"start moved by the base length", 0, PATHBASE_BASE, 0, 0, 20, 0, -10.0, 0.0, 20, true},
        {"turned over: from the end, other side", 0, PATHBASE_BASE, 1, 0, 0, 0, 0.0, 10.0, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = MakeText(QStringLiteral("HH"));
        t->SetPath(&up);
        t->m_nAlign = c.align;
        t->m_nPathBase = c.base;
        t->m_bPathFlip = c.flip;
        t->m_nPathTransMode = c.trans;
        t->m_dPathBaseLen = c.baseLen;
        t->m_dPathOffsetLen = c.offset;
        ASSERT_EQ(t->RebuildAllStrCurve(), 2);
        const Box2d all = t->GetBox();
        EXPECT_NEAR(all.x1, c.wantX1, 1e-6);
        EXPECT_NEAR(all.x2, c.wantX2, 1e-6);
        EXPECT_NEAR(c.wantStartY < 50 ? all.y1 : all.y2, c.wantStartY, 3.0);
        EXPECT_EQ(CharBox(*t, 0).y1 < CharBox(*t, 1).y1, c.forward) << "string order along the path";
    }
    // Projected characters stay upright: capital height along Y, on the baseline.
    auto t = MakeText(QStringLiteral("HH"));
    t->SetPath(&up);
    t->m_nPathTransMode = PATHTRANS_PROJECT;
    ASSERT_EQ(t->RebuildAllStrCurve(), 2);
    const Box2d first = CharBox(*t, 0);
    EXPECT_NEAR(first.Height(), 10.0, 1e-6);
    EXPECT_LT(first.Width(), 10.0);
    EXPECT_LT(first.y1 + 1.0, CharBox(*t, 1).y1);
}

TEST_F(TextLayoutTest, ARangeLimitedCircleTextSpansItsRange)
{
    // The centres of four equal characters span three quarters of the string's arc.
    auto centreAngle = [](const Box2d& b) {
        return std::atan2(b.GetCenterPt().y, b.GetCenterPt().x) * 180.0 / std::numbers::pi;
    };
    for (double range : {90.0, 180.0}) {
        SCOPED_TRACE(range);
        CEntText t(ENT_CIRCLETEXT);
        t.m_strText = QStringLiteral("HHHH");
        t.m_dCircleDiameter = 60.0;
        t.m_nAlign = 1;
        t.m_bAngleLimit = 1;
        t.m_dAngleRange = range * std::numbers::pi / 180.0;
        ASSERT_EQ(t.RebuildAllStrCurve(), 4);
        const double first = centreAngle(CharBox(t, 0)), last = centreAngle(CharBox(t, 3));
        EXPECT_NEAR(first - last, 0.75 * range, 1.0);   // clockwise over the top
        EXPECT_NEAR((first + last) / 2.0, 90.0, 1.0);    // centred on the base angle
        // Switched off, the characters keep their own spacing.
        t.m_bAngleLimit = 0;
        ASSERT_EQ(t.RebuildAllStrCurve(), 4);
        EXPECT_GT(centreAngle(CharBox(t, 0)) - centreAngle(CharBox(t, 3)), 5.0);
        EXPECT_LT(centreAngle(CharBox(t, 0)) - centreAngle(CharBox(t, 3)), 60.0);
    }
}

TEST_F(TextLayoutTest, ATextWithElementsLiesOnItsCircleWithBothOptions)
{
    // Four characters centred on the base angle at the top, about the position (5, 5).
    auto centreAngle = [](const Box2d& b) {
        return std::atan2(b.GetCenterPt().y - 5.0, b.GetCenterPt().x - 5.0) * 180.0 / std::numbers::pi;
    };
    auto centreRadius = [](const Box2d& b) { return b.GetCenterPt().Distance(Pt2d(5, 5)); };
    auto t = MakeText(QStringLiteral("HHHH"));
    t->m_ptPos = Pt2d(5, 5);
    t->m_dCircleDiameter = 60.0;
    t->m_nAlign = 1;
    ASSERT_EQ(t->RebuildAllStrCurve(), 4);
    EXPECT_LT(CharBox(*t, 3).x2, 30.0) << "switch off: one straight line";

    t->m_bCirclePath = 1;
    struct Case
    {
        int option;
        double firstMinusLast;   // sign: clockwise over the top, or counter-clockwise
        double baseAngle;        // where the middle of the string lies
    };
    for (const Case& c : {Case{0, 1, 90}, Case{1, -1, 90}, Case{2, 1, 90}, Case{0, 1, 0}}) {
        SCOPED_TRACE(c.option);
        t->m_nCircleOption = c.option;
        t->m_dBaseAngle = c.baseAngle * std::numbers::pi / 180.0;
        ASSERT_EQ(t->RebuildAllStrCurve(), 4);
        const double first = centreAngle(CharBox(*t, 0)), last = centreAngle(CharBox(*t, 3));
        EXPECT_GT((first - last) * c.firstMinusLast, 5.0);
        EXPECT_NEAR((first + last) / 2.0, c.baseAngle, 1.0);
        // Counter-clockwise letters stand inside the circle, and so do letters turned about
        // their point on it; clockwise ones stand outside (the baseline on the circle).
        EXPECT_EQ(centreRadius(CharBox(*t, 1)) < 30.0, c.option == 2 || c.option == 1);
    }

    // A path of its own wins over the circle.
    t->m_nCircleOption = 0;
    CSectChain line;
    line.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(100, 0)));
    t->SetPath(&line);
    ASSERT_EQ(t->RebuildAllStrCurve(), 4);
    EXPECT_NEAR(CharBox(*t, 0).y1, 0.0, 1e-6);
}

TEST_F(TextLayoutTest, TheCircleOfATextWithElementsIsSavedAndOlderRecordsKeepTheDefaults)
{
    auto t = MakeText(QStringLiteral("TEXT"));
    t->m_dCircleDiameter = 42.0;
    t->m_dBaseAngle = 0.5;
    for (int version : {4, 3}) {
        SCOPED_TRACE(version);
        CRecordWriter w;
        ASSERT_TRUE(t->Write(w));
        QByteArray data = w.GetData();
        const qsizetype at = data.indexOf(QByteArray::fromHex("0400000004000000") + "TEXT");
        ASSERT_GE(at, 0);
        data[at] = char(version);
        CRecordReader r(data);
        std::unique_ptr<CEntity> back(gf_ReadEntity(r));
        ASSERT_NE(back, nullptr);
        const auto* b = static_cast<const CEntSuperText*>(back.get());
        EXPECT_DOUBLE_EQ(b->m_dCircleDiameter, version == 4 ? 42.0 : CEntSuperText().m_dCircleDiameter);
        EXPECT_DOUBLE_EQ(b->m_dBaseAngle, version == 4 ? 0.5 : CEntSuperText().m_dBaseAngle);
    }
}

TEST_F(TextLayoutTest, ScalingByAUnitFactorScalesEveryShownLengthAndSurvivesARebuild)
{
    auto t = MakeText(QStringLiteral("H\nHH"));
    t->m_ptPos = Pt2d(1, 2);
    t->m_dLineSpace = 2.0;
    t->m_font.m_dCharSpace = 1.0;
    t->RebuildAllStrCurve();
    const Box2d before = t->GetBox();
    CMatrix2d inch;
    inch.Scale(0, 0, 25.4, 25.4);
    ASSERT_TRUE(t->Transform(inch));
    const Box2d after = t->GetBox();
    for (auto [a, b] : {std::pair{after.x1, before.x1}, {after.y1, before.y1}, {after.x2, before.x2}, {after.y2, before.y2}})
        EXPECT_NEAR(a, b * 25.4, 1e-6);
    t->RebuildAllStrCurve();
    const Box2d rebuilt = t->GetBox();
    EXPECT_NEAR(rebuilt.x1, after.x1, 1e-6);
    EXPECT_NEAR(rebuilt.y2, after.y2, 1e-6);
    EXPECT_NEAR(rebuilt.Width(), after.Width(), 1e-6);
    tagFontSet set{0, 5.0, 10.0, 1.0, 0.0, 0.0};
    gf_CalcTextTrueSize(t->GetPlacement(), set);
    EXPECT_NEAR(set.m_dHeight, 254.0, 1e-9);
    EXPECT_NEAR(set.m_dCharSpace, 25.4, 1e-9);
}

TEST(TextSizeConversion, RoundTripsOnSkewedMatricesAndAZeroScaleChangesNothing)
{
    CMatrix2d skew = CMatrix2d().Scale(0, 0, 2.0, 0.5) * CMatrix2d().ShearX(0, 0, 0.3) * CMatrix2d().Rotate(1, 1, 0.7);
    const tagFontSet start{3, 4.0, 9.0, 0.5, 0.1, 1.5};
    tagFontSet s = start;
    gf_CalcTextTrueSize(skew, s);
    EXPECT_NE(s.m_dWidth, start.m_dWidth);
    gf_CalcTextFontSize(skew, s);
    for (auto [a, b] : {std::pair{s.m_dWidth, start.m_dWidth}, {s.m_dHeight, start.m_dHeight},
                        {s.m_dCharSpace, start.m_dCharSpace}, {s.m_dSpaceWidth, start.m_dSpaceWidth}})
        EXPECT_NEAR(a, b, 1e-12);
    CMatrix2d flat;
    flat.Scale(0, 0, 1.0, 0.0);
    for (auto f : {gf_CalcTextTrueSize, gf_CalcTextFontSize}) {
        tagFontSet z = start;
        f(flat, z);
        EXPECT_EQ(z.m_dWidth, start.m_dWidth);
        EXPECT_EQ(z.m_dHeight, start.m_dHeight);
    }
}

TEST_F(TextLayoutTest, SavedTextReadsBackEqualWithItsCharacters)
{
    auto t = MakeText(QStringLiteral("Ab\nc"));
    t->m_font = CFontAttrib{0, 7.0, 3.0, 0.5, 0.1, 2.0, 1, 1};
    t->m_nAlign = 2;
    t->m_nSpaceMode = 1;
    t->m_dSpaceDist = 0.25;
    t->m_bSameWidth = 1;
    CSectChain path;
    path.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(50, 10)));
    t->SetPath(&path);
    t->SetPen(4);
    t->m_bVarElements = 1;
    t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("LOT-")));
    t->m_elements.back()->SetFlags(TEXTELEM_FLAG_CHANGELINE);
    t->m_nTextArray = TEXTARRAY_ON;
    t->m_arrayCopyMats.assign(2, CMatrix2d().Move(1.5, -2));
    t->m_splits.push_back(CTextSplitElement{1, TEXTSPLIT_ADDCHAR, 2, 3, QStringLiteral("target")});
    t->m_strExportPath = QStringLiteral("/tmp/out.txt");
    t->RebuildAllStrCurve();
    t->Transform(CMatrix2d().Rotate(0, 0, 0.5));
    CRecordWriter w;
    ASSERT_TRUE(t->Write(w));
    CRecordReader r(w.GetData());
    std::unique_ptr<CEntity> back(gf_ReadEntity(r));
    ASSERT_NE(back, nullptr);
    auto* b = dynamic_cast<CEntSuperText*>(back.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_strText, t->m_strText);
    EXPECT_EQ(b->m_font, t->m_font);
    EXPECT_EQ(b->m_nAlign, 2);
    EXPECT_EQ(b->m_nSpaceMode, 1);
    EXPECT_EQ(b->m_bSameWidth, 1);
    EXPECT_EQ(b->GetPen(), 4);
    ASSERT_NE(b->GetPath(), nullptr);
    EXPECT_EQ(CharCount(*b), CharCount(*t));
    ASSERT_EQ(b->m_elements.size(), 1u);
    EXPECT_EQ(b->m_elements[0]->GetStr(), QStringLiteral("LOT-"));
    EXPECT_EQ(b->m_elements[0]->GetFlags(), TEXTELEM_FLAG_CHANGELINE);
    EXPECT_EQ(b->m_bVarElements, 1);
    EXPECT_EQ(b->m_nTextArray, TEXTARRAY_ON);
    ASSERT_EQ(b->m_arrayCopyMats.size(), 2u);
    EXPECT_DOUBLE_EQ(b->m_arrayCopyMats[1].m[2][1], -2.0);
    ASSERT_EQ(b->m_splits.size(), 1u);
    EXPECT_EQ(b->m_splits[0].m_strName, QStringLiteral("target"));
    EXPECT_EQ(b->m_splits[0].m_nFlags, TEXTSPLIT_ADDCHAR);
    EXPECT_EQ(b->m_strExportPath, QStringLiteral("/tmp/out.txt"));
    // A copy owns copies of the elements.
    CEntSuperText copy(*b);
    ASSERT_EQ(copy.m_elements.size(), 1u);
    EXPECT_NE(copy.m_elements[0].get(), b->m_elements[0].get());
    EXPECT_EQ(copy.m_elements[0]->GetStr(), QStringLiteral("LOT-"));
    EXPECT_NEAR(b->GetBox().x1, t->GetBox().x1, 1e-9);
    EXPECT_NEAR(b->GetBox().y2, t->GetBox().y2, 1e-9);
    const Box2d saved = b->GetBox();
    b->RebuildAllStrCurve();
    EXPECT_NEAR(b->GetBox().Width(), saved.Width(), 1e-6) << "the placement came back with the text";

    // A damaged record is refused, not half read.
    QByteArray cut = w.GetData();
    cut.chop(cut.size() / 2);
    CRecordReader rc(cut);
    std::unique_ptr<CEntity> none(gf_ReadEntity(rc));
    EXPECT_EQ(none, nullptr);
}

TEST_F(TextLayoutTest, WithoutAFontTheOldCharactersStay)
{
    auto t = MakeText(QStringLiteral("HI"));
    ASSERT_EQ(t->RebuildAllStrCurve(), 2);
    t->m_font.m_nFontID = 9;
    EXPECT_EQ(t->RebuildAllStrCurve(), 0);
    EXPECT_EQ(CharCount(*t), 2);
    t->m_font.m_nFontID = 0;
    t->m_font.m_dHeight = 0.0;
    EXPECT_EQ(t->RebuildAllStrCurve(), 0);
    gf_SetFontMgr(nullptr);
    t->m_font.m_dHeight = 10.0;
    EXPECT_EQ(t->RebuildAllStrCurve(), 0);
    EXPECT_EQ(CharCount(*t), 2);
    std::vector<MarkCurve> marks;
    EXPECT_EQ(t->GetMarkCurves(marks), 2) << "H and I: one outline each";
}

namespace {

// A font of two glyphs: 'A' one stroke of three points and a dot, 'B' two strokes.
QByteArray SmallJsf(int kind = JSF_KIND_STROKE)
{
    JSF_FontHeader h;
    h.m_nKind = quint32(kind);
    h.m_fDesignHeight = 20.0f;
    h.m_fNarrowAdvance = 8.0f;
    h.m_strName = QStringLiteral("Tiny");
    std::map<quint32, JsfGlyph> glyphs;
    glyphs['A'] = JsfGlyph{{{JSF_LINESTRIP, {{0, 0}, {5, 20}, {10, 0}}}, {JSF_POINTS, {{5, 5}}}}, 12.0};
    glyphs['B'] = JsfGlyph{{{JSF_LINESTRIP, {{0, 0}, {0, 20}}}, {JSF_LINESTRIP2, {{0, 10}, {6, 10}}}}, 0.0};
    return WriteJsfFont(h, glyphs);
}

void PutU32At(QByteArray& b, qsizetype at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xFF);
}

quint32 U32At(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | quint8(b[at + k]);
    return v;
}

} // namespace

TEST(JsfFontTest, ReaderTablesStayInsideTheFile)
{
    const QByteArray good = SmallJsf();
    JSF_FontHeader h;
    ASSERT_TRUE(IsJsfFont(good, h));
    EXPECT_EQ(h.m_strName, QStringLiteral("Tiny"));
    EXPECT_EQ(h.m_nMaxCode, quint32('B'));
    JsfGlyph g;
    ASSERT_TRUE(ReadJsfGlyph(good, h, 'A', g));
    ASSERT_EQ(g.m_strokes.size(), 2u);
    EXPECT_EQ(g.m_strokes[0].m_pts.size(), 3u);
    EXPECT_EQ(g.m_dAdvance, 12.0);
    EXPECT_FALSE(ReadJsfGlyph(good, h, 'C', g)) << "beyond the highest code";
    EXPECT_FALSE(ReadJsfGlyph(good, h, '@', g)) << "offset 0";

    const qsizetype slotA = h.m_nTablePos + 'A' * 4;
    const qsizetype glyphA = U32At(good, slotA);
    struct Case
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
        bool header;         // the header is still accepted
        int strokesOfA;      // strokes read of 'A' (-1: no glyph)
    };
    const Case cases[] = {
        {"intact", [](QByteArray&) {}, true, 2},
        {"bad magic", [](QByteArray& b) { b[0] = 'X'; }, false, -1},
        {"cut inside the header", [](QByteArray& b) { b.truncate(40); }, false, -1},
        {"huge highest code", [](QByteArray& b) { PutU32At(b, 24, 0xFFFFFFFFu); }, false, -1},
        {"table past the end", [](QByteArray& b) { PutU32At(b, 28, quint32(b.size() - 8)); }, false, -1},
        {"advance table past the end", [](QByteArray& b) { PutU32At(b, 32, 0x7FFFFFF0u); }, false, -1},
        {"glyph offset past the end", [&](QByteArray& b) { PutU32At(b, slotA, quint32(b.size() + 100)); }, true, -1},
        {"huge stroke count", [&](QByteArray& b) { b[glyphA] = char(0xFF); b[glyphA + 1] = char(0xFF); }, true, 2},
        {"huge point count", [&](QByteArray& b) { b[glyphA + 3] = char(0xFF); b[glyphA + 4] = char(0xFF); }, true, 0},
        {"unknown stroke kind", [&](QByteArray& b) { b[glyphA + 2] = char(9); }, true, 1},
        {"cut inside the glyph", [&](QByteArray& b) { b.truncate(glyphA + 2 + 3 + 8); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray b = good;
        c.damage(b);
        JSF_FontHeader hd;
        ASSERT_EQ(IsJsfFont(b, hd) != 0, c.header);
        if (!c.header)
            continue;
        JsfGlyph gd;
        const bool has = ReadJsfGlyph(b, hd, 'A', gd);
        EXPECT_EQ(has ? int(gd.m_strokes.size()) : -1, c.strokesOfA);
    }
}

TEST(JsfFontTest, StrokeAndDotFontsAreListedAndLaidOutAsOpenStrokesAndDots)
{
    QTemporaryDir dir;
    for (auto [file, kind] : {std::pair{"a.jsf", JSF_KIND_STROKE}, {"b.jsf", JSF_KIND_DOTMATRIX}}) {
        QFile f(dir.filePath(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data = SmallJsf(kind);
        if (kind == JSF_KIND_DOTMATRIX)
            data.replace(36, 4, "Dots");
        f.write(data);
    }
    CFontMgr fm(FONTATTR_JSF | FONTATTR_DOTMATRIX | FONTATTR_TRUETYPE);
    ASSERT_EQ(fm.Create(dir.path(), false), 2);
    EXPECT_EQ(fm.GetFontName(0), QStringLiteral("Tiny"));
    EXPECT_EQ(fm.GetFontAttrib(0), FONTATTR_JSF);
    EXPECT_EQ(fm.GetFontName(1), QStringLiteral("Dots"));
    EXPECT_EQ(fm.GetFontAttrib(1), FONTATTR_DOTMATRIX);
    CFontMgr onlyTrueType(FONTATTR_TRUETYPE);
    EXPECT_EQ(onlyTrueType.Create(dir.path(), false), 0) << "kinds outside the flags are not listed";

    gf_SetFontMgr(&fm);
    CEntSuperText t;
    t.m_strText = QStringLiteral("AB");
    t.m_font.m_dHeight = 10.0;
    t.m_font.m_dWidth = 5.0;
    ASSERT_EQ(t.RebuildAllStrCurve(), 2);
    EXPECT_NEAR(t.GetBox().Height(), 10.0, 1e-6) << "the design height is the capital height";
    CEntity* a = t.GetFirstCopyGroup()->GetChildHead();
    ASSERT_EQ(a->GetChildCnt(), 2);
    ASSERT_NE(a->GetChildHead()->GetSectChain(), nullptr);
    EXPECT_FALSE(a->GetChildHead()->GetSectChain()->IsClosed());
    EXPECT_EQ(a->GetChildTail()->GetType(), ENT_POINT);
    EXPECT_NEAR(a->GetNext()->GetBox().x1 - a->GetBox().x1, 6.0, 1e-6) << "A's own advance, 12 at half scale";
    gf_SetFontMgr(nullptr);
}

namespace {

QByteArray Le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

// A normal shape font: the description, and shapes by number with their programs.
QByteArray ShapeFont(const std::vector<std::pair<int, QByteArray>>& shapes)
{
    std::vector<std::pair<int, QByteArray>> all{{0, QByteArray("Tiny\0", 5) + QByteArray("\x0a\x02\x00\x00", 4)}};
    for (const auto& [n, prog] : shapes)
        all.emplace_back(n, QByteArray("s\0", 2) + prog);
    QByteArray b("TEST shapes 1.0\r\n\x1a");
    b += Le16(0) + Le16(all.back().first) + Le16(int(all.size()));
    for (const auto& [n, body] : all)
        b += Le16(n) + Le16(int(body.size()));
    for (const auto& [n, body] : all)
        b += body;
    return b;
}

double MinY(const std::vector<std::vector<Pt2d>>& strokes)
{
    double y = 1e9;
    for (const auto& s : strokes)
        for (const Pt2d& p : s)
            y = std::min(y, p.y);
    return y;
}

} // namespace

TEST(ShxFontTest, ShapesDecodeVectorsArcsAndStayBoundedOnLoops)
{
    const QByteArray font = ShapeFont({
        {'A', QByteArray("\x44\x40\x02\x4C\x00", 5)},        // up 4, right 4, pen up, down 4
        {'B', QByteArray("\x07\x42\x10\x00", 4)},            // calls itself, then right 1
        {'C', QByteArray("\x0A\x02\x44\x00", 4)},            // half circle of radius 2 from 180 deg
        {'D', QByteArray("\x0C\x04\x00\x7F\x00", 5)},        // bulge arc, a half circle over 4
        {'E', QByteArray("\x09\x01\x01\x02\x02", 5)},        // pairs without their end mark
    });
    CShxFont shx;
    ASSERT_TRUE(shx.Load(font));
    EXPECT_EQ(shx.GetForm(), SHX_SHAPES);
    EXPECT_EQ(shx.GetName(), QStringLiteral("Tiny"));
    EXPECT_EQ(shx.GetAbove(), 10.0);
    std::vector<std::vector<Pt2d>> st;
    double adv = 0;
    ASSERT_TRUE(shx.DecodeShape('A', st, adv));
    ASSERT_EQ(st.size(), 1u);
    ASSERT_EQ(st[0].size(), 3u);
    EXPECT_EQ(st[0][2], Pt2d(4, 4));
    EXPECT_EQ(adv, 4.0) << "the pen's end, moved with the pen up";

    ASSERT_TRUE(shx.DecodeShape('B', st, adv));
    EXPECT_EQ(adv, double(SHX_MAX_DEPTH + 1)) << "the self call stops at the depth limit";

    ASSERT_TRUE(shx.DecodeShape('C', st, adv));
    EXPECT_NEAR(adv, 4.0, 1e-9);
    EXPECT_NEAR(MinY(st), -2.0, 1e-9);
    ASSERT_TRUE(shx.DecodeShape('D', st, adv));
    EXPECT_NEAR(adv, 4.0, 1e-9);
    EXPECT_NEAR(MinY(st), -2.0, 1e-9);
    ASSERT_TRUE(shx.DecodeShape('E', st, adv));
    EXPECT_EQ(adv, 3.0);
    EXPECT_FALSE(shx.DecodeShape('Z', st, adv));

    // Damaged files: refused or read as far as they go, never beyond.
    struct Case { const char* name; QByteArray data; bool loads; };
    QByteArray hugeCount = font;
    hugeCount[font.indexOf('\x1a') + 5] = char(0x7F);
    const Case cases[] = {
        {"no header line", QByteArray("shapes 1.0 but no end"), false},
        {"another kind of file", QByteArray("TEST fonts 2.0\r\n\x1a") + QByteArray(20, '\0'), false},
        {"cut in the index", font.left(font.indexOf('\x1a') + 9), false},
        {"cut in the shapes", font.left(font.size() - 6), true},
        {"a count beyond the file", hugeCount, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShxFont f;
        EXPECT_EQ(f.Load(c.data), c.loads);
        for (quint32 code : {quint32('A'), quint32('E')})
            f.DecodeShape(code, st, adv);
    }
}

TEST(ShxFontTest, UnicodeAndBigFontsFindTheirShapes)
{
    const QByteArray info = QByteArray("Uni\0", 4) + QByteArray("\x08\x02\x00\x00\x00\x00", 6);
    const QByteArray prog = QByteArray("\0", 1) + QByteArray("\x44\x00", 2);
    QByteArray uni("TEST unifont 1.0\r\n\x1a");
    uni += QByteArray("\x02\x00\x00\x00", 4) + Le16(int(info.size())) + info;
    uni += Le16(0x4E2D) + Le16(int(prog.size())) + prog;
    CShxFont u;
    ASSERT_TRUE(u.Load(uni));
    EXPECT_EQ(u.GetForm(), SHX_UNIFONT);
    EXPECT_EQ(u.GetAbove(), 8.0);
    std::vector<std::vector<Pt2d>> st;
    double adv = 0;
    ASSERT_TRUE(u.DecodeShape(0x4E2D, st, adv));
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(st[0].back(), Pt2d(0, 4));

    QByteArray big("TEST bigfont 1.0\r\n\x1a");
    const int head = int(big.size());
    const QByteArray desc = QByteArray("Big\0", 4) + QByteArray("\x0c\x02\x00\x00", 4);
    const int tableEnd = head + 4 + 4 + 2 * 8;
    big += Le16(2) + Le16(1) + Le16(0x81) + Le16(0xFE);
    big += Le16(0) + Le16(int(desc.size())) + Le16(tableEnd) + Le16(0);
    big += Le16(0x8140) + Le16(int(prog.size())) + Le16(tableEnd + int(desc.size())) + Le16(0);
    big += desc + prog;
    CShxFont b;
    ASSERT_TRUE(b.Load(big));
    EXPECT_EQ(b.GetForm(), SHX_BIGFONT);
    EXPECT_EQ(b.GetName(), QStringLiteral("Big"));
    EXPECT_EQ(b.GetAbove(), 12.0);
    EXPECT_TRUE(b.DecodeShape(0x8140, st, adv));
}

TEST(ShxFontTest, AShapeFontInTheFontFolderLaysOutItsStrokes)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("tiny.shx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ShapeFont({{'A', QByteArray("\x44\x40\x02\x4C\x00", 5)}}));
    f.close();
    CFontMgr fm;
    ASSERT_EQ(fm.Create(dir.path(), false), 1);
    EXPECT_EQ(fm.GetFontAttrib(0), FONTATTR_SHX);
    EXPECT_EQ(fm.GetFontName(0), QStringLiteral("tiny"));
    gf_SetFontMgr(&fm);
    CEntSuperText t;
    t.m_strText = QStringLiteral("AA");
    ASSERT_EQ(t.RebuildAllStrCurve(), 2);
    EXPECT_NEAR(t.GetBox().Height(), 4.0, 1e-9) << "4 of the 10 units above the baseline";
    EXPECT_NEAR(t.GetBox().Width(), 4.0 + 4.0, 1e-9) << "the second starts at the first's end";
    gf_SetFontMgr(nullptr);
}

TEST(ShxFontTest, CharactersAbove127AreLookedUpInTheLegacyCodePage)
{
    // A shape font with é at 0xE9 (one byte of CP1252) and a big font with U+3000 at 0x8140 (CP932).
    QTemporaryDir dir;
    QFile sf(dir.filePath(QStringLiteral("latin.shx")));
    ASSERT_TRUE(sf.open(QIODevice::WriteOnly));
    sf.write(ShapeFont({{0xE9, QByteArray("\x44\x00", 2)}}));
    sf.close();
    const QByteArray prog = QByteArray("\0", 1) + QByteArray("\x44\x00", 2);
    QByteArray big("TEST bigfont 1.0\r\n\x1a");
    const int head = int(big.size());
    const QByteArray desc = QByteArray("Big\0", 4) + QByteArray("\x0c\x02\x00\x00", 4);
    const int tableEnd = head + 4 + 4 + 2 * 8;
    big += Le16(2) + Le16(1) + Le16(0x81) + Le16(0xFE);
    big += Le16(0) + Le16(int(desc.size())) + Le16(tableEnd) + Le16(0);
    big += Le16(0x8140) + Le16(int(prog.size())) + Le16(tableEnd + int(desc.size())) + Le16(0);
    big += desc + prog;
    QFile bf(dir.filePath(QStringLiteral("wide.shx")));
    ASSERT_TRUE(bf.open(QIODevice::WriteOnly));
    bf.write(big);
    bf.close();

    CFontMgr fm(FONTATTR_SHX);
    ASSERT_EQ(fm.Create(dir.path(), false), 2);
    const int latin = fm.GetFontID(QStringLiteral("latin")), wide = fm.GetFontID(QStringLiteral("wide"));
    ASSERT_GE(latin, 0);
    ASSERT_GE(wide, 0);
    ASSERT_EQ(gf_GetLegacyCodePage(), QStringLiteral("CP1252"));
    EXPECT_FALSE(fm.GetGlyph(latin, U'\u00E9', false, false)->IsBlank());
    EXPECT_TRUE(fm.GetGlyph(wide, U'\u3000', false, false)->IsBlank());   // not in CP1252

    EXPECT_FALSE(fm.SetLegacyCodePage(QStringLiteral("NO-SUCH-PAGE")));
    ASSERT_EQ(gf_GetLegacyCodePage(), QStringLiteral("CP1252"));
    ASSERT_TRUE(fm.SetLegacyCodePage(QStringLiteral("CP932")));
    // The glyph looked up in the old page is not kept.
    EXPECT_FALSE(fm.GetGlyph(wide, U'\u3000', false, false)->IsBlank());
    EXPECT_EQ(gf_LegacyCode(U'\u3000'), 0x8140u);
    EXPECT_EQ(gf_LegacyCode(U'A'), quint32('A'));
    ASSERT_TRUE(gf_SetLegacyCodePage(QStringLiteral("CP1252")));
}

TEST_F(TextLayoutTest, PlainCircleAndPathTextsKeepTheirKindThroughAFile)
{
    CSectChain line;
    line.AddSectToTail(new CSectLine2d(Pt2d(0, 0), Pt2d(100, 0)));
    struct Case { const char* name; int type; };
    for (const Case c : {Case{"plain", ENT_TEXT}, Case{"circle", ENT_CIRCLETEXT}, Case{"path", ENT_PATHTEXT}}) {
        SCOPED_TRACE(c.name);
        CEntText t(c.type);
        t.m_strText = QStringLiteral("HIH");
        t.m_nAlign = 1;
        t.m_dCircleDiameter = 40.0;
        if (c.type == ENT_PATHTEXT)
            t.SetPath(&line);
        ASSERT_EQ(t.RebuildAllStrCurve(), 3);
        EXPECT_EQ(t.GetType(), c.type);
        if (c.type == ENT_CIRCLETEXT) {
            // Centred on the top of the circle: the middle H upright over the centre, its
            // baseline on the circle; the outer ones lower down the sides.
            const Box2d mid = CharBox(t, 1);
            EXPECT_NEAR(mid.GetCenterPt().x, 0.0, 0.1);
            EXPECT_NEAR(mid.y1, 20.0, 0.2);
            EXPECT_LT(CharBox(t, 0).GetCenterPt().x, 0.0);
            EXPECT_LT(CharBox(t, 2).y1, mid.y1);
        }
        CRecordWriter w;
        ASSERT_TRUE(t.Write(w));
        CRecordReader r(w.GetData());
        std::unique_ptr<CEntity> back(gf_ReadEntity(r));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), c.type);
        auto* b = dynamic_cast<CEntText*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_dCircleDiameter, 40.0);
        EXPECT_EQ(b->m_strText, t.m_strText);
        EXPECT_NEAR(b->GetBox().x1, t.GetBox().x1, 1e-9);
    }
}

namespace {

// An element whose value counts the parts it was stepped over.
class SteppingElement : public CTextElementKind<SteppingElement>
{
public:
    SteppingElement() : CTextElementKind(TEXTELEM_SERIAL) {}
    QString GetStr(int = 0, int = 0) const override { return QString::number(m_nValue); }
    int StepNext() override { return ++m_nValue, 0; }
    int StepBack() override { return --m_nValue, 0; }
    int m_nValue = 7;
};

std::unique_ptr<CTextElement> Fixed(const QString& s, quint16 flags = 0)
{
    auto e = std::make_unique<CTextElementStr>(s);
    e->SetFlags(flags);
    return e;
}

} // namespace

TEST_F(TextLayoutTest, ElementsMakeTheLaidOutStringWithLineChangesAndTheTypedTextStays)
{
    auto t = MakeText(QStringLiteral("typed"));
    t->m_elements.push_back(Fixed(QStringLiteral("AB")));
    t->m_elements.push_back(Fixed(QStringLiteral("ignored"), TEXTELEM_FLAG_CHANGELINE));
    t->m_elements.push_back(Fixed(QStringLiteral("C")));
    t->m_elements.push_back(std::make_unique<CTextElement>(42));   // a kind of nothing: empty
    EXPECT_EQ(t->GetLayoutText(), QStringLiteral("typed"));
    ASSERT_GT(t->RebuildAllStrCurve(), 0);
    EXPECT_EQ(CharCount(*t), 5);

    t->m_bVarElements = 1;
    EXPECT_EQ(t->GetLayoutText(), QStringLiteral("AB\nC"));
    ASSERT_EQ(t->RebuildAllStrCurve(), 3);
    EXPECT_LT(CharBox(*t, 2).y2, CharBox(*t, 0).y1);   // C on the second line
    EXPECT_EQ(t->m_strText, QStringLiteral("typed"));
}

TEST_F(TextLayoutTest, TheRunStepsTheElementsOfAVariableTextAndLaysItOutAgain)
{
    auto t = MakeText(QStringLiteral("x"));
    t->m_elements.push_back(Fixed(QStringLiteral("N")));
    CVarText* vt = gf_GetVarText(t.get());
    ASSERT_TRUE(vt);
    EXPECT_FALSE(vt->IsVariableText());
    EXPECT_FALSE(vt->WillChange());
    t->m_bVarElements = 1;
    EXPECT_TRUE(vt->IsVariableText());
    EXPECT_FALSE(vt->WillChange()) << "fixed texts alone never change";
    t->m_elements.push_back(std::make_unique<SteppingElement>());
    EXPECT_TRUE(vt->WillChange());
    EXPECT_EQ(vt->GetElements().size(), 2u);

    vt->RebuildAllStrCurve(0, 0);
    EXPECT_EQ(vt->GetCurString(), QStringLiteral("N7"));
    const Box2d before = t->GetBox();
    vt->StepValue();
    vt->StepValue();
    EXPECT_EQ(vt->GetCurString(), QStringLiteral("N9"));
    EXPECT_EQ(CharCount(*t), 2);
    vt->StepValueBack();
    EXPECT_EQ(vt->GetCurString(), QStringLiteral("N8"));
    EXPECT_TRUE(t->GetBox().Width() > 0.0 && before.Width() > 0.0);

    // The copy of a text is a view of its own copy.
    std::unique_ptr<CEntity> copy(t->GetTreeCopy());
    CVarText* copied = gf_GetVarText(copy.get());
    ASSERT_TRUE(copied && copied != vt);
    copied->StepValue();
    EXPECT_EQ(copied->GetCurString(), QStringLiteral("N9"));
    EXPECT_EQ(vt->GetCurString(), QStringLiteral("N8"));

    EXPECT_EQ(vt->GetArrayColumns(), 1);
    t->m_nArrayCntX = 3;
    t->m_nArrayCntY = 2;
    EXPECT_EQ(vt->GetArrayColumns(), 1) << "the general array is not the text's own";
    t->m_nTextArray = TEXTARRAY_ON;
    EXPECT_EQ(vt->GetArrayColumns() * vt->GetArrayRows(), 6);
}

TEST_F(TextLayoutTest, OlderDocumentsKeepTheirCentredPathTexts)
{
    // Before the path base codes grew, 2 meant centred on the path.
    for (const auto& [version, base, want] : {std::tuple{2, 2, int(PATHBASE_CENTER)}, std::tuple{2, 1, int(PATHBASE_TOP)},
                                              std::tuple{3, 2, int(PATHBASE_BOTTOM)}}) {
        auto t = MakeText(QStringLiteral("TEXT"));
        t->m_nPathBase = base;
        CRecordWriter w;
        ASSERT_TRUE(t->Write(w));
        QByteArray data = w.GetData();
        // The text's own record starts with its version, then the string.
        const QByteArray mark = QByteArray::fromHex("0400000004000000") + "TEXT";
        const qsizetype at = data.indexOf(mark);
        ASSERT_GE(at, 0);
        data[at] = char(version);
        CRecordReader r(data);
        std::unique_ptr<CEntity> back(gf_ReadEntity(r));
        ASSERT_NE(back, nullptr) << version;
        EXPECT_EQ(static_cast<CEntSuperText*>(back.get())->m_nPathBase, want) << version << " " << base;
    }
}
