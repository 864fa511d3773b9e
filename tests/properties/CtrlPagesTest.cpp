#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "properties/DlgExtAxisParam.h"
#include "properties/DlgPropExtAxis.h"
#include "properties/DlgPropFlyDist.h"
#include "properties/DlgPropInput.h"
#include "properties/DlgPropOutput.h"
#include "properties/DlgPropTimer.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct RecordingHost : CPropPageHost
{
    std::vector<int> codes;
    int applyCommands = 0;
    std::function<void()> onApply;
    void OnPageModified(int code) override { codes.push_back(code); }
    void OnPageApplyCommand() override
    {
        ++applyCommands;
        if (onApply)
            onApply();
    }
};

// One document with undo, the pages created standalone on a plain widget with a recording host.
class CtrlPagesTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
    }
    void TearDown() override
    {
        gf_SetZelDev(nullptr);
        CloseSimBoards(devs);
        gf_SetFennix(nullptr);
        gf_SetUndoMgr(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }

    template <class P>
    std::unique_ptr<P> MakePage()
    {
        auto page = std::make_unique<P>();
        page->Create(&parent, true);
        page->ShowWindow(SW_SHOW);
        page->SetNotifyWnd(&host);
        return page;
    }

    // Adds the entity to the document as the one pick and lets the page refresh from it.
    template <class E>
    E* AddPicked(E* ent, CPropPage* page = nullptr)
    {
        fennix->BeginUndo("Add");
        ent->UD_AddToChildTail(fennix.get());
        fennix->EndUndo();
        fennix->BeginPick();
        fennix->ResetPickParam();
        fennix->PickEntity(ent, 1);
        fennix->EndPick();
        if (page)
            page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
        return ent;
    }

    // The page applied to the pick head as the panel does it: one undo step "Modify".
    CEntity* Apply(CPropPage& page)
    {
        CEntity* e = fennix->GetPickHead();
        fennix->BeginUndo("Modify");
        CEntity* r = page.ApplyToEntity(e);
        fennix->EndUndo();
        return r;
    }

    void OpenBoard(int laserType)
    {
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        devs[0]->m_cfg.nLaserType = laserType;
        gf_SetZelDev(devs[0].get());
    }

    CTolvexCfg cfg;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    std::vector<std::unique_ptr<CZelDev>> devs;
    RecordingHost host;
    QWidget parent;
};

QString Text(const CCtrlHost& page, int id)
{
    return page.GetDlgItemText(id);
}

} // namespace

// ---- apply contract, shared by all five pages ----

TEST_F(CtrlPagesTest, ApplyReplacesThePickedEntityInOneUndoStepAndLeavesOthersAlone)
{
    auto timer = MakePage<CDlgPropTimer>();
    auto* e = AddPicked(new CEntTimer(5.0), timer.get());
    EXPECT_EQ(timer->ApplyToEntity(nullptr), nullptr);
    CEntOutput other;
    EXPECT_EQ(timer->ApplyToEntity(&other), &other);

    timer->SetDlgItemText(CDlgPropTimer::IDC_WAITTIME, "7");
    const int steps = undo->GetCurrUndoTimes();
    CEntity* r = Apply(*timer);
    ASSERT_NE(r, e);
    EXPECT_EQ(fennix->GetChildHead(), r);
    EXPECT_EQ(fennix->GetChildHead()->GetNext(), nullptr);
    EXPECT_EQ(static_cast<CEntTimer*>(r)->GetWaitTime(), 7.0);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Modify");
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(fennix->GetChildHead(), e);
    EXPECT_EQ(static_cast<CEntTimer*>(fennix->GetChildHead())->GetWaitTime(), 5.0);
}

