#include "tests/commands/DrawViewTest.h"

#include "commands/CmdText.h"
#include "core/TextEditFocus.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/BarCodeFont.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/VarText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/gometa/SectObject.h"


#include <algorithm>

namespace {

// The view with DejaVu Sans as font 0 of the work directory's font folder.
class CmdTextTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        cfg.m_nDefaultPen = 7;
        cfg.m_textParam.m_nFontId = 0;
        cfg.m_textParam.m_dHeight = 4.0;
        cfg.m_textParam.m_dWidth = 2.0;
        cfg.m_textParam.m_nAlign = 1;
        CreateView(QSize(500, 400));
        SetZoom(0.1);
    }

    CEntSuperText* LastText() const
    {
        return TopLevel().empty() ? nullptr : dynamic_cast<CEntSuperText*>(TopLevel().back());
    }
};

} // namespace

TEST_F(CmdTextTest, AClickOnAnEmptySpotPlacesAPickedTextInOneStepAndEndsTheCommand)
{
    ASSERT_EQ(gf_GetFontMgr()->GetFontName(0), QStringLiteral("DejaVu Sans"));
    auto* other = Add(new CEntRect2d(Pt2d(-40, -40), Pt2d(-30, -30)), true);
    ASSERT_EQ(mgr->Run("TEXT", 0), 1);
    EXPECT_FALSE(other->IsPicked()) << "picks go when the command starts";
    EXPECT_EQ(mgr->GetTip(), "Input text position");
    Click(Pt2d(5, 5));
    CEntSuperText* t = LastText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_strText, "TEXT");
    EXPECT_EQ(t->m_ptPos.Distance(At(Pt2d(5, 5))), 0.0);
    EXPECT_EQ(t->m_font.m_dHeight, 4.0);
    EXPECT_EQ(t->m_font.m_dWidth, 2.0) << "width and height do not change places on the way";
    EXPECT_EQ(t->m_nAlign, 1);
    EXPECT_EQ(t->GetPen(), 7);
    EXPECT_EQ(t->GetPath(), nullptr);
    EXPECT_NEAR(t->GetBox().Height(), 4.0, 1e-6);
    EXPECT_NEAR(t->GetBox().GetCenterPt().x, t->m_ptPos.x, 0.2) << "centred on the click";
    EXPECT_TRUE(t->IsPicked());
    EXPECT_EQ(dm->GetPickCount(), 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Text");
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    std::vector<MarkCurve> marks;
    EXPECT_EQ(t->GetMarkCurves(marks), 4) << "T, E, X, T: one outline each";
    for (const MarkCurve& m : marks)
        EXPECT_EQ(m.m_nPen, 7);

    undo->Undo();
    EXPECT_EQ(TopLevel().size(), 1u);
}

TEST_F(CmdTextTest, TheTextAndBarcodeToolsShowTheirOwnCursors)
{
    const auto picture = [](const QCursor& c) { return c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
    const QImage cross = picture(CDrawCmd::GetCommandCursor(CDrawCmd::CURSOR_LINE));
    QImage seen[2];
    for (int sub : {0, 1}) {
        SCOPED_TRACE(sub);
        ASSERT_EQ(mgr->Run("TEXT", sub), 1);
        Move(Pt2d(5, 5));
        const QCursor c = mgr->GetParantWnd()->cursor();
        EXPECT_EQ(c.shape(), Qt::BitmapCursor);
        EXPECT_EQ(c.hotSpot(), QPoint(8, 8));
        seen[sub] = picture(c);
        EXPECT_FALSE(seen[sub].isNull());
        EXPECT_NE(seen[sub], cross);
        mgr->OnRButtonDown(MK_RBUTTON, Dev(Pt2d(5, 5)));
    }
    EXPECT_NE(seen[0], seen[1]) << "a text and a barcode cursor";
}

TEST_F(CmdTextTest, AClickedShapeGivesItsPathOnlyToAPlainText)
{
    auto* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(20, 10)));
    auto* circle = new CEntCircle2d(Pt2d(50, 0), Pt2d(60, 0));
    circle->ReCalcCurve();
    Add(circle);
    struct Case { const char* name; int sub; Pt2d at; bool path; int circleFlag; };
    const Case cases[] = {
        {"a rectangle's edge", 0, Pt2d(10, 0), true, 0},
        {"a circle", 0, Pt2d(60, 0), true, 1},
        {"a barcode text on a circle is free", 1, Pt2d(60, 0), false, 0},
        {"an empty spot", 0, Pt2d(30, 30), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mgr->Run("TEXT", c.sub), 1);
        Click(c.at);
        CEntSuperText* t = LastText();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetPath() != nullptr, c.path);
        EXPECT_EQ(t->m_bCirclePath, c.circleFlag);
        if (c.path) {
            EXPECT_TRUE(t->GetPath()->IsClosed());
            EXPECT_NE(t->GetOffsetPath(), nullptr);
        }
    }
    EXPECT_EQ(TopLevel().size(), 6u) << "the shapes stay";
    EXPECT_EQ(rect->GetParent(), dm);
}

