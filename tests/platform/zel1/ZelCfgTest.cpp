#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelCfgUnit.h"
#include "platform/zel1/ScaleBoardCfg.h"
#include "platform/gometa/UnitScale.h"

#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/QComByte.h"
#include "platform/zel1/StartMarkDlg.h"
#include "platform/zel1/UsbMonitor.h"

#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Every field away from its default, each with its own value, so a field that is not written
// or read back shows up in the comparison.
ZelCfg MakeEveryFieldSet()
{
    ZelCfg c;
    gf_InitZelCfg(c);
    int n = 1;
    auto i = [&n]() { return 100 + n++; };
    auto d = [&n]() { return 0.25 + n++; };
    c.nLaserType = 4; c.nFiberType = 7; c.nPulseWidthFlag = i(); c.nPointDistFlag = i();
    c.nLaserOutFlag = i(); c.nPowerAnalogOut = i(); c.nFreqAnalogOut = i(); c.nAnalogOut = i();
    c.nMarkTimeFlag = i(); c.nMaxFreq = i(); c.nMinFreq = i(); c.dMinCurrent = d();
    c.dMaxCurrent = d(); c.nMoDelay = i(); c.dClock = d(); c.nQSwitchOpt = i();
    c.dFieldSize = d(); c.dFieldOffsetX = -d(); c.dFieldOffsetY = d(); c.nSwapXY = 1;
    for (int k = 0; k < 2; ++k) {
        c.dBarrel[k] = d(); c.dParallel[k] = d(); c.dTrapezium[k] = d(); c.dGalvoScale[k] = d();
    }
    c.nUseCorFile = 1; c.strCorFile = QStringLiteral("/tmp/cor é.cor");
    c.nAnalogOut1Use = i(); c.nAnalogOut2Use = i(); c.nPwmUse = i(); c.nPwmFreq = i();
    c.nStandbyEnable = i(); c.nStandbyFreq = i(); c.nStandbyPulseWidth = 4000000000u;
    c.nFpkEnable = i(); c.nFpkLength = i(); c.nFpkMode = i(); c.nFpkParam1 = i();
    c.dFpkParam2 = d(); c.dFpkParam3 = d(); c.nFpkParam4 = i(); c.nFpkParam5 = i();
    c.nBoardShift = i();
    for (int k = 0; k < ZEL_TABLE_SIZE; ++k)
        for (int j = 0; j < 2; ++j) {
            c.dAnalogTable1[k][j] = d(); c.dAnalogTable2[k][j] = d(); c.dPowerCurve[k][j] = d();
        }
    c.nDynFocus = 1;
    for (int k = 0; k < ZEL_DYN_TABLE_SIZE; ++k) {
        c.dDynTable[k] = d(); c.wDynTable[k] = quint16(60000 + k);
    }
    c.nDynSet1 = i(); c.nDynSet2 = i();
    for (ZelAxisCfg& a : c.axis) {
        a.nEnable = i(); a.nKind = i(); a.nDir = i(); a.nRotary = i(); a.nHoming = i();
        a.dMin = -d(); a.dMax = d(); a.dPulsePerRev = d(); a.dLeadPerRev = d(); a.dRatio = d();
        a.dDiameter = d(); a.dOriginSpeed = d(); a.dExtraRatio = d();
        a.dRevFactor[0] = d(); a.dRevFactor[1] = d(); a.dRefCoor = d();
    }
    c.nPowerOutBit = 1; c.nPowerOutLow = 1; c.nLampOutBit = 2; c.nLampOutLow = 1;
    c.nRedOutBit = 3; c.nRedOutLow = 1; c.nBusyOutBit = 4; c.nBusyOutLow = 1;
    c.nErrorOutBit = 5; c.nErrorOutLow = 1; c.nFinishOutBit = 6; c.nFinishOutLow = 1;
    c.nFinishPulseMs = i();
    c.nStartInBit = 7; c.nStartInLow = 1; c.nStartInEdge = 1; c.nStartInLatch = 1;
    c.nLightInBit = 8; c.nLightInLow = 1; c.nPowerOffInBit = 9; c.nPowerOffInLow = 1;
    c.wStopHighMask = 0x8001; c.wStopLowMask = 0x0ff0;
    for (int k = 0; k < ZEL_INPUT_COUNT; ++k)
        c.strInputName[k] = QStringLiteral("Türe %1").arg(k);
    c.nInListWait = 1;
    c.nCmdFile = 1; c.nStartDelay = i(); c.nEndDelay = i(); c.nEndJumpMode = 6;
    c.dEndX = d(); c.dEndY = -d(); c.nOnePartPerStart = 1; c.nCountReset = 1; c.nPartByPart = 1;
    c.nConfirmMark = 1; c.nSaveEachPart = 1; c.nTotalMarked = 123456; c.nRunSwitch = 1;
    c.nSleepTime = i(); c.nPointerIdle = 1;
    c.nRedShowContour = 1; c.nRedContinue = 1; c.dRedSpeed = d(); c.dRedScaleX = d();
    c.dRedScaleY = d(); c.dRedOffsetX = d(); c.dRedOffsetY = d();
    c.nFly = 1; c.nEncoderFly = 1; c.nFlyNoWait = 1; c.nFlyLevel = 1; c.nFlyPerObject = 1;
    c.nFlyKeepGroups = 1; c.nFlyDirection = 1; c.nFlyOffsetUse = 1; c.nFlyDelay = i();
    c.nRemarkPrompt = 1; c.nEncoderUnit = 1; c.dEncoderScale = d(); c.dFlyJumpSpeed = d();
    c.nFlyTrigger = 8;
    gf_SetZelCfgPassword(c, QStringLiteral("Secret7"));
    return c;
}

