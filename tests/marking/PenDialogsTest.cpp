#include "marking/DlgAdvanceMarkParam.h"
#include "marking/DlgMarkParamLib.h"
#include "marking/DlgSpotSize.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "tests/support/TolvexTest.h"

#include <QFile>

namespace {

class PenDialogsTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        gf_GetParamLib()->CreateDefault();
    }
    void TearDown() override
    {
        gf_GetParamLib()->CreateDefault();
        CDlgMarkParamLib::SetSortByName(0);
        CDlgSpotSize::ResetSpotDiameter();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    static QStringList ListNames(const CDlgMarkParamLib& d)
    {
        QStringList out;
        for (int i = 0; i < d.GetCount(CDlgMarkParamLib::IDC_LIST); ++i)
            out << d.GetItemText(CDlgMarkParamLib::IDC_LIST, i);
        return out;
    }
    static void AddSet(const QString& name, int loops = 1)
    {
        auto* p = new MarkParam;
        p->m_strName = name;
        p->m_nLoopCount = loops;
        gf_GetParamLib()->AddMarkParam(p);
    }
    // The library as the file holds it now.
    static std::unique_ptr<CMarkParamLib> FileLib()
    {
        auto lib = std::make_unique<CMarkParamLib>();
        if (lib->LoadParamLib(gf_GetParamLibFileName()) != CMarkParamLib::LOAD_OK)
            return nullptr;
        return lib;
    }

    CTolvexCfg cfg;
};

// ---------------------------------------------------------------- advanced dialog

