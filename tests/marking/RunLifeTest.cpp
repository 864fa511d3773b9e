// Random operator sequences on one job through the whole program: edits, saves, copies, opens,
// answers, runs, stops, kills and full disks, each checked against every value the simulated
// board marked (read from its trace part by part, never from the program's own files).
//
// The oracle keeps jobs as the operator has them: a file and what its saves and renames make of
// it; a byte copy or a Save As is a job of its own from then on, carrying what its job had
// used; a document that took a dead run's job back carries that run's values (its file too,
// once saved so or run since). A run's values stay used until a save of the job's own file
// holds past them. After every step: no value is marked twice by one job, none is passed over
// untold (named in a box or the status bar), and no job comes back older than a run that marked
// it, unless that run came before the one given back and its values ahead were told.
//
// A break prints its seed, its steps and what each step marked and was told, so that it replays
// as one fixed seed. TOLVEX_RUNLIFE_SECONDS runs sequences from TOLVEX_RUNLIFE_SEED (1 unless
// set) for that long over the switches TOLVEX_RUNLIFE_KINDS names (kKindNames and
// kFeatureNames, "all" unless set), and says how many it ran; TOLVEX_RUNLIFE_STEPS sets the
// steps of a sequence. TOLVEX_RUNLIFE_OPEN runs the seeds that broke when they were found.

#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "marking/DlgMarkRun.h"
#include "marking/MarkBar.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/text/EntText.h"
#include "platform/ui/UiScript.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/AppTest.h"
#include "tests/support/FixedText.h"
#include "tests/support/HostDeath.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SimBoards.h"
#include "tests/support/UiScripts.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr double END_X = -40.0, END_Y = -40.0;
constexpr int FIRST = 1001;
// Strokes right of this (micrometres) are the edited square's, never the serial's.
constexpr qint64 SQUARE_X = 25000;
// The square's sides: a part is marked whole only with all of them, as with all of its serial.
constexpr int SQUARE_SIDES = 4;

using Strokes = std::vector<SimStroke>;

// The kinds of step, each switchable.
enum Kind : unsigned {
    EDIT,         // the square moved, not saved
    SET_SERIAL,   // the serial set forward by the operator, not saved
    SAVE,         // File > Save
    SAVE_AS,      // File > Save As, a new name or an existing one
    COPY,         // a byte copy of a job file
    RENAME,       // a job file renamed
    COPY_OVER,    // a job file copied over another
    OPEN,         // File > Open of a job file
    OPEN_RECENT,  // a file of the recent list
    CLOSE,        // the program closed (the save question answered) and started again
    RUN,          // F2
    READ_ONLY,    // the jobs' folder made read-only, or writable again
    FULL_DISK,    // the record's disk fills after some bytes
    OTHER,        // a second program (its own work folder) opens the job, saves it or marks it
    KIND_COUNT
};

constexpr const char* kKindNames[KIND_COUNT] = {"edit",  "serial", "save",  "saveas", "copy",     "rename", "copyover",
                                               "open",  "recent", "close", "run",    "readonly", "fulldisk",
                                               "other"};

// Features of steps, switchable as the kinds are.
enum Feature : unsigned {
    STOP = 1u << 16,          // a Stop at a pump of a run
    KILL_PUMP = 1u << 17,     // a kill at a pump of a run
    KILL_WRITE = 1u << 18,    // a kill at a write of the record
    PART_SAVES = 1u << 19,    // "Save after each part"
    RUN_COUNTED = 1u << 20,   // counted runs and part by part
    RUN_CONTINUOUS = 1u << 21,
    RUN_INPUT = 1u << 22,
    RUN_FLY = 1u << 23,
    START_EMPTY = 1u << 24,   // a start without a document after a kill or a close
};

constexpr unsigned Bit(Kind k)
{
    return 1u << k;
}

constexpr unsigned ALL = 0xffffffffu;

// What the switches mean in a step list and in TOLVEX_RUNLIFE_KINDS.
const std::pair<const char*, unsigned> kFeatureNames[] = {
    {"stop", STOP},           {"killpump", KILL_PUMP},    {"killwrite", KILL_WRITE},    {"partsaves", PART_SAVES},
    {"counted", RUN_COUNTED}, {"continuous", RUN_CONTINUOUS}, {"input", RUN_INPUT},    {"fly", RUN_FLY},
    {"startempty", START_EMPTY},
};

std::string Name(const QString& path)
{
    return QFileInfo(path).fileName().toStdString();
}

std::string OneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral(" | ")).toStdString();
}

unsigned ParseSwitches(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("all"))
        return ALL;
    unsigned mask = 0;
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const unsigned before = mask;
        for (unsigned k = 0; k < KIND_COUNT; ++k)
            if (word == QLatin1String(kKindNames[k]))
                mask |= 1u << k;
        for (const auto& [name, bit] : kFeatureNames)
            if (word == QLatin1String(name))
                mask |= bit;
        if (mask == before)
            ADD_FAILURE() << "no step kind or feature is called " << word.toStdString();
    }
    return mask;
}

enum RunKind { COUNTED, PART_BY_PART, CONTINUOUS, BY_INPUT, FLY, RUN_KIND_COUNT };
constexpr const char* kRunNames[RUN_KIND_COUNT] = {"counted", "part by part", "continuous", "by input", "fly"};

struct Step
{
    Kind kind = EDIT;
    int pick = 0, pick2 = 0;       // which file (modulo the files there are)
    int runKind = COUNTED, parts = 1;
    bool saveEach = false;
    int stopAt = 0;                // a Stop at this pump (0: none)
    int killPump = 0;              // a kill at this pump (0: none)
    int killWrite = 0;             // a kill at this write of the record (0: none)
    bool startEmpty = false;       // the fresh program starts without a document
    qint64 diskBytes = -1;         // FULL_DISK: the bytes the disk takes
    int other = 0;                 // OTHER: 0 opens and saves, 1 marks, 2 opens only
    bool sameHome = false;         // OTHER: in this program's home
    int serialBy = 1;              // SET_SERIAL: the serial goes on by this much
    bool untold = false;           // SET_SERIAL: the values passed over count as told (not when set)

    std::string Text() const
    {
        std::string s = kKindNames[kind];
        auto add = [&s](const std::string& more) { s += ' ' + more; };
        switch (kind) {
        case SAVE_AS:
        case COPY:
        case RENAME:
        case OPEN:
        case OPEN_RECENT:
            add("file " + std::to_string(pick));
            break;
        case COPY_OVER:
            add("file " + std::to_string(pick) + " over file " + std::to_string(pick2));
            break;
        case RUN:
            add(std::string(kRunNames[runKind]) + ", " + std::to_string(parts) + " parts"
                + (saveEach ? ", saved after each part" : ""));
            if (stopAt)
                add("stop at pump " + std::to_string(stopAt));
            if (killPump)
                add("kill at pump " + std::to_string(killPump));
            break;
        case FULL_DISK:
            add(std::to_string(diskBytes) + " bytes");
            break;
        case SET_SERIAL:
            add("by " + std::to_string(serialBy) + (untold ? ", untold" : ""));
            break;
        case OTHER:
            add(std::string(other == 0 ? "opens and saves" : other == 1 ? "marks" : "opens") + " file "
                + std::to_string(pick) + (sameHome ? ", same home" : ", other home"));
            if (other == 1)
                add(std::to_string(parts) + " parts" + (saveEach ? ", saved after each part" : ""));
            break;
        default:
            break;
        }
        if (killWrite)
            add("kill at record write " + std::to_string(killWrite));
        if ((killWrite || killPump || kind == CLOSE) && startEmpty)
            add("then a start without a document");
        return s;
    }
};

// The steps of seed over the switches on.
std::vector<Step> Generate(unsigned seed, unsigned on, int count)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    std::vector<Kind> kinds;
    for (unsigned k = 0; k < KIND_COUNT; ++k)
        if (on & Bit(Kind(k)))
            // Runs weigh most: they are what marks.
            for (int w = 0; w < (k == RUN ? 4 : 1); ++w)
                kinds.push_back(Kind(k));
    std::vector<int> runKinds;
    const unsigned runBits[RUN_KIND_COUNT] = {RUN_COUNTED, RUN_COUNTED, RUN_CONTINUOUS, RUN_INPUT, RUN_FLY};
    for (int r = 0; r < RUN_KIND_COUNT; ++r)
        if (on & runBits[r])
            runKinds.push_back(r);
    std::vector<Step> steps;
    if (kinds.empty())
        return steps;
    for (int i = 0; i < count; ++i) {
        Step s;
        s.kind = kinds[size_t(pick(int(kinds.size())))];
        s.pick = pick(8);
        s.pick2 = pick(8);
        s.startEmpty = (on & START_EMPTY) && pick(4) == 0;
        if (s.kind == RUN) {
            if (runKinds.empty()) {
                s.kind = EDIT;
            } else {
                s.runKind = runKinds[size_t(pick(int(runKinds.size())))];
                s.parts = 1 + pick(4);
                s.saveEach = (on & PART_SAVES) && pick(2);
                if ((on & STOP) && pick(4) == 0)
                    s.stopAt = 1 + pick(40);
                if ((on & KILL_PUMP) && pick(4) == 0)
                    s.killPump = 1 + pick(25);
            }
        }
        const bool writes = s.kind == RUN || s.kind == SAVE || s.kind == SAVE_AS || s.kind == OPEN
                            || s.kind == OPEN_RECENT || s.kind == CLOSE;
        if (writes && !s.killPump && (on & KILL_WRITE) && pick(5) == 0)
            s.killWrite = 1 + pick(8);
        if (s.kind == SET_SERIAL)
            s.serialBy = 1 + pick(3);
        if (s.kind == FULL_DISK)
            s.diskBytes = pick(3) == 0 ? 0 : pick(4000);
        if (s.kind == OTHER) {
            s.other = pick(3);
            s.sameHome = pick(2);
            s.parts = 1 + pick(3);
            s.saveEach = (on & PART_SAVES) && pick(2);
        }
        steps.push_back(s);
    }
    return steps;
}

