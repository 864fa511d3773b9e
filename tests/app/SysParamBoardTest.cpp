#include "app/MainFrame.h"
#include "app/TolvexApp.h"
#include "app/TolvexView.h"
#include "app/UnitChange.h"
#include "platform/gometa/UnitScale.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/Registry.h"
#include "app/TolvexDoc.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "tests/support/AppTest.h"
#include "tests/support/SimBoards.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <functional>
#include <memory>


namespace {

class SysParamBoardTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\nSN1=7001\n"));
    }

    // Starts the program with its board; the configuration file decides the unit.
    CZelDev* Start() { return StartWithBoard() ? gf_GetZelDev() : nullptr; }

    // The head's places (jumps and marks) of marking one entity alone, in millimetres.
    static std::vector<Pt2d> MarkedMm(CZelDev* dev, const CEntity* e)
    {
        const double f = gf_GetCfg()->m_nUnitType ? 25.4 : 1.0;
        CSimBoard* sim = dev->GetSimBoard();
        sim->ClearTrace();
        EXPECT_EQ(dev->StartList(0), 0);
        EXPECT_EQ(dev->MarkEnt(e, 0, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<Pt2d> pts;
        for (const SimTraceRec& r : TraceOf(*sim, {SIMTR_JUMP, SIMTR_MARK}))
            pts.emplace_back(r.m_dX * f, r.m_dY * f);
        return pts;
    }
};

TEST_F(SysParamBoardTest, BoardIsConvertedAtOnceAndAFileLeftInTheOldUnitWhenNextRead)
{
    CZelDev* dev = Start();
    ASSERT_NE(dev, nullptr);
    const double field = dev->m_cfg.dFieldSize;
    ExpectModal<CDlgSysParam>([](CDlgSysParam& d) {
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, 1);
        d.PressButton(IDOK);
    });
    CMainFrame* frame = m_apps.back()->GetMainFrame();
    frame->GetActiveView()->OnCmdMsg(32813);
    EXPECT_NEAR(dev->m_cfg.dFieldSize, field / 25.4, 1e-12);
    ZelCfg saved;
    ASSERT_TRUE(gf_ReadZelCfg(saved, gf_GetZelCfgFileName(7001)));
    EXPECT_NEAR(saved.dFieldSize, field / 25.4, 1e-12);
    EXPECT_EQ(saved.nUnitType, 1);

    // The board's file goes back to millimetres, as if the board had been absent during a switch.
    saved.dFieldSize = field;
    saved.nUnitType = 0;
    ASSERT_TRUE(gf_SaveZelCfg(saved, gf_GetZelCfgFileName(7001)));
    frame->close();
    m_apps.clear();
    dev = Start();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, 1);
    EXPECT_NEAR(dev->m_cfg.dFieldSize, field / 25.4, 1e-12);
    ASSERT_TRUE(gf_ReadZelCfg(saved, gf_GetZelCfgFileName(7001)));
    EXPECT_EQ(saved.nUnitType, 1);
}

// A turning axis counts its coordinate along the workpiece's surface (diameter x pi per
// revolution), so its range is a length and must follow the unit like the targets do.
TEST_F(SysParamBoardTest, RotaryAxisRangeKeepsTheSameTargetsAfterASwitch)
{
    CZelDev* dev = Start();
    ASSERT_NE(dev, nullptr);
    for (ZelAxisCfg& a : dev->m_cfg.axis) {
        a.nEnable = a.nHoming = 1;
        a.dMin = 10;
        a.dMax = 100;
        a.dRefCoor = 40;
    }
    dev->m_cfg.axis[0].nRotary = 1;
    ASSERT_EQ(dev->InitZel(0, 0), ZEL_OK);
    const struct { double mm; int code; } targets[] = {
        {5, ZEL_ERR_OUTRANGE}, {10.5, ZEL_OK}, {50, ZEL_OK}, {99.5, ZEL_OK}, {150, ZEL_ERR_OUTRANGE},
    };
    CSimBoard* sim = dev->GetSimBoard();
    // Each axis, in millimetres and then in inches: the accepted targets reach the board.
    auto moveAll = [&](double factor) {
        sim->ClearTrace();
        std::vector<std::pair<unsigned, double>> accepted, reached;
        for (unsigned axis = 0; axis < ZEL_AXIS_COUNT; ++axis)
            for (const auto& t : targets) {
                SCOPED_TRACE(testing::Message() << "axis " << axis << " target " << t.mm << " mm");
                EXPECT_EQ(dev->AxisMoveTo(int(axis), t.mm * factor, 0, 0), t.code);
                if (t.code == ZEL_OK)
                    accepted.emplace_back(axis, t.mm * factor);
            }
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_AXISMOVE))
            reached.emplace_back(r.m_nA, r.m_dValue);
        EXPECT_EQ(reached, accepted);
    };
    moveAll(1);
    SwitchUnit(1);
    ASSERT_EQ(dev->m_cfg.nUnitType, 1);
    moveAll(1 / 25.4);
    for (const ZelAxisCfg& a : dev->m_cfg.axis) {
        EXPECT_NEAR(a.dMin, 10 / 25.4, 1e-12);
        EXPECT_NEAR(a.dMax, 100 / 25.4, 1e-12);
        EXPECT_NEAR(a.dRefCoor, 40 / 25.4, 1e-12);
    }
    SwitchUnit(0);
    moveAll(1);
}