TEST_F(CmdTextTest, SpacingDefaultsComeFromDefaultIni)
{
    struct Case { const char* ini; int mode; double dist; };
    const Case cases[] = {
        {"[TEXT]\nSPACEMODE=2\nSPACEDIST=-5\n", 2, 0.0},
        {"[TEXT]\nSPACEMODE=1\nSPACEDIST=-0.5\n", 1, -0.5},
        {"[TEXT]\nSPACEMODE=\nSPACEDIST=3\n", 0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("default.ini"), c.ini));
        ASSERT_EQ(mgr->Run("TEXT", 0), 1);
        Click(Pt2d(-20, -20));
        ASSERT_NE(LastText(), nullptr);
        EXPECT_EQ(LastText()->m_nSpaceMode, c.mode);
        EXPECT_EQ(LastText()->m_dSpaceDist, c.dist);
    }
}

TEST(ConvertFontAttrTest, WidthAndHeightChangePlacesAndBoldItalicStay)
{
    CFontAttrib dst;
    dst.m_bBold = 1;
    ConvertFontAttr(tagFontSet{3, 1.5, 7.0, 0.25, 0.5, 2.0}, dst);
    const CFontAttrib want{3, 7.0, 1.5, 0.25, 0.5, 2.0, 1, 0};
    EXPECT_EQ(dst, want);
}

TEST_F(CmdTextTest, UngroupTextSplitsQualifyingTextsInOneStep)
{
    auto makeText = [&](const QString& s, double y) {
        auto* t = new CEntSuperText;
        t->m_strText = s;
        t->m_ptPos = Pt2d(0, y);
        t->SetPen(3);
        t->RebuildAllStrCurve();
        return t;
    };
    CEntSuperText* two = makeText(QStringLiteral("HI"), 0);
    CEntSuperText* one = makeText(QStringLiteral("H"), 20);
    CEntSuperText* hatched = makeText(QStringLiteral("OK"), 40);
    // The hatch as first child holding the copy group.
    auto* hatch = new CEntHatchGroup;
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_dLineDist = 0.5;
    hatch->m_nToggleFlag = 1;
    CEntity* group = hatched->GetChildHead();
    group->Remove();
    ASSERT_TRUE(group->InsertToChildTail(hatch));
    ASSERT_TRUE(hatch->InsertToChildTail(hatched));
    hatched->UpdateBox(UPDATEBOX_TREE);
    CEntSuperText* fontless = makeText(QStringLiteral("HH"), 60);
    fontless->m_font.m_nFontID = 5;
    fontless->DestroyAllChild();
    for (CEntity* e : std::initializer_list<CEntity*>{two, one, hatched, fontless})
        Add(e, true);
    const int stepsBefore = undo->GetCurrUndoTimes();

    ASSERT_EQ(mgr->Run("UNGROUPTEXT", 0), 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), stepsBefore + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "UnGroup Text");
    const std::vector<CEntity*> top = TopLevel();
    ASSERT_EQ(top.size(), 6u);
    EXPECT_EQ(top[0]->GetType(), ENT_COMBINE);
    EXPECT_EQ(top[1]->GetType(), ENT_COMBINE);
    EXPECT_LT(top[0]->GetBox().x1, top[1]->GetBox().x1) << "character order";
    EXPECT_EQ(top[0]->GetPen(), 3);
    EXPECT_EQ(top[2], one) << "one character stays a text";
    for (int i : {3, 4}) {
        SCOPED_TRACE(i);
        auto* h = dynamic_cast<CEntHatchGroup*>(top[size_t(i)]);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->m_nToggleFlag, 1);
        EXPECT_EQ(h->m_hatchParam[0].m_dLineDist, 0.5);
        ASSERT_NE(h->GetChildHead(), nullptr);
        EXPECT_EQ(h->GetChildHead()->GetType(), ENT_COMBINE);
    }
    EXPECT_EQ(top[5], fontless) << "a text that gives nothing stays";
    EXPECT_EQ(dm->GetPickCount(), 4 + 2) << "the new entities and the texts left alone";

    undo->Undo();
    EXPECT_EQ(TopLevel().size(), 4u);
    EXPECT_EQ(TopLevel()[0], two);
}

