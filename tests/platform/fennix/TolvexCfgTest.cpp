#include "platform/fennix/config/TolvexCfg.h"

#include "platform/fennix/config/QIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A record in which every setting differs from its default. Keep in step with CTolvexCfg.
CTolvexCfg allChanged()
{
    CTolvexCfg c;
    c.m_nUnitType = 1;
    c.m_dLogMinX = -123.25; c.m_dLogMaxX = 456.5; c.m_dLogMinY = -789.125; c.m_dLogMaxY = 1011.0625;
    c.m_bShowRuler = 0; c.m_bShowGrid = 1; c.m_bShowGuideLine = 0;
    c.m_bSnapGrid = 1; c.m_bSnapGuideLine = 1; c.m_bSnapObject = 1;
    c.m_dGridDist = 0.1;   // not exact in binary: must still read back bit for bit
    c.m_bShowObjectList = 0; c.m_bShowIoMonitor = 1;
    c.m_bShowWorkSpace = 0; c.m_bCircleWorkSpace = 1; c.m_bShowCenterCross = 1; c.m_bWorkAreaFromBoard = 0;
    c.m_dWorkAreaLeft = -55.5; c.m_dWorkAreaBottom = -44.4; c.m_dWorkAreaWidth = 110.456; c.m_dWorkAreaHeight = 1.0 / 3.0;
    c.m_crBackground = 0x80102030; c.m_crWorkSpace = 0xFF405060; c.m_crGrid = 0x00000000; c.m_crGuideLine = 0xFFFFFFFF;
    c.m_bAutoSave = 1; c.m_nAutoSaveInterval = 7; c.m_nUndoDepth = 0; c.m_nRedoDepth = 99;
    c.m_dPasteOffsetX = 2.5; c.m_dPasteOffsetY = -2.5;
    c.m_dNudgeDist = 0.001; c.m_dBigNudgeScale = 3.5; c.m_dRotateAngle = 12.345;
    c.m_nOriginPtNum = 8; c.m_dToOriginX = 1e-9; c.m_dToOriginY = -1e9; c.m_bKeepRatio = 1; c.m_nPosDatum = 4;
    c.m_nDefaultPen = 255; c.m_dContourPrecision = 0.002;
    c.m_nWorkMode = 3; c.m_bUserLogin = 1;
    c.m_strStartProgram = QStringLiteral(" /opt/tools/start \"a b\" C:\\dir\\n ");
    c.m_strExitProgram = QStringLiteral("line1\nline2\r[SECTION] ;x=y #");
    c.m_bMarkMutex = 1; c.m_nPenLaserType = 4; c.m_bOptimizeMode = 1;
    c.m_nInPortMask = 0x0005; c.m_nOutPortMask = 0xF0FF;
    c.m_bRemoteMark = 1; c.m_strRemoteIP = QStringLiteral("192.168.0.17");
    c.m_nLangPrimary = 4; c.m_nLangSub = 2; c.m_strLangFile = QStringLiteral("简体中文.ini");
    c.m_bImportPreview = 0; c.m_bImportCenter = 1; c.m_bDxfUnitInch = 1;
    c.m_bBmpBidirScan = 1; c.m_bBmpDither = 1; c.m_bBmpDrillMode = 1; c.m_bBmpFixedDpi = 1;
    c.m_bBmpGray = 1; c.m_bBmpInvert = 1; c.m_bBmpYScan = 1; c.m_bBmpPixelPower = 1;
    c.m_nBmpDpi = 2000; c.m_nBmpFlags = 0x300 | 0x5; c.m_dBmpDrillTime = 0.75;
    c.m_bBmpLineInc = 1; c.m_nBmpLineInc = 100; c.m_bBmpSkipLowGray = 1; c.m_nBmpLowGrayThreshold = 255;
    c.m_dBmpBidirOffset = 0.03; c.m_dBmpAllOffset = -0.02; c.m_dBmpAccDist = 1.5; c.m_dBmpDecDist = 2.5;
    c.m_nHatchMarkContour = 0; c.m_nHatchToggleFlag = 1;
    for (int i = 0; i < 3; ++i) {
        CTolvexCfg::HatchBlock& h = c.m_hatchParam[i];
        h.m_bEnable = i == 0 ? 0 : 1; h.m_nPen = 10 + i; h.m_nFlags = 0x400 | 0x8 | i;
        h.m_dEdgeOffset = 0.1 + i; h.m_dLineDist = 0.05 + i; h.m_dStartOffset = 0.2 + i; h.m_dEndOffset = 0.3 + i;
        h.m_dAngle = 45.0 + i; h.m_dAutoRotateAngle = 7.5 + i; h.m_dLineReduction = 0.4 + i;
        h.m_dLoopDist = 0.6 + i; h.m_dBoardStep = 0.0025 + i; h.m_nLoopNum = 1000 - i; h.m_nCount = 2 + i;
        h.m_bIncFill = 1; h.m_dIncLineDist = -0.01 - i; h.m_dIncLoopDist = 0.02 + i;
    }
    CTolvexCfg::SpiralParam& s = c.m_spiralParam;
    s.m_nPen = 3; s.m_nSpiralType = 2; s.m_dMinPitch = 0.2; s.m_dMaxPitch = 0.7; s.m_dPitchInc = 0.03;
    s.m_dMinRadius = 0.4; s.m_nOutEdgeLoops = 2; s.m_nInEdgeLoops = 5; s.m_nDirection = 1;
    c.m_nExtAxis = 1; c.m_nExtAxisOriginMode = 2; c.m_bExtAxisRelative = 1; c.m_nExtAxisUnitType = 2;
    c.m_dExtAxisPulsePerUnit = 1234.5; c.m_dExtAxisTarget = -90.0; c.m_dExtAxisMinSpeed = 50.0;
    c.m_dExtAxisMaxSpeed = 5000.0; c.m_dExtAxisAccTime = 250.0;
    CTolvexCfg::TextParam* texts[] = {&c.m_textParam, &c.m_barcodeTextParam};
    for (int i = 0; i < 2; ++i) {
        CTolvexCfg::TextParam& t = *texts[i];
        t.m_nFontId = 4 + i; t.m_dWidth = 2.5 + i; t.m_dHeight = 3.5 + i; t.m_dCharSpace = 0.25 + i;
        t.m_dCharAngle = 0.1745 + i; t.m_dSpaceWidth = 1.25 + i; t.m_nAlign = 1 + i;
    }
    c.m_bTextSameWidth = 1; c.m_bTextBold = 1; c.m_bTextItalic = 1; c.m_nTextOrientation = 1;
    return c;
}