// The board follows curves by chords within a tolerance on the workpiece, so a job marks the
// same chords in either unit; a fill follows its outline as closely in either unit.
TEST_F(SysParamBoardTest, CurvesAreMarkedAlongTheSameChordsAndFillsAsCloseInEitherUnit)
{
    CZelDev* dev = Start();
    ASSERT_NE(dev, nullptr);
    CFennix* dm = gf_GetFennix();
    struct Shape
    {
        const char* name;
        std::function<CEntity*()> make;
    };
    const Shape shapes[] = {
        {"circle of radius 1", [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(1, 0)); }},
        {"circle of radius 10", [] { return new CEntCircle2d(Pt2d(20, 0), Pt2d(30, 0)); }},
        {"ellipse", [] { return new CEntEllpise2d(Pt2d(-30, -5), Pt2d(-10, 5)); }},
        {"Bezier",
         [] {
             auto* c = new CEntCurve2d;
             c->m_chain.AddSectToTail(new CSectBezier2d(Pt2d(0, 20), Pt2d(5, 35), Pt2d(15, 5), Pt2d(20, 20)));
             return c;
         }},
        // Last: compared with its circle, not point by point.
        {"hatched circle",
         [] {
             auto* hatch = new CEntHatchGroup;
             hatch->m_hatchParam[0].m_bEnable = 1;
             hatch->m_hatchParam[0].m_dLineDist = 0.5;
             (new CEntCircle2d(Pt2d(0, -20), Pt2d(5, -20)))->InsertToChildTail(hatch);
             hatch->ReHatchFill();
             return hatch;
         }},
    };
    dm->BeginUndo("add");
    for (const Shape& s : shapes)
        s.make()->UD_AddToChildTail(dm);
    dm->EndUndo();
    dm->UpdataBoundBox(0);
    auto markAll = [&] {
        std::vector<std::vector<Pt2d>> all;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            all.push_back(MarkedMm(dev, e));
        return all;
    };
    const std::vector<std::vector<Pt2d>> inMm = markAll();
    ASSERT_EQ(inMm.size(), std::size(shapes));

    for (int unit : {1, 0}) {
        SCOPED_TRACE(unit ? "in inch" : "back in mm");
        SwitchUnit(unit);
        const std::vector<std::vector<Pt2d>> now = markAll();
        ASSERT_EQ(now.size(), inMm.size());
        // The fill's lines end on the chords of its circle (radius 5 about (0, -20)).
        for (const Pt2d& p : now.back())
            EXPECT_NEAR(p.Distance(Pt2d(0, -20)), 5.0, 0.012) << p.x << " " << p.y;
        for (size_t i = 0; i + 1 < now.size(); ++i) {
            SCOPED_TRACE(shapes[i].name);
            ASSERT_GT(inMm[i].size(), 2u);
            ASSERT_EQ(now[i].size(), inMm[i].size());
            for (size_t k = 0; k < now[i].size(); ++k)
                EXPECT_LT(now[i][k].Distance(inMm[i][k]), 1e-6) << k;
        }
    }
}

