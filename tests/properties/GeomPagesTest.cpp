#include "properties/DlgPropCircle.h"
#include "properties/DlgPropEllipse.h"
#include "properties/DlgPropPolygon.h"
#include "properties/DlgPropRect.h"

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/ui/UpDownEdit.h"
#include "tests/support/TolvexTest.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

constexpr double TURN = 2.0 * std::numbers::pi;

class RecordingHost : public CPropPageHost
{
public:
    void OnPageModified(int code) override { codes.push_back(code); }
    void OnPageApplyCommand() override { ++applyCommands; }
    bool Got(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

    std::vector<int> codes;
    int applyCommands = 0;
};

// A data manager with undo, the pages created on a plain widget, each with a recording host
// and registered as an entity window as the panel would forward to it.
class GeomPagesTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        undo.ModifyMaxUndoTimes(20);
        gf_SetFennix(&doc);
    }
    void TearDown() override
    {
        gf_RemoveAllEntityWnd();
        gf_SetFennix(nullptr);
        TolvexTest::TearDown();
    }

    void Open(CPropPage& page)
    {
        ASSERT_TRUE(page.Create(&parent, true));
        page.SetNotifyWnd(&host);
        gf_AddEntityWnd(&page);
    }
    template <class E>
    E* Add(E* e)
    {
        doc.BeginUndo("add");
        e->UD_AddToChildTail(&doc);
        doc.EndUndo();
        return e;
    }
    void Pick(std::initializer_list<CEntity*> ents)
    {
        doc.BeginPick();
        doc.ResetPickParam();
        for (CEntity* e : ents)
            doc.PickEntity(e, 1);
        doc.EndPick();
    }
    // The panel's side of an apply: one undo step around the page's apply.
    CEntity* Apply(CPropPage& page, CEntity* e)
    {
        doc.BeginUndo("Modify");
        CEntity* r = page.ApplyToEntity(e);
        doc.EndUndo();
        return r;
    }
    static void LeaveEdit(CPropPage& page, int id)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(page.GetDlgItem(id), &out);
    }

    QWidget parent;
    CFennix doc;
    CUndoMgr undo{&doc};
    RecordingHost host;
};

double Round(const CEntity* e, int corner)
{
    return static_cast<const CEntRect2d*>(e)->m_dRound[corner];
}

} // namespace

TEST_F(GeomPagesTest, AllRoundMovesEveryCornerByTheTypedChangeWithinTheLimits)
{
    struct Case
    {
        const char* name;
        bool allRound;
        double ll, lr, ur, ul;   // after typing 150 into the upper left corner that held 90
    };
    const Case cases[] = {
        {"all round", true, 80, 100, 60, 100},
        {"one corner", false, 20, 50, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(20, 10)));
        rect->m_dRound[CEntRect2d::CORNER_LL] = 20;
        rect->m_dRound[CEntRect2d::CORNER_LR] = 50;
        rect->m_dRound[CEntRect2d::CORNER_UR] = 0;
        rect->m_dRound[CEntRect2d::CORNER_UL] = 90;
        CDlgPropRect page;
        Open(page);
        Pick({rect});
        if (c.allRound) {
            ASSERT_TRUE(page.PressButton(CDlgPropRect::IDC_ALLROUND));
        }
        page.SetDlgItemText(CDlgPropRect::IDC_ROUND_TL, "150");
        LeaveEdit(page, CDlgPropRect::IDC_ROUND_TL);
        EXPECT_EQ(page.GetDlgItemText(CDlgPropRect::IDC_ROUND_TL), "100");
        CEntity* r = Apply(page, rect);
        EXPECT_EQ(Round(r, CEntRect2d::CORNER_LL), c.ll);
        EXPECT_EQ(Round(r, CEntRect2d::CORNER_LR), c.lr);
        EXPECT_EQ(Round(r, CEntRect2d::CORNER_UR), c.ur);
        EXPECT_EQ(Round(r, CEntRect2d::CORNER_UL), c.ul);
        gf_RemoveAllEntityWnd();
    }
}

