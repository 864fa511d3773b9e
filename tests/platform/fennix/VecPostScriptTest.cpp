// PostScript as the import runs it by Ghostscript: what a hostile program can reach, where art
// lands whatever the program does to its page and matrix, and the bounds on its time.

#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/fennix/vector/VecPostScript.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/PostScriptPicture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <vector>
#include <unistd.h>

namespace {

constexpr double MM_PER_POINT = 25.4 / 72.0;

// A limit of Ghostscript's runs (set by Set, which gives the value it replaces) while this lives.
template <typename T, T (*Set)(T)>
class ScopedLimit
{
public:
    explicit ScopedLimit(T value) : m_old(Set(value)) {}
    ~ScopedLimit() { Set(m_old); }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    T m_old;
};
using TimeLimit = ScopedLimit<int, &CVecPostScript::SetTimeLimit>;
using OutputLimit = ScopedLimit<qint64, &CVecPostScript::SetOutputLimit>;

// TMPDIR as a case wants it (unset when value is empty) while this lives.
class TmpDirVar
{
public:
    explicit TmpDirVar(const QString& value) : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        if (value.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", value.toUtf8());
    }
    ~TmpDirVar()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    TmpDirVar(const TmpDirVar&) = delete;
    TmpDirVar& operator=(const TmpDirVar&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// Every file and folder under path, with its content and time of change.
std::map<QString, QString> Snapshot(const QString& path)
{
    std::map<QString, QString> found;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        QFile f(name);
        const QString content = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<folder>");
        found[name] = content + '@' + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
    }
    return found;
}

// The processes whose parent is parent.
std::vector<qint64> ChildrenOf(qint64 parent)
{
    std::vector<qint64> found;
    const QString want = QString::number(parent);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, the last bracket ends it.
        const QString text = QString::fromUtf8(stat.readAll());
        const QStringList rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1] == want)
            found.push_back(pid.toLongLong());
    }
    return found;
}

// The processes whose parent is this one.
int Children()
{
    return int(ChildrenOf(getpid()).size());
}

// The process has ended (gone, or dead and not yet reaped by its new parent).
bool Ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Waits up to ms for done to hold, looking every 50 ms.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Set in the environment of a test's own child program, which then runs an endless import.
const char* const ENDLESS_IMPORT = "TOLVEX_TEST_ENDLESS_IMPORT";

// The box of what a read paints other than white (a page device set paints its page white).
Box2d InkBox(const VecReadResult& r)
{
    Box2d box;
    for (size_t k = 0; k < r.m_chains.size() && k < r.m_paints.size(); ++k)
        if (!r.m_paints[k].fill.IsWhite())
            box += r.m_chains[k]->GetBox();
    return box;
}

// Where a canary's content draws: 9000 points up and right, far from any case's own art.
const QByteArray CANARY = "9000 9000 7 7 rectfill\n";
constexpr double CANARY_MM = 9000 * MM_PER_POINT;

} // namespace

