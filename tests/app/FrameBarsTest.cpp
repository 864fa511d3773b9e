#include "app/ImageToolBar.h"
#include "app/MainFrame.h"
#include "app/TolvexView.h"
#include "app/MenuRouter.h"
#include "app/ObjectListBar.h"
#include "app/ObjectPropertyBar.h"
#include "app/TolvexApp.h"
#include "core/ToolBarImages.h"
#include "marking/PenParamBar.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntTimer.h"
#include "properties/DlgEntProp.h"
#include "properties/DlgPropSuperText.h"
#include "properties/DlgTextElement.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/TextElement.h"
#include "platform/fennix/text/FontMgr.h"
#include "properties/PosSizeFields.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "tests/support/AppTest.h"
#include "tests/support/ControlsInSight.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

class FrameBarsTest : public AppTest
{
protected:
    // Starts the program with the docking-layout code (-1: no param.ini) and lets the layout settle.
    CMainFrame* Start(int faceType = -1)
    {
        if (faceType >= 0) {
            EXPECT_TRUE(workDir.writeFile("res/param.ini",
                                          QByteArray("[PARAM]\nFACETYPE=") + QByteArray::number(faceType) + "\n"));
        }
        app = NewApp();
        EXPECT_TRUE(app->InitInstance());
        Pump();
        return app->GetMainFrame();
    }
    static QImage Transparent(QImage image)
    {
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu)
                    image.setPixel(x, y, 0);
        return image;
    }
    static QImage Picture(QAction* action, QIcon::Mode mode = QIcon::Normal)
    {
        return action->icon().pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // A text with one fixed-text element in DejaVu Sans (put in the work folder), picked: the
    // tallest property page.
    bool AddPickedTextWithElement()
    {
        auto* t = new CEntSuperText;
        t->m_font.m_nFontID = gf_GetFontMgr()->GetFontID(QStringLiteral("DejaVu Sans"));
        t->m_bVarElements = 1;
        t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("Lot")));
        const bool built = t->RebuildAllStrCurve() > 0;
        t->UpdateBox(UPDATEBOX_SELF);
        AddPicked(t);
        Pump();
        return built;
    }
    QSettings Profile() const { return QSettings(CSizingControlBar::GetProfilePath(), QSettings::IniFormat); }

    CTolvexApp* app = nullptr;
};

