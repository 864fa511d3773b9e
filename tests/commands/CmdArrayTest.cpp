#include "tests/commands/DrawViewTest.h"

#include "commands/CmdArray.h"
#include "commands/DlgArray.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/VarText.h"
#include "tests/support/SansText.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/UiScripts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLayout>

#include <climits>

namespace {

constexpr double EPS = 1e-9;

// A rectangle with serial numbers, standing in for the text kind with elements.
class CSerialRect : public CEntRect2d
{
public:
    ENTITY_COPY_IMPL(CSerialRect)
    CSerialRect(const Pt2d& a, const Pt2d& b) : CEntRect2d(a, b) {}
    int StepArraySerial(int nSteps, int nTotal) override
    {
        m_nSerial += nSteps * m_nIncrement;
        m_nIncrement *= nTotal;
        return 1;
    }
    int m_nSerial = 100;
    int m_nIncrement = 1;
};

class ArrayTest : public DrawViewTest
{
protected:
    CEntity* Rect(double x, double y, double w = 2, double h = 2, const char* name = "")
    {
        auto* e = new CEntRect2d(Pt2d(x, y), Pt2d(x + w, y + h));
        e->SetName(QString::fromLatin1(name));
        return AddPicked(e);
    }
    CCmdArray* Cmd() const { return dynamic_cast<CCmdArray*>(mgr->GetCmd("ARRAY")); }
    // Runs the command with a grid of nx by ny at offset pitches dx, dy through the dialog.
    void RunGrid(int nx, int ny, double dx, double dy)
    {
        ExpectModal<CDlgArray>([=](CDlgArray& d) {
            d.PressButton(CDlgArray::IDC_RECT);
            CDlgArrayRect& g = d.RectPage();
            g.SetDlgItemText(CDlgArrayRect::IDC_COUNTX, QString::number(nx));
            g.SetDlgItemText(CDlgArrayRect::IDC_COUNTY, QString::number(ny));
            g.SetDlgItemText(CDlgArrayRect::IDC_DISTX, QString::number(dx));
            g.SetDlgItemText(CDlgArrayRect::IDC_DISTY, QString::number(dy));
            g.PressButton(CDlgArrayRect::IDC_OFFSETDIST);
            d.PressButton(IDOK);
        });
        mgr->Run("ARRAY", 0);
    }
};

void ExpectNear(const Pt2d& got, const Pt2d& want)
{
    EXPECT_NEAR(got.x, want.x, EPS);
    EXPECT_NEAR(got.y, want.y, EPS);
}

} // namespace