// The simulated head keeps its physical place across a switch: the first job in the new unit
// jumps from there, taking the time it took before the switch.
TEST_F(SysParamBoardTest, TheHeadStaysWhereItPhysicallyIsAcrossASwitch)
{
    CZelDev* dev = Start();
    ASSERT_NE(dev, nullptr);
    CFennix* dm = gf_GetFennix();
    const Pt2d pts[5] = {Pt2d(20, 20), Pt2d(25, 20), Pt2d(25, 25), Pt2d(20, 25), Pt2d(20, 20)};
    dm->BeginUndo("add");
    (new CEntCurve2d(pts, 5))->UD_AddToChildTail(dm);
    dm->EndUndo();
    // Twice, so the head starts from the square's end.
    MarkedMm(dev, dm->GetChildHead());
    const std::vector<Pt2d> before = MarkedMm(dev, dm->GetChildHead());
    const double time = dev->GetSimBoard()->GetLastRunTime();
    ASSERT_GT(time, 0.0);

    SwitchUnit(1);
    const std::vector<Pt2d> after = MarkedMm(dev, dm->GetChildHead());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(dev->GetSimBoard()->GetLastRunTime(), time, 1e-9 * time);
}

// A document means the same sizes and speeds whichever unit the program had when it was saved.
TEST_F(SysParamBoardTest, ADocumentSavedInOneUnitOpensWithTheSameSizesInTheOther)
{
    ASSERT_NE(Start(), nullptr);
    CFennix* dm = gf_GetFennix();
    const struct { const char* name; int saveUnit; int openUnit; } cases[] = {
        {"saved in mm, opened in inch", 0, 1},
        {"saved in inch, opened in mm", 1, 0},
        {"saved and opened in inch", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (gf_GetCfg()->m_nUnitType != c.saveUnit)
            SwitchUnit(c.saveUnit);
        const double save = c.saveUnit ? 1 / 25.4 : 1.0;
        dm->BeginUndo("add");
        (new CEntRect2d(Pt2d(0, 0), Pt2d(25.4 * save, 10 * save)))->UD_AddToChildTail(dm);
        dm->EndUndo();
        dm->GetPenBox()->GetPen(0)->GetParam().m_dMarkSpeed = 254 * save;
        const QString path = workDir.filePath("doc.tlx");
        ASSERT_EQ(SaveTlxFile(path, " ", " ", " ", 0), TLXF_OK);
        if (gf_GetCfg()->m_nUnitType != c.openUnit)
            SwitchUnit(c.openUnit);
        dm->SetModifyFlag(0);
        if (CTolvexDoc* doc = CTolvexDoc::GetActiveDoc())
            doc->SetModifiedFlag(false);

        QString open = path;
        gf_GetCmdMgr()->Run("FILE", 0, reinterpret_cast<quintptr>(&open));
        const double f = c.openUnit ? 1 / 25.4 : 1.0;
        ASSERT_GT(dm->GetChildCnt(), 0);
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            EXPECT_NEAR(e->GetBox().Width(), 25.4 * f, 1e-12);
        EXPECT_NEAR(dm->GetPenBox()->GetPen(0)->GetParam().m_dMarkSpeed, 254 * f, 1e-12);
        EXPECT_EQ(dm->GetModifyFlag(), 0);
    }
}

// The length files that record no unit, in whatever order the operator switches, the moves in
// fail and the program starts again: a file is converted once per switch that it follows, so
// the value in the configuration's unit (its copy aside while that waits for the next start)
// is always the one typed, and once every move has gone through, the files hold it.
TEST_F(SysParamBoardTest, LengthFilesFollowEverySwitchOnceWhateverMovesFail)
{
    struct Length { const char* file; const char* section; const char* key; double mm; };
    const Length lengths[] = {
        {"UsePenM.ini", "OFFSET", "SPEED", 10},
        {"custom.ini", "AUTOFOCUSPORT", "STD1", 2},
        {"custom.ini", "AUTOFOCUSPORT", "STD2", 12.7},
        {"custom.ini", "AUTOFOCUSPORT", "MOVEDISTMAX", 1},
        {"custom.ini", "AUTOFOCUSPORT", "MOVEDISTMIN", 0.1},
        {"res/param.ini", "PARAM", "CAMERACORNER1X", -50},
        {"res/param.ini", "PARAM", "CAMERACORNER2Y", 40},
        {"res/param.ini", "PARAM", "CAMERAOFFSETX", 2.54},
        {"CameraCalibration.cal", "CALIBRATION", "CENTERX", 10},
        {"CameraCalibration.cal", "CALIBRATION", "SPACINGY", 5},
    };
    const double libSpeed = 500;
    // A step: a switch to a unit, or a start (unit -1); the files whose move in fails meanwhile
    // ("*" all of them); whether the switch tells of files that take the unit at the next start.
    struct Step { int unit; const char* failing; bool told; };
    const struct Sequence { const char* name; std::vector<Step> steps; } sequences[] = {
        {"switch there and back while the pen file is held",
         {{1, "UsePenM.ini", true}, {0, "UsePenM.ini", false}, {-1, "", false}}},
        {"back with the moves going through", {{1, "*", true}, {0, "", false}, {-1, "", false}, {1, "", false}}},
        {"a start that fails again, then back", {{1, "*", true}, {-1, "*", false}, {0, "*", false}, {-1, "", false}}},
        {"failed both ways", {{1, "*", true}, {-1, "", false}, {0, "*", true}, {1, "*", false}, {-1, "", false}}},
        {"moved in at the second start",
         {{1, "UsePenM.ini", true}, {-1, "UsePenM.ini", false}, {-1, "", false}, {0, "", false}}},
        {"held after a good switch",
         {{1, "", false}, {0, "*", true}, {1, "", false}, {0, "*", true}, {-1, "*", false}, {-1, "", false}}},
        {"switched many times",
         {{1, "*", true}, {0, "*", false}, {1, "custom.ini", true}, {0, "", false}, {1, "res/param.ini", true},
          {-1, "", false}, {0, "", false}}},
    };

    QString failing;
    gf_SetUnitFileMove([&failing, this](const QString& from, const QString& to) {
        const QString name = QDir(workDir.path()).relativeFilePath(to);
        if (failing == "*" || failing == name)
            return false;
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    });
    auto valueIn = [this](const QString& file, const Length& l) {
        CQIniFile ini(workDir.filePath(file));
        EXPECT_TRUE(ini.ReadFile()) << file.toStdString();
        return ini.GetValueF(l.section, l.key);
    };
    auto inUnit = [](double mm, int unit) { return unit ? gb_ScaleLength(mm, gb_UnitFactor(1)) : mm; };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        m_apps.clear();
        for (const char* aside : {"*.unit-*", "res/*.unit-*"})
            for (const QString& f : QDir(workDir.filePath(QFileInfo(aside).path())).entryList({QFileInfo(aside).fileName()}))
                ASSERT_TRUE(QFile::remove(workDir.filePath(QFileInfo(aside).path() + "/" + f)));
        CTolvexCfg cfg;
        ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(TOLVEX_DEFAULT_CFG_FILE_NAME), &cfg));
        ASSERT_TRUE(workDir.writeFile("UsePenM.ini", "[PARAM]\nENABLE=0\n[OFFSET]\nSPEED=10\nPOWER=3\n"));
        ASSERT_TRUE(workDir.writeFile("custom.ini", "[AUTOFOCUSPORT]\nSTD1=2\nSTD2=12.7\nMOVEDISTMAX=1\nMOVEDISTMIN=0.1\n"));
        ASSERT_TRUE(workDir.writeFile("res/param.ini", "[PARAM]\nCAMERACORNER1X=-50\nCAMERACORNER2Y=40\nCAMERAOFFSETX=2.54\n"));
        ASSERT_TRUE(workDir.writeFile("CameraCalibration.cal", "[CALIBRATION]\nCENTERX=10\nSPACINGY=5\n"));
        {
            // A library written before it recorded its unit: magic and version, then the
            // unit record (tag, length, one int) cut out.
            CMarkParamLib lib;
            lib.CreateDefault();
            lib.GetParam(0)->m_dMarkSpeed = libSpeed;
            const QString path = workDir.filePath("PARAM/MarkParam.lib");
            ASSERT_TRUE(lib.SaveParamLib(path));
            QByteArray bytes = workDir.readFile("PARAM/MarkParam.lib");
            bytes = bytes.left(8) + bytes.mid(20, bytes.size() - 24);
            gf_AppendCrc32(bytes);
            ASSERT_TRUE(workDir.writeFile("PARAM/MarkParam.lib", bytes));
        }
        failing.clear();
        ASSERT_NE(Start(), nullptr);
        int n = 0;
        for (const Step& step : seq.steps) {
            SCOPED_TRACE(testing::Message() << "step " << ++n);
            failing = step.failing;
            if (step.unit < 0) {
                m_apps.clear();
                ASSERT_NE(Start(), nullptr);
            } else {
                const qsizetype told = BoxTexts().size();
                SwitchUnit(step.unit);
                const QStringList boxes = BoxTexts().mid(told);
                EXPECT_EQ(boxes.size(), step.told ? 1 : 0) << boxes.join("\n").toStdString();
                if (step.told && boxes.size() == 1) {
                    EXPECT_TRUE(boxes[0].startsWith("These files take the new unit at the next start:"));
                    if (QString(step.failing) != "*")
                        EXPECT_TRUE(boxes[0].contains(workDir.filePath(step.failing))) << boxes[0].toStdString();
                }
            }
            const int unit = gf_GetCfg()->m_nUnitType;
            const QString ours = unit ? ".unit-inch" : ".unit-mm", other = unit ? ".unit-mm" : ".unit-inch";
            for (const Length& l : lengths) {
                SCOPED_TRACE(testing::Message() << l.file << " " << l.key);
                EXPECT_FALSE(QFileInfo::exists(workDir.filePath(QString(l.file) + other)));
                // A file whose move in failed keeps the other unit until its copy goes in.
                const bool waiting = QFileInfo::exists(workDir.filePath(QString(l.file) + ours));
                if (waiting)
                    EXPECT_EQ(valueIn(QString(l.file) + ours, l), inUnit(l.mm, unit));
                EXPECT_EQ(valueIn(l.file, l), inUnit(l.mm, waiting ? !unit : unit));
            }
            CMarkParamLib lib;
            ASSERT_EQ(lib.LoadParamLib(workDir.filePath("PARAM/MarkParam.lib")), CMarkParamLib::LOAD_OK);
            EXPECT_EQ(lib.GetParam(0)->m_dMarkSpeed, inUnit(libSpeed, unit));
        }
        // The last start moved every copy in.
        EXPECT_EQ(QDir(workDir.path()).entryList({"*.unit-*"}) + QDir(workDir.filePath("res")).entryList({"*.unit-*"}),
                  QStringList());
    }
    gf_SetUnitFileMove(nullptr);
}