class ZelCfgTest : public TolvexTest
{
protected:
    QString CfgPath() const { return workDir.filePath(QStringLiteral("PLUG/markcfg42")); }
};

TEST_F(ZelCfgTest, DefaultsOfKeyFields)
{
    ZelCfg c;
    c.nLaserType = 0;
    c.nTotalMarked = 99;
    gf_SetZelCfgPassword(c, QStringLiteral("x"));
    gf_InitZelCfg(c);
    EXPECT_EQ(c.nLaserType, 3);
    EXPECT_EQ(c.nTotalMarked, 0);
    EXPECT_FALSE(gf_HasZelCfgPassword(c));
    EXPECT_DOUBLE_EQ(c.dFieldSize, 100.0);
    EXPECT_DOUBLE_EQ(c.dBarrel[1], 1.0);
    EXPECT_DOUBLE_EQ(c.dGalvoScale[0], 100.0);
    EXPECT_DOUBLE_EQ(c.dRedSpeed, 3000.0);
    // No input or output is wired until the operator says so.
    for (int bit : {c.nPowerOutBit, c.nLampOutBit, c.nRedOutBit, c.nBusyOutBit, c.nErrorOutBit,
                    c.nFinishOutBit, c.nStartInBit, c.nLightInBit, c.nPowerOffInBit})
        EXPECT_EQ(bit, -1);
    EXPECT_EQ(c.wStopHighMask, 0);
    EXPECT_EQ(c.strInputName[15], QStringLiteral("Input 15"));
    // Linear tables: output follows input.
    EXPECT_DOUBLE_EQ(c.dPowerCurve[10][0], 100.0);
    EXPECT_DOUBLE_EQ(c.dPowerCurve[10][1], 100.0);
    EXPECT_DOUBLE_EQ(c.dAnalogTable1[3][0], 30.0);
    EXPECT_EQ(c.axis[1].nEnable, 0);
}

TEST_F(ZelCfgTest, SaveAndReadKeepEveryField)
{
    const ZelCfg saved = MakeEveryFieldSet();
    ASSERT_TRUE(gf_SaveZelCfg(saved, CfgPath()));
    ZelCfg read;
    gf_InitZelCfg(read);
    ASSERT_TRUE(gf_ReadZelCfg(read, CfgPath()));
    EXPECT_TRUE(read == saved);
    EXPECT_TRUE(gf_CheckZelCfgPassword(read, QStringLiteral("Secret7")));

    // Saving again over the old file works and changes what is read.
    ZelCfg next = saved;
    next.nTotalMarked = 7;
    ASSERT_TRUE(gf_SaveZelCfg(next, CfgPath()));
    ASSERT_TRUE(gf_ReadZelCfg(read, CfgPath()));
    EXPECT_EQ(read.nTotalMarked, 7);

    // A missing board folder is made rather than losing the settings.
    const QString elsewhere = workDir.filePath("gone/PLUG/markcfg9");
    ASSERT_TRUE(gf_SaveZelCfg(next, elsewhere));
    ASSERT_TRUE(gf_ReadZelCfg(read, elsewhere));
}