TEST_F(GeomPagesTest, CornerRoundingsKeepTheirFractions)
{
    auto* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(20, 10)));
    rect->m_dRound[CEntRect2d::CORNER_LL] = 33.9;
    rect->m_dRound[CEntRect2d::CORNER_UR] = 100.0 / 3.0;
    CDlgPropRect page;
    Open(page);
    Pick({rect});
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRect::IDC_ROUND_BL), "33.9");

    // An apply of an untouched page writes the stored values back as they were.
    CEntity* r = Apply(page, rect);
    EXPECT_EQ(Round(r, CEntRect2d::CORNER_LL), 33.9);
    EXPECT_EQ(Round(r, CEntRect2d::CORNER_UR), 100.0 / 3.0);

    // An arrow steps by one and keeps the fraction, up to the limit.
    auto* edit = page.GetDlgItem<CUpDownEdit>(CDlgPropRect::IDC_ROUND_BL);
    edit->StepBy(+1);
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRect::IDC_ROUND_BL), "34.9");
    EXPECT_TRUE(host.Got(CPropPage::PAGE_CHANGED));
    page.SetDlgItemText(CDlgPropRect::IDC_ROUND_BL, "99.5");
    edit->StepBy(+1);
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRect::IDC_ROUND_BL), "100");
    page.SetDlgItemText(CDlgPropRect::IDC_ROUND_BL, "12.25");
    r = Apply(page, r);
    EXPECT_EQ(Round(r, CEntRect2d::CORNER_LL), 12.25);
}

TEST_F(GeomPagesTest, TextThatIsNoNumberIsRefusedAndNothingIsApplied)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CGeomPage>()> page;
        std::function<CEntity*()> ent;
        int field;
        const char* text;
    };
    const auto rect = [] { return new CEntRect2d(Pt2d(0, 0), Pt2d(20, 10)); };
    const auto circle = [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)); };
    const auto ellipse = [] { return new CEntEllpise2d(Pt2d(0, 0), Pt2d(20, 10)); };
    const auto polygon = [] { return new CEntPolygon2d(Pt2d(0, 0), Pt2d(20, 10)); };
    const Case cases[] = {
        {"corner", [] { return std::make_unique<CDlgPropRect>(); }, rect, CDlgPropRect::IDC_ROUND_BR, "abc"},
        {"diameter", [] { return std::make_unique<CDlgPropCircle>(); }, circle, CDlgPropCircle::IDC_DIAMETER, "x12"},
        {"empty angle", [] { return std::make_unique<CDlgPropCircle>(); }, circle, CDlgPropCircle::IDC_STARTANGLE, ""},
        {"infinite angle", [] { return std::make_unique<CDlgPropEllipse>(); }, ellipse, CDlgPropEllipse::IDC_STARTANGLE, "inf"},
        {"end angle", [] { return std::make_unique<CDlgPropEllipse>(); }, ellipse, CDlgPropEllipse::IDC_ENDANGLE, "nan"},
        {"edge count", [] { return std::make_unique<CDlgPropPolygon>(); }, polygon, CDlgPropPolygon::IDC_EDGENUM, "five"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntity* e = Add(c.ent());
        std::unique_ptr<CGeomPage> page = c.page();
        Open(*page);
        Pick({e});
        const int steps = undo.GetCurrUndoTimes();
        page->SetDlgItemText(c.field, c.text);
        AnswerBoxes({IDOK});
        EXPECT_EQ(Apply(*page, e), e);
        EXPECT_EQ(BoxTexts().size(), 1);
        EXPECT_EQ(e->GetParent(), &doc);
        EXPECT_EQ(undo.GetCurrUndoTimes(), steps);
        ExpectUiScriptsUsed();
        gf_RemoveAllEntityWnd();
    }
}