// Values a text of the operator's names: every number, and every number between two that "to"
// joins.
void AddNamed(const QString& text, std::set<int>& named)
{
    static const QRegularExpression range(QStringLiteral("(\\d+)\"? to \\D{0,8}?(\\d+)"));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (const auto& m : range.globalMatch(text)) {
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        if (a <= b && b - a < 100000)
            for (int v = a; v <= b; ++v)
                named.insert(v);
    }
    for (const auto& m : number.globalMatch(text))
        named.insert(m.captured(0).toInt());
}

// A job: its runs, each with whether a save of the job's own file holds every value past it.
struct Job
{
    std::map<int, bool> runs;   // run id -> released
    int next = 0;               // the value the next part should mark (0: not known)
    // The names a program opened, saved or marked the job's file by: its records know it by them.
    std::set<QString> names;
};

struct RunNote
{
    int job = -1;
    std::vector<int> values;    // marked whole, in order
    bool killed = false;
};

// The disk the run records write to: a kill at a chosen write, and a disk that fills (free
// again after its first refusal).
class StepDisk : public CFullDisk
{
public:
    StepDisk() { freesAfterFull = true; }

    qint64 Write(int fd, const char* data, qint64 size) override
    {
        Look();
        return CFullDisk::Write(fd, data, size);
    }
    bool Save(const QString& path, const QByteArray& data) override
    {
        Look();
        const bool full = bytesLeft >= 0 && data.size() > bytesLeft;
        const bool saved = CFullDisk::Save(path, data);
        if (full)
            bytesLeft = -1;
        return saved;
    }

    int writes = 0;
    int killAt = 0;
    std::function<void()> kill;

private:
    void Look()
    {
        if (++writes == killAt && kill)
            kill();
    }
};

class RunLifeTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
        // Everything a kill leaves as it stood lives in the world: the jobs, the export file,
        // the program's state and recent list.
        world = workDir.filePath(QStringLiteral("world"));
        qputenv("XDG_DATA_HOME", (world + QStringLiteral("/xdg-data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (world + QStringLiteral("/xdg-config")).toUtf8());
        // What every program of the user finds, whatever its home: the second program's too.
        gf_SetUserStateFolder(UserState());
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\n"));
        disk = std::make_unique<StepDisk>();
        disk->kill = [this] { Kill(); };
        CUiScript::SetChooser([this](const QString& text, unsigned type) { return Answer(text, type); });
    }
    void TearDown() override
    {
        CUiScript::SetChooser(nullptr);
        readOnly.reset();
        folder.PutBack();
        disk.reset();
        gf_SetCurFileName(QString());
        CUiScript::Reset();
        AppTest::TearDown();
    }

    // --- the program

    // A fresh program on the world: with the job at path, or without a document.
    bool StartHost(const QString& path)
    {
        app = NewApp(path.isEmpty() ? QStringList() : QStringList{path});
        if (!app->InitInstance() || !app->GetMainFrame())
            return false;
        frame = app->GetMainFrame();
        bar = frame->GetMarkBar();
        for (int i = 0; i < 100 && bar && !bar->IsStarted(); ++i)
            QCoreApplication::processEvents();
        if (!bar || !bar->IsStarted())
            return false;
        dev = bar->GetZelDev();
        sim = dev->GetSimBoard();
        ZelCfg& zc = dev->m_cfg;
        zc.nEndJumpMode = 6;
        zc.dEndX = END_X;
        zc.dEndY = END_Y;
        // The board's settings outlive a program: no run's switches are left on.
        zc.nFly = zc.nPartByPart = zc.nSaveEachPart = zc.nInListWait = 0;
        zc.nStartInBit = -1;
        dev->SetPump([this] { Pump(); });
        Look();
        return true;
    }
    // The program ends as a killed one does: nothing of it is written after.
    void EndHost()
    {
        if (!app)
            return;
        dev->SetPump([] {});
        for (auto it = m_apps.begin(); it != m_apps.end(); ++it)
            if (it->get() == app) {
                m_apps.erase(it);
                break;
            }
        app = nullptr;
        frame = nullptr;
        bar = nullptr;
        dev = nullptr;
        sim = nullptr;
    }
    CFennix* Doc() const { return gf_GetFennix(); }
    CEntText* Serial() const
    {
        for (CEntity* e = Doc() ? Doc()->GetChildHead() : nullptr; e; e = e->GetNext())
            if (auto* t = dynamic_cast<CEntText*>(e); t && t->m_bVarText)
                return t;
        return nullptr;
    }
    int SerialNow() const
    {
        const CEntText* t = Serial();
        return t ? t->m_strSnCur.toInt() : 0;
    }
    // The serial the job's file at path holds; 0 when it holds none.
    static int SerialIn(const QString& path)
    {
        CEntGroup saved;
        if (ReadTlxEntities(Bytes(path), &saved) != TLXF_OK)
            return 0;
        for (CEntity* e = saved.GetChildHead(); e; e = e->GetNext())
            if (auto* t = dynamic_cast<CEntText*>(e); t && t->m_bVarText)
                return t->m_strSnCur.toInt();
        return 0;
    }
    // The name the window shows, brought up to date as the window's next idle pass does.
    QString DocPath() const
    {
        if (!frame)
            return QString();
        frame->GetDocument()->OnUpdateFileSave(nullptr);
        return frame->GetDocument()->GetPathName();
    }
    // Where the document's file stands: renamed in its folder, the document follows it at the
    // next save or run.
    QString HeldPath() const
    {
        const QString path = DocPath();
        QString to = path.isEmpty() ? QString() : gf_RenamedNotedFile(path);
        if (to.isEmpty() && !path.isEmpty())
            to = gf_SavedOnFile(path);
        return to.isEmpty() ? path : to;
    }

    // The serial text of the job, at its place (its template stays with the test).
    static CEntText* NewSerial(const QString& listing)
    {
        auto* t = new CEntText;
        t->m_font.m_dHeight = 3.0;
        t->m_font.m_dWidth = 1.5;
        t->m_bVarText = 1;
        t->m_nVarKind = VARTEXT_SERIAL;
        t->m_strSnStart = t->m_strSnCur = QString::number(FIRST);
        t->m_bExport = 1;
        t->m_strExportFile = listing;
        t->SetName(QStringLiteral("A"));
        t->UpdateValue();
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
        t->Transform(CMatrix2d().Move(-30.0 - t->GetArrayBox().x1, -t->GetArrayBox().y1));
        t->UpdateBox(UPDATEBOX_TREE);
        return t;
    }
    // The job as a sequence starts: the serial and a square, saved as jobs/job.tlx.
    bool MakeJob()
    {
        CFennix* dm = Doc();
        dm->BeginUndo("add");
        NewSerial(Listing())->UD_AddToChildTail(dm);
        const Pt2d pts[5] = {Pt2d(30, 0), Pt2d(40, 0), Pt2d(40, 10), Pt2d(30, 10), Pt2d(30, 0)};
        auto* sq = new CEntCurve2d(pts, 5);
        sq->SetName(QStringLiteral("Q"));
        sq->UD_AddToChildTail(dm);
        sq->UpdateBox(UPDATEBOX_UP);
        dm->EndUndo();
        dm->UpdataBoundBox(0);
        return frame->GetDocument()->DoSave(Jobs() + QStringLiteral("/job.tlx"));
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Jobs() const { return world + QStringLiteral("/jobs"); }
    QString UserState() const
    {
        const QString shared = qEnvironmentVariable("TOLVEX_RUNLIFE_USERSTATE");
        return shared.isEmpty() ? world + QStringLiteral("/user-state") : shared;
    }
    QString Listing() const { return world + QStringLiteral("/out/marked.txt"); }
    QStringList JobFiles() const
    {
        QStringList out;
        for (const QFileInfo& f : QDir(Jobs()).entryInfoList({QStringLiteral("*.tlx")}, QDir::Files, QDir::Name))
            out << f.filePath();
        return out;
    }

    // --- the operator

    int Answer(const QString& text, unsigned type)
    {
        const QList<int> buttons = CUiScript::Buttons(type);
        if (dead || buttons.isEmpty())
            return CUiScript::DefaultButton(type);
        const int a = buttons[qsizetype(rng() % unsigned(buttons.size()))];
        log.push_back("    box: " + OneLine(text) + " -> " + std::to_string(a));
        // Cancel at the save question keeps the document as it is: nothing is opened.
        if (a == IDCANCEL && text.contains(QStringLiteral("Do you want to save")))
            keptAtQuestion = true;
        return a;
    }
    // What the operator reads now: the status bar and the bar's save notice.
    void Look()
    {
        if (dead || !frame)
            return;
        for (const QString& t : {frame->statusBar()->currentMessage(), bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR)})
            if (!t.isEmpty() && t != lastStatus) {
                lastStatus = t;
                AddNamed(t, told);
                log.push_back("    status: " + OneLine(t));
            }
    }
    void Pump()
    {
        QCoreApplication::processEvents();
        if (runDlg && dead)
            runDlg->m_run.RequestStop();
        if (!runDlg || dead)
            return;
        ++pumps;
        Look();
        const int count = bar->GetPartCount();
        if (step.runKind == BY_INPUT && count < step.parts)
            sim->PulseInput(0);
        if (step.killPump == pumps) {
            Kill();
            return;
        }
        const bool endless = step.runKind == CONTINUOUS || step.runKind == BY_INPUT || step.runKind == FLY;
        if ((endless && count >= step.parts) || step.stopAt == pumps || pumps > 3000)
            runDlg->m_run.RequestStop();
    }
    // The program dies here: its folder as it stands, the board on through its list.
    void Kill()
    {
        if (dead || !sim)
            return;
        dead = true;
        boxesAlive = shown.size() + CUiScript::MessageBoxes().size();
        readOnly.reset();
        EXPECT_TRUE(folder.Take(world));
        RunBoardOn(*sim, step.runKind == BY_INPUT ? 1u : 0u);
        Harvest();
        sim->Unplug();
        log.push_back("    killed");
    }
    // The board's trace since the last look goes to the run that marks now.
    void Harvest()
    {
        if (!sim)
            return;
        std::vector<SimTraceRec> t = sim->GetTrace();
        sim->ClearTrace();
        if (runId >= 0)
            traces[runId].insert(traces[runId].end(), t.begin(), t.end());
    }

    // --- the oracle

    int NewJob(int from = -1)
    {
        jobs.push_back(from >= 0 ? jobs[size_t(from)] : Job{});
        jobs.back().names.clear();
        return int(jobs.size()) - 1;
    }
    int JobOf(const QString& path)
    {
        const auto it = pathJob.find(path);
        if (it != pathJob.end())
            return it->second;
        return pathJob[path] = NewJob();
    }
    void Break(const std::string& what)
    {
        breaks.push_back(what);
        log.push_back("  BREAK: " + what);
    }
    // The strokes of the serial showing v, learned on the board as it stands idle.
    const std::map<Strokes, int>& Learned(int upTo)
    {
        if (!dev)
            return learned;
        while (learnedUpTo < upTo) {
            const std::unique_ptr<CEntSuperText> t = FixedTextCopy(*tmpl, QString::number(++learnedUpTo));
            sim->ClearTrace();
            dev->m_nStopRequest = 0;
            EXPECT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
            EXPECT_EQ(dev->MarkEntArray(t.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
            EXPECT_EQ(dev->WaitForMarkFinish(), 0);
            const std::vector<SimTraceRec> trace = sim->GetTrace();
            double x = 0.0, y = 0.0;
            learned[TraceStrokes(trace, 0, trace.size(), x, y)] = learnedUpTo;
        }
        sim->ClearTrace();
        return learned;
    }
    // The values of the parts of a trace (0: a part of no value, cut short). A stop is followed
    // by the end jump too, so a part cut after its serial, before its square, ends like one
    // marked whole: only the square's sides tell them apart.
    std::vector<int> Decode(const std::vector<SimTraceRec>& trace)
    {
        std::vector<std::pair<Strokes, bool>> parts;
        double x = 0.0, y = 0.0;
        size_t from = 0;
        for (size_t i = 0; i <= trace.size(); ++i) {
            const bool end = i == trace.size()
                             || (trace[i].m_nKind == SIMTR_JUMP && std::fabs(trace[i].m_dX - END_X) < 1e-6
                                 && std::fabs(trace[i].m_dY - END_Y) < 1e-6);
            if (!end)
                continue;
            Strokes part;
            int sides = 0;
            for (const SimStroke& s : TraceStrokes(trace, from, i, x, y))
                if (std::min(s[0], s[2]) < SQUARE_X)
                    part.push_back(s);
                else
                    ++sides;
            if (!part.empty())
                parts.emplace_back(std::move(part), sides >= SQUARE_SIDES);
            from = i;
        }
        std::vector<int> values;
        for (const auto& [p, squared] : parts) {
            int v = 0;
            for (int upTo = std::max(learnedUpTo, FIRST + 60); !v && squared; upTo += 100) {
                const auto& known = Learned(upTo);
                const auto it = known.find(p);
                if (it != known.end())
                    v = it->second;
                else if (upTo > FIRST + 2000)
                    break;
            }
            values.push_back(v);
        }
        return values;
    }
    // The run's marks checked against its job, part by part.
    void CheckRun(int id)
    {
        const std::vector<int> values = Decode(traces[id]);
        traces.erase(id);
        CheckValues(id, values);
    }
    void CheckValues(int id, const std::vector<int>& values)
    {
        RunNote& r = runs[size_t(id)];
        Job& j = jobs[size_t(r.job)];
        std::string marked;
        for (int v : values) {
            marked += ' ' + (v ? std::to_string(v) : std::string("(cut)"));
            if (!v)
                continue;
            for (const auto& [other, released] : j.runs) {
                const std::vector<int>& ov = runs[size_t(other)].values;
                if (!released && std::find(ov.begin(), ov.end(), v) != ov.end())
                    Break(std::to_string(v) + " marked twice by job " + std::to_string(r.job)
                          + (other == id ? " in one run" : " (first by run " + std::to_string(other) + ")"));
            }
            if (j.next && v > j.next) {
                // A value a run of the job marked already is no value passed over.
                auto marked = [&](int s) {
                    return std::any_of(j.runs.begin(), j.runs.end(), [&](const auto& run) {
                        const std::vector<int>& ov = runs[size_t(run.first)].values;
                        return std::find(ov.begin(), ov.end(), s) != ov.end();
                    });
                };
                std::string untold;
                for (int s = j.next; s < v; ++s)
                    if (!told.count(s) && !marked(s))
                        untold += ' ' + std::to_string(s);
                if (!untold.empty())
                    Break("skipped untold by job " + std::to_string(r.job) + ":" + untold);
            }
            j.next = v + 1;
            r.values.push_back(v);
            ++valuesSeen;
        }
        log.push_back("    run " + std::to_string(id) + " of job " + std::to_string(r.job) + " marked"
                      + (marked.empty() ? " nothing" : marked));
    }
    // A save of the job's own file holding serial: the runs past which it holds are done.
    void Released(int job, int serial)
    {
        if (job < 0)
            return;
        for (auto& [id, released] : jobs[size_t(job)].runs) {
            const std::vector<int>& v = runs[size_t(id)].values;
            if (!released && (v.empty() || *std::max_element(v.begin(), v.end()) < serial))
                released = true;
        }
    }
    // What the program said at the step, and what became of the job it holds.
    // The boxes shown so far are kept here, the scripts emptied (a run refused leaves its
    // window's script unused).
    void TakeBoxes()
    {
        for (const CUiScript::MsgBoxRecord& b : CUiScript::MessageBoxes())
            shown << b.text;
        CUiScript::Reset();
    }
    void AfterStep(qsizetype boxes = -1)
    {
        // TOLVEX_RUNLIFE_SHOW lists the files of the world after each step.
        if (qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_SHOW")) {
            QDirIterator files(world, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            std::string list;
            while (files.hasNext()) {
                const QString f = files.next();
                if (f.contains(QStringLiteral("/xdg-config/")) || f.contains(QStringLiteral("/xdg-data/")))
                    continue;
                list += ' ' + QDir(world).relativeFilePath(f).toStdString();
                if (f.endsWith(QStringLiteral(".tlx"))) {
                    if (struct stat st {}; ::stat(QFile::encodeName(f).constData(), &st) == 0)
                        list += '@' + std::to_string(st.st_ino);
                    QFile file(f);
                    if (file.open(QIODevice::ReadOnly))
                        list += '#' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().left(6).toStdString();
                }
            }
            log.push_back("    files:" + list);
        }
        // A run that died is read first: the job given back may be its.
        if (dev && !dead) {
            CheckPending();
            for (const DeadSave& d : std::exchange(deadSaves, {}))
                if (const int at = SerialIn(d.path); at > 0 && Bytes(d.path) != d.before)
                    SavedAt(d.path, d.own, d.job, at);
        }
        Look();
        TakeBoxes();
        bool back = false;
        for (const QString& b : shown.mid(0, boxes)) {
            AddNamed(b, told);
            back = back || b.contains(QStringLiteral("The job is back as its run had it"));
        }
        shown.clear();
        if (back && docJob >= 0) {
            const int now = SerialNow();
            const int best = RunGivenBack(now);
            Job& j = jobs[size_t(docJob)];
            for (const auto& [id, released] : j.runs) {
                const std::vector<int>& v = runs[size_t(id)].values;
                // A run before the one given back (another job's the job carries, one another
                // program made while this one held its document) stays used where the operator
                // was told every value of it still ahead.
                const bool stays = best >= 0 && id < best
                                   && std::all_of(v.begin(), v.end(), [&](int x) { return x < now || told.count(x); });
                if (!released && !stays && !v.empty() && *std::max_element(v.begin(), v.end()) >= now)
                    Break("the job given back at " + std::to_string(now) + " is older than run " + std::to_string(id)
                          + ", which marked up to " + std::to_string(*std::max_element(v.begin(), v.end())));
            }
            if (best >= 0 && DocPath().isEmpty()) {
                // Given back without a file: the document is the job that ran.
                docJob = runs[size_t(best)].job;
                log.push_back("    the document is job " + std::to_string(docJob) + " again");
            } else if (best >= 0) {
                TakesBack(docJob, best, DocPath());
            }
        }
    }
    // The run whose job came back going on from now: the newest below it.
    int RunGivenBack(int now) const
    {
        int best = -1, bestTop = 0;
        for (size_t id = 0; id < runs.size(); ++id) {
            const std::vector<int>& v = runs[id].values;
            if (v.empty())
                continue;
            const int top = *std::max_element(v.begin(), v.end());
            if (top < now && top >= bestTop) {
                best = int(id);
                bestTop = top;
            }
        }
        return best;
    }
    // A job that took a run back carries that run's values, and goes on where that run left.
    // A document (of the file at path) that took another job's run back and is dropped before
    // its file changed leaves the file as it was: DropTakeBacks.
    void TakesBack(int job, int run, const QString& path = QString(), bool byOther = false)
    {
        Job& j = jobs[size_t(job)];
        if (runs[size_t(run)].job != job && !j.runs.count(run) && !path.isEmpty())
            takeBacks.push_back({job, run, path, Bytes(path), j.next, byOther, int(runs.size())});
        j.runs.emplace(run, false);
        if (runs[size_t(run)].job != job)
            j.next = 0;
    }
    void DropTakeBacks(bool byOther)
    {
        for (auto t = takeBacks.begin(); t != takeBacks.end();) {
            // The program's document still holding it, changed, holds it still.
            if (t->byOther != byOther
                || (!byOther && frame && DocPath() == t->path && frame->GetDocument()->IsModified())) {
                ++t;
                continue;
            }
            // A file that holds the job past the run (saved as it came back) keeps it, and so
            // does one whose job ran since: that run's record carries it.
            const std::vector<int>& v = runs[size_t(t->run)].values;
            const bool holds = !v.empty() && SerialIn(t->path) > *std::max_element(v.begin(), v.end());
            bool ran = false;
            for (size_t id = size_t(t->runsThen); id < runs.size(); ++id)
                ran = ran || runs[id].job == t->job;
            if (Bytes(t->path) == t->bytes && !holds && !ran) {
                jobs[size_t(t->job)].runs.erase(t->run);
                jobs[size_t(t->job)].next = t->next;
                log.push_back("    job " + std::to_string(t->job) + " dropped run " + std::to_string(t->run) + " unsaved");
            }
            t = takeBacks.erase(t);
        }
    }

    // --- the steps

    void Do(const Step& s)
    {
        step = s;
        log.push_back("  " + s.Text());
        disk->writes = 0;
        disk->killAt = s.killWrite;
        const QStringList files = JobFiles();
        const QString a = files.isEmpty() ? QString() : files[s.pick % files.size()];
        const QString b = files.isEmpty() ? QString() : files[s.pick2 % files.size()];
        CTolvexDoc* doc = frame->GetDocument();
        switch (s.kind) {
        case EDIT:
            for (CEntity* e = Doc()->GetChildHead(); e; e = e->GetNext())
                if (e->GetName() == QLatin1String("Q")) {
                    Doc()->BeginUndo("move");
                    e->UD_Modify();
                    e->Transform(CMatrix2d().Move(0.0, 4.0 * (s.pick + 1) - e->GetBox().y1));
                    e->UpdateBox(UPDATEBOX_UP);
                    Doc()->EndUndo();
                    Doc()->SetModifyFlag(1);
                }
            break;
        case SET_SERIAL:
            if (CEntText* t = Serial()) {
                const int from = t->m_strSnCur.toInt(), to = from + s.serialBy;
                for (int v = from; v < to && !s.untold; ++v)
                    told.insert(v);
                t->m_strSnCur = QString::number(to);
                t->UpdateValue();
                t->RebuildAllStrCurve();
                t->UpdateBox(UPDATEBOX_TREE);
                Doc()->SetModifyFlag(1);
            }
            break;
        case SAVE: {
            const QString path = HeldPath();
            const bool own = OwnFile(path, docJob);
            if (!path.isEmpty() && doc->DoFileSave())
                SavedAt(path, own, docJob, SerialNow());
            break;
        }
        case SAVE_AS: {
            const QString to = s.pick2 % 2 || a.isEmpty() ? Jobs() + QStringLiteral("/as%1.tlx").arg(++made) : a;
            if (doc->DoSave(to) && DocPath() == to) {
                docJob = pathJob[to] = NewJob(docJob);
                jobs[size_t(docJob)].names.insert(to);
                Released(docJob, SerialNow());
                log.push_back("    holds job " + std::to_string(docJob) + ", " + Name(to));
            }
            break;
        }
        case COPY:
            if (!a.isEmpty()) {
                const QString to = Jobs() + QStringLiteral("/cp%1.tlx").arg(++made);
                if (QFile::copy(a, to)) {
                    pathJob[to] = NewJob(JobOf(a));
                    log.push_back("    " + Name(a) + " copied as " + Name(to) + ", job " + std::to_string(pathJob[to]));
                }
            }
            break;
        case RENAME:
            if (!a.isEmpty()) {
                const QString to = Jobs() + QStringLiteral("/mv%1.tlx").arg(++made);
                const int j = JobOf(a);
                if (QFile::rename(a, to)) {
                    pathJob.erase(a);
                    pathJob[to] = j;
                    log.push_back("    " + Name(a) + " renamed " + Name(to));
                }
            }
            break;
        case COPY_OVER:
            if (a != b && !b.isEmpty()) {
                const int j = JobOf(b), from = JobOf(a);
                QFile::remove(b + QStringLiteral(".over"));
                if (QFile::copy(a, b + QStringLiteral(".over")) && QFile::remove(b)
                    && QFile::rename(b + QStringLiteral(".over"), b)) {
                    log.push_back("    " + Name(a) + " put over " + Name(b));
                    // Another version of the job at a name its records know; at a name no
                    // program knew it by (a copy, or renamed unseen), gone with the file it
                    // replaced, the file is a copy of the one put there.
                    if (jobs[size_t(j)].names.count(b)) {
                        jobs[size_t(j)].next = 0;
                    } else {
                        pathJob[b] = NewJob(from);
                        log.push_back("    " + Name(b) + " is job " + std::to_string(pathJob[b]));
                    }
                }
            }
            break;
        case OPEN:
        case OPEN_RECENT: {
            QString path = a;
            if (s.kind == OPEN_RECENT) {
                const CRecentFileList* recent = app->GetRecentFileList();
                path = recent ? recent->GetAt(s.pick % 4) : QString();
            }
            if (path.isEmpty())
                break;
            // The save question may write the document held before.
            const QString before = HeldPath();
            const int jobBefore = docJob, serialBefore = SerialNow();
            const QByteArray bytesBefore = Bytes(before);
            const bool own = OwnFile(before, jobBefore);
            keptAtQuestion = false;
            if (s.kind == OPEN_RECENT)
                frame->OnOpenRecentFile(s.pick % 4);
            else
                gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&path));
            if (!dead && !before.isEmpty() && Bytes(before) != bytesBefore && jobBefore >= 0)
                SavedAt(before, own, jobBefore, serialBefore);
            if (DocPath() != before || (!dead && !keptAtQuestion))
                AfterOpen();
            break;
        }
        case CLOSE: {
            const bool modified = doc->IsModified();
            const bool own = OwnFile(HeldPath(), docJob);
            if (!doc->SaveModified())
                break;
            if (modified && !doc->IsModified() && !DocPath().isEmpty())
                SavedAt(DocPath(), own, docJob, SerialNow());
            AfterStep();
            const QString path = DocPath();
            EndHost();
            Restart(s.startEmpty ? QString() : path);
            return;
        }
        case RUN:
            DoRun(s);
            break;
        case READ_ONLY:
            if (readOnly)
                readOnly.reset();
            else
                readOnly.emplace(Jobs());
            readOnlyOn = bool(readOnly);
            break;
        case FULL_DISK:
            disk->bytesLeft = s.diskBytes;
            break;
        case OTHER:
            if (!a.isEmpty())
                Other(s, a);
            break;
        default:
            break;
        }
        if (dead) {
            // What the dead program showed after its death nobody read.
            AfterStep(boxesAlive);
            const QString path = DocPath();
            EndHost();
            EXPECT_TRUE(folder.PutBack());
            dead = false;
            Restart(s.startEmpty ? QString() : path);
            return;
        }
        AfterStep();
    }
    // Whether the file at path is job's own, as a save begins.
    bool OwnFile(const QString& path, int job) const
    {
        const auto it = pathJob.find(path);
        return QFile::exists(path) && it != pathJob.end() && it->second == job;
    }
    // The document of job was saved at path holding serial. A save where the job's file no
    // longer stands (renamed, or another's put there) makes a file of its own, which the
    // document holds from then on.
    void SavedAt(const QString& path, bool own, int job, int serial)
    {
        if (!own) {
            const int made = NewJob(job);
            if (job == docJob)
                docJob = made;
            job = made;
        }
        pathJob[path] = job;
        jobs[size_t(job)].names.insert(path);
        Released(job, serial);
    }
    // The document the program holds after an open or a start: the job of its file, or one of
    // its own.
    void AfterOpen()
    {
        DropTakeBacks(false);
        const QString path = DocPath();
        docJob = path.isEmpty() ? NewJob() : JobOf(path);
        if (!path.isEmpty())
            jobs[size_t(docJob)].names.insert(path);
        log.push_back("    holds job " + std::to_string(docJob)
                      + (path.isEmpty() ? std::string(", no file") : ", " + Name(path)));
    }
    // A fresh program after a death or a close, on path or without a document.
    void Restart(const QString& path)
    {
        // A dead program holds no lock.
        for (const QString& dir : {Jobs(), world + QStringLiteral("/out")})
            for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("*.lock")}, QDir::Files))
                QFile::remove(f.filePath());
        QDirIterator it(world, {QStringLiteral("*.lock")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::remove(it.next());
        if (readOnlyOn)
            readOnly.emplace(Jobs());
        lastStatus.clear();
        const bool started = StartHost(QFileInfo::exists(path) ? path : QString());
        ASSERT_TRUE(started);
        AfterOpen();
        AfterStep();
    }
    void DoRun(const Step& s)
    {
        if (!Serial())
            return;
        ZelCfg& zc = dev->m_cfg;
        zc.nSaveEachPart = s.saveEach;
        zc.nPartByPart = s.runKind == PART_BY_PART;
        zc.nStartInBit = s.runKind == BY_INPUT ? 0 : -1;
        zc.nStartInEdge = 1;
        zc.nInListWait = s.runKind == BY_INPUT;
        zc.nFly = s.runKind == FLY;
        zc.nFlyNoWait = 1;
        zc.nEncoderFly = 0;
        zc.nFlyPerObject = 0;
        zc.dEncoderScale = 1.0;
        zc.nFlyLevel = 1;
        sim->SetEncoderSpeed(1e6);
        sim->SetInput(0, s.runKind == FLY ? 1 : 0);
        const bool endless = s.runKind == CONTINUOUS || s.runKind == BY_INPUT || s.runKind == FLY;
        if ((bar->GetCheck(CMarkBar::IDC_CONTINUOUS) == BST_CHECKED) != endless)
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
        // With part saves on, a reset of the count saves the document as it stands.
        const QByteArray beforeReset = Bytes(HeldPath());
        const bool ownBeforeReset = OwnFile(HeldPath(), docJob);
        bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
        if (s.saveEach && !HeldPath().isEmpty() && Bytes(HeldPath()) != beforeReset
            && bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR).isEmpty())
            SavedAt(HeldPath(), ownBeforeReset, docJob, SerialNow());
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, endless ? QStringLiteral("100000") : QString::number(s.parts));
        const QString savedTo = HeldPath();
        const QByteArray fileBefore = Bytes(savedTo);
        // Part saves where the job's file no longer stands make a file of its own, as a save does.
        const bool own = OwnFile(savedTo, docJob);
        if (!HeldPath().isEmpty() && own)
            jobs[size_t(docJob)].names.insert(HeldPath());
        runId = int(runs.size());
        runs.push_back(RunNote{docJob, {}, false});
        jobs[size_t(docJob)].runs.emplace(runId, false);
        pumps = 0;
        Harvest();
        ExpectModal<CDlgMarkRun>([this](CDlgMarkRun& d) {
            d.KillTimer(CDlgMarkRun::RUN_TIMER);
            runDlg = &d;
            d.OnTimer(CDlgMarkRun::RUN_TIMER);
            runDlg = nullptr;
        });
        bar->OnMark();
        runDlg = nullptr;
        if (CUiScript::PendingModals())
            TakeBoxes();
        runs[size_t(runId)].killed = dead;
        pendingChecks.push_back(runId);
        if (dead) {
            runId = -1;
            // The part saves made before the death held the values past their parts: known
            // once the run's marks are read, after the restart.
            if (s.saveEach && !savedTo.isEmpty())
                deadSaves.push_back({savedTo, fileBefore, own, docJob});
            return;
        }
        Harvest();
        runId = -1;
        zc.nFly = 0;
        sim->SetInput(0, 0);
        // A job given back as the run began is the one its marks are judged by: it went on
        // from the first value the run marked.
        int from = SerialNow();
        if (const auto t = traces.find(int(runs.size()) - 1); t != traces.end())
            for (int v : Decode(t->second))
                if (v) {
                    from = v;
                    break;
                }
        for (const CUiScript::MsgBoxRecord& b : CUiScript::MessageBoxes())
            if (b.text.contains(QStringLiteral("The job is back as its run had it")))
                if (const int best = RunGivenBack(from); best >= 0 && !DocPath().isEmpty())
                    TakesBack(docJob, best, DocPath());
        CheckPending();
        // The part saves held the values past the run's parts.
        if (s.saveEach && Bytes(DocPath()) != fileBefore && bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR).isEmpty()
            && !DocPath().isEmpty()) {
            SavedAt(DocPath(), own, docJob, SerialNow());
        }
    }
    void CheckPending()
    {
        for (int id : pendingChecks)
            CheckRun(id);
        pendingChecks.clear();
    }

    // A second program, a process of its own in a work folder of its own, on the job at path:
    // what it marked is that job's, what it told the operator was told.
    void Other(const Step& s, const QString& path)
    {
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("GTEST_")))
                env.remove(name);
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_OTHER"),
                   QStringLiteral("%1,%2,%3,%4").arg(s.other).arg(s.parts).arg(int(s.saveEach)).arg(rng()));
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_JOB"), path);
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_USERSTATE"), UserState());
        if (s.sameHome)
            env.insert(QStringLiteral("TOLVEX_RUNLIFE_HOME"), world);
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::SeparateChannels);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RunLifeTest.OtherProgram")});
        if (!other.waitForStarted() || !other.waitForFinished(120000)) {
            other.kill();
            other.waitForFinished();
            Break("the second program did not end");
            return;
        }
        const int job = JobOf(path);
        jobs[size_t(job)].names.insert(path);
        log.push_back("    on " + Name(path) + ", job " + std::to_string(job));
        std::vector<int> values;
        int saved = 0;
        bool marked = false, back = false;
        for (const QByteArray& line : other.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.trimmed().split(' ');
            if (w[0] == "MARKED") {
                marked = true;
                for (qsizetype i = 1; i < w.size(); ++i)
                    values.push_back(w[i].toInt());
            } else if (w[0] == "TOLD" && w.size() > 1) {
                told.insert(w[1].toInt());
            } else if (w[0] == "SAVED" && w.size() > 1) {
                saved = w[1].toInt();
            } else if (w[0] == "SAID") {
                back = back || line.contains("The job is back as its run had it");
                log.push_back("    other: " + line.mid(5).toStdString());
            }
        }
        // The job given back goes on from what the second program marked first, or else from
        // what it saved.
        const int from = !values.empty() ? *std::min_element(values.begin(), values.end()) : saved;
        if (back && from > 0)
            if (const int best = RunGivenBack(from); best >= 0)
                TakesBack(job, best, path, true);
        if (marked) {
            const int id = int(runs.size());
            runs.push_back(RunNote{job, {}, false});
            jobs[size_t(job)].runs.emplace(id, false);
            CheckValues(id, values);
        }
        if (saved)
            Released(job, saved);
        DropTakeBacks(true);
    }
    // The second program's side of Other.
    void BeOther(const QStringList& role, const QString& path)
    {
        if (const QString home = qEnvironmentVariable("TOLVEX_RUNLIFE_HOME"); !home.isEmpty()) {
            qputenv("XDG_DATA_HOME", (home + QStringLiteral("/xdg-data")).toUtf8());
            qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/xdg-config")).toUtf8());
        }
        rng.seed(role.value(3).toUInt());
        ASSERT_TRUE(StartHost(path));
        tmpl.reset(NewSerial(Listing()));
        jobs.push_back(Job{});
        docJob = 0;
        const QByteArray before = Bytes(path);
        if (role[0] == QLatin1String("0")) {
            frame->GetDocument()->DoFileSave();
        } else if (role[0] == QLatin1String("1")) {
            Step st;
            st.kind = RUN;
            st.runKind = COUNTED;
            st.parts = role.value(1).toInt();
            st.saveEach = role.value(2).toInt();
            step = st;
            DoRun(st);
            std::string line = "MARKED";
            for (int v : runs[0].values)
                line += ' ' + std::to_string(v);
            std::printf("%s\n", line.c_str());
        }
        Look();
        TakeBoxes();
        for (const QString& b : shown)
            AddNamed(b, told);
        if (Bytes(path) != before && DocPath() == path)
            std::printf("SAVED %d\n", SerialNow());
        for (int v : told)
            std::printf("TOLD %d\n", v);
        for (const std::string& l : log)
            std::printf("SAID %s\n", l.c_str());
        std::fflush(stdout);
        CUiScript::Reset();
        EndHost();
    }

    // One sequence of seed; empty when it held, else what broke with its steps and trace.
    std::string Sequence(unsigned seed, unsigned on, int count)
    {
        return Play(seed, on, Generate(seed, on, count));
    }
    std::string Play(unsigned seed, unsigned on, const std::vector<Step>& steps)
    {
        rng.seed(seed * 7919u + 17u);
        EndHost();
        readOnly.reset();
        readOnlyOn = false;
        QDir(world).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(Jobs()));
        EXPECT_TRUE(QDir().mkpath(world + QStringLiteral("/out")));
        jobs.clear();
        runs.clear();
        traces.clear();
        pathJob.clear();
        told.clear();
        deadSaves.clear();
        takeBacks.clear();
        breaks.clear();
        log.clear();
        pendingChecks.clear();
        shown.clear();
        made = 0;
        docJob = -1;
        runId = -1;
        disk->bytesLeft = -1;
        disk->killAt = 0;
        CUiScript::Reset();
        if (!StartHost(QString()))
            return "the program did not start";
        tmpl.reset(NewSerial(Listing()));
        if (!MakeJob())
            return "the job could not be saved";
        docJob = JobOf(DocPath());
        jobs[size_t(docJob)].names.insert(DocPath());
        jobs[size_t(docJob)].next = FIRST;
        CUiScript::Reset();
        for (const Step& s : steps) {
            Do(s);
            if (!pendingChecks.empty() && dev)
                CheckPending();
            if (!breaks.empty() || ::testing::Test::HasFatalFailure())
                break;
        }
        disk->bytesLeft = -1;
        if (breaks.empty() && !qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_SHOW"))
            return std::string();
        std::string out = "seed " + std::to_string(seed) + " over " + Switches(on) + ", steps:\n";
        for (size_t i = 0; i < steps.size(); ++i)
            out += "  " + std::to_string(i + 1) + ". " + steps[i].Text() + '\n';
        out += "what each step did:\n";
        for (const std::string& l : log)
            out += l + '\n';
        return out;
    }
    static std::string Switches(unsigned on)
    {
        if (on == ALL)
            return "all";
        std::string s;
        for (unsigned k = 0; k < KIND_COUNT; ++k)
            if (on & (1u << k))
                s += std::string(s.empty() ? "" : ",") + kKindNames[k];
        for (const auto& [name, bit] : kFeatureNames)
            if (on & bit)
                s += std::string(s.empty() ? "" : ",") + name;
        return s;
    }

    QString world;
    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMarkBar* bar = nullptr;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    CDlgMarkRun* runDlg = nullptr;
    std::unique_ptr<StepDisk> disk;
    std::unique_ptr<CEntText> tmpl;
    std::map<Strokes, int> learned;
    int learnedUpTo = FIRST - 1;
    CFolderAtDeath folder;
    std::optional<CReadOnlyFolder> readOnly;
    bool readOnlyOn = false;
    std::mt19937 rng;
    Step step;
    bool dead = false;
    bool keptAtQuestion = false;
    qsizetype boxesAlive = 0;
    int pumps = 0;
    int made = 0;
    QString lastStatus;
    QStringList shown;

    std::vector<Job> jobs;
    std::vector<RunNote> runs;
    std::map<int, std::vector<SimTraceRec>> traces;
    std::map<QString, int> pathJob;
    std::vector<int> pendingChecks;
    int docJob = -1;
    int runId = -1;
    std::set<int> told;
    // The job's files of runs that died with part saves on, as they held before the run.
    struct DeadSave { QString path; QByteArray before; bool own; int job; };
    std::vector<DeadSave> deadSaves;
    struct TakeBack { int job; int run; QString path; QByteArray bytes; int next; bool byOther; int runsThen; };
    std::vector<TakeBack> takeBacks;
    int valuesSeen = 0;   // over every sequence: the oracle read marks at all
    std::vector<std::string> breaks;
    std::vector<std::string> log;
};