TEST_F(CmdTextTest, DrawBarCodePlacesACode39TextThatMarksItsBarsFilled)
{
    ASSERT_EQ(mgr->Run("TEXT", CCmdText::SUB_BARCODE), 1);
    Click(Pt2d(5, 5));
    CEntSuperText* t = LastText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(gf_GetFontMgr()->GetFontName(t->m_font.m_nFontID), QStringLiteral("Code 39"));
    CBarCodeFont rec;
    BarCodeFromText(t->m_strBarCodeFont, rec);
    EXPECT_EQ(rec.GetFontName(), QStringLiteral("Code 39"));
    std::vector<MarkCurve> marks;
    t->GetMarkCurves(marks);
    // *TEXT*: five bars a character, each outlined and filled by lines inside it.
    std::vector<Box2d> bars;
    for (const MarkCurve& m : marks) {
        m.m_pChain->UpdateBox();
        if (m.m_pChain->IsClosed())
            bars.push_back(m.m_pChain->GetBox());
    }
    EXPECT_EQ(bars.size(), 30u);
    std::vector<int> linesIn(bars.size(), 0);
    for (const MarkCurve& m : marks) {
        if (m.m_pChain->IsClosed())
            continue;
        const Box2d line = m.m_pChain->GetBox();
        const auto in = std::find_if(bars.begin(), bars.end(), [&](const Box2d& b) {
            return b.IsContains(line.x1, line.y1, 1e-9) && b.IsContains(line.x2, line.y2, 1e-9);
        });
        ASSERT_NE(in, bars.end()) << "a fill line outside every bar";
        ++linesIn[size_t(in - bars.begin())];
    }
    for (int n : linesIn)
        EXPECT_GT(n, 1);
    // The first bar's edge at the position, where the text's box starts: its marked path half
    // the beam inside.
    EXPECT_NEAR(t->GetBox().x1, t->m_ptPos.x, 1e-9);
    const auto first = std::min_element(bars.begin(), bars.end(), [](const Box2d& a, const Box2d& b) { return a.x1 < b.x1; });
    EXPECT_NEAR(first->x1, t->m_ptPos.x + CBarCodeFont().m_dExtra[0] / 2.0, 1e-9);
}

TEST_F(CmdTextTest, APlacedTextPutsTheKeyboardIntoThePropertyTextEdit)
{
    int focused = 0;
    gf_SetTextEditFocus([&focused] { ++focused; });
    ASSERT_EQ(mgr->Run("TEXT", 0), 1);
    EXPECT_EQ(focused, 0);
    Click(Pt2d(5, 5));
    ASSERT_NE(LastText(), nullptr);
    EXPECT_EQ(focused, 1);
    gf_SetTextEditFocus(nullptr);
}

TEST_F(CmdTextTest, UngroupTextLeavesTextsThatDoNotQualifyWithoutAStep)
{
    auto text = [](CEntSuperText* t, const QString& s) {
        t->m_strText = s;
        t->RebuildAllStrCurve();
        return t;
    };
    CEntSuperText* barcode = text(new CEntSuperText, QStringLiteral("AB"));
    barcode->m_font.m_nFontID = gf_GetFontMgr()->GetFontID(QStringLiteral("Code 39"));
    ASSERT_GE(barcode->m_font.m_nFontID, 0);
    const std::vector<CEntity*> stay = {
        text(new CEntSuperText, QStringLiteral("H")),
        text(new CEntSuperText, QString::fromUcs4(U"\U0001F600")),   // one character, two UTF-16 units
        barcode,
        text(new CEntText, QStringLiteral("HI")),
    };
    for (CEntity* e : stay)
        Add(e, true);
    const int stepsBefore = undo->GetCurrUndoTimes();
    ASSERT_EQ(mgr->Run("UNGROUPTEXT", 0), 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), stepsBefore);
    EXPECT_EQ(TopLevel(), stay);

    // A text of elements splits by the string its elements make, not by its own.
    auto* elements = text(new CEntSuperText, QStringLiteral("X"));
    elements->m_bVarElements = 1;
    elements->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("OK")));
    elements->RebuildAllStrCurve();
    dm->BeginPick();
    for (CEntity* e : stay)
        dm->PickEntity(e, 0);
    dm->EndPick();
    Add(elements, true);
    const int stepsThen = undo->GetCurrUndoTimes();
    ASSERT_EQ(mgr->Run("UNGROUPTEXT", 0), 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), stepsThen + 1);
    EXPECT_EQ(TopLevel().size(), stay.size() + 2);
}