TEST_F(ZelCfgTest, LongInputNamesAreCut)
{
    ZelCfg c;
    gf_InitZelCfg(c);
    c.strInputName[2] = QString(300, QLatin1Char('n'));
    ASSERT_TRUE(gf_SaveZelCfg(c, CfgPath()));
    ASSERT_TRUE(gf_ReadZelCfg(c, CfgPath()));
    EXPECT_EQ(c.strInputName[2].size(), ZEL_INPUT_NAME_MAX);
}

TEST_F(ZelCfgTest, BadFilesAreRefusedAndLeaveTheConfiguration)
{
    ZelCfg good = MakeEveryFieldSet();
    ASSERT_TRUE(gf_SaveZelCfg(good, CfgPath()));
    const QByteArray bytes = workDir.readFile(QStringLiteral("PLUG/markcfg42"));
    ASSERT_GT(bytes.size(), 100);

    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    QByteArray wrongMagic = bytes;
    wrongMagic[0] = 'X';
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", bytes.left(bytes.size() - 9)},
        {"one byte flipped", flipped},
        {"foreign magic", wrongMagic},
        {"text file", QByteArray("[MARK]\nTOTAL=1\n")},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("PLUG/bad"), t.data));
        ZelCfg c;
        gf_InitZelCfg(c);
        c.nTotalMarked = 5;
        const ZelCfg before = c;
        EXPECT_EQ(gf_ReadZelCfg(c, workDir.filePath(QStringLiteral("PLUG/bad"))), 0);
        EXPECT_TRUE(c == before);
    }
    ZelCfg c;
    EXPECT_EQ(gf_ReadZelCfg(c, workDir.filePath(QStringLiteral("PLUG/missing"))), 0);
    // A folder that cannot be made (a file stands in its place) fails the save.
    EXPECT_EQ(gf_SaveZelCfg(c, workDir.filePath(QStringLiteral("PLUG/markcfg42/markcfg1"))), 0);
}