TEST_F(FrameBarsTest, BarsAreLaidOutByTheDockingLayoutCode)
{
    const struct
    {
        const char* name;
        int faceType;
        Qt::DockWidgetArea column;      // object list and object property, one column
        bool listFirst;                 // the list above the property bar
        Qt::ToolBarArea draw;
        bool drawBesideList;            // between the list's column and the view
    } cases[] = {
        {"absent", -1, Qt::LeftDockWidgetArea, true, Qt::LeftToolBarArea, true},
        {"type 0", 0, Qt::LeftDockWidgetArea, true, Qt::LeftToolBarArea, true},
        {"type 1", 1, Qt::RightDockWidgetArea, false, Qt::LeftToolBarArea, false},
        {"type 2", 2, Qt::LeftDockWidgetArea, false, Qt::RightToolBarArea, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMainFrame* frame = Start(c.faceType);
        ASSERT_NE(frame, nullptr);
        QWidget* list = frame->GetObjectListBar();
        QWidget* prop = frame->GetObjectPropertyBar();
        CPenParamBar* mark = frame->GetPenParamBar();
        EXPECT_EQ(frame->GetObjectListBar()->windowTitle(), "Object list");
        EXPECT_EQ(frame->GetObjectPropertyBar()->objectName(), "2051");
        EXPECT_EQ(mark->windowTitle(), "Mark parameter");

        EXPECT_EQ(frame->dockWidgetArea(frame->GetObjectListBar()), c.column);
        EXPECT_EQ(frame->dockWidgetArea(frame->GetObjectPropertyBar()), c.column);
        EXPECT_EQ(list->x(), prop->x());
        EXPECT_EQ(list->y() < prop->y(), c.listFirst);
        EXPECT_EQ(frame->dockWidgetArea(mark), Qt::RightDockWidgetArea);
        EXPECT_GE(mark->x(), prop->x());   // on the right, at the outer edge
        QMainWindow* drawHost = c.drawBesideList ? frame->GetViewHost() : frame;
        EXPECT_EQ(drawHost->toolBarArea(frame->GetDrawBar()), c.draw);
        if (c.drawBesideList) {
            frame->resize(1000, 700);
            Pump();
            const QRect draw(frame->GetDrawBar()->mapTo(frame, QPoint(0, 0)), frame->GetDrawBar()->size());
            const QRect view(frame->GetActiveView()->mapTo(frame, QPoint(0, 0)), frame->GetActiveView()->size());
            EXPECT_GE(draw.left(), list->geometry().right()) << "right of the list's column";
            EXPECT_LE(draw.right(), view.left()) << "left of the view";
            EXPECT_TRUE(draw.intersects(QRect(0, view.top(), frame->width(), view.height())));
        }
        for (QToolBar* bar : {static_cast<QToolBar*>(frame->GetSysBar()), static_cast<QToolBar*>(frame->GetZoomBar()),
                              static_cast<QToolBar*>(frame->GetAlignBar()), static_cast<QToolBar*>(frame->GetModifyBar())})
            EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_EQ(frame->GetControlBar(CMainFrame::AFX_IDW_TOOLBAR), frame->GetSysBar());
        if (c.faceType <= 0) {
            // One top row: system, zoom, modify, align.
            const QWidget* row[] = {frame->GetSysBar(), frame->GetZoomBar(), frame->GetModifyBar(), frame->GetAlignBar()};
            for (int i = 1; i < 4; ++i) {
                EXPECT_EQ(row[i]->y(), row[0]->y()) << i;
                EXPECT_GT(row[i]->x(), row[i - 1]->x()) << i;
            }
        } else {
            EXPECT_EQ(frame->GetZoomBar()->y(), frame->GetSysBar()->y());
            EXPECT_GT(frame->GetZoomBar()->x(), frame->GetSysBar()->x());
        }
        app->ExitInstance();
    }
}

TEST_F(FrameBarsTest, StatusPanesOneToFourHaveTheirFixedWidths)
{
    CMainFrame* frame = Start();
    frame->resize(1000, 700);
    const int widths[] = {100, 50, 50, 50};
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("a much longer text than fits in a pane")}) {
        for (int pane = 1; pane <= 4; ++pane)
            frame->SetPaneText(pane, text + QString::number(pane));
        Pump();
        for (int pane = 1; pane <= 4; ++pane) {
            QLabel* label = nullptr;
            for (QLabel* l : frame->statusBar()->findChildren<QLabel*>())
                if (l->text() == text + QString::number(pane))
                    label = l;
            ASSERT_TRUE(label) << pane;
            EXPECT_EQ(label->width(), widths[pane - 1]) << pane << " " << text.toStdString();
        }
    }
}

TEST_F(FrameBarsTest, SizesSurviveARestartButPlacesComeFromTheLayout)
{
    CMainFrame* frame = Start();
    CObjectListBar* list = frame->GetObjectListBar();
    frame->resizeDocks({list}, {260}, Qt::Horizontal);
    Pump();
    EXPECT_EQ(list->m_sizeVert.width(), 260);
    frame->addDockWidget(Qt::RightDockWidgetArea, frame->GetObjectPropertyBar());
    Pump();
    app->ExitInstance();
    EXPECT_EQ(Profile().value("BarState-SCBar-135/sizeVertCX").toInt(), 260);

    frame = Start();
    EXPECT_EQ(frame->GetObjectListBar()->width(), 260);
    EXPECT_EQ(frame->dockWidgetArea(frame->GetObjectPropertyBar()), Qt::LeftDockWidgetArea);
}

