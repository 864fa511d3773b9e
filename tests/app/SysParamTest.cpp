#include "app/TolvexView.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "commands/CmdArray.h"
#include "commands/CmdCurveEdit.h"
#include "commands/CmdToCurve.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "commands/CmdText.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/SimBoards.h"
#include "tests/support/ViewHarness.h"

#include <QDir>
#include <QFileInfo>

#include <numbers>

namespace {

constexpr int ID_SYSTEM_PARAM = 32813;

class SysParamCmdTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
    }

    QString CfgPath() const { return gf_GetWorkPath() + gf_GetCfgFileName(); }

    // Runs File > System parameter choosing the unit on the General page (-1: leave it) and
    // ending with OK or Cancel.
    void RunSysParam(int unit, int end = IDOK)
    {
        ExpectModal<CDlgSysParam>([unit, end](CDlgSysParam& d) {
            if (unit >= 0)
                d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, unit);
            d.PressButton(end);
        });
        view->OnCmdMsg(ID_SYSTEM_PARAM);
    }

    // One simulated board opened on the work folder, made the program's board and started
    // (null when it cannot be); closed at the end of the test.
    CZelDev* StartBoard()
    {
        if (!OpenSimBoards(workDir, 1, devs))
            return nullptr;
        gf_SetZelDev(devs[0].get());
        return devs[0]->InitZel(0, 0) == 0 ? devs[0].get() : nullptr;
    }
    void TearDown() override
    {
        if (!devs.empty())
            CloseSimBoards(devs);
        ViewHarness::TearDown();
    }
    std::vector<std::unique_ptr<CZelDev>> devs;

    static CEntity* Rect(double x1, double y1, double x2, double y2)
    {
        return new CEntRect2d(Pt2d(x1, y1), Pt2d(x2, y2));
    }
    // A spiral fill of outline (taken over) with its pitches, filled.
    static CEntSpiralHatchGroup* Spiral(CEntity* outline, double minPitch, double maxPitch)
    {
        CSpiralHatchParam sp;
        sp.m_dMinPitch = minPitch;
        sp.m_dMaxPitch = maxPitch;
        auto* spiral = new CEntSpiralHatchGroup(sp);
        outline->InsertToChildTail(spiral);
        spiral->ReSpiralHatchFill(0.01);
        return spiral;
    }
};

void ExpectBox(const CEntity* e, double x1, double y1, double x2, double y2)
{
    const Box2d b = e->GetBox();
    EXPECT_NEAR(b.x1, x1, 1e-6);
    EXPECT_NEAR(b.y1, y1, 1e-6);
    EXPECT_NEAR(b.x2, x2, 1e-6);
    EXPECT_NEAR(b.y2, y2, 1e-6);
}

TEST_F(SysParamCmdTest, UnitSwitchConvertsDocumentPensAndConfigurationThereAndBack)
{
    Add(Rect(10, 10, 35.4, 35.4));
    CEntity* arrayed = Add(Rect(0, 0, 1, 1));
    arrayed->m_nArrayCntX = arrayed->m_nArrayCntY = 2;
    arrayed->m_dArrayDistX = arrayed->m_dArrayDistY = 25.4;
    arrayed->SetZ(2.54);
    const double speed = dm->GetPenBox()->GetPen(7)->GetParam().m_dMarkSpeed;
    const double grid = gf_GetCfg()->m_dGridDist;

    RunSysParam(1);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    std::vector<CEntity*> top = TopLevel();
    ASSERT_EQ(top.size(), 2u);
    ExpectBox(top[0], 10 / 25.4, 10 / 25.4, 35.4 / 25.4, 35.4 / 25.4);
    EXPECT_NEAR(top[1]->m_dArrayDistX, 1.0, 1e-9);
    EXPECT_NEAR(top[1]->m_dArrayDistY, 1.0, 1e-9);
    EXPECT_NEAR(top[1]->GetZ(), 0.1, 1e-9);
    EXPECT_NEAR(dm->GetPenBox()->GetPen(7)->GetParam().m_dMarkSpeed, speed / 25.4, 1e-9);
    EXPECT_NEAR(gf_GetCfg()->m_dGridDist, grid / 25.4, 1e-9);
    // Undoing would scale back under the new unit: nothing is left to undo.
    EXPECT_EQ(undo->GetCurrUndoTimes(), 0);
    CTolvexCfg saved;
    ASSERT_TRUE(ReadTolvexCfg(CfgPath(), &saved));
    EXPECT_EQ(saved.m_nUnitType, 1);

    RunSysParam(0);
    top = TopLevel();
    ExpectBox(top[0], 10, 10, 35.4, 35.4);
    EXPECT_NEAR(top[1]->m_dArrayDistX, 25.4, 1e-9);
    EXPECT_NEAR(top[1]->GetZ(), 2.54, 1e-9);
    EXPECT_NEAR(dm->GetPenBox()->GetPen(7)->GetParam().m_dMarkSpeed, speed, 1e-9);
}

