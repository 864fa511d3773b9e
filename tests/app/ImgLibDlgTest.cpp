// The image-library dialog and its thumbnail window in a running view.

#include "app/DlgImgLib.h"
#include "app/ImgPrev.h"
#include "core/PickDragEngine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/ViewHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

#include <memory>

namespace {

class ImgLibDlgTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
    }
    void TearDown() override
    {
        dlg.reset();
        ViewHarness::TearDown();
    }
    QString Lib(const QString& file) const { return workDir.filePath("ImgLib/" + file); }
    void MakeLib(const QString& file, const QString& name, const QString& eng = {}, int images = 0)
    {
        workDir.writeFile("ImgLib/.keep", "");
        ASSERT_EQ(CImgLibFile::CreateLib(Lib(file), name, eng, 0), ImgLib::LIB_OK);
        for (int i = 0; i < images; ++i)
            ASSERT_EQ(CImgLibFile::AppendImage(Lib(file), QString("i%1").arg(i), 12.5f, 10.0f, QByteArray(960, '\xff'), {}, 0),
                      ImgLib::LIB_OK);
    }
    void Open()
    {
        dlg = std::make_unique<CDlgImgLib>(view.get());
        ASSERT_TRUE(dlg->Create(view.get()));
        dlg->ShowWindow(SW_SHOW);
        prev = dlg->GetPreview();
        prev->resize(240, 240);
    }
    QStringList Listed() const
    {
        QStringList out;
        for (int i = 0; i < dlg->GetCount(CDlgImgLib::IDC_LIBLIST); ++i)
            out << dlg->GetItemText(CDlgImgLib::IDC_LIBLIST, i);
        return out;
    }
    bool Enabled(int id) const { return dlg->IsDlgItemEnabled(id); }

    std::unique_ptr<CDlgImgLib> dlg;
    CImgPrev* prev = nullptr;
};