TEST_F(FrameBarsTest, PagesScrollInsideThePropertyBarWhichKeepsItsWidth)
{
    CMainFrame* frame = Start();
    CObjectPropertyBar* bar = frame->GetObjectPropertyBar();
    auto* panel = dynamic_cast<CDlgEntProp*>(bar->GetPanel());
    ASSERT_NE(panel, nullptr);
    const int width = bar->width();
    ASSERT_GT(width, 0);
    const std::function<CEntity*()> kinds[] = {
        [] { return new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)); },
        [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)); },
        [] { return new CEntEllpise2d(Pt2d(0, 0), Pt2d(5, 3)); },
        [] { return new CEntTimer(); },
        [] { return new CEntInput(); },
        [] { return new CEntOutput(); },
        [] { return new CEntExtAxis(); },
        [] { return new CEntBitmap(); },
    };
    int widest = 0;
    for (const auto& make : kinds) {
        AddPicked(make());
        Pump();
        CPropPage* page = panel->GetCurPage();
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->metaObject()->className());
        EXPECT_EQ(bar->width(), width);
        // The page is whole; what the bar cannot show scrolls.
        EXPECT_GE(page->width(), page->minimumSizeHint().width());
        auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        if (page->width() > area->viewport()->width())
            EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
        widest = std::max(widest, page->minimumSizeHint().width());
    }
    ASSERT_GT(widest, width) << "a page wider than the bar shows the scrolling";
    app->ExitInstance();
    EXPECT_EQ(Profile().value("BarState-SCBar-2051/sizeVertCX").toInt(), width);

    // The width the operator gives it stays too.
    frame = Start();
    bar = frame->GetObjectPropertyBar();
    EXPECT_EQ(bar->width(), width);
    frame->resizeDocks({bar}, {width + 40}, Qt::Horizontal);
    Pump();
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)));
    Pump();
    EXPECT_EQ(bar->width(), width + 40);
}

// The split the operator gives the object list and the property bar stays where it is put: the
// column growing and shrinking (a taller or shorter window), picks of other pages, an element
// dialog and a restart leave it; a floated property bar shows its page whole.
TEST_F(FrameBarsTest, TheSplitOfTheColumnStaysWhereItIsPutAndAFloatedBarShowsItsPage)
{
    CMainFrame* frame = Start();
    CObjectPropertyBar* prop = frame->GetObjectPropertyBar();
    CObjectListBar* list = frame->GetObjectListBar();
    ASSERT_EQ(list->x(), prop->x());
    ASSERT_TRUE(AddPickedTextWithElement());

    frame->resizeDocks({prop}, {prop->height() + 15}, Qt::Vertical);
    Pump();
    const int put = prop->height(), rest = list->height();
    const std::function<void()> steps[] = {
        [&] { frame->resize(frame->width(), frame->height() - 90); },
        [&] { frame->resize(frame->width(), frame->height() + 90); },
        [&] { AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5))); },
        [&] {
            CFennix* dm = gf_GetFennix();
            dm->BeginPick();
            dm->ResetPickParam();
            dm->PickEntity(dm->GetChildHead(), 1);
            dm->EndPick();
        },
        [&] {
            auto* page = dynamic_cast<CDlgPropSuperText*>(dynamic_cast<CDlgEntProp*>(prop->GetPanel())->GetCurPage());
            ASSERT_NE(page, nullptr);
            ExpectModal<CDlgTextElement>([](CDlgTextElement& d) { d.PressButton(IDOK); });
            page->PressButton(CDlgPropSuperText::IDC_ADD);
        },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        Pump();
        if (i == 0)
            continue;   // shorter: both give up length
        EXPECT_EQ(prop->height(), put);
        EXPECT_EQ(list->height(), rest);
    }
    app->ExitInstance();
    frame = Start();
    EXPECT_EQ(frame->GetObjectPropertyBar()->height(), put);
    EXPECT_EQ(frame->GetObjectListBar()->height(), rest);

    // Floated, the bar opens large enough for its page, its fields side by side.
    prop = frame->GetObjectPropertyBar();
    prop->setFloating(true);
    Pump();
    const QSize hint = prop->widget()->sizeHint();
    EXPECT_GE(prop->width(), hint.width());
    EXPECT_GE(prop->height(), hint.height());
    auto* panel = dynamic_cast<CDlgEntProp*>(prop->GetPanel());
    const QRect x = panel->GetDlgItem<QWidget>(CPosSizeFields::IDC_X)->geometry();
    const QRect y = panel->GetDlgItem<QWidget>(CPosSizeFields::IDC_Y)->geometry();
    EXPECT_FALSE(x.intersects(y));
}