TEST_F(SysParamCmdTest, ASwitchKeepsTheViewOnTheSameStretchAndConvertsTheArraysDistances)
{
    auto* array = dynamic_cast<CCmdArray*>(mgr->GetCmd(QStringLiteral("ARRAY")));
    ASSERT_TRUE(array);
    ChangeCfgUnitType(gf_GetCfg(), 1);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    ASSERT_TRUE(SaveTolvexCfg(CfgPath(), gf_GetCfg()));
    // Typed in inch.
    array->Settings().fDistX = 0.25f;
    array->Settings().fDistY = 0.1f;
    array->Settings().dRadius = 2.0;
    const auto seen = [this] {
        return std::pair(Doc(QPoint(0, 0)), Doc(QPoint(view->GetDrawWnd()->width(), view->GetDrawWnd()->height())));
    };
    view->OnCmdMsg(32804);
    const auto inInch = seen();

    RunSysParam(0);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 0);
    EXPECT_NEAR(array->Settings().fDistX, 6.35, 1e-5);
    EXPECT_NEAR(array->Settings().fDistY, 2.54, 1e-5);
    EXPECT_NEAR(array->Settings().dRadius, 50.8, 1e-9);
    const auto inMm = seen();
    const double pixel = dc->GetScale();
    EXPECT_NEAR(inMm.first.x, inInch.first.x * 25.4, 2 * pixel);
    EXPECT_NEAR(inMm.first.y, inInch.first.y * 25.4, 2 * pixel);
    EXPECT_NEAR(inMm.second.x, inInch.second.x * 25.4, 2 * pixel);
    EXPECT_NEAR(inMm.second.y, inInch.second.y * 25.4, 2 * pixel);

    RunSysParam(1);
    EXPECT_NEAR(array->Settings().fDistX, 0.25, 1e-6);
    EXPECT_NEAR(array->Settings().dRadius, 2.0, 1e-9);
    const auto back = seen();
    EXPECT_NEAR(back.first.x, inInch.first.x, 2 * dc->GetScale());
    EXPECT_NEAR(back.second.y, inInch.second.y, 2 * dc->GetScale());
}

// The lengths the editing commands remember for their next run follow a switch like the
// configuration's.
TEST_F(SysParamCmdTest, RememberedLengthsOfTheEditingCommandsFollowASwitch)
{
    auto* curveEdit = dynamic_cast<CCmdCurveEdit*>(mgr->GetCmd(QStringLiteral("CURVEEDIT")));
    auto* toCurve = dynamic_cast<CCmdToCurve*>(mgr->GetCmd(QStringLiteral("TOCURVE")));
    ASSERT_TRUE(curveEdit);
    ASSERT_TRUE(toCurve);
    toCurve->m_dDashLen = 2.54;
    toCurve->m_dGapLen = 1.27;
    const double join = curveEdit->GetJoinTol(), cross = curveEdit->GetCrossLen();
    RunSysParam(1);
    EXPECT_NEAR(toCurve->m_dDashLen, 0.1, 1e-12);
    EXPECT_NEAR(toCurve->m_dGapLen, 0.05, 1e-12);
    EXPECT_NEAR(curveEdit->GetJoinTol(), join / 25.4, 1e-12);
    EXPECT_NEAR(curveEdit->GetCrossLen(), cross / 25.4, 1e-12);
    RunSysParam(0);
    EXPECT_NEAR(toCurve->m_dDashLen, 2.54, 1e-12);
    EXPECT_NEAR(curveEdit->GetCrossLen(), cross, 1e-12);
}