TEST_F(ArrayTest, GridItemsRunInTheChosenOrder)
{
    struct Case
    {
        const char* name;
        bool columnFirst, zigzag;
        std::vector<Pt2d> cells;   // items 1 to 5 of a 3 by 2 grid
    };
    const Case cases[] = {
        {"X first", false, false, {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"X first, zigzag", false, true, {{1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"Y first, zigzag", true, true, {{0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}},
        {"Y first", true, false, {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 1; k <= 5; ++k)
            ExpectNear(CCmdArray::GridCell(k, 3, 2, c.columnFirst, c.zigzag), c.cells[size_t(k - 1)]);
    }
    EXPECT_EQ(CCmdArray::GridPitch(2, 10, ArraySettings::DIST_GAP), 12);
    EXPECT_EQ(CCmdArray::GridPitch(-2, 10, ArraySettings::DIST_GAP), -12);
    EXPECT_EQ(CCmdArray::GridPitch(-2, 10, ArraySettings::DIST_OFFSET), -2);
}

TEST_F(ArrayTest, GridCopiesTrailingDigitsAreRenumbered)
{
    struct Case { const char* name; int k; const char* want; };
    const Case cases[] = {
        {"Tag007", 1, "Tag8"},
        {"Tag007", 2, "Tag9"},
        {"Logo", 3, "Logo"},
        {"", 1, ""},
        {"42", 1, "43"},
        {"A99999999999999999999", 1, "A99999999999999999999"},
        {"A2147483647", 1, "A2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CCmdArray::RenumberName(QString::fromLatin1(c.name), c.k), QString::fromLatin1(c.want));
    }
}

TEST_F(ArrayTest, TypedCountsReadAsLeadingDigitsWithinBounds)
{
    const std::pair<const char*, int> cases[] = {
        {"12x", 12}, {"3.7", 3}, {"abc", 1}, {"", 1}, {"-4", 1}, {"5000", 1000}, {"1e30", 1000}};
    for (const auto& [text, want] : cases)
        EXPECT_EQ(CCmdArray::ReadCount(QString::fromLatin1(text)), want) << text;
}

TEST_F(ArrayTest, AGridAddsUnpickedRenumberedCopiesAsOneStep)
{
    CEntity* src = Rect(0, 0, 2, 2, "Tag007");
    const int steps = undo->GetCurrUndoTimes();
    RunGrid(3, 1, 5, 0);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
    const auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 3u);
    EXPECT_EQ(ents[0], src);
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(ents[size_t(k)]->GetBox().x1, 5.0 * k, EPS);
        EXPECT_FALSE(ents[size_t(k)]->IsPicked());
        EXPECT_EQ(ents[size_t(k)]->GetName(), QStringLiteral("Tag%1").arg(7 + k));
    }
    EXPECT_EQ(dm->GetPickCount(), 1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps + 1);
    EXPECT_EQ(undo->GetLastUndoName(), "Array object");
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{src});
}

TEST_F(ArrayTest, ACircleTurnsClockwiseCopiesAboutACentreBelowThePick)
{
    Rect(-1, -1, 2, 2, "Tag007");
    ExpectModal<CDlgArray>([](CDlgArray& d) {
        d.PressButton(CDlgArray::IDC_CIRCLE);
        CDlgArrayCircle& c = d.CirclePage();
        EXPECT_TRUE(c.IsWindowVisible());
        EXPECT_FALSE(d.RectPage().IsWindowVisible());
        c.SetDlgItemText(CDlgArrayCircle::IDC_COUNT, "4");
        c.SetDlgItemText(CDlgArrayCircle::IDC_ANGLESTEP, "90");
        c.SetDlgItemText(CDlgArrayCircle::IDC_STARTANGLE, "90");
        c.SetDlgItemText(CDlgArrayCircle::IDC_RADIUS, "10");
        d.PressButton(IDOK);
    });
    mgr->Run("ARRAY", 0);
    const auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 4u);
    // The centre is (0, -10): turned by -90, -180 and -270 degrees about it.
    const Pt2d want[] = {{10, -10}, {0, -20}, {-10, -10}};
    for (int k = 1; k < 4; ++k) {
        SCOPED_TRACE(k);
        ExpectNear(ents[size_t(k)]->GetBox().GetCenterPt(), want[k - 1]);
        EXPECT_EQ(ents[size_t(k)]->GetName(), "Tag007") << "circle copies keep the name";
    }
}

TEST_F(ArrayTest, SerialNumbersAdvanceByPositionAndIncrementsGrowByTheTotal)
{
    auto* src = new CSerialRect(Pt2d(0, 0), Pt2d(1, 1));
    AddPicked(src);
    ArraySettings s;
    s.nCountX = 4;
    s.nCountY = 1;
    s.nDistMode = ArraySettings::DIST_OFFSET;
    s.fDistX = 3;
    ASSERT_EQ(CCmdArray::ArrayPicked(dm, s), 3);
    auto ents = TopLevel();
    ASSERT_EQ(ents.size(), 4u);
    EXPECT_NE(ents[0], src) << "the source is replaced by a clone within the step";
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        auto* e = dynamic_cast<CSerialRect*>(ents[size_t(k)]);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->m_nSerial, 100 + k);
        EXPECT_EQ(e->m_nIncrement, 4);
    }
    ASSERT_EQ(undo->Undo(1), 1);
    EXPECT_EQ(TopLevel(), std::vector<CEntity*>{src});
    EXPECT_EQ(src->m_nIncrement, 1);
    EXPECT_TRUE(src->IsPicked());

    s.bNoSerialChange = 1;
    ASSERT_EQ(CCmdArray::ArrayPicked(dm, s), 3);
    ents = TopLevel();
    EXPECT_EQ(ents[0], src);
    for (CEntity* e : ents) {
        EXPECT_EQ(dynamic_cast<CSerialRect*>(e)->m_nSerial, 100);
        EXPECT_EQ(dynamic_cast<CSerialRect*>(e)->m_nIncrement, 1);
    }
}