// Floated and docked again, the property bar takes back its length in the column: the split
// the operator gave it stays, the object list giving up what it took while alone.
TEST_F(FrameBarsTest, APropertyBarDockedAgainTakesBackItsSplit)
{
    CMainFrame* frame = Start();
    CObjectPropertyBar* prop = frame->GetObjectPropertyBar();
    CObjectListBar* list = frame->GetObjectListBar();
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5)));
    Pump();
    frame->resizeDocks({prop}, {prop->height() + 120}, Qt::Vertical);
    Pump();
    const int put = prop->height(), rest = list->height();
    ASSERT_GT(put, rest);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        prop->setFloating(true);
        Pump();
        EXPECT_GT(list->height(), rest);
        prop->setFloating(false);
        Pump();
        EXPECT_EQ(frame->dockWidgetArea(prop), Qt::LeftDockWidgetArea);
        EXPECT_EQ(prop->height(), put);
        EXPECT_EQ(list->height(), rest);
    }
    // The next start keeps the split, as after any other.
    app->ExitInstance();
    frame = Start();
    EXPECT_EQ(frame->GetObjectPropertyBar()->height(), put);
    EXPECT_EQ(frame->GetObjectListBar()->height(), rest);
}

// A floated property bar opens at a size that shows its page whole (the text page with its
// element list and buttons, the tallest there is), not the page's top rows in a scroll area; a
// floated bar shown with nothing picked is still large enough for its fields.
TEST_F(FrameBarsTest, AFloatedPropertyBarOpensShowingItsPageWhole)
{
    CMainFrame* frame = Start();
    CObjectPropertyBar* prop = frame->GetObjectPropertyBar();
    ASSERT_TRUE(AddPickedTextWithElement());
    auto* panel = dynamic_cast<CDlgEntProp*>(prop->GetPanel());
    QWidget* page = panel->GetCurPage();
    ASSERT_NE(dynamic_cast<CDlgPropSuperText*>(page), nullptr);

    prop->setFloating(true);
    Pump();
    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect shown = scroll->viewport()->rect();
    const QRect whole(page->mapTo(scroll->viewport(), QPoint(0, 0)), page->size());
    // The test screen is 800 x 600: a page taller than that scrolls in a bar as tall as the room.
    const QSize room = prop->screen()->availableGeometry().size();
    if (prop->height() < room.height()) {
        EXPECT_GE(shown.height(), whole.bottom() + 1);
        EXPECT_GE(page->height(), page->sizeHint().height());
    } else {
        EXPECT_GE(shown.height(), 400);
    }
    EXPECT_GE(shown.width(), whole.right() + 1);
    EXPECT_GE(page->width(), page->sizeHint().width());
    const QRect x = panel->GetDlgItem<QWidget>(CPosSizeFields::IDC_X)->geometry();
    const QRect y = panel->GetDlgItem<QWidget>(CPosSizeFields::IDC_Y)->geometry();
    EXPECT_FALSE(x.intersects(y));
    // Never larger than the screen it opens on.
    EXPECT_LE(prop->width(), room.width());
    EXPECT_LE(prop->height(), room.height());
}

// The pen panel keeps its captions whole: what the bar's width cannot show scrolls, and the bar
// keeps the width it has.
TEST_F(FrameBarsTest, PenPanelCaptionsAreWholeAndScrollInsideTheBar)
{
    CMainFrame* frame = Start();
    CPenParamBar* bar = frame->GetPenParamBar();
    ASSERT_NE(bar, nullptr);
    bar->show();
    Pump();
    // The content does not widen the bar.
    EXPECT_EQ(bar->width(), bar->m_sizeVert.width());
    for (QWidget* w : bar->GetPanel()->findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        const auto* label = qobject_cast<QLabel*>(w);
        const QString text = button ? button->text() : label ? label->text() : QString();
        if (w->isVisible() && !text.isEmpty())
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "\"" << text.toStdString() << "\" is cut";
    }
    // What lies past the bar's width can be scrolled to.
    EXPECT_EQ(ControlsOutOfSight(*bar), QString());
}