// The dialog shows the inch values with two to four decimals: what the operator leaves alone
// must not come back from its rounded text.
TEST_F(SysParamCmdTest, ConfigurationLengthsSurviveASwitchThereAndBack)
{
    struct Length
    {
        const char* name;
        double CTolvexCfg::*value;
        double mm;
    };
    const Length lengths[] = {
        {"grid", &CTolvexCfg::m_dGridDist, 10},
        {"nudge", &CTolvexCfg::m_dNudgeDist, 0.1},
        {"work-area left", &CTolvexCfg::m_dWorkAreaLeft, -50},
        {"work-area bottom", &CTolvexCfg::m_dWorkAreaBottom, -50},
        {"work-area width", &CTolvexCfg::m_dWorkAreaWidth, 100},
        {"work-area height", &CTolvexCfg::m_dWorkAreaHeight, 100},
        {"paste X", &CTolvexCfg::m_dPasteOffsetX, 1},
        {"paste Y", &CTolvexCfg::m_dPasteOffsetY, -2.5},
        {"to-origin X", &CTolvexCfg::m_dToOriginX, 5},
        {"to-origin Y", &CTolvexCfg::m_dToOriginY, 0.3},
    };
    CTolvexCfg* cfg = gf_GetCfg();
    for (const Length& l : lengths)
        cfg->*l.value = l.mm;
    cfg->m_dBigNudgeScale = 2.345;
    cfg->m_dRotateAngle = 12.3456;

    RunSysParam(1);
    ASSERT_EQ(cfg->m_nUnitType, 1);
    EXPECT_NEAR(cfg->m_dGridDist, 10 / 25.4, 1e-12);
    RunSysParam(0);
    ASSERT_EQ(cfg->m_nUnitType, 0);
    for (const Length& l : lengths)
        EXPECT_NEAR(cfg->*l.value, l.mm, 1e-9) << l.name;
    EXPECT_EQ(cfg->m_dBigNudgeScale, 2.345);
    EXPECT_EQ(cfg->m_dRotateAngle, 12.3456);
    CTolvexCfg saved;
    ASSERT_TRUE(ReadTolvexCfg(CfgPath(), &saved));
    EXPECT_NEAR(saved.m_dGridDist, 10, 1e-9);
}

TEST_F(SysParamCmdTest, FillsAreConvertedAtAnyDepthAndRefilled)
{
    auto* hatch = new CEntHatchGroup;
    CHatchParam* hp = hatch->GetHatchParam(0);
    hp->m_bEnable = 1;
    hp->m_dLineDist = 2.54;
    hp->m_dAngle = 30;
    // Dashed fill lines, as a text's hatch turned to dashes keeps them.
    hatch->m_dFillDashLen = 0.254;
    hatch->m_dFillGapLen = 0.508;
    Rect(0, 0, 25.4, 25.4)->InsertToChildTail(hatch);
    hatch->ReHatchFill();
    auto* group = new CEntGroup;
    hatch->InsertToChildTail(group);
    Add(group);
    Add(Spiral(Rect(30, 0, 55.4, 25.4), 0.254, 2.54));

    RunSysParam(1);
    const std::vector<CEntity*> top = TopLevel();
    ASSERT_EQ(top.size(), 2u);
    auto* newHatch = dynamic_cast<CEntHatchGroup*>(top[0]->GetChildHead());
    ASSERT_NE(newHatch, nullptr);
    EXPECT_NEAR(newHatch->GetHatchParam(0)->m_dLineDist, 0.1, 1e-9);
    EXPECT_EQ(newHatch->GetHatchParam(0)->m_dAngle, 30);
    EXPECT_NEAR(newHatch->m_dFillDashLen, 0.01, 1e-12);
    EXPECT_NEAR(newHatch->m_dFillGapLen, 0.02, 1e-12);
    // The hatch's outline is scaled once, by the transform, not again by the fill conversion.
    ExpectBox(newHatch->GetChildHead(), 0, 0, 1, 1);
    ASSERT_NE(newHatch->GetFillEntity(), nullptr);
    EXPECT_GT(newHatch->GetFillEntity()->GetChildCnt(), 0);
    auto* newSpiral = dynamic_cast<CEntSpiralHatchGroup*>(top[1]);
    ASSERT_NE(newSpiral, nullptr);
    EXPECT_NEAR(newSpiral->GetSpiralParam().m_dMinPitch, 0.01, 1e-9);
    EXPECT_NEAR(newSpiral->GetSpiralParam().m_dMaxPitch, 0.1, 1e-9);
    ASSERT_NE(newSpiral->GetFillEntity(), nullptr);
    EXPECT_GT(newSpiral->GetFillEntity()->GetChildCnt(), 0);
}