// A program that ended after a switch saved the configuration but before it moved the length
// files in: the next start moves in those of the configuration's unit and drops the others.
TEST_F(SysParamBoardTest, AStartFinishesTheLengthFilesOfASwitchCutShort)
{
    const QByteArray mm = "[PARAM]\nCAMERACORNER1X=-50\n", inch = "[PARAM]\nCAMERACORNER1X=-1.968503937\n";
    struct Case { const char* name; int cfgUnit; const char* aside; QByteArray want; };
    const Case cases[] = {
        {"saved in inch, files still aside", 1, "res/param.ini.unit-inch", inch},
        {"never saved, files aside for nothing", 0, "res/param.ini.unit-inch", mm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTolvexCfg cfg;
        cfg.m_nUnitType = c.cfgUnit;
        ASSERT_TRUE(SaveTolvexCfg(workDir.filePath(TOLVEX_DEFAULT_CFG_FILE_NAME), &cfg));
        ASSERT_TRUE(workDir.writeFile("res/param.ini", mm));
        ASSERT_TRUE(workDir.writeFile(c.aside, inch));
        ASSERT_NE(Start(), nullptr);
        ASSERT_EQ(gf_GetCfg()->m_nUnitType, c.cfgUnit);
        EXPECT_EQ(workDir.readFile("res/param.ini"), c.want);
        EXPECT_FALSE(QFileInfo::exists(workDir.filePath(c.aside)));
        m_apps.clear();
    }
}

} // namespace
