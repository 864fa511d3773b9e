#include "tools/DlgPickByPen.h"
#include "tools/NavPickDlg.h"

#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// The pick tool's stand-in: records the control codes it gets and enables the n it is told.
class CPickProbe : public CCommand
{
public:
    CPickProbe() : CCommand(QStringLiteral("PICK"), nullptr) {}
    std::set<int> m_enabled;
    QList<int> m_codes;
    bool IsEnable(int nSubCmd) const override { return IsCmdEnable() && m_enabled.count(nSubCmd); }
    int OnCtrlMessage(quint16 nCode, void*) override
    {
        m_codes << nCode;
        return 1;
    }
};

class PickPanelTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetFennix(&dm);
        gf_SetCmdMgr(&mgr);
        probe = new CPickProbe;
        mgr.RegisterCmd(probe);
        mgr.Run(QStringLiteral("PICK"), 0);
        auto* layout = new QVBoxLayout(&frame);
        view = new QLineEdit(&frame);
        layout->addWidget(view);
        panel = new CNavPickDlg(&frame);
        ASSERT_TRUE(panel->Create(&frame, CNavPickDlg::IDD, 0, 40101));
        layout->addWidget(panel);
        gf_SetActiveWnd(view);
    }
    void TearDown() override
    {
        gf_SetActiveWnd(nullptr);
        gf_SetCmdMgr(nullptr);
        gf_SetFennix(nullptr);
        TolvexTest::TearDown();
    }

    CFennix dm;
    CCmdMgr mgr;
    CPickProbe* probe = nullptr;
    QWidget frame;
    QLineEdit* view = nullptr;   // stands for the drawing view
    CNavPickDlg* panel = nullptr;
};

struct ButtonCase { int id; int n; int code; };
const ButtonCase BUTTON_CASES[] = {
    {1044, 2, 4098},  {1045, 3, 4099},  {1046, 1, 4097},  {1047, 5, 4100},
    {1048, 6, 4101},  {1049, 7, 4102},  {1050, 21, 4103}, {328, 22, 4104},
    {3176, 23, 4105}, {3177, 24, 4106}, {3178, 25, 4107}, {3179, 26, 4108},
};

TEST_F(PickPanelTest, ButtonsSendTheirCodesAndGiveTheKeysBackToTheView)
{
    for (const ButtonCase& c : BUTTON_CASES) {
        panel->EnableDlgItem(c.id, true);
        frame.setFocus();
        probe->m_codes.clear();
        ASSERT_TRUE(panel->PressButton(c.id)) << c.id;
        EXPECT_EQ(probe->m_codes, QList<int>{c.code}) << c.id;
        EXPECT_EQ(frame.focusWidget(), view) << c.id;
        EXPECT_FALSE(panel->GetDlgItem<QPushButton>(c.id)->icon().isNull()) << c.id;
    }
}

TEST_F(PickPanelTest, ButtonsFollowThePickToolsEnableState)
{
    probe->m_enabled = {2, 22, 26};
    panel->UpdateDialogControls();
    for (const ButtonCase& c : BUTTON_CASES)
        EXPECT_EQ(panel->IsDlgItemEnabled(c.id), probe->m_enabled.count(c.n) == 1) << c.id;

    // A disabled button sends nothing.
    probe->m_codes.clear();
    EXPECT_FALSE(panel->PressButton(1046));
    EXPECT_TRUE(probe->m_codes.isEmpty());

    CCmdUI other(1);
    EXPECT_FALSE(panel->OnUpdateCmdUI(&other));
}

TEST_F(PickPanelTest, WithoutACommandManagerButtonsDoNothingAndKeepTheirState)
{
    probe->m_enabled = {1};
    panel->UpdateDialogControls();
    gf_SetCmdMgr(nullptr);
    probe->m_enabled.clear();
    panel->UpdateDialogControls();
    EXPECT_TRUE(panel->IsDlgItemEnabled(1046));
    EXPECT_FALSE(panel->IsDlgItemEnabled(1044));
    EXPECT_TRUE(panel->PressButton(1046));
    EXPECT_TRUE(probe->m_codes.isEmpty());
}

// The panel's pick-by-pen button through the command manager to the pick tool and its dialog.
class PickByPenPanelTest : public TolvexTest
{
};

