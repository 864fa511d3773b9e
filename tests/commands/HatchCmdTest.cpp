// HATCH and DRAWSPIRAL in a created view, their dialogs scripted: what each run makes of the pick,
// and one undo that restores the document exactly.

#include "tests/commands/DrawViewTest.h"
#include "tests/support/ProgressCancel.h"

#include "commands/CmdHatch.h"
#include "commands/DlgToDashed.h"
#include "commands/DlgSpiral.h"
#include "core/DlgHatch.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "tests/support/SansText.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/records/RecordWriter.h"

namespace {

class HatchCmdTest : public DrawViewTest
{
protected:
    CEntCircle2d* Circle(double x, double z, int pen, bool picked = true)
    {
        auto* c = new CEntCircle2d(Pt2d(x, 0), Pt2d(x + 5, 0));
        c->SetPen(pen);
        c->SetZ(z);
        return static_cast<CEntCircle2d*>(Add(c, picked));
    }
    CEntHatchGroup* Hatch(std::vector<CEntity*> children, int pen, bool picked = true)
    {
        auto* h = new CEntHatchGroup;
        h->SetPen(pen);
        h->SetZ(2.5);
        h->m_hatchParam[0].m_bEnable = 1;
        for (CEntity* c : children)
            c->InsertToChildTail(h);
        h->ReHatchFill();
        return static_cast<CEntHatchGroup*>(Add(h, picked));
    }
    // The document as it stands: the entities' bytes and which objects are on top.
    std::pair<QByteArray, std::vector<CEntity*>> State() const
    {
        CRecordWriter w;
        for (const CEntity* c = dm->GetChildHead(); c; c = c->GetNext())
            c->Write(w);
        return {w.GetData(), TopLevel()};
    }
    // Runs HATCH with the dialog ended by the script.
    template <class F>
    void RunHatch(F script)
    {
        ExpectModal<CDlgHatch>(script);
        ASSERT_EQ(mgr->Run("HATCH", 0), 1);
        EXPECT_NE(mgr->GetCurCmdName(), "HATCH");
    }
    static void OkOneByOne(CDlgHatch& d, bool oneByOne)
    {
        EXPECT_TRUE(d.IsDlgItemVisible(CDlgHatch::IDC_ONEBYONE));
        d.SetCheck(CDlgHatch::IDC_ONEBYONE, oneByOne ? BST_CHECKED : BST_UNCHECKED);
        d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
        d.PressButton(IDOK);
    }
    void ExpectOneUndoRestores(const std::pair<QByteArray, std::vector<CEntity*>>& before, const QString& name)
    {
        EXPECT_EQ(undo->GetLastUndoName(), name);
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_EQ(State(), before);
    }
};

} // namespace

TEST_F(HatchCmdTest, OneHatchForAllPicks)
{
    Add(new CEntRect2d(Pt2d(100, 100), Pt2d(110, 110)));
    auto* a = Circle(0, 3, 2);
    auto* b = Circle(20, 1.5, 3);
    const auto before = State();
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    const auto top = TopLevel();
    ASSERT_EQ(top.size(), 2u);
    auto* h = dynamic_cast<CEntHatchGroup*>(top.back());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetChildHead(), a);
    EXPECT_EQ(h->GetChildTail(), b);
    EXPECT_EQ(h->GetPen(), 7);
    EXPECT_EQ(h->GetZ(), 1.5);
    EXPECT_EQ(dm->GetPickCount(), 1);
    EXPECT_EQ(dm->GetPickHead(), h);
    ASSERT_TRUE(h->GetFillEntity());
    EXPECT_EQ(h->m_hatchParam[0].m_bEnable, 1);
    ExpectOneUndoRestores(before, "Hatch");
}

TEST_F(HatchCmdTest, OneByOneAndTheRememberedChoice)
{
    workDir.writeFile("custom.ini", "[HATCH]\nHATCHSINGLE=1\n");
    auto* a = Circle(0, 0, 2);
    auto* b = Circle(20, 0, 3);
    const auto before = State();
    RunHatch([](CDlgHatch& d) {
        EXPECT_EQ(d.GetCheck(CDlgHatch::IDC_ONEBYONE), BST_CHECKED);
        d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
        d.PressButton(IDOK);
    });
    const auto top = TopLevel();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->GetChildHead(), a);
    EXPECT_EQ(top[0]->GetPen(), 2);
    EXPECT_EQ(top[1]->GetChildHead(), b);
    EXPECT_EQ(top[1]->GetPen(), 3);
    EXPECT_TRUE(top[0]->IsPicked() && top[1]->IsPicked());
    ExpectOneUndoRestores(before, "Hatch");

    // Unchecked, it is remembered as such.
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    CQIniFile ini(workDir.filePath("custom.ini"));
    ASSERT_TRUE(ini.ReadFile());
    EXPECT_EQ(ini.GetValueI("HATCH", "HATCHSINGLE"), 0);
}