TEST_F(ImgLibDlgTest, NewLibraryMakesTheMissingFolderAndTakesAnEmptyFileName)
{
    Open();
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(dlg->GetDlgItemText(CDlgImgLib::IDC_TOTAL), "Image number:0");
    EXPECT_EQ(prev->GetFirstImage(), 0);
    EXPECT_FALSE(Enabled(CDlgImgLib::IDC_DELLIB));

    // The file name follows the library name; cleared, the library file is "User_.glb".
    ExpectModal<CDlgNewImgLib>([](CDlgNewImgLib& d) {
        d.SetDlgItemText(1434, "Stars");
        EXPECT_EQ(d.GetDlgItemText(1435), "Stars");
        d.SetDlgItemText(1435, "");
        d.PressButton(IDOK);
    });
    dlg->PressButton(CDlgImgLib::IDC_NEWLIB);
    EXPECT_TRUE(BoxTexts().isEmpty());
    ASSERT_EQ(QFileInfo(Lib("User_.glb")).size(), 218);
    EXPECT_EQ(Listed(), QStringList({"Stars"}));
    EXPECT_EQ(prev->GetLibPath(), Lib("User_.glb"));
    EXPECT_EQ(dlg->GetCurSel(CDlgImgLib::IDC_LIBLIST), 0);
    EXPECT_TRUE(Enabled(CDlgImgLib::IDC_DELLIB));
    EXPECT_FALSE(Enabled(CDlgImgLib::IDC_DELIMG));

    // A file name naming another folder is refused; the dialog stays.
    ExpectModal<CDlgNewImgLib>([](CDlgNewImgLib& d) {
        d.SetDlgItemText(1434, "Up");
        d.SetDlgItemText(1435, "../up");
        d.PressButton(IDOK);
        EXPECT_TRUE(d.isVisible() || d.result() == 0);
        d.SetDlgItemText(1435, "stars");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    dlg->PressButton(CDlgImgLib::IDC_NEWLIB);
    EXPECT_EQ(BoxTexts(), QStringList({"Please Input FileName(.glb)"}));
    EXPECT_FALSE(QFileInfo::exists(Lib("User_../up.glb")));
    ASSERT_TRUE(QFile::exists(Lib("User_stars.glb")));
    EXPECT_EQ(Listed().size(), 2);

    // A second library of the same file is refused.
    ExpectModal<CDlgNewImgLib>([](CDlgNewImgLib& d) {
        d.SetDlgItemText(1434, "stars");
        d.PressButton(IDOK);
        d.PressButton(IDCANCEL);
    });
    AnswerBoxes({IDOK});
    dlg->PressButton(CDlgImgLib::IDC_NEWLIB);
    EXPECT_EQ(BoxTexts().last(), "The library specified has been existed,please input again");
    EXPECT_EQ(Listed().size(), 2);
}

TEST_F(ImgLibDlgTest, LibrariesAreListedByCodeUnitsUnderTheNamesOfTheLanguage)
{
    MakeLib("User_a.glb", "apple");
    MakeLib("User_z.glb", "Zoo");
    MakeLib("User_s.glb", "Sterne", "Stars");
    workDir.writeFile("ImgLib/other.glb", QByteArray(400, 'x'));
    Open();
    EXPECT_EQ(Listed(), QStringList({"Stars", "Zoo", "apple"}));
    cfg.m_nLangPrimary = 4;
    cfg.m_nLangSub = 2;
    dlg->ReloadLibraries();
    EXPECT_EQ(Listed(), QStringList({"Sterne", "Zoo", "apple"}));
    EXPECT_EQ(prev->GetLibPath(), Lib("User_s.glb"));
    EXPECT_TRUE(QFile::exists(workDir.filePath("ImgLib/other.glb"))) << "not a library, left alone";

    // Deleting the libraries one by one ends with an empty list and preview.
    for (int i = 0; i < 3; ++i) {
        AnswerBoxes({IDYES});
        dlg->PressButton(CDlgImgLib::IDC_DELLIB);
    }
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(prev->GetFirstImage(), 0);
    EXPECT_EQ(dlg->GetDlgItemText(CDlgImgLib::IDC_TOTAL), "Image number:0");
}

TEST_F(ImgLibDlgTest, RowsScrollByWheelAndBarAndFollowANewImage)
{
    MakeLib("User_a.glb", "a", {}, 10);
    Open();
    EXPECT_EQ(prev->GetFirstImage(), 1);
    EXPECT_EQ(dlg->GetScrollBar()->maximum(), 4);

    struct Step { const char* name; int delta; int first; int pos; };
    const Step steps[] = {
        {"down", -120, 4, 2}, {"down", -120, 7, 3}, {"down", -120, 10, 4},
        {"at the last row", -120, 10, 4}, {"up", 120, 7, 3}, {"up", 120, 4, 2}, {"up", 120, 1, 1},
        {"at the first row", 120, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        prev->OnMouseWheel(s.delta);
        EXPECT_EQ(prev->GetFirstImage(), s.first);
        EXPECT_EQ(dlg->GetScrollBar()->value(), s.pos);
    }
    dlg->OnVScroll(3);
    EXPECT_EQ(prev->GetFirstImage(), 10) << "page down, clamped to the last row";

    // An eleventh image: its row comes into view and it is selected.
    dlg->OnVScroll(5, 1);
    ASSERT_EQ(prev->GetFirstImage(), 1);
    Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(5, 5)), true);
    dlg->OnIdleUpdateCmdUI();
    EXPECT_TRUE(Enabled(CDlgImgLib::IDC_NEWIMG));
    ExpectModal<CDlgNewImg>([](CDlgNewImg& d) {
        d.SetDlgItemText(1121, "line");
        d.PressButton(IDOK);
    });
    dlg->PressButton(CDlgImgLib::IDC_NEWIMG);
    EXPECT_EQ(prev->GetImageCount(), 11);
    EXPECT_EQ(prev->GetFirstImage(), 10);
    EXPECT_EQ(prev->GetSelected(), 10);
    EXPECT_TRUE(Enabled(CDlgImgLib::IDC_DELIMG));
    EXPECT_EQ(prev->GetCellTip(2), "line Width: 5.00 Height: 5.00");

    ImgLibEntry e;
    ASSERT_TRUE(CImgLibFile::ReadEntry(Lib("User_a.glb"), 10, e));
    EXPECT_EQ(e.nRecords, 1u);
    EXPECT_NE(e.thumb, QByteArray(960, '\xff')) << "the line is drawn into the thumbnail";

    dm->ResetPickParam();
    dlg->OnIdleUpdateCmdUI();
    EXPECT_FALSE(Enabled(CDlgImgLib::IDC_NEWIMG)) << "nothing picked";
}

TEST_F(ImgLibDlgTest, ClicksSelectImagesAndTipsNameThem)
{
    MakeLib("User_a.glb", "a", {}, 2);
    Open();
    EXPECT_EQ(prev->CellAt(QPoint(100, 10)), 2);
    EXPECT_EQ(prev->GetCellTip(1), "i0 Width: 12.50 Height: 10.00");
    EXPECT_EQ(prev->GetCellTip(3), "");

    prev->OnLButtonDown(QPoint(200, 10));   // a white cell
    prev->OnLButtonUp(QPoint(200, 10));
    EXPECT_EQ(prev->GetSelected(), -1);
    EXPECT_FALSE(Enabled(CDlgImgLib::IDC_DELIMG));
    prev->OnLButtonDown(QPoint(100, 10));
    prev->OnLButtonUp(QPoint(100, 10));
    EXPECT_EQ(prev->GetSelected(), 1);
    EXPECT_TRUE(Enabled(CDlgImgLib::IDC_DELIMG));

    AnswerBoxes({IDYES});
    dlg->PressButton(CDlgImgLib::IDC_DELIMG);
    EXPECT_EQ(CImgLibFile::ReadImageCount(Lib("User_a.glb")), 1);
    EXPECT_EQ(prev->GetSelected(), -1);
    prev->OnLButtonDown(QPoint(10, 10));
    prev->OnLButtonUp(QPoint(10, 10));
    AnswerBoxes({IDYES});
    dlg->PressButton(CDlgImgLib::IDC_DELIMG);
    EXPECT_EQ(prev->GetImageCount(), 0);
    EXPECT_EQ(prev->GetFirstImage(), 0) << "the only image gone: nothing shown";

    // A cell whose entry cannot be read shows nothing and has no tip.
    prev->SetImageCount(3);
    prev->SetFirstImage(1);
    EXPECT_EQ(prev->GetCellTip(1), "");
    prev->grab();
}

TEST_F(ImgLibDlgTest, DraggingOntoTheDrawingInsertsAtTheDropPoint)
{
    MakeLib("User_a.glb", "a");
    const Pt2d sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    CEntCurve2d c(sq, 5);
    quint32 n = 0;
    QByteArray recs;
    CImgLibFile::WriteShapes(&c, n, recs);
    ASSERT_EQ(CImgLibFile::AppendImage(Lib("User_a.glb"), "sq", 10, 10, QByteArray(960, '\xff'), recs, n), ImgLib::LIB_OK);
    Open();
    dlg->move(view->mapToGlobal(QPoint(0, 0)) + QPoint(view->width() + 50, 0));
    const QPoint over = view->mapToGlobal(Dev(Pt2d(3, 4)));

    prev->OnLButtonDown(QPoint(10, 10));
    prev->OnMouseMove(Qt::LeftButton, prev->mapFromGlobal(over));
    EXPECT_TRUE(prev->IsDropAllowed());
    // The drag shows the pick tool's four-arrow move picture.
    EXPECT_EQ(prev->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(prev->cursor().pixmap().toImage(), CPickDragEngine::LoadCursor(CUR_MOVE).pixmap().toImage());
    prev->OnMouseMove(Qt::LeftButton, QPoint(20, 20));
    EXPECT_FALSE(prev->IsDropAllowed()) << "back over the dialog";
    prev->OnLButtonUp(QPoint(20, 20));
    EXPECT_EQ(dm->GetChildCnt(), 0);

    prev->OnLButtonDown(QPoint(10, 10));
    prev->OnMouseMove(Qt::LeftButton, prev->mapFromGlobal(over));
    prev->OnLButtonUp(prev->mapFromGlobal(over));
    ASSERT_EQ(dm->GetChildCnt(), 1);
    const Pt2d c0 = dm->GetChildHead()->GetBox().GetCenterPt();
    const Pt2d at = At(Pt2d(3, 4));
    EXPECT_NEAR(c0.x, at.x, 1e-6);
    EXPECT_NEAR(c0.y, at.y, 1e-6);
    EXPECT_FALSE(prev->IsDragArmed());
}

} // namespace

namespace {

TEST_F(ImgLibDlgTest, TheViewMakesTheDialogOnceAndShowsItOnEveryUse)
{
    ASSERT_TRUE(view->OnCmdMsg(32870));
    CDlgImgLib* made = view->GetImgLibDlg();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->windowTitle(), "Image Library");
    made->SetCheck(CDlgImgLib::IDC_ORIGSIZE, 0);
    made->SendCommand(CDlgImgLib::IDC_ORIGSIZE);
    made->close();
    EXPECT_FALSE(made->isVisible());
    view->OnCmdMsg(32870);
    EXPECT_EQ(view->GetImgLibDlg(), made);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->GetPreview()->m_opt.bOriginalSize, 0) << "hiding keeps the export options";
    EXPECT_TRUE(made->IsDlgItemEnabled(CDlgImgLib::IDC_WIDTH));
    const QPointer<CDlgImgLib> alive(made);
    view.reset();
    EXPECT_TRUE(alive.isNull()) << "the view deletes the dialog";
}

} // namespace