// Every length of a barcode converts once, whether placed as the barcode command leaves it or
// scaled by hand: in inches the board marks the same strokes 25.4 times smaller, and what it
// marks scans in both units.
TEST_F(SysParamCmdTest, BarcodesMarkTheSameStrokesAndScanInBothUnits)
{
    using F = ZXing::BarcodeFormat;
    ASSERT_NE(StartBoard(), nullptr);
    CZelDev& board = *devs[0];
    CFontMgr* fm = gf_GetFontMgr();
    ASSERT_NE(fm, nullptr);
    struct Case { const char* type; const char* text; F fmt; double handScale; };
    const Case cases[] = {
        {"QRCODE", "Tolvex QR", F::QRCode, 1.0},
        {"Code 128Optimized", "Tolvex 128", F::Code128, 1.0},
        {"DATAMATRIX", "Tolvex DM", F::DataMatrix, 2.0},
    };
    for (const Case& c : cases) {
        auto* text = new CEntSuperText;
        text->m_font.m_nFontID = fm->GetFontID(QString::fromLatin1(c.type));
        ASSERT_GE(text->m_font.m_nFontID, 0) << c.type;
        text->m_strBarCodeFont = QString::fromLatin1(c.type);
        text->m_strText = QString::fromLatin1(c.text);
        text->m_ptPos = Pt2d(-10, 20.0 * (&c - cases) - 20);
        ASSERT_GT(text->RebuildAllStrCurve(), 0);
        text->Transform(CMatrix2d().Scale(0, 0, c.handScale, c.handScale));
        Add(text);
    }
    // Each barcode marked alone: the picture a scanner reads and the ends of its strokes.
    struct Marked { std::string read; std::vector<Pt2d> ends; };
    auto mark = [&board](const CEntity* e, const Case& c, double f) {
        const double spot = 0.05 * f;
        PictureFrame frame;
        const Box2d b = e->GetBox();
        frame.window = Box2d(b.x1 - 2 * f, b.y1 - 2 * f, b.x2 + 2 * f, b.y2 + 2 * f);
        frame.pxPerUnit = 100.0 / f;
        Marked m;
        m.read = DecodePicture(MarkAndDraw(board, *e, frame, spot), c.fmt);
        for (const SimTraceRec& r : TraceOf(*board.GetSimBoard(), SIMTR_MARK))
            m.ends.emplace_back(r.m_dX / f, r.m_dY / f);
        return m;
    };
    std::vector<Marked> inMm;
    for (size_t i = 0; i < std::size(cases); ++i) {
        inMm.push_back(mark(TopLevel()[i], cases[i], 1.0));
        EXPECT_EQ(inMm.back().read, cases[i].text) << "in mm at first";
    }
    for (int unit : {1, 0}) {
        RunSysParam(unit);
        ASSERT_EQ(gf_GetCfg()->m_nUnitType, unit);
        const double f = unit ? 1.0 / 25.4 : 1.0;
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].type) + (unit ? " in inch" : " back in mm"));
            const Marked m = mark(TopLevel()[i], cases[i], f);
            EXPECT_EQ(m.read, cases[i].text);
            ASSERT_EQ(m.ends.size(), inMm[i].ends.size());
            for (size_t k = 0; k < m.ends.size(); ++k)
                ASSERT_LT(m.ends[k].Distance(inMm[i].ends[k]), 1e-4) << k;   // 0.1 µm
        }
    }
}