// Modify > Array of 4 items of a serial text of every kind, alone or in a group, on a grid and
// round a circle: the items hold 1, 2, 3, 4 in the document's order, each stepping by 4.
TEST_F(ArrayTest, EverySerialTextOfAnArrayTakesItsOwnValueAndStepsOverTheWholeArray)
{
    // The serial text of an item and the increment of its number.
    const auto serialOf = [](CEntity* e, int& increment) -> CVarText* {
        for (CEntity* t : gf_GetVarTexts(e)) {
            if (auto* plain = dynamic_cast<CEntText*>(t))
                increment = plain->m_nSnIncrement;
            else if (auto* st = dynamic_cast<CEntSuperText*>(t))
                for (const auto& el : st->m_elements)
                    if (auto* sn = dynamic_cast<CTextElementSerialNo*>(el.get()))
                        increment = sn->m_nIncrement;
            return gf_GetVarText(t);
        }
        return nullptr;
    };
    struct Kind { const char* name; bool elements; bool grouped; };
    const Kind kinds[] = {
        {"plain text", false, false},
        {"text with a serial element", true, false},
        {"plain text in a group", false, true},
        {"text with a serial element in a group", true, true},
    };
    for (const Kind& kind : kinds) {
        for (const bool circle : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (circle ? ", circle" : ", grid"));
            dm->DestoryAll();
            CEntSuperText* text = SansText(QString());
            ASSERT_TRUE(text);
            CEntity* item = text;
            if (kind.elements) {
                text->m_bVarElements = 1;
                auto sn = std::make_unique<CTextElementSerialNo>();
                sn->m_strStart = sn->m_strCur = QStringLiteral("1");
                text->m_elements.push_back(std::move(sn));
            } else {
                auto* plain = new CEntText;
                plain->m_font = text->m_font;
                plain->m_bVarText = 1;
                plain->m_nVarKind = VARTEXT_SERIAL;
                plain->m_strSnStart = plain->m_strSnCur = QStringLiteral("1");
                plain->UpdateValue();
                delete text;
                item = text = plain;
            }
            text->RebuildAllStrCurve();
            text->UpdateBox(UPDATEBOX_TREE);
            if (kind.grouped) {
                auto* g = new CEntGroup;
                text->InsertToChildTail(g);
                g->UpdateBox(UPDATEBOX_TREE);
                item = g;
            }
            AddPicked(item);
            ExpectModal<CDlgArray>([circle](CDlgArray& d) {
                if (circle) {
                    d.PressButton(CDlgArray::IDC_CIRCLE);
                    d.CirclePage().SetDlgItemText(CDlgArrayCircle::IDC_COUNT, "4");
                } else {
                    d.PressButton(CDlgArray::IDC_RECT);
                    d.RectPage().SetDlgItemText(CDlgArrayRect::IDC_COUNTX, "4");
                    d.RectPage().SetDlgItemText(CDlgArrayRect::IDC_COUNTY, "1");
                }
                d.PressButton(IDOK);
            });
            mgr->Run("ARRAY", 0);
            const std::vector<CEntity*> items = TopLevel();
            ASSERT_EQ(items.size(), 4u);
            for (int k = 0; k < 4; ++k) {
                int increment = 0;
                const CVarText* v = serialOf(items[size_t(k)], increment);
                ASSERT_TRUE(v) << k;
                EXPECT_EQ(v->GetCurString(), QString::number(k + 1)) << k;
                EXPECT_EQ(increment, 4) << k;
            }
        }
    }
}

TEST_F(ArrayTest, TheDialogKeepsTheLastOkAndIgnoresCancel)
{
    Rect(0, 0);
    ExpectModal<CDlgArray>([](CDlgArray& d) {
        d.PressButton(CDlgArray::IDC_CIRCLE);
        d.CirclePage().SetDlgItemText(CDlgArrayCircle::IDC_COUNT, "5");
        d.CirclePage().SetDlgItemText(CDlgArrayCircle::IDC_RADIUS, "0.001");
        d.RectPage().SetDlgItemText(CDlgArrayRect::IDC_COUNTX, "5000");
        d.PressButton(CDlgArray::IDC_NOSERIAL);
        d.PressButton(IDOK);
    });
    mgr->Run("ARRAY", 0);
    const ArraySettings& s = Cmd()->Settings();
    EXPECT_EQ(s.nArrayType, ArraySettings::TYPE_CIRCLE);
    EXPECT_EQ(s.nItemCount, 5);
    EXPECT_EQ(s.dRadius, CDlgArrayCircle::MIN_RADIUS);
    EXPECT_EQ(s.nCountX, 1000) << "the hidden page is saved too, clamped";
    EXPECT_EQ(s.bNoSerialChange, 1);

    ExpectModal<CDlgArray>([](CDlgArray& d) {
        EXPECT_EQ(d.GetCheck(CDlgArray::IDC_CIRCLE), BST_CHECKED);
        EXPECT_EQ(d.GetCheck(CDlgArray::IDC_NOSERIAL), BST_CHECKED);
        EXPECT_EQ(d.CirclePage().GetDlgItemText(CDlgArrayCircle::IDC_COUNT), "5");
        d.CirclePage().SetDlgItemText(CDlgArrayCircle::IDC_COUNT, "9");
        d.PressButton(CDlgArray::IDC_RECT);
        d.PressButton(IDCANCEL);
    });
    const size_t before = TopLevel().size();
    const int steps = undo->GetCurrUndoTimes();
    mgr->Run("ARRAY", 0);
    EXPECT_EQ(Cmd()->Settings().nItemCount, 5);
    EXPECT_EQ(Cmd()->Settings().nArrayType, ArraySettings::TYPE_CIRCLE);
    EXPECT_EQ(TopLevel().size(), before);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}