TEST_F(CtrlPagesTest, TextThatIsNoNumberOrANegativeTimeIsRefusedWithAMessageAndNothingApplied)
{
    auto timer = MakePage<CDlgPropTimer>();
    auto output = MakePage<CDlgPropOutput>();
    auto fly = MakePage<CDlgPropFlyDist>();
    auto axis = MakePage<CDlgPropExtAxis>();
    auto* pulsed = new CEntOutput;
    pulsed->m_nOutPort = 2;
    pulsed->m_bPulse = 1;
    pulsed->m_dPulseTime = 10;
    struct Case {
        const char* name;
        CPropPage* page;
        CEntity* ent;
        int id;
        const char* text;
    };
    const Case cases[] = {
        {"wait time not a number", timer.get(), new CEntTimer(5), CDlgPropTimer::IDC_WAITTIME, "12ms"},
        {"negative wait time", timer.get(), new CEntTimer(5), CDlgPropTimer::IDC_WAITTIME, "-1"},
        {"negative pulse time", output.get(), pulsed, CDlgPropOutput::IDC_PULSETIME, "-5"},
        {"pulse time not a number", output.get(), new CEntOutput(*pulsed), CDlgPropOutput::IDC_PULSETIME, "five"},
        {"encoder distance not a number", fly.get(), new CEntFlyMoveDist, CDlgPropFlyDist::IDC_DIST, "1,5"},
        {"axis target not a number", axis.get(), new CEntExtAxis, CDlgPropExtAxis::IDC_TARGET, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPicked(c.ent, c.page);
        c.page->SetDlgItemText(c.id, c.text);
        const int steps = undo->GetCurrUndoTimes();
        AnswerBoxes({IDOK});
        EXPECT_EQ(Apply(*c.page), c.ent);
        EXPECT_EQ(BoxTexts().size(), 1);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        EXPECT_EQ(fennix->GetChildTail(), c.ent);
        ExpectUiScriptsUsed();
    }
}

// ---- keys ----

TEST_F(CtrlPagesTest, EnterAndAltAReachTheHostAsEachPageTakesThem)
{
    parent.show();
    QApplication::setActiveWindow(&parent);
    auto timer = MakePage<CDlgPropTimer>();
    auto input = MakePage<CDlgPropInput>();
    auto output = MakePage<CDlgPropOutput>();
    auto axis = MakePage<CDlgPropExtAxis>();
    auto fly = MakePage<CDlgPropFlyDist>();
    struct Case {
        const char* name;
        CPropPage* page;
        int focusId;
        bool enter;
        bool altA;
    };
    const Case cases[] = {
        {"timer", timer.get(), CDlgPropTimer::IDC_WAITTIME, true, true},
        {"input, in a box", input.get(), CDlgPropInput::IDC_MSG_ENABLE, true, true},
        {"input, in the prompt", input.get(), CDlgPropInput::IDC_PROMPT, false, true},
        {"output", output.get(), CDlgPropOutput::IDC_PULSETIME, true, true},
        {"extended axis", axis.get(), CDlgPropExtAxis::IDC_TARGET, true, true},
        {"encoder distance", fly.get(), CDlgPropFlyDist::IDC_DIST, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.page->GetDlgItem(c.focusId);
        c.page->EnableDlgItem(c.focusId, true);
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
        host = RecordingHost();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(host.applyCommands, c.enter ? 1 : 0);
        QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
        const auto applies = std::count(host.codes.begin(), host.codes.end(), int(CPropPage::PAGE_APPLY));
        EXPECT_EQ(applies, c.altA ? 1 : 0);
    }
    EXPECT_EQ(Text(*input, CDlgPropInput::IDC_PROMPT), "\n") << "Enter in the prompt is a new line";
}

// ---- input page ----

TEST_F(CtrlPagesTest, InputPageOffersTheMaskAndKeepsConditionsOnOtherInputs)
{
    cfg.m_nInPortMask = 0x000F;
    auto page = MakePage<CDlgPropInput>();
    auto* in = new CEntInput;
    in->m_nMustOn = 0x0031;    // inputs 0, 4, 5 high
    in->m_nMustOff = 0x0102;   // inputs 1, 8 low
    in->m_bMessage = 1;
    in->SetPrompt("Load the part");
    AddPicked(in, page.get());
    EXPECT_TRUE(host.codes.empty()) << "a refresh is no change";

    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(page->IsDlgItemEnabled(CDlgPropInput::IDC_PORT0 + k), k < 4) << k;
    EXPECT_EQ(page->GetCheck(CDlgPropInput::IDC_PORT0 + 0), BST_CHECKED);
    EXPECT_EQ(page->GetCheck(CDlgPropInput::IDC_PORT0 + 1), BST_UNCHECKED);
    EXPECT_EQ(page->GetCheck(CDlgPropInput::IDC_PORT0 + 2), BST_INDETERMINATE);
    EXPECT_EQ(page->GetCheck(CDlgPropInput::IDC_MSG_ENABLE), BST_CHECKED);
    EXPECT_EQ(Text(*page, CDlgPropInput::IDC_PROMPT), "Load the part");

    // Input 0 no longer matters, input 2 must be high, input 3 low.
    while (page->GetCheck(CDlgPropInput::IDC_PORT0 + 0) != BST_INDETERMINATE)
        page->PressButton(CDlgPropInput::IDC_PORT0 + 0);
    while (page->GetCheck(CDlgPropInput::IDC_PORT0 + 2) != BST_CHECKED)
        page->PressButton(CDlgPropInput::IDC_PORT0 + 2);
    while (page->GetCheck(CDlgPropInput::IDC_PORT0 + 3) != BST_UNCHECKED)
        page->PressButton(CDlgPropInput::IDC_PORT0 + 3);
    page->PressButton(CDlgPropInput::IDC_MSG_ENABLE);
    ASSERT_FALSE(host.codes.empty());
    EXPECT_EQ(host.codes.back(), CPropPage::PAGE_CHANGED);

    auto* r = static_cast<CEntInput*>(Apply(*page));
    ASSERT_NE(r, in);
    EXPECT_EQ(r->m_nMustOn, 0x0034);    // 2 from the page; 4, 5 kept
    EXPECT_EQ(r->m_nMustOff, 0x010A);   // 1, 3 from the page; 8 kept
    EXPECT_EQ(r->m_bMessage, 0);
    EXPECT_EQ(r->GetPrompt(), "Load the part");
}

// ---- output page ----

TEST_F(CtrlPagesTest, SingleOutputChoiceFollowsTheMaskAndTheBoardsLaserType)
{
    auto page = MakePage<CDlgPropOutput>();
    auto enabledRadios = [&page] {
        unsigned bits = 0;
        for (int k = 0; k < 16; ++k)
            if (page->IsDlgItemEnabled(CDlgPropOutput::IDC_RADIO0 + k))
                bits |= 1u << k;
        return bits;
    };
    cfg.m_nOutPortMask = 0x0FFF;
    AddPicked(new CEntOutput, page.get());
    EXPECT_EQ(enabledRadios(), 0x0FFFu) << "no board: the configuration decides";

    OpenBoard(4);
    cfg.m_nOutPortMask = 0xFFFF;
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    EXPECT_EQ(enabledRadios(), 0xF0FFu) << "laser type 4 keeps outputs 8 to 11";

    devs[0]->m_cfg.nLaserType = 1;
    page->OnEntityMessage(WM_ENT_PICKCHANGED, 0, 0);
    EXPECT_EQ(enabledRadios(), 0xFFFFu);
}

TEST_F(CtrlPagesTest, AllOutModeShowsTheMaskAndKeepsItWhenTurnedOff)
{
    cfg.m_nOutPortMask = 0x00FF;
    auto page = MakePage<CDlgPropOutput>();
    auto* out = new CEntOutput;
    out->m_nOutPort = 3;
    out->m_bAllOut = 1;
    out->m_nAllOutMask = 0x5;
    AddPicked(out, page.get());

    EXPECT_TRUE(page->IsDlgItemVisible(CDlgPropOutput::IDC_MASKTEXT));
    EXPECT_EQ(Text(*page, CDlgPropOutput::IDC_MASKTEXT), "0x5");
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(page->IsDlgItemEnabled(CDlgPropOutput::IDC_RADIO0 + k));
        EXPECT_EQ(page->IsDlgItemEnabled(CDlgPropOutput::IDC_BOX0 + k), k < 8);
        const int want = k >= 8 ? BST_INDETERMINATE : (k == 0 || k == 2) ? BST_CHECKED : BST_UNCHECKED;
        EXPECT_EQ(page->GetCheck(CDlgPropOutput::IDC_BOX0 + k), want);
    }
    EXPECT_FALSE(page->IsDlgItemEnabled(CDlgPropOutput::IDC_LEVEL));
    EXPECT_FALSE(page->IsDlgItemEnabled(CDlgPropOutput::IDC_PULSETIME));

    page->PressButton(CDlgPropOutput::IDC_BOX0 + 1);
    EXPECT_EQ(Text(*page, CDlgPropOutput::IDC_MASKTEXT), "0x7");
    EXPECT_EQ(host.codes, std::vector<int>{CPropPage::PAGE_CHANGED});

    page->PressButton(CDlgPropOutput::IDC_ALLOUT);
    EXPECT_FALSE(page->IsDlgItemVisible(CDlgPropOutput::IDC_MASKTEXT));
    EXPECT_TRUE(page->IsDlgItemEnabled(CDlgPropOutput::IDC_RADIO0 + 3));
    auto* r = static_cast<CEntOutput*>(Apply(*page));
    ASSERT_NE(r, out);
    EXPECT_EQ(r->m_bAllOut, 0);
    EXPECT_EQ(r->m_nAllOutMask, 0x7);
    EXPECT_EQ(r->m_nOutPort, 3);
    EXPECT_EQ(r->GetName(), "OUT3=1");
}

TEST_F(CtrlPagesTest, OutputButtonsShowTheirStateAndAPulseIsLimitedTo60000)
{
    auto page = MakePage<CDlgPropOutput>();
    auto* out = new CEntOutput;
    out->m_nOutPort = 5;
    AddPicked(out, page.get());
    auto icon = [&page](int id) { return page->GetDlgItem(id)->property("iconId").toInt(); };
    EXPECT_EQ(icon(CDlgPropOutput::IDC_LEVEL), CDlgPropOutput::ICON_HIGH);
    EXPECT_EQ(icon(CDlgPropOutput::IDC_PULSE), CDlgPropOutput::ICON_STAY);
    EXPECT_FALSE(page->IsDlgItemEnabled(CDlgPropOutput::IDC_PULSETIME));

    page->PressButton(CDlgPropOutput::IDC_LEVEL);
    page->PressButton(CDlgPropOutput::IDC_PULSE);
    EXPECT_EQ(icon(CDlgPropOutput::IDC_LEVEL), CDlgPropOutput::ICON_LOW);
    EXPECT_EQ(icon(CDlgPropOutput::IDC_PULSE), CDlgPropOutput::ICON_PULSE);
    EXPECT_TRUE(page->IsDlgItemEnabled(CDlgPropOutput::IDC_PULSETIME));
    page->SetDlgItemText(CDlgPropOutput::IDC_PULSETIME, "75000");
    EXPECT_EQ(host.codes, (std::vector<int>(3, CPropPage::PAGE_CHANGED)));

    auto* r = static_cast<CEntOutput*>(Apply(*page));
    ASSERT_NE(r, out);
    EXPECT_EQ(r->m_nLevel, 0);
    EXPECT_EQ(r->m_bPulse, 1);
    EXPECT_EQ(r->m_dPulseTime, 60000.0);
    EXPECT_EQ(r->GetName(), "OUT5=0 60000.000ms");
}

// ---- wait time and encoder distance ----

TEST_F(CtrlPagesTest, WaitTimeAndEncoderDistanceNameTheirCopies)
{
    auto timer = MakePage<CDlgPropTimer>();
    AddPicked(new CEntTimer(3), timer.get());
    EXPECT_EQ(timer->m_dWaitTime, 3.0);
    timer->SetDlgItemText(CDlgPropTimer::IDC_WAITTIME, "12.5");
    EXPECT_EQ(host.codes, std::vector<int>{CPropPage::PAGE_CHANGED});
    EXPECT_EQ(Apply(*timer)->GetName(), "12.500ms");

    cfg.m_nUnitType = 0;
    auto fly = MakePage<CDlgPropFlyDist>();
    auto* dist = new CEntFlyMoveDist;
    dist->m_dDist = 2.5;
    AddPicked(dist, fly.get());
    EXPECT_EQ(Text(*fly, CDlgPropFlyDist::IDC_DIST), "2.500");
    EXPECT_EQ(Text(*fly, CDlgPropFlyDist::IDC_UNIT), "mm");
    fly->SetDlgItemText(CDlgPropFlyDist::IDC_DIST, "40.25");
    auto* r = static_cast<CEntFlyMoveDist*>(Apply(*fly));
    EXPECT_EQ(r->m_dDist, 40.25);
    EXPECT_EQ(r->GetName(), "40.250mm");

    cfg.m_nUnitType = 1;
    fly->OnEntityMessage(WM_ENT_UNITCHANGED, 0, 0);
    EXPECT_EQ(Text(*fly, CDlgPropFlyDist::IDC_UNIT), "inch");
}

// ---- extended axis ----

TEST_F(CtrlPagesTest, OriginChecksGiveTheOriginModeAndMarkThePageModified)
{
    auto page = MakePage<CDlgPropExtAxis>();
    struct Case {
        const char* name;
        bool correct;
        bool once;
        int mode;
    };
    const Case cases[] = {
        {"neither", false, false, 0},
        {"correct origin", true, false, 1},
        {"only once alone", false, true, 2},
        {"both", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddPicked(new CEntExtAxis, page.get());
        host = RecordingHost();
        if (c.correct)
            page->PressButton(CDlgPropExtAxis::IDC_CORRECT_ORIGIN);
        if (c.once)
            page->PressButton(CDlgPropExtAxis::IDC_ONCE_ORIGIN);
        EXPECT_EQ(host.codes.size(), size_t(c.correct) + size_t(c.once));
        const bool free = !c.correct;
        EXPECT_EQ(page->IsDlgItemEnabled(CDlgPropExtAxis::IDC_RELATIVE), free);
        EXPECT_EQ(page->IsDlgItemEnabled(CDlgPropExtAxis::IDC_TARGET), free);
        EXPECT_EQ(page->IsDlgItemEnabled(CDlgPropExtAxis::IDC_EXTEND), free);
        EXPECT_TRUE(page->IsDlgItemEnabled(CDlgPropExtAxis::IDC_ONCE_ORIGIN));
        EXPECT_EQ(static_cast<CEntExtAxis*>(Apply(*page))->m_nOriginMode, c.mode);
    }

    auto* two = new CEntExtAxis;
    two->m_nOriginMode = 2;
    AddPicked(two, page.get());
    EXPECT_EQ(page->GetCheck(CDlgPropExtAxis::IDC_ONCE_ORIGIN), BST_CHECKED);
    auto* one = new CEntExtAxis;
    one->m_nOriginMode = 1;
    AddPicked(one, page.get());
    EXPECT_EQ(page->GetCheck(CDlgPropExtAxis::IDC_CORRECT_ORIGIN), BST_CHECKED);
    EXPECT_EQ(page->GetCheck(CDlgPropExtAxis::IDC_ONCE_ORIGIN), BST_UNCHECKED);
}

TEST_F(CtrlPagesTest, AxisApplyKeepsFractionsAndBecomesTheConfigurationsDefault)
{
    auto page = MakePage<CDlgPropExtAxis>();
    auto* ax = new CEntExtAxis;
    ax->m_nUnitType = 2;
    ax->m_dPulsePerUnit = 12.5;
    ax->m_dMinSpeed = 12.9;
    ax->m_dMaxSpeed = 250.75;
    ax->m_dAccTime = 0.5;
    ax->m_dTarget = 90;
    AddPicked(ax, page.get());
    EXPECT_EQ(Text(*page, CDlgPropExtAxis::IDC_TARGET), "90.000");
    EXPECT_EQ(Text(*page, CDlgPropExtAxis::IDC_TARGET_UNIT), "Degree");
    EXPECT_EQ(Text(*page, CDlgPropExtAxis::IDC_CAP_MOVE), "Move to");
    EXPECT_TRUE(host.codes.empty()) << "a refresh is no change";

    page->PressButton(CDlgPropExtAxis::IDC_AXIS2);
    page->PressButton(CDlgPropExtAxis::IDC_RELATIVE);
    EXPECT_EQ(Text(*page, CDlgPropExtAxis::IDC_CAP_MOVE), "Move");
    page->SetDlgItemText(CDlgPropExtAxis::IDC_TARGET, "-45.5");
    auto* r = static_cast<CEntExtAxis*>(Apply(*page));
    ASSERT_NE(r, ax);
    EXPECT_EQ(r->m_nAxis, 1);
    EXPECT_EQ(r->m_bRelative, 1);
    EXPECT_EQ(r->m_dTarget, -45.5);
    EXPECT_EQ(r->m_dMinSpeed, 12.9);
    EXPECT_EQ(r->m_dMaxSpeed, 250.75);
    EXPECT_EQ(r->m_dAccTime, 0.5);
    EXPECT_EQ(r->m_dPulsePerUnit, 12.5);

    EXPECT_EQ(cfg.m_nExtAxis, 1);
    EXPECT_EQ(cfg.m_bExtAxisRelative, 1);
    EXPECT_EQ(cfg.m_nExtAxisUnitType, 2);
    EXPECT_EQ(cfg.m_dExtAxisTarget, -45.5);
    EXPECT_EQ(cfg.m_dExtAxisMinSpeed, 12.9);
    EXPECT_EQ(cfg.m_dExtAxisAccTime, 0.5);
}

TEST_F(CtrlPagesTest, AxisDialogLimitsItsValuesOnOk)
{
    struct Case {
        const char* name;
        const char *ppu, *minSpd, *maxSpd, *acc;
        double wantPpu, wantMin, wantMax, wantAcc;
    };
    const Case cases[] = {
        {"zero speeds", "100", "0", "0", "10", 100, 1, 1, 10},
        {"maximum below minimum", "100", "80", "50", "10", 100, 80, 80, 10},
        {"small scale and time", "0.5", "10", "20", "0", 1, 10, 20, 1},
        {"fractions stay", "2.25", "12.9", "20.5", "7.5", 2.25, 12.9, 20.5, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgExtAxisParam dlg;
        dlg.m_nUnitType = 1;
        ExpectModal<CDlgExtAxisParam>([&c](CDlgExtAxisParam& d) {
            d.SetDlgItemText(CDlgExtAxisParam::IDC_PPU, c.ppu);
            d.SetDlgItemText(CDlgExtAxisParam::IDC_MINSPD, c.minSpd);
            d.SetDlgItemText(CDlgExtAxisParam::IDC_MAXSPD, c.maxSpd);
            d.SetDlgItemText(CDlgExtAxisParam::IDC_ACCTIME, c.acc);
            d.PressButton(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_dPulsePerUnit, c.wantPpu);
        EXPECT_EQ(dlg.m_dMinSpeed, c.wantMin);
        EXPECT_EQ(dlg.m_dMaxSpeed, c.wantMax);
        EXPECT_EQ(dlg.m_dAccTime, c.wantAcc);
    }

    // A speed that is no number keeps the dialog open and the values as they were.
    CDlgExtAxisParam dlg;
    ExpectModal<CDlgExtAxisParam>([](CDlgExtAxisParam& d) {
        d.SetDlgItemText(CDlgExtAxisParam::IDC_MINSPD, "fast");
        d.PressButton(IDOK);
        d.PressButton(IDCANCEL);
    });
    AnswerBoxes({IDOK});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(dlg.m_dMinSpeed, 100.0);
}

TEST_F(CtrlPagesTest, OkInTheAxisDialogAppliesThePageAtOnce)
{
    auto page = MakePage<CDlgPropExtAxis>();
    auto* ax = AddPicked(new CEntExtAxis, page.get());
    EXPECT_EQ(Text(*page, CDlgPropExtAxis::IDC_TARGET_UNIT), "pulse");
    CEntity* applied = nullptr;
    host.onApply = [&] { applied = Apply(*page); };

    ExpectModal<CDlgExtAxisParam>([](CDlgExtAxisParam& d) {
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgExtAxisParam::IDC_PPU)) << "pulses need no scale";
        d.SelectItem(CDlgExtAxisParam::IDC_UNIT, 1);
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgExtAxisParam::IDC_PPU));
        EXPECT_EQ(d.GetDlgItemText(CDlgExtAxisParam::IDC_PPU_UNIT), "Pulse/mm");
        d.SetDlgItemText(CDlgExtAxisParam::IDC_PPU, "400");
        d.SetDlgItemText(CDlgExtAxisParam::IDC_MAXSPD, "5000.5");
        d.PressButton(IDOK);
    });
    page->PressButton(CDlgPropExtAxis::IDC_EXTEND);
    EXPECT_EQ(host.applyCommands, 1);
    ASSERT_NE(applied, nullptr);
    ASSERT_NE(applied, ax);
    auto* r = static_cast<CEntExtAxis*>(applied);
    EXPECT_EQ(r->m_nUnitType, 1);
    EXPECT_EQ(r->m_dPulsePerUnit, 400.0);
    EXPECT_EQ(r->m_dMaxSpeed, 5000.5);
    EXPECT_EQ(Text(*page, CDlgPropExtAxis::IDC_TARGET_UNIT), "mm");

    // Cancel changes nothing.
    ExpectModal<CDlgExtAxisParam>([](CDlgExtAxisParam& d) { d.PressButton(IDCANCEL); });
    page->PressButton(CDlgPropExtAxis::IDC_EXTEND);
    EXPECT_EQ(host.applyCommands, 1);
}