TEST_F(HatchCmdTest, PickedHatchesAreReHatchedOrWrapped)
{
    // One circle alone: the hatch takes its pen.
    auto* lone = Circle(0, 0, 4);
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    EXPECT_EQ(TopLevel().back()->GetPen(), 4);
    EXPECT_EQ(TopLevel().back()->GetChildHead(), lone);

    // A hatch and a circle one by one: the hatch in place with the new set, the circle wrapped.
    auto* hatch = static_cast<CEntHatchGroup*>(TopLevel().back());
    auto* circle = Circle(40, 0, 6);
    dm->ResetPickParam();
    dm->BeginPick();
    dm->PickEntity(hatch, 1);
    dm->PickEntity(circle, 1);
    dm->EndPick();
    const auto before = State();
    RunHatch([](CDlgHatch& d) {
        d.GetPage().SetDlgItemText(CHatchParamPage::IDC_ANGLE, "30");
        OkOneByOne(d, true);
    });
    auto top = TopLevel();
    ASSERT_EQ(top.size(), 2u);
    auto* again = dynamic_cast<CEntHatchGroup*>(top[0]);
    ASSERT_TRUE(again);
    EXPECT_NE(again, hatch);
    EXPECT_EQ(again->GetChildCnt(), 1);
    EXPECT_EQ(again->m_hatchParam[0].m_dAngle, 30);
    EXPECT_EQ(top[1]->GetChildHead(), circle);
    ExpectOneUndoRestores(before, "Hatch");

    // The same pick as one hatch: a new hatch holds the old hatch and the circle.
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    top = TopLevel();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->GetChildHead(), hatch);
    EXPECT_EQ(top[0]->GetChildTail(), circle);
}