// The type box keeps its own height on either page, whichever the dialog opened with.
TEST_F(ArrayTest, TheTypeBoxKeepsItsNaturalHeightOnBothPages)
{
    Rect(0, 0);
    const auto natural = [](CDlgArray& d) {
        QCoreApplication::processEvents();
        d.layout()->activate();
        const QGroupBox* box = d.GetDlgItem<QGroupBox>(CDlgArray::IDC_TYPEGROUP);
        EXPECT_EQ(box->height(), box->sizeHint().height());
        const QWidget* page = d.GetCheck(CDlgArray::IDC_CIRCLE) ? static_cast<QWidget*>(&d.CirclePage())
                                                               : static_cast<QWidget*>(&d.RectPage());
        EXPECT_EQ(page->height(), page->sizeHint().height());
    };
    for (const int first : {CDlgArray::IDC_RECT, CDlgArray::IDC_CIRCLE}) {
        SCOPED_TRACE(first);
        ExpectModal<CDlgArray>([&](CDlgArray& d) {
            natural(d);
            d.PressButton(first == CDlgArray::IDC_RECT ? CDlgArray::IDC_CIRCLE : CDlgArray::IDC_RECT);
            natural(d);
            d.PressButton(first);
            natural(d);
            // Kept for the next run, which opens on it.
            d.PressButton(CDlgArray::IDC_CIRCLE);
            d.PressButton(IDOK);
        });
        mgr->Run("ARRAY", 0);
        ExpectUiScriptsUsed();
    }
}

TEST_F(ArrayTest, ArrowsStepFromTheLastSetValueWithinTheirBounds)
{
    Rect(0, 0);
    ExpectModal<CDlgArray>([](CDlgArray& d) {
        CDlgArrayRect& g = d.RectPage();
        g.SetDlgItemText(CDlgArrayRect::IDC_COUNTX, "7");
        g.GetDlgItem<CUpDownEdit>(CDlgArrayRect::IDC_COUNTX)->StepBy(1);
        EXPECT_EQ(g.GetDlgItemText(CDlgArrayRect::IDC_COUNTX), "3") << "from the count shown before typing";
        g.GetDlgItem<CUpDownEdit>(CDlgArrayRect::IDC_DISTY)->StepBy(-1);
        EXPECT_EQ(g.GetDlgItemText(CDlgArrayRect::IDC_DISTY), "0.00");
        CDlgArrayCircle& c = d.CirclePage();
        c.GetDlgItem<CUpDownEdit>(CDlgArrayCircle::IDC_COUNT)->StepBy(-1);
        c.GetDlgItem<CUpDownEdit>(CDlgArrayCircle::IDC_COUNT)->StepBy(-1);
        EXPECT_EQ(c.m_nItemCount, 1) << "not below 1";
        c.m_dRadius = 1.5;
        c.GetDlgItem<CUpDownEdit>(CDlgArrayCircle::IDC_RADIUS)->StepBy(-1);
        EXPECT_EQ(c.GetDlgItemText(CDlgArrayCircle::IDC_RADIUS), "1.500") << "lowered only from 2";
        c.GetDlgItem<CUpDownEdit>(CDlgArrayCircle::IDC_ANGLESTEP)->StepBy(1);
        EXPECT_EQ(c.GetDlgItemText(CDlgArrayCircle::IDC_ANGLESTEP), "40.00");
        d.PressButton(IDCANCEL);
    });
    mgr->Run("ARRAY", 0);
}

TEST_F(ArrayTest, OneItemMakesNoStepAndTheCommandNeedsAPickOutsideAChange)
{
    EXPECT_FALSE(mgr->IsEnable("ARRAY", 0));
    Rect(0, 0);
    EXPECT_TRUE(mgr->IsEnable("ARRAY", 0));
    const int steps = undo->GetCurrUndoTimes();
    RunGrid(1, 1, 5, 5);
    EXPECT_EQ(TopLevel().size(), 1u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_EQ(mgr->GetCurCmdName(), "PICK");
}
