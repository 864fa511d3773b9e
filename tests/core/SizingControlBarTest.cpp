#include "core/BarStyles.h"
#include "core/SizingControlBarCF.h"
#include "platform/ui/Dialog.h"
#include "tests/support/TolvexTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace {

// A panel as the docking bars hold them: a child dialog with an edit.
class Panel : public CDialog
{
public:
    Panel() { edit = new QLineEdit(this); new QVBoxLayout(this); layout()->addWidget(edit); }
    QLineEdit* edit;
};

class Bar : public CSizingControlBarCF
{
public:
    Panel* panel = nullptr;

protected:
    int OnCreate() override
    {
        SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
        panel = new Panel;
        panel->Create(this, true);
        setWidget(panel);
        return 0;
    }
};

class SizingControlBarTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        CSizingControlBar::SetProfilePath(workDir.filePath("profile.ini"));
        frame.setCentralWidget(new QLabel("view"));
        frame.resize(1000, 700);
    }
    void TearDown() override
    {
        CSizingControlBar::SetProfilePath(QString());
        TolvexTest::TearDown();
    }
    // Docks a new bar and shows the frame; the sizes are applied once events ran.
    Bar* Dock(Qt::DockWidgetArea area, unsigned id = 135)
    {
        auto* bar = new Bar;
        EXPECT_TRUE(bar->CreateBar("Object list", &frame, id, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
        frame.addDockWidget(area, bar);
        return bar;
    }
    void Show()
    {
        frame.show();
        Pump();
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }
    QMainWindow frame;
};

TEST_F(SizingControlBarTest, DockedSizeFollowsTheMembersAndTheOperatorsResizing)
{
    Bar* left = Dock(Qt::LeftDockWidgetArea);
    Bar* top = Dock(Qt::TopDockWidgetArea, 2051);
    left->m_sizeVert = QSize(250, 300);
    top->m_sizeHorz = QSize(400, 120);
    Show();
    EXPECT_EQ(left->width(), 250);
    EXPECT_EQ(top->height(), 120);

    // The operator drags the edges: the members follow, the other place's size stays.
    frame.resizeDocks({left}, {320}, Qt::Horizontal);
    frame.resizeDocks({top}, {90}, Qt::Vertical);
    Pump();
    EXPECT_EQ(left->m_sizeVert.width(), 320);
    EXPECT_EQ(top->m_sizeHorz.height(), 90);
    EXPECT_EQ(left->m_sizeHorz, QSize(180, 180));

    // Never below the minimum of the place (180 wide docked at the side), nor the content's.
    frame.resizeDocks({left}, {50}, Qt::Horizontal);
    frame.resizeDocks({top}, {10}, Qt::Vertical);
    Pump();
    EXPECT_EQ(left->width(), 180);
    EXPECT_EQ(left->m_sizeVert.width(), 180);
    EXPECT_GE(top->height(), 32);
    EXPECT_EQ(top->m_sizeHorz.height(), top->height());
}

TEST_F(SizingControlBarTest, StoredSizesComeBackRaisedToTheirMinimums)
{
    Bar* bar = Dock(Qt::LeftDockWidgetArea);
    bar->m_sizeVert = QSize(260, 400);
    bar->m_sizeFloat = QSize(50, 20);
    bar->StoreSizes("BarState");

    Bar* again = Dock(Qt::RightDockWidgetArea, 135);
    again->RestoreSizes("BarState");
    EXPECT_EQ(again->m_sizeVert, QSize(260, 400));
    EXPECT_EQ(again->m_sizeFloat, QSize(175, 32));
    EXPECT_EQ(again->m_sizeHorz, QSize(180, 180));   // stored as it was
    Show();
    EXPECT_EQ(again->width(), 260);
}

TEST_F(SizingControlBarTest, FloatingBarTakesItsFloatingSize)
{
    Bar* bar = Dock(Qt::LeftDockWidgetArea);
    bar->m_sizeFloat = QSize(300, 240);
    Show();
    bar->setFloating(true);
    Pump();
    EXPECT_TRUE(bar->IsFloatingBar());
    EXPECT_EQ(bar->size(), QSize(300, 240));
    bar->resize(350, 260);
    Pump();
    EXPECT_EQ(bar->m_sizeFloat, QSize(350, 260));
    EXPECT_EQ(bar->m_sizeVert, QSize(180, 80));
}

TEST_F(SizingControlBarTest, OnlyTheCloseButtonHidesTheBar)
{
    Bar* bar = Dock(Qt::LeftDockWidgetArea);
    Show();
    EXPECT_EQ(bar->GetCaptionLabel()->text(), "Object list");

    // Escape in the panel's edit, and a close request, leave bar and panel shown.
    bar->panel->edit->setFocus();
    QTest::keyClick(bar->panel->edit, Qt::Key_Escape);
    EXPECT_FALSE(bar->close());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->panel->isVisible());

    bar->GetCloseButton()->click();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(SizingControlBarTest, DockedAtTheTopOrBottomTheCaptionIsAStripAtTheLeftWrittenUpwards)
{
    Bar* bar = Dock(Qt::TopDockWidgetArea);
    Show();
    QWidget* band = bar->GetCaptionBand();
    const auto at = [bar](QWidget* w) { return QRect(w->mapTo(bar, QPoint(0, 0)), w->size()); };
    const auto inkRows = [](QWidget* w) {
        // Rows and columns of the label that hold ink: text written upwards is taller than wide.
        const QImage img = w->grab().toImage();
        const QRgb ground = img.pixel(0, 0);
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != ground)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    for (const Qt::DockWidgetArea area : {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        SCOPED_TRACE(int(area));
        frame.addDockWidget(area, bar);
        Pump();
        EXPECT_FALSE(bar->IsCaptionUpright());
        const QRect strip = at(band);
        EXPECT_EQ(strip.left(), 0);
        EXPECT_GT(strip.height(), strip.width()) << "a strip down the left";
        EXPECT_LE(strip.right(), at(bar->widget()).left()) << "beside the content";
        EXPECT_LT(at(bar->GetCloseButton()).top(), at(bar->GetCaptionLabel()).top()) << "close at the top";
        const QRect ink = inkRows(bar->GetCaptionLabel());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.height(), 2 * ink.width()) << "the title runs upwards";
    }
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    Pump();
    EXPECT_TRUE(bar->IsCaptionUpright());
    EXPECT_GT(at(band).width(), at(band).height()) << "a band across the top again";
    const QRect ink = inkRows(bar->GetCaptionLabel());
    EXPECT_GT(ink.width(), ink.height());
}

TEST_F(SizingControlBarTest, ARowTooShortForItsBarsMinimumsSplitsIntoTwoRows)
{
    // Bars at least 300 wide side by side at the top of a frame no screen can hold them in.
    const int room = frame.screen()->availableGeometry().width();
    const int count = room / 300 + 2;
    std::vector<Bar*> bars;
    for (int i = 0; i < count; ++i) {
        auto* bar = new Bar;
        bar->m_sizeHorzMin = QSize(300, 32);
        ASSERT_TRUE(bar->CreateBar("Bar", &frame, 135 + i, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
        frame.addDockWidget(Qt::TopDockWidgetArea, bar);
        if (!bars.empty())
            frame.splitDockWidget(bars.back(), bar, Qt::Horizontal);
        bars.push_back(bar);
    }
    Show();
    Pump();
    std::set<int> rows;
    for (Bar* bar : bars) {
        rows.insert(bar->y());
        EXPECT_GE(bar->width(), 300) << "every bar keeps its minimum";
    }
    EXPECT_GE(rows.size(), 2u);
    frame.resize(room, 700);
    Pump();
    EXPECT_EQ(frame.width(), room) << "the rows fit the screen";
}

TEST_F(SizingControlBarTest, CaptionTakesTheActiveColoursWhileTheFocusIsInside)
{
    Bar* bar = Dock(Qt::LeftDockWidgetArea);
    auto* outside = new QLineEdit;
    frame.setCentralWidget(outside);
    Show();
    frame.activateWindow();
    const auto back = [bar] { return bar->GetCaptionBand()->palette().color(QPalette::Window); };
    const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);

    outside->setFocus();
    EXPECT_FALSE(bar->m_bHasFocus);
    EXPECT_NE(back(), highlight);
    bar->panel->edit->setFocus();
    EXPECT_TRUE(bar->m_bHasFocus);
    EXPECT_EQ(back(), highlight);
    outside->setFocus();
    EXPECT_FALSE(bar->m_bHasFocus);
    EXPECT_NE(back(), highlight);
}

} // namespace