TEST_F(HatchCmdTest, DeleteHatchPutsTheOutlinesBack)
{
    std::vector<CEntity*> three;
    for (int k = 0; k < 3; ++k)
        three.push_back(new CEntRect2d(Pt2d(k * 20, 0), Pt2d(k * 20 + 10, 10)));
    auto* big = Hatch(three, 9);
    auto* single = Hatch({new CEntRect2d(Pt2d(0, 50), Pt2d(5, 55))}, 8);
    auto* circle = Circle(100, 0, 1);
    const auto before = State();
    RunHatch([](CDlgHatch& d) {
        d.GetPage().SetDlgItemText(CHatchParamPage::IDC_LINEDIST, "0.25");   // no edit counts
        d.PressButton(CDlgHatch::IDC_DELHATCH);
    });
    const auto top = TopLevel();
    ASSERT_EQ(top.size(), 3u);
    auto* group = dynamic_cast<CEntGroup*>(top[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetChildCnt(), 3);
    EXPECT_EQ(group->GetPen(), 9);
    EXPECT_EQ(group->GetZ(), 2.5);
    EXPECT_EQ(top[1]->GetType(), ENT_RECT);
    EXPECT_EQ(top[2], circle);
    EXPECT_TRUE(circle->IsPicked() && top[0]->IsPicked() && top[1]->IsPicked());
    EXPECT_EQ(cfg.m_hatchParam[0].m_dLineDist, CTolvexCfg().m_hatchParam[0].m_dLineDist);
    (void)big;
    (void)single;
    ExpectOneUndoRestores(before, "Delete Hatch");
}

TEST_F(HatchCmdTest, EnableCancelAndNothingPicked)
{
    EXPECT_FALSE(mgr->IsEnable("HATCH", 0));
    auto* hatch = Hatch({new CEntRect2d(Pt2d(0, 0), Pt2d(5, 5))}, 1);
    EXPECT_FALSE(mgr->IsEnable("HATCH", 0)) << "a hatch alone is edited on its page";
    Circle(20, 0, 1);
    EXPECT_TRUE(mgr->IsEnable("HATCH", 0));
    const int steps = undo->GetCurrUndoTimes();
    const auto before = State();
    RunHatch([](CDlgHatch& d) { d.PressButton(IDCANCEL); });
    EXPECT_EQ(State(), before);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_TRUE(hatch->IsPicked());
}

TEST_F(HatchCmdTest, SpiralWrapsThePicksAndKeepsItsDefaults)
{
    auto* a = Circle(0, 0, 1);
    auto* b = Circle(20, 0, 1);
    const auto before = State();
    ExpectModal<CDlgSpiral>([](CDlgSpiral& d) {
        EXPECT_FALSE(d.GetPage().IsDlgItemVisible(CSpiralParamPage::IDC_DELSPIRAL));
        d.GetPage().SetDlgItemText(CSpiralParamPage::IDC_MINPITCH, "0.5");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(mgr->Run("DRAWSPIRAL", 1), 1);
    const auto top = TopLevel();
    ASSERT_EQ(top.size(), 1u);
    auto* s = dynamic_cast<CEntSpiralHatchGroup*>(top[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetChildHead(), a);
    EXPECT_EQ(s->GetChildTail(), b);
    EXPECT_EQ(dm->GetPickHead(), s);
    EXPECT_EQ(s->m_spiralParam.m_dMinPitch, 0.5);
    EXPECT_TRUE(s->GetFillEntity());
    EXPECT_EQ(cfg.m_spiralParam.m_dMinPitch, 0.5);
    ExpectOneUndoRestores(before, "Spiral");

    // Nothing picked: enabled, the dialog's values become the defaults, then the message.
    dm->ResetPickParam();
    EXPECT_TRUE(mgr->IsEnable("DRAWSPIRAL", 1));
    const auto empty = State();
    ExpectModal<CDlgSpiral>([](CDlgSpiral& d) {
        d.GetPage().SetDlgItemText(CSpiralParamPage::IDC_MINPITCH, "0.25");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    mgr->Run("DRAWSPIRAL", 1);
    EXPECT_EQ(BoxTexts(), QStringList{"Please select entity first!"});
    EXPECT_EQ(State(), empty);
    EXPECT_EQ(cfg.m_spiralParam.m_dMinPitch, 0.25);
    // Cancel keeps the defaults.
    ExpectModal<CDlgSpiral>([](CDlgSpiral& d) {
        d.GetPage().SetDlgItemText(CSpiralParamPage::IDC_MINPITCH, "3");
        d.PressButton(IDCANCEL);
    });
    mgr->Run("DRAWSPIRAL", 1);
    EXPECT_EQ(cfg.m_spiralParam.m_dMinPitch, 0.25);
}

// A spiral follows its outline as closely on the workpiece in either unit: the same spiral in
// inches has as many points as in millimetres (give or take the grid its paths are cut on).
TEST_F(HatchCmdTest, SpiralFollowsItsOutlineAlikeInEitherUnit)
{
    int nodes[2] = {0, 0};
    for (const int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "inch" : "mm");
        cfg.m_nUnitType = unit;
        const double mm = unit ? 1 / 25.4 : 1.0;
        CTolvexCfg::SpiralParam p;
        p.m_dMinPitch = p.m_dMaxPitch = 0.5 * mm;
        p.m_dPitchInc = p.m_dMinRadius = 0.1 * mm;
        cfg.m_spiralParam = p;
        dm->ResetPickParam();
        dm->DestroyAllChild();
        Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(10 * mm, 0)), true);
        ExpectModal<CDlgSpiral>([](CDlgSpiral& d) { d.PressButton(IDOK); });
        ASSERT_EQ(mgr->Run("DRAWSPIRAL", 1), 1);
        std::vector<MarkCurve> curves;
        ASSERT_FALSE(TopLevel().empty());
        TopLevel()[0]->GetMarkCurves(curves);
        for (const MarkCurve& c : curves)
            nodes[unit] += c.m_pChain->GetNodeCount();
    }
    EXPECT_GT(nodes[0], 100);
    EXPECT_NEAR(nodes[1], nodes[0], nodes[0] * 0.05);
}

TEST_F(HatchCmdTest, HatchNeedsTheEditRightAndSpiralTheDrawRight)
{
    Circle(0, 0, 1);
    QUserMgr users;
    auto* drawer = new QUser;
    drawer->SetName("drawer");
    drawer->SetWord(QUser::WORD_DRAWENTITY, 1);
    auto* editor = new QUser;
    editor->SetName("editor");
    editor->SetWord(QUser::WORD_EDITENTITY, 1);
    users.AddUser(drawer);
    users.AddUser(editor);
    gf_SetUserMgr(&users);
    for (QUser* user : {drawer, editor}) {
        users.SetCurUser(user);
        EXPECT_EQ(mgr->IsEnable("HATCH", 0), user == editor);
        EXPECT_EQ(mgr->IsEnable("DRAWSPIRAL", 1), user == drawer);
    }
    gf_SetUserMgr(nullptr);
}

TEST_F(HatchCmdTest, ATextTakesItsHatchAsFirstChildAndDropsItAgain)
{
    CEntSuperText* text = SansText(QStringLiteral("HI"));
    ASSERT_TRUE(text);
    text->SetPen(4);
    text->SetZ(1.5);
    ASSERT_EQ(text->RebuildAllStrCurve(), 2);
    Add(text, true);
    const auto before = State();
    for (bool oneByOne : {true, false}) {
        SCOPED_TRACE(oneByOne);
        RunHatch([oneByOne](CDlgHatch& d) { OkOneByOne(d, oneByOne); });
        const auto top = TopLevel();
        ASSERT_EQ(top.size(), 1u);
        auto* t = dynamic_cast<CEntSuperText*>(top[0]);
        ASSERT_TRUE(t);
        CEntHatchGroup* h = t->GetHatch();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->GetPen(), 7) << "the configuration's default pen, not the text's";
        ASSERT_TRUE(h->GetFillEntity());
        // One hatch for the pick lies at the Z of what it hatches, and so do its lines.
        if (!oneByOne) {
            EXPECT_EQ(h->GetZ(), 1.5);
            EXPECT_EQ(h->GetFillEntity()->GetChildHead()->GetZ(), 1.5);
        }
        ASSERT_TRUE(t->GetFirstCopyGroup());
        EXPECT_EQ(t->GetFirstCopyGroup()->GetChildCnt(), 2);
        EXPECT_TRUE(t->IsPicked());
        ExpectOneUndoRestores(before, "Hatch");
    }

    RunHatch([](CDlgHatch& d) { OkOneByOne(d, true); });
    // Hatched again, a text's hatch is a new one at the default pen too.
    dynamic_cast<CEntSuperText*>(TopLevel()[0])->GetHatch()->SetPen(5);
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    EXPECT_EQ(dynamic_cast<CEntSuperText*>(TopLevel()[0])->GetHatch()->GetPen(), 7);
    RunHatch([](CDlgHatch& d) { d.PressButton(CDlgHatch::IDC_DELHATCH); });
    auto* t = dynamic_cast<CEntSuperText*>(TopLevel()[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetHatch(), nullptr);
    EXPECT_EQ(t->GetChildCnt(), 1);
    EXPECT_EQ(t->GetFirstCopyGroup()->GetChildCnt(), 2);
    EXPECT_EQ(undo->GetLastUndoName(), "Delete Hatch");
}

// A text whose hatch To Dashed turned to dashes, hatched again, is laid out again: its
// characters are whole outlines, and the new hatch fills them with whole lines.
TEST_F(HatchCmdTest, ATextDashedAndHatchedAgainIsFilledWithWholeLines)
{
    CEntSuperText* text = SansText(QStringLiteral("HI"));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->RebuildAllStrCurve(), 2);
    Add(text, true);
    const auto hatchOk = [](CDlgHatch& d) {
        d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
        d.GetPage().SetDlgItemText(CHatchParamPage::IDC_LINEDIST, "0.2");
        d.PressButton(IDOK);
    };
    RunHatch(hatchOk);
    ExpectModal<CDlgToDashed>([](CDlgToDashed& d) {
        d.SetDlgItemText(CDlgToDashed::IDC_DASH, "0.25");
        d.SetDlgItemText(CDlgToDashed::IDC_GAP, "0.25");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(mgr->Run("TOCURVE", 1), 1);
    RunHatch(hatchOk);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().join("|").toStdString();
    // The longest fill line, now and after the text's next layout.
    const auto longest = [this] {
        auto* t = dynamic_cast<CEntSuperText*>(TopLevel()[0]);
        const CEntity* fill = t && t->GetHatch() ? t->GetHatch()->GetFillEntity() : nullptr;
        double most = 0.0;
        for (const CEntity* c = fill ? fill->GetChildHead() : nullptr; c; c = c->GetNext())
            most = std::max(most, c->GetSectChain()->GetLength());
        return most;
    };
    EXPECT_GT(longest(), 1.0);
    ASSERT_GT(dynamic_cast<CEntSuperText*>(TopLevel()[0])->RebuildAllStrCurve(), 0);
    EXPECT_GT(longest(), 1.0) << "after the next layout";
}

TEST_F(HatchCmdTest, AHatchCutShortIsReported)
{
    // A circle of radius 5 hatched 1e-6 apart: far more lines than the engine computes.
    Circle(0, 0, 2);
    AnswerBoxes({IDOK});
    RunHatch([](CDlgHatch& d) {
        d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
        d.GetPage().SetCheck(CHatchParamPage::IDC_AVERAGE, BST_UNCHECKED);
        d.GetPage().SetDlgItemText(CHatchParamPage::IDC_LINEDIST, "0.000001");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains("2000000"));
    auto* h = dynamic_cast<CEntHatchGroup*>(TopLevel().back());
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->IsFillCut());
}

// An outline exported in pieces (four lines of a DXF) gives a hatch nothing to fill: the operator
// is told so and where to connect it, and the file stays as it was, picked, with no undo step.
// With "Auto connect curve" on, the same file fills. One by one, only what holds no closed
// outline is left as it was.
TEST_F(HatchCmdTest, AHatchOfAnOutlineInPiecesSaysWhereToConnectIt)
{
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
    const Pt2d c[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k) {
        const Pt2d a = c[k], b = c[(k + 1) % 4];
        dxf += "0\nLINE\n8\n0\n10\n" + QByteArray::number(a.x) + "\n20\n" + QByteArray::number(a.y) + "\n11\n"
               + QByteArray::number(b.x) + "\n21\n" + QByteArray::number(b.y) + "\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    ASSERT_TRUE(workDir.writeFile("square.dxf", dxf));
    auto* file = new CEntVectorFile;
    ASSERT_EQ(file->ImportFile(workDir.filePath("square.dxf")), 1);
    Add(file, true);
    const auto before = State();
    const QString lastStep = undo->GetLastUndoName();
    for (bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne);
        AnswerBoxes({IDOK});
        RunHatch([oneByOne](CDlgHatch& d) { OkOneByOne(d, oneByOne); });
        ASSERT_EQ(BoxTexts().size(), oneByOne ? 2 : 1);
        EXPECT_TRUE(BoxTexts().back().contains("no closed outline"));
        EXPECT_TRUE(BoxTexts().back().contains("\"Auto connect curve\""));
        EXPECT_EQ(State(), before);
        EXPECT_EQ(dm->GetPickHead(), file);
        EXPECT_EQ(undo->GetLastUndoName(), lastStep);
    }

    // One by one with a circle: the circle is hatched, the file stays picked beside it.
    CEntCircle2d* circle = Circle(30, 0, 1);
    AnswerBoxes({IDOK});
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, true); });
    EXPECT_EQ(BoxTexts().size(), 3);
    ASSERT_EQ(dm->GetPickCount(), 2);
    auto* hatch = dynamic_cast<CEntHatchGroup*>(TopLevel().back());
    ASSERT_TRUE(hatch);
    EXPECT_EQ(hatch->GetChildHead(), circle);
    EXPECT_TRUE(hatch->GetFillEntity());
    EXPECT_EQ(file->GetParent(), dm);
    EXPECT_TRUE(file->IsPicked());
    EXPECT_EQ(undo->GetLastUndoName(), "Hatch");
    ASSERT_EQ(undo->Undo(1), 1);

    file->SetFlagBit(VF_AUTOCONNECT, true);
    ASSERT_EQ(file->ImportFile(file->GetFileName()), 1);
    dm->BeginPick();
    dm->ResetPickParam();
    dm->PickEntity(file, 1);
    dm->EndPick();
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    EXPECT_EQ(BoxTexts().size(), 3);
    hatch = dynamic_cast<CEntHatchGroup*>(TopLevel().back());
    ASSERT_TRUE(hatch);
    EXPECT_EQ(hatch->GetChildHead(), file);
    EXPECT_TRUE(hatch->GetFillEntity());

    // Sides written as two overlapping pieces each cannot be joined end to end: the operator is
    // told where they stay open, not to switch on what is on already.
    dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < 4; ++k) {
        const Pt2d a = c[k] + Pt2d(50, 0), ab = c[(k + 1) % 4] - c[k];
        for (const auto& [from, to] : {std::pair{a, a + ab * 0.6}, std::pair{a + ab * 0.4, a + ab}})
            dxf += "0\nLINE\n8\n0\n10\n" + QByteArray::number(from.x) + "\n20\n" + QByteArray::number(from.y) + "\n11\n"
                   + QByteArray::number(to.x) + "\n21\n" + QByteArray::number(to.y) + "\n";
    }
    ASSERT_TRUE(workDir.writeFile("overlap.dxf", dxf + "0\nENDSEC\n0\nEOF\n"));
    auto* overlap = new CEntVectorFile;
    overlap->SetFlagBit(VF_AUTOCONNECT, true);
    ASSERT_EQ(overlap->ImportFile(workDir.filePath("overlap.dxf")), 1);
    Add(overlap);
    dm->BeginPick();
    dm->ResetPickParam();
    dm->PickEntity(overlap, 1);
    dm->EndPick();
    AnswerBoxes({IDOK});
    RunHatch([](CDlgHatch& d) { OkOneByOne(d, false); });
    ASSERT_EQ(BoxTexts().size(), 4);
    EXPECT_TRUE(BoxTexts().back().contains("no closed outline") && BoxTexts().back().contains("stay open")
                && BoxTexts().back().contains("(56.00, 0.00)") && !BoxTexts().back().contains("Auto connect curve"))
        << BoxTexts().back().toStdString();
}

