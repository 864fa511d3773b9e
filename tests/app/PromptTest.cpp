#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexApp.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "tests/support/AppTest.h"
#include "tools/NavPickDlg.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

class PromptTest : public AppTest
{
protected:
    void TearDown() override
    {
        AppTest::TearDown();
        gf_InitLanguage();   // back to English for whatever runs next
    }

    // Starts the program, with a language file of these [STRING] lines when given.
    void Start(const QByteArray& strings = {})
    {
        if (!strings.isEmpty()) {
            ASSERT_TRUE(workDir.writeFile("LANG/Test.ini",
                                          "[TOLVEX]\nDESCRIBABLE=Test\nLANGUAGE=GERMAN\n[STRING]\n"
                                              + strings));
            CTolvexCfg cfg;
            cfg.m_strLangFile = "Test.ini";
            ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &cfg));
        }
        CTolvexApp* app = NewApp();
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        cmds = gf_GetCmdMgr();
        ASSERT_NE(cmds, nullptr);
    }

    static QString Prompt(unsigned id)
    {
        return CMainFrame::GetPromptPart(CMainFrame::GetCommandPrompt(id));
    }
    static QString Tip(unsigned id)
    {
        QString tip = "unset";
        CMainFrame::OnToolTipText(id, tip);
        return tip;
    }
    QString Pane() const { return frame->GetPaneText(STATUS_PANE_TIP); }

    // The menu of the menu bar that holds the action, opened as the operator opens it.
    QMenu* OpenMenuOf(QAction* action)
    {
        for (QAction* top : frame->menuBar()->actions()) {
            QMenu* menu = top->menu();
            if (menu && menu->actions().contains(action)) {
                frame->menuBar()->setActiveAction(top);
                return menu;
            }
        }
        return nullptr;
    }

    CMainFrame* frame = nullptr;
    CCmdMgr* cmds = nullptr;
};

TEST_F(PromptTest, TablesGiveStatusPromptAndTooltip)
{
    Start();
    const struct
    {
        unsigned id;
        const char* prompt;
        const char* tip;
    } cases[] = {
        {32771, "Group the picked object", "Group"},
        {32788, " Snap guildline", "Snap guildline"},
        {32790, " Snap grid", "Snap grid"},
        {32802, "Zoom all object", "Zoom all\t"},
        {57665, "Exit application;prompt to save document", "Exit"},
        {59393, "Show or hide status bar", "S/H status bar"},
        {57616, "Open the document", ""},   // no line feed: an empty tooltip
        // The panel table answers through the command lookup too.
        {1044, "Pick all object", "Pick all"},
        {1190, "convert to urve", "convert to curve"},
        {1213, "Put point on curve", ""},
        {32849, "Algin left", "Algin left"},
        {32855, "Algin  center", "Algin center"},
        {32882, "Offset", "Offset"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Prompt(c.id), c.prompt) << c.id;
        EXPECT_EQ(Tip(c.id), c.tip) << c.id;
    }

    // Ids in neither table: no text, and the default tooltip applies.
    for (unsigned id : {0u, 57617u, 57621u, 32823u, 32793u, 32884u, 40000u, 4294967295u}) {
        EXPECT_EQ(CMainFrame::GetCommandPrompt(id), "") << id;
        QString tip = "unset";
        EXPECT_FALSE(CMainFrame::OnToolTipText(id, tip)) << id;
        EXPECT_EQ(tip, "") << id;
    }

    // The panel lookup knows only its own rows and empties the text otherwise.
    QString text = "stale";
    EXPECT_TRUE(CMainFrame::GetPanelPrompt(3179, text));
    EXPECT_EQ(text, "Hide\nHide");
    EXPECT_FALSE(CMainFrame::GetPanelPrompt(32771, text));
    EXPECT_EQ(text, "");
}

TEST_F(PromptTest, LanguageTextsAreSplitAndCut)
{
    const QByteArray long60(60, 'x');
    // U+1D11E takes two UTF-16 units; the cut must not split it.
    const QByteArray surrogateAtCut = QByteArray(48, 'y') + "\xF0\x9D\x84\x9E" + "zz";
    Start("ID_ZOOM_IN=Vergroessern\\nZoom +\\nnowhere\n"
          "ID_ZOOM_OUT=Verkleinern\\n" + long60 + "\n"
          "ID_ZOOM_PAN=Schieben\\n" + surrogateAtCut + "\n"
          "MENU_ALIGN_LEFT=Links\n"
          "TT_PICKALL=Alles waehlen\\nAlles\n");

    EXPECT_EQ(Prompt(32799), "Vergroessern");
    EXPECT_EQ(Tip(32799), "Zoom +");   // the third line is shown nowhere
    EXPECT_EQ(Tip(32800), QString(49, 'x'));
    EXPECT_EQ(Tip(32801), QString(48, 'y'));
    // One key without a line feed serves as prompt and as tooltip.
    EXPECT_EQ(CMainFrame::GetCommandPrompt(32849), "Links\nLinks");
    EXPECT_EQ(CMainFrame::GetCommandPrompt(32850), "Algin right\nAlgin right");

    // The bars' actions and the pick panel's buttons carry the same texts.
    QAction* zoomOut = frame->GetMenuRouter()->GetAction(32800);
    ASSERT_NE(zoomOut, nullptr);
    EXPECT_EQ(zoomOut->statusTip(), "Verkleinern");
    EXPECT_EQ(zoomOut->toolTip(), QString(49, 'x'));
    ASSERT_NE(frame->GetNavPick(), nullptr);
    auto* pickAll = frame->GetNavPick()->GetDlgItem<QPushButton>(1044);
    ASSERT_NE(pickAll, nullptr);
    EXPECT_EQ(pickAll->toolTip(), "Alles");
    EXPECT_EQ(pickAll->statusTip(), "Alles waehlen");
    auto* hide = frame->GetNavPick()->GetDlgItem<QPushButton>(3179);
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->toolTip(), "Hide");
}

TEST_F(PromptTest, HighlightedMenuItemShowsPromptUntilLeft)
{
    Start();
    cmds->ShowTip("pick tip", 1);

    QAction* fileNew = frame->GetMenuRouter()->GetAction(57600);
    ASSERT_NE(fileNew, nullptr);
    ASSERT_TRUE(fileNew->isEnabled());
    QMenu* file = OpenMenuOf(fileNew);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isVisible());

    file->setActiveAction(fileNew);
    EXPECT_EQ(Pane(), "Create new file");
    // An item in neither table empties the pane.
    QAction* scan = frame->GetMenuRouter()->GetAction(32823);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->isEnabled());
    file->setActiveAction(scan);
    EXPECT_EQ(Pane(), "");
    // Leaving the item shows the running command's tip again.
    file->setActiveAction(nullptr);
    EXPECT_EQ(Pane(), "pick tip");

    file->setActiveAction(fileNew);
    EXPECT_EQ(Pane(), "Create new file");
    file->hide();
    EXPECT_EQ(Pane(), "pick tip");
}

TEST_F(PromptTest, HoveredPanelButtonShowsPromptUntilLeft)
{
    Start();
    cmds->ShowTip("pick tip", 1);
    auto* lock = frame->GetNavPick()->GetDlgItem<QPushButton>(1047);
    ASSERT_NE(lock, nullptr);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), lock->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(lock, &enter);
    EXPECT_EQ(Pane(), "Lock picked object");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(lock, &leave);
    EXPECT_EQ(Pane(), "pick tip");
}

}  // namespace