TEST_F(ZelCfgTest, NumbersOutOfRangeKeepTheLastGoodValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ZelCfg last;   // what the board held before the read
    gf_InitZelCfg(last);
    last.dBarrel[0] = 1.05;
    last.dParallel[1] = 0.98;
    last.dGalvoScale[0] = 97;
    last.dFieldSize = 110;
    last.axis[1].dDiameter = 30;
    last.dPowerCurve[3][1] = 33;
    // A refused record keeps the last good value of every entry it holds.
    using Spoil = void (*)(ZelCfg&, double);
    using Keep = void (*)(ZelCfg&, const ZelCfg&);
    const struct
    {
        const char* name;
        Spoil spoil;
        double value;
        Keep keep;         // nullptr: taken as it is
        const char* key;   // named in the refusal
    } cases[] = {
        {"barrel NaN", [](ZelCfg& c, double v) { c.dBarrel[0] = v; }, nan,
         [](ZelCfg& c, const ZelCfg& l) { std::copy(l.dBarrel, l.dBarrel + 2, c.dBarrel); }, "dBarrel[0]"},
        {"barrel 1e300", [](ZelCfg& c, double v) { c.dBarrel[1] = v; }, 1e300,
         [](ZelCfg& c, const ZelCfg& l) { std::copy(l.dBarrel, l.dBarrel + 2, c.dBarrel); }, "dBarrel[1]"},
        {"parallelogram 0", [](ZelCfg& c, double v) { c.dParallel[0] = v; }, 0,
         [](ZelCfg& c, const ZelCfg& l) { std::copy(l.dParallel, l.dParallel + 2, c.dParallel); }, "dParallel[0]"},
        {"trapezium above the dialog's 1000", [](ZelCfg& c, double v) { c.dTrapezium[1] = v; }, 1000.5,
         [](ZelCfg& c, const ZelCfg& l) { std::copy(l.dTrapezium, l.dTrapezium + 2, c.dTrapezium); }, "dTrapezium[1]"},
        {"galvo scale infinite", [](ZelCfg& c, double v) { c.dGalvoScale[1] = v; }, inf,
         [](ZelCfg& c, const ZelCfg& l) { std::copy(l.dGalvoScale, l.dGalvoScale + 2, c.dGalvoScale); }, "dGalvoScale[1]"},
        {"field size NaN", [](ZelCfg& c, double v) { c.dFieldSize = v; }, nan,
         [](ZelCfg& c, const ZelCfg& l) { c.dFieldSize = l.dFieldSize; }, "dFieldSize"},
        {"axis diameter -inf", [](ZelCfg& c, double v) { c.axis[1].dDiameter = v; }, -inf,
         [](ZelCfg& c, const ZelCfg& l) { c.axis[1].dDiameter = l.axis[1].dDiameter; }, "axis[1].dDiameter"},
        {"power curve entry NaN", [](ZelCfg& c, double v) { c.dPowerCurve[3][1] = v; }, nan,
         [](ZelCfg& c, const ZelCfg& l) { std::copy(&l.dPowerCurve[0][0], &l.dPowerCurve[0][0] + 2 * ZEL_TABLE_SIZE, &c.dPowerCurve[0][0]); }, "dPowerCurve[3][1]"},
        {"barrel at the dialog's bounds", [](ZelCfg& c, double) { c.dBarrel[0] = 0.001; c.dBarrel[1] = 1000; }, 0, nullptr, nullptr},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ZelCfg file = MakeEveryFieldSet();
        t.spoil(file, t.value);
        ASSERT_TRUE(gf_SaveZelCfg(file, CfgPath()));
        ZelCfg got = last;
        QStringList refused;
        EXPECT_EQ(gf_ReadZelCfg(got, CfgPath(), &refused), 1);
        ASSERT_EQ(refused.size(), t.key ? 1 : 0);
        if (t.key) {
            EXPECT_TRUE(refused[0].startsWith(CfgPath() + ": ")) << refused[0].toStdString();
            EXPECT_TRUE(refused[0].contains(QString(" of %1 ").arg(t.key))) << refused[0].toStdString();
        }
        ZelCfg expected = file;
        if (t.keep)
            t.keep(expected, last);
        EXPECT_TRUE(got == expected);
    }

    // The last good value is in the board's unit, the file in the other: the kept value is the
    // same length once the file is converted.
    ZelCfg file = MakeEveryFieldSet();
    file.nUnitType = 1;
    file.dFieldSize = nan;
    ASSERT_TRUE(gf_SaveZelCfg(file, CfgPath()));
    ZelCfg got = last;
    got.nUnitType = 0;
    EXPECT_EQ(gf_ReadZelCfgInUnit(got, CfgPath(), 0), 1);
    EXPECT_NEAR(got.dFieldSize, 110, 1e-9);
    EXPECT_NEAR(got.dEndX, file.dEndX * 25.4, 1e-9);

    // A board that has read no file yet holds the defaults, in millimetres: read into an inch
    // program, the refused field size is the default's length in inches.
    ASSERT_TRUE(gf_SaveZelCfg(file, CfgPath()));
    ZelCfg defaults;
    gf_InitZelCfg(defaults);
    got = defaults;
    EXPECT_EQ(gf_ReadZelCfgInUnit(got, CfgPath(), 1), 1);
    EXPECT_NEAR(got.dFieldSize, defaults.dFieldSize / 25.4, 1e-9);
    EXPECT_NEAR(got.dEndX, file.dEndX, 1e-9);
}

TEST_F(ZelCfgTest, FileNameFromPlugFolderAndSerial)
{
    EXPECT_EQ(gf_GetZelCfgFileName(QStringLiteral("/opt/t/PLUG/"), 1234),
              QStringLiteral("/opt/t/PLUG/markcfg1234"));
    EXPECT_EQ(gf_GetZelCfgFileName(42), gf_GetPlugPath() + QStringLiteral("markcfg42"));
    EXPECT_EQ(gf_GetZelCfgFileName(42), CfgPath());
}

