#include "app/CmdGuideLine.h"
#include "app/CmdRedo.h"
#include "app/CmdUndo.h"
#include "core/EntityTypeName.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/TolvexTest.h"

#include <QWidget>

#include <memory>

namespace {

// The view's services as the view registers them. Window 200 x 100 pixels at 0.5 units a
// pixel around (0, 0): the visible box is x -50..50, y -25..25.
class ShellCmdTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        view.resize(200, 100);
        dc.SetWnd(&view);
        dc.SetWndSize(200, 100);
        dc.SetScale(0.5);
        dm.SetUndoMgr(&undo);
        mgr = std::make_unique<CCmdMgr>(&view);
        mgr->RegisterCmd(new CCmdUndo);
        mgr->RegisterCmd(new CCmdRedo);
        mgr->RegisterCmd(guide = new CCmdGuideLine);
        mgr->RegisterCmd(new CCommand(QStringLiteral("OTHER"), nullptr));
        gf_SetDrawDC(&dc);
        gf_SetFennix(&dm);
        gf_SetUndoMgr(&undo);
        gf_SetCmdMgr(mgr.get());
    }
    void TearDown() override
    {
        gf_SetCmdMgr(nullptr);
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        gf_SetDrawDC(nullptr);
        mgr.reset();
        TolvexTest::TearDown();
    }

    CEntity* AddCurveStep(const QString& name)
    {
        auto* e = new CEntCurve2d(Pt2d(1, 2), Pt2d(5, 8));
        dm.BeginUndo(name);
        e->UD_AddToChildTail(&dm);
        dm.BeginPick();
        dm.PickEntity(e, 1);
        dm.EndPick();
        dm.EndUndo();
        return e;
    }
    int ChildCount() const
    {
        int n = 0;
        for (CEntity* c = dm.GetChildHead(); c; c = c->GetNext())
            ++n;
        return n;
    }

    QWidget view;
    CDrawDC dc;
    CUndoMgr undo;   // before the data manager, which empties it when it goes
    CFennix dm;
    std::unique_ptr<CCmdMgr> mgr;
    CCmdGuideLine* guide = nullptr;
};

TEST_F(ShellCmdTest, UndoAndRedoWalkTheHistoryAndEnd)
{
    EXPECT_FALSE(mgr->IsEnable("UNDO", 0));
    EXPECT_FALSE(mgr->IsEnable("REDO", 0));

    CEntity* e = AddCurveStep(QStringLiteral("Add curve"));
    EXPECT_TRUE(mgr->IsEnable("UNDO", 0));
    EXPECT_FALSE(mgr->IsEnable("REDO", 0));
    EXPECT_EQ(undo.GetLastUndoName(), QStringLiteral("Add curve"));

    dc.ClearBuffer(2, 0);   // the picture is up to date
    ASSERT_EQ(mgr->Run("UNDO", 0), 1);
    EXPECT_EQ(mgr->GetCurCmd(), nullptr);
    EXPECT_EQ(ChildCount(), 0);
    EXPECT_EQ(dm.GetPickCount(), 0);
    EXPECT_TRUE(dc.IsRedrawNeeded());
    EXPECT_FALSE(mgr->IsEnable("UNDO", 0));
    EXPECT_TRUE(mgr->IsEnable("REDO", 0));
    EXPECT_EQ(undo.GetLastRedoName(), QStringLiteral("Add curve"));

    dc.ClearBuffer(2, 0);
    ASSERT_EQ(mgr->Run("REDO", 0), 1);
    EXPECT_EQ(mgr->GetCurCmd(), nullptr);
    ASSERT_EQ(ChildCount(), 1);
    EXPECT_EQ(dm.GetChildHead(), e);
    ASSERT_EQ(dm.GetPickCount(), 1);
    EXPECT_DOUBLE_EQ(dm.GetPickBox().x1, 1);
    EXPECT_DOUBLE_EQ(dm.GetPickBox().y2, 8);
    EXPECT_DOUBLE_EQ(dm.GetBox().x2, 5);
    EXPECT_TRUE(dc.IsRedrawNeeded());
    EXPECT_TRUE(mgr->IsEnable("UNDO", 0));
    EXPECT_FALSE(mgr->IsEnable("REDO", 0));
}

TEST_F(ShellCmdTest, UndoAndRedoWithNothingToDoOrNoUndoManagerChangeNothing)
{
    AddCurveStep(QStringLiteral("Add curve"));
    dc.ClearBuffer(2, 0);
    ASSERT_EQ(mgr->Run("REDO", 0), 1);   // nothing was taken back
    EXPECT_EQ(mgr->GetCurCmd(), nullptr);
    EXPECT_EQ(ChildCount(), 1);
    EXPECT_FALSE(dc.IsRedrawNeeded());

    gf_SetUndoMgr(nullptr);
    EXPECT_FALSE(mgr->IsEnable("UNDO", 0));
    ASSERT_EQ(mgr->Run("UNDO", 0), 1);
    EXPECT_EQ(mgr->GetCurCmd(), nullptr);
    EXPECT_EQ(ChildCount(), 1);
    EXPECT_TRUE(undo.CanUndo());
}