// The rows shown are the list of the language in force: after a language change the dialog's
// next paint lists the libraries again, so a chosen row and Del Lib act on the file it names.
TEST_F(ImgLibDlgTest, RowsFollowALanguageChangeAndDelLibDeletesTheChosenRowsFile)
{
    MakeLib("User_a.glb", "Zed");
    MakeLib("User_b.glb", "Alpha", "Zulu");
    cfg.m_nLangPrimary = 4;
    cfg.m_nLangSub = 2;
    Open();
    ASSERT_EQ(Listed(), QStringList({"Alpha", "Zed"}));

    cfg.m_nLangPrimary = 9;
    cfg.m_nLangSub = 1;
    // Before the next paint a row still stands for the library it names.
    dlg->SelectItem(CDlgImgLib::IDC_LIBLIST, Listed().indexOf("Alpha"));
    EXPECT_EQ(prev->GetLibPath(), Lib("User_b.glb"));
    dlg->grab();   // the dialog paints
    ASSERT_EQ(Listed(), QStringList({"Zed", "Zulu"}));
    EXPECT_EQ(dlg->GetCurSel(CDlgImgLib::IDC_LIBLIST), 1) << "the shown library stays chosen";

    dlg->SelectItem(CDlgImgLib::IDC_LIBLIST, Listed().indexOf("Zed"));
    EXPECT_EQ(prev->GetLibPath(), Lib("User_a.glb"));
    AnswerBoxes({IDYES});
    dlg->PressButton(CDlgImgLib::IDC_DELLIB);
    EXPECT_FALSE(QFile::exists(Lib("User_a.glb")));
    EXPECT_TRUE(QFile::exists(Lib("User_b.glb")));
    EXPECT_EQ(Listed(), QStringList({"Zulu"}));
}