TEST_F(ZelCfgTest, PasswordIsKeptOnlyAsHash)
{
    ZelCfg c;
    gf_InitZelCfg(c);
    EXPECT_TRUE(gf_CheckZelCfgPassword(c, QString()));   // none set: anything opens
    gf_SetZelCfgPassword(c, QStringLiteral("Laser42"));
    ASSERT_TRUE(gf_SaveZelCfg(c, CfgPath()));
    const QByteArray bytes = workDir.readFile(QStringLiteral("PLUG/markcfg42"));
    for (const char* clear : {"Laser42", "LASER42"}) {
        EXPECT_FALSE(bytes.contains(clear)) << clear;
        EXPECT_FALSE(bytes.contains(QString::fromLatin1(clear).toUtf8()));
    }
    ZelCfg read;
    ASSERT_TRUE(gf_ReadZelCfg(read, CfgPath()));
    const struct {
        const char* typed;
        bool ok;
    } cases[] = {{"Laser42", true}, {"laser42", true}, {"LASER42", true},
                 {"Laser4", false}, {"", false}, {"Laser42 ", false}};
    for (const auto& t : cases)
        EXPECT_EQ(gf_CheckZelCfgPassword(read, QString::fromLatin1(t.typed)), t.ok) << t.typed;

    // A file asking for more hashing than we write would hold every password check for minutes.
    ZelCfg slow = c;
    slow.nPwdIterations = 10000000;
    ASSERT_TRUE(gf_SaveZelCfg(slow, CfgPath()));
    ZelCfg kept = read;
    EXPECT_EQ(gf_ReadZelCfg(kept, CfgPath()), 0);
    EXPECT_TRUE(kept == read);

    // Same password, new salt: a copy of the hash does not reveal equal passwords.
    ZelCfg other = c;
    gf_SetZelCfgPassword(other, QStringLiteral("Laser42"));
    EXPECT_NE(other.baPwdSalt, c.baPwdSalt);
    gf_SetZelCfgPassword(other, QString());
    EXPECT_FALSE(gf_HasZelCfgPassword(other));
}

TEST(MakeClockTest, ReportsTimeSinceStart)
{
    CMakeClock idle;
    int h = -1, m = -1, s = -1, ms = -1;
    EXPECT_FALSE(idle.IsStarted());
    idle.GetUseTime(h, m, s, ms);
    EXPECT_EQ(h + m + s + ms, 0);
    EXPECT_EQ(idle.GetTotalTime(), 0.0);
    EXPECT_TRUE(CMakeClock(1).IsStarted());

    // A clock value of 3.6e6 turns each elapsed millisecond into an hour, so a short real wait
    // fills every part of the split.
    CMakeClock c(0);
    c.SetClockValue(0.05);                 // ignored
    EXPECT_EQ(c.GetClockValue(), 1.0);
    c.SetClockValue(3600.0 * 1000.0);      // one real millisecond = one hour
    c.Start();
    QThread::msleep(30);
    // The clock runs on between two readings (an hour a millisecond here): each reading lies
    // between the ones taken before and after it.
    const qint64 before = c.GetTotalMs();
    c.GetUseTime(h, m, s, ms);
    const double seconds = c.GetTotalTime();
    const qint64 after = c.GetTotalMs();
    EXPECT_GE(h, 30);
    const qint64 split = qint64(h) * 3600000 + m * 60000 + s * 1000 + ms;
    EXPECT_GE(split, before);
    EXPECT_LE(split, after);
    EXPECT_TRUE(m >= 0 && m < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000);
    EXPECT_GE(seconds, double(before) / 1000.0);
    EXPECT_LE(seconds, double(after) / 1000.0);
    CMakeClock::SplitMs(qint64(26) * 3600000 + 7 * 60000 + 5 * 1000 + 9, h, m, s, ms);
    EXPECT_EQ(std::vector<int>({h, m, s, ms}), std::vector<int>({26, 7, 5, 9}));

    c.Reset();
    EXPECT_FALSE(c.IsStarted());
    EXPECT_EQ(c.GetTotalMs(), 0);
}

