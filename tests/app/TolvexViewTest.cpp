#include "app/TolvexView.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/plarn/Ruler.h"
#include "tests/support/ViewHarness.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

const QStringList CMD_NAMES = {
    "PICK", "ZOOM", "UNDO", "REDO", "FILE", "GUILDLINE", "DRAWRECT", "DRAWLINE", "DRAWPOINT",
    "DRAWCIRCLE", "DRAWELLPISE", "DRAWPOLYGON", "DRAWBEZIER", "DRAWSPIRAL", "ENTCONTROL",
    "TOCURVE", "GROUP", "ORDER", "UNGROUP", "COMBINE", "UNCOMBINE", "HATCH", "OFFSET", "TRIM",
    "ALIGN", "TRANSFORM", "ARRAY", "PLASTIC", "CURVEEDIT", "IMPORTBMP", "IMPORTVECFILE", "TEXT",
    "NODE", "RESORT", "UNGROUPTEXT", "ARRAYTEXT"};

// Everything the probes see, in order.
QStringList g_log;

// An enabled command that records its runs, its input and what is still registered when it
// is deleted.
class CProbeCmd : public CCommand
{
public:
    using CCommand::CCommand;
    int m_nKeyAnswer = 0;
    unsigned m_nFlags = 0;
    Pt2d m_point;

    ~CProbeCmd() override
    {
        g_log << QString("delete %1: fennix %2 undo %3 cmdmgr %4 dc %5")
                     .arg(GetCmdName())
                     .arg(gf_GetFennix() ? 1 : 0)
                     .arg(gf_GetUndoMgr() ? 1 : 0)
                     .arg(gf_GetCmdMgr() ? 1 : 0)
                     .arg(gf_GetDrawDC() ? 1 : 0);
    }
    bool IsEnable(int) const override { return IsCmdEnable(); }
    void Run(int nSubCmd, quintptr dwValue) override
    {
        g_log << QString("run %1 %2 %3").arg(GetCmdName()).arg(nSubCmd).arg(dwValue);
    }
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override
    {
        m_nFlags = nFlags;
        m_point = point;
        return 1;
    }
    int OnKeyDown(unsigned, unsigned, unsigned) override { return m_nKeyAnswer; }
};

// The view with probes in place of some placeholders.
class CProbeView : public CTolvexView
{
public:
    QStringList m_probed = {"ZOOM", "UNDO", "REDO", "GUILDLINE"};
    QStringList m_made;
    bool m_bServicesFirst = true;

protected:
    CCommand* NewCommand(const QString& name) override
    {
        m_made << name;
        m_bServicesFirst = m_bServicesFirst && gf_GetDrawDC() && gf_GetFennix() && gf_GetCmdMgr()
                           && gf_GetUndoMgr() && gf_GetActiveWnd() == this;
        if (m_probed.contains(name))
            return new CProbeCmd(name, nullptr);
        return CTolvexView::NewCommand(name);
    }
};

// A document entity that tells what is registered when the data manager deletes it.
class CLoggedRect : public CEntRect2d
{
public:
    using CEntRect2d::CEntRect2d;
    ~CLoggedRect() override
    {
        g_log << QString("entity deleted: font %1 undo %2 fennix %3 cmdmgr %4")
                     .arg(gf_GetFontMgr() ? 1 : 0)
                     .arg(gf_GetUndoMgr() ? 1 : 0)
                     .arg(gf_GetFennix() ? 1 : 0)
                     .arg(gf_GetCmdMgr() ? 1 : 0);
    }
};

class TolvexViewTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        g_log.clear();
    }

    // Creates the probed view with a drawing area of a known size.
    void Create()
    {
        CreateView(QSize(400, 300), std::make_unique<CProbeView>());
        g_log.clear();
    }
    CProbeView* Probed() const { return static_cast<CProbeView*>(view.get()); }
    QWidget* Area() const { return view->GetDrawWnd(); }
    CProbeCmd* Probe(const QString& name) const { return dynamic_cast<CProbeCmd*>(mgr->GetCmd(name)); }
    template <class R = CEntRect2d>
    CEntity* AddRect(const Pt2d& a, const Pt2d& b)
    {
        return Add(new R(a, b));
    }
};

