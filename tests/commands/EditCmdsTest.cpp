#include "tests/commands/EditViewTest.h"
#include "tests/support/FilledSquare.h"

#include "commands/DlgToDashed.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "tests/support/SansText.h"
#include "commands/CmdHatch.h"
#include "core/DlgHatch.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/ProgressCancel.h"
#include "tests/support/UiScripts.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <numbers>
#include <map>

namespace {

// An imported vector file as the commands see it: a container of type 80.
class TestVectorFile : public CEntity
{
public:
    TestVectorFile() = default;
    TestVectorFile(const TestVectorFile&) = default;
    TestVectorFile& operator=(const TestVectorFile&) = default;
    int GetType() const override { return ENT_VECTORFILE; }
    ENTITY_COPY_IMPL(TestVectorFile)
};

// A container holding new straight curves named by the letters, with the pens.
template <class C>
C* Holding(C* c, const char* names, std::vector<int> pens = {})
{
    for (int i = 0; names[i]; ++i) {
        auto* k = new CEntCurve2d(Pt2d(i, 0), Pt2d(i, 1));
        k->SetName(QString(QChar(names[i])));
        k->SetPen(i < int(pens.size()) ? pens[size_t(i)] : 0);
        k->InsertToChildTail(c);
    }
    c->UpdateBox(UPDATEBOX_TREE);
    return c;
}

} // namespace