TEST_F(FrameBarsTest, StoredSizesAreRestoredOnlyWhenTheStoredBarsAllExist)
{
    const struct
    {
        const char* name;
        const char* bars;   // null: no bar ids stored
        int stored;
        int width;
    } cases[] = {
        {"raised to the minimum", "135,2051,2056,59392", 50, 180},
        {"no ids stored", nullptr, 240, 240},
        {"an unknown bar id keeps the defaults", "135,2051,9999", 240, 180},
        {"a high word is cut off", "65671,2051", 240, 240},   // 65671 = 0x10000 + 135
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSettings s = Profile();
            s.clear();
            if (c.bars)
                s.setValue("BarState/Bars", QString::fromLatin1(c.bars).split(','));
            s.setValue("BarState-SCBar-135/sizeVertCX", c.stored);
        }
        CMainFrame* frame = Start();
        EXPECT_EQ(frame->GetObjectListBar()->m_sizeVert.width(), c.width);
        EXPECT_EQ(frame->GetObjectListBar()->width(), c.width);
        app->ExitInstance();
    }
}

TEST_F(FrameBarsTest, ViewItemsShowHideAndCheckTheirBars)
{
    CMainFrame* frame = Start();
    CMenuRouter* router = frame->GetMenuRouter();
    const struct
    {
        int id;
        QWidget* bar;
    } items[] = {
        {59392, frame->GetSysBar()},       {32815, frame->GetZoomBar()},
        {32816, frame->GetDrawBar()},      {59393, frame->statusBar()},
        {32794, frame->GetObjectListBar()}, {32817, frame->GetObjectPropertyBar()},
        {32863, frame->GetPenParamBar()},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.id);
        QAction* action = router->GetAction(item.id);
        router->UpdateAll();
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isChecked());
        EXPECT_TRUE(router->Execute(item.id));
        EXPECT_FALSE(item.bar->isVisible());
        EXPECT_FALSE(action->isChecked());
        if (item.id == 32794) {
            EXPECT_EQ(gf_GetCfg()->m_bShowObjectList, 0);
        }
        EXPECT_TRUE(router->Execute(item.id));
        EXPECT_TRUE(item.bar->isVisible());
        EXPECT_TRUE(action->isChecked());
        if (item.id == 32794) {
            EXPECT_EQ(gf_GetCfg()->m_bShowObjectList, 1);
        }
    }
    // The close button of a docking bar hides it; its item unchecks.
    frame->GetObjectPropertyBar()->GetCloseButton()->click();
    router->UpdateAll();
    EXPECT_FALSE(frame->GetObjectPropertyBar()->isVisible());
    EXPECT_FALSE(router->GetAction(32817)->isChecked());
}

TEST_F(FrameBarsTest, ObjectListStartsHiddenWhenTheConfigurationSaysSo)
{
    CTolvexCfg cfg;
    cfg.m_bShowObjectList = 0;
    ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &cfg));
    CMainFrame* frame = Start();
    EXPECT_FALSE(frame->GetObjectListBar()->isVisible());
    EXPECT_TRUE(frame->GetObjectPropertyBar()->isVisible());
    frame->GetMenuRouter()->UpdateAll();
    EXPECT_FALSE(frame->GetMenuRouter()->GetAction(32794)->isChecked());
}

TEST_F(FrameBarsTest, DockingBarsReceiveEntityNotificationsWhileTheFrameLives)
{
    CMainFrame* frame = Start();
    std::vector<CEntityWnd*> wnds;
    for (int i = 0; i < gf_GetEntityWndCount(); ++i)
        wnds.push_back(gf_GetEntityWnd(i));
    const std::vector<CEntityWnd*> bars = {frame->GetObjectListBar(), frame->GetObjectPropertyBar(),
                                           frame->GetPenParamBar()};
    auto it = std::search(wnds.begin(), wnds.end(), bars.begin(), bars.end());
    EXPECT_NE(it, wnds.end());
    app->ExitInstance();
    for (int i = 0; i < gf_GetEntityWndCount(); ++i)
        for (CEntityWnd* bar : bars)
            EXPECT_NE(gf_GetEntityWnd(i), bar);
}