constexpr int kSteps = 14;

// The switches of the steps that hold today (see ParseSwitches): a Save As and an open of
// the file it left do not yet, nor a second program, a kill at a write of the record, a Stop.
constexpr const char* kHoldsSaveAs = "edit,serial,save,saveas,close,startempty,copy,rename,copyover,readonly,fulldisk,"
                                     "run,killpump,partsaves,counted,continuous,fly";
constexpr const char* kHoldsOpen = "edit,serial,save,open,recent,close,startempty,"
                                   "run,killpump,partsaves,counted,continuous,fly";

// The seeds CI runs, one line each: the seed and the switches its steps are drawn from.
const struct { unsigned seed; const char* switches; } kSeeds[] = {
    {1000, kHoldsSaveAs}, {1001, kHoldsSaveAs}, {1002, kHoldsSaveAs}, {1003, kHoldsSaveAs}, {1004, kHoldsSaveAs},
    {1005, kHoldsSaveAs}, {1000, kHoldsOpen},   {1001, kHoldsOpen},   {1002, kHoldsOpen},   {1003, kHoldsOpen},
    {1004, kHoldsOpen},
};

constexpr const char* kHoldsSaveAsWithStop = "edit,serial,save,saveas,close,startempty,copy,rename,copyover,readonly,"
                                             "fulldisk,run,stop,killpump,partsaves,counted,continuous,fly";