// The hatch shows its progress window, titled and worded as a hatch, one hatch for all or one
// by one; Cancel there ends it with the document as it was and no step to undo.
TEST_F(HatchCmdTest, HatchShowsProgressAndCancelChangesNothing)
{
    Circle(0, 3, 2);
    Circle(20, 1.5, 3);
    const auto before = State();
    const int steps = undo->GetCurrUndoTimes();
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne);
        {
            CProgressCancel cancel;
            RunHatch([oneByOne](CDlgHatch& d) { OkOneByOne(d, oneByOne); });
            EXPECT_EQ(cancel.GetLabel(), QStringLiteral("Hatching ..."));
        }
        EXPECT_EQ(State(), before);
        EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
        EXPECT_EQ(dm->GetPickCount(), 2);
    }
}

// A fine hatch tells its progress to the end: the lines and then the curves made of them, the
// last report at 100% once all is made. Cancel pressed at any share, up to the last report, is
// seen: the document, the pick and the undo and redo history stay as they were (a hatch over 25
// squares of 4 mm at 0.02 mm stands for the 400 at 0.002 mm).
TEST_F(HatchCmdTest, ProgressRunsToTheEndAndCancelAtTheLastReportsChangesNothing)
{
    for (int k = 0; k < 26; ++k)
        Add(new CEntRect2d(Pt2d((k % 5) * 5, (k / 5) * 5), Pt2d((k % 5) * 5 + 4, (k / 5) * 5 + 4)), true);
    // A step to redo.
    ASSERT_EQ(undo->Undo(1), 1);
    ASSERT_EQ(undo->GetCurrRedoTimes(), 1);
    const auto fine = [](bool oneByOne) {
        return [oneByOne](CDlgHatch& d) {
            d.SetCheck(CDlgHatch::IDC_ONEBYONE, oneByOne ? BST_CHECKED : BST_UNCHECKED);
            d.GetPage().SetCheck(CHatchParamPage::IDC_ENABLE, BST_CHECKED);
            d.GetPage().SetDlgItemText(CHatchParamPage::IDC_LINEDIST, "0.02");
            d.PressButton(IDOK);
        };
    };
    const auto before = State();
    const int steps = undo->GetCurrUndoTimes();
    for (const bool oneByOne : {false, true})
        for (const double at : {0.5, 0.99, 0.999, 1.0}) {
            SCOPED_TRACE(testing::Message() << (oneByOne ? "one by one" : "one hatch") << ", Cancel at " << at);
            {
                CProgressCancel cancel(at);
                RunHatch(fine(oneByOne));
                EXPECT_TRUE(cancel.IsPressed());
            }
            EXPECT_EQ(State(), before);
            EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
            EXPECT_EQ(undo->GetCurrRedoTimes(), 1);
            EXPECT_EQ(dm->GetPickCount(), 25);
        }
    // Not cancelled: the reports run to 100%, from the lines on through the curves made of them.
    CProgressCancel watch(2.0);
    RunHatch(fine(false));
    EXPECT_FALSE(watch.IsPressed());
    EXPECT_EQ(watch.GetLastShare(), 1.0);
    EXPECT_GE(watch.GetReports(), 1000);
    const auto* hatch = dynamic_cast<const CEntHatchGroup*>(TopLevel().back());
    ASSERT_TRUE(hatch && hatch->GetFillEntity());
    EXPECT_GE(hatch->GetFillEntity()->GetChildCnt(), 25 * 200);
    EXPECT_EQ(undo->GetCurrRedoTimes(), 0);
}