TEST_F(PenDialogsTest, AdvancedDialogReadsBackWithItsLimits)
{
    using D = CDlgAdvanceMarkParam;
    struct Case {
        const char* name;
        int inch, optimise, hideTc;
        std::vector<std::pair<int, const char*>> edits;
        std::function<void(const D&)> check;
    };
    const std::vector<Case> cases = {
        {"optimise: min 20, max 10", 0, 1, 0, {{D::IDC_JUMPPOSTC, "20"}, {D::IDC_JUMPDISTTC, "10"}},
         [](const D& d) {
             EXPECT_EQ(d.m_nMinJumpDelay, 20);
             EXPECT_EQ(d.m_nMaxJumpDelay, 20);
             EXPECT_EQ(d.m_nJumpPositionTC, 20);
             EXPECT_EQ(d.m_nJumpDistanceTC, 10);
         }},
        {"wobble 0 in mm", 0, 0, 0, {{D::IDC_WOBBLEDIA, "0"}, {D::IDC_WOBBLEDIST, "150"}},
         [](const D& d) {
             EXPECT_DOUBLE_EQ(d.m_dWobbleDiameter, 0.01);
             EXPECT_DOUBLE_EQ(d.m_dWobbleDistance, 100.0);
         }},
        {"wobble 0 and 150 in inch", 1, 0, 0, {{D::IDC_WOBBLEDIA, "0"}, {D::IDC_WOBBLEDIST, "150"}},
         [](const D& d) {
             EXPECT_DOUBLE_EQ(d.m_dWobbleDiameter, 0.001);
             EXPECT_DOUBLE_EQ(d.m_dWobbleDistance, 150.0);
         }},
        {"pulses 0", 0, 0, 0, {{D::IDC_PULSEPER, "0"}}, [](const D& d) { EXPECT_EQ(d.m_nPulsesPerPoint, 1); }},
        {"pulses 5000", 0, 0, 0, {{D::IDC_PULSEPER, "5000"}},
         [](const D& d) { EXPECT_EQ(d.m_nPulsesPerPoint, 1000); }},
        {"speeds and times have floors", 0, 0, 0,
         {{D::IDC_JUMPSPEED, "0"}, {D::IDC_POINTTIME, "-1"}, {D::IDC_ENDCOMP, "-3"}, {D::IDC_JUMPPOSTC, "x"}},
         [](const D& d) {
             EXPECT_DOUBLE_EQ(d.m_dJumpSpeed, 0.001);
             EXPECT_DOUBLE_EQ(d.m_dPointTime, 0.001);
             EXPECT_DOUBLE_EQ(d.m_dEndCompensation, 0.0);
             EXPECT_EQ(d.m_nJumpPositionTC, 0);
         }},
        // The TCs edited here get the limits the panel gives them.
        {"TCs take the panel's limits", 0, 0, 1,
         {{D::IDC_LASERONTC, "-2000000"}, {D::IDC_LASEROFFTC, "20000"}, {D::IDC_ENDTC, "-5"},
          {D::IDC_POLYTC, "3000000"}},
         [](const D& d) {
             EXPECT_EQ(d.m_nLaserOnTC, -1000000);
             EXPECT_EQ(d.m_nLaserOffTC, 10000);
             EXPECT_EQ(d.m_nEndTC, 0);
             EXPECT_EQ(d.m_nPolygonTC, 1000000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.m_nUnitType = c.inch;
        cfg.m_bOptimizeMode = c.optimise;
        D dlg;
        dlg.m_nHideTC = c.hideTc;
        ExpectModal<D>([&c](D& d) {
            for (const auto& [id, text] : c.edits)
                d.SetDlgItemText(id, QString::fromUtf8(text));
            d.PressButton(IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        c.check(dlg);
    }
}

TEST_F(PenDialogsTest, AdvancedDialogShowsRowsBySwitchesAndCancelLeavesTheBlock)
{
    using D = CDlgAdvanceMarkParam;
    MarkParam block;
    block.m_nFlags |= MARKPARAM_FLAG_YAGOPTIMIZE;
    block.m_nLaserOnTC = 123;
    const MarkParam before = block;

    // Cancel: the caller keeps its block whatever was typed.
    {
        D dlg;
        dlg.SetFrom(block);
        ExpectModal<D>([](D& d) {
            EXPECT_FALSE(d.IsDlgItemVisible(D::IDC_GRP_TC));
            EXPECT_FALSE(d.IsDlgItemVisible(D::IDC_PULSEMODE));   // no YAG mode
            EXPECT_TRUE(d.IsDlgItemVisible(D::IDC_YAGOPTION));
            d.SetDlgItemText(D::IDC_JUMPSPEED, "5");
            d.PressButton(IDCANCEL);
        });
        if (dlg.DoModal() == IDOK)
            dlg.ApplyTo(block);
        EXPECT_EQ(block, before);
    }
    // YAG mode, hidden TCs: the rows appear; the YAG option and optimise bits come back.
    cfg.m_nPenLaserType = 1;
    D dlg;
    dlg.SetFrom(block);
    dlg.m_nHideTC = 1;
    ExpectModal<D>([](D& d) {
        EXPECT_TRUE(d.IsDlgItemVisible(D::IDC_GRP_TC));
        EXPECT_TRUE(d.IsDlgItemVisible(D::IDC_PULSEMODE));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LASERONTC), "123");
        EXPECT_FALSE(d.IsDlgItemEnabled(D::IDC_PULSEPER));
        d.PressButton(D::IDC_PULSEMODE);
        EXPECT_TRUE(d.IsDlgItemEnabled(D::IDC_PULSEPER));
        d.PressButton(D::IDC_YAGOPTION);
        EXPECT_EQ(d.GetYagOptionIcon(), int(D::ICON_YAGOPTION_ON));
        d.PressButton(D::IDC_YAGOPTIMIZE);
        EXPECT_FALSE(d.IsDlgItemVisible(D::IDC_YAGOPTION));
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    dlg.ApplyTo(block);
    EXPECT_EQ(block.m_nPulsePointMode, 1);
    EXPECT_EQ(block.m_nFlags & (MARKPARAM_FLAG_YAGOPTIMIZE | MARKPARAM_FLAG_YAGOPTION2),
              MARKPARAM_FLAG_YAGOPTION2);
    EXPECT_EQ(block.m_nFlags & 0x30, 0x30);   // other bits travel unchanged
    EXPECT_EQ(block.m_nLaserOnTC, 123);

    // With the pen-factor switch the TC rows stay hidden even when the panel hides them.
    D reduced;
    reduced.m_nHideTC = 1;
    reduced.m_nPenFactor = 1;
    ExpectModal<D>([](D& d) {
        EXPECT_FALSE(d.IsDlgItemVisible(D::IDC_GRP_TC));
        EXPECT_FALSE(d.IsDlgItemVisible(D::IDC_JUMPPOSTC));
        EXPECT_TRUE(d.IsDlgItemVisible(D::IDC_JUMPSPEED));
        d.PressButton(IDOK);
    });
    EXPECT_EQ(reduced.DoModal(), IDOK);
}

// ---------------------------------------------------------------- library dialog

TEST_F(PenDialogsTest, LibrarySortsByCharacterCode)
{
    AddSet("b");
    AddSet("B");
    AddSet("a");
    CDlgMarkParamLib dlg;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        EXPECT_EQ(ListNames(d), (QStringList{"Default", "b", "B", "a"}));
        d.PressButton(CDlgMarkParamLib::IDC_SORT);
        EXPECT_EQ(ListNames(d), (QStringList{"B", "Default", "a", "b"}));
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(CDlgMarkParamLib::GetSortByName(), 1);   // kept for the next opening
    EXPECT_TRUE(IsStringGreater("b", "B"));
    EXPECT_FALSE(IsStringGreater("B", "a"));
}

TEST_F(PenDialogsTest, LibraryOkTakesTheChosenSetOrAsksForOne)
{
    AddSet("steel", 7);
    CDlgMarkParamLib dlg;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        d.PressButton(IDOK);   // nothing selected: asked, stays open
        d.SelectItem(CDlgMarkParamLib::IDC_LIST, 1);
        d.PressButton(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(BoxTexts(), QStringList{"Please select a param name?"});
    EXPECT_EQ(dlg.m_param.m_strName, "steel");
    EXPECT_EQ(dlg.m_param.m_nLoopCount, 7);
}

TEST_F(PenDialogsTest, LibraryDeleteNeverTouchesDefault)
{
    AddSet("steel");
    CDlgMarkParamLib dlg;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        d.SelectItem(CDlgMarkParamLib::IDC_LIST, 0);
        d.PressButton(CDlgMarkParamLib::IDC_DELETE);   // "Default": nothing, no question
        d.SelectItem(CDlgMarkParamLib::IDC_LIST, 1);
        AnswerBoxes({IDOK});
        d.PressButton(CDlgMarkParamLib::IDC_DELETE);
        EXPECT_EQ(ListNames(d), QStringList{"Default"});
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(BoxTexts(), QStringList{"Are you sure delete current param?"});
    auto file = FileLib();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetParamNum(), 1);
}

TEST_F(PenDialogsTest, LibrarySaveAsNamesOverwritesAndCancels)
{
    AddSet("steel", 3);
    struct Case { const char* name; QString typed; int inputResult; std::vector<int> answers;
                  int expectSets; int expectSteelLoops; QString expectNew; };
    const QString longName(300, QChar('n'));
    const Case cases[] = {
        {"existing name, Cancel", "steel", IDOK, {IDCANCEL}, 2, 3, {}},
        {"existing name, OK", "steel", IDOK, {IDOK}, 2, 9, {}},
        {"300 characters cut to 255", longName, IDOK, {}, 3, 9, longName.left(255)},
        {"input cancelled", "x", IDCANCEL, {}, 3, 9, {}},
        {"empty name", "", IDOK, {IDOK}, 3, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUiScript::Reset();
        CDlgMarkParamLib dlg;
        dlg.m_param.m_nLoopCount = 9;
        ExpectModal<CDlgMarkParamLib>([&c](CDlgMarkParamLib& d) {
            ExpectModal<CDlgInputText>([&c](CDlgInputText& in) {
                in.SetDlgItemText(CDlgInputText::IDC_VALUE, c.typed);
                in.PressButton(c.inputResult);
            });
            for (int a : c.answers)
                AnswerBoxes({a});
            d.PressButton(CDlgMarkParamLib::IDC_SAVEAS);
            d.PressButton(IDCANCEL);
        });
        dlg.DoModal();
        const CMarkParamLib* lib = gf_GetParamLib();
        EXPECT_EQ(lib->GetParamNum(), c.expectSets);
        EXPECT_EQ(lib->FindParam("steel")->m_nLoopCount, c.expectSteelLoops);
        if (!c.expectNew.isEmpty()) {
            ASSERT_TRUE(lib->FindParam(c.expectNew));
            EXPECT_EQ(lib->FindParam(c.expectNew)->m_strName.size(), 255);
        }
        ExpectUiScriptsUsed();
    }
}

// Saving a new set and then cancelling: the set stays in the file, the caller's block is not
// replaced.
TEST_F(PenDialogsTest, LibraryCancelAfterSaveKeepsTheNewSet)
{
    CDlgMarkParamLib dlg;
    dlg.m_param.m_strName = "mine";
    dlg.m_param.m_nLoopCount = 4;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        ExpectModal<CDlgInputText>([](CDlgInputText& in) { in.PressButton(IDOK); });
        d.PressButton(CDlgMarkParamLib::IDC_SAVEAS);
        EXPECT_EQ(ListNames(d), (QStringList{"Default", "mine"}));
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    auto file = FileLib();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->FindParam("mine"));
    EXPECT_EQ(file->FindParam("mine")->m_nLoopCount, 4);
}

TEST_F(PenDialogsTest, LibraryApplyToDefault)
{
    // Without a set "Default" nothing is written.
    gf_GetParamLib()->DeleteParam("Default");
    AddSet("steel");
    {
        CDlgMarkParamLib dlg;
        ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
            AnswerBoxes({IDOK});
            d.PressButton(CDlgMarkParamLib::IDC_APPLYDEF);
            d.PressButton(IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_FALSE(QFile::exists(gf_GetParamLibFileName()));
    }
    gf_GetParamLib()->CreateDefault();
    CDlgMarkParamLib dlg;
    dlg.m_param.m_strName = "other";
    dlg.m_param.m_nLoopCount = 6;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        AnswerBoxes({IDOK});
        d.PressButton(CDlgMarkParamLib::IDC_APPLYDEF);
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
    auto file = FileLib();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->FindParam("Default"));
    EXPECT_EQ(file->FindParam("Default")->m_nLoopCount, 6);
    EXPECT_FALSE(file->FindParam("other"));
}

TEST_F(PenDialogsTest, LibraryFailedSaveIsReported)
{
    // A folder where the file should be: the write cannot succeed.
    ASSERT_TRUE(QDir().mkpath(gf_GetParamLibFileName() + "/x"));
    AddSet("steel");
    CDlgMarkParamLib dlg;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        d.SelectItem(CDlgMarkParamLib::IDC_LIST, 1);
        AnswerBoxes({IDOK, IDOK});
        d.PressButton(CDlgMarkParamLib::IDC_DELETE);
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith("Can not save the param library:")) << texts[1].toStdString();
}

// Sets saved by the dialog in millimetres come back in inches after a change of unit and a
// new start, and back again.
TEST_F(PenDialogsTest, LibraryUnitRoundTrip)
{
    CDlgMarkParamLib dlg;
    dlg.m_param.m_strName = "fast";
    dlg.m_param.m_dMarkSpeed = 2540.0;
    ExpectModal<CDlgMarkParamLib>([](CDlgMarkParamLib& d) {
        ExpectModal<CDlgInputText>([](CDlgInputText& in) { in.PressButton(IDOK); });
        d.PressButton(CDlgMarkParamLib::IDC_SAVEAS);
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();

    cfg.m_nUnitType = 1;
    ASSERT_EQ(gf_InitMarkParamLib(), 1);
    EXPECT_DOUBLE_EQ(gf_GetParamLib()->FindParam("fast")->m_dMarkSpeed, 100.0);
    ASSERT_EQ(gf_GetParamLib()->SaveParamLib(gf_GetParamLibFileName()), 1);
    cfg.m_nUnitType = 0;
    ASSERT_EQ(gf_InitMarkParamLib(), 1);
    EXPECT_NEAR(gf_GetParamLib()->FindParam("fast")->m_dMarkSpeed, 2540.0, 1e-9);
}

// ---------------------------------------------------------------- spot size

TEST_F(PenDialogsTest, SpotSizeStepsAndLimits)
{
    CDlgSpotSize dlg;
    dlg.m_dSpeed = 1000.0;
    dlg.m_dFrequency = 10000.0;
    ExpectModal<CDlgSpotSize>([](CDlgSpotSize& d) {
        const CSpotPreviewWnd* pv = d.GetPreview();
        EXPECT_DOUBLE_EQ(pv->GetStep(), 4.0);
        ASSERT_EQ(pv->GetCenters().size(), 11u);
        EXPECT_DOUBLE_EQ(pv->GetCenters()[0].x, -20.0);
        EXPECT_DOUBLE_EQ(pv->GetCenters()[5].x, 0.0);
        EXPECT_DOUBLE_EQ(pv->GetCenters()[10].x, 20.0);

        d.SetDlgItemText(CDlgSpotSize::IDC_DIAMETER, "0");
        EXPECT_DOUBLE_EQ(d.m_dDiameter, 0.001);
        d.SetDlgItemText(CDlgSpotSize::IDC_FREQ, "0.5");
        EXPECT_DOUBLE_EQ(d.m_dFrequency, 1.0);
        d.GetDlgItem<QSlider>(CDlgSpotSize::IDC_SLIDER_SPEED)->setValue(0);
        d.SendCommand(CDlgSpotSize::IDC_SLIDER_SPEED, NM_RELEASEDCAPTURE);
        EXPECT_EQ(d.GetDlgItemText(CDlgSpotSize::IDC_SPEED), "0.000");
        EXPECT_DOUBLE_EQ(d.m_dSpeed, 0.001);
        d.GetDlgItem<QSlider>(CDlgSpotSize::IDC_SLIDER_FREQ)->setValue(20000);
        d.SendCommand(CDlgSpotSize::IDC_SLIDER_FREQ, NM_RELEASEDCAPTURE);
        EXPECT_EQ(d.GetDlgItemText(CDlgSpotSize::IDC_FREQ), "20000");
        d.SetDlgItemText(CDlgSpotSize::IDC_SPEED, "1234.5");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dlg.m_dSpeed, 1234.5);
    EXPECT_DOUBLE_EQ(dlg.m_dFrequency, 20000.0);
    EXPECT_DOUBLE_EQ(CDlgSpotSize::GetSpotDiameter(), 0.001);   // kept, even without OK
}

TEST_F(PenDialogsTest, SpotSizeDiameterShownInInchOnce)
{
    cfg.m_nUnitType = 1;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        CDlgSpotSize dlg;
        ExpectModal<CDlgSpotSize>([](CDlgSpotSize& d) {
            EXPECT_EQ(d.GetDlgItemText(CDlgSpotSize::IDC_DIAMETER), "0.002");
            d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

} // namespace