TEST_F(TolvexViewTest, CreationRegistersTheServicesThenEveryCommandAndRunsPick)
{
    cfg.m_dLogMinX = -120;
    cfg.m_dLogMaxX = 130;
    cfg.m_dLogMinY = -140;
    cfg.m_dLogMaxY = 150;
    cfg.m_nUndoDepth = 7;
    cfg.m_nRedoDepth = 3;
    cfg.m_bShowRuler = 0;
    Create();

    EXPECT_TRUE(Probed()->m_bServicesFirst) << "services are registered before any command";
    EXPECT_EQ(Probed()->m_made, CMD_NAMES);
    for (const QString& name : CMD_NAMES) {
        ASSERT_TRUE(mgr->GetCmd(name)) << name.toStdString();
        EXPECT_EQ(mgr->GetCmd(name)->GetCmdName(), name);
    }
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    EXPECT_EQ(mgr->GetCmd("OFFSET")->GetCategory(), CMDCAT_DRAW);
    EXPECT_EQ(mgr->GetCmd("NODE")->GetCategory(), CMDCAT_CHANGE);

    EXPECT_EQ(gf_GetActiveWnd(), view.get());
    EXPECT_EQ(dc->GetWnd(), Area());
    EXPECT_EQ(dc->GetDevWndWidth(), Area()->width());
    EXPECT_EQ(dc->GetLogMinX(), -120);
    EXPECT_EQ(dc->GetLogMaxX(), 130);
    EXPECT_EQ(dc->GetLogMinY(), -140);
    EXPECT_EQ(dc->GetLogMaxY(), 150);
    EXPECT_EQ(mgr->GetParantWnd(), Area());
    ASSERT_TRUE(gf_GetUndoMgr());
    EXPECT_EQ(gf_GetFennix()->GetUndoMgr(), gf_GetUndoMgr());
    EXPECT_EQ(gf_GetUndoMgr()->GetMaxUndoTimes(), 7);
    EXPECT_EQ(gf_GetUndoMgr()->GetMaxRedoTimes(), 3);
    EXPECT_FALSE(view->IsRulerShown());
}

TEST_F(TolvexViewTest, DestructionDeletesInOrderAndClearsEveryRegistration)
{
    Create();
    AddRect<CLoggedRect>(Pt2d(0, 0), Pt2d(1, 1));
    ASSERT_TRUE(gf_GetUndoMgr()->CanUndo());

    view->OnDestroy();
    // The font manager first, the undo manager before the data manager, the data manager before
    // the command manager (whose commands go with it, registered until it is gone), the drawing
    // context last.
    EXPECT_EQ(g_log.value(0), "entity deleted: font 0 undo 0 fennix 1 cmdmgr 1");
    for (const QString& name : QStringList{"ZOOM", "UNDO", "REDO", "GUILDLINE"})
        EXPECT_TRUE(g_log.contains(QString("delete %1: fennix 0 undo 0 cmdmgr 1 dc 1").arg(name)))
            << g_log.join('\n').toStdString();
    EXPECT_FALSE(gf_GetDrawDC());
    EXPECT_FALSE(gf_GetFennix());
    EXPECT_FALSE(gf_GetCmdMgr());
    EXPECT_FALSE(gf_GetUndoMgr());
    EXPECT_FALSE(gf_GetActiveWnd());

    // Input and messages after that do nothing, and the destructor deletes nothing twice.
    QTest::mouseClick(Area(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(view->SendMessage(WM_RULER_GUIDELINE, 0, 0), 0);
    view->repaint();
    g_log.clear();
    view.reset();
    EXPECT_TRUE(g_log.isEmpty());
}

TEST_F(TolvexViewTest, DeletingTheViewWithoutDestroyClearsTheRegistry)
{
    Create();
    view.reset();
    EXPECT_FALSE(gf_GetDrawDC());
    EXPECT_FALSE(gf_GetFennix());
    EXPECT_FALSE(gf_GetCmdMgr());
    EXPECT_FALSE(gf_GetUndoMgr());
    EXPECT_FALSE(gf_GetActiveWnd());
}

TEST_F(TolvexViewTest, RulerColourAndCameraOffsetsComeFromParamIni)
{
    {
        Create();
        EXPECT_EQ(view->GetHorzRuler()->GetColor(), CQRuler::DEFAULT_COLOR) << "no file";
        EXPECT_TRUE(view->IsRulerShown());
        view.reset();
    }
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nRULERCOLOR_R=300\nRULERCOLOR_G=20\n"
                                                   "RULERCOLOR_B=511\nCAMERAOFFSETX=1.5\n"
                                                   "CAMERAOFFSETY=-2.25\n"));
    Create();
    EXPECT_EQ(view->GetHorzRuler()->GetColor(), qRgb(44, 20, 255)) << "low 8 bits of each";
    EXPECT_EQ(view->GetVertRuler()->GetColor(), qRgb(44, 20, 255));
    EXPECT_EQ(view->GetCameraOffsetX(), 1.5);
    EXPECT_EQ(view->GetCameraOffsetY(), -2.25);
}