TEST_F(FrameBarsTest, ToolbarsTakeTheirStripsFromTheWorkFolderElseTheBuiltInPictures)
{
    // A zoom strip of the operator's own: one dark pixel in the first picture, white elsewhere.
    QImage strip(7 * 24, 24, QImage::Format_RGB32);
    strip.fill(Qt::white);
    strip.setPixel(5, 5, qRgb(10, 20, 30));
    ASSERT_TRUE(strip.save(workDir.filePath("res/zoombar.bmp"), "BMP"));
    CMainFrame* frame = Start();
    CMenuRouter* router = frame->GetMenuRouter();

    const QImage zoom = Picture(router->GetAction(32798));
    EXPECT_EQ(zoom.pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(zoom.pixel(6, 6)), 0);   // white is transparent
    // No disabled file: the built-in disabled pictures stay.
    EXPECT_EQ(Picture(router->GetAction(32798), QIcon::Disabled),
              Transparent(CToolBarImages::DrawStrip(175, true).copy(0, 0, 24, 24)));
    // No files at all: the built-in pictures, for the system bar's New and the drawing's Pick.
    EXPECT_EQ(Picture(router->GetAction(57600)), Transparent(CToolBarImages::DrawButton(57600)));
    EXPECT_EQ(Picture(router->GetAction(32786)), Transparent(CToolBarImages::DrawButton(32786)));
    // Each toolbar has one picture per button.
    for (CImageToolBar* bar : {frame->GetSysBar(), frame->GetDrawBar(), frame->GetZoomBar(),
                               frame->GetAlignBar(), frame->GetModifyBar()}) {
        const auto& ids = bar->GetButtons();
        EXPECT_EQ(bar->GetImageCount(CImageToolBar::TB_SETIMAGELIST), int(ids.size() - std::count(ids.begin(), ids.end(), 0)));
    }
}