// A 20 mm QR code placed with the barcode command scans from the board's trace in both units, and
// one placed the same way while the program runs in inches marks the same strokes: a new
// barcode's built-in lengths are millimetres in either unit.
TEST_F(SysParamCmdTest, A20MmQrCodeFromTheBarcodeCommandScansInBothUnitsWhereverItWasMade)
{
    ASSERT_NE(StartBoard(), nullptr);
    CZelDev& board = *devs[0];
    CFontMgr* fm = gf_GetFontMgr();
    ASSERT_NE(fm, nullptr);
    const QString value = QStringLiteral("Tolvex QR");
    // The command's barcode turned into a QR code of the value and sized 20 mm wide, as the
    // property panel does.
    auto place = [&](double f) {
        EXPECT_EQ(mgr->Run("TEXT", CCmdText::SUB_BARCODE), 1);
        Click(Pt2d(-10 * f, -10 * f));
        auto* text = dynamic_cast<CEntSuperText*>(TopLevel().back());
        EXPECT_NE(text, nullptr);
        CBarCodeFont rec;
        BarCodeFromText(text->m_strBarCodeFont, rec);
        rec.SetFontName(QStringLiteral("QRCODE"));
        text->m_strBarCodeFont = BarCodeToText(rec);
        text->m_font.m_nFontID = fm->GetFontID(QStringLiteral("QRCODE"));
        text->m_strText = value;
        EXPECT_GT(text->RebuildAllStrCurve(), 0);
        // Twice: the code rebuilt at its new scale keeps the beam's inset, not its scaled one.
        for (int pass = 0; pass < 2; ++pass) {
            const Box2d b = text->GetBox();
            const double k = 20.0 * f / b.Width();
            text->Transform(CMatrix2d().Scale(b.x1, b.y1, k, k));
        }
    };
    // What the board marks of the code, in millimetres from its lower left corner, and what a
    // scanner reads of it.
    struct Marked { std::string read; std::vector<Pt2d> ends; };
    auto mark = [&board](const CEntity* e, double f) {
        PictureFrame frame;
        const Box2d b = e->GetBox();
        EXPECT_NEAR(b.Width() / f, 20.0, 0.01);
        frame.window = Box2d(b.x1 - 2 * f, b.y1 - 2 * f, b.x2 + 2 * f, b.y2 + 2 * f);
        frame.pxPerUnit = 100.0 / f;
        Marked m;
        m.read = DecodePicture(MarkAndDraw(board, *e, frame, 0.05 * f), ZXing::BarcodeFormat::QRCode);
        for (const SimTraceRec& r : TraceOf(*board.GetSimBoard(), SIMTR_MARK))
            m.ends.emplace_back((r.m_dX - b.x1) / f, (r.m_dY - b.y1) / f);
        return m;
    };
    auto expectSame = [](const Marked& m, const Marked& ref) {
        EXPECT_EQ(m.read, "Tolvex QR");
        ASSERT_EQ(m.ends.size(), ref.ends.size());
        for (size_t k = 0; k < m.ends.size(); ++k)
            ASSERT_LT(m.ends[k].Distance(ref.ends[k]), 1e-4) << k;
    };
    // A switch puts converted copies in the document: each code is found by its place in it.
    place(1.0);
    auto madeInMm = [this] { return TopLevel()[0]; };
    auto madeInInch = [this] { return TopLevel()[1]; };
    const Marked ref = mark(madeInMm(), 1.0);
    EXPECT_EQ(ref.read, "Tolvex QR");
    EXPECT_GT(ref.ends.size(), 1000u) << "filled modules";

    const double inch = 1.0 / 25.4;
    RunSysParam(1);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    {
        SCOPED_TRACE("made in mm, marked in inch");
        expectSame(mark(madeInMm(), inch), ref);
    }
    place(inch);
    {
        SCOPED_TRACE("made in inch");
        expectSame(mark(madeInInch(), inch), ref);
    }
    RunSysParam(0);
    {
        SCOPED_TRACE("made in mm, back in mm");
        expectSame(mark(madeInMm(), 1.0), ref);
    }
    {
        SCOPED_TRACE("made in inch, marked in mm");
        expectSame(mark(madeInInch(), 1.0), ref);
    }
}