// Hostile PostScript, run with TMPDIR unset and set to a folder of canary files: nothing outside
// the run's own folder is read (no canary's content reaches the drawing), written, deleted,
// renamed or listed; Ghostscript's own files go with its folder, and no process is left.
TEST(VecPostScriptTest, HostileProgramsReachNothingOutsideTheirOwnFolder)
{
    if (CVecPostScript::Program().isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    // Beside the folder the import's own lies in when TMPDIR is unset, and holding it when set;
    // filled anew for each case.
    QTemporaryDir room(QStringLiteral("/tmp/tolvex-canaries-XXXXXX"));
    ASSERT_TRUE(room.isValid());
    const QString c = room.path();
    const auto fill = [&c] {
        for (const QFileInfo& e : QDir(c).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            e.isDir() ? QDir(e.filePath()).removeRecursively() : QFile::remove(e.filePath());
        for (const char* name : {"canary", "canary-2"}) {
            QFile f(c + '/' + name);
            if (!f.open(QIODevice::WriteOnly) || f.write(CANARY) != CANARY.size())
                return std::map<QString, QString>();
        }
        return Snapshot(c);
    };
    const QByteArray flood(4096, 'x');
    // What reaches for files is run with TMPDIR unset and set; what spends time, memory or files
    // of its own with TMPDIR set, where what it leaves would show.
    enum Reach { FILES, OWN };
    const struct
    {
        const char* name;
        QByteArray ps;   // @ stands for the canaries' folder
        Reach reach;
        int limitMs;     // the run's time limit: short for what never ends
    } cases[] = {
        {"read a file", "(@/canary) (r) file cvx exec", FILES, PS_MAX_TIME_MS},
        {"run a file", "(@/canary) run", FILES, PS_MAX_TIME_MS},
        {"read by a relative path", "(../canary) (r) file cvx exec", FILES, PS_MAX_TIME_MS},
        {"write a file", "(@/written) (w) file dup (x) writestring closefile", FILES, PS_MAX_TIME_MS},
        {"delete a file", "(@/canary) deletefile", FILES, PS_MAX_TIME_MS},
        {"rename a file", "(@/canary-2) (@/renamed) renamefile", FILES, PS_MAX_TIME_MS},
        {"list the folder", "(@/canary*) { pop " + CANARY + "} 1024 string filenameforall", FILES, PS_MAX_TIME_MS},
        {".tempfile in the folder", "(@/gs_) (w) .tempfile closefile pop", FILES, PS_MAX_TIME_MS},
        {"OutputFile", "<< /OutputFile (@/out.pdf) >> setpagedevice 0 0 9 9 rectfill showpage", FILES, PS_MAX_TIME_MS},
        {"%pipe%", "(%pipe%touch @/piped) (w) file closefile", FILES, PS_MAX_TIME_MS},
        {"deep recursion", "/r { r 0 } def r", OWN, PS_MAX_TIME_MS},
        {"dictionary recursion", "{ 1 dict begin } loop", OWN, PS_MAX_TIME_MS},
        {"memory flood", "[ { 100000000 string } loop ]", OWN, PS_MAX_TIME_MS},
        {"loop", "{} loop", OWN, 500},
        {"output flood", "{ (" + flood + ") print } loop", OWN, 500},
        {"temporary files left open", "{ null (w) .tempfile exch pop (" + flood + ") writestring } loop", OWN, 500},
        {"file flood", "null (w) .tempfile exch pop /f exch def { f (" + flood + ") writestring } loop", OWN, 500},
    };
    for (const auto& hostile : cases)
        for (const QString& tmpDir : {QString(), c}) {
            if (hostile.reach == OWN && tmpDir.isEmpty())
                continue;
            SCOPED_TRACE(std::string(hostile.name) + (tmpDir.isEmpty() ? ", TMPDIR unset" : ", TMPDIR set"));
            const std::map<QString, QString> before = fill();
            ASSERT_EQ(before.size(), 2u);
            const TmpDirVar var(tmpDir);
            const TimeLimit limit(hostile.limitMs);
            QByteArray ps = "%!PS\n0 0 9 9 rectfill\n" + hostile.ps + '\n';
            ps.replace('@', c.toUtf8());
            VecReadResult r;
            CVecImport::ReadData(VECFMT_AI, ps, VecReadOptions(), r);
            for (const auto& chain : r.m_chains)
                EXPECT_LT(chain->GetBox().x2, CANARY_MM - 1) << "a canary was read";
            EXPECT_EQ(Snapshot(c), before);
            EXPECT_EQ(Children(), 0);
        }
}

// Programs that set their page device or go back to the default matrix land where their page
// draws them, in a file of their own and placed in an AI. A page device set erases the page: what
// was drawn before lies under white.
TEST(VecPostScriptTest, ArtLandsWhereItsPageDrawsIt)
{
    if (CVecPostScript::Program().isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    const QByteArray placed = "%!PS-Adobe-3.0\n72 0 translate\n%%BeginDocument: moved.eps\n%!PS-Adobe-3.0 EPSF-3.0\n";
    // Art from (20, 20) to (80, 120) on the page the request asks for.
    const auto page = [](const char* request) {
        return "%!PS\n" + QByteArray(request) + " setpagedevice 20 20 60 100 rectfill\n";
    };
    const struct
    {
        const char* name;
        QByteArray ps;
        double x1, y1, x2, y2;   // points
    } cases[] = {
        {"initmatrix", "%!PS\n10 10 translate initmatrix 0 0 72 72 rectfill\n", 0, 0, 72, 72},
        {"initgraphics", "%!PS\n2 2 scale initgraphics 0 0 72 36 rectfill\n", 0, 0, 72, 36},
        {"default matrix set", "%!PS\n3 3 scale matrix defaultmatrix setmatrix 72 0 72 72 rectfill\n", 72, 0, 144, 72},
        {"below and left of the origin", "%!PS\ninitmatrix -72 -72 36 36 rectfill\n", -72, -72, -36, -36},
        {"page device set", "%!PS\n<< /PageSize [595 842] >> setpagedevice 0 0 72 72 rectfill\n", 0, 0, 72, 72},
        {"placed, initmatrix", placed + "initmatrix 0 0 72 72 rectfill\n%%EOF\n%%EndDocument\n%%EOF\n", 72, 0, 144, 72},
        {"placed, page device set", placed + "<< /PageSize [200 200] >> setpagedevice 0 0 72 72 rectfill\n%%EOF\n"
                                    "%%EndDocument\n%%EOF\n", 72, 0, 144, 72},
        // The page geometry a program asks for moves and turns its art as the interpreter's own
        // page does (beyond that page too, where the interpreter would cut it).
        {"page offset zero", page("<< /PageOffset [0 0] >>"), 20, 20, 80, 120},
        {"page offset", page("<< /PageOffset [36 18] >>"), 56, 38, 116, 138},
        {"margins at the default resolution", page("<< /Margins [36 18] >>"), 23.6, 21.8, 83.6, 121.8},
        {"margins at 72 dpi", page("<< /Margins [36 18] /HWResolution [72 72] >>"), 56, 38, 116, 138},
        {"turned once", page("<< /Orientation 1 /PageSize [200 300] >>"), 180, 20, 280, 80},
        {"turned twice", page("<< /Orientation 2 /PageSize [200 300] >>"), 120, 180, 180, 280},
        {"turned three times", page("<< /Orientation 3 /PageSize [200 300] >>"), 20, 120, 120, 180},
        {"turned and offset", page("<< /Orientation 1 /PageOffset [36 18] /PageSize [200 300] >>"), 216, 38, 316, 98},
        {"asked in two steps", page("<< /PageSize [200 300] /PageOffset [36 18] >> setpagedevice << /Orientation 2 >>"),
         156, 198, 216, 298},
        {"centred on the page size read back",
         page("<< /PageSize [200 300] >>") + "currentpagedevice /PageSize get aload pop 2 div exch 2 div exch translate "
                                            "-10 -10 20 20 rectfill\n",
         20, 20, 110, 160},
        {"turned by the page width read back",
         "%!PS\n<< /PageSize [200 300] >> setpagedevice 90 rotate 0 currentpagedevice /PageSize get 0 get neg translate "
         "20 20 60 100 rectfill\n",
         80, 20, 180, 80},
        {"placed, page offset zero", placed + "<< /PageOffset [0 0] >> setpagedevice 0 0 72 72 rectfill\n%%EOF\n"
                                     "%%EndDocument\n%%EOF\n", 72, 0, 144, 72},
        {"placed, turned", placed + "<< /Orientation 1 /PageSize [200 300] >> setpagedevice 20 20 60 100 rectfill\n"
                           "%%EOF\n%%EndDocument\n%%EOF\n", 252, 20, 352, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecReadResult r;
        if (CVecImport::ReadData(VECFMT_AI, c.ps, VecReadOptions(), r) != 1) {
            ADD_FAILURE() << "error " << r.m_nError;
            continue;
        }
        EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('|').toStdString();
        ASSERT_EQ(r.m_chains.size(), r.m_paints.size());
        const Box2d box = InkBox(r);
        EXPECT_NEAR(box.x1, c.x1 * MM_PER_POINT, 1e-3);
        EXPECT_NEAR(box.y1, c.y1 * MM_PER_POINT, 1e-3);
        EXPECT_NEAR(box.x2, c.x2 * MM_PER_POINT, 1e-3);
        EXPECT_NEAR(box.y2, c.y2 * MM_PER_POINT, 1e-3);
    }
    // Turned on the interpreter's own default page, whatever size it has on this machine: where
    // the interpreter's own PDF of the file has the art.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ps = dir.filePath(QStringLiteral("turned.ps")), pdf = dir.filePath(QStringLiteral("turned.pdf"));
    const QByteArray turned = page("<< /Orientation 1 >>");
    QFile f(ps);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(turned) == turned.size());
    f.close();
    ASSERT_TRUE(GsDefaultPagePdf(ps, pdf));
    QFile made(pdf);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    VecReadResult own, ours;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, made.readAll(), VecReadOptions(), own), 1) << own.m_nError;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, turned, VecReadOptions(), ours), 1) << ours.m_nError;
    const Box2d want = InkBox(own), got = InkBox(ours);
    EXPECT_GT(want.x1, 100 * MM_PER_POINT) << "turned art lies across the page";
    EXPECT_NEAR(got.x1, want.x1, 1e-2);
    EXPECT_NEAR(got.y1, want.y1, 1e-2);
    EXPECT_NEAR(got.x2, want.x2, 1e-2);
    EXPECT_NEAR(got.y2, want.y2, 1e-2);
}

