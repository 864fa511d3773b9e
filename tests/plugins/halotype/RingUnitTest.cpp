// The ring dialog in the program's view while the length unit changes between millimetres and
// inches: ring.par, the board configuration and what reaches the rotary axis must mean the same
// ring in both units.

#include "app/UnitChange.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "plugins/halotype/DlgHalotype.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingMark.h"
#include "tests/plugins/halotype/RingDialogRun.h"
#include "tests/support/SimBoards.h"
#include "tests/support/ViewHarness.h"

#include <QFile>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class RingUnitTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        SetZoom(0.25);
        gf_SetPlugPath(workDir.filePath("PLUG/"));
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = std::move(devs[0]);
        dev->SetPump([] {});
        gf_SetZelDev(dev.get());
        sim = dev->GetSimBoard();
        // A rotary axis on axis 0 under an 18 mm ring, in a file written in millimetres.
        gf_InitZelCfg(zc);
        zc.axis[0].nEnable = 1;
        zc.axis[0].nKind = 0;
        zc.axis[0].nRotary = 1;
        zc.axis[0].dDiameter = 18;
        zc.nUnitType = 0;
    }
    void TearDown() override
    {
        gf_SetZelDev(nullptr);
        dev.reset();
        zel_CloseDriver();
        ViewHarness::TearDown();
    }
    QString ZelPath() const { return CRingBoard::GetZelCfgPath(dev.get()); }
    ZelCfg ZelFile() const
    {
        ZelCfg read;
        EXPECT_TRUE(gf_ReadZelCfg(read, ZelPath()));
        return read;
    }
    QString RingPar(const char* key) const
    {
        CQIniFile ini(CRingParam::FileName());
        ini.ReadFile();
        return ini.GetValue(QStringLiteral("RINGPARAM"), QString::fromLatin1(key));
    }
    void Run(const std::function<void(CDlgHalotype&)>& script) { RunRingDialogScript(dev.get(), script); }
    // Degrees the ring turned for each rotary move: the motor pulses over a turn's pulses.
    std::vector<double> RotaryDegrees() const
    {
        const ZelAxisCfg& a = dev->m_cfg.axis[0];
        std::vector<double> v;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            if (int(r.m_nA) == 0)
                v.push_back(r.m_dValue / dev->m_dDistPerPulse[0] * 360.0 / (a.dRatio * a.dPulsePerRev));
        return v;
    }
    // The view, painted now, shows the work area's outline at document point p (give or take
    // a pixel of rounding).
    bool OutlineAt(const Pt2d& p) const
    {
        view->GetDrawWnd()->repaint();
        const QPoint d = Dev(p);
        for (int dy = -1; dy <= 1; ++dy)
            if (dc->GetBuffer(1)->pixel(d + QPoint(0, dy)) == gf_GetColor(1))
                return true;
        return false;
    }

    std::unique_ptr<CZelDev> dev;
    CSimBoard* sim = nullptr;
    ZelCfg zc;
};

TEST_F(RingUnitTest, RingIsTheSameRingInMillimetresAndInchesThereAndBack)
{
    ASSERT_TRUE(gf_SaveZelCfg(zc, ZelPath()));
    // Written before the file recorded its unit: taken as the program's (millimetres).
    workDir.writeFile("PLUG/ring.par", "[RINGPARAM]\nm_dRingDiameter=18\nm_dRingHeight=8\nm_dRingL=50\n");
    Add(new CEntCircle2d(Pt2d(10, 0), Pt2d(11, 0)));   // a letter 10 mm along the ring

    struct Step
    {
        int unit;
        const char* unitText;
        const char* diameter;
        const char* height;
        const char* l;
    };
    const Step steps[] = {
        {0, "mm", "18.000", "8.000", "50.000"},
        {1, "inch", "0.709", "0.315", "1.969"},
        {0, "mm", "18.000", "8.000", "50.000"},
    };
    bool ringArea = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.unitText);
        if (cfg.m_nUnitType != s.unit)
            ChangeAllUnitTo(&cfg, dm, s.unit);
        ASSERT_EQ(cfg.m_nUnitType, s.unit);
        const double f = s.unit ? 1 / 25.4 : 1.0;
        const auto isRingArea = [&] {
            EXPECT_NEAR(cfg.m_dWorkAreaWidth, 18 * f * 3.14159265359, 1e-9);
            EXPECT_NEAR(cfg.m_dWorkAreaHeight, 8 * f, 1e-9);
            EXPECT_NEAR(cfg.m_dWorkAreaLeft, -9 * f * 3.14159265359, 1e-9);
            EXPECT_NEAR(cfg.m_dWorkAreaBottom, -4 * f, 1e-9);
        };
        if (ringArea)
            isRingArea();   // the switch converted the ring's area like any work area
        Run([&](CDlgHalotype& d) {
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_DIAMETER), s.diameter);
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_HEIGHT), s.height);
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_L), s.l);
            for (int id : {CDlgHalotype::IDC_RING_DIAMETER_UNIT, CDlgHalotype::IDC_RING_HEIGHT_UNIT,
                           CDlgHalotype::IDC_RING_L_UNIT})
                EXPECT_EQ(d.GetDlgItemText(id), s.unitText) << id;
            EXPECT_NEAR(dev->m_cfg.axis[0].dDiameter, 18 * f, 1e-9);

            sim->ClearTrace();
            d.OnMark();
            const std::vector<double> turns = RotaryDegrees();
            ASSERT_EQ(turns.size(), 2u) << "to the letter and back";
            EXPECT_NEAR(turns[0], -63.662, 1e-3);
            EXPECT_NEAR(turns[1], 0.0, 1e-9);

            d.PressButton(CDlgHalotype::IDC_REFRESH);   // saves ring.par, sets the work area
            EXPECT_NEAR(d.m_pRing->m_dLetterOffset, -4 * f, 1e-9);
            isRingArea();
        });
        isRingArea();   // kept after Quit
        ringArea = true;
        EXPECT_EQ(RingPar("UNITTYPE"), QString::number(s.unit));
        EXPECT_NEAR(RingPar("m_dRingDiameter").toDouble(), 18 * f, 1e-9);
        EXPECT_NEAR(RingPar("m_dRingL").toDouble(), 50 * f, 1e-9);
        EXPECT_EQ(RingPar("m_dRingAngle"), "0");
        EXPECT_NEAR(ZelFile().axis[0].dDiameter, 18 * f, 1e-9);
    }
    ASSERT_NE(dm->GetChildHead(), nullptr);
    EXPECT_NEAR(dm->GetChildHead()->GetBox().GetCenterPt().x, 10, 1e-9);
}