TEST_F(TolvexViewTest, MouseReachesTheRunningCommandInDocumentUnits)
{
    Create();
    auto* probe = new CProbeCmd("PROBE", nullptr);
    ASSERT_EQ(mgr->RegisterCmd(probe), 1);
    mgr->Run("PROBE", 0);
    dc->SetScale(0.5);
    dc->SetCenter(Pt2d(10, 20));

    QTest::mousePress(Area(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    const Pt2d expected = dc->DPtoLP(QPointF(30, 40));
    EXPECT_DOUBLE_EQ(probe->m_point.x, expected.x);
    EXPECT_DOUBLE_EQ(probe->m_point.y, expected.y);
    EXPECT_DOUBLE_EQ(expected.x, 10 + (30 - Area()->width() / 2.0) * 0.5);
    EXPECT_EQ(probe->m_nFlags, MK_LBUTTON | MK_SHIFT);
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, QPoint(30, 40));
}

TEST_F(TolvexViewTest, CtrlBothButtonsStartsPanningOnce)
{
    Create();
    auto move = [&](Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
        QMouseEvent e(QEvent::MouseMove, QPointF(50, 50), Area()->mapToGlobal(QPointF(50, 50)),
                      Qt::NoButton, buttons, mods);
        QCoreApplication::sendEvent(Area(), &e);
    };
    move(Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    move(Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(g_log.isEmpty());
    move(Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
    move(Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(g_log, QStringList{"run ZOOM 5 1"});
    EXPECT_EQ(mgr->GetCurCmdName(), "ZOOM");
}

TEST_F(TolvexViewTest, CtrlZAndCtrlYRunUndoAndRedoUnlessTheCommandTakesTheKey)
{
    Create();
    QTest::keyClick(Area(), Qt::Key_Z);
    QTest::keyClick(Area(), Qt::Key_Y);
    EXPECT_TRUE(g_log.isEmpty()) << "no Ctrl, no undo";

    QTest::keyClick(Area(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(g_log, QStringList{"run UNDO 0 0"});
    QTest::keyClick(Area(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(g_log, QStringList({"run UNDO 0 0", "run REDO 0 0"}));

    g_log.clear();
    Probe("REDO")->m_nKeyAnswer = 1;   // the running command consumes keys
    QTest::keyClick(Area(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(g_log.isEmpty());

    Probe("REDO")->m_nKeyAnswer = 0;
    Probe("UNDO")->EnableCmd(false);
    QTest::keyClick(Area(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(g_log.isEmpty()) << "a disabled UNDO is not run";
}

TEST_F(TolvexViewTest, RulerGuideLineRunsGuildLineWithTheWParam)
{
    Create();
    view->SendMessage(WM_RULER_GUIDELINE, 0, 0);
    EXPECT_EQ(g_log, QStringList{"run GUILDLINE 0 0"});
    g_log.clear();
    view->SendMessage(WM_RULER_GUIDELINE, 1, 0);
    EXPECT_EQ(g_log, QStringList{"run GUILDLINE 0 1"});
}

TEST_F(TolvexViewTest, AGuideLineFromEitherRulerLetsTheRunningCommandGoOn)
{
    CreateView();
    SetZoom(0.1);
    for (const quintptr ruler : {quintptr(0), quintptr(1)}) {
        mgr->Run("DRAWRECT", 0);
        view->SendMessage(WM_RULER_GUIDELINE, ruler, 0);
        EXPECT_EQ(mgr->GetCurCmdName(), "GUILDLINE") << ruler;
        mgr->OnMouseMove(MK_LBUTTON, Dev(Pt2d(1, 2)));
        mgr->OnLButtonUp(0, Dev(Pt2d(1, 2)));
        EXPECT_EQ(mgr->GetCurCmdName(), "DRAWRECT") << "the line is dropped from ruler " << ruler;
    }
    EXPECT_EQ(dm->GetGuildLineCount(), 2);
}

TEST_F(TolvexViewTest, ThePictureShowsTheWorkAreaAndTheGridUnderTheEntities)
{
    cfg.m_dWorkAreaLeft = -10;
    cfg.m_dWorkAreaBottom = -5;
    cfg.m_dWorkAreaWidth = 20;
    cfg.m_dWorkAreaHeight = 10;
    cfg.m_dGridDist = 1;
    CreateView();
    SetZoom(0.1);   // x -20..20, y -15..15
    const QRgb white = qRgb(255, 255, 255);
    const auto shown = [&] {
        dc->Invalidate();
        Area()->repaint();
        return Area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto at = [&](const QImage& img, const Pt2d& p) { return img.pixel(Dev(p)) | 0xff000000u; };

    // An empty document: the work area's edges, nothing inside or outside it.
    const QImage plain = shown();
    EXPECT_NE(at(plain, Pt2d(-10, 0)), white) << "left edge";
    EXPECT_NE(at(plain, Pt2d(3, 5)), white) << "top edge";
    EXPECT_EQ(at(plain, Pt2d(0.5, 0.5)), white);
    EXPECT_EQ(at(plain, Pt2d(13, 12)), white);

    // View > Grid: lines on the multiples of the grid distance, and the picture changes.
    ASSERT_TRUE(view->OnCmdMsg(32791));
    ASSERT_EQ(cfg.m_bShowGrid, 1);
    const QImage grid = shown();
    EXPECT_NE(grid, plain);
    EXPECT_NE(at(grid, Pt2d(13, 12.5)), white) << "a vertical grid line";
    EXPECT_NE(at(grid, Pt2d(13.5, 12)), white) << "a horizontal grid line";
    EXPECT_EQ(at(grid, Pt2d(13.5, 12.5)), white) << "between the lines";
    EXPECT_NE(at(grid, Pt2d(-10, 0.5)), white) << "the work area stays";

    // Lines a pixel apart are thinned out to every 8th (8 pixels), still on the grid.
    cfg.m_dGridDist = 0.1;
    const QImage thin = shown();
    EXPECT_NE(at(thin, Pt2d(1.6, 12.5)), white);
    EXPECT_EQ(at(thin, Pt2d(1.5, 12.5)), white);
    EXPECT_EQ(at(thin, Pt2d(1.2, 12.5)), white);

    ASSERT_TRUE(view->OnCmdMsg(32791));
    EXPECT_EQ(shown(), plain) << "grid off again";
}

TEST_F(TolvexViewTest, ViewChangeSetsScrollBarsOverTheDocumentAndPickTolerance)
{
    Create();
    dc->SetScale(2.0);
    view->SendMessage(WM_VIEW_CHANGED, 0, 0);
    EXPECT_DOUBLE_EQ(gf_GetFennix()->GetPickTol(), 8.0);
    const int plainMax = view->GetHorzScrollBar()->maximum();

    AddRect(Pt2d(2000, 0), Pt2d(2100, 10));
    view->SendMessage(WM_VIEW_CHANGED, 0, 0);
    EXPECT_EQ(view->GetHorzScrollBar()->maximum(), plainMax + 800)
        << "the extent grows to the document's right edge, 1600 units at 2 per step";
}

TEST_F(TolvexViewTest, PaintDrawsTheDocumentWhenStaleAndKeepsOverlaysOtherwise)
{
    Create();
    dc->SetScale(1.0);
    dc->SetCenter(Pt2d(0, 0));
    AddRect(Pt2d(-50, -40), Pt2d(50, 40));
    dc->Invalidate();
    Area()->repaint();
    EXPECT_FALSE(dc->IsRedrawNeeded());
    const QPoint edge = dc->LPtoDP(Pt2d(-50, 0)).toPoint();
    const QPoint inside = dc->LPtoDP(Pt2d(0, 0)).toPoint();
    QImage shown = Area()->grab().toImage();
    EXPECT_NE(shown.pixel(edge) & 0xffffff, 0xffffffu) << "the rectangle's left edge";
    EXPECT_EQ(shown.pixel(inside) & 0xffffff, 0xffffffu);

    // An overlay drawn into the shown buffer outside a paint survives the next paint.
    dc->SetCurBuffer(1);
    dc->GetCurDC()->fillRect(QRect(inside, QSize(3, 3)), Qt::red);
    Area()->repaint();
    shown = Area()->grab().toImage();
    EXPECT_EQ(shown.pixel(inside), qRgb(255, 0, 0));

    // A stale picture is redrawn: the overlay goes, the document stays.
    dc->Invalidate();
    Area()->repaint();
    shown = Area()->grab().toImage();
    EXPECT_EQ(shown.pixel(inside) & 0xffffff, 0xffffffu);
    EXPECT_NE(shown.pixel(edge) & 0xffffff, 0xffffffu);
}

} // namespace