// The marking lock between programs: one holder at a time (also two objects of one process), the
// lock goes with its holder, and a link planted where the lock file belongs is not followed.
TEST_F(ZelCfgTest, MarkMutexHasOneHolder)
{
    struct RuntimeDir
    {
        bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        QByteArray old = qgetenv("XDG_RUNTIME_DIR");
        ~RuntimeDir()
        {
            if (wasSet)
                qputenv("XDG_RUNTIME_DIR", old);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        }
    } restore;
    const QString runtime = workDir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    CMarkMutex a(QStringLiteral("TESTLOCK"));
    EXPECT_EQ(a.GetPath(), QDir(runtime).filePath(QStringLiteral("TESTLOCK.lock")));
    EXPECT_TRUE(a.TryLock());
    EXPECT_TRUE(a.TryLock());
    {
        CMarkMutex b(QStringLiteral("TESTLOCK"));
        EXPECT_FALSE(b.TryLock());
        EXPECT_FALSE(b.IsBroken());
        a.Unlock();
        EXPECT_FALSE(a.IsLocked());
        EXPECT_TRUE(b.TryLock());
        EXPECT_FALSE(a.TryLock());
    }
    EXPECT_TRUE(a.TryLock()) << "released when its holder went";

    const QString target = workDir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, QDir(runtime).filePath(QStringLiteral("PLANTED.lock"))));
    CMarkMutex planted(QStringLiteral("PLANTED"));
    EXPECT_FALSE(planted.TryLock());
    EXPECT_TRUE(planted.IsBroken());
    EXPECT_FALSE(QFile::exists(target));

    // Without a runtime folder: the shared temporary folder, one file per user.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(workDir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(CMarkMutex::GetRuntimeDir(), QString());
    EXPECT_EQ(CMarkMutex(QStringLiteral("TESTLOCK")).GetPath(),
              QDir(QDir::tempPath()).filePath(QStringLiteral("TESTLOCK-%1.lock").arg(quint64(::getuid()))));
}

class UsbWindow : public QObject, public CZelUsbReceiver
{
public:
    void OnZelUsbMessage(int msg, int index) override { got.push_back({msg, index}); }
    std::vector<std::pair<int, int>> got;
};

TEST(UsbMonitorTest, NoticesArriveQueuedAtTheWindow)
{
    QObject notReceiver;
    EXPECT_EQ(gf_InitUsbMonitor(&notReceiver), 0);
    EXPECT_EQ(gf_UsbMonitorNotify(true, 0), 0);   // no monitor yet

    UsbWindow w;
    ASSERT_EQ(gf_InitUsbMonitor(&w), 1);
    EXPECT_EQ(gf_UsbMonitorNotify(true, 3), 1);
    EXPECT_EQ(gf_UsbMonitorNotify(false, 1), 1);
    EXPECT_EQ(gf_UsbMonitorNotify(true, 8), 0);   // no such board slot
    EXPECT_EQ(gf_UsbMonitorNotify(true, -1), 0);
    EXPECT_TRUE(w.got.empty());                    // posted, not sent
    QCoreApplication::processEvents();
    const std::vector<std::pair<int, int>> want = {{WM_ZEL_ARRIVED, 3}, {WM_ZEL_REMOVED, 1}};
    EXPECT_EQ(w.got, want);
    EXPECT_EQ(gf_UsbMonitorGetNewDevice(), 3);
    EXPECT_EQ(gf_UsbMonitorGetNewDevice(), -1);

    // Closing drops what is still queued.
    gf_UsbMonitorNotify(true, 2);
    gf_CloseUsbMonitor();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.got.size(), 2u);
    EXPECT_EQ(gf_UsbMonitorGetNewDevice(), -1);
    EXPECT_EQ(gf_UsbMonitorNotify(true, 2), 0);

    // A window deleted before delivery is not called.
    auto gone = std::make_unique<UsbWindow>();
    ASSERT_EQ(gf_InitUsbMonitor(gone.get()), 1);
    gf_UsbMonitorNotify(false, 0);
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(gf_UsbMonitorNotify(true, 0), 0);
    gf_CloseUsbMonitor();
}

using DlgSetCfgTest = TolvexTest;