TEST_F(PickByPenPanelTest, PicksTheVisibleUnlockedEntitiesOfTheChosenPen)
{
    CFennix dm;
    CDrawDC dc;
    dc.SetWndSize(200, 200);
    CCmdMgr mgr;
    gf_SetFennix(&dm);
    gf_SetDrawDC(&dc);
    gf_SetCmdMgr(&mgr);
    ASSERT_EQ(mgr.RegisterCmd(CCommandFactory::Create(QStringLiteral("PICK"))), 1);
    mgr.Run(QStringLiteral("PICK"), 0);

    struct Ent { int pen; bool picked, hidden, locked; bool pickedAfter; };
    const Ent ents[] = {
        {2, false, false, false, true},
        {2, true, false, false, true},
        {0, true, false, false, false},
        {5, false, false, false, false},
        {2, false, true, false, false},   // hidden and locked entities keep their state
        {0, true, true, false, true},
        {2, false, false, true, false},
    };
    std::vector<CEntity*> made;
    dm.BeginUndo(QStringLiteral("add"));
    dm.BeginPick();
    for (const Ent& e : ents) {
        auto* rect = new CEntRect2d(Pt2d(0, 0), Pt2d(10, 10));
        rect->SetPen(e.pen);
        rect->UpdateBox();
        rect->UD_AddToChildTail(&dm);
        if (e.picked)
            dm.PickEntity(rect, 1);
        rect->Hide(e.hidden ? 1 : 0);
        if (e.locked)
            dm.LockEntity(rect, 1);
        made.push_back(rect);
    }
    dm.EndPick();
    dm.EndUndo();

    QWidget frame;
    CNavPickDlg panel(&frame);
    ASSERT_TRUE(panel.Create(&frame, CNavPickDlg::IDD, 0, 40101));
    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
        d.GetPenList()->selectRow(2);
        d.PressButton(IDOK);
    });
    EXPECT_TRUE(panel.PressButton(328));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->IsPicked(), ents[i].pickedAfter) << i;

    // Cancel changes nothing.
    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) { d.PressButton(IDCANCEL); });
    EXPECT_TRUE(panel.PressButton(328));
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->IsPicked(), ents[i].pickedAfter) << i;

    gf_SetCmdMgr(nullptr);
    gf_SetDrawDC(nullptr);
    gf_SetFennix(nullptr);
}

class DlgPickByPenTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetFennix(&dm);
    }
    void TearDown() override
    {
        gf_SetFennix(nullptr);
        TolvexTest::TearDown();
    }

    CFennix dm;
};

TEST_F(DlgPickByPenTest, OpensWithPenZeroSelected)
{
    CDlgPickByPen dlg;
    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
        QTableWidget* list = d.GetPenList();
        EXPECT_EQ(d.GetWindowText(), "Pick by pen");
        EXPECT_EQ(d.GetDlgItemText(IDOK), "&OK");
        EXPECT_EQ(d.GetDlgItemText(IDCANCEL), "&Cancel");
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Pen No");
        EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Color");
        ASSERT_EQ(list->rowCount(), 256);
        EXPECT_EQ(list->item(255, 0)->text(), "255");
        d.PressButton(IDOK);
    });
    dlg.m_nChosenPen = 9;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nChosenPen, 0);
}

TEST_F(DlgPickByPenTest, OkAndDoubleClickGiveTheSelectedRow)
{
    CDlgPickByPen dlg;
    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
        d.GetPenList()->selectRow(17);
        d.PressButton(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nChosenPen, 17);

    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
        d.GetPenList()->selectRow(42);
        emit d.GetPenList()->cellDoubleClicked(42, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nChosenPen, 42);
}

TEST_F(DlgPickByPenTest, OkWithoutARowAsksForOneAndStaysOpen)
{
    CDlgPickByPen dlg;
    AnswerBoxes({IDOK});
    ExpectModal<CDlgPickByPen>([](CDlgPickByPen& d) {
        d.GetPenList()->clearSelection();
        d.PressButton(IDOK);
        d.PressButton(IDCANCEL);
    });
    dlg.m_nChosenPen = 5;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), QStringList{"Please pick a pen!"});
    EXPECT_EQ(dlg.m_nChosenPen, 5);
}

TEST_F(DlgPickByPenTest, ColourCellsShowThePenColourOnePixelInside)
{
    dm.GetPenBox()->SetColor(3, qRgb(10, 200, 30));
    CDlgPickByPen dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.ShowWindow(SW_SHOW);
    QTableWidget* list = dlg.GetPenList();
    const QColor base = list->palette().color(QPalette::Base);

    const QRect cell = list->visualRect(list->model()->index(3, 1));
    ASSERT_GT(cell.width(), 4);
    ASSERT_TRUE(list->viewport()->rect().contains(cell));
    QImage shot = list->viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(cell.center())), QColor(10, 200, 30));
    EXPECT_EQ(QColor(shot.pixel(cell.topLeft())), base);
    EXPECT_EQ(QColor(shot.pixel(cell.bottomRight())), base);
    EXPECT_EQ(QColor(shot.pixel(cell.topLeft() + QPoint(1, 1))),
              list->palette().color(QPalette::Text));
    EXPECT_EQ(QColor(shot.pixel(cell.bottomRight() - QPoint(1, 1))),
              list->palette().color(QPalette::Text));

    // Without a document's pens the column stays empty.
    gf_SetFennix(nullptr);
    shot = list->viewport()->grab().toImage();
    EXPECT_NE(QColor(shot.pixel(cell.center())), QColor(10, 200, 30));
    dlg.DestroyWindow();
}

} // namespace