// Trips between the units give back every length typed, bit for bit, however many: the whole
// configuration record (its defaults: grid 10, nudge 1, hatch line 1 and loop 0.5, spiral pitch
// 0.1, text 5 x 10), the board's configuration, the pens, the document's fills, array steps
// and heights, and the files of lengths.
TEST_F(SysParamCmdTest, ManyRoundTripsGiveBackEveryLengthTyped)
{
    CZelDev* board = StartBoard();
    ASSERT_NE(board, nullptr);
    const char* files[][2] = {
        {"UsePenM.ini", "[OFFSET]\nSPEED=10\n"},
        {"custom.ini", "[AUTOFOCUSPORT]\nSTD1=2\nSTD2=12.7\nMOVEDISTMAX=1\nMOVEDISTMIN=0.1\n"},
        {"res/param.ini", "[PARAM]\nCAMERACORNER1X=-50\nCAMERACORNER1Y=-37.5\nCAMERAOFFSETX=0.3\n"},
        {"CameraCalibration.cal", "[CALIBRATION]\nCENTERX=0.7\nSPACINGX=5\n"},
    };
    for (const auto& f : files)
        ASSERT_TRUE(workDir.writeFile(f[0], f[1]));
    CTolvexCfg* cfg = gf_GetCfg();
    for (CTolvexCfg::HatchBlock& h : cfg->m_hatchParam)
        h.m_dBoardStep = 0.0015;   // typed (its default is a third of a digit)
    const CTolvexCfg cfgBefore = *cfg;
    ZelCfg boardBefore = board->m_cfg;
    boardBefore.nUnitType = 0;   // recorded at the first switch
    MarkParam& pen = dm->GetPenBox()->GetPen(3)->GetParam();
    pen.m_dMarkSpeed = 333.3;
    pen.m_dWobbleDiameter = 0.7;
    std::vector<MarkParam> pensBefore;
    for (int i = 0; i < 256; ++i)
        pensBefore.push_back(dm->GetPenBox()->GetPen(i)->GetParam());

    CEntity* arrayed = Add(Rect(10, 10, 35.4, 35.4));
    arrayed->m_nArrayCntX = 2;
    arrayed->m_dArrayDistX = 12.7;
    arrayed->m_dArrayDistY = 0.3;
    arrayed->SetZ(2.54);
    auto* hatch = new CEntHatchGroup;
    CHatchParam* hp = hatch->GetHatchParam(0);
    hp->m_bEnable = 1;
    hp->m_dLineDist = 0.1;
    hp->m_dLoopDist = 0.5;
    hp->m_dEdgeOffset = 0.05;
    hp->m_dBoardStep = 0.0015;
    Rect(0, 0, 7, 3)->InsertToChildTail(hatch);
    hatch->ReHatchFill();
    Add(hatch);
    const CSpiralHatchParam sp = static_cast<CEntSpiralHatchGroup*>(Add(Spiral(Rect(30, 0, 40, 10), 0.1, 0.3)))->GetSpiralParam();
    const CHatchParam hatchBefore = *hp;

    for (int trip = 1; trip <= 8; ++trip) {
        SCOPED_TRACE(testing::Message() << "trip " << trip);
        RunSysParam(1);
        RunSysParam(0);
        ASSERT_EQ(cfg->m_nUnitType, 0);
        EXPECT_EQ(*cfg, cfgBefore);
        EXPECT_EQ(board->m_cfg, boardBefore);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(dm->GetPenBox()->GetPen(i)->GetParam(), pensBefore[size_t(i)]) << "pen " << i;
        const std::vector<CEntity*> top = TopLevel();
        ASSERT_EQ(top.size(), 3u);
        EXPECT_EQ(top[0]->m_dArrayDistX, 12.7);
        EXPECT_EQ(top[0]->m_dArrayDistY, 0.3);
        EXPECT_EQ(top[0]->GetZ(), 2.54);
        ExpectBox(top[0], 10, 10, 35.4, 35.4);
        EXPECT_EQ(*static_cast<CEntHatchGroup*>(top[1])->GetHatchParam(0), hatchBefore);
        EXPECT_EQ(static_cast<CEntSpiralHatchGroup*>(top[2])->GetSpiralParam(), sp);
        for (const auto& f : files)
            EXPECT_EQ(workDir.readFile(f[0]), QByteArray(f[1])) << f[0];
    }
}