// Lets pending paints run (update requests come a few milliseconds late).
static void Settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A language change while the dialog shows: nothing else repaints it (a covering dialog going
// away only shows what was drawn), so the idle update that follows the command brings the rows
// of the new list.
TEST_F(ImgLibDlgTest, TheIdleUpdateShowsTheRowsOfANewLanguage)
{
    MakeLib("User_a.glb", "Zed");
    MakeLib("User_b.glb", "Alpha", "Zulu");
    Open();
    dlg->OnIdleUpdateCmdUI();   // New Image takes its idle state: nothing more changes
    Settle();
    ASSERT_EQ(Listed(), QStringList({"Zed", "Zulu"}));

    cfg.m_nLangPrimary = 4;
    cfg.m_nLangSub = 2;
    Settle();
    dlg->OnIdleUpdateCmdUI();
    Settle();
    EXPECT_EQ(Listed(), QStringList({"Alpha", "Zed"}));
    EXPECT_EQ(dlg->GetItemText(CDlgImgLib::IDC_LIBLIST, dlg->GetCurSel(CDlgImgLib::IDC_LIBLIST)), "Zed")
        << "the shown library stays chosen";
}

// The idle update follows the dialog's own commands as it follows the frame's: a listing or New
// Lib that shows a user library does not leave New Image on while nothing is picked.
TEST_F(ImgLibDlgTest, NewImageFollowsThePickAfterEachCommandOfTheDialog)
{
    MakeLib("User_a.glb", "a");
    MakeLib("User_b.glb", "b");
    Open();
    dlg->SelectItem(CDlgImgLib::IDC_LIBLIST, 1);
    EXPECT_FALSE(Enabled(CDlgImgLib::IDC_NEWIMG)) << "nothing picked";
    EXPECT_TRUE(Enabled(CDlgImgLib::IDC_DELLIB));
    ExpectModal<CDlgNewImgLib>([](CDlgNewImgLib& d) {
        d.SetDlgItemText(1434, "c");
        d.PressButton(IDOK);
    });
    dlg->PressButton(CDlgImgLib::IDC_NEWLIB);
    EXPECT_EQ(prev->GetLibPath(), Lib("User_c.glb"));
    EXPECT_FALSE(Enabled(CDlgImgLib::IDC_NEWIMG)) << "nothing picked";

    Add(new CEntCurve2d(Pt2d(0, 0), Pt2d(5, 5)), true);
    dlg->SelectItem(CDlgImgLib::IDC_LIBLIST, 0);
    EXPECT_TRUE(Enabled(CDlgImgLib::IDC_NEWIMG));
}