// The jog steps move millimetres (degrees with the angle setting) in either unit, and the list
// says so: in inches a bare "5.00" beside positions in inches reads as five inches.
TEST_F(RingUnitTest, TheJogStepListNamesTheUnitItsStepsMove)
{
    ASSERT_TRUE(gf_SaveZelCfg(zc, ZelPath()));
    struct Case
    {
        const char* name;
        int unit;
        const char* custom;
        const char* step;
        const char* stepUnit;
    };
    const Case cases[] = {
        {"millimetres", 0, "", "5.00", "mm"},
        {"inches", 1, "", "5.00", "mm"},
        {"inches, angles", 1, "[ROTARYPARAM]\nMOVEUSEANGLG=1\n", "1.00", "Degree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (cfg.m_nUnitType != c.unit)
            ChangeAllUnitTo(&cfg, dm, c.unit);
        ASSERT_TRUE(workDir.writeFile("custom.ini", c.custom));
        Run([&](CDlgHalotype& d) {
            EXPECT_EQ(d.GetItemText(CDlgHalotype::IDC_AXISSTEP, d.GetCurSel(CDlgHalotype::IDC_AXISSTEP)), c.step);
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_AXISSTEP_UNIT), c.stepUnit);
        });
    }
}

TEST_F(RingUnitTest, RingParIsReadInTheConfigurationsUnit)
{
    struct Case
    {
        const char* name;
        const char* file;   // nullptr: no ring.par
        int unit;
        const char* diameter;
        double axisDiameter;
    };
    const Case cases[] = {
        {"no file, mm", nullptr, 0, "18.000", 18},
        {"no file, inch: the initial ring", nullptr, 1, "0.709", 18 / 25.4},
        {"no unit record: the program's unit", "m_dRingDiameter=0.5\n", 1, "0.500", 0.5},
        {"written in mm, read in inch", "m_dRingDiameter=25.4\nUNITTYPE=0\n", 1, "1.000", 1},
        {"written in inch, read in mm", "m_dRingDiameter=1\nUNITTYPE=1\n", 0, "25.400", 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.m_nUnitType = c.unit;
        zc.nUnitType = c.unit;
        ASSERT_TRUE(gf_SaveZelCfg(zc, ZelPath()));
        QFile::remove(CRingParam::FileName());
        if (c.file)
            workDir.writeFile("PLUG/ring.par", QByteArray("[RINGPARAM]\n") + c.file);
        Run([&](CDlgHalotype& d) {
            EXPECT_EQ(d.GetDlgItemText(CDlgHalotype::IDC_RING_DIAMETER), c.diameter);
            EXPECT_NEAR(dev->m_cfg.axis[0].dDiameter, c.axisDiameter, 1e-9);
        });
    }
}

TEST_F(RingUnitTest, LengthBoundsAreMillimetresInEitherUnit)
{
    struct Case
    {
        int unit;
        const char* typed;
        double height;
    };
    const Case cases[] = {
        {0, "0.5", 1.0},
        {1, "0.5", 0.5},
        {1, "0.02", 1 / 25.4},
    };
    for (const Case& c : cases) {
        cfg.m_nUnitType = c.unit;
        Run([&](CDlgHalotype& d) {
            ExpectModal<CDialog>([&](CDialog& in) {
                in.SetDlgItemText(CDlgInputText::IDC_VALUE, c.typed);
                in.PressButton(IDOK);
            });
            d.m_pRing->m_pKeys->OnEdit(CRingKeys::EDIT_HEIGHT);
            EXPECT_NEAR(d.m_param.m_dRingHeight, c.height, 1e-12) << c.unit << " " << c.typed;
        });
    }
}

TEST_F(RingUnitTest, MissingBoardFileIsWrittenWithDefaultsInTheConfigurationsUnit)
{
    ZelCfg defaults;
    gf_InitZelCfg(defaults);
    struct Case
    {
        const char* name;
        const char* damaged;   // the file's bytes; nullptr: no file
        int unit;
    };
    const Case cases[] = {
        {"missing, mm", nullptr, 0},
        {"missing, inch", nullptr, 1},
        {"damaged, inch", "not a board file", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.m_nUnitType = c.unit;
        QFile::remove(ZelPath());
        QFile::remove(ZelPath() + ".bad");
        if (c.damaged)
            workDir.writeFile(QFileInfo(ZelPath()).fileName().prepend("PLUG/"), c.damaged);
        const double f = c.unit ? 1 / 25.4 : 1.0;
        Run([&](CDlgHalotype&) {
            EXPECT_NEAR(dev->m_cfg.dFieldSize, defaults.dFieldSize * f, 1e-9);
        });
        const ZelCfg read = ZelFile();
        EXPECT_EQ(read.nUnitType, c.unit);
        EXPECT_NEAR(read.dFieldSize, defaults.dFieldSize * f, 1e-9);
        EXPECT_EQ(QFile::exists(ZelPath() + ".bad"), c.damaged != nullptr);
    }
}

TEST_F(RingUnitTest, BoardFileInTheOtherUnitIsConverted)
{
    struct Case
    {
        const char* name;
        int fileUnit;
        int unit;
        double factor;   // of the file's lengths
    };
    const Case cases[] = {
        {"mm file, inch program", 0, 1, 1 / 25.4},
        {"inch file, mm program", 1, 0, 25.4},
        {"unknown unit: the program's", -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.m_nUnitType = c.unit;
        zc.nUnitType = c.fileUnit;
        ASSERT_TRUE(gf_SaveZelCfg(zc, ZelPath()));
        Run([&](CDlgHalotype&) { EXPECT_NEAR(dev->m_cfg.dFieldSize, zc.dFieldSize * c.factor, 1e-9); });
        const ZelCfg read = ZelFile();
        EXPECT_EQ(read.nUnitType, c.unit);
        EXPECT_NEAR(read.dFieldSize, zc.dFieldSize * c.factor, 1e-9);
    }
}

TEST_F(RingUnitTest, SavingARingValueMakesTheWorkAreaTheUnrolledRingAndQuitKeepsIt)
{
    ASSERT_TRUE(gf_SaveZelCfg(zc, ZelPath()));
    cfg.m_bShowWorkSpace = 1;
    cfg.m_dWorkAreaLeft = cfg.m_dWorkAreaBottom = -20;
    cfg.m_dWorkAreaWidth = cfg.m_dWorkAreaHeight = 40;
    dc->Invalidate();
    ASSERT_TRUE(OutlineAt(Pt2d(10, 20)));
    ASSERT_FALSE(OutlineAt(Pt2d(10, 4)));
    // Opening and closing writes nothing.
    Run([](CDlgHalotype&) {});
    EXPECT_EQ(cfg.m_dWorkAreaWidth, 40);
    EXPECT_EQ(cfg.m_dWorkAreaHeight, 40);
    Run([&](CDlgHalotype& d) {
        ExpectModal<CDialog>([](CDialog& in) {
            in.SetDlgItemText(CDlgInputText::IDC_VALUE, "8");
            in.PressButton(IDOK);
        });
        d.m_pRing->m_pKeys->OnEdit(CRingKeys::EDIT_HEIGHT);
        // The unrolled 18 mm ring, 8 high, centred on the origin.
        EXPECT_TRUE(OutlineAt(Pt2d(10, 4)));
        EXPECT_FALSE(OutlineAt(Pt2d(10, 20)));
    });
    EXPECT_NEAR(cfg.m_dWorkAreaLeft, -28.27433388231, 1e-9);
    EXPECT_EQ(cfg.m_dWorkAreaBottom, -4);
    EXPECT_NEAR(cfg.m_dWorkAreaWidth, 56.54866776462, 1e-9);
    EXPECT_EQ(cfg.m_dWorkAreaHeight, 8);
    EXPECT_TRUE(OutlineAt(Pt2d(10, 4)));
    EXPECT_FALSE(OutlineAt(Pt2d(10, 20)));
}

} // namespace