// Every length of the record (the ones a change of unit converts).
std::vector<double*> lengthsOf(CTolvexCfg& c)
{
    std::vector<double*> v = {
        &c.m_dLogMinX, &c.m_dLogMaxX, &c.m_dLogMinY, &c.m_dLogMaxY, &c.m_dGridDist,
        &c.m_dWorkAreaLeft, &c.m_dWorkAreaBottom, &c.m_dWorkAreaWidth, &c.m_dWorkAreaHeight,
        &c.m_dPasteOffsetX, &c.m_dPasteOffsetY, &c.m_dNudgeDist, &c.m_dToOriginX, &c.m_dToOriginY,
        &c.m_dContourPrecision, &c.m_dBmpBidirOffset, &c.m_dBmpAllOffset, &c.m_dBmpAccDist, &c.m_dBmpDecDist,
        &c.m_spiralParam.m_dMinPitch, &c.m_spiralParam.m_dMaxPitch, &c.m_spiralParam.m_dPitchInc,
        &c.m_spiralParam.m_dMinRadius};
    for (CTolvexCfg::HatchBlock& h : c.m_hatchParam) {
        for (double* d : {&h.m_dEdgeOffset, &h.m_dLineDist, &h.m_dStartOffset, &h.m_dEndOffset, &h.m_dLineReduction,
                          &h.m_dLoopDist, &h.m_dBoardStep, &h.m_dIncLineDist, &h.m_dIncLoopDist})
            v.push_back(d);
    }
    for (CTolvexCfg::TextParam* t : {&c.m_textParam, &c.m_barcodeTextParam}) {
        for (double* d : {&t->m_dWidth, &t->m_dHeight, &t->m_dCharSpace, &t->m_dSpaceWidth})
            v.push_back(d);
    }
    return v;
}