TEST_F(EditViewTest, OrderMovesThePicksTogetherWithoutEverPlacingOneBesideItself)
{
    struct Case { const char* name; const char* picks; int sub; const char* want; };
    const Case cases[] = {
        {"previous", "CD", 0, "ACDBE"},
        {"previous with the first pick already first", "AC", 0, "ACBDE"},
        {"previous past a picked neighbour", "CB", 0, "CBADE"},
        {"next", "BC", 1, "ADBCE"},
        {"next when the first pick follows the last", "CB", 1, "ADCBE"},
        {"top", "CE", 3, "CEABD"},
        {"top with the first pick already first", "AC", 3, "ACBDE"},
        {"bottom", "BD", 4, "ACEBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        std::map<char, CEntity*> ents;
        for (const char* n = "ABCDE"; *n; ++n)
            ents[*n] = Line(std::string(1, *n).c_str(), Pt2d(0, 0), Pt2d(1, 1));
        std::vector<CEntity*> picks;
        for (const char* n = c.picks; *n; ++n)
            picks.push_back(ents[*n]);
        PickOnly(picks);
        RunAndCheckUndo("ORDER", c.sub);
        EXPECT_EQ(Names(dm), c.want);
        EXPECT_EQ(dm->GetPickList(), picks);
    }
}

TEST_F(EditViewTest, OrderRefusesPicksOfDifferentParents)
{
    CEntity* a = Line("A", Pt2d(0, 0), Pt2d(1, 1));
    auto* g = Holding(new CEntGroup(QStringLiteral("G")), "xy");
    Add(g);
    PickOnly({g->GetChildTail(), a});
    const int steps = undo->GetCurrUndoTimes();
    mgr->Run("ORDER", 3);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(Names(dm), "AG");
    EXPECT_EQ(Names(g), "xy");
}

TEST_F(EditViewTest, GroupTakesThePicksInDocumentOrderAtTheFirstsPlace)
{
    struct Case { const char* name; std::vector<int> pens; int wantPen; };
    const Case cases[] = {{"three pens", {1, 2, 3}, 7}, {"one pen", {4, 4, 4}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        Line("A", Pt2d(0, 0), Pt2d(1, 1));
        CEntity* b = Line("B", Pt2d(0, 0), Pt2d(1, 1), c.pens[0]);
        Line("C", Pt2d(0, 0), Pt2d(1, 1));
        CEntity* d = Line("D", Pt2d(0, 0), Pt2d(1, 1), c.pens[1]);
        CEntity* e = Line("E", Pt2d(0, 0), Pt2d(1, 1), c.pens[2]);
        PickOnly({e, b, d});
        RunAndCheckUndo("GROUP", 0);
        EXPECT_EQ(Names(dm), "A?C");
        CEntity* g = dm->GetChildHead()->GetNext();
        EXPECT_EQ(g->GetType(), ENT_GROUP);
        EXPECT_EQ(Names(g), "BDE");
        EXPECT_EQ(g->GetPen(), c.wantPen);
        EXPECT_EQ(dm->GetPickList(), std::vector<CEntity*>{g});
    }
}

TEST_F(EditViewTest, UngroupRules)
{
    struct Case
    {
        const char* name;
        std::function<CEntity*()> make;
        const char* wantTop;    // names at the top level after the command
        int wantPicks;
        std::function<void(CFennix*)> check;
    };
    const Case cases[] = {
        {"nested single groups unwrap to the bottom",
         [] {
             auto* outer = new CEntGroup(QStringLiteral("O"));
             auto* mid = new CEntGroup(QStringLiteral("M"));
             Holding(new CEntGroup(QStringLiteral("I")), "abc")->InsertToChildTail(mid);
             mid->InsertToChildTail(outer);
             return outer;
         },
         "abcZ", 3, nullptr},
        {"vector file split by pen",
         [] { return Holding(new TestVectorFile, "abcd", {3, 5, 3, 7}); }, "Pen3Pen5Pen7Z", 3,
         [](CFennix* doc) {
             CEntity* pen3 = doc->GetChildHead();
             EXPECT_EQ(Names(pen3), "ac");
             EXPECT_EQ(pen3->GetPen(), 3);
         }},
        {"vector file of groups gives its groups unopened",
         [] {
             auto* v = new TestVectorFile;
             Holding(new CEntGroup(QStringLiteral("G")), "ab")->InsertToChildTail(v);
             Holding(new CEntGroup(QStringLiteral("H")), "c")->InsertToChildTail(v);
             return v;
         },
         "GHZ", 2, nullptr},
        {"hatch group gives its contours",
         [] { return Holding(new CEntHatchGroup, "ab"); }, "abZ", 2, nullptr},
        {"hatch group leaves an unpicked copy of its hatch lines before its contours",
         [] { return HatchedSquare("r"); }, "?rZ", 1,
         [](CFennix* doc) {
             CEntity* lines = doc->GetChildHead();
             ASSERT_EQ(lines->GetType(), ENT_GROUP);
             EXPECT_FALSE(lines->IsPicked());
             EXPECT_EQ(lines->GetChildCnt(), 10);
             for (CEntity* k = lines->GetChildHead(); k; k = k->GetNext())
                 EXPECT_EQ(k->GetPen(), 5);
             EXPECT_TRUE(lines->GetNext()->IsPicked());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* container = Add(c.make());
        CEntity* z = Line("Z", Pt2d(0, 0), Pt2d(1, 1));
        PickOnly({container});
        ASSERT_TRUE(mgr->IsEnable("UNGROUP", 0));
        RunAndCheckUndo("UNGROUP", 0);
        EXPECT_EQ(Names(dm), c.wantTop);
        EXPECT_EQ(dm->GetPickCount(), c.wantPicks);
        EXPECT_FALSE(z->IsPicked());
        if (c.check)
            c.check(dm);
    }
}

// UnGroup of an imported file whose paint the drawn rule does not fill alike (a white bar over a
// black disc, reaching out of it) says that its colours are dropped and what is marked
// instead; a file of plain black shapes says nothing.
namespace {

const char* const kBarOverDisc = R"(<circle cx="15" cy="15" r="10"/><rect x="2" y="13" width="26" height="4" fill="#fff"/>)";

// A 30 mm square SVG of the body, written as logo.svg in the work directory and imported; null
// when that fails.
std::unique_ptr<CEntVectorFile> ImportedLogo(const TestWorkDir& dir, const char* body)
{
    const QByteArray head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="30mm" viewBox="0 0 30 30">)";
    auto file = std::make_unique<CEntVectorFile>();
    if (!dir.writeFile(QStringLiteral("logo.svg"), head + body + "</svg>") || file->ImportFile(dir.filePath(QStringLiteral("logo.svg"))) != 1)
        return nullptr;
    return file;
}

} // namespace

TEST_F(EditViewTest, UngroupOfAPaintedFileSaysItsColoursAreDropped)
{
    const struct
    {
        const char* name;
        const char* body;
        bool told;
    } cases[] = {
        {"a white bar over a black disc", kBarOverDisc, true},
        {"black shapes", R"(<circle cx="8" cy="8" r="5"/><rect x="16" y="16" width="10" height="10"/>)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        std::unique_ptr<CEntVectorFile> file = ImportedLogo(workDir, c.body);
        ASSERT_TRUE(file);
        PickOnly({Add(file.release())});
        const int before = int(BoxTexts().size());
        ASSERT_TRUE(mgr->Run("UNGROUP", 0));
        const QStringList said = BoxTexts().mid(before);
        ASSERT_EQ(said.size(), c.told ? 1 : 0) << said.join('|').toStdString();
        if (c.told) {
            EXPECT_TRUE(said[0].contains("logo.svg") && said[0].contains("colours")) << said[0].toStdString();
            // The picture is the disc less the 2 (2 sqrt(96) + 100 asin(0.2)) mm2 the bar covers of it; filled as
            // drawn the bar reaches out of the disc and adds all of its 104 mm2.
            const double in = 2 * (2 * std::sqrt(96.0) + 100 * std::asin(0.2)), picture = std::numbers::pi * 100 - in;
            const QRegularExpression share(QStringLiteral("(\\d+\\.\\d)%"));
            std::vector<double> shares;
            for (auto m = share.globalMatch(said[0]); m.hasNext();)
                shares.push_back(m.next().captured(1).toDouble());
            ASSERT_EQ(shares.size(), 2u) << said[0].toStdString();
            EXPECT_NEAR(shares[0], 100 * 104 / picture, 0.3);
            EXPECT_NEAR(shares[1], 0.0, 0.1);
        }
        EXPECT_EQ(dm->GetChildCnt(), 2);
    }
}

// Comparing a painted file's picture with its curves filled as drawn shows UnGroup's progress
// window; Cancel there leaves the file whole and picked, says nothing and adds no undo step.
TEST_F(EditViewTest, CancelWhileUngroupComparesAPaintedFileChangesNothing)
{
    std::unique_ptr<CEntVectorFile> made = ImportedLogo(workDir, kBarOverDisc);
    ASSERT_TRUE(made);
    CEntVectorFile* file = made.get();
    PickOnly({Add(made.release())});
    const int steps = undo->GetCurrUndoTimes();
    const int said = int(BoxTexts().size());
    {
        CProgressCancel cancel;
        mgr->Run("UNGROUP", 0);
        EXPECT_EQ(cancel.GetLabel(), QStringLiteral("Comparing the pictures with their curves filled as drawn ..."));
    }
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(int(BoxTexts().size()), said);
    ASSERT_EQ(dm->GetChildCnt(), 1);
    EXPECT_EQ(dm->GetChildHead(), file);
    EXPECT_EQ(file->GetChildCnt(), 2);
    EXPECT_EQ(dm->GetPickCount(), 1);
}

TEST_F(EditViewTest, UngroupSplitsMoreThanAThousandChildrenIntoAboutTenGroups)
{
    struct Case { int children; int wantTop; std::vector<int> sizes; };
    const Case cases[] = {
        {1000, 1000, {}},
        {1001, 10, {101, 101, 101, 101, 101, 101, 101, 101, 101, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        dm->DestoryAll();
        auto* g = new CEntGroup;
        g->SetPen(9);
        for (int i = 0; i < c.children; ++i)
            (new CEntCurve2d(Pt2d(i, 0), Pt2d(i, 1)))->InsertToChildTail(g);
        g->UpdateBox(UPDATEBOX_TREE);
        Add(g, true);
        RunAndCheckUndo("UNGROUP", 0);
        const auto top = TopLevel();
        ASSERT_EQ(int(top.size()), c.wantTop);
        EXPECT_EQ(dm->GetPickCount(), c.wantTop);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(top[i]->GetType(), ENT_GROUP);
            EXPECT_EQ(top[i]->GetChildCnt(), c.sizes[i]);
            EXPECT_EQ(top[i]->GetPen(), 9);
        }
    }
}

TEST_F(EditViewTest, UncombineDissolvesOnlyTheCombines)
{
    CEntity* combine = Add(Named(Holding(new CEntCombine, "ab"), "C"));
    CEntity* rect = Add(Named(new CEntRect2d(Pt2d(0, 0), Pt2d(2, 2)), "R"));
    PickOnly({combine, rect});
    RunAndCheckUndo("UNCOMBINE", 0);
    EXPECT_EQ(Names(dm), "abR");
    EXPECT_EQ(dm->GetPickCount(), 3);
    EXPECT_EQ(rect->GetType(), ENT_RECT);
}

TEST_F(EditViewTest, ToCurveMakesShapesPlainCurvesInTheirPlace)
{
    CEntity* rect = Add(Named(new CEntRect2d(Pt2d(0, 0), Pt2d(4, 2)), "R", 5));
    CEntity* curve = Line("L", Pt2d(0, 0), Pt2d(3, 0));
    auto* hatch = Holding(new CEntHatchGroup, "");
    (new CEntRect2d(Pt2d(0, 0), Pt2d(1, 1)))->InsertToChildTail(hatch);
    hatch->UpdateBox(UPDATEBOX_TREE);
    Add(hatch);
    PickOnly({rect, curve, hatch});
    RunAndCheckUndo("TOCURVE", 0);
    EXPECT_EQ(undo->GetLastUndoName(), "To Curve");
    const auto top = TopLevel();
    ASSERT_EQ(top.size(), 3u);
    auto* made = dynamic_cast<CEntCurve2d*>(top[0]);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPen(), 5);
    EXPECT_TRUE(made->m_chain.IsClosed());
    EXPECT_NEAR(made->m_chain.GetLength(), 12.0, 1e-9);
    EXPECT_EQ(top[1], curve);
    EXPECT_EQ(top[2], hatch);
    EXPECT_EQ(hatch->GetChildHead()->GetType(), ENT_CURVE);
    EXPECT_EQ(dm->GetPickList(), (std::vector<CEntity*>{made, curve, hatch}));
}

TEST_F(EditViewTest, ToDashedCutsDashesFromTheStartAndDropsAShortLastDash)
{
    struct Case { const char* name; const char* dash; const char* gap; double length; std::vector<double> starts; };
    const Case cases[] = {
        {"quarters", "0.25", "0.25", 1.0, {0.0, 0.5}},
        {"a gap below the minimum", "0.3", "0.001", 0.65, {0.0, 0.31}},
        {"a dash below the minimum", "0.001", "0.5", 1.2, {0.0, 0.51, 1.02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        CEntity* line = Line("L", Pt2d(0, 0), Pt2d(c.length, 0), 6);
        PickOnly({line});
        ExpectModal<CDlgToDashed>([&](CDlgToDashed& d) {
            d.SetDlgItemText(CDlgToDashed::IDC_DASH, c.dash);
            d.SetDlgItemText(CDlgToDashed::IDC_GAP, c.gap);
            d.PressButton(IDOK);
        });
        RunAndCheckUndo("TOCURVE", 1);
        EXPECT_EQ(undo->GetLastUndoName(), "To Dashed");
        CEntity* g = dm->GetChildHead();
        ASSERT_EQ(g->GetType(), ENT_GROUP);
        EXPECT_EQ(g->GetPen(), 6);
        ASSERT_EQ(g->GetChildCnt(), int(c.starts.size()));
        size_t i = 0;
        for (CEntity* k = g->GetChildHead(); k; k = k->GetNext(), ++i) {
            const CSectChain* ch = k->GetSectChain();
            EXPECT_FALSE(ch->IsClosed());
            EXPECT_NEAR(ch->GetStart().x, c.starts[i], 1e-9);
            EXPECT_NEAR(ch->GetLength(), std::max(std::atof(c.dash), 0.01), 1e-9);
        }
    }
}

// To Dashed dashes what a hatch or a spiral marks, its fill lines included; what the container
// did not mark (a spiral's outline) is still not marked. A hatch stays a hatch that keeps the
// lengths: filled again from its outlines, it marks dashes again.
// A hatch or a spiral stays itself with its settings (type and parameters), its fill lines
// marked as dashes; the dashes last through a fill made again and a save.
TEST_F(EditViewTest, ToDashedDashesTheFillLinesOfHatchesAndSpirals)
{
    // Length marked by pen, and whether every curve is a dash no longer than max.
    auto marked = [](const CEntity* root, double max, bool& dashes) {
        std::map<int, double> byPen;
        dashes = true;
        for (const CEntity* e = root->GetChildHead(); e; e = e->GetNext()) {
            std::vector<MarkCurve> curves;
            e->GetMarkCurves(curves);
            for (const MarkCurve& c : curves) {
                byPen[c.m_nPen] += c.m_pChain->GetLength();
                dashes = dashes && !c.m_pChain->IsClosed() && c.m_pChain->GetLength() <= max + 1e-9;
            }
        }
        return byPen;
    };
    const auto inGroup = [](CEntity* e) {
        auto* g = new CEntGroup;
        e->InsertToChildTail(g);
        g->UpdateBox(UPDATEBOX_TREE);
        return static_cast<CEntity*>(g);
    };
    // The parameters that say how a container fills, as written.
    const auto settings = [](const CEntFillGroup* f) {
        CRecordWriter w;
        f->WriteOwn(w);
        return w.GetData();
    };
    struct Case { const char* name; std::function<CEntity*()> make; std::vector<int> pens; int type; };
    const Case cases[] = {
        {"hatch", [] { return HatchedSquare(); }, {1, 5}, ENT_HATCH},
        {"hatch in a group", [&] { return inGroup(HatchedSquare()); }, {1, 5}, ENT_HATCH},
        {"spiral", [] { return SpiralSquare(); }, {4}, ENT_SPIRAL},
        {"spiral in a group", [&] { return inGroup(SpiralSquare()); }, {4}, ENT_SPIRAL},
    };
    const auto fillOf = [](CEntity* top) {
        return dynamic_cast<CEntFillGroup*>(top->GetType() == ENT_GROUP ? top->GetChildHead() : top);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        Add(c.make(), true);
        bool dashes = false;
        const std::map<int, double> before = marked(dm, 0.0, dashes);
        const QByteArray asked = settings(fillOf(dm->GetChildHead()));
        ExpectModal<CDlgToDashed>([](CDlgToDashed& d) {
            d.SetDlgItemText(CDlgToDashed::IDC_DASH, "0.25");
            d.SetDlgItemText(CDlgToDashed::IDC_GAP, "0.25");
            d.PressButton(IDOK);
        });
        RunAndCheckUndo("TOCURVE", 1);
        CEntFillGroup* fill = fillOf(dm->GetChildHead());
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->GetType(), c.type);
        EXPECT_EQ(fill->m_dFillDashLen, 0.25);
        EXPECT_EQ(fill->m_dFillGapLen, 0.25);
        for (const char* when : {"converted", "filled again", "written and read back"}) {
            SCOPED_TRACE(when);
            std::unique_ptr<CEntity> back;
            const CEntity* root = dm;
            if (when[0] == 'f') {
                fill->ReFill();
            } else if (when[0] == 'w') {
                CRecordWriter w;
                ASSERT_TRUE(dm->GetChildHead()->Write(w));
                CRecordReader r(w.GetData());
                auto* holder = new CEntGroup;
                back.reset(holder);
                CEntity* read = gf_ReadEntity(r);
                ASSERT_TRUE(read);
                read->InsertToChildTail(holder);
                holder->UpdateBox(UPDATEBOX_TREE);
                root = holder;
            }
            const CEntFillGroup* f = fillOf(root->GetChildHead());
            ASSERT_TRUE(f);
            EXPECT_EQ(f->GetType(), c.type);
            EXPECT_EQ(settings(f).left(asked.size()), asked);
            const std::map<int, double> after = marked(root, 0.25, dashes);
            EXPECT_TRUE(dashes);
            std::vector<int> pens;
            for (const auto& [pen, length] : after) {
                pens.push_back(pen);
                ASSERT_TRUE(before.count(pen)) << pen;
                EXPECT_NEAR(length, before.at(pen) / 2, before.at(pen) * 0.1) << pen;
            }
            EXPECT_EQ(pens, c.pens);
        }
    }
}

// To Dashed on a hatched text: the text keeps its hatch, whose fill lines are now dashes, and
// they last through the next layout and a save; the hatch command still finds the hatch.
TEST_F(EditViewTest, ToDashedKeepsATextsHatchWithDashedFillLines)
{
    CEntSuperText* text = SansText(QStringLiteral("HI"));
    ASSERT_TRUE(text);
    auto hatch = std::make_unique<CEntHatchGroup>();
    hatch->m_nMarkContour = 0;
    hatch->m_hatchParam[0].m_bEnable = 1;
    hatch->m_hatchParam[0].m_nPen = 3;
    hatch->m_hatchParam[0].m_dLineDist = 0.5;
    text->AttachHatch(std::move(hatch));
    ASSERT_EQ(text->RebuildAllStrCurve(), 2);
    Add(text, true);
    // The fill's length, and whether every fill curve is an open dash no longer than max.
    auto fillOf = [](const CEntSuperText* t, double max, bool& dashes) {
        double length = 0.0;
        dashes = true;
        const CEntHatchGroup* h = t ? t->GetHatch() : nullptr;
        const CEntity* fill = h ? h->GetFillEntity() : nullptr;
        for (const CEntity* c = fill ? fill->GetChildHead() : nullptr; c; c = c->GetNext()) {
            const CSectChain* chain = c->GetSectChain();
            length += chain->GetLength();
            dashes = dashes && !chain->IsClosed() && chain->GetLength() <= max + 1e-9 && c->GetPen() == 3;
        }
        return length;
    };
    bool dashes = false;
    const double solid = fillOf(text, 1e9, dashes);
    ASSERT_GT(solid, 10.0);

    ExpectModal<CDlgToDashed>([](CDlgToDashed& d) {
        d.SetDlgItemText(CDlgToDashed::IDC_DASH, "0.25");
        d.SetDlgItemText(CDlgToDashed::IDC_GAP, "0.25");
        d.PressButton(IDOK);
    });
    RunAndCheckUndo("TOCURVE", 1);
    ASSERT_EQ(TopLevel().size(), 1u);
    auto* t = dynamic_cast<CEntSuperText*>(TopLevel()[0]);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->GetHatch()) << "the text keeps a hatch";
    EXPECT_NEAR(fillOf(t, 0.25, dashes), solid / 2, solid * 0.1);
    EXPECT_TRUE(dashes);

    SCOPED_TRACE("the next layout");
    ASSERT_GT(t->RebuildAllStrCurve(), 0);
    ASSERT_TRUE(t->GetHatch());
    EXPECT_NEAR(fillOf(t, 0.25, dashes), solid / 2, solid * 0.1);
    EXPECT_TRUE(dashes);

    SCOPED_TRACE("written and read back");
    CRecordWriter w;
    ASSERT_TRUE(t->Write(w));
    CRecordReader r(w.GetData());
    std::unique_ptr<CEntity> back(gf_ReadEntity(r));
    ASSERT_TRUE(back);
    back->UpdateBox(UPDATEBOX_TREE);
    EXPECT_NEAR(fillOf(dynamic_cast<CEntSuperText*>(back.get()), 0.25, dashes), solid / 2, solid * 0.1);
    EXPECT_TRUE(dashes);

    SCOPED_TRACE("Delete Hatch");
    ExpectModal<CDlgHatch>([](CDlgHatch& d) { d.PressButton(CDlgHatch::IDC_DELHATCH); });
    mgr->Run("HATCH", 0);
    t = dynamic_cast<CEntSuperText*>(TopLevel()[0]);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->GetHatch());
    EXPECT_EQ(undo->GetLastUndoName(), "Delete Hatch");
}

TEST_F(EditViewTest, ToDashedCancelChangesNothingAndKeepsTheLengths)
{
    CEntity* line = Line("L", Pt2d(0, 0), Pt2d(1, 0));
    PickOnly({line});
    QString shown;
    ExpectModal<CDlgToDashed>([&](CDlgToDashed& d) {
        shown = d.GetDlgItemText(CDlgToDashed::IDC_DASH) + "/" + d.GetDlgItemText(CDlgToDashed::IDC_GAP);
        d.PressButton(IDCANCEL);
    });
    const int steps = undo->GetCurrUndoTimes();
    mgr->Run("TOCURVE", 1);
    EXPECT_EQ(shown, "0.20/0.20");
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(dm->GetChildHead(), line);
}

// The lengths first offered are 0.2 mm in either unit.
TEST_F(EditViewTest, ToDashedFirstOffersAFifthOfAMillimetreInEitherUnit)
{
    cfg.m_nUnitType = 1;
    PickOnly({Line("L", Pt2d(0, 0), Pt2d(1, 0))});
    double dash = 0.0, gap = 0.0;
    ExpectModal<CDlgToDashed>([&](CDlgToDashed& d) {
        dash = d.m_dDashLen;
        gap = d.m_dGapLen;
        d.PressButton(IDCANCEL);
    });
    mgr->Run("TOCURVE", 1);
    EXPECT_NEAR(dash * 25.4, 0.2, 1e-12);
    EXPECT_NEAR(gap * 25.4, 0.2, 1e-12);
}

TEST_F(EditViewTest, ToCurveFlattensAVectorFileIntoOneCombineOfCurves)
{
    auto* file = new TestVectorFile;
    file->SetPen(3);
    (new CEntRect2d(Pt2d(0, 0), Pt2d(2, 1)))->InsertToChildTail(file);
    auto* inner = Holding(new CEntGroup, "ab");
    inner->InsertToChildTail(file);
    file->UpdateBox(UPDATEBOX_TREE);
    Add(file, true);
    RunAndCheckUndo("TOCURVE", 0);
    CEntity* combine = dm->GetChildHead();
    ASSERT_EQ(combine->GetType(), ENT_COMBINE);
    EXPECT_EQ(combine->GetPen(), 3);
    ASSERT_EQ(combine->GetChildCnt(), 3) << "the rectangle's outline and the group's two curves";
    for (CEntity* k = combine->GetChildHead(); k; k = k->GetNext())
        EXPECT_EQ(k->GetType(), ENT_CURVE);
    EXPECT_TRUE(combine->GetChildHead()->GetSectChain()->IsClosed());
    EXPECT_EQ(dm->GetPickList(), std::vector<CEntity*>{combine});
}

TEST_F(EditViewTest, ToCurveTakesTheFillsOfHatchesAndSpiralsAndThePointsOfAVectorFile)
{
    auto* file = new TestVectorFile;
    HatchedSquare()->InsertToChildTail(file);
    SpiralSquare()->InsertToChildTail(file);
    auto* points = new CEntPoint2d;
    points->SetPen(8);
    points->AddPt(Pt2d(1, 1));
    points->AddPt(Pt2d(2, 1));
    points->InsertToChildTail(file);
    file->UpdateBox(UPDATEBOX_TREE);
    Add(file, true);
    RunAndCheckUndo("TOCURVE", 0);
    CEntity* combine = dm->GetChildHead();
    ASSERT_EQ(combine->GetType(), ENT_COMBINE);
    std::vector<int> pens;
    for (CEntity* k = combine->GetChildHead(); k; k = k->GetNext()) {
        EXPECT_EQ(k->GetType(), ENT_CURVE);
        pens.push_back(k->GetPen());
    }
    // The hatch lines before the hatch's outline, the spiral's ring without its outline, the
    // points last.
    std::vector<int> want(10, 5);
    want.insert(want.end(), {1, 4, 8});
    EXPECT_EQ(pens, want);
}

TEST_F(EditViewTest, ToCurveLeavesAHatchWithItsFillAndConvertsItsOutlines)
{
    CEntHatchGroup* hatch = HatchedSquare();
    Add(hatch, true);
    RunAndCheckUndo("TOCURVE", 0);
    EXPECT_EQ(dm->GetChildHead(), hatch);
    EXPECT_EQ(hatch->GetChildHead()->GetType(), ENT_CURVE);
    ASSERT_TRUE(hatch->GetFillEntity());
    EXPECT_EQ(hatch->GetFillEntity()->GetChildCnt(), 10);
}