TEST_F(GeomPagesTest, CornerLeftWithNoNumberIsRefusedAndShowsItsValueAgain)
{
    auto* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(20, 10)));
    rect->m_dRound[CEntRect2d::CORNER_LR] = 40;
    CDlgPropRect page;
    Open(page);
    Pick({rect});
    ASSERT_TRUE(page.PressButton(CDlgPropRect::IDC_ALLROUND));
    page.SetDlgItemText(CDlgPropRect::IDC_ROUND_BR, "4o");
    AnswerBoxes({IDOK});
    LeaveEdit(page, CDlgPropRect::IDC_ROUND_BR);
    EXPECT_EQ(BoxTexts(), QStringList{"Please enter a number."});
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRect::IDC_ROUND_BR), "40");
    EXPECT_EQ(page.GetDlgItemText(CDlgPropRect::IDC_ROUND_BL), "0");
}

TEST_F(GeomPagesTest, CircleDiameterIsLimitedAndTheAngleStoredInRadians)
{
    struct Case
    {
        const char* diameter;
        double radius;
    };
    const Case cases[] = {{"0", 0.0005}, {"-3", 0.0005}, {"2000000", 500000}, {"12.5", 6.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diameter);
        auto* circle = Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)));
        CDlgPropCircle page;
        Open(page);
        Pick({circle});
        EXPECT_EQ(page.GetDlgItemText(CDlgPropCircle::IDC_DIAMETER), "10.000");
        page.SetDlgItemText(CDlgPropCircle::IDC_DIAMETER, c.diameter);
        page.SetDlgItemText(CDlgPropCircle::IDC_STARTANGLE, "90");
        auto* r = static_cast<CEntCircle2d*>(Apply(page, circle));
        EXPECT_DOUBLE_EQ(r->m_dRadius, c.radius);
        EXPECT_DOUBLE_EQ(r->m_dStartAngle, std::numbers::pi / 2);
        gf_RemoveAllEntityWnd();
    }
}

TEST_F(GeomPagesTest, CircleApplyTakesThePendingTransformationIntoItsCentre)
{
    auto* circle = Add(new CEntCircle2d(Pt2d(10, 0), Pt2d(15, 0)));
    CMatrix2d stretch;
    stretch.Scale(0, 0, 2, 1);
    ASSERT_TRUE(circle->Transform(stretch, TRANS_SCALE));
    ASSERT_TRUE(circle->m_bUseMatrix);
    CDlgPropCircle page;
    Open(page);
    Pick({circle});
    ASSERT_TRUE(page.PressButton(CDlgPropCircle::IDC_DIRECTION));
    EXPECT_EQ(page.GetButtonIcon(CDlgPropCircle::IDC_DIRECTION), CGeomPage::ICON_CLOCKWISE);
    EXPECT_TRUE(host.Got(CPropPage::PAGE_CHANGED));

    auto* r = static_cast<CEntCircle2d*>(Apply(page, circle));
    EXPECT_EQ(r->m_ptCenter.x, 20.0);
    EXPECT_EQ(r->m_ptCenter.y, 0.0);
    EXPECT_FALSE(r->m_bUseMatrix);
    EXPECT_TRUE(r->m_matrix.IsIdentity());
    EXPECT_EQ(r->m_nDirection, 1);
    EXPECT_DOUBLE_EQ(r->m_dRadius, 5.0);
    EXPECT_NEAR(r->GetBox().Width(), 10.0, 1e-6);
}