class TolvexCfgFile : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QString write(const char* name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

}  // namespace

TEST(TolvexCfg, DefaultsOthersRelyOn)
{
    const CTolvexCfg c;
    EXPECT_EQ(c.m_nUnitType, 0);
    EXPECT_EQ(c.m_strLangFile, QStringLiteral("DEFENGLISH"));
    EXPECT_EQ(c.m_nLangPrimary, 9);
    EXPECT_EQ(c.m_nLangSub, 1);
    EXPECT_GE(c.m_nAutoSaveInterval, 1);
    EXPECT_EQ(c.m_nInPortMask, 0xFFFF);
    EXPECT_EQ(c.m_nOutPortMask, 0xFFFF);
    EXPECT_GT(c.m_dWorkAreaWidth, 0.0);
    EXPECT_GT(c.m_dWorkAreaHeight, 0.0);
    EXPECT_LT(c.m_dLogMinX, c.m_dLogMaxX);
    EXPECT_LT(c.m_dLogMinY, c.m_dLogMaxY);
    // A new hatch starts with its first block on; the blocks otherwise carry the block defaults.
    EXPECT_EQ(c.m_hatchParam[0].m_bEnable, 1);
    EXPECT_EQ(c.m_hatchParam[1], CTolvexCfg::HatchBlock());
    EXPECT_EQ(c.m_hatchParam[0].m_nFlags, 0x81);
    EXPECT_DOUBLE_EQ(c.m_hatchParam[0].m_dBoardStep, 100.0 / 65535.0);
    EXPECT_EQ(c.m_textParam.m_dWidth, 5.0);
    EXPECT_EQ(c.m_textParam.m_dHeight, 10.0);
}

TEST_F(TolvexCfgFile, SaveAndReadGiveBackEveryField)
{
    const CTolvexCfg saved = allChanged();
    const QString file = path("Tolvex2.cfg");
    ASSERT_NE(SaveTolvexCfg(file, &saved), 0);
    CTolvexCfg read;
    ASSERT_NE(ReadTolvexCfg(file, &read), 0);
    EXPECT_EQ(read, saved);
    EXPECT_EQ(read.m_strStartProgram, saved.m_strStartProgram);   // leading and trailing blanks kept
    EXPECT_EQ(read.m_strExitProgram, saved.m_strExitProgram);     // line breaks kept

    // Saving again replaces the file as a whole: the defaults come back.
    const CTolvexCfg defaults;
    ASSERT_NE(SaveTolvexCfg(file, &defaults), 0);
    ASSERT_NE(ReadTolvexCfg(file, &read), 0);
    EXPECT_EQ(read, defaults);
}

TEST_F(TolvexCfgFile, LongTextsAreCutTo255Characters)
{
    CTolvexCfg c;
    c.m_strStartProgram = QString(300, QLatin1Char('x'));
    const QString file = path("long.cfg");
    ASSERT_NE(SaveTolvexCfg(file, &c), 0);
    CTolvexCfg read;
    ASSERT_NE(ReadTolvexCfg(file, &read), 0);
    EXPECT_EQ(read.m_strStartProgram, QString(255, QLatin1Char('x')));
}