TEST_F(DlgSetCfgTest, OkTakesTheEditsCancelKeepsTheCopy)
{
    ZelCfg cfg;
    gf_InitZelCfg(cfg);
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) {
        EXPECT_EQ(d.GetDlgItemDouble(d.GetFieldId("FIELDSIZE")), 100.0);
        d.SetDlgItemText(d.GetFieldId("FIELDSIZE"), "150.5");
        d.SetDlgItemText(d.GetFieldId("AXIS1MAX"), "250");
        d.SetDlgItemText(d.GetFieldId("STOPLOWMASK"), "65535");
        d.SetDlgItemText(d.GetFieldId("INPUTNAME3"), "Door");
        d.SetDlgItemText(d.GetFieldId("POWERCURVE"),
                         "0 0 5 10 20 20 30 30 40 40 50 50 60 60 70 70 80 80 90 90 100 100");
        d.SetCurSel(d.GetFieldId("LASERTYPE"), 0);
        d.SetCheck(d.GetFieldId("CONFIRMMARK"), BST_CHECKED);   // on a page not shown
        d.PressButton(IDOK);
    });
    ASSERT_EQ(gf_DlgSetCfg(0, nullptr, cfg, nullptr), 1);
    EXPECT_EQ(cfg.dFieldSize, 150.5);
    EXPECT_EQ(cfg.axis[1].dMax, 250.0);
    EXPECT_EQ(cfg.wStopLowMask, 0xffff);
    EXPECT_EQ(cfg.strInputName[3], QStringLiteral("Door"));
    EXPECT_EQ(cfg.dPowerCurve[1][0], 5.0);
    EXPECT_EQ(cfg.nLaserType, 0);
    EXPECT_EQ(cfg.nConfirmMark, 1);

    const ZelCfg before = cfg;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) {
        d.SetDlgItemText(d.GetFieldId("FIELDSIZE"), "10");
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(gf_DlgSetCfg(4096, nullptr, cfg, nullptr), IDCANCEL);
    EXPECT_TRUE(cfg == before);
}

// Left alone in inches, the fields give back every digit: after the trip back to millimetres
// they show the values as they were, and a value off in its last digits shows the digits its
// field keeps.
TEST_F(DlgSetCfgTest, FieldsLeftAloneKeepTheirValuesThroughAUnitTrip)
{
    ZelCfg cfg;
    gf_InitZelCfg(cfg);
    cfg.dRedSpeed = 3000;
    cfg.axis[0].dLeadPerRev = 5;
    cfg.axis[0].dDiameter = 50;
    cfg.dEndX = 2999.9999999999995;
    ScaleBoardCfgLengths(cfg, gb_UnitFactor(1));
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) { d.PressButton(IDOK); });
    ASSERT_EQ(gf_DlgSetCfg(0, nullptr, cfg, nullptr), 1);
    ScaleBoardCfgLengths(cfg, gb_UnitFactor(0));
    EXPECT_EQ(cfg.dRedSpeed, 3000.0);
    EXPECT_EQ(cfg.axis[0].dLeadPerRev, 5.0);
    EXPECT_EQ(cfg.axis[0].dDiameter, 50.0);
    cfg.dFlyJumpSpeed = 2999.99999999999;
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) {
        for (const char* key : {"REDSPEED", "FLYJUMPSPEED", "ENDX"})
            EXPECT_EQ(d.GetDlgItemText(d.GetFieldId(key)), "3000") << key;
        EXPECT_EQ(d.GetDlgItemText(d.GetFieldId("AXIS0LEADPERREV")), "5");
        EXPECT_EQ(d.GetDlgItemText(d.GetFieldId("AXIS0DIAMETER")), "50");
        d.PressButton(IDCANCEL);
    });
    gf_DlgSetCfg(0, nullptr, cfg, nullptr);
}

TEST_F(DlgSetCfgTest, BadValuesKeepTheDialogOpen)
{
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"BUSYOUT", "16"}, {"FIELDSIZE", "abc"}, {"STOPHIGHMASK", "65536"},
        {"ANALOGTABLE1", "1 2 3"}, {"DYNWTABLE", "0 0 0 0 0 0 0 0 0 70000"},
        {"MINFREQ", "200000"},   // above the maximum frequency
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.key);
        ZelCfg cfg;
        gf_InitZelCfg(cfg);
        const ZelCfg before = cfg;
        ExpectModal<CDlgSetCfg>([&t](CDlgSetCfg& d) {
            d.SetDlgItemText(d.GetFieldId(t.key), t.text);
            d.PressButton(IDOK);   // refused: a message, the dialog stays
            d.PressButton(IDCANCEL);
        });
        AnswerBoxes({IDOK});
        EXPECT_EQ(gf_DlgSetCfg(0, nullptr, cfg, nullptr), IDCANCEL);
        EXPECT_EQ(BoxTexts().size(), 1);
        EXPECT_TRUE(cfg == before);
        ExpectUiScriptsUsed();
    }
}