TEST_F(GeomPagesTest, EllipseAnglesTakeTheStoredFormForAnyTypedAngle)
{
    struct Case
    {
        const char* name;
        bool clockwise;
        const char *start, *end;
        double s, e;   // expected, radians; NAN: only the stored form is checked
        bool arc;
    };
    const double q = std::numbers::pi / 2;
    const Case cases[] = {
        {"full turn", false, "0", "360", 0.0, TURN, false},
        {"quarter", false, "0", "90", 0.0, q, true},
        {"end on start", false, "90", "90", q, q + TURN, false},
        {"clockwise quarter", true, "0", "90", TURN, q, true},
        {"huge", false, "1e300", "-1e300", NAN, NAN, true},
        {"huge clockwise", true, "1.7e308", "3", NAN, NAN, true},
        {"huge both", false, "-1e200", "1e250", NAN, NAN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* ellipse = Add(new CEntEllpise2d(Pt2d(0, 0), Pt2d(20, 10)));
        CDlgPropEllipse page;
        Open(page);
        Pick({ellipse});
        if (c.clockwise) {
            ASSERT_TRUE(page.PressButton(CDlgPropEllipse::IDC_DIRECTION));
        }
        page.SetDlgItemText(CDlgPropEllipse::IDC_STARTANGLE, c.start);
        page.SetDlgItemText(CDlgPropEllipse::IDC_ENDANGLE, c.end);
        auto* r = static_cast<CEntEllpise2d*>(Apply(page, ellipse));
        ASSERT_NE(r, ellipse);
        EXPECT_EQ(r->IsClockwise(), c.clockwise);
        const double s = r->m_dStartAngle, e = r->m_dEndAngle;
        if (std::isnan(c.s)) {
            const double sweep = c.clockwise ? s - e : e - s;
            EXPECT_GT(sweep, 0.001);
            EXPECT_LE(sweep, TURN + 1e-9);
            for (double a : {s, e}) {
                EXPECT_GE(a, -1e-9);
                EXPECT_LE(a, 2 * TURN + 1e-9);
            }
            EXPECT_EQ(r->IsArc(), sweep < TURN - 0.01);
        } else {
            EXPECT_NEAR(s, c.s, 1e-9);
            EXPECT_NEAR(e, c.e, 1e-9);
            EXPECT_EQ(r->IsArc(), c.arc);
        }
        gf_RemoveAllEntityWnd();
    }
}

TEST_F(GeomPagesTest, PolygonEdgeCountOutOfRangeIsRefusedAndThePolygonUnchanged)
{
    auto* polygon = Add(new CEntPolygon2d(Pt2d(0, 0), Pt2d(20, 10)));
    CDlgPropPolygon page;
    Open(page);
    Pick({polygon});
    EXPECT_EQ(page.GetDlgItemText(CDlgPropPolygon::IDC_EDGENUM), "5");
    EXPECT_EQ(page.GetButtonIcon(CDlgPropPolygon::IDC_STAR), CGeomPage::ICON_PENTAGON);
    ASSERT_TRUE(page.PressButton(CDlgPropPolygon::IDC_STAR));
    EXPECT_EQ(page.GetButtonIcon(CDlgPropPolygon::IDC_STAR), CGeomPage::ICON_STAR);
    const int steps = undo.GetCurrUndoTimes();
    for (const char* text : {"2", "501"}) {
        SCOPED_TRACE(text);
        page.SetDlgItemText(CDlgPropPolygon::IDC_EDGENUM, text);
        AnswerBoxes({IDOK});
        EXPECT_EQ(Apply(page, polygon), polygon);
        EXPECT_EQ(BoxTexts(), QStringList{"Please enter an integer between 3 and 500."});
        ExpectUiScriptsUsed();
    }
    EXPECT_EQ(polygon->m_nEdgeNum, 5);
    EXPECT_FALSE(polygon->IsStar());
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps);

    page.SetDlgItemText(CDlgPropPolygon::IDC_EDGENUM, "500");
    auto* r = static_cast<CEntPolygon2d*>(Apply(page, polygon));
    EXPECT_EQ(r->m_nEdgeNum, 500);
    EXPECT_TRUE(r->IsStar());
}

TEST_F(GeomPagesTest, EnterAndAltAReachTheHostAndAPlainAReachesTheEdit)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CGeomPage>()> page;
        int edit;
    };
    const Case cases[] = {
        {"rectangle", [] { return std::make_unique<CDlgPropRect>(); }, CDlgPropRect::IDC_ROUND_TR},
        {"circle", [] { return std::make_unique<CDlgPropCircle>(); }, CDlgPropCircle::IDC_STARTANGLE},
        {"ellipse", [] { return std::make_unique<CDlgPropEllipse>(); }, CDlgPropEllipse::IDC_ENDANGLE},
        {"polygon", [] { return std::make_unique<CDlgPropPolygon>(); }, CDlgPropPolygon::IDC_EDGENUM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost();
        std::unique_ptr<CGeomPage> page = c.page();
        Open(*page);
        QWidget* edit = page->GetDlgItem(c.edit);
        page->SetDlgItemText(c.edit, QString());
        host.codes.clear();

        QKeyEvent plainA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(edit, &plainA);
        EXPECT_EQ(page->GetDlgItemText(c.edit), "a");
        EXPECT_FALSE(host.Got(CPropPage::PAGE_APPLY));

        QKeyEvent altA(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, "a");
        QApplication::sendEvent(edit, &altA);
        EXPECT_TRUE(host.Got(CPropPage::PAGE_APPLY));
        EXPECT_EQ(page->GetDlgItemText(c.edit), "a");

        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_EQ(host.applyCommands, 1);
        gf_RemoveAllEntityWnd();
    }
}