TEST_F(TolvexCfgFile, MissingOrDamagedFileGivesZeroAndDefaults)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty.cfg", QByteArray()},
        {"text.cfg", "just some text\nwithout sections\n"},
        {"noheader.cfg", "[GENERAL]\nUNITTYPE=1\n"},
        {"noversion.cfg", "[TOLVEXCFG]\n[GENERAL]\nUNITTYPE=1\n"},
        {"badversion.cfg", "[TOLVEXCFG]\nVERSION=abc\n[GENERAL]\nUNITTYPE=1\n"},
        {"zeroversion.cfg", "[TOLVEXCFG]\nVERSION=0\n[GENERAL]\nUNITTYPE=1\n"},
        {"binary.cfg", QByteArray("\x00\xff\x13\x37[TOLVEX\x00", 12)},
    };
    QStringList files = {path("missing.cfg"), m_dir.path(), QString()};
    for (const auto& d : damaged)
        files.append(write(d.name, d.bytes));
    for (const QString& file : files) {
        CTolvexCfg c = allChanged();
        EXPECT_EQ(ReadTolvexCfg(file, &c), 0) << file.toStdString();
        EXPECT_EQ(c, CTolvexCfg()) << file.toStdString();
    }
    EXPECT_EQ(ReadTolvexCfg(path("missing.cfg"), nullptr), 0);
    EXPECT_EQ(SaveTolvexCfg(path("x.cfg"), nullptr), 0);
    const CTolvexCfg c;
    EXPECT_EQ(SaveTolvexCfg(path("no/such/folder/x.cfg"), &c), 0);
}

TEST_F(TolvexCfgFile, ReadKeepsDefaultsForMissingOrBadValuesAndIgnoresUnknownKeys)
{
    const QString file = write("partial.cfg",
                               "; written by hand\n"
                               "[tolvexcfg]\nversion=2\nFUTURE=1\n"
                               "[General]\nUnitType=5\nDEFAULTPEN=300\nWORKMODE=2\nINPORTMASK=0x00F0\n"
                               "OUTPORTMASK=12\nSTARTPROGRAM=plain text\n"
                               "[WORKSPACE]\nWIDTH=abc\nHEIGHT=1e999\nLEFT= -12.5 \n"
                               "[EDIT]\nORIGINPTNUM=12\n"
                               "[AUTOSAVE]\nINTERVAL=-5\n"
                               "[COLOR]\nGRID=#112233\nBACKGROUND=red\n"
                               "[HATCH2]\nLOOPDIST=-1\nCOUNT=0\nLOOPNUM=5000\n"
                               "[UNKNOWNSECTION]\nX=1\n");
    CTolvexCfg c;
    ASSERT_NE(ReadTolvexCfg(file, &c), 0);
    CTolvexCfg expected;
    expected.m_nUnitType = 1;               // any other value than 0 is inch
    expected.m_nDefaultPen = 255;           // brought into range
    expected.m_nWorkMode = 2;
    expected.m_nInPortMask = 0x00F0;
    expected.m_nOutPortMask = 12;
    expected.m_strStartProgram = QStringLiteral("plain text");
    expected.m_dWorkAreaLeft = -12.5;       // width "abc" and height overflow keep their defaults
    expected.m_nOriginPtNum = 8;
    expected.m_nAutoSaveInterval = 1;
    expected.m_crGrid = qRgb(0x11, 0x22, 0x33);
    expected.m_hatchParam[1].m_dLoopDist = 0.0;
    expected.m_hatchParam[1].m_nCount = 1;
    expected.m_hatchParam[1].m_nLoopNum = 1000;
    EXPECT_EQ(c, expected);
}

TEST(TolvexCfgUnit, ToInchDividesEveryLengthAndNothingElse)
{
    const CTolvexCfg mm = allChanged();
    CTolvexCfg base = mm;
    base.m_nUnitType = 0;
    CTolvexCfg inch = base;
    ChangeCfgUnitType(&inch, 1);
    EXPECT_EQ(inch.m_nUnitType, 1);
    const std::vector<double*> before = lengthsOf(base);
    const std::vector<double*> after = lengthsOf(inch);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_DOUBLE_EQ(*after[i], *before[i] / 25.4) << "length #" << i;
    // With the lengths put back, the rest of the record is untouched.
    for (size_t i = 0; i < before.size(); ++i)
        *after[i] = *before[i];
    inch.m_nUnitType = 0;
    EXPECT_EQ(inch, base);
}