// A drag from a ruler: run as the view does, one mouse move, then the release elsewhere.
TEST_F(ShellCmdTest, GuideLineDragDropsOneLineAtTheLastMovePoint)
{
    struct Case
    {
        quintptr wParam;
        QPoint move;
        int lines;
        unsigned short orient;
        double coord;
    };
    const Case cases[] = {
        {0, {100, 30}, 1, 'H', 10.0},
        {1, {40, 50}, 1, 'V', -30.0},
        {7, {199, 50}, 1, 'V', 49.5},
        {0, {100, 0}, 0, 0, 0},     // on the top edge
        {0, {100, 100}, 0, 0, 0},   // on the bottom edge
        {1, {200, 50}, 0, 0, 0},    // on the right edge
        {1, {-5, 50}, 0, 0, 0},     // beyond the left edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wParam << " " << c.move.x() << "," << c.move.y());
        const int before = dm.GetGuildLineCount();
        ASSERT_EQ(mgr->Run("GUILDLINE", 0, c.wParam), 1);
        EXPECT_EQ(mgr->GetCurCmd(), guide);
        EXPECT_TRUE(dc.IsCaptureCursor());
        EXPECT_EQ(mgr->OnMouseMove(MK_LBUTTON, c.move), 1);
        EXPECT_EQ(mgr->OnLButtonUp(0, QPoint(150, 90)), 1);
        EXPECT_NE(mgr->GetCurCmd(), guide);
        EXPECT_FALSE(dc.IsCaptureCursor());
        ASSERT_EQ(dm.GetGuildLineCount(), before + c.lines);
        if (c.lines) {
            CEntity* last = dm.GetGuildLineHead();
            while (last->GetNext())
                last = last->GetNext();
            auto* line = dynamic_cast<CEntGuideLine*>(last);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetOrient(), c.orient);
            EXPECT_DOUBLE_EQ(line->GetCoor(), c.coord);
        }
    }
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(undo.GetCurrUndoTimes(), 0);
}

// Ways a drag ends without a line: the view gives the mouse back and no trace of the preview
// stays in the shown picture.
TEST_F(ShellCmdTest, GuideLineDragCancelledLeavesNothing)
{
    enum End { Escape, OtherCommand, ReleaseOutside };
    for (End end : {Escape, OtherCommand, ReleaseOutside}) {
        SCOPED_TRACE(int(end));
        ASSERT_NE(dc.GetBuffer(1), nullptr);
        const QImage before = *dc.GetBuffer(1);
        ASSERT_EQ(mgr->Run("GUILDLINE", 0, 0), 1);
        mgr->OnMouseMove(MK_LBUTTON, QPoint(100, 40));
        EXPECT_NE(*dc.GetBuffer(1), before);   // the preview is shown
        switch (end) {
        case Escape:
            EXPECT_EQ(mgr->OnKeyDown(VK_ESCAPE, 1, 0), 1);
            break;
        case OtherCommand:
            mgr->Run("OTHER", 0);
            break;
        case ReleaseOutside:
            mgr->OnMouseMove(MK_LBUTTON, QPoint(100, -20));
            mgr->OnLButtonUp(0, QPoint(100, 40));
            break;
        }
        EXPECT_NE(mgr->GetCurCmd(), guide);
        EXPECT_FALSE(dc.IsCaptureCursor());
        EXPECT_EQ(dm.GetGuildLineCount(), 0);
        EXPECT_EQ(*dc.GetBuffer(1), before);
        mgr->Reset();
    }
}

class TypedEntity : public CEntity
{
public:
    explicit TypedEntity(int type) : m_nType(type) {}
    int GetType() const override { return m_nType; }
    CEntity* GetSelfCopy() const override { return nullptr; }
    int AssignFrom(const CEntity*) override { return 0; }

private:
    int m_nType;
};

TEST_F(ShellCmdTest, EntityTypeNamesInEnglish)
{
    struct Case
    {
        int type;
        const char* name;
    };
    const Case cases[] = {
        {1, "Curve"}, {2, "Point"}, {3, "Rectangle"}, {4, "Circle"}, {5, "Ellipse"},
        {6, "Polygon"}, {10, "Curve3d"}, {16, "Group"}, {32, "Hatch"}, {48, "Combine"},
        {64, "BitmapFile"}, {80, "VectorFile"}, {96, "Spiral"}, {512, "Text"},
        {1280, "CircleText"}, {1792, "PathText"}, {2048, "Text"}, {0x2000, "Timer"},
        {0x3000, "IO Input"}, {0x4000, "IO Output"}, {0x5000, "Extend Axis"},
        {0x6000, "Encoder distance"},
        {0x10020, "Hatch"},   // only the low 16 bits count
        {0, ""}, {7, ""}, {8, ""}, {9, ""}, {0x7000, ""}, {0x10000, ""},
    };
    for (const Case& c : cases) {
        TypedEntity e(c.type);
        EXPECT_EQ(GetEntityTypeName(&e), QString::fromLatin1(c.name)) << c.type;
    }
}

TEST_F(ShellCmdTest, EntityTypeNamesFollowTheLanguage)
{
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("LANG/Test.ini"),
                                  "[TOLVEX]\nDESCRIBABLE=Test\nLANGUAGE=GERMAN\n"
                                  "[STRING]\nTEXT=Schrift\nELLPISE=Ellipse DE\nELLIPSE=wrong\n"));
    CTolvexCfg cfg;
    cfg.m_strLangFile = QStringLiteral("Test.ini");
    gf_SetCfg(&cfg);
    ASSERT_EQ(gf_InitLanguage(), 1);
    const struct
    {
        int type;
        const char* name;
    } cases[] = {{512, "Schrift"}, {2048, "Schrift"}, {5, "Ellipse DE"}, {1, "Curve"}};
    for (const auto& c : cases) {
        TypedEntity e(c.type);
        EXPECT_EQ(GetEntityTypeName(&e), QString::fromLatin1(c.name)) << c.type;
    }
    gf_SetCfg(nullptr);
    gf_InitLanguage();
}

}  // namespace