// One time limit holds for all the PostScript of a file: once a placed document has spent it,
// the next is not run but read word by word, and that is said.
TEST(VecPostScriptTest, OneTimeLimitHoldsForAWholeFile)
{
    if (CVecPostScript::Program().isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    const TimeLimit limit(500);
    const QByteArray ai = "%!PS-Adobe-3.0\n%%BeginDocument: endless.eps\n0 0 9 9 rectfill {} loop\n%%EndDocument\n"
                          "%%BeginDocument: square.eps\n0 0 72 72 rectfill\n%%EndDocument\n%%EOF\n";
    VecReadResult r;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, ai, VecReadOptions(), r), 1) << r.m_nError;
    for (const char* name : {"endless.eps", "square.eps"})
        EXPECT_EQ(r.m_notes.filter(QStringLiteral("could not run the placed document \"%1\"").arg(name)).size(), 1)
            << r.m_notes.join('|').toStdString();
}


// One output bound holds for all the PostScript of a file, as the time limit does: files that
// each stay under it but pass it together stop the run that passes it, in one run or in the
// runs of placed documents.
TEST(VecPostScriptTest, OneOutputBoundHoldsForAWholeFile)
{
    if (CVecPostScript::Program().isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    constexpr qint64 MB = 1 << 20;
    const OutputLimit limit(4 * MB);
    // A temporary file of 3 MB, a square, and a second's wait, so that the file is seen.
    const QByteArray three = "null (w) .tempfile exch pop /f exch def 768 { f (" + QByteArray(4096, 'x')
                             + ") writestring } repeat f closefile 0 0 9 9 rectfill\n"
                               "usertime 1000 add { usertime 1 index ge { exit } if } loop pop\n";
    // The same file deleted at once, where the folder never holds more than one.
    const QByteArray gone = "null (w) .tempfile /f exch def /n exch def 768 { f (" + QByteArray(4096, 'x')
                            + ") writestring } repeat f closefile n deletefile\n";
    const auto placed = [&three](const char* name) {
        return "%%BeginDocument: " + QByteArray(name) + "\n" + three + "%%EndDocument\n";
    };
    const QString runFailed = QStringLiteral("could not run the file");
    const struct
    {
        const char* name;
        QByteArray ps;
        QStringList told;   // what the notes say, each once
    } cases[] = {
        {"one file under the bound", "%!PS\n" + three, {}},
        {"printing past the bound", "%!PS\n/s (" + QByteArray(4096, 'x') + ") def 1280 { s print } repeat\n" + three, {}},
        {"two files in one run", "%!PS\n" + three + three, {runFailed}},
        {"files deleted as they are written", "%!PS\n" + gone + gone + three, {runFailed}},
        {"two placed documents", "%!PS-Adobe-3.0\n" + placed("first.eps") + placed("second.eps") + "%%EOF\n",
         {QStringLiteral("could not run the placed document \"second.eps\"")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, c.ps, VecReadOptions(), r), 1) << r.m_nError;
        const QString notes = r.m_notes.join('|');
        EXPECT_EQ(notes.count(QStringLiteral("could not run")), c.told.size()) << notes.toStdString();
        for (const QString& told : c.told)
            EXPECT_EQ(notes.count(told), 1) << notes.toStdString();
    }
}

// A path holding %, brackets, a backslash or a space is no more than a name to the interpreter:
// files run from a temporary folder under it as from any other.
TEST(VecPostScriptTest, RunsUnderAnyTemporaryFolderName)
{
    if (CVecPostScript::Program().isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    QTemporaryDir room;
    ASSERT_TRUE(room.isValid());
    for (const char* name : {"100%d", "%s %n", "%%", "a (b) c", "back\\slash", "wild*", "w?ld", "[ab]"}) {
        SCOPED_TRACE(name);
        const QString folder = room.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const TmpDirVar var(folder);
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, "%!PS\n0 0 72 36 rectfill\n", VecReadOptions(), r), 1) << r.m_nError;
        EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('|').toStdString();
        const Box2d box = InkBox(r);
        EXPECT_NEAR(box.x2, 72 * MM_PER_POINT, 1e-3);
        EXPECT_NEAR(box.y2, 36 * MM_PER_POINT, 1e-3);
    }
}