TEST_F(GeomPagesTest, PagesLoadOnlyOnASinglePickOfTheirKind)
{
    auto* circle = Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)));
    auto* other = Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(0, 7)));
    auto* ellipse = Add(new CEntEllpise2d(Pt2d(0, 0), Pt2d(20, 10)));
    ellipse->SetAngles(0, std::numbers::pi, 1);
    CDlgPropCircle circlePage;
    CDlgPropEllipse ellipsePage;
    Open(circlePage);
    Open(ellipsePage);

    Pick({circle});
    EXPECT_EQ(circlePage.GetDlgItemText(CDlgPropCircle::IDC_DIAMETER), "10.000");
    EXPECT_EQ(circlePage.GetDlgItemText(CDlgPropCircle::IDC_STARTANGLE), "0.000");
    EXPECT_EQ(circlePage.GetButtonIcon(CDlgPropCircle::IDC_DIRECTION), CGeomPage::ICON_COUNTERCLOCKWISE);
    EXPECT_EQ(ellipsePage.GetDlgItemText(CDlgPropEllipse::IDC_STARTANGLE), "");

    Pick({circle, other});
    Pick({ellipse});
    EXPECT_EQ(circlePage.GetDlgItemText(CDlgPropCircle::IDC_DIAMETER), "10.000");
    EXPECT_EQ(ellipsePage.GetDlgItemText(CDlgPropEllipse::IDC_STARTANGLE), "360.000");
    EXPECT_EQ(ellipsePage.GetDlgItemText(CDlgPropEllipse::IDC_ENDANGLE), "180.000");
    EXPECT_EQ(ellipsePage.GetButtonIcon(CDlgPropEllipse::IDC_DIRECTION), CGeomPage::ICON_CLOCKWISE);

    Pick({other});
    EXPECT_EQ(circlePage.GetDlgItemText(CDlgPropCircle::IDC_DIAMETER), "14.000");
    EXPECT_EQ(circlePage.GetDlgItemText(CDlgPropCircle::IDC_STARTANGLE), "90.000");
}

TEST_F(GeomPagesTest, ApplyReplacesTheEntityInOneUndoStepAndReturnsTheNewOne)
{
    auto* rect = Add(new CEntRect2d(Pt2d(0, 0), Pt2d(20, 10)));
    auto* circle = Add(new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)));
    CDlgPropRect page;
    Open(page);
    Pick({rect});
    page.SetDlgItemText(CDlgPropRect::IDC_ROUND_TR, "50");
    const int steps = undo.GetCurrUndoTimes();

    // Not the page's kind, nothing, or no undo step of the host: the document stays.
    EXPECT_EQ(Apply(page, circle), circle);
    EXPECT_EQ(Apply(page, nullptr), nullptr);
    EXPECT_EQ(page.ApplyToEntity(rect), rect);
    EXPECT_EQ(rect->GetParent(), &doc);
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps);

    CEntity* r = Apply(page, rect);
    ASSERT_NE(r, rect);
    EXPECT_EQ(r->GetParent(), &doc);
    EXPECT_EQ(rect->GetParent(), nullptr);
    EXPECT_EQ(doc.GetChildHead(), r);
    EXPECT_EQ(Round(r, CEntRect2d::CORNER_UR), 50.0);
    EXPECT_EQ(r->GetBox().Width(), 20.0);
    EXPECT_EQ(undo.GetCurrUndoTimes(), steps + 1);

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(doc.GetChildHead(), rect);
    EXPECT_EQ(Round(rect, CEntRect2d::CORNER_UR), 0.0);
}