// The document's geometry goes there and back as exactly as its settings: every kind of outline
// drawn with lengths typed, hatched or not, is the same record after any number of trips, and a
// barcode takes the same place (its record writes out its parameters in full at the first
// switch). One turned (its corners computed) moves in its last digits on the first trip, and
// no further.
TEST_F(SysParamCmdTest, ManyRoundTripsGiveBackTheDocumentsGeometry)
{
    Add(Rect(10, 10, 35.4, 35.4));
    CEntity* turned = Add(Rect(-20.5, 3, -7.25, 9.1));
    ASSERT_TRUE(turned->Transform(CMatrix2d().Rotate(1, 2, 0.3), TRANS_ROTATE));
    Add(new CEntCircle2d(Pt2d(0.5, -3), Pt2d(12.7, -3)));
    Add(new CEntEllpise2d(Pt2d(-30, -5), Pt2d(-10.1, 5.3)));
    auto* curve = new CEntCurve2d;
    curve->m_chain.AddSectToTail(new CSectBezier2d(Pt2d(0, 20), Pt2d(5, 35), Pt2d(15.3, 5), Pt2d(20, 20)));
    curve->m_chain.AddSectToTail(new CSectArc2d(Pt2d(25, 20), 5, std::numbers::pi, 2 * std::numbers::pi));
    const Pt2d line[] = {{30, 20}, {33.3, 40}, {0.1, 41}};
    curve->m_chain.AddSectToTail(new CSectLine2d(3, line));
    Add(curve);
    Add(new CEntPoint2d(Pt2d(-1.75, 60)));
    auto* hatch = new CEntHatchGroup;
    hatch->GetHatchParam(0)->m_bEnable = 1;
    hatch->GetHatchParam(0)->m_dLineDist = 0.5;
    for (int i = 0; i < CEntHatchGroup::HATCH_BLOCKS; ++i)
        hatch->GetHatchParam(i)->m_dBoardStep = 0.0015;   // typed (its default is a third of a digit)
    (new CEntCircle2d(Pt2d(0, -20), Pt2d(5, -20)))->InsertToChildTail(hatch);
    hatch->ReHatchFill();
    Add(hatch);
    auto* code = new CEntSuperText;
    code->m_font.m_nFontID = gf_GetFontMgr()->GetFontID(QStringLiteral("QRCODE"));
    code->m_strBarCodeFont = QStringLiteral("QRCODE");
    code->m_strText = QStringLiteral("Tolvex QR");
    code->m_ptPos = Pt2d(-10, 70.5);
    ASSERT_GT(code->RebuildAllStrCurve(), 0);
    Add(code);
    auto records = [this] {
        std::vector<QByteArray> all;
        for (CEntity* e : TopLevel()) {
            CRecordWriter w;
            EXPECT_TRUE(e->Write(w));
            all.push_back(w.GetData());
        }
        return all;
    };
    const std::vector<QByteArray> before = records();
    const Box2d codeBox = code->GetBox();
    std::vector<QByteArray> first;
    for (int trip = 1; trip <= 6; ++trip) {
        SCOPED_TRACE(testing::Message() << "trip " << trip);
        RunSysParam(1);
        RunSysParam(0);
        const std::vector<QByteArray> back = records();
        ASSERT_EQ(back.size(), before.size());
        for (size_t i = 0; i < back.size(); ++i)
            if (!dynamic_cast<CEntSuperText*>(TopLevel()[i]) && i != 1)
                EXPECT_EQ(back[i], before[i]) << "entity " << i;
        const Box2d box = TopLevel().back()->GetBox();
        EXPECT_TRUE(box.x1 == codeBox.x1 && box.y1 == codeBox.y1 && box.x2 == codeBox.x2 && box.y2 == codeBox.y2);
        if (trip == 1)
            first = back;
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], first[i]) << "entity " << i;
    }
}

TEST_F(SysParamCmdTest, OkWithoutUnitChangeSavesAndMakesNoStep)
{
    Add(Rect(0, 0, 10, 10));
    const int steps = undo->GetCurrUndoTimes();
    RunSysParam(-1);
    EXPECT_EQ(undo->GetCurrUndoTimes(), steps);
    EXPECT_TRUE(QFileInfo::exists(CfgPath()));
    ExpectBox(TopLevel()[0], 0, 0, 10, 10);
}

TEST_F(SysParamCmdTest, FailedSaveOfTheConfigurationIsReported)
{
    // A folder where the file should be: it cannot be written.
    ASSERT_TRUE(QDir().mkpath(CfgPath()));
    AnswerBoxes({IDOK});
    RunSysParam(-1);
    EXPECT_EQ(BoxTexts(), QStringList{"Failed to save the configuration file!"});
}