TEST(TolvexCfgUnit, RoundTripAndNoOpChanges)
{
    CTolvexCfg base = allChanged();
    base.m_nUnitType = 0;
    CTolvexCfg c = base;
    ChangeCfgUnitType(&c, 1);
    ChangeCfgUnitType(&c, 0);
    EXPECT_EQ(c.m_nUnitType, 0);
    const std::vector<double*> before = lengthsOf(base);
    const std::vector<double*> after = lengthsOf(c);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(*after[i], *before[i], 1e-9 * std::max(1.0, std::abs(*before[i]))) << "length #" << i;

    CTolvexCfg same = base;
    ChangeCfgUnitType(&same, 0);
    EXPECT_EQ(same, base);
    CTolvexCfg inch = allChanged();   // unit 1
    const CTolvexCfg inchBefore = inch;
    ChangeCfgUnitType(&inch, 2);      // still inch
    EXPECT_EQ(inch, inchBefore);
    ChangeCfgUnitType(nullptr, 1);
}

// The defaults (grid 10, nudge 1, hatch line 1 and loop 0.5, spiral pitch 0.1, text 5 x 10) and
// every setting changed: any number of trips gives back every length typed bit for bit, and
// every inch value the same each time. The board step (100 / 65535, not typed) may move in its
// last digits on the first trip, and no further.
TEST(TolvexCfgUnit, ManyRoundTripsGiveBackEveryLengthBitForBit)
{
    CTolvexCfg changed = allChanged();
    changed.m_nUnitType = 0;
    changed.m_nExtAxisUnitType = 1;
    changed.m_dWorkAreaHeight = 0.333;   // typed, where allChanged has a third
    CTolvexCfg inInch = changed;
    inInch.m_nUnitType = 1;
    for (const CTolvexCfg& start : {CTolvexCfg(), changed, inInch}) {
        SCOPED_TRACE(start.m_nUnitType ? "kept in inch" : start == CTolvexCfg() ? "defaults" : "every setting changed");
        const int home = start.m_nUnitType;
        CTolvexCfg c = start, away, back = start;
        for (int trip = 1; trip <= 20; ++trip) {
            SCOPED_TRACE(trip);
            ChangeCfgUnitType(&c, !home);
            if (trip > 2)
                ASSERT_EQ(c, away);
            away = c;
            ChangeCfgUnitType(&c, home);
            if (trip == 1)
                for (int i = 0; i < 3; ++i) {
                    const double step = start.m_hatchParam[i].m_dBoardStep;
                    EXPECT_NEAR(c.m_hatchParam[i].m_dBoardStep, step, step * 1e-14);
                    back.m_hatchParam[i].m_dBoardStep = c.m_hatchParam[i].m_dBoardStep;
                }
            ASSERT_EQ(c, back);
        }
    }
}

TEST(TolvexCfgUnit, ExtendedAxisInLengthUnitsFollowsTheUnit)
{
    CTolvexCfg c;
    c.m_nExtAxisUnitType = 1;
    c.m_dExtAxisTarget = 25.4;
    c.m_dExtAxisPulsePerUnit = 100.0;   // pulses per millimetre
    ChangeCfgUnitType(&c, 1);
    EXPECT_DOUBLE_EQ(c.m_dExtAxisTarget, 1.0);
    EXPECT_DOUBLE_EQ(c.m_dExtAxisPulsePerUnit, 2540.0);
    EXPECT_DOUBLE_EQ(c.m_dExtAxisMaxSpeed, CTolvexCfg().m_dExtAxisMaxSpeed);   // pulses per second
}