TEST_F(DlgSetCfgTest, PasswordGuardsAndIsSetInTheDialog)
{
    ZelCfg cfg;
    gf_InitZelCfg(cfg);
    // Set a password in the dialog; a mismatched confirmation is refused first.
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) {
        d.SetDlgItemText(CDlgSetCfg::IDC_NEWPWD, "abc9");
        d.SetDlgItemText(CDlgSetCfg::IDC_CONFIRMPWD, "abc8");
        d.PressButton(IDOK);
        d.SetDlgItemText(CDlgSetCfg::IDC_CONFIRMPWD, "abc9");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    ASSERT_EQ(gf_DlgSetCfg(0, nullptr, cfg, nullptr), 1);
    EXPECT_EQ(BoxTexts(), QStringList{"The two passwords differ!"});
    EXPECT_TRUE(gf_CheckZelCfgPassword(cfg, "ABC9"));

    // Wrong password: message, the editor does not open.
    const ZelCfg before = cfg;
    ExpectModal<CDialog>([](CDialog& d) {
        d.SetDlgItemText(1001, "nope");
        d.PressButton(IDOK);
    });
    AnswerBoxes({IDOK});
    EXPECT_EQ(gf_DlgSetCfg(2, nullptr, cfg, nullptr), IDCANCEL);
    EXPECT_EQ(BoxTexts().last(), QStringLiteral("The password is unvalid!"));
    EXPECT_TRUE(cfg == before);

    // Cancelled password: nothing at all.
    ExpectModal<CDialog>([](CDialog& d) { d.PressButton(IDCANCEL); });
    EXPECT_EQ(gf_DlgSetCfg(2, nullptr, cfg, nullptr), IDCANCEL);

    // Right password (any case) opens it; "No password" clears it.
    ExpectModal<CDialog>([](CDialog& d) {
        d.SetDlgItemText(1001, "abc9");
        d.PressButton(IDOK);
    });
    ExpectModal<CDlgSetCfg>([](CDlgSetCfg& d) {
        d.PressButton(CDlgSetCfg::IDC_CLEARPWD);
        d.PressButton(IDOK);
    });
    EXPECT_EQ(gf_DlgSetCfg(2, nullptr, cfg, nullptr), 1);
    EXPECT_FALSE(gf_HasZelCfgPassword(cfg));
}

TEST_F(DlgSetCfgTest, StartMarkAsksOkOrCancel)
{
    AnswerBoxes({IDOK, IDCANCEL});
    EXPECT_EQ(gf_StartMarkDlg("Is Realy start marking?", "Prompt"), IDOK);
    EXPECT_EQ(gf_StartMarkDlg("Is Realy start marking?", "Prompt"), IDCANCEL);
    EXPECT_EQ(BoxTexts(), (QStringList{"Is Realy start marking?", "Is Realy start marking?"}));
}

TEST(QComByteTest, PortNamesAndRefusals)
{
    CQComByte com;
    EXPECT_EQ(com.GetPortName(), QString());
    EXPECT_EQ(com.Connect(), 0);   // no port chosen
    com.m_nPort = 3;
    EXPECT_EQ(com.GetPortName(), QStringLiteral("/dev/ttyS2"));
    com.SetPortName(QStringLiteral("/nonexistent/ttyX"));
    EXPECT_EQ(com.Connect(), 0);
    EXPECT_EQ(com.IsConnected(), 0);
    char buf[8];
    int len = -1;
    EXPECT_EQ(com.Ask("ab", 2), 0);
    EXPECT_EQ(com.WaitForAnswer(), 0);
    EXPECT_EQ(com.GetAnswer(buf, 8, len), 0);
    EXPECT_EQ(len, 0);
}

} // namespace