constexpr const char* kHoldsOpenWithStop = "edit,serial,save,open,recent,close,startempty,"
                                           "run,stop,killpump,partsaves,counted,continuous,fly";
constexpr const char* kHoldsOpenWithInput = "edit,serial,save,open,recent,close,startempty,"
                                            "run,stop,killpump,partsaves,counted,continuous,input,fly";
constexpr const char* kWithOther = "edit,serial,save,other,run,stop,killpump,partsaves,counted,continuous,input,fly";
constexpr const char* kWithKillWrite = "edit,serial,save,killwrite,"
                                       "run,stop,killpump,partsaves,counted,continuous,input,fly";
constexpr const char* kSaveAsAndOpen = "edit,serial,save,saveas,open,recent,close,startempty,"
                                       "run,stop,killpump,partsaves,counted,continuous,input,fly";

// Seeds that once broke, each with what broke then: CI replays them as they hold now.
const struct { unsigned seed; const char* switches; const char* broke; } kMendedSeeds[] = {
    {3006, kWithOther, "another program's run left without a part save refuses nothing"},
    {5059, "all", "another program's run left without a part save refuses nothing (same home)"},
    {5060, "all", "another program's run left without a part save refuses nothing (other home)"},
    {20025, "all", "another program's run left without a part save refuses nothing (same home)"},
    {20034, "all", "another program's run left without a part save refuses nothing (read-only folder, full disk)"},
    {20100, "all", "another program's run left without a part save refuses nothing (its job taken back)"},
    {20140, "all", "another program's run left without a part save refuses nothing (read-only folder)"},
    {20152, "all", "another program's run left without a part save refuses nothing (other home)"},
    {1032, kWithKillWrite, "a kill while the next run writes its record loses the kept one"},
    {5076, "all", "a kill while the next run writes its record loses the kept one"},
    {20041, "all", "a kill while the next run writes its record loses the kept one"},
    {5022, "all", "a kill while the next run writes its record loses another program's"},
    {5097, "all", "a kill while the next run writes its record loses another program's it took in"},
    {5032, "all", "a Save As ends the record while the job's own file holds old values"},
    {5078, "all", "a Save As of a job given back ends the record while the job's own file holds old values"},
    {20081, "all", "a Save As over a copy ends the record while the job's own file holds old values"},
    {20150, "all", "a Save As ends the record while the job's own file holds old values (another program marks it)"},
    {5025, "all", "a byte copy made while a run's values were unsaved marks them"},
    {3004, kWithOther, "a run by input stopped: a part marked whole is told cut and marked again"},
    {3009, kWithOther, "a run by input stopped: a part marked whole is told cut and marked again"},
    {2085, kSaveAsAndOpen, "a run by input stopped: a part marked whole is told cut and marked again"},
    {10038, kHoldsOpenWithInput, "a run by input stopped: a part marked whole is told cut and marked again"},
    {31130, kHoldsSaveAsWithStop, "a run part by part stopped: its part cut before the square was read as marked whole"},
    {30002, kHoldsOpenWithStop, "a counted run stopped: its part cut before the square was read as marked whole"},
    {3037, kWithOther, "a reset of the count saved over another program's version; its record was taken for this "
                       "program's own, which stood at the same place before"},
    {3023, kWithOther, "a reset of the count saved over another program's version, which marked since"},
    {5121, "all", "a job file renamed while held: a dead run's record of it was not found"},
    {5001, "all", "a read-only job folder: another home's program marked what a live program's run had used"},
    {20126, "all", "a read-only job folder: another home's program marked what a live program's run had used"},
    {600129, "all", "a job file renamed while held, marked by another home's program: its record was not found"},
    {600112, "all", "a read-only job folder: a record its run replaced, which could not be removed, comes back"},
    {600040, "all", "a read-only job folder: a record its run replaced, which could not be removed, comes back"},
    {600155, "all", "a read-only job folder: a record its run replaced, which could not be removed, comes back"},
    {700024, "all", "a read-only job folder: a record its run replaced, which could not be removed, comes back"},
    {700165, "all", "a job file renamed while held: a save at its old place ended the renamed file's record"},
    {800083, "all", "a read-only job folder: a record its run replaced, which could not be removed, comes back"},
    {1000047, "all", "the oracle judged a run that took back another file's job as it began by the file's own job"},
    {1100072, "all", "a run replaced the record its document took in without carrying what that run had used"},
    {800132, "all", "a read-only job folder: a record its run replaced, which could not be removed, comes back"},
    {900147, "all", "a job given back older than a run that marked it (held by the program at the file's old place)"},
    {1500058, "all", "a byte copy of a job whose program holds a run's values unsaved, marked by another program: "
                     "the live program's record was passed over"},
    {1201252, "all", "a byte copy of a job whose program holds a run's values unsaved, marked by another program"},
    {600002, "all", "a byte copy of a job whose program holds a run's values unsaved, marked by another program "
                    "after a full disk"},
    {5099, "all", "a byte copy made while a run's values were unsaved, marked after the job's own save ended the "
                  "record (other home)"},
    {1200011, "all", "a byte copy made while a run's values were unsaved, opened after the job's own save ended "
                     "the record"},
    {800032, "all", "a byte copy made while a run's values were unsaved, marked by another program after the "
                    "record ended"},
    {1000243, "all", "a byte copy made while a run's values were unsaved, a read-only folder"},
    {1300331, "all", "a byte copy made while a run's values were unsaved, opened from the recent list"},
    {1400178, "all", "a job file renamed away from where the program holding the job saved it: another program "
                     "took the renamed file for the held one and passed over its record"},
    {1500228, "all", "a copy of a copy made while a run's values were unsaved, made after the job's save"},
    {1200249, "all", "a copy of a copy made while a run's values were unsaved: the run's record, replaced at its "
                     "place by the next run's, left nothing for the copies"},
    {1200856, "all", "a record replaced at its place by the next run's left nothing for a copy made meanwhile"},
    {1301238, "all", "a record replaced at its place by the next run's left nothing for a copy made meanwhile "
                     "(another program marks it)"},
    {1400169, "all", "a record replaced at its place by the next run's left nothing for a copy made meanwhile"},
    {1500204, "all", "a record replaced at its place by the next run's left nothing for a copy made meanwhile"},
    {1500379, "all", "a record replaced at its place by the next run's left nothing for a copy made meanwhile"},
    {1400128, "all", "the oracle took a value its job had marked already for one passed over untold"},
    {1200340, "all", "a document that refused a copy's values, saved as the job's file and opened again: the "
                     "values it refused were lost with the program"},
    {1300520, "all", "a copy that refused a live program's values, saved at a reset of the count: another program "
                     "marked them from the file it left"},
    {1301037, "all", "a document saved under another name after another program marked the file it was opened "
                     "from"},
    {1201124, "all", "a document saved as its own file, renamed while held, then saved at its old name: another "
                     "program's run on the renamed file was not refused"},
    {600138, "all", "a document saved under another name after another program marked its job's renamed file"},
    {800038, "all", "a save of a job's file gives it a new inode: records that know the file only by its inode "
                    "were lost to it"},
    {1700228, "all", "a job file renamed while held, then a save at a reset of the count wrote its old name: the "
                     "run was taken for the new file's, and another program marked the renamed one"},
    {2000158, "all", "a run on a job whose file was renamed, then a copy of the renamed file marked by another "
                     "program"},
    {2100077, "all", "a copy of the job took a reused inode number of the job's file as it was: it was taken for "
                     "the job's own file"},
    {1300435, "all", "a save at the old name of a job file renamed while held ended the renamed file's records"},
    {2100522, "all", "a Save As of a document whose job file was renamed ended that file's records"},
    {1600455, "all", "the oracle took a save at the close, where the job's file had been renamed, for a save of "
                     "that file"},
    {1000237, "all", "another program saved the job, then it was renamed while held"},
    {800127, "all", "a job file put over, then renamed while held"},    {1500059, "all", "a record older than a run that used its values, taken back onto them"},
    {2000057, "all", "a record older than a run that used its values, taken back onto them"},
    {2200372, "all", "a record older than a run that used its values, taken back onto them"},
    {2400050, "all", "a record older than a run that used its values, taken back onto them"},
    {2500050, "all", "a record older than a run that used its values, taken back onto them"},
    {2600153, "all", "a record older than a run that used its values, taken back onto them"},
    {2601281, "all", "a record older than a run that used its values, taken back onto them"},
    {2601381, "all", "a record older than a run that used its values, taken back onto them"},
    {2700730, "all", "a record older than a run that used its values, taken back onto them"},
    {1000060, "all", "a job file renamed while held, put over and renamed again, marked by another program"},
    {1300381, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2600322, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2600898, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2600972, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2700366, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2800306, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2801335, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {2900432, "all", "a record naming the job's file as it was before this program's saves, then renamed"},
    {1300120, "all", "a save wrote the job's file anew while another program's record of it stood unsettled"},
    {2300300, "all", "a save wrote the job's file anew while another program's record of it stood unsettled"},
    {2600652, "all", "a save wrote the job's file anew while another program's record of it stood unsettled"},
    {2700210, "all", "a save wrote the job's file anew while another program's record of it stood unsettled"},
    {2800267, "all", "a save wrote the job's file anew while another program's record of it stood unsettled"},
    {1300880, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {1400007, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {1800409, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {2300038, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {2500256, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {2601075, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {2700850, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {2701062, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {2701477, "all", "a record taken back at a run's start onto values the runs of records the document took in used"},
    {1100192, "all", "files put over each other between kills: a record taken back at a run's start onto values the document's records used"},
    {3200408, "all", "the oracle: a job the second program gave back and saved without marking was not taken for that run's"},
    {2200230, "all", "a copy of a content the job's file had under a record the document took in, made while its values were unsaved"},
    {2600396, "all", "a copy of a content the job's file had under a record the document took in, made while its values were unsaved"},
    {2900131, "all", "a copy of a content the job's file had under a record the document took in, made while its values were unsaved"},
    {3100165, "all", "a record naming the job's file as another program's save made it, over the file this document was opened from"},
    {1000033, "all", "a job file renamed twice while held, then marked by another program of another user"},
    {3400304, "all", "a job file renamed while held and marked by programs of both users"},
    {3100294, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3400588, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3500478, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3600203, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3600437, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3800228, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3500416, "all", "a record that a save of the job's file knew nothing of, taken back at the next run onto older values"},
    {3600517, "all", "a job given back onto values its record carried as used"},
    {2600529, "all", "a start without a document gave back a record older than a later run on that job's file that could not be given back"},
    {2800429, "all", "a start without a document gave back a record older than a later run on that job's file that could not be given back"},
    {2601117, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {2700576, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {2901218, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {3600549, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {3601038, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {3700296, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {3800040, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {3900743, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4000242, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4100768, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4200342, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4300495, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4300518, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4401394, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4500344, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4500477, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4600119, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4600377, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4601187, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {4601391, "all", "a job file renamed in its folder while held: the program saved or marked at its old name"},
    {3901074, "all", "a job file saved anew by another program, then renamed: the program marked at its old name"},
    {3400297, "all", "a job file saved anew by another program, renamed and put over: the program marked at its old name"},
    {4301576, "all", "the oracle took a copy put over a renamed job file, at a name no program knew it by, for that job's file"},
    {2900141, "all", "a document saved under another name after another program marked its job's file: that run's values were not refused"},
    {4200839, "all", "a document saved under another name after another program marked its job's file: that run's values were not refused"},
    {3600344, "all", "a job file renamed while held, marked by another program: its values were marked again"},
    {4900055, "all", "a save after each part left the document knowing its file as it was before: another program's run since was not refused"},
    {4801473, "all", "a run refused before it sent a part kept what it refused nowhere: the file saved at its start marked those values again"},
    {5200012, "all", "a document saved under another name, then saved after each part: another program's run on the file it came from was no longer refused"},
    {5200543, "all", "a copy of a renamed job file took the job back and its save ended the job's record: the renamed file marked its values again"},
    {5201161, "all", "found in a long run; held after a save after each part carried its file's notes on and a copy's save ended no record"},
    {5401356, "all", "found in a long run; held after a save after each part carried its file's notes on and a copy's save ended no record"},
    {5301029, "all", "a record of a run that sent no part, carrying values as used, gave its job back at them"},
    {5700601, "all", "the oracle read a range of values told as A \"1007\" to A \"1009\" as its two ends only"},
    {5900994, "all", "a copy carried values its job's run had carried from a run before it, and was not told them"},
    {2701501, "all", "the oracle took a job given back after a run on a held document for older than runs before it it was told of"},
    {3400262, "all", "the oracle took a job given back after a run on a held document for older than runs before it it was told of"},
    {3800168, "all", "the oracle took a job given back after a run on a held document for older than runs before it it was told of"},
    {5600681, "all", "the oracle took a job given back after a run on a held document for older than runs before it it was told of"},
    {4000828, "all", "a record was taken back short of values a later run used, as its next value was not one of them"},
    {4200673, "all", "a record was taken back short of values a later run used, as its next value was not one of them"},
    {4701509, "all", "a record was taken back short of values a later run used, as its next value was not one of them"},
    {4800177, "all", "the oracle missed the save a reset of the count makes with part saves on"},
    {2300339, "all", "a save of the job's file short of values its run carried from a refused record ended that record"},
    {2700592, "all", "a save of the job's file short of values its run carried from a refused record ended that record"},
    {4200297, "all", "a save of the job's file short of values its run carried from a refused record ended that record"},
    {5100025, "all", "a save of the job's file short of values its run carried from a refused record ended that record"},
    {4900990, "all", "the oracle missed the part saves a run made before it died"},
    {5700455, "all", "the oracle kept a run's values on a file whose document took that run back and was dropped unsaved"},
    {5401016, "all", "the oracle took the run a job given back at a run's start went on from by where that run ended"},
    {6301222, "all", "the oracle took the run a job given back at a run's start went on from by where that run ended"},
};

// Seeds that break today, one line each with what broke; TOLVEX_RUNLIFE_OPEN runs them. Once
// its fix is in, a seed's line moves to kMendedSeeds.
const struct { unsigned seed; const char* switches; const char* broke; } kOpenSeeds[] = {
    {700073, "all", "a Save As of a document whose job another program marked since it was opened (breaks at "
                    "times: the oracle took a document kept at the save question for its file's job before)"},
};


// Seeds over every step kind that broke in the long runs on this tree and are not read yet:
// TOLVEX_RUNLIFE_OPEN runs them with the others.
const unsigned kFoundOpen[] = {
    2800479, 2900523, 3600230, 4001020,
};
} // namespace

// Every fixed seed's operator sequence marks no value twice on one job, skips none untold and
// is offered no record older than a run that marked.
TEST_F(RunLifeTest, FixedSequencesKeepEveryValueOnce)
{
    for (const auto& s : kSeeds) {
        const std::string broke = Sequence(s.seed, ParseSwitches(QString::fromLatin1(s.switches)), kSteps);
        EXPECT_TRUE(broke.empty()) << broke;
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(valuesSeen, 0) << "no sequence marked a value the oracle could read";
}

// The seeds that broke when they were found and hold now: each breaks no more. In slices, so
// that the slices of the suite share them.
class MendedSeeds : public RunLifeTest, public ::testing::WithParamInterface<size_t>
{
public:
    static constexpr size_t SLICES = 8;
};

TEST_P(MendedSeeds, StayMended)
{
    const size_t n = std::size(kMendedSeeds), from = GetParam() * n / SLICES, to = (GetParam() + 1) * n / SLICES;
    for (size_t i = from; i < to; ++i) {
        const auto& s = kMendedSeeds[i];
        const std::string broke = Sequence(s.seed, ParseSwitches(QString::fromLatin1(s.switches)), kSteps);
        EXPECT_TRUE(broke.empty()) << s.broke << "\n" << broke;
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, MendedSeeds, ::testing::Range(size_t(0), MendedSeeds::SLICES));

// The seeds that broke when they were found, each with what broke then: how many break still.
TEST_F(RunLifeTest, OpenSeeds)
{
    if (!qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_OPEN"))
        GTEST_SKIP() << "TOLVEX_RUNLIFE_OPEN is not set";
    int still = 0;
    for (const auto& s : kOpenSeeds) {
        if (!*s.switches)
            continue;
        const std::string broke = Sequence(s.seed, ParseSwitches(QString::fromLatin1(s.switches)), kSteps);
        still += !broke.empty();
        std::printf("seed %u (%s): %s\n%s\n", s.seed, s.broke, broke.empty() ? "holds now" : "breaks", broke.c_str());
    }
    for (unsigned seed : kFoundOpen) {
        const std::string broke = Sequence(seed, ALL, kSteps);
        still += !broke.empty();
        std::printf("seed %u (found in a long run): %s\n%s\n", seed, broke.empty() ? "holds now" : "breaks",
                    broke.c_str());
    }
    std::printf("%d of the open seeds break still\n", still);
    std::fflush(stdout);
}

// A byte copy of a job made while a run's values were not saved in its file carries them, also
// after the job's own save ended the run's record, and so does a later copy of the same bytes
// while such a copy stands beside the job. A copy made before the run carries none and is told
// nothing, nor is a later one of the same bytes where no copy was made meanwhile.
TEST_F(RunLifeTest, OnlyACopyMadeWhileARunsValuesWereUnsavedCarriesThemAfterTheJobsSave)
{
    Step copyFirst, run, copyJob, save;
    copyFirst.kind = copyJob.kind = COPY;
    copyJob.pick = 1;   // job.tlx, after cp1.tlx
    run.kind = RUN;
    run.parts = 2;
    save.kind = SAVE;
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        const char* copied;   // copied to later.tlx after the save
        std::vector<std::pair<const char*, bool>> carries;
    } cases[] = {
        {"no copy while unsaved", {copyFirst, run, save}, "cp1.tlx", {{"cp1.tlx", false}, {"later.tlx", false}}},
        {"a copy while unsaved",
         {copyFirst, run, copyJob, save},
         "cp2.tlx",
         {{"cp1.tlx", false}, {"cp2.tlx", true}, {"later.tlx", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Play(0, ALL, c.steps), std::string());
        ASSERT_TRUE(QFile::copy(Jobs() + QLatin1Char('/') + QLatin1String(c.copied),
                                Jobs() + QStringLiteral("/later.tlx")));
        for (const auto& [file, carries] : c.carries) {
            CUiScript::Reset();
            QString path = Jobs() + QLatin1Char('/') + QLatin1String(file);
            gf_GetCmdMgr()->Run(QStringLiteral("FILE"), 0, reinterpret_cast<quintptr>(&path));
            ASSERT_EQ(DocPath(), path);
            QString said;
            for (const CUiScript::MsgBoxRecord& b : CUiScript::MessageBoxes())
                said += b.text + QLatin1Char('\n');
            EXPECT_EQ(said.contains(QStringLiteral("made while values its runs used were not saved")), carries)
                << file << ": " << said.toStdString();
            if (carries)
                EXPECT_TRUE(said.contains(QStringLiteral("\"1001\" to \"1002\""))) << said.toStdString();
        }
    }
}

// The oracle itself: a serial the operator sets back before any save marks values twice, one
// set on without being told skips values untold.
TEST_F(RunLifeTest, TheOracleSeesValuesMarkedTwiceAndSkippedUntold)
{
    Step run, back, on;
    run.kind = RUN;
    run.parts = 2;
    back.kind = on.kind = SET_SERIAL;
    back.serialBy = -2;
    on.serialBy = 3;
    on.untold = true;
    const struct { const char* name; Step set; const char* broke; } cases[] = {
        {"set back", back, "1001 marked twice by job 0 (first by run 0)"},
        {"set on, untold", on, "skipped untold by job 0: 1003 1004 1005"},
    };
    for (const auto& c : cases) {
        const std::string broke = Play(0, ALL, {run, c.set, run});
        EXPECT_NE(broke.find(c.broke), std::string::npos) << c.name << ": " << broke;
    }
}

// The oracle reads a part as marked whole only with all of its marks: the serial's strokes and
// the square's sides. A stop after the serial, before the square, ends in the end jump too.
TEST_F(RunLifeTest, TheOracleCountsAPartCutBeforeItsSquareAsCut)
{
    ASSERT_EQ(Play(0, ALL, {}), std::string());
    CEntity* square = nullptr;
    for (CEntity* e = Doc()->GetChildHead(); e; e = e->GetNext())
        if (e->GetName() == QLatin1String("Q"))
            square = e;
    ASSERT_NE(square, nullptr);
    const std::unique_ptr<CEntSuperText> serial = FixedTextCopy(*tmpl, QString::number(FIRST));
    const struct { const char* name; bool squared; int value; } cases[] = {
        {"serial and square", true, FIRST},
        {"serial, no square", false, 0},
    };
    for (const auto& c : cases) {
        sim->ClearTrace();
        dev->m_nStopRequest = 0;
        ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
        ASSERT_EQ(dev->MarkEntArray(serial.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        if (c.squared)
            ASSERT_EQ(dev->MarkEntArray(square, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<SimTraceRec> trace = sim->GetTrace();
        SimTraceRec end;
        end.m_nKind = SIMTR_JUMP;
        end.m_dX = END_X;
        end.m_dY = END_Y;
        trace.push_back(end);
        EXPECT_EQ(Decode(trace), std::vector<int>{c.value}) << c.name;
    }
}

// The second program of a sequence (started by the sequence itself).
TEST_F(RunLifeTest, OtherProgram)
{
    const QString role = qEnvironmentVariable("TOLVEX_RUNLIFE_OTHER");
    if (role.isEmpty())
        GTEST_SKIP() << "started by a sequence only";
    BeOther(role.split(QLatin1Char(',')), qEnvironmentVariable("TOLVEX_RUNLIFE_JOB"));
}

// The long mode: sequences one after another for the seconds asked.
TEST_F(RunLifeTest, LongMode)
{
    const int seconds = qEnvironmentVariableIntValue("TOLVEX_RUNLIFE_SECONDS");
    if (seconds <= 0)
        GTEST_SKIP() << "TOLVEX_RUNLIFE_SECONDS is not set";
    const unsigned on = ParseSwitches(qEnvironmentVariable("TOLVEX_RUNLIFE_KINDS"));
    const int count = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_STEPS")
                          ? qEnvironmentVariableIntValue("TOLVEX_RUNLIFE_STEPS")
                          : kSteps;
    unsigned seed = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_SEED")
                        ? unsigned(qEnvironmentVariableIntValue("TOLVEX_RUNLIFE_SEED"))
                        : 1;
    QElapsedTimer timer;
    timer.start();
    int ran = 0, broken = 0;
    while (timer.elapsed() < qint64(seconds) * 1000) {
        const std::string broke = Sequence(seed, on, count);
        ++ran;
        if (!broke.empty()) {
            // TOLVEX_RUNLIFE_SHOW prints every sequence: only those with a break broke.
            if (broke.find("  BREAK: ") != std::string::npos)
                ++broken;
            std::printf("%s\n", broke.c_str());
            std::fflush(stdout);
        }
        if (::testing::Test::HasFatalFailure())
            break;
        ++seed;
    }
    std::printf("ran %d sequences (seeds up to %u), %d broke\n", ran, seed, broken);
    EXPECT_EQ(broken, 0);
}