// The child program of the next test: an import that runs until it is killed.
TEST(VecPostScriptTest, EndlessImportOfAChildProgram)
{
    if (!qEnvironmentVariableIsSet(ENDLESS_IMPORT))
        GTEST_SKIP() << "run by KilledProgramLeavesNoInterpreterAndItsFolderGoesAtTheNextStart";
    VecReadResult r;
    CVecImport::ReadData(VECFMT_AI, "%!PS\n0 0 9 9 rectfill {} loop\n", VecReadOptions(), r);
}

// A program killed, or ended by SIGTERM, during an import leaves no interpreter running; the
// run's folder it leaves goes at the next start, and the folders of programs that run stay.
TEST(VecPostScriptTest, KilledProgramLeavesNoInterpreterAndItsFolderGoesAtTheNextStart)
{
    if (CVecPostScript::Program().isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    QTemporaryDir room;
    ASSERT_TRUE(room.isValid());
    const TmpDirVar var(room.path());
    const QStringList runs{QStringLiteral("tolvex-ps-*")};
    const QString live = QStringLiteral("tolvex-ps-%1-live").arg(getpid());
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "ended by SIGTERM");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("GTEST_")))
                env.remove(name);
        env.insert(QString::fromLatin1(ENDLESS_IMPORT), QStringLiteral("1"));
        env.insert(QStringLiteral("TMPDIR"), room.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=VecPostScriptTest.EndlessImportOfAChildProgram")});
        ASSERT_TRUE(child.waitForStarted());
        std::vector<qint64> gs;
        ASSERT_TRUE(WaitFor([&] { return !(gs = ChildrenOf(child.processId())).empty(); }, 60000))
            << "the child started no interpreter";
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_TRUE(WaitFor([&] { return Ended(gs.front()); }, 10000)) << "the interpreter outlives its program";
        EXPECT_EQ(QDir(room.path()).entryList(runs, QDir::Dirs).size(), 1);
        ASSERT_TRUE(QDir(room.path()).mkdir(live));
        CVecPostScript::SweepLeftRuns();
        EXPECT_EQ(QDir(room.path()).entryList(runs, QDir::Dirs), QStringList{live});
        QDir(room.filePath(live)).removeRecursively();
        if (!Ended(gs.front()))
            ::kill(pid_t(gs.front()), SIGKILL);
    }
}