TEST_F(FrameBarsTest, StripFilesGiveOnePicturePerFullSquare)
{
    CImageToolBar bar;
    const struct
    {
        const char* name;
        int width;          // 0: no such file
        bool ok;
        int pictures;
    } cases[] = {
        {"168 wide", 168, true, 7},
        {"170 wide: the rest is dropped", 170, true, 7},
        {"narrower than one picture", 20, false, 0},
        {"missing", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = workDir.filePath(QString("strip%1.bmp").arg(c.width));
        if (c.width > 0) {
            QImage strip(c.width, 24, QImage::Format_RGB32);
            strip.fill(Qt::white);
            ASSERT_TRUE(strip.save(path, "BMP"));
        }
        CImageToolBar fresh;
        EXPECT_EQ(fresh.SetImageListFromFile(CImageToolBar::TB_SETIMAGELIST, path, 24), c.ok);
        EXPECT_EQ(fresh.GetImageCount(CImageToolBar::TB_SETIMAGELIST), c.pictures);
    }
    // A missing disabled file fails the whole load after normal and hot were set.
    const QString normal = workDir.filePath("strip168.bmp");
    EXPECT_FALSE(bar.LoadImagesFromFile(24, normal, normal, workDir.filePath("none_dis.bmp")));
    EXPECT_EQ(bar.GetImageCount(CImageToolBar::TB_SETIMAGELIST), 7);
    EXPECT_EQ(bar.GetImageCount(CImageToolBar::TB_SETHOTIMAGELIST), 7);
    EXPECT_EQ(bar.GetImageCount(CImageToolBar::TB_SETDISABLEDIMAGELIST), 0);
    EXPECT_TRUE(bar.LoadImagesFromFile(24, normal, QString(), normal));
}

TEST_F(FrameBarsTest, StripsFromTheProgramsBitmapResources)
{
    const int buttons = int(CToolBarImages::Find(175)->buttons.size()
                            - std::count(CToolBarImages::Find(175)->buttons.begin(),
                                         CToolBarImages::Find(175)->buttons.end(), 0));
    CImageToolBar bar;
    // A hot or disabled id of 0 is not given.
    EXPECT_TRUE(bar.LoadImagesFromResource(24, 175, 0, 175 + CToolBarImages::DISABLED_BITMAP));
    EXPECT_EQ(bar.GetImageCount(CImageToolBar::TB_SETIMAGELIST), buttons);
    EXPECT_EQ(bar.GetImageCount(CImageToolBar::TB_SETHOTIMAGELIST), 0);
    EXPECT_EQ(bar.GetImageCount(CImageToolBar::TB_SETDISABLEDIMAGELIST), buttons);
    // An id that is no bitmap fails where it stands.
    CImageToolBar other;
    EXPECT_FALSE(other.LoadImagesFromResource(24, 175, 4242, 0));
    EXPECT_EQ(other.GetImageCount(CImageToolBar::TB_SETIMAGELIST), buttons);
    EXPECT_EQ(other.GetImageCount(CImageToolBar::TB_SETHOTIMAGELIST), 0);
    EXPECT_FALSE(other.LoadImagesFromResource(24, 4242, 0, 0));

    // On the frame's zoom bar: the lower-left colour of the strip (its white ground) is transparent.
    CMainFrame* frame = Start();
    const QImage strip = CToolBarImages::LoadBitmap(175);
    ASSERT_EQ(strip.pixel(0, strip.height() - 1), qRgb(255, 255, 255));
    ASSERT_TRUE(frame->GetZoomBar()->LoadImagesFromResource(24, 175, 175, 0));
    EXPECT_EQ(Picture(frame->GetMenuRouter()->GetAction(32798)), Transparent(strip.copy(0, 0, 24, 24)));
}

TEST_F(FrameBarsTest, ADropDownButtonPopsTheMenusFirstPopupUnderItAndTellsItsOwner)
{
    CMainFrame* frame = Start();
    CImageToolBar* bar = frame->GetZoomBar();
    const std::vector<int>& ids = bar->GetButtons();
    ASSERT_GE(ids.size(), 2u);
    const int withArrow = ids[0];
    const int plain = ids[1];
    constexpr int MENU = 7;
    std::vector<int> loaded;
    bar->SetMenuLoader([&loaded](int menuId) {
        loaded.push_back(menuId);
        auto menu = std::make_unique<QMenu>();
        QMenu* popup = menu->addMenu("first");
        popup->addAction("one")->setData(101);
        popup->addAction("two")->setData(102);
        menu->addMenu("second")->addAction("three")->setData(103);
        return menu;
    });
    std::vector<int> chosen;
    EXPECT_FALSE(bar->HasDropArrows());
    EXPECT_EQ(bar->AddDropDownButton([&chosen](int id) { chosen.push_back(id); }, withArrow, MENU), 0);
    EXPECT_TRUE(bar->HasDropArrows());
    Pump();
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(frame->GetMenuRouter()->GetAction(withArrow)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);

    // The operator takes the second entry with the keys.
    QPoint shownAt;
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        shownAt = popup->pos();
        for (QAction* a : popup->actions())
            entries << a->text();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    // Whatever happens, no popup outlives the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    guard.start(3000);
    bar->OnDropDown(withArrow);
    EXPECT_EQ(loaded, std::vector<int>{MENU});
    EXPECT_EQ(entries, QStringList({"one", "two"}));
    EXPECT_EQ(chosen, std::vector<int>{102});
    const QPoint under = button->mapToGlobal(button->rect().bottomLeft());
    EXPECT_EQ(shownAt.x(), under.x());
    EXPECT_NEAR(shownAt.y(), under.y(), 1);

    // A button without a record does nothing: no menu, no popup, nothing chosen.
    bar->OnDropDown(plain);
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(chosen.size(), 1u);
    // A menu without a popup neither.
    bar->SetMenuLoader([](int) { auto menu = std::make_unique<QMenu>(); menu->addAction("flat"); return menu; });
    bar->OnDropDown(withArrow);
    EXPECT_EQ(chosen.size(), 1u);
}

} // namespace