// A switch commits as one: while the configuration that records the unit cannot be saved, the
// length files, the document and the configuration stay in the old unit (the next switch would
// otherwise convert the files a second time); once it can, all change, and back again.
TEST_F(SysParamCmdTest, ASwitchWhoseConfigurationCannotBeSavedChangesNothing)
{
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nCAMERACORNER1X=-50\n"));
    ASSERT_TRUE(workDir.writeFile("UsePenM.ini", "[OFFSET]\nSPEED=10\n"));
    Add(Rect(0, 0, 10, 10));
    auto corner = [this] {
        CQIniFile ini(workDir.filePath("res/param.ini"));
        ini.ReadFile();
        return ini.GetValueF("PARAM", "CAMERACORNER1X");
    };
    auto leftAside = [this] {
        return QDir(workDir.path()).entryList({"*.unit-*"}) + QDir(workDir.filePath("res")).entryList({"*.unit-*"});
    };
    // A folder where the file should be: it cannot be written.
    ASSERT_TRUE(QDir().mkpath(CfgPath()));
    for (int tries = 1; tries <= 2; ++tries) {
        SCOPED_TRACE(tries);
        AnswerBoxes({IDOK});
        RunSysParam(1);
        ASSERT_EQ(BoxTexts().size(), tries);
        EXPECT_TRUE(BoxTexts().back().contains(CfgPath())) << BoxTexts().back().toStdString();
        EXPECT_EQ(gf_GetCfg()->m_nUnitType, 0);
        EXPECT_EQ(corner(), -50.0);
        ExpectBox(TopLevel()[0], 0, 0, 10, 10);
        EXPECT_EQ(leftAside(), QStringList());
    }
    ASSERT_TRUE(QDir(CfgPath()).removeRecursively());
    RunSysParam(1);
    EXPECT_EQ(gf_GetCfg()->m_nUnitType, 1);
    EXPECT_NEAR(corner(), -50.0 / 25.4, 1e-9);
    ExpectBox(TopLevel()[0], 0, 0, 10 / 25.4, 10 / 25.4);
    RunSysParam(0);
    EXPECT_NEAR(corner(), -50.0, 1e-9);
    EXPECT_EQ(leftAside(), QStringList());
}

// A length file that cannot be written aside holds the switch back: the message names every
// such file, nothing is converted, and the other settings are saved in the old unit.
TEST_F(SysParamCmdTest, LengthFilesThatCannotBeWrittenHoldTheSwitchBackAndAreNamed)
{
    ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nCAMERACORNER1X=-50\n"));
    ASSERT_TRUE(workDir.writeFile("UsePenM.ini", "[OFFSET]\nSPEED=10\n"));
    ASSERT_TRUE(workDir.writeFile("custom.ini", "[AUTOFOCUSPORT]\nSTD1=2\n"));
    for (const char* blocked : {"UsePenM.ini.unit-inch", "custom.ini.unit-inch"})
        ASSERT_TRUE(QDir().mkpath(workDir.filePath(blocked)));
    Add(Rect(0, 0, 10, 10));
    AnswerBoxes({IDOK});
    RunSysParam(1);
    ASSERT_EQ(BoxTexts().size(), 1);
    for (const char* file : {"UsePenM.ini", "custom.ini"})
        EXPECT_TRUE(BoxTexts()[0].contains(workDir.filePath(file))) << file << ": " << BoxTexts()[0].toStdString();
    EXPECT_FALSE(BoxTexts()[0].contains("param.ini"));
    EXPECT_EQ(gf_GetCfg()->m_nUnitType, 0);
    CQIniFile param(workDir.filePath("res/param.ini"));
    ASSERT_TRUE(param.ReadFile());
    EXPECT_EQ(param.GetValueF("PARAM", "CAMERACORNER1X"), -50.0);
    EXPECT_FALSE(QFileInfo::exists(workDir.filePath("res/param.ini.unit-inch")));
    ExpectBox(TopLevel()[0], 0, 0, 10, 10);
    CTolvexCfg saved;
    ASSERT_TRUE(ReadTolvexCfg(CfgPath(), &saved));
    EXPECT_EQ(saved.m_nUnitType, 0);
}

TEST_F(SysParamCmdTest, CancelChangesAndSavesNothing)
{
    Add(Rect(0, 0, 10, 10));
    const CTolvexCfg before = *gf_GetCfg();
    ExpectModal<CDlgSysParam>([](CDlgSysParam& d) {
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, 1);
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SetDlgItemText(CSysGeneralPage::IDC_GRID, "7");
        d.PressButton(IDCANCEL);
    });
    view->OnCmdMsg(ID_SYSTEM_PARAM);
    EXPECT_EQ(*gf_GetCfg(), before);
    EXPECT_FALSE(QFileInfo::exists(CfgPath()));
    ExpectBox(TopLevel()[0], 0, 0, 10, 10);
}

TEST_F(SysParamCmdTest, ItemFollowsTheSystemParameterRight)
{
    QUserMgr users;
    auto* u = new QUser;
    u->SetName("op");
    users.AddUser(u);
    users.SetCurUser(u);
    gf_SetUserMgr(&users);
    for (int right : {0, 1}) {
        u->SetEnSystemParam(right);
        CCmdUI ui(ID_SYSTEM_PARAM);
        ASSERT_TRUE(view->OnUpdateCmdUI(&ui));
        EXPECT_EQ(ui.IsEnabled(), right == 1);
    }
    gf_SetUserMgr(nullptr);
}

} // namespace
