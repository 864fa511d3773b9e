// Random operator sequences on one job through the whole program: edits, saves, copies, links,
// opens, new documents, exits, undo and redo, autosaves, answers, runs, stops, kills and full
// disks, "Save pick" over a job file, runs of the picked objects only, a second program at work
// inside a run, a file system that takes no lock, "mark as this program holds it" over another
// program's save then a death, edits after an autosave then a death and a start on it, a job's
// file moved to another folder while this program or a second one holds it, each checked against
// every value the simulated board marked (read from its trace part by part, never from the
// program's own files). The job holds text A (a serial, or a list file's lines, which may repeat
// values: the oracle reads each as its line) and a square, and as switched on a second serial B,
// a date and a kept text.
//
// The oracle keeps jobs as the operator has them: a file and what its saves and renames make of
// it; a byte copy or a Save As is a job of its own from then on, carrying what its job had
// used; a hard link and the autosave file are the job itself; a document that took a dead run's
// job back carries that run's values (its file too, once saved so or run since), and so do the
// runs of every other job that went on from that run. A run's values stay used for the job's
// whole life; values the operator set the serial back over may be marked once more, but none
// the job was told is used. After every step: no value is marked twice by one job; a part
// marked whole shows one value of each text (a text it cannot read breaks); no value is passed
// over untold (a line of a box or the status bar to that job naming it refused, used, in flight
// or maybe marked: "will be marked again" tells nothing); no job comes back older than a run
// that marked it, unless that run came before the one given back and its values ahead were
// told, nor without the edits its last run, killed, had (unless its file was saved past that
// run); no run is refused a value every part shares, nor told it used; the export listing names no value more
// often than parts marked it whole, and once more where a job that marked it not whole was
// told it maybe marked; the record's whole writes go beside it; a save of the job's own file
// that holds past the values of the document's last run (ended in order) leaves no record of that
// run beside it; a second program ends cleanly
// and breaks nothing of its own.
//
// A break prints its seed, its steps and what each step marked and was told, so that it replays
// as one fixed seed. TOLVEX_RUNLIFE_SECONDS runs sequences from TOLVEX_RUNLIFE_SEED (1 unless
// set) for that long over the switches TOLVEX_RUNLIFE_KINDS names (kKindNames and
// kFeatureNames; "every" unless set, "all" the switches of the seeds found before), and says
// how many it ran; TOLVEX_RUNLIFE_FIRSTBREAK ends it at the first break, TOLVEX_RUNLIFE_STEPS
// sets the steps of a sequence. TOLVEX_RUNLIFE_OPEN runs the seeds that broke when they were
// found.

#include "app/DlgOpenFile.h"
#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/MyDocManager.h"
#include "app/RecentFileList.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "marking/DlgMarkRun.h"
#include "marking/MarkBar.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/FileLock.h"
#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/EntText.h"
#include "platform/gometa/UnitScale.h"
#include "platform/ui/UiScript.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/AppTest.h"
#include "tests/support/CheckingBuild.h"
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
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double END_X = -40.0, END_Y = -40.0;
constexpr int ID_APP_EXIT = 57665;
constexpr int FIRST = 1001;
// Strokes right of this (micrometres) are the edited square's, never the serial's.
constexpr qint64 SQUARE_X = 25000;
// The square's sides: a part is marked whole only with all of them, as with all of its serial.
constexpr int SQUARE_SIDES = 4;

using Strokes = std::vector<SimStroke>;

// The kernel's flock where the file system keeps no lock at all.
int NoFlock(int, int)
{
    errno = ENOLCK;
    return -1;
}

// The kinds of step, each switchable.
enum Kind : unsigned {
    EDIT,         // the square moved, not saved
    SET_SERIAL,   // the serial set forward by the operator (back with "setback"), not saved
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
    NEW_DOC,      // File > New
    EXIT,         // the program's own Exit (its save question answered), then started again
    UNDO,         // Edit > Undo
    REDO,         // Edit > Redo
    AUTOSAVE,     // the autosave timer saves AUTOSAVE.TLX; an open or a start may take that file
    LINK,         // a hard link to a job file
    DELETE,       // the serial deleted (Undo brings it back)
    GROUP,        // the serial grouped with the square (Undo takes the group apart)
    SAVE_PICK,    // Save As with "Save pick": the picked objects written over a job file or a new one
    UNIT,         // the unit switched between millimetres and inches (System Parameters)
    NO_LOCKS,     // the jobs' file system takes no lock of the kernel (both programs), or takes them again
    // Plain steps around a second program's run: the serial deleted (or the last step undone), a
    // second program marks a job file, the document saved or saved as, or not, then Undo (Redo)
    // brings it back.
    BRING_BACK,
    // Another program saves another version of the held job's file (the square moved), then a
    // run here with "changed on disk" answered No ("mark as this program holds it") is killed.
    NO_THEN_DEATH,
    // An autosave, an edit after it, then a run killed and a start on AUTOSAVE.TLX.
    AUTOSAVE_DEATH,
    // The held job's file moved to another folder while this program holds it, then a second
    // program marks it there, or a run here is killed, or the program closed, and a start.
    MOVE_AWAY,
    // A second program holds a job's file (at a pump of its run, or open without a run) while
    // the file is moved to another folder and this program starts without a document or opens
    // the moved file, a run after either or not; then that program goes on.
    HELD_MOVED,
    KIND_COUNT
};

constexpr const char* kKindNames[KIND_COUNT] = {
    "edit", "serial", "save",     "saveas", "copy",  "rename", "copyover", "open",  "recent", "close",    "run",
    "readonly", "fulldisk", "other", "new", "exit",  "undo",   "redo",     "autosave", "link", "delete", "group",
    "savepick", "unit", "nolocks", "bringback", "nodeath", "autosavedeath", "moveaway", "heldmoved"};

using Mask = std::uint64_t;

// Features of steps and of the job, switchable as the kinds are.
enum Feature : Mask {
    STOP = Mask(1) << 32,          // a Stop at a pump of a run
    KILL_PUMP = Mask(1) << 33,     // a kill at a pump of a run
    KILL_WRITE = Mask(1) << 34,    // a kill at a write of the record
    PART_SAVES = Mask(1) << 35,    // "Save after each part"
    RUN_COUNTED = Mask(1) << 36,   // counted runs and part by part
    RUN_CONTINUOUS = Mask(1) << 37,
    RUN_INPUT = Mask(1) << 38,
    RUN_FLY = Mask(1) << 39,
    START_EMPTY = Mask(1) << 40,   // a start without a document after a kill or a close
    SET_BACK = Mask(1) << 41,      // the operator sets the serial back too
    LIST_TEXT = Mask(1) << 42,     // the job's text A takes its values from a list file
    DATE_TEXT = Mask(1) << 43,     // the job holds a date text, its value shared by every part
    KEPT_TEXT = Mask(1) << 44,     // the job holds a kept text ("LOT 7"), shared by every part
    TWO_SERIALS = Mask(1) << 45,   // the job holds a second serial B
    DURING = Mask(1) << 46,        // a second program opens, saves or marks a job file during a run
    SELECTED = Mask(1) << 47,      // a run marks the picked objects only ("Mark Selected")
    LIST_REPEATS = Mask(1) << 48,  // with LIST_TEXT, the list file's lines repeat values of lines before them
};

constexpr Mask Bit(Kind k)
{
    return Mask(1) << k;
}

// "all": the switches the seeds found before the kinds from NEW_DOC on were drawn from; those
// seeds replay their steps only over them. "every": every switch there is.
constexpr Mask ALL = ((Mask(1) << (OTHER + 1)) - 1) | STOP | KILL_PUMP | KILL_WRITE | PART_SAVES | RUN_COUNTED
                     | RUN_CONTINUOUS | RUN_INPUT | RUN_FLY | START_EMPTY;
constexpr Mask EVERY = ~Mask(0);

// What the switches mean in a step list and in TOLVEX_RUNLIFE_KINDS.
const std::pair<const char*, Mask> kFeatureNames[] = {
    {"stop", STOP},           {"killpump", KILL_PUMP},        {"killwrite", KILL_WRITE}, {"partsaves", PART_SAVES},
    {"counted", RUN_COUNTED}, {"continuous", RUN_CONTINUOUS}, {"input", RUN_INPUT},      {"fly", RUN_FLY},
    {"startempty", START_EMPTY}, {"setback", SET_BACK},       {"list", LIST_TEXT},       {"date", DATE_TEXT},
    {"kept", KEPT_TEXT},      {"twoserials", TWO_SERIALS},    {"during", DURING},        {"selected", SELECTED},
    {"listrepeats", LIST_REPEATS},
};

std::string Name(const QString& path)
{
    return QFileInfo(path).fileName().toStdString();
}

std::string OneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral(" | ")).toStdString();
}

Mask ParseSwitches(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("all"))
        return ALL;
    if (text == QLatin1String("every"))
        return EVERY;
    Mask mask = 0;
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const Mask before = mask;
        if (word == QLatin1String("all"))
            mask |= ALL;
        for (unsigned k = 0; k < KIND_COUNT; ++k)
            if (word == QLatin1String(kKindNames[k]))
                mask |= Bit(Kind(k));
        for (const auto& [name, bit] : kFeatureNames)
            if (word == QLatin1String(name))
                mask |= bit;
        if (mask == before && word != QLatin1String("all"))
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
    // OTHER: 0 opens and saves, 1 marks, 2 opens only, 3 saves another version (fixed tests only)
    int other = 0;
    bool sameHome = false;         // OTHER: in this program's home
    bool onHeld = false;           // OTHER: on the file the document holds, where it holds one
    int otherParts = 1;            // OTHER marking: its parts, saved after each or not
    bool otherSaveEach = false;
    int serialBy = 1;              // SET_SERIAL: the serial goes on by this much
    // SET_SERIAL: the values passed over count as told, or set back over may be marked again
    // (not when set: a test's serial set as if by the program)
    bool untold = false;
    bool startAutosave = false;    // the fresh program starts on AUTOSAVE.TLX
    // RUN: a second program (other, parts, saveEach, sameHome as OTHER's) on file duringPick
    // at this pump of the run (0: none).
    int duringAt = 0, duringPick = 0;
    // RUN with "Mark Selected", SAVE_PICK: what is picked (bit 0 the texts, bit 1 the square).
    int picked = 0;
    // RUN: "changed on disk" answered No, whatever the seed would answer.
    bool answerNo = false;
    // OTHER: on the file MOVE_AWAY moved last.
    bool onAway = false;
    // HELD_MOVED: the second program holds the job at this pump of its run (0: open, before it
    // does its work); this program then opens the moved file (else starts without a document)
    // and runs this many parts (0: no run).
    int holdAt = 0;
    bool thenOpen = false;
    int thenParts = 0;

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
        case LINK:
            add("file " + std::to_string(pick));
            break;
        case COPY_OVER:
            add("file " + std::to_string(pick) + " over file " + std::to_string(pick2));
            break;
        case RUN:
            add(std::string(kRunNames[runKind]) + ", " + std::to_string(parts) + " parts"
                + (saveEach ? ", saved after each part" : "") + (answerNo ? ", \"changed on disk\" answered No" : ""));
            if (stopAt)
                add("stop at pump " + std::to_string(stopAt));
            if (killPump)
                add("kill at pump " + std::to_string(killPump));
            if (picked)
                add(std::string("selected only: ") + PickedText());
            if (duringAt)
                add("at pump " + std::to_string(duringAt) + " a second program " + OtherText(duringPick));
            break;
        case SAVE_PICK:
            add(std::string(PickedText()) + " over file " + std::to_string(pick)
                + (pick2 % 2 ? " (a new name)" : ""));
            break;
        case FULL_DISK:
            add(std::to_string(diskBytes) + " bytes");
            break;
        case SET_SERIAL:
            add("by " + std::to_string(serialBy) + (untold ? ", untold" : ""));
            break;
        case OTHER:
            add(onAway   ? OtherText(pick) + ", the file moved away"
                : onHeld ? OtherText(pick) + ", the document's file"
                         : OtherText(pick));
            break;
        case HELD_MOVED:
            add("a second program " + OtherText(pick)
                + (holdAt ? ", holding it at pump " + std::to_string(holdAt) + " of its run" : ", holding it open first")
                + ": the file moved away, then " + (thenOpen ? "an open of the moved file" : "a start without a document")
                + (thenParts ? " and a counted run of " + std::to_string(thenParts) + " parts" : ""));
            break;
        default:
            break;
        }
        if (killWrite)
            add("kill at record write " + std::to_string(killWrite));
        if ((killWrite || killPump || kind == CLOSE || kind == EXIT) && startAutosave)
            add("then a start on AUTOSAVE.TLX");
        else if ((killWrite || killPump || kind == CLOSE || kind == EXIT) && startEmpty)
            add("then a start without a document");
        return s;
    }
    const char* PickedText() const { return picked == 1 ? "the texts" : picked == 2 ? "the square" : "all"; }
    std::string OtherText(int file) const
    {
        std::string s = std::string(other == 0   ? "opens and saves"
                                    : other == 1 ? "marks"
                                    : other == 3 ? "saves another version of"
                                                 : "opens") + " file "
                        + std::to_string(file) + (sameHome ? ", same home" : ", other home");
        if (other == 1)
            s += " " + std::to_string(otherParts) + " parts" + (otherSaveEach ? ", saved after each part" : "");
        return s;
    }
};

// The steps of seed over the switches on.
std::vector<Step> Generate(unsigned seed, Mask on, int count)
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
    const Mask runBits[RUN_KIND_COUNT] = {RUN_COUNTED, RUN_COUNTED, RUN_CONTINUOUS, RUN_INPUT, RUN_FLY};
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
                            || s.kind == OPEN_RECENT || s.kind == CLOSE || s.kind == NEW_DOC || s.kind == EXIT
                            || s.kind == AUTOSAVE || s.kind == UNDO || s.kind == REDO;
        if (writes && !s.killPump && (on & KILL_WRITE) && pick(5) == 0)
            s.killWrite = 1 + pick(8);
        if (s.kind == SET_SERIAL)
            s.serialBy = 1 + pick(3);
        if (s.kind == FULL_DISK)
            s.diskBytes = pick(3) == 0 ? 0 : pick(4000);
        if (s.kind == OTHER) {
            s.other = pick(3);
            s.sameHome = pick(2);
            s.otherParts = 1 + pick(3);
            s.otherSaveEach = (on & PART_SAVES) && pick(2);
        }
        // Draws of the later switches come last: the seeds of the earlier ones keep their steps.
        if (s.kind == SET_SERIAL && (on & SET_BACK) && pick(3) == 0)
            s.serialBy = -1 - pick(4);
        if ((on & Bit(AUTOSAVE)) && pick(4) == 0)
            s.startAutosave = true;
        if (s.kind == RUN && (on & DURING) && pick(3) == 0) {
            s.duringAt = 1 + pick(12);
            s.duringPick = pick(8);
            s.other = pick(3);
            s.sameHome = pick(2);
            s.otherParts = 1 + pick(3);
            s.otherSaveEach = (on & PART_SAVES) && pick(2);
        }
        if ((s.kind == RUN && (on & SELECTED) && pick(3) == 0) || s.kind == SAVE_PICK)
            s.picked = 1 + pick(3);
        if (s.kind == BRING_BACK) {
            const bool byRedo = pick(2);
            Step away, other, save, back;
            away.kind = byRedo ? UNDO : DELETE;
            other.kind = OTHER;
            other.pick = s.pick;
            other.onHeld = true;
            other.other = 1;
            other.sameHome = pick(2);
            other.otherParts = 1 + pick(3);
            other.otherSaveEach = (on & PART_SAVES) && pick(2);
            const int saves = pick(3);
            save.kind = saves == 1 ? SAVE : SAVE_AS;
            save.pick = s.pick2;
            save.pick2 = pick(8);
            back.kind = byRedo ? REDO : UNDO;
            steps.push_back(away);
            steps.push_back(other);
            if (saves)
                steps.push_back(save);
            steps.push_back(back);
            continue;
        }
        auto killedRun = [&](Step& run) {
            run.kind = RUN;
            run.runKind = runKinds.empty() ? COUNTED : runKinds[size_t(pick(int(runKinds.size())))];
            run.parts = 1 + pick(3);
            run.saveEach = (on & PART_SAVES) && pick(2);
            run.killPump = 1 + pick(12);
            run.startEmpty = (on & START_EMPTY) && pick(2);
        };
        if (s.kind == NO_THEN_DEATH) {
            Step other, run;
            other.kind = OTHER;
            other.onHeld = true;
            other.other = 3;
            other.otherParts = 0;
            other.sameHome = pick(2);
            killedRun(run);
            run.answerNo = true;
            steps.push_back(other);
            steps.push_back(run);
            continue;
        }
        if (s.kind == AUTOSAVE_DEATH) {
            Step autosave, edit, run;
            autosave.kind = AUTOSAVE;
            edit.kind = pick(2) ? EDIT : SET_SERIAL;
            edit.pick = pick(8);
            edit.serialBy = 1 + pick(3);
            killedRun(run);
            run.startEmpty = false;
            run.startAutosave = true;
            steps.push_back(autosave);
            steps.push_back(edit);
            steps.push_back(run);
            continue;
        }
        if (s.kind == MOVE_AWAY) {
            Step then;
            switch (pick(3)) {
            case 0:
                then.kind = OTHER;
                then.onAway = true;
                then.other = 1;
                then.sameHome = pick(2);
                then.otherParts = 1 + pick(3);
                then.otherSaveEach = (on & PART_SAVES) && pick(2);
                break;
            case 1:
                killedRun(then);
                break;
            default:
                then.kind = CLOSE;
                then.startEmpty = pick(2);
                break;
            }
            steps.push_back(s);
            steps.push_back(then);
            continue;
        }
        if (s.kind == HELD_MOVED) {
            s.holdAt = pick(4) == 0 ? 0 : 1 + pick(8);
            s.other = s.holdAt ? 1 : pick(3);
            s.sameHome = pick(2);
            s.otherParts = 1 + pick(3);
            s.otherSaveEach = (on & PART_SAVES) && pick(2);
            s.thenOpen = pick(2);
            s.thenParts = pick(3) ? 1 + pick(3) : 0;
        }
        steps.push_back(s);
    }
    return steps;
}

// A list text's value in the oracle is its line: line k is FIRST + k - 1, whatever it shows. With
// LIST_REPEATS the file's lines repeat values: every third line shows the line two before it, so
// that a run of three lines ends on the value it began with ("1 2 1 4 5 4"), and every tenth
// line else the line a tenth of its number, far before it. The board shows values, so a value
// read from it is turned into a line (LineOf), and a value the operator reads by value names every
// line showing it.
struct ListLines
{
    bool repeats = false;
    std::map<int, std::vector<int>> showing;  // value shown -> the lines showing it, first first

    static constexpr int COUNT = 3000;
    int Shown(int line) const
    {
        const int k = line - FIRST + 1;
        if (!repeats || k < 1 || k > COUNT)
            return line;
        return k % 3 == 0 ? Shown(line - 2) : k % 10 == 0 ? Shown(FIRST + k / 10 - 1) : line;
    }
    void Set(bool on)
    {
        repeats = on;
        showing.clear();
        for (int line = FIRST; on && line < FIRST + COUNT; ++line)
            showing[Shown(line)].push_back(line);
    }
    // The lines a value the operator reads names: itself where lines do not repeat.
    std::vector<int> Named(int value) const
    {
        if (!repeats || value < FIRST || value >= FIRST + COUNT)
            return {value};
        const auto it = showing.find(value);
        return it == showing.end() ? std::vector<int>() : it->second;
    }
};
ListLines gList;

// Every number a text of the operator's names, and every number between two that "to" joins.
void AddNamedValues(const QString& text, std::set<int>& named)
{
    static const QRegularExpression range(QStringLiteral("(\\d+)\"? to \\D{0,8}?(\\d+)"));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    // Ranges of several texts: "from A "1001", B "5001" to A "1003", B "5003"" joins each text's
    // first value to its last.
    static const QRegularExpression fromTo(QStringLiteral("from ([^.:]*?) to ([^.:]*?)(?: may|\\.|:|$)"));
    for (const auto& m : fromTo.globalMatch(text)) {
        std::vector<int> a, b;
        for (const auto& n : number.globalMatch(m.captured(1)))
            a.push_back(n.captured(0).toInt());
        for (const auto& n : number.globalMatch(m.captured(2)))
            b.push_back(n.captured(0).toInt());
        for (size_t i = 0; a.size() == b.size() && i < a.size(); ++i)
            for (int v = a[i]; v <= b[i] && b[i] - a[i] < 100000; ++v)
                named.insert(v);
    }
    for (const auto& m : range.globalMatch(text)) {
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        if (a <= b && b - a < 100000)
            for (int v = a; v <= b; ++v)
                named.insert(v);
    }
    for (const auto& m : number.globalMatch(text))
        named.insert(m.captured(0).toInt());
}

// The values a text of the operator's names: its numbers as values, its list lines as lines.
void AddNamed(const QString& text, std::set<int>& named)
{
    // A list text's lines ("A lines 2 to 4 of a.txt"): line k reads FIRST + k - 1.
    static const QRegularExpression lines(QStringLiteral("lines? (\\d+)(?: to (\\d+))? of "));
    std::set<int> values;
    AddNamedValues(QString(text).remove(lines), values);
    for (int v : values)
        for (int line : gList.Named(v))
            named.insert(line);
    for (const auto& m : lines.globalMatch(text)) {
        const int a = m.captured(1).toInt(), b = m.captured(2).isEmpty() ? a : m.captured(2).toInt();
        for (int line = a; line <= b && b - a < 100000; ++line)
            named.insert(FIRST + line - 1);
    }
}

// Values a text of the program tells the operator this job does not mark: the lines that name
// them refused, used, not marked again, in flight or maybe marked. A line that says values will
// be marked again, or only counts parts, tells nothing.
// Whether a line of the operator's names its values as used or refused.
bool TellsUsed(const QString& line)
{
    static const QRegularExpression tells(
        QStringLiteral("not marked again|stay used|will not be marked|may have been marked|cannot tell|in flight|"
                       "already marked|no part marks"),
        QRegularExpression::CaseInsensitiveOption);
    return tells.match(line).hasMatch() && !line.contains(QStringLiteral("will be marked again"));
}

void AddTold(const QString& text, std::set<int>& told)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (TellsUsed(line))
            AddNamed(line, told);
}

// The values of text B, the second serial, lie here and above: A never comes to them.
constexpr int B_FIRST = 5001;
constexpr int TextOf(int value)
{
    return value >= B_FIRST ? 1 : 0;
}

// A job: its runs, each with whether a save of the job's own file holds every value past it.
// A run's values stay used for the whole life of the job whatever saves say: released only
// tells which runs a job given back may be older than.
struct Job
{
    std::map<int, bool> runs;   // run id -> released
    std::map<int, int> next;    // per text (TextOf): the value the next part should mark (none: not known)
    // The names a program opened, saved or marked the job's file by: its records know it by them.
    std::set<QString> names;
    // What the program told the operator this job does not mark, and what the operator set the
    // serial on over.
    std::set<int> told, passed;
    // What a second program told its operator inside a run of this one (the live run's values
    // in flight among them), or while this program held the job: known, but no promise of this
    // program's (that program wrote nothing it could read), so a set back may mark them once
    // more as it may any value its runs marked.
    std::set<int> toldElsewhere;
    bool Knows(int v) const { return told.count(v) || passed.count(v) || toldElsewhere.count(v); }
    // The runs this job went on from, given back: whoever else goes on from them shares its values.
    std::set<int> backFrom;
    // Values the operator set the serial back over that were never told used: each may be
    // marked once more. The runs before the last set back say nothing of how old the job is.
    std::set<int> setBack;
    int setBackBefore = 0;
};

struct RunNote
{
    int job = -1;
    std::vector<int> values;    // marked whole, in order (A's)
    std::vector<int> valuesB;   // B's
    bool killed = false;
    double squareY = 0.0;       // where the document had the square as the run began
    std::vector<int> read;      // every value as the board showed it, in order (a list's lines repeat values)
    int from = 0;               // A's value in the document as the run began (0: not known)
    const std::vector<int>& Of(int text) const { return text ? valuesB : values; }
};

// The list's line a value read from the board came from: the first line showing it from the
// line from (where the run's document stood, or the line after the one marked before) that the
// job has not marked (but set back over); else the first it has not marked; else the first. A
// fault that marks a line again is read as a later line showing the same value, and so as the
// lines between skipped untold.
int LineOf(const Job& j, const std::vector<RunNote>& runs, int read, int from)
{
    if (!gList.repeats || read <= 0 || TextOf(read))
        return read;
    const std::vector<int> lines = gList.Named(read);
    auto marked = [&](int line) {
        return !j.setBack.count(line) && std::any_of(j.runs.begin(), j.runs.end(), [&](const auto& run) {
                   const std::vector<int>& ov = runs[size_t(run.first)].values;
                   return std::find(ov.begin(), ov.end(), line) != ov.end();
               });
    };
    for (int line : lines)
        if (!marked(line) && line >= std::max(FIRST, from))
            return line;
    for (int line : lines)
        if (!marked(line))
            return line;
    return lines.empty() ? read : lines.front();
}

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
        struct stat before {};
        const bool stood = ::stat(QFile::encodeName(path).constData(), &before) == 0;
        const bool saved = CFullDisk::Save(path, data);
        if (full)
            bytesLeft = -1;
        // A whole write goes beside the file and is renamed over it: a death inside it leaves
        // the file as it stood. Written in place, the file would be cut at the death.
        struct stat after {};
        if (saved && stood && ::stat(QFile::encodeName(path).constData(), &after) == 0 && after.st_ino == before.st_ino
            && after.st_dev == before.st_dev)
            inPlace = path;
        return saved;
    }

    int writes = 0;
    // A record file the disk saw written over in place (empty: none).
    QString inPlace;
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
        // The date text reads one day whenever a sequence runs: a sequence over midnight would
        // mark two dates, and the oracle knows the strokes of one.
        gf_SetDateClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); });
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
        gf_SetDateClock({});
        gf_SetFileLockCall(nullptr);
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
        zc.dEndX = END_X / MmPerUnit();
        zc.dEndY = END_Y / MmPerUnit();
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
        // What the process would lose with the program: the next program knows none of it.
        gf_ForgetNotedFiles();
        gf_LeftRunsProgramEnds();
        gf_LetGoOfDocumentJob();
    }
    CFennix* Doc() const { return gf_GetFennix(); }
    // Text A, whose values each part takes as its own: a serial, or a list file's line.
    static CEntText* TextA(CEntity* parent)
    {
        for (CEntity* e = parent ? parent->GetChildHead() : nullptr; e; e = e->GetNext()) {
            if (auto* t = dynamic_cast<CEntText*>(e); t && t->m_bVarText && t->GetName() == QLatin1String("A"))
                return t;
            if (auto* g = dynamic_cast<CEntGroup*>(e))
                if (CEntText* t = TextA(g))
                    return t;
        }
        return nullptr;
    }
    CEntText* Serial() const { return TextA(Doc()); }
    CEntText* TextB() const
    {
        for (CEntity* e = Doc() && tmplB ? Doc()->GetChildHead() : nullptr; e; e = e->GetNext())
            if (auto* t = dynamic_cast<CEntText*>(e); t && t->m_bVarText && t->GetName() == QLatin1String("B"))
                return t;
        return nullptr;
    }
    // The value A shows (its list file's lines are the values from FIRST on).
    static int ValueOf(const CEntText* t)
    {
        if (!t)
            return 0;
        return t->m_nVarKind == VARTEXT_LISTFILE ? FIRST + t->m_nLineNo : t->m_strSnCur.toInt();
    }
    int SerialNow() const { return ValueOf(Serial()); }
    // The serial the job's file at path holds; 0 when it holds none.
    static int SerialIn(const QString& path)
    {
        CEntGroup saved;
        if (ReadTlxEntities(Bytes(path), &saved) != TLXF_OK)
            return 0;
        return ValueOf(TextA(&saved));
    }
    // Where the document holds the square (its lowest y).
    static CEntity* Square(CEntity* parent)
    {
        for (CEntity* e = parent ? parent->GetChildHead() : nullptr; e; e = e->GetNext()) {
            if (e->GetName() == QLatin1String("Q"))
                return e;
            if (auto* g = dynamic_cast<CEntGroup*>(e))
                if (CEntity* q = Square(g))
                    return q;
        }
        return nullptr;
    }
    // Millimetres per unit of the program's lengths: the board's trace and the document are in it.
    static double MmPerUnit()
    {
        const CTolvexCfg* cfg = gf_GetCfg();
        return cfg && cfg->m_nUnitType ? gb_UnitFactor(0) : 1.0;
    }
    // In millimetres, whatever the unit.
    double SquareY() const
    {
        const CEntity* q = Square(Doc());
        return q ? q->GetBox().y1 * MmPerUnit() : 0.0;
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

    // A text of the job at its place, y millimetres up (its template stays with the test): the
    // serial A, or with LIST_TEXT A of a list file, the serial B, a date, a kept text.
    enum TextKind { SERIAL_A, LIST_A, SERIAL_B, DATE, KEPT };
    CEntText* NewText(TextKind kind) const
    {
        auto* t = new CEntText;
        t->m_font.m_dHeight = 3.0;
        t->m_font.m_dWidth = 1.5;
        t->m_bVarText = 1;
        t->m_nVarKind = VARTEXT_SERIAL;
        t->m_strSnStart = t->m_strSnCur = QString::number(kind == SERIAL_B ? B_FIRST : FIRST);
        t->m_bExport = kind == SERIAL_A || kind == LIST_A || kind == SERIAL_B;
        t->m_strExportFile = Listing();
        const char* names[] = {"A", "A", "B", "D", "K"};
        t->SetName(QLatin1String(names[kind]));
        if (kind == LIST_A) {
            t->m_nVarKind = VARTEXT_LISTFILE;
            t->m_strFileName = ListFile();
            t->m_nLineNo = 0;
        } else if (kind == DATE) {
            t->m_nVarKind = VARTEXT_DATE;
        } else if (kind == KEPT) {
            t->m_nVarKind = VARTEXT_KEYBOARD;
            t->m_nPromptMode = 0;
            t->m_strText = QStringLiteral("LOT 7");
        }
        // A list file this program cannot read (the second program's) places the text as its
        // first line would.
        if (!t->UpdateValue() || t->m_strText.isEmpty())
            t->m_strText = QString::number(FIRST);
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
        const double y[] = {0.0, 0.0, -10.0, -20.0, -30.0};
        t->Transform(CMatrix2d().Move(-30.0 - t->GetArrayBox().x1, y[kind] - t->GetArrayBox().y1));
        t->UpdateBox(UPDATEBOX_TREE);
        return t;
    }
    QString ListFile() const { return world + QStringLiteral("/lists/a.txt"); }
    // The texts of the job as the switches on say, and what the oracle reads of them.
    void MakeTemplates(Mask on)
    {
        texts = on;
        gList.Set((on & LIST_REPEATS) && (on & LIST_TEXT));
        tmpl.reset(NewText(on & LIST_TEXT ? LIST_A : SERIAL_A));
        tmplB.reset(on & TWO_SERIALS ? NewText(SERIAL_B) : nullptr);
        fixedStrokes.clear();
        for (const auto& [bit, kind] : {std::pair{DATE_TEXT, DATE}, std::pair{KEPT_TEXT, KEPT}})
            if (on & bit) {
                const std::unique_ptr<CEntText> t(NewText(kind));
                shared << t->m_strText;
                fixedStrokes[kind == DATE ? 2 : 3] = MarkedAlone(*t, t->m_strText);
            }
    }
    // The job as a sequence starts: its texts and a square, saved as jobs/job.tlx.
    bool MakeJob()
    {
        CFennix* dm = Doc();
        dm->BeginUndo("add");
        NewText(texts & LIST_TEXT ? LIST_A : SERIAL_A)->UD_AddToChildTail(dm);
        const Pt2d pts[5] = {Pt2d(30, 0), Pt2d(40, 0), Pt2d(40, 10), Pt2d(30, 10), Pt2d(30, 0)};
        auto* sq = new CEntCurve2d(pts, 5);
        sq->SetName(QStringLiteral("Q"));
        sq->UD_AddToChildTail(dm);
        sq->UpdateBox(UPDATEBOX_UP);
        if (texts & TWO_SERIALS)
            NewText(SERIAL_B)->UD_AddToChildTail(dm);
        if (texts & DATE_TEXT)
            NewText(DATE)->UD_AddToChildTail(dm);
        if (texts & KEPT_TEXT)
            NewText(KEPT)->UD_AddToChildTail(dm);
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
        for (const QString& dir : {Jobs(), Away()})
            for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("*.tlx")}, QDir::Files, QDir::Name))
                out << f.filePath();
        return out;
    }
    // Another folder, where MOVE_AWAY puts a job's file.
    QString Away() const { return world + QStringLiteral("/away"); }

    // --- the operator

    int Answer(const QString& text, unsigned type)
    {
        const QList<int> buttons = CUiScript::Buttons(type);
        if (dead || buttons.isEmpty())
            return CUiScript::DefaultButton(type);
        if (step.answerNo && text.contains(QStringLiteral("was changed on disk")) && buttons.contains(IDNO)) {
            log.push_back("    box: " + OneLine(text) + " -> No");
            return IDNO;
        }
        const int a = buttons[qsizetype(rng() % unsigned(buttons.size()))];
        log.push_back("    box: " + OneLine(text) + " -> " + std::to_string(a));
        // Cancel at the save question (an open's, or the recent list's) keeps the document as it
        // is: nothing is opened.
        if (a == IDCANCEL
            && (text.contains(QStringLiteral("Do you want to save")) || text.startsWith(QStringLiteral("Save change to file"))))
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
                if (docJob >= 0)
                    AddTold(t, jobs[size_t(docJob)].told);
                SharedRefused(t);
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
        // "Changed on disk" answered Yes at the start marks the file opened again, picked as
        // an open picks it.
        if (++pumps == 1)
            Marks(step.picked);
        Look();
        if (holdAt == pumps)
            Hold();
        if (step.duringAt == pumps) {
            // The second program's whole work falls inside this run: it finds the job held.
            const QStringList files = JobFiles();
            Step o = step;
            o.kind = OTHER;
            log.push_back("    at pump " + std::to_string(pumps) + " a second program " + o.OtherText(step.duringPick));
            // Where neither a lock nor a note beside the job can stand, both operators are told
            // that the other program may mark the job at the same time: nothing to judge.
            if (noLocks && readOnlyOn)
                log.push_back("    not played: no note can stand beside the jobs");
            else if (!files.isEmpty())
                Other(o, files[step.duringPick % files.size()]);
        }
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
        InMm(t);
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
    // The board's trace read in millimetres, whatever the program's unit.
    static void InMm(std::vector<SimTraceRec>& trace)
    {
        if (const double f = MmPerUnit(); f != 1.0)
            for (SimTraceRec& r : trace) {
                r.m_dX *= f;
                r.m_dY *= f;
            }
    }
    // The strokes of text (in millimetres) showing shown, marked alone on the board as it stands
    // idle, in the program's unit as a switch makes the document's.
    Strokes MarkedAlone(const CEntity& text, const QString& shown)
    {
        const std::unique_ptr<CEntSuperText> t = FixedTextCopy(text, shown);
        if (!dev || !t)
            return {};
        if (const double f = 1.0 / MmPerUnit(); f != 1.0) {
            t->Transform(CMatrix2d().Scale(0.0, 0.0, f, f), TRANS_SCALE);
            t->UpdateBox(UPDATEBOX_SELF);
        }
        sim->ClearTrace();
        dev->m_nStopRequest = 0;
        EXPECT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
        EXPECT_EQ(dev->MarkEntArray(t.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<SimTraceRec> trace = sim->GetTrace();
        sim->ClearTrace();
        InMm(trace);
        double x = 0.0, y = 0.0;
        return TraceStrokes(trace, 0, trace.size(), x, y);
    }
    // The values of a serial text learned so far, by their strokes.
    struct Learner
    {
        std::map<Strokes, int> known;
        int upTo = 0;
    };
    // The strokes of text (A: 0, B: 1) showing each value up to upTo.
    const std::map<Strokes, int>& Learned(int text, int upTo)
    {
        Learner& l = learners[text];
        if (!l.upTo)
            l.upTo = (text ? B_FIRST : FIRST) - 1;
        const CEntText* t = text ? tmplB.get() : tmpl.get();
        while (dev && t && l.upTo < upTo) {
            ++l.upTo;
            l.known[MarkedAlone(*t, QString::number(l.upTo))] = l.upTo;
        }
        return l.known;
    }
    // The value of text's strokes: 0 where they are part of one value's only (cut short while
    // the square was marked), -1 where they are of none (a text marked twice, stray strokes).
    int Read(int text, const Strokes& strokes)
    {
        const int first = text ? B_FIRST : FIRST;
        Learned(text, first + 60);
        for (int upTo = learners[text].upTo;; upTo += 100) {
            const auto& known = Learned(text, upTo);
            if (const auto it = known.find(strokes); it != known.end())
                return it->second;
            if (upTo > first + 2000)
                break;
        }
        for (const auto& [whole, v] : learners[text].known)
            if (std::includes(whole.begin(), whole.end(), strokes.begin(), strokes.end()))
                return 0;
        return -1;
    }
    // Which of the job's texts a stroke left of the square belongs to, by its height: A, B, the
    // date, the kept text.
    static int BandOf(const SimStroke& s)
    {
        const qint64 y = std::min(s[1], s[3]);
        return y > -5000 ? 0 : y > -15000 ? 1 : y > -25000 ? 2 : 3;
    }
    // The values of the parts of a trace: each part marked whole gives A's value (and B's
    // after it), -1 for a text it shows none of the values of (a text marked twice in it, or
    // stray strokes); a part cut short gives 0. A stop is followed by the end jump too, so a
    // part cut after its texts, before its square, ends like one marked whole: only the
    // square's sides tell them apart.
    std::vector<int> Decode(const std::vector<SimTraceRec>& trace)
    {
        std::vector<std::pair<std::array<Strokes, 4>, bool>> parts;
        double x = 0.0, y = 0.0;
        size_t from = 0;
        for (size_t i = 0; i <= trace.size(); ++i) {
            const bool end = i == trace.size()
                             || (trace[i].m_nKind == SIMTR_JUMP && std::fabs(trace[i].m_dX - END_X) < 1e-6
                                 && std::fabs(trace[i].m_dY - END_Y) < 1e-6);
            if (!end)
                continue;
            std::array<Strokes, 4> bands;
            int sides = 0;
            bool any = false;
            for (const SimStroke& s : TraceStrokes(trace, from, i, x, y))
                if (std::min(s[0], s[2]) < SQUARE_X) {
                    bands[size_t(BandOf(s))].push_back(s);
                    any = true;
                } else {
                    ++sides;
                }
            if (any)
                parts.emplace_back(std::move(bands), sides >= SQUARE_SIDES || !marks[4]);
            from = i;
        }
        std::vector<int> values;
        for (const auto& [bands, squared] : parts) {
            if (!squared) {
                values.push_back(0);
                continue;
            }
            // Each text whole (its value), cut short (0) or of no value (-1); a text the run
            // does not mark shows nothing.
            const auto none = [&b = bands](int band) { return b[size_t(band)].empty() ? 1 : -1; };
            int a = marks[0] ? Read(0, bands[0]) : none(0);
            int b = tmplB && marks[1] ? Read(1, bands[1]) : none(1);
            int shared = 1;
            for (int band : {2, 3}) {
                const auto fixed = fixedStrokes.find(band);
                const Strokes& want = fixed == fixedStrokes.end() || !marks[size_t(band)] ? Strokes() : fixed->second;
                const Strokes& got = bands[size_t(band)];
                if (got != want)
                    shared = std::min(shared, std::includes(want.begin(), want.end(), got.begin(), got.end()) ? 0 : -1);
            }
            if (a < 0 || b < 0 || shared < 0) {
                values.push_back(-1);
                continue;
            }
            if (a == 0 || b == 0 || shared == 0) {
                values.push_back(0);
                continue;
            }
            if (marks[0])
                values.push_back(a);
            if (tmplB && marks[1])
                values.push_back(b);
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
        // Whoever went on from a run this job went on from marks values this job must not.
        for (int from : j.backFrom)
            continuedBy[from].insert(id);
        std::string marked;
        for (const int read : values) {
            const auto next = j.next.find(0);
            const int v = LineOf(j, runs, read, r.values.empty() && r.from ? r.from : next != j.next.end() ? next->second : 0);
            r.read.push_back(read);
            marked += ' ' + (v > 0 ? std::to_string(v) : std::string(v ? "(unread)" : "(cut)"))
                      + (v != read ? " (shows " + std::to_string(read) + ")" : "");
            if (v < 0)
                Break("a part of run " + std::to_string(id) + " was marked whole and cannot be read (a text marked "
                      "twice in it, or a value of no text)");
            if (v <= 0)
                continue;
            const int text = TextOf(v);
            if (j.setBack.erase(v) == 0)
                for (const auto& [other, released] : j.runs) {
                    const std::vector<int>& ov = runs[size_t(other)].Of(text);
                    if (std::find(ov.begin(), ov.end(), v) != ov.end())
                        Break(std::to_string(v) + " marked twice by job " + std::to_string(r.job)
                              + (other == id                             ? " in one run"
                                 : runs[size_t(other)].job == r.job ? " (first by run " + std::to_string(other) + ")"
                                                                     : " (first by run " + std::to_string(other)
                                                                           + " of job "
                                                                           + std::to_string(runs[size_t(other)].job)
                                                                           + ", which this job carries)"));
                }
            SkippedUntold(r.job, text, v);
            j.next[text] = v + 1;
            (text ? r.valuesB : r.values).push_back(v);
            ++valuesSeen;
        }
        log.push_back("    run " + std::to_string(id) + " of job " + std::to_string(r.job) + " marked"
                      + (marked.empty() ? " nothing" : marked));
    }
    // The job's text goes on at v: the values between the next it should mark and v were told,
    // or marked by the job already.
    void SkippedUntold(int job, int text, int v)
    {
        Job& j = jobs[size_t(job)];
        const auto next = j.next.find(text);
        if (next == j.next.end() || v <= next->second)
            return;
        auto marked = [&](int s) {
            return std::any_of(j.runs.begin(), j.runs.end(), [&](const auto& run) {
                const std::vector<int>& ov = runs[size_t(run.first)].Of(text);
                return std::find(ov.begin(), ov.end(), s) != ov.end();
            });
        };
        std::string untold;
        for (int s = next->second; s < v && s < next->second + 10000; ++s)
            if (!j.Knows(s) && !marked(s))
                untold += ' ' + std::to_string(s);
        if (!untold.empty())
            Break("skipped untold by job " + std::to_string(job) + ":" + untold);
    }
    // A save of the job's own file holding serial: the runs past which it holds are done.
    // The document of job saved as the file at to, its serial there at serial: a job of its own,
    // carrying job's values.
    void SavedAs(const QString& to, int job, int serial)
    {
        docJob = pathJob[to] = NewJob(job);
        jobs[size_t(docJob)].names.insert(to);
        Released(docJob, serial);
        log.push_back("    holds job " + std::to_string(docJob) + ", " + Name(to));
    }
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
        if (!disk->inPlace.isEmpty())
            Break("the record " + Name(std::exchange(disk->inPlace, QString())) + " was written over in place");
        // A run that died is read first: the job given back may be its.
        if (dev && !dead) {
            CheckPending();
            for (const DeadSave& d : std::exchange(deadSaves, {}))
                if (const int at = SerialIn(d.path); at > 0 && Bytes(d.path) != d.before)
                    SavedAt(d.path, d.own, d.job, at);
        }
        Look();
        TakeBoxes();
        int backs = 0;
        for (const QString& b : shown.mid(0, boxes)) {
            // What a box said is told to the job held as the step began, to the one held now and
            // to those of the step's runs.
            std::set<int> to = {stepJob, docJob};
            for (size_t id = size_t(stepRuns); id < runs.size(); ++id)
                to.insert(runs[id].job);
            for (int job : to)
                if (job >= 0)
                    AddTold(b, jobs[size_t(job)].told);
            SharedRefused(b);
            backs += b.contains(QStringLiteral("The job is back as its run had it"));
        }
        const QStringList said = shown.mid(0, boxes);
        shown.clear();
        // A job given back as a run began was judged by what that run marked first.
        const bool back = backs > std::exchange(backsInRun, 0);
        // A document given back without text A (deleted, undone) marks nothing to judge.
        if (back && docJob >= 0 && Serial()) {
            const int now = SerialNow();
            const int best = RunGivenBack(now);
            Job& j = jobs[size_t(docJob)];
            for (const auto& [id, released] : j.runs) {
                const std::vector<int>& v = runs[size_t(id)].values;
                // A run before the one given back (another job's the job carries, one another
                // program made while this one held its document) stays used where the operator
                // was told every value of it still ahead.
                const bool stays = best >= 0 && id < best
                                   && std::all_of(v.begin(), v.end(), [&](int x) { return x < now || j.Knows(x); });
                if (!released && !stays && id >= j.setBackBefore && !v.empty()
                    && *std::max_element(v.begin(), v.end()) >= now)
                    Break("the job given back at " + std::to_string(now) + " is older than run " + std::to_string(id)
                          + ", which marked up to " + std::to_string(*std::max_element(v.begin(), v.end())));
            }
            // The job comes back as its last run, killed, had it: the edits it held unsaved too.
            // From the job's file saved past that run it comes back as saved, later edits in it.
            const auto given = j.runs.find(best);
            if (best >= 0 && best + 1 == int(runs.size()) && runs[size_t(best)].killed
                && !(given != j.runs.end() && given->second) && std::fabs(SquareY() - runs[size_t(best)].squareY) > 1e-6)
                Break("the job given back at " + std::to_string(now) + " is not as run " + std::to_string(best)
                      + " had it: the square stands at " + std::to_string(SquareY()) + ", the run had it at "
                      + std::to_string(runs[size_t(best)].squareY));
            if (best >= 0 && DocPath().isEmpty()) {
                // Given back without a file: the document is the job that ran.
                docJob = runs[size_t(best)].job;
                TakesBack(docJob, best);
                log.push_back("    the document is job " + std::to_string(docJob) + " again");
                // What the give-back said, it said to the job it gave back.
                for (const QString& b : said)
                    AddTold(b, jobs[size_t(docJob)].told);
            } else if (best >= 0) {
                TakesBack(docJob, best, DocPath());
            }
        }
        // The document's texts stand past values its job has not marked: they were told.
        if (dev && !dead && docJob >= 0)
            for (const auto& [text, t] : {std::pair{0, Serial()}, std::pair{1, TextB()}})
                if (t)
                    SkippedUntold(docJob, text, ValueOf(t));
        ListingHolds();
    }
    // A value every part shares (the date, the kept text) is never refused, nor named as used: a
    // refusal of it stops every run of the job.
    void SharedRefused(const QString& text)
    {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (TellsUsed(line))
                for (const QString& v : shared)
                    if (line.contains(v))
                        Break("\"" + v.toStdString() + "\", which every part shares, is named as used: " + OneLine(text));
    }
    // The export listing names each value once, and only values marked whole or told as maybe
    // marked (a part in flight the board cannot tell of is listed so that it is not marked again).
    void ListingHolds()
    {
        // The listing holds values as shown; a list's lines may show one value.
        std::map<int, int> times;
        for (const RunNote& r : runs)
            for (int text : {0, 1})
                for (int v : r.Of(text))
                    ++times[gList.Shown(v)];
        std::map<int, int> listed;
        for (const QByteArray& line : Bytes(Listing()).split('\n')) {
            bool ok = false;
            const int v = line.trimmed().toInt(&ok);
            if (ok)
                ++listed[v];
        }
        for (const auto& [v, n] : listed) {
            const auto said = reportedListed.find(v);
            if (said != reportedListed.end() && said->second >= n)
                continue;
            // Told maybe marked to a job that never marked it whole, it is listed once for that
            // job beside every part of another job that marked it whole.
            bool toldMaybe = false, toldUnmarked = false;
            const std::vector<int> lines = gList.Named(v);
            for (const Job& j : jobs)
                for (int line : lines)
                    if (j.told.count(line) || j.toldElsewhere.count(line)) {
                        toldMaybe = true;
                        toldUnmarked = toldUnmarked || std::none_of(j.runs.begin(), j.runs.end(), [&](const auto& run) {
                                           const std::vector<int>& ov = runs[size_t(run.first)].Of(TextOf(line));
                                           return std::any_of(lines.begin(), lines.end(), [&ov](int l) {
                                               return std::find(ov.begin(), ov.end(), l) != ov.end();
                                           });
                                       });
                    }
            if (n > std::max(times[v] + (toldUnmarked ? 1 : 0), toldMaybe ? 1 : 0))
                Break("the export listing names " + std::to_string(v) + " " + std::to_string(n)
                      + " times, and parts marked it whole " + std::to_string(times[v]) + " times");
            reportedListed[v] = n;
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
    // before: only runs before it that went on from the run too.
    void TakesBack(int job, int run, const QString& path = QString(), bool byOther = false,
                   int before = std::numeric_limits<int>::max())
    {
        Job& j = jobs[size_t(job)];
        if (runs[size_t(run)].job != job && !j.runs.count(run) && !path.isEmpty())
            takeBacks.push_back({job, run, path, Bytes(path), j.next, byOther, int(runs.size())});
        j.runs.emplace(run, false);
        if (const Job& from = jobs[size_t(runs[size_t(run)].job)]; &from != &j) {
            j.next.clear();
            // It comes back as that run had it: set back over values its job may mark once more.
            if (from.setBackBefore <= run)
                for (int v : from.setBack)
                    if (!j.Knows(v))
                        j.setBack.insert(v);
        }
        // The job goes on from the run as every other that went on from it did: their values
        // are this job's too.
        j.backFrom.insert(run);
        for (int c : continuedBy[run])
            if (c < before)
                j.runs.emplace(c, false);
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
        stepJob = docJob;
        stepRuns = int(runs.size());
        log.push_back("  " + s.Text());
        disk->writes = 0;
        disk->killAt = s.killWrite;
        QStringList files = JobFiles();
        // The autosave file is there to be opened once the timer wrote it.
        if (s.kind == OPEN && QFile::exists(AutosavePath()))
            files << AutosavePath();
        const QString held = s.onAway ? awayPath : s.onHeld ? HeldPath() : QString();
        const QString a = !held.isEmpty() && QFileInfo(held).isFile() ? held
                          : files.isEmpty()                            ? QString()
                                                                       : files[s.pick % files.size()];
        const QString b = files.isEmpty() ? QString() : files[s.pick2 % files.size()];
        CTolvexDoc* doc = frame->GetDocument();
        switch (s.kind) {
        case EDIT:
            if (CEntity* e = Square(Doc())) {
                Doc()->BeginUndo("move");
                e->UD_Modify();
                e->Transform(CMatrix2d().Move(0.0, 4.0 * (s.pick + 1) / MmPerUnit() - e->GetBox().y1));
                e->UpdateBox(UPDATEBOX_UP);
                Doc()->EndUndo();
                Doc()->SetModifyFlag(1);
            }
            break;
        case SET_SERIAL:
            if (CEntText* t = Serial()) {
                const int from = ValueOf(t), to = std::max(FIRST, from + s.serialBy);
                Job& j = jobs[size_t(docJob)];
                for (int v = from; v < to && !s.untold; ++v)
                    j.passed.insert(v);
                // Set back: each value passed back over may be marked once more, but one the
                // operator was told is used.
                for (int v = to; v < from && !s.untold; ++v)
                    if (!j.told.count(v))
                        j.setBack.insert(v);
                if (to < from && !s.untold)
                    j.setBackBefore = int(runs.size());
                if (to < from && j.next.count(0))
                    j.next[0] = to;
                if (t->m_nVarKind == VARTEXT_LISTFILE)
                    t->m_nLineNo = to - FIRST;
                else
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
            const bool fullDisk = disk->bytesLeft >= 0;
            if (!path.isEmpty() && doc->DoFileSave()) {
                SavedAt(path, own, docJob, SerialNow());
                if (own && !fullDisk)
                    RecordGoneAfterSave(path);
            }
            break;
        }
        case SAVE_AS: {
            const QString to = s.pick2 % 2 || a.isEmpty() ? Jobs() + QStringLiteral("/as%1.tlx").arg(++made) : a;
            const QByteArray before = Bytes(to);
            if (doc->DoSave(to) && DocPath() == to) {
                // Killed inside it, the Save As made the file its job's only where the file was
                // put before the death: read once the folder is as the death left it.
                if (dead)
                    deadSaveAs = DeadSave{to, before, false, docJob};
                else
                    SavedAs(to, docJob, SerialNow());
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
        case MOVE_AWAY: {
            // A job's file, not the program's own autosave.
            const QString from = HeldPath();
            if (from.isEmpty() || from == AutosavePath() || !QFileInfo(from).isFile() || !QDir().mkpath(Away()))
                break;
            const QString to = Away() + QStringLiteral("/mv%1.tlx").arg(++made);
            const int j = JobOf(from);
            if (QFile::rename(from, to)) {
                pathJob.erase(from);
                pathJob[to] = j;
                awayPath = to;
                log.push_back("    " + Name(from) + " moved to away/" + Name(to));
            }
            break;
        }
        case COPY_OVER:
            if (a != b && !b.isEmpty()) {
                const int j = JobOf(b), from = JobOf(a);
                struct stat sa {}, sb {};
                const bool oneFile = ::stat(QFile::encodeName(a).constData(), &sa) == 0
                                     && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
                                     && sa.st_ino == sb.st_ino;
                QFile::remove(b + QStringLiteral(".over"));
                if (QFile::copy(a, b + QStringLiteral(".over")) && QFile::remove(b)
                    && QFile::rename(b + QStringLiteral(".over"), b)) {
                    log.push_back("    " + Name(a) + " put over " + Name(b));
                    // Another version of the job at a name its records know; at a name no
                    // program knew it by (a copy, or renamed unseen), gone with the file it
                    // replaced, the file is a copy of the one put there. So it is where a and b
                    // were names of one file: that file stands on at a, b is a byte copy of it
                    // made now, a branch beside the job as any copy is.
                    if (jobs[size_t(j)].names.count(b) && !oneFile) {
                        jobs[size_t(j)].next.clear();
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
        case CLOSE:
        case EXIT: {
            const bool modified = doc->IsModified() || Doc()->GetModifyFlag();
            const bool own = OwnFile(HeldPath(), docJob);
            keptAtQuestion = false;
            if (s.kind == CLOSE && !doc->SaveModified())
                break;
            if (s.kind == EXIT) {
                frame->GetMenuRouter()->Execute(ID_APP_EXIT);
                QCoreApplication::processEvents();
                if (frame->isVisible())
                    break;
            }
            // Killed inside the save question: the world goes back as the death left it.
            if (dead)
                break;
            if (modified && !doc->IsModified() && !DocPath().isEmpty())
                SavedAt(DocPath(), own, docJob, SerialNow());
            AfterStep();
            const QString path = DocPath();
            EndHost();
            Restart(StartPath(s, path));
            return;
        }
        case NEW_DOC: {
            const QString before = HeldPath();
            const int jobBefore = docJob, serialBefore = SerialNow();
            const QByteArray bytesBefore = Bytes(before);
            const bool own = OwnFile(before, jobBefore);
            keptAtQuestion = false;
            const bool made = app->GetDocManager()->OnFileNew();
            if (!dead && !before.isEmpty() && Bytes(before) != bytesBefore && jobBefore >= 0)
                SavedAt(before, own, jobBefore, serialBefore);
            if (made && !dead)
                AfterOpen();
            break;
        }
        case UNDO:
        case REDO:
            if (CUndoMgr* undo = gf_GetUndoMgr())
                log.push_back(std::string("    ") + (s.kind == UNDO ? "undid " : "redid ")
                              + std::to_string(s.kind == UNDO ? undo->Undo() : undo->Redo()) + ", A at "
                              + std::to_string(SerialNow()));
            break;
        case AUTOSAVE: {
            CTolvexCfg* cfg = CTolvexApp::GetCfgRecord();
            cfg->m_bAutoSave = 1;
            cfg->m_nAutoSaveInterval = 1;
            const QByteArray before = Bytes(AutosavePath());
            frame->OnTimer(CMainFrame::AUTOSAVE_TIMER);
            cfg->m_bAutoSave = 0;
            // The program's copy of the document as it stands: the same job, whatever its name.
            if (Bytes(AutosavePath()) != before && docJob >= 0) {
                pathJob[AutosavePath()] = docJob;
                // That file holds the runs the document took back: dropping the document no
                // longer drops them from the job, as a save of its file would not.
                std::erase_if(takeBacks, [this](const TakeBack& t) { return t.job == docJob && !t.byOther; });
                log.push_back("    AUTOSAVE.TLX holds job " + std::to_string(docJob) + " at "
                              + std::to_string(SerialIn(AutosavePath())));
            }
            break;
        }
        case LINK:
            if (!a.isEmpty()) {
                const QString to = Jobs() + QStringLiteral("/ln%1.tlx").arg(++made);
                if (::link(QFile::encodeName(a).constData(), QFile::encodeName(to).constData()) == 0) {
                    pathJob[to] = JobOf(a);
                    log.push_back("    " + Name(a) + " linked as " + Name(to));
                }
            }
            break;
        case GROUP:
            if (CEntText* t = Serial(); t && t->GetParent() == Doc()) {
                Doc()->BeginPick();
                Doc()->ResetPickParam();
                for (CEntity* e = Doc()->GetChildHead(); e; e = e->GetNext())
                    if (e == t || e->GetName() == QLatin1String("Q"))
                        Doc()->PickEntity(e, 1);
                Doc()->EndPick();
                gf_GetCmdMgr()->Run(QStringLiteral("GROUP"), 0, 0);
                log.push_back(std::string("    ") + (t->GetParent() == Doc() ? "not grouped" : "grouped"));
            }
            break;
        case DELETE:
            if (CEntText* t = Serial()) {
                Doc()->BeginUndo("delete");
                t->UD_Delete();
                Doc()->EndUndo();
                Doc()->SetModifyFlag(1);
            }
            break;
        case RUN:
            DoRun(s);
            break;
        case UNIT: {
            // The document, the board's settings and the configuration take the other unit;
            // the oracle reads the board in millimetres whatever it is.
            const int to = gf_GetCfg()->m_nUnitType ? 0 : 1;
            SwitchUnit(to);
            TakeBoxes();
            log.push_back(std::string("    the unit is ") + (to ? "inches" : "millimetres") + " now, A at "
                          + std::to_string(SerialNow()));
            break;
        }
        case SAVE_PICK: {
            const QString to = s.pick2 % 2 || a.isEmpty() ? Jobs() + QStringLiteral("/pk%1.tlx").arg(++made) : a;
            const QByteArray before = Bytes(to);
            const bool own = OwnFile(to, docJob);
            const int serial = SerialNow();
            PickOnly(s.picked);
            ExpectModal<CDlgOpenFile>([&to](CDlgOpenFile& d) {
                d.PressButton(CDlgOpenFile::IDC_RADIO_SAVEPICK);
                d.SetFileName(to);
                d.accept();
            });
            doc->OnFileSaveAs();
            TakeBoxes();
            // The document stays as it was; the file written holds its picked objects as they
            // stand: the job's own file still the job's, any other a copy of the document's job.
            if (!dead && Bytes(to) != before && docJob >= 0) {
                const int job = own ? docJob : NewJob(docJob);
                pathJob[to] = job;
                jobs[size_t(job)].names.insert(to);
                if (SerialIn(to))
                    Released(job, serial);
                log.push_back("    " + Name(to) + " holds job " + std::to_string(job) + " at "
                              + std::to_string(SerialIn(to)));
            }
            break;
        }
        case NO_LOCKS:
            noLocks = !noLocks;
            gf_SetFileLockCall(noLocks ? NoFlock : nullptr);
            log.push_back(noLocks ? "    the file system takes no lock" : "    the file system takes locks");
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
        case HELD_MOVED:
            if (!a.isEmpty())
                HeldMoved(s, a);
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
            if (const std::optional<DeadSave> d = std::exchange(deadSaveAs, std::nullopt);
                d && Bytes(d->path) != d->before)
                SavedAs(d->path, d->job, SerialIn(d->path));
            Restart(StartPath(s, path));
            return;
        }
        AfterStep();
    }
    QString AutosavePath() const { return gf_GetWorkPath() + QStringLiteral("AUTOSAVE.TLX"); }
    // The top-level object that is (or holds) the object called name; none when the job has none.
    CEntity* TopHolding(const char* name) const
    {
        for (CEntity* e = Doc() ? Doc()->GetChildHead() : nullptr; e; e = e->GetNext()) {
            bool holds = e->GetName() == QLatin1String(name);
            for (CEntity* c = e->GetChildHead(); c && !holds; c = c->GetNext())
                holds = c->GetName() == QLatin1String(name);
            if (holds)
                return e;
        }
        return nullptr;
    }
    // The operator picks the top-level objects that are (or hold) the texts (bit 0) or the
    // square (bit 1); 0 leaves the pick as it is.
    void PickOnly(int which)
    {
        if (!which || !Doc())
            return;
        Doc()->BeginPick();
        Doc()->ResetPickParam();
        for (CEntity* e = Doc()->GetChildHead(); e; e = e->GetNext()) {
            const bool square = e->GetName() == QLatin1String("Q") || Square(e);
            const bool text = dynamic_cast<CEntText*>(e) || TextA(e);
            Doc()->PickEntity(e, ((which & 2) && square) || ((which & 1) && text) ? 1 : 0);
        }
        Doc()->EndPick();
    }
    // What the fresh program starts on after the program held path.
    QString StartPath(const Step& s, const QString& path)
    {
        if (s.startAutosave && QFile::exists(AutosavePath()))
            return AutosavePath();
        if (s.startAutosave)
            log.push_back("    no AUTOSAVE.TLX stands: the start is on the held file or without a document");
        return s.startEmpty ? QString() : path;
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
    // A save of the job's own file that holds past every value the document's last run used
    // (orderly, here, since the document was opened, and no other program at the file since)
    // ends that run's record: none stays beside the job. Where the folder takes no removal
    // (read-only) the record is retired by its key instead, and stays.
    void RecordGoneAfterSave(const QString& path)
    {
        if (dead || orderlyRun < 0 || orderlyPath != path || readOnlyOn || orderlyRecord.isEmpty())
            return;
        const std::vector<int>& used = runs[size_t(orderlyRun)].values;
        if (used.empty() || SerialIn(path) <= *std::max_element(used.begin(), used.end()))
            return;
        // A list that repeats values comes to a used one again further on: the record stays to keep
        // it refused.
        if (gList.repeats)
            return;
        // A run that began where the job's file no longer stood (renamed away, or a job given
        // back without its file) leaves its record for the file that moved.
        CRunRecord::Left left;
        if (!CRunRecord::Read(path + QStringLiteral(".run"), left, false) || left.jobMoved || left.diskHash.isEmpty())
            return;
        if (RecordWritten(path, 0) == orderlyRecord)
            Break("the record " + Name(path) + ".run stays after a save of the job's own file that holds past its run's "
                  "values (the document " + Name(DocPath()) + ", " + std::to_string(SerialIn(path)) + " saved)");
    }
    // The record beside the job's file at path, by its file's identity, where it was written
    // since ms (empty: none).
    static QString RecordWritten(const QString& path, qint64 ms)
    {
        struct stat st {};
        const QString record = path + QStringLiteral(".run");
        if (path.isEmpty() || ::stat(QFile::encodeName(record).constData(), &st) != 0
            || QFileInfo(record).lastModified().toMSecsSinceEpoch() < ms)
            return QString();
        return QStringLiteral("%1:%2:%3").arg(st.st_dev).arg(st.st_ino).arg(QFileInfo(record).lastModified().toMSecsSinceEpoch());
    }
    // The document the program holds after an open or a start: the job of its file, or one of
    // its own.
    void AfterOpen()
    {
        orderlyRun = -1;
        DropTakeBacks(false);
        const QString path = DocPath();
        docJob = path.isEmpty() ? NewJob() : JobOf(path);
        if (!path.isEmpty())
            jobs[size_t(docJob)].names.insert(path);
        log.push_back("    holds job " + std::to_string(docJob)
                      + (path.isEmpty() ? std::string(", no file") : ", " + Name(path)) + " A at " + std::to_string(SerialNow()));
    }
    // A fresh program after a death or a close, on path or without a document.
    void Restart(const QString& path)
    {
        // A dead program holds no lock; a second program that lives on holds its own.
        const auto drop = [this](const QString& lock) {
            if (!holderPid || !Bytes(lock).startsWith(QByteArray::number(holderPid) + '\n'))
                QFile::remove(lock);
        };
        for (const QString& dir : {Jobs(), world + QStringLiteral("/out")})
            for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("*.lock")}, QDir::Files))
                drop(f.filePath());
        QDirIterator it(world, {QStringLiteral("*.lock")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            drop(it.next());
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
        // "Mark Selected": the texts, the square or both picked; a part without the square is
        // read by its texts alone.
        PickOnly(s.picked);
        if ((bar->GetCheck(CMarkBar::IDC_SELECTED) == BST_CHECKED) != (s.picked != 0))
            bar->ToggleCheck(CMarkBar::IDC_SELECTED);
        Marks(s.picked);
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
        const int id = runId = int(runs.size());
        runs.push_back(RunNote{docJob, {}, {}, false, SquareY(), {}, SerialNow()});
        jobs[size_t(docJob)].runs.emplace(runId, false);
        pumps = 0;
        const qint64 began = QDateTime::currentMSecsSinceEpoch() - 1000;
        Harvest();
        ExpectModal<CDlgMarkRun>([this, id](CDlgMarkRun& d) {
            // The document the run marks: "changed on disk" answered Yes opened it again from
            // the disk, edits gone, after the square was read above.
            runs[size_t(id)].squareY = SquareY();
            runs[size_t(id)].from = SerialNow();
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
        orderlyRun = id;
        orderlyPath = HeldPath();
        orderlyRecord = RecordWritten(orderlyPath, began);
        zc.nFly = 0;
        sim->SetInput(0, 0);
        // A job given back as the run began is the one its marks are judged by: it went on
        // from the first value the run marked.
        int from = SerialNow();
        if (const auto t = traces.find(id); t != traces.end())
            for (int v : Decode(t->second))
                if (v) {
                    from = docJob >= 0 ? LineOf(jobs[size_t(docJob)], runs, v, runs[size_t(id)].from) : v;
                    break;
                }
        for (const CUiScript::MsgBoxRecord& b : CUiScript::MessageBoxes())
            if (b.text.contains(QStringLiteral("The job is back as its run had it"))) {
                ++backsInRun;
                // Given back as this run began: what went on from that run since is not this job's.
                if (const int best = RunGivenBack(from); best >= 0 && !DocPath().isEmpty())
                    TakesBack(docJob, best, DocPath(), false, id);
            }
        CheckPending();
        // The part saves held the values past the run's parts.
        if (s.saveEach && Bytes(DocPath()) != fileBefore && bar->GetDlgItemText(CMarkBar::IDC_SAVEERROR).isEmpty()
            && !DocPath().isEmpty()) {
            SavedAt(DocPath(), own, docJob, SerialNow());
        }
    }
    // What a run marks of the texts A, B, the date, the kept text and the square: a job saved
    // from a pick may lack some, and "Mark Selected" marks those picked.
    void Marks(int picked)
    {
        for (size_t i = 0; i < marks.size(); ++i) {
            const char name[2] = {"ABDKQ"[i], 0};
            const CEntity* top = TopHolding(name);
            marks[i] = top && (!picked || top->IsPicked());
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
        StartOther(other, s, path);
        if (!other.waitForStarted() || !other.waitForFinished(120000)) {
            other.kill();
            other.waitForFinished();
            Break("the second program did not end");
            return;
        }
        FoldOther(other, path, other.readAllStandardOutput());
    }
    // hold: the pump of its run at which the second program holds the job and waits for a line
    // on its input (0: open, before its work; -1: it never waits).
    void StartOther(QProcess& other, const Step& s, const QString& path, int hold = -1)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("GTEST_")))
                env.remove(name);
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_OTHER"),
                   QStringLiteral("%1,%2,%3,%4").arg(s.other).arg(s.otherParts).arg(int(s.otherSaveEach)).arg(rng()));
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_JOB"), path);
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_USERSTATE"), UserState());
        env.insert(QStringLiteral("TOLVEX_RUNLIFE_TEXTS"), QString::number(texts));
        if (s.sameHome)
            env.insert(QStringLiteral("TOLVEX_RUNLIFE_HOME"), world);
        if (noLocks)
            env.insert(QStringLiteral("TOLVEX_RUNLIFE_NOLOCKS"), QStringLiteral("1"));
        if (hold >= 0)
            env.insert(QStringLiteral("TOLVEX_RUNLIFE_HOLD"), QString::number(hold));
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::SeparateChannels);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RunLifeTest.OtherProgram")});
    }
    // What the second program, ended, marked on the job at path and told its operator. run: the
    // run it held the job in, noted with the values marked before (-1: none); backTaken: the job
    // it was given back was taken as it held.
    void FoldOther(QProcess& other, const QString& path, const QByteArray& out, int run = -1,
                   const std::vector<int>& before = {}, bool backTaken = false)
    {
        const int job = JobOf(path);
        jobs[size_t(job)].names.insert(path);
        log.push_back("    on " + Name(path) + ", job " + std::to_string(job));
        orderlyRun = -1;
        // The second program's own checks and its end are the sequence's too.
        if (other.exitStatus() != QProcess::NormalExit || other.exitCode() != 0) {
            QStringList said;
            for (const QByteArray& line : (out + other.readAllStandardError()).split('\n'))
                if (!line.startsWith("SAID") && !line.contains("propagateSizeHints") && !line.trimmed().isEmpty())
                    said << QString::fromLocal8Bit(line);
            Break(std::string("the second program ") + (other.exitStatus() == QProcess::CrashExit ? "crashed" : "failed")
                  + " (" + std::to_string(other.exitCode()) + "): " + OneLine(said.mid(said.size() - 12).join('\n')));
        }
        std::vector<int> values;
        int saved = 0;
        double squareY = 0.0;
        int otherFrom = 0;
        bool marked = false, back = false;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> w = line.trimmed().split(' ');
            if (w[0] == "MARKED") {
                marked = true;
                for (qsizetype i = 1; i < w.size(); ++i)
                    values.push_back(w[i].toInt());
            } else if (w[0] == "SQUARE" && w.size() > 1) {
                squareY = w[1].toDouble();
            } else if (w[0] == "FROM" && w.size() > 1) {
                otherFrom = w[1].toInt();
            } else if (w[0] == "BROKE") {
                Break("in the second program: " + line.mid(6).toStdString());
            } else if (w[0] == "TOLD" && w.size() > 1) {
                (runDlg || job == docJob ? jobs[size_t(job)].toldElsewhere : jobs[size_t(job)].told).insert(w[1].toInt());
            } else if (w[0] == "SAVED" && w.size() > 1) {
                saved = w[1].toInt();
            } else if (w[0] == "SAID") {
                back = back || line.contains("The job is back as its run had it");
                log.push_back("    other: " + line.mid(5).toStdString());
            }
        }
        // The job given back goes on from what the second program marked first, or else from
        // what it saved.
        int from = saved;
        for (int v : values)
            from = std::min(from > 0 ? from : std::numeric_limits<int>::max(), LineOf(jobs[size_t(job)], runs, v, otherFrom));
        if (back && from > 0 && !backTaken)
            if (const int best = RunGivenBack(from); best >= 0)
                TakesBack(job, best, path, true);
        if (marked && run >= 0) {
            runs[size_t(run)].squareY = squareY;
            // In the order marked: a list's repeated values are read as lines in that order.
            std::vector<int> rest = values;
            for (int v : before)
                if (const auto it = std::find(rest.begin(), rest.end(), v); it != rest.end())
                    rest.erase(it);
            // A job given back from the record of this run while it lived went on where the run
            // stood: whatever the run marked since, that job's runs must not.
            for (int c : continuedBy[run])
                for (int v : rest)
                    if (const std::vector<int>& cv = runs[size_t(c)].Of(TextOf(v)); std::count(cv.begin(), cv.end(), v))
                        Break(std::to_string(v) + " marked by run " + std::to_string(c) + ", which went on from run "
                              + std::to_string(run) + " while it lived, and by that run");
            CheckValues(run, rest);
        } else if (marked) {
            const int id = int(runs.size());
            runs.push_back(RunNote{job, {}, {}, false, squareY, {}, otherFrom});
            jobs[size_t(job)].runs.emplace(id, false);
            CheckValues(id, values);
        }
        if (saved)
            Released(job, saved);
        DropTakeBacks(true);
    }
    // A second program holds the job at path (in its run, or open) while the file goes to
    // another folder and this program acts; then it goes on. Both marked the one job.
    void HeldMoved(const Step& s, const QString& file)
    {
        if (noLocks && readOnlyOn) {
            log.push_back("    not played: no note can stand beside the jobs");
            return;
        }
        // The second program is to hold the file: this program lets go of it first.
        const auto heldHere = [this, &file] {
            struct stat a {}, b {};
            const QString held = HeldPath();
            return !held.isEmpty() && ::stat(QFile::encodeName(file).constData(), &a) == 0
                   && ::stat(QFile::encodeName(held).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        };
        if (heldHere()) {
            Step fresh;
            fresh.kind = NEW_DOC;
            Do(fresh);
        }
        if (!QFileInfo(file).isFile() || !breaks.empty())
            return;
        // Kept at the save question, both would hold one file, and a save here would write a
        // file of its own at the old place, which the second program may open again.
        if (heldHere()) {
            log.push_back("    not played: this program holds " + Name(file) + " still");
            return;
        }
        QProcess other;
        StartOther(other, s, file, s.holdAt);
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        const auto holding = [&out] { return out.startsWith("HOLDING\n") || out.contains("\nHOLDING\n"); };
        while (other.waitForStarted() && other.state() != QProcess::NotRunning && !holding()
               && waited.elapsed() < 120000) {
            other.waitForReadyRead(1000);
            out += other.readAllStandardOutput();
        }
        if (other.state() != QProcess::NotRunning && !holding()) {
            other.kill();
            other.waitForFinished();
            Break("the second program did not hold the job");
            return;
        }
        std::vector<int> before;
        int run = -1;
        const int job = JobOf(file);
        QString at = file;
        bool backTaken = false;
        if (holding()) {
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("BACK ") && !backTaken) {
                    backTaken = true;
                    if (const int best = RunGivenBack(line.mid(5).trimmed().toInt()); best >= 0)
                        TakesBack(job, best, file, true);
                }
            // What its live run marked so far is the job's: a job given back from its record
            // goes on from it.
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("SOFAR")) {
                    const QList<QByteArray> w = line.trimmed().split(' ');
                    for (qsizetype i = 1; i < w.size(); ++i)
                        before.push_back(w[i].toInt());
                    run = int(runs.size());
                    runs.push_back(RunNote{job, {}, {}, false, 0.0, {}, 0});
                    jobs[size_t(job)].runs.emplace(run, false);
                    log.push_back("    a second program holds " + Name(file) + (line.size() > 5 ? " in a run that marked" : " in a run")
                                  + line.mid(5).toStdString());
                    CheckValues(run, before);
                }
            if (run < 0)
                log.push_back("    a second program holds " + Name(file) + " open");
            holderPid = other.processId();
            const QString to = Away() + QStringLiteral("/mv%1.tlx").arg(++made);
            if (QDir().mkpath(Away()) && QFile::rename(file, to)) {
                pathJob.erase(file);
                pathJob[to] = job;
                awayPath = at = to;
                log.push_back("    " + Name(file) + " moved to away/" + Name(to));
                Step then;
                then.kind = s.thenOpen ? OPEN : CLOSE;
                then.onAway = s.thenOpen;
                then.startEmpty = true;
                Do(then);
                if (s.thenParts && breaks.empty()) {
                    Step mark;
                    mark.kind = RUN;
                    mark.parts = s.thenParts;
                    Do(mark);
                }
            }
            other.write("GO\n");
            other.waitForBytesWritten(5000);
            other.closeWriteChannel();
        }
        const bool ended = other.waitForFinished(120000);
        holderPid = 0;
        if (!ended) {
            other.kill();
            other.waitForFinished();
            Break("the second program did not end");
            return;
        }
        out += other.readAllStandardOutput();
        FoldOther(other, at, out, run, before, backTaken);
    }
    // The document made another version of the job: A at serial, a second serial at 7000 40 mm
    // right of it; serial 0: the square moved up, the texts as they are.
    void AnotherVersion(int serial)
    {
        if (!serial) {
            if (CEntity* q = Square(Doc())) {
                Doc()->BeginUndo("another version");
                q->UD_Modify();
                q->Transform(CMatrix2d().Move(0.0, 3.0 / MmPerUnit()));
                q->UpdateBox(UPDATEBOX_UP);
                Doc()->EndUndo();
                Doc()->SetModifyFlag(1);
            }
            return;
        }
        CEntText* a = Serial();
        ASSERT_NE(a, nullptr);
        auto* b = NewText(SERIAL_B);
        b->m_strSnCur = QStringLiteral("7000");
        b->UpdateValue();
        b->RebuildAllStrCurve();
        b->Transform(CMatrix2d().Move(40.0, 0.0));
        b->UpdateBox(UPDATEBOX_TREE);
        Doc()->BeginUndo("another version");
        b->UD_AddToChildTail(Doc());
        Doc()->EndUndo();
        a->m_strSnCur = QString::number(serial);
        a->UpdateValue();
        a->RebuildAllStrCurve();
        a->UpdateBox(UPDATEBOX_TREE);
        Doc()->UpdataBoundBox(0);
        Doc()->SetModifyFlag(1);
    }
    // The second program's side of Other.
    void BeOther(const QStringList& role, const QString& path)
    {
        if (const QString home = qEnvironmentVariable("TOLVEX_RUNLIFE_HOME"); !home.isEmpty()) {
            qputenv("XDG_DATA_HOME", (home + QStringLiteral("/xdg-data")).toUtf8());
            qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/xdg-config")).toUtf8());
        }
        rng.seed(role.value(3).toUInt());
        if (qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_NOLOCKS"))
            gf_SetFileLockCall(NoFlock);
        ASSERT_TRUE(StartHost(path));
        MakeTemplates(qEnvironmentVariable("TOLVEX_RUNLIFE_TEXTS").toULongLong());
        jobs.push_back(Job{});
        docJob = 0;
        holdAt = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_HOLD") ? qEnvironmentVariableIntValue("TOLVEX_RUNLIFE_HOLD") : -1;
        if (holdAt > 0) {
            Learned(0, SerialNow() + 100);
            if (const CEntText* b = TextB())
                Learned(1, ValueOf(b) + 100);
        }
        if (holdAt == 0)
            Hold();
        const QByteArray before = Bytes(path);
        if (role[0] == QLatin1String("0")) {
            frame->GetDocument()->DoFileSave();
        } else if (role[0] == QLatin1String("3")) {
            AnotherVersion(role.value(1).toInt());
            frame->GetDocument()->DoFileSave();
        } else if (role[0] == QLatin1String("1")) {
            Step st;
            st.kind = RUN;
            st.runKind = COUNTED;
            st.parts = role.value(1).toInt();
            st.saveEach = role.value(2).toInt();
            step = st;
            DoRun(st);
            // A document without the text runs nothing.
            std::string line = "MARKED";
            for (int v : runs.empty() ? std::vector<int>() : runs[0].read)
                if (v > 0)
                    line += ' ' + std::to_string(v);
            std::printf("%s\nSQUARE %f\nFROM %d\n", line.c_str(), runs.empty() ? 0.0 : runs[0].squareY,
                        runs.empty() ? 0 : runs[0].from);
        }
        // A run that ended before that pump: the document holds the job.
        if (holdAt > 0 && !held)
            Hold();
        Look();
        TakeBoxes();
        for (const QString& b : shown)
            AddTold(b, jobs[0].told);
        if (Bytes(path) != before && DocPath() == path)
            std::printf("SAVED %d\n", SerialNow());
        for (int v : jobs[0].told)
            std::printf("TOLD %d\n", v);
        for (const std::string& b : breaks)
            std::printf("BROKE %s\n", b.c_str());
        for (const std::string& l : log)
            std::printf("SAID %s\n", l.c_str());
        std::fflush(stdout);
        CUiScript::Reset();
        EndHost();
    }

    // The second program holds the job here until the first says a line (or a while passes):
    // in a run, it says the values of the parts it closed so far.
    void Hold()
    {
        held = true;
        if (runDlg && runId >= 0) {
            Harvest();
            std::vector<SimTraceRec> closed = traces[runId];
            while (!closed.empty()
                   && !(closed.back().m_nKind == SIMTR_JUMP && std::fabs(closed.back().m_dX - END_X) < 1e-6
                        && std::fabs(closed.back().m_dY - END_Y) < 1e-6))
                closed.pop_back();
            // Read by the strokes learned before the run: learning more marks on the board.
            CZelDev* const board = std::exchange(dev, nullptr);
            std::string line = "SOFAR";
            for (int v : Decode(closed))
                if (v > 0) {
                    line += ' ' + std::to_string(v);
                    firstValue = firstValue > 0 ? std::min(firstValue, v) : v;
                }
            dev = board;
            std::printf("%s\n", line.c_str());
        } else if (!runs.empty()) {
            // Its run ended before: the document holds the job with what it marked.
            // As the board showed them: the first program reads a list's lines of them.
            std::string line = "SOFAR";
            for (int v : runs[0].read)
                if (v > 0) {
                    line += ' ' + std::to_string(v);
                    firstValue = firstValue > 0 ? std::min(firstValue, v) : v;
                }
            std::printf("%s\n", line.c_str());
        }
        // A job it was given back is that job's from now on, not once it ends.
        bool back = false;
        for (const QString& b : shown)
            back = back || b.contains(QStringLiteral("The job is back as its run had it"));
        for (const CUiScript::MsgBoxRecord& b : CUiScript::MessageBoxes())
            back = back || b.text.contains(QStringLiteral("The job is back as its run had it"));
        if (back)
            std::printf("BACK %d\n", firstValue > 0 ? firstValue : SerialNow());
        std::printf("HOLDING\n");
        std::fflush(stdout);
        pollfd in{STDIN_FILENO, POLLIN, 0};
        char c = 0;
        if (::poll(&in, 1, 150000) > 0)
            while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
            }
    }

    // One sequence of seed; empty when it held, else what broke with its steps and trace.
    std::string Sequence(unsigned seed, Mask on, int count)
    {
        return Play(seed, on, Generate(seed, on, count));
    }
    std::string Play(unsigned seed, Mask on, const std::vector<Step>& steps)
    {
        // Half the seeds keep a list file of lines that all differ.
        if (seed % 2)
            on &= ~LIST_REPEATS;
        rng.seed(seed * 7919u + 17u);
        EndHost();
        readOnly.reset();
        readOnlyOn = false;
        KeepCompiledMime(world + QStringLiteral("/xdg-data"));
        noLocks = false;
        gf_SetFileLockCall(nullptr);
        QDir(world).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(Jobs()));
        EXPECT_TRUE(QDir().mkpath(world + QStringLiteral("/out")));
        PutCompiledMime(world + QStringLiteral("/xdg-data"));
        jobs.clear();
        runs.clear();
        traces.clear();
        pathJob.clear();
        continuedBy.clear();
        reportedListed.clear();
        shared.clear();
        // The autosave file stands in the work folder, outside the world: it goes with what the
        // program keeps beside it (a run's record, its copy, its notes), or a sequence would find
        // the one before's.
        const QDir work(gf_GetWorkPath());
        for (const QString& f : work.entryList({QStringLiteral("AUTOSAVE.TLX*")}, QDir::Files | QDir::Hidden))
            QFile::remove(work.filePath(f));
        QDir(work.filePath(QStringLiteral(".tlxused"))).removeRecursively();
        deadSaves.clear();
        deadSaveAs.reset();
        takeBacks.clear();
        breaks.clear();
        log.clear();
        pendingChecks.clear();
        shown.clear();
        made = 0;
        awayPath.clear();
        orderlyRun = -1;
        backsInRun = 0;
        docJob = -1;
        runId = -1;
        disk->bytesLeft = -1;
        disk->inPlace.clear();
        disk->killAt = 0;
        CUiScript::Reset();
        if (!StartHost(QString()))
            return "the program did not start";
        EXPECT_TRUE(QDir().mkpath(QFileInfo(ListFile()).path()));
        gList.Set((on & LIST_REPEATS) && (on & LIST_TEXT));
        QByteArray lines;
        for (int line = FIRST; line < FIRST + ListLines::COUNT; ++line)
            lines += QByteArray::number(gList.Shown(line)) + '\n';
        QFile list(ListFile());
        EXPECT_TRUE(list.open(QIODevice::WriteOnly) && list.write(lines) == lines.size());
        list.close();
        MakeTemplates(on);
        if (!MakeJob())
            return "the job could not be saved";
        docJob = JobOf(DocPath());
        jobs[size_t(docJob)].names.insert(DocPath());
        jobs[size_t(docJob)].next[0] = FIRST;
        if (tmplB)
            jobs[size_t(docJob)].next[1] = B_FIRST;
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
    static std::string Switches(Mask on)
    {
        if (on == ALL)
            return "all";
        if (on == EVERY)
            return "every";
        std::string s;
        for (unsigned k = 0; k < KIND_COUNT; ++k)
            if (on & Bit(Kind(k)))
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
    std::unique_ptr<CEntText> tmpl, tmplB;
    Learner learners[2];
    // The strokes of the date and the kept text, by band; their values as the operator reads them.
    std::map<int, Strokes> fixedStrokes;
    QStringList shared;
    Mask texts = 0;
    // What the run marks of the texts A, B, the date, the kept text and the square ("Mark
    // Selected" marks the picked objects only).
    std::array<bool, 5> marks{true, true, true, true, true};
    // Runs by the runs that went on from them, given back.
    std::map<int, std::set<int>> continuedBy;
    int stepJob = -1;
    int stepRuns = 0;  // the first run of the step
    CFolderAtDeath folder;
    std::optional<CReadOnlyFolder> readOnly;
    bool readOnlyOn = false;
    // The jobs' file system takes no lock of the kernel now (the flock seam, in both programs).
    bool noLocks = false;
    std::mt19937 rng;
    Step step;
    bool dead = false;
    bool keptAtQuestion = false;
    qsizetype boxesAlive = 0;
    int pumps = 0;
    int made = 0;
    int backsInRun = 0;   // jobs given back as the step's runs began, judged there
    QString lastStatus;
    QStringList shown;
    QString awayPath;   // the file MOVE_AWAY moved last
    // A second program that holds a job while this one acts (0: none): its lock notes stand.
    qint64 holderPid = 0;
    // The second program's side: the pump of its run at which it holds (0: before its work;
    // -1: never), and whether it did.
    int holdAt = -1;
    bool held = false;
    int firstValue = 0;   // the least value it marked before it held (0: none)
    // The document's last run, ended in order since it was opened, and the file it held then.
    int orderlyRun = -1;
    QString orderlyPath, orderlyRecord;

    std::vector<Job> jobs;
    std::vector<RunNote> runs;
    std::map<int, std::vector<SimTraceRec>> traces;
    std::map<QString, int> pathJob;
    std::vector<int> pendingChecks;
    int docJob = -1;
    int runId = -1;
    // Values the export listing named as many times when a break was said already.
    std::map<int, int> reportedListed;
    // The job's files of runs that died with part saves on, as they held before the run.
    struct DeadSave { QString path; QByteArray before; bool own; int job; };
    std::vector<DeadSave> deadSaves;
    std::optional<DeadSave> deadSaveAs;
    struct TakeBack { int job; int run; QString path; QByteArray bytes; std::map<int, int> next; bool byOther; int runsThen; };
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

// Save pick, "Mark Selected" and a second program inside a run, with the steps they act on.
constexpr const char* kHoldsPicks = "edit,serial,save,savepick,run,counted,continuous,partsaves,selected,during";

// The unit switched among kills, restarts, autosaves and a second program of millimetres.
constexpr const char* kWithUnit = "edit,serial,save,saveas,open,close,startempty,run,killpump,killwrite,partsaves,counted,"
                                  "fly,other,autosave,unit";

// "every" with a job's file moved while a second program holds it, spelt out so that the seeds
// drawn from it keep their steps when more switches come.
constexpr const char* kEveryNowHeld = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,kept,"
                                      "twoserials,during,selected,unit,nolocks,bringback,nodeath,autosavedeath,moveaway,"
                                      "heldmoved";
constexpr const char* kEveryNowHeldLists = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,"
                                           "date,kept,twoserials,during,selected,unit,nolocks,bringback,nodeath,"
                                           "autosavedeath,moveaway,heldmoved,listrepeats";

// The steps around a job's file moved away, with kills, restarts and no locks.
constexpr const char* kAwayHeld = "edit,serial,save,run,nolocks,moveaway,heldmoved,killpump,partsaves,counted,startempty";

// The seeds CI runs, one line each: the seed and the switches its steps are drawn from.
const struct { unsigned seed; const char* switches; } kSeeds[] = {
    {1000, kHoldsSaveAs}, {1001, kHoldsSaveAs}, {1002, kHoldsSaveAs}, {1003, kHoldsSaveAs}, {1004, kHoldsSaveAs},
    {1005, kHoldsSaveAs}, {1000, kHoldsOpen},   {1001, kHoldsOpen},   {1002, kHoldsOpen},   {1003, kHoldsOpen},
    {1004, kHoldsOpen},   {1001, kHoldsPicks},
    // A second program marks inside a run: the lock never taken breaks it.
    {1002, kHoldsPicks},
    {1000, kWithUnit},    {1005, kWithUnit},    {1006, kWithUnit},
    // No locks, a second program's run held on job.tlx, the file moved to another folder and
    // opened here: a live run given back from its record marks its values twice.
    {31, kEveryNowHeld},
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
// "every" of today spelt out, so that seeds keep their steps when more switches come.
constexpr const char* kEveryToday = "all,new,exit,undo,redo,autosave,link,delete,group,setback,list,date,kept,twoserials";
constexpr const char* kEveryNow = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,kept,"
                                  "twoserials,during,selected";
constexpr const char* kEveryNowNoLocks = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,"
                                         "kept,twoserials,during,selected,nolocks";
constexpr const char* kEveryNowAll = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,kept,"
                                     "twoserials,during,selected,unit,nolocks,bringback";
constexpr const char* kEveryNowMore = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,kept,"
                                      "twoserials,during,selected,unit,nolocks,bringback,nodeath,autosavedeath,moveaway";
constexpr const char* kEveryNowLists = "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,"
                                       "kept,twoserials,during,selected,unit,nolocks,bringback,nodeath,autosavedeath,"
                                       "moveaway,listrepeats";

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
    // Found in long mode from fresh seeds before their mends.
    {9400124, "all,autosave,setback,list",
     "a job given back after a crash, saved under another name, marked there; a copy given the job back again "
     "marked the same values"},
    {9400037, "all,autosave,setback,list",
     "runs after an autosave, a death, a start on AUTOSAVE.TLX: its run marked the values after the autosave "
     "again"},
    {9500003, "all,date,kept,twoserials,new,exit,undo,redo,link,delete",
     "a refused record refused the date every part shares: the run stopped \"... is already marked!\""},
    {9600074, kEveryToday, "a refused record refused the date every part shares: the run stopped"},
    // Found breaking by the long run of an earlier tree (what broke then not kept): hold since.
    {2900523, "all", "found breaking in a long run, hold since"},
    {3600230, "all", "found breaking in a long run, hold since"},
    {4001020, "all", "found breaking in a long run, hold since"},
    {700073, "all", "a Save As of a document whose job another program marked since it was opened"},
    {9700452, "edit,serial,save,saveas,open,recent,close,run,counted,continuous,killpump,stop,setback,list",
     "a run on a job given back, killed: the job given back again had lost the edit that run had"},
    {9400007, "all,autosave,setback,list",
     "after another program's run, \"changed on disk\" answered No: that run's values marked again"},
    {9600066, kEveryToday, "after another program's run, \"changed on disk\" answered No: that run's values marked again"},
    {12000012, kEveryNow, "a second program inside a run, on a byte copy of the run's file, lists the live run's value "
                          "in flight in the export file: listed again when the run marks it"},
    {2800479, "all", "another program's orderly run on the renamed job file, \"changed on disk\" answered No at the "
                     "next run: that run's values marked again"},
    {9700029, "edit,serial,save,saveas,open,recent,close,run,counted,continuous,killpump,stop,setback,list",
     "list values told as maybe marked and staying used, the text set back over them: marked again"},
    {13100036, kEveryNow, "a job given back on AUTOSAVE.TLX, its value told maybe marked, the serial set back to it: "
                          "marked again"},
    {14100043, kEveryNow, "a value told as staying used, the serial set back over it: marked again"},
    {13000019, kEveryNow, "a hard link to the job made before its save keeps the content the run began on: a second "
                          "program marks through it values the run used"},
    {26000061, kEveryNow, "Save pick of the texts over the job's own file, a run: its record named the job by that file, "
                          "the job given back without the square and B's values marked again"},
    {29000033, kEveryNow, "A and B grouped; another program's run on a copy put over the job, given back there and saved; "
                          "\"changed on disk\" at a run here: B's values that run used marked again"},
    {29000048, kEveryNow, "A and B grouped, another program's run with part saves, Save pick over new files, a start "
                          "without a document: 1001 and 5001 marked again"},
    // Found with the date text at 2026-12-17 (the sequences read 2026-12-16 now, where the pumps
    // fall elsewhere and it held before its mend too).
    {25000179, kEveryNow, "another program's orderly run; the held document, grouped and refused its record, saved over "
                          "the job: opened, that record taken back in place stepped nothing (A stood in the group), "
                          "the job said to be back below that run's values"},
    // The oracle's, found in long mode from fresh seeds.
    {26000537, kEveryNow, "the oracle took what a run of the square alone marks from the picks before \"changed on "
                          "disk\" answered Yes opened the file again, picked whole: the texts it marked unread"},
    {9700000, "edit,serial,save,saveas,open,recent,close,run,counted,continuous,killpump,stop,setback,list",
     "a list text's value told as staying used, the job given back saved and opened again, the text set back to "
     "it: the run marked it again"},
    {25000275, kEveryNow, "AUTOSAVE.TLX written before a run whose part saves ended its record (another program's, or "
                          "this one's before a close), opened: that run's values marked again"},
    {29000157, kEveryNow, "A and B grouped, killed runs and saves started again on AUTOSAVE.TLX, a second program inside "
                          "a run: 1001 and 5001 marked again"},
    {25000062, kEveryNow, "the job given back with text A deleted, saved so: the save ended that run's record, and an "
                          "older record of the job gave it back below the values that run used"},
    {32000085, kEveryNow, "a run on the job renamed away, an autosave, killed runs started again on AUTOSAVE.TLX: 1005 "
                          "and 5003 marked again, the job given back below a run's values"},
    {31000169, kEveryNow, "the oracle dropped a run taken back into a copy when its document went unsaved, though an "
                          "autosave held it and AUTOSAVE.TLX was opened as that job: \"skipped untold\" its values"},
    // Found in long mode from 31200000; they hold on the tree before the autosave's mend for
    // records that stand.
    {31200180, kEveryNow, "another program's run refused here by a run of the square, Save pick refused, exit in a "
                          "read-only folder and a start: the job given back at 1001, below that run's 1003"},
    {31200304, kEveryNow, "second programs inside runs, a kill at a record write started on AUTOSAVE.TLX, a kill at "
                          "the autosave: 1001 1002 5001 5002 marked again"},
    {32000315, kEveryNow, "another program's run with part saves on a hard link to the job splits the link: the reset "
                          "of the count here wrote over the job's file, and the next run marked 1001 and 5001 again"},
    {34000099, kEveryNow, "Save pick over the job's own file, a hard link to it, a run whose reset of the count wrote the "
                          "job anew: the link, opened, marked that run's 1001 and 5001 again"},
    {34001122, kEveryNow, "a hard link split by another program's part saves, the job's file put over a copy, that copy "
                          "saved unchanged by a program that refused the run's values, the job saved since: the copy "
                          "marked 1001 and 5001 again"},
    {33000559, kEveryNow, "a hard link to the job, a program of another home marks the job's file with part saves: a run "
                          "here on the job opened before marked 1001 to 1003 again, untold"},
    {34000090, kEveryNow, "another program's run with part saves named to a document behind the job's file, which went "
                          "unsaved; the job opened again from that file, its serial set back: 1001 and 1002 marked again"},
    {31200294, kEveryNow, "the oracle allowed a value told maybe marked one listing only, though another job (a copy) "
                          "marked it whole: \"the export listing names 1005 twice\""},
    {35000954, kEveryNow, "the oracle wanted a job given back from its file, saved past a killed run by a document that "
                          "refused that run's record, without the edit saved since"},
    {33000197, kEveryNow, "a document that held a copy while another program marked it, saved as as2.tlx, a part "
                          "save writing as2.tlx as the copy had stood: 1005 to 1007 marked again"},
    {34000657, kEveryNow, "a hard link to the job, a save through one name splitting it, a run with part saves through "
                          "the other: another program on the first name marked 1001 to 1003 again"},
    {35001090, kEveryNow, "hard links, another program's run with part saves on a link: a program of another home on "
                          "a new link of the job marked 1001 to 1003 again"},
    {31200152, kEveryNow, "a run here refused another program's orderly run, the job renamed, a part save at the "
                          "count's reset killed after its put: the renamed file held values no record or note beside "
                          "it knew, and a program of another home marked 5001 again"},
    {37000330, kEveryNow, "a full disk refused the autosave's note and AUTOSAVE.TLX stood without it; a run, the job "
                          "saved, AUTOSAVE.TLX opened was no job's autosave and marked 1001 again"},
    // The oracle's: a job given back comes back set back as its run had it.
    {34000539, kEveryNow, "a copy made after a run with part saves, the serial set back and a run of the square, the "
                          "copy opened: given the job back, it marks 1002 that the first run used"},
    // A job given back and saved to another file: the record learns the content it went on as.
    {33001125, kEveryNow, "a job given back saved as another name (a hard link of the job) and run there: a second "
                          "program on the first file is given the job back again and marks 1002 and 1003 again"},
    {34000946, kEveryNow, "a second program's reset of the count (part saves on) wrote as1.tlx anew while a killed run "
                          "here held it: the start gave back the older record of job.tlx that run went on from, 1002 "
                          "marked again"},
    // The oracle's, held since 35000954's mend: a job given back from its file saved past the run keeps that save's edit.
    {36000350, kEveryNow, "a second program inside a run, a killed run, a save killed, Save As, a close, starts on the "
                          "held file: the job given back at 1007 is not as run 1 had it (the square at 28, not 0)"},
    // A job given back without its file, which stands: its runs' records named no job file.
    {31000091, kEveryNow, "a start without a document gives a killed run's job back with no file though its file "
                          "stands; its next run's record names no job file and no lock holds that file: a program of "
                          "another home marks 1003 to 1005 again on it"},
    {33000544, kEveryNow, "a job given back with no file after a kill at a record write: 1005, named in the box at the "
                          "start, counted as skipped untold"},
    {38000662, kEveryNow, "a job given back with no file, runs on it, the job's file opened unsaved: 1002 to 1005 "
                          "marked again"},
    {40000229, kEveryNow, "a job given back with no file twice, runs on it: a second program on the job's file marks "
                          "1004 1005 5004 5005 again"},
    // The save question answered No before an open of a file that is gone left the edits flagged saved.
    {38000185, kEveryNow, "an edit, a recent entry that is gone opened, the save question answered No: a run killed "
                          "gave the job back without the edit (the square at 0, not 12)"},
    // A stopped run's part cut short, told marked again, counted as used by its ended record.
    {40000469, kEveryNow, "a run stopped with its one part cut short (1009, told marked again), the serial set back, a "
                          "run killed: the job given back passed over 1009 untold"},
    {37000524, kEveryNow, "a run's part cut short (1008, told marked again), the serial set back: 1008 passed over "
                          "untold"},
    {35000361, kEveryNow, "job.tlx renamed while held, a killed run given back without a file and run on: a second "
                          "program on the renamed file marked 1005 again, which a run here had marked"},
    {37000413, kEveryNow, "a job given back without its file, run on: 1003 marked again"},
    // The autosave of a job given back with no file named no job.
    {36100099, kEveryNow, "the autosave of a job given back with no file named no job: a start on AUTOSAVE.TLX after a "
                          "run killed took none of that run's values as used, 1005 to 1007 marked again"},
    // A hard link a save split from the job: its content is earlier than a run through the other
    // name, or a branch beside it, and no note of that run names it.
    {25000180, kEveryNow, "a hard link to the job, a save killed, another program's run on the link with part saves: a run "
                          "here marked 1002 and 5002 again"},
    {34001051, kEveryNow, "a hard link to the job, saved and opened through it, a run there killed: the job given back at "
                          "1001, below a run on the job"},
    {37000225, kEveryNow, "a group, a hard link, a save, second programs inside fly runs with part saves, a close killed "
                          "at a record write, more links: a run by input marks 1001 and 5001 again"},
    // A run's record that carried a value told used went as the file was saved past it: the
    // value is the document's to keep refused again, and its saves note it.
    {41200202, kEveryNow, "a run killed on the job given back with its file, told 1001 stays used, a close, the start on "
                          "the held file, the serial set back by two, the job renamed: a run marks 1001 again"},
    // The job's file renamed away and run on with part saves elsewhere: the notes of that run name
    // the new name, and the file the document knew is found by what the run's saves made of it.
    {44000442, kEveryNow, "a Save pick of the texts from a document behind its job's file, which a program of another "
                          "home went on with part saves: that program marks the new file's 1001 and 1002 again"},
    // A run on AUTOSAVE.TLX recorded that file only, not the job its note names; and the note of
    // an autosave written after the job's file was renamed named no file the run knew. 38000264
    // held already before (its autosave is killed now before AUTOSAVE.TLX is written).
    {37000197, kEveryNow, "the job renamed and autosaved, a run on it killed while a program of another home saved a "
                          "Save-pick file, the start on AUTOSAVE.TLX told nothing of that run, a full disk: a run with "
                          "part saves marks its 1003 to 1005 again (needs steps 1, 5, 6, 10, 13 and more)"},
    {38000264, kEveryNow, "the job started on AUTOSAVE.TLX, saved there and run there: the runs' records name "
                          "AUTOSAVE.TLX only, so a second program on the job's own file (renamed) marks that run's 1006 "
                          "to 1008 and 5003 to 5005 again"},
    {42001276, kEveryNow, "a start on AUTOSAVE.TLX after a killed run, a Save pick, renames, a second program of this "
                          "home marking with part saves inside a run: 5002 marked again"},
    {43000482, kEveryNow, "a start on AUTOSAVE.TLX and a run there: a second program of this home on job.tlx is given "
                          "back the record before that run and marks its 1004 again (the runs on AUTOSAVE.TLX name "
                          "only AUTOSAVE.TLX, as in 38000264)"},
    {39000638, kEveryNow, "a second program of this home marks a hard link of the job with part saves inside a run "
                          "here with part saves (the saves split the link): after a close, a run on the job's file "
                          "marks that program's 1001 and 5001 again"},
    // ln1's bytes put over job.tlx while both named one file: job.tlx is a byte copy made before
    // the run on ln1, a branch of the job (the oracle kept it the job by its name).
    {33000074, kEveryNow, "hard links, ln1's bytes put over job.tlx (a file apart from the link since), another "
                          "program's run with part saves on ln1: a run here on job.tlx marks 1001 and 5001 again"},
    // An earlier content of the job put back at its path (a copy made before the runs, in 43000980),
    // which no note of the runs since names: it refuses the values its texts come to.
    {43000980, kEveryNow, "copies put over files, Save As, a run killed while a program of another home marked, a start "
                          "on AUTOSAVE.TLX: 1004 and 5001 to 5004 marked again"},
    {35000324, kEveryNow, "job.tlx renamed away while held, part saves write a new job.tlx, a run on it, a hard link of "
                          "the old file put over job.tlx: reopened from the disk, that content (no note stands for it) "
                          "refuses none of the values job.tlx's runs used, 1001 and 5001 marked again"},
    // Found in long mode from 49000000 over every step kind: a Save pick over the job's file
    // renamed away wrote a file no save of the job was known to have made.
    {49000457, kEveryNow, "groups, the job renamed, a Save pick of the whole job over the renamed file, a second program "
                          "of this home marking it with part saves: a fly run on the document marks 1001 again"},
    // A save wrote one name of a hard link anew before a run; the run on one name and a second
    // program on the other marked the same values at once (the run's lock held its own file only).
    {49000796, kEveryNow, "hard links, job.tlx saved anew, a run by input with part saves on ln1.tlx while a second "
                          "program of this home marks job.tlx: both mark 1001 to 1003"},
    {49001317, kEveryNow, "a hard link, a Save pick of the texts over it (a file apart since), a run with part saves on "
                          "job.tlx while a second program of this home marks ln1.tlx: both mark 1004 and 1005"},
    // A run on AUTOSAVE.TLX killed and given back: its record now names the job's file.
    {45100132, kEveryNow, "a start on AUTOSAVE.TLX, a run there killed and the job given back: a second program of this "
                          "home on job.tlx marks that run's 1001, 1002, 5001 and 5002 again (as in 38000264)"},
    // A record refused and told, taken in from its job's file at the next start: its values
    // were refused no more after a set back.
    {42001345, kEveryNow, "runs with part saves and kills, the serial set back by two, a save killed, a start without "
                          "a document, an autosave: 1002 marked again"},
    // Found in long mode from 52000000 and 54000000. A save's note lost with the program (a full
    // disk, then a death, or a death between the file and its note) is written again when the job
    // comes back as its run had it; the document on AUTOSAVE.TLX saved back over it leaves the file
    // its job's autosave still.
    {54000187, kEveryNow, "the job renamed, an autosave, a run with part saves killed on a full disk, the job given back "
                          "on mv1.tlx and saved, a start on AUTOSAVE.TLX: a run there marks 1001 and 5001 again"},
    {52000585, kEveryNow, "a start on AUTOSAVE.TLX, a run by input there killed (1005 to 1007 told maybe marked), the "
                          "start on AUTOSAVE.TLX again, a second program of this home on job.tlx inside the next run: it "
                          "marks 1005 to 1007 again"},
    {54001310, kEveryNow, "the job renamed and run with part saves, a link, an autosave killed, a start on AUTOSAVE.TLX, "
                          "the job opened, AUTOSAVE.TLX saved over by its document, runs killed, the serial set back by "
                          "two: B's 5005 and 5006 marked again"},
    {54000975, kEveryNow, "hard links, another program's run on ln1.tlx, the job put over ln1.tlx, runs killed and given "
                          "back, more links, a run killed with no file given back: 1001 marked again"},
    // A record whose note of where it stands died with the program (written after the record)
    // was not found by a start without a document, which gave back an older record of the job.
    {53000313, kEveryNow, "a group, the job renamed and linked, another program's run refused, a run killed told 1003 "
                          "may be marked and stays used, an exit and a start without the file, a fly run of the "
                          "picked group with part saves: the export listing names 1003 twice, marked whole once"},
    // Found in long mode from 59000000 on the final tree: the oracle read the square before the
    // run's "changed on disk" question, whose Yes opened the job again from the disk.
    {59000851, kEveryNow, "an edit, a run whose \"changed on disk\" Yes opened the job again without it, killed and "
                          "given back: the oracle took the square the run never had for the run's"},
    // Found in long mode from 59000000 to 64000000 on the last stop's final tree. A document behind
    // its job saved under a new name after an older copy was put over the job's file: the notes of
    // the runs on the file it left were not read.
    {60000911, kEveryNow, "another program's run, cp2.tlx (a copy from before it) put over job.tlx, a Save As, a run "
                          "killed while a program of another home saved cp3.tlx: the job given back marks 1002 again"},
    // The oracle's: what a program of another home told its operator while this program held the
    // job given back is no promise of this program's (that program wrote nothing).
    {62001251, kEveryNow, "a run with part saves killed and given back, a program of another home told \"Not marked "
                          "again: A 1001\", the serial set back onto 1001 here: a run marks 1001 again"},
    // The oracle's: a Save As killed before its file was put made that file its job's.
    {61000699, kEveryNow, "a hard link split by a part save, a run given back, cp2.tlx copied from the link's old "
                          "content, a Save As over it killed before its file: cp2.tlx marks 1001, which the run used"},
    // An earlier version of the job put over the name a Save As gave it: no note named that name.
    {64000320, kEveryNow, "a Save pick before the runs, a Save As, pk1.tlx put over the Save As's file, \"changed on "
                          "disk\" answered Yes: the file opened again marks 1001 and 1002, which the job used"},
    // Found in long mode from 65000000 to 70000000 over every step kind (ten minutes each): the
    // part saves of a run, noted in an older record of the job that stays for the file renamed away,
    // made that record the newest, and a start gave the job back as it had it.
    {68000086, kEveryNow, "the job renamed away, a run killed and given back, runs on it, the last with part saves "
                          "killed: the start gives back the first run's record, 1004 and 1005 marked again"},
    {68000511, kEveryNow, "the job renamed away, runs with part saves, the last killed: the start gives back an older "
                          "record at 1004, which that run marked"},
    // Found in long mode from 71000000 to 76000000 over every step kind, 30 minutes each (9,954
    // sequences, 2 broke). The oracle's: Cancel at the recent list's save question kept the
    // document, which the oracle took for the job of the file it named.
    {73001549, kEveryNow, "a Save pick over the job's file after a run given back, a run, the recent list's job.tlx "
                          "cancelled at the save question: 1002 taken for skipped untold by the file's job"},
    // A Save pick over the job's hard link that its part saves split: the link was no name of the
    // job any more, and a second program marked it beside a run here.
    {75001413, kEveryNow, "a hard link split by part saves, a Save pick of the texts over it, a second program marking "
                          "it inside a run on the job: 1002 marked twice"},
    // Found in long mode from 83000000 to 88000000 over every step kind, 30 minutes each (10,277
    // sequences, 4 broke). The job's file renamed, opened by its new name and saved there: the
    // record's notes named the old name, which stood no more, and the link the save split from
    // the job was no name of it.
    {85000741, kEveryNow, "a hard link, a run, the job renamed, opened by its new name and saved: a second program "
                          "marks 1001 and 1002 again on the link"},
    // A run through the job's split link, which a Save pick kept the job's, was no run of the job
    // for the job's autosave.
    {87001575, kEveryNow, "a link split by part saves, a Save pick over it, an autosave, a run on the link killed, a "
                          "start on AUTOSAVE.TLX: 1003 and 1004 marked again"},
    // The oracle's: a job given back as a run began (\"changed on disk\" answered Yes) carried the
    // run of a Save pick's copy that went on from the same run later, inside this run.
    {87001502, kEveryNow, "a job given back saved as as1.tlx, an older job.tlx put over it, a Save pick, \"changed on "
                          "disk\" answered Yes at a run, a second program on the pick inside the run: 1002 taken for "
                          "marked twice"},
    // Where the file system takes no lock, the run's record was no live run's to a second program:
    // its note beside the job was not read.
    {62000060, kEveryNowNoLocks, "no locks, a run with part saves, a second program opening the job inside it takes "
                                 "the live run's record back and lists 1002 in flight: listed twice"},
    // What another program used on the job was named only for the texts the document held at the
    // save, not for one redo brought back.
    {87000957, kEveryNow, "the serial undone away, another program's run on job.tlx, Save As, Redo: the run on the "
                          "new name marks 1001 again"},
    // Found in long mode from 97000000 over the step that brings a text back around a second
    // program's run (10 sequences), before the mend.
    {97000009, "bringback,run,save,saveas,edit,partsaves,twoserials",
     "the job's making undone, a second program's run with part saves on job.tlx, Save As, Redo: a second "
     "program marks 1001 and 1002 again on a later Save As"},
    // Found in long mode from 99000000 and 100000000 over every step kind (240 seconds, 318
    // sequences, 2 broke): the job's file renamed away, the values of a second program's run on
    // it were named only for the texts the document held.
    {99000096, "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,kept,twoserials,during,"
               "selected,unit,bringback",
     "the job renamed, the serial deleted and undone away, a second program's runs with part saves on mv1.tlx, "
     "Save As, Redo, a run: 1001 to 1004 marked again"},
    {100000053, "all,new,exit,undo,redo,autosave,link,delete,group,savepick,setback,list,date,kept,twoserials,during,"
                "selected,unit,bringback",
     "the job renamed, its making undone, a second program's run with part saves on mv1.tlx, Save As, Redo: "
     "1001 marked again"},
    // The files a document came from were kept four at the most: after Save As to three new
    // names, job.tlx was forgotten and the last Save As carried none of its runs' values.
    {98000030, "bringback,run,save,saveas,edit,partsaves,twoserials",
     "second programs marking job.tlx unsaved, Save As, saves and Save As from the names saved since, a redo, "
     "a Save As as3.tlx: a second program marks 1001 to 1003 there again"},
    // Open until now, found from 33000000 to 40000000; they hold alone and under the load of three
    // long-mode streams (their cause, a program's end leaving what it noted to the next program of
    // the process, went before).
    {33000121, kEveryNow, "a run on the job cut short, another program's run on a hard link inside it, Save As over the "
                          "link refused, Undo back to 1001, a run killed: the job given back marks 1001 and 5001 again"},
    {39000366, kEveryNow, "a run killed, a start on AUTOSAVE.TLX, the serial set back: 1001 marked again (not read)"},
    {40000344, kEveryNow, "the serial set back over a killed run's 1005, an autosave, a close killed, a start on "
                          "AUTOSAVE.TLX: its run marks 1005 again"},
    // A read-only job folder to this program, writable to the second one, and no locks: this
    // program's hold note stood in the state folder, and the second program, which could write
    // beside the job, made its note there without reading that one.
    {110001097, kEveryNowAll, "a read-only folder, a run cut short, no locks, a second program (same home) told the "
                              "job is held marks 1001 and 5001 again"},
    {111000293, kEveryNowAll, "a read-only folder, a run killed and the job given back, no locks, a run cut short, a "
                              "second program (other home) told the job is held marks 1001 to 1003 again"},    // Found over the new steps from 302000000: where the kernel takes no lock, the document's hold of
    // a job (given back without its file) wrote no note, so a second program took a live run's job.
    {302000052, kEveryNowMore, "no locks, a job given back without its file after its file moved away, runs on it: a "
                               "second program on as3.tlx inside a run here takes that live run's job back and lists "
                               "1007 in flight; listed twice"},
    // The autosave of a job given back without its file, whose file a copy had replaced, named
    // no job: the lock on the document's job stood on the file removed.
    {302000106, kEveryNowMore, "a copy of job.tlx put over as1.tlx, the job the document holds, an autosave, the serial "
                               "set on, a run killed and a start on AUTOSAVE.TLX: its run marks 1007 and 5005 to 5007 "
                               "again"},
    // Found in long mode from 800000002 over every switch: the moved file's note named the new one.
    {800000226, kEveryNowLists, "a run marks 1001 and 5001, job.tlx moved away, a new job.tlx saved at its place: "
                                "a second program marks 1001 and 5001 again on the moved file"},
    // Found in long mode from 510000002 over every switch: no locks, the disk full as a run began.
    {510000120, kEveryNowLists, "job.tlx moved away, a run of the document killed, a second program of another home "
                                "marks the moved file: 5001 to 5002 marked again"},
    // Found in long mode from 600000002 over every switch: a copy of a hard link a part save split
    // from the job carried nothing.
    {600000243, kEveryNowLists, "a byte copy of the job's split link ln1.tlx made while a run's 1001 and 5001 "
                                "were unsaved: a second program marks them again on the copy"},
    // Found in long mode from 1000002; it breaks over the switches of before as well: a record one
    // program's document took back was taken back again by a second program on the job's moved file.
    {1000210, kEveryNowMore, "a run stopped, job.tlx moved away, the program closed and started without a "
                             "document; a second program of another home on the moved file takes the same record "
                             "back, and both mark 1003 and 5003"},
    // Found over the step that moves a job's file while a second program holds it, from 500000001
    // (60 seconds, 56 sequences; 3 broke so, the others on the oracle, mended): where the kernel takes no lock, a live run's record whose job's
    // file was renamed in its folder was no live run's, though its program's note stood at the
    // old place.
    {500000008, "edit,serial,save,run,counted,heldmoved,partsaves,nolocks",
     "no locks, a second program's run on mv1.tlx held at its first pump, the file renamed mv2.tlx in its folder, an "
     "open of it here takes that live run's job back and marks 1008, which the second program marks too"},
    {500000017, "edit,serial,save,run,counted,heldmoved,partsaves,nolocks",
     "no locks, a second program's run held, its file renamed in its folder, opened and run here: 1009 marked twice"},
    // Found over a job's file moved while a second program holds it (open until the mends of
    // records taken back, of a job's split names and of a file moved from the job's place).
    {402000006, kEveryNowHeld, "a hard link split by another program's save, a second program's run with part saves on "
                               "job.tlx moved to another folder inside it: a third on the link, told what runs through "
                               "job.tlx used, is not told of that run's 1007 and 5005 and marks them again"},
    {403000050, kEveryNowHeld, "a hard link of the job given back and moved away, job.tlx put over it, no locks, "
                               "saves: a second program on the moved file marks the given back run's 1001 and 5001 "
                               "again"},
    {404000001, kAwayHeld, "a killed run's record taken back by a second program, which runs the job moved away "
                           "while a start without a document here gives the same record back at 1007: both mark it"},
    {404000053, kAwayHeld, "runs killed with part saves on the job moved away, no locks, a second program on the "
                           "moved file marks 1004 again"},
    {404000164, kAwayHeld, "runs with part saves, the job moved away: a second program's run on the moved file marks "
                           "1002 again"},
    {406000096, kEveryNowHeld, "no locks, a full disk, the job moved away, a run killed there whose record the disk "
                               "refused: a second program on the moved file marks 1001 and 5001 again"},
    {408000168, "edit,serial,save,saveas,open,close,run,counted,fly,partsaves,nolocks,heldmoved,link,rename,twoserials,"
                "startempty",
     "a second program's run on job.tlx moved away, its record given back here at a start and saved as job.tlx: the "
     "moved file opened here, at 1001, is told nothing and marks 5001 again"},
};

// Seeds that break today, one line each with what broke; TOLVEX_RUNLIFE_OPEN runs them. Once
// its fix is in, a seed's line moves to kMendedSeeds.

const struct { unsigned seed; const char* switches; const char* broke; } kOpenSeeds[] = {
    // Found in long mode from 520000002 (the steps are those of "every" today): it marks a value
    // of the serial B twice. 910000195: found over every step kind from 910000001.
    {520000034, kEveryNowLists, "a run killed after its file moved away, given back, then given back again from the "
                                "AUTOSAVE.TLX start after a later run of the job: 5002 marked twice"},
    {910000195, kEveryNowHeldLists, "1007 and 5004 marked twice by one job"},
    // Found in long mode over every step kind on this stop's final tree, from 930000001,
    // 940000001 and 950000001, 30 minutes each (4,372 sequences, 14 broke). 930000036 was the
    // oracle's (a list that repeats a used value further on keeps its record), mended.
    {930000015, kEveryNowHeldLists, "1005 and 5005 marked twice by a job carrying another's run"},
    {930000636, kEveryNowHeldLists, "5005 marked twice by a job carrying another's run"},
    {930000816, kEveryNowHeldLists, "5016 to 5018 marked twice by one job"},
    {940000198, kEveryNowHeldLists, "5002 marked twice by a job carrying another's run"},
    {940000592, kEveryNowHeldLists, "a run killed with a second program on the job, a start: lines 3 to 19 skipped untold"},
    {950000009, kEveryNowHeldLists, "1007 and 5005 marked twice by one job"},
    {950000116, kEveryNowHeldLists, "5002 marked twice by one job, lines skipped untold"},
    {950000452, kEveryNowHeldLists, "5003 marked twice by a job carrying another's run"},
    {950000469, kEveryNowHeldLists, "1014 and 5014 marked twice by one job"},
    {950000641, kEveryNowHeldLists, "1004, 1005, 5004 and 5005 marked twice by a job carrying another's run"},
    {930001091, kEveryNowHeldLists, "1001, 1002 and 5001 marked twice by a job carrying another's runs"},
    {930001279, kEveryNowHeldLists, "1001 marked twice by a job carrying another's run"},
    {950000863, kEveryNowHeldLists, "1004 and 5004 marked twice by a job carrying another's run"},
    // Found in long mode from fresh seeds, each the first of its kind in its stream ("every" of
    // today spelt out, so that the seeds keep their steps when more switches come).
    // Found in long mode from 31000000 and 32000000 (1,127 sequences, 6 broke); they break on the tree before too.
    // Found over every step kind from 33000000, 34000000 and 35000000 (30 minutes each).
    // Holds on a quiet machine; under load the second program inside the run falls elsewhere.
    // Holds too with eight replays on one core, and with the second program's step put before
    // or after the run as fixed steps, mended or not: what depends on timing is not found yet.
    // 33000121, 39000366 and 40000344, found here, hold now: in kMendedSeeds.
    // Found in long mode on the last stop's final tree from 42000000, 43000000 and 44000000 over every
    // step kind, 30 minutes each (4,911 sequences, 5 broke); all five are in kMendedSeeds now.
    // Found in long mode from 52000000, 53000000 and 54000000 over every step kind, 25 minutes
    // each (4,652 sequences, 5 broke); all five are in kMendedSeeds now.
    // Found in long mode from 59000000 to 64000000 over every step kind, 30 minutes each; all
    // four are in kMendedSeeds now.
    // Found in long mode from 83000000 to 88000000 over every step kind, 30 minutes each; the
    // one found is in kMendedSeeds now.
    // Found in long mode from 98000000 over the step that brings a text back around a second
    // program's run: 98000030, in kMendedSeeds now.
    // Found in long mode from 110000000 and 111000000 over every step kind, 25 minutes each
    // (2,449 sequences, 2 broke). Both: a read-only job folder and a file system without locks;
    // the second program is told this one holds the job and "marks it once that program has
    // saved it or let it go", then marks the values this one's runs used. 111000293 broke again
    // in long mode started at it, and held once in OpenSeeds: its second program's timing counts.
    // Both are in kMendedSeeds now.
    // Found in long mode from 300000000, 301000000 and 302000000 over every step kind, with the
    // steps "mark as held" then a death, edits after an autosave then a death, and a job's file
    // moved away (10 minutes each, 720 sequences, 2 broke); both are in kMendedSeeds now.
    // Long mode from 303000000, 304000000 and 305000000 over every step kind on the tree with the
    // mends above, 12 minutes each (965 sequences): none broke.
    // Found in long mode from 402000001 and 403000001 over every step kind with a job's file moved
    // while a second program holds it (5 and 7 minutes); each breaks on the tree before that step
    // came too. 402000088 breaks as well with a plain run in place of its step, and 403000050 draws
    // none.
    {402000088, kEveryNowHeld, "a run given back without its file, a Save As of it moved to another folder and a run "
                               "there killed: the start without a document gives back the older run at 1002, which "
                               "the later run marked, and a run marks it again"},
    // Found in long mode from 404000001 over the steps around a job's file moved away (5 minutes,
    // 5 broke); all five break on the tree before the step's mend too (404000068 there where a start
    // without a document gives back a live run's record, which that mend ends). 402000088 and 403000050
    // break when run alone and held once in OpenSeeds after 402000006: what they leave the next
    // sequence of the process counts.
    {404000013, kAwayHeld, "this program holds the job moved away, a second program's run on the moved file, moved "
                           "again: this program's run, told the other holds the job, marks 1016, and so does that "
                           "run"},
    {404000019, kAwayHeld, "a second program given back a record older than the runs that marked 1007 to 1009 since, "
                           "its file moved away inside its run: it marks them again"},
    {404000068, kAwayHeld, "no locks, the job's file renamed twice in its folder while second programs held it, a "
                           "run given back here and saved at its first name: a second program on the file as it "
                           "was marks 1004 again"},
    // Found in long mode from 404000069 over the same steps on the tree with the mend (150
    // seconds, 115 sequences); both break on the tree before it too.
    {404000090, kAwayHeld, "the moved job opened here while a second program's run on it marked 1006 and 1007, told "
                           "only 1006 stays used: the serial set on to 1007 and run here marks it again"},
    // Found in long mode from 406000001, 407000001 (every step kind) and 408000001 (the steps
    // around files, runs and locks with the new step) on the tree with the mend, 5 minutes each
    // (470 sequences, 3 broke); each breaks on the tree before the mend too.
    {407000002, kEveryNowHeld, "the moved job opened here while a second program's run marked 1001 and 1002 on it "
                               "(no part saves), renamed back into the jobs' folder: this program's run, \"changed on "
                               "disk\" answered No, marks 1001 and 5001 again"},
};


// Mended seeds that break again under the sharper oracle (a run's values guarded for the job's
// whole life, whoever went on from a run given back, edits a job given back lost, what was
// told per job and text): StayMended passes them over and TOLVEX_RUNLIFE_OPEN runs them. Once
// mended, a seed's line goes.
struct BreakAgain
{
    unsigned seed;
    const char* broke;
};
const std::vector<BreakAgain> kBreakAgain;
bool BreaksAgain(unsigned seed)
{
    return std::any_of(std::begin(kBreakAgain), std::end(kBreakAgain), [seed](const auto& s) { return s.seed == seed; });
}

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
    // The checking build looks for memory faults, not for values marked twice: the steps of
    // one seed in REPLAY_STRIDE run there the code the others run, and the normal build replays
    // every seed.
#ifdef TOLVEX_HOST_SLOWED
    static constexpr size_t REPLAY_STRIDE = 8;
#else
    static constexpr size_t REPLAY_STRIDE = 1;
#endif
};

TEST_P(MendedSeeds, StayMended)
{
    const size_t n = std::size(kMendedSeeds), from = GetParam() * n / SLICES, to = (GetParam() + 1) * n / SLICES;
    for (size_t i = from; i < to; ++i) {
        const auto& s = kMendedSeeds[i];
        if (i % REPLAY_STRIDE != 0 || BreaksAgain(s.seed))
            continue;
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
    for (const auto& m : kMendedSeeds)
        for (const auto& again : kBreakAgain)
            if (m.seed == again.seed) {
                const std::string broke = Sequence(m.seed, ParseSwitches(QString::fromLatin1(m.switches)), kSteps);
                still += !broke.empty();
                std::printf("mended seed %u (%s): %s\n%s\n", m.seed, again.broke,
                            broke.empty() ? "holds now" : "breaks", broke.c_str());
            }
    for (const auto& s : kOpenSeeds) {
        if (!*s.switches)
            continue;
        const std::string broke = Sequence(s.seed, ParseSwitches(QString::fromLatin1(s.switches)), kSteps);
        still += !broke.empty();
        std::printf("seed %u (%s): %s\n%s\n", s.seed, s.broke, broke.empty() ? "holds now" : "breaks", broke.c_str());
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
    back.untold = true;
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

// The oracle itself: values a second program inside a run is told of (the live run's in flight,
// opening a hard link of its job) are no promise of this program's; the run marks them, and set
// back over them, the next run may mark them once more.
TEST_F(RunLifeTest, TheOracleLetsASetBackMarkAgainWhatASecondProgramWasToldInsideARun)
{
    Step link, on, run, back, again;
    link.kind = LINK;
    on.kind = SET_SERIAL;
    on.serialBy = 2;   // unsaved: the run's job is not its file
    run.kind = again.kind = RUN;
    run.parts = again.parts = 2;
    run.saveEach = true;  // the count's reset saves the job: the link holds it as it stood
    run.duringAt = 1;
    run.duringPick = 1;   // the link
    run.other = 2;        // opens it only
    back.kind = SET_SERIAL;
    back.serialBy = -2;
    const std::string broke = Play(0, ALL, {link, on, run, back, again});
    EXPECT_EQ(broke, std::string());
    EXPECT_TRUE(std::any_of(jobs.begin(), jobs.end(), [](const Job& j) { return j.toldElsewhere.count(FIRST + 2); }))
        << "the second program was told nothing of the run's values";
}

// Another program's run with part saves on a hard link to the job writes the link anew: the
// job's file keeps the content that run began from, which holds none of its values. This
// program, holding the job since before, saves over that file in every way a save comes, then
// runs: it marks none of that run's values again.
TEST_F(RunLifeTest, ASaveOverTheJobAnotherProgramWentOnFromThroughALinkKeepsThatRunsValuesUsed)
{
    Step link, edit, other, save, saveAs, partSaves, run;
    link.kind = LINK;
    other.kind = OTHER;
    other.pick = 1;   // the link
    other.other = 1;  // marks
    other.sameHome = true;
    other.otherParts = 2;
    other.otherSaveEach = true;
    save.kind = SAVE;
    saveAs.kind = SAVE_AS;
    saveAs.pick = 0;   // over the job itself
    run.kind = partSaves.kind = RUN;
    partSaves.saveEach = true;   // the reset of the count at its start saves the job
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"no save", {link, edit, other, run}},
        {"File > Save", {link, edit, other, save, run}},
        {"Save As over the job", {link, edit, other, saveAs, run}},
        {"a run saving after each part", {link, edit, other, partSaves}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, ALL, c.steps), std::string()) << c.name;
}

// A save here splits a hard link from the job: the link keeps a content no run's note names. A
// run through either name, here or in another program, ends; a run through the other name marks
// none of its values again (the link's content is earlier than that run, the job's a branch).
TEST_F(RunLifeTest, ARunThroughOneNameOfALinkASaveSplitKeepsItsValuesUsedThroughTheOther)
{
    // Files go by name: job.tlx, ln1.tlx.
    Step link, edit, save, here, other, open, run;
    link.kind = LINK;
    save.kind = SAVE;
    here.kind = run.kind = RUN;
    here.saveEach = true;
    here.parts = 2;
    other.kind = OTHER;
    other.pick = 1;   // ln1.tlx
    other.other = 1;  // marks
    other.sameHome = true;
    other.otherParts = 2;
    other.otherSaveEach = true;
    open.kind = OPEN;
    open.pick = 1;    // ln1.tlx
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"another program on the link, then a run here on the job", {link, edit, save, other, run}},
        {"a run here on the job, then another program on the link", {link, edit, save, here, other}},
        {"a run here on the job, then the link opened here and run", {link, edit, save, here, open, run}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, ALL, c.steps), std::string()) << c.name;
}

// Save pick writes the texts alone over the job's own file; a hard link keeps that content when
// the next run's reset of the count writes the whole job anew. The link, opened after that run,
// is an earlier content of the job: it marks none of the run's values again.
TEST_F(RunLifeTest, TheContentASavePickLeftInTheJobsFileIsAnEarlierVersionOfIt)
{
    Step pick, link, run, open, again;
    pick.kind = SAVE_PICK;
    pick.picked = 1;   // the texts, over the job itself
    link.kind = LINK;
    run.kind = again.kind = RUN;
    run.saveEach = true;
    open.kind = OPEN;
    open.pick = 1;     // the link
    // The save question at the open answered Yes, then No.
    for (unsigned seed : {1u, 2u})
        EXPECT_EQ(Play(seed, ALL, {pick, link, run, open, again}), std::string());
}

// Another program's run with part saves on a hard link to the job leaves the job's file an earlier
// content of that job. A byte copy of it made after that run, or those bytes put over an older
// copy, is one too: a program marking it marks none of the run's values again, also once the
// job's file went on, where a program that refused them saved the copy as it was.
TEST_F(RunLifeTest, ACopyOfAnEarlierContentOfTheJobMadeAfterItsRunRefusesThatRunsValues)
{
    // Files go by name: cp2.tlx, job.tlx, ln1.tlx.
    Step link, copy, copyOver, opensSaves, edit, save;
    link.kind = LINK;
    opensSaves.kind = OTHER;   // opens the copy and saves it
    save.kind = SAVE;          // job.tlx, held here since the start
    copy.kind = COPY;   // of job.tlx, the first file then
    copyOver.kind = COPY_OVER;
    copyOver.pick = 1;   // job.tlx over the copy made before the run
    copyOver.pick2 = 0;
    auto marks = [](int pick, bool saveEach) {
        Step s;
        s.kind = OTHER;
        s.pick = pick;
        s.other = 1;
        s.otherParts = 2;
        s.otherSaveEach = saveEach;
        return s;
    };
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"a copy made after the run", {link, marks(1, true), copy, marks(0, false)}},
        {"put over a copy made before the run", {link, copy, marks(2, true), copyOver, marks(0, false)}},
        {"saved unchanged by a program that refused them, the job's file saved since",
         {link, copy, marks(2, true), copyOver, opensSaves, edit, save, marks(0, false)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, ALL, c.steps), std::string()) << c.name;
}

// The bytes of one name of a hard link put over its other name (a copy beside it, renamed over
// it) make that name a file of its own, a byte copy made before any run: a run through either
// name, here or in another program, leaves the other free to mark the same values.
TEST_F(RunLifeTest, ALinksBytesPutOverItsOtherNameBranchTheJobThere)
{
    // Files go by name: job.tlx, ln1.tlx.
    Step link, copyOver, close, here, other;
    link.kind = LINK;
    copyOver.kind = COPY_OVER;
    copyOver.pick = 1;   // ln1.tlx over job.tlx
    copyOver.pick2 = 0;
    close.kind = CLOSE;
    here.kind = RUN;
    here.parts = 2;
    here.saveEach = true;
    other.kind = OTHER;
    other.pick = 1;      // ln1.tlx
    other.other = 1;     // marks
    other.otherParts = 2;
    other.otherSaveEach = true;
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"another program on the link, then a run here on the job", {link, copyOver, close, other, here}},
        {"a run here on the job, then another program on the link", {link, copyOver, close, here, other}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, ALL, c.steps), std::string()) << c.name;
}

// An earlier content of the job put back at its path: the job's file written anew by a save
// between that content and a run (a part save marking only the square, or the operator's), so no
// note of the run names it. Opened there again, it marks none of the run's values.
TEST_F(RunLifeTest, AnEarlierContentPutBackAtTheJobsPathRefusesTheValuesOfRunsSinceItsNextSave)
{
    Step link, rename, copy, square, edit, save, run;
    link.kind = LINK;
    rename.kind = RENAME;   // job.tlx, the first file
    copy.kind = COPY;
    square.kind = run.kind = RUN;
    square.saveEach = run.saveEach = true;
    square.picked = 2;      // the square only
    edit.kind = EDIT;
    save.kind = SAVE;
    auto over = [](int from, int to) {
        Step s;
        s.kind = COPY_OVER;
        s.pick = from;
        s.pick2 = to;
        return s;
    };
    auto marks = [](int pick, bool sameHome) {
        Step s;
        s.kind = OTHER;
        s.pick = pick;
        s.other = 1;
        s.sameHome = sameHome;
        s.otherParts = 2;
        return s;
    };
    for (const bool sameHome : {true, false}) {
        const struct { const char* name; std::vector<Step> steps; } cases[] = {
            // job.tlx, ln1.tlx, mv2.tlx after the first part save
            {"renamed away while held, a link keeps it", {link, rename, square, run, over(1, 0), marks(0, sameHome)}},
            // job.tlx, ln1.tlx
            {"a link a part save split", {link, square, run, over(1, 0), marks(0, sameHome)}},
            // cp1.tlx, job.tlx
            {"a copy, a part save", {copy, square, run, over(0, 1), marks(1, sameHome)}},
            {"a copy, the operator's save", {copy, edit, save, run, over(0, 1), marks(1, sameHome)}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Play(0, ALL, c.steps), std::string()) << c.name << (sameHome ? ", same home" : ", other home");
    }
}

// A save through one name of a hard link to the job writes the job anew there: the other name
// keeps the file as it was. A run through that other name with part saves, then another program
// on the first name, which holds the content that run began from: it marks none of its values.
TEST_F(RunLifeTest, TwoNamesOfAJobASaveSplitStayOneJob)
{
    Step link, save, open, run, other;
    link.kind = LINK;
    save.kind = SAVE;   // job.tlx, held here
    open.kind = OPEN;
    open.pick = 1;      // ln1.tlx
    run.kind = RUN;
    run.parts = 2;
    run.saveEach = true;
    other.kind = OTHER;
    other.pick = 0;     // job.tlx
    other.other = 1;
    other.otherParts = 2;
    for (const bool sameHome : {true, false}) {
        other.sameHome = sameHome;
        EXPECT_EQ(Play(0, ALL, {link, save, open, run, other}), std::string()) << (sameHome ? "same home" : "other home");
    }
}

// Another program's orderly run leaves its record of job.tlx; the file is renamed. A run here
// with part saves writes the renamed file anew at the count's reset and is killed at a record
// write around it (before the put, or at the first note after it, that the new file follows the
// old): the record of the old name knows that content, whether this document never saw it or
// refused it at a run before, so a program of another home on the renamed file marks none of
// that run's values.
TEST_F(RunLifeTest, ARecordKnowsAPartSavesContentBeforeTheFileHoldsIt)
{
    Step ran, refuses, rename, run, marks;
    ran.kind = marks.kind = OTHER;
    ran.other = marks.other = 1;
    ran.sameHome = true;
    marks.otherParts = 2;
    rename.kind = RENAME;
    refuses.kind = run.kind = RUN;
    refuses.saveEach = run.saveEach = true;
    Step killedBefore = run, killedAfter = run;
    killedBefore.killWrite = 1;
    killedAfter.killWrite = 2;
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"killed before the put", {ran, rename, killedBefore, marks}},
        {"killed after the put", {ran, rename, killedAfter, marks}},
        {"refused at a run before", {ran, refuses, rename, killedBefore, marks}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, ALL, c.steps), std::string()) << c.name;
}

// The autosave's note names its job: an autosave written while the disk takes no note is not
// written, or AUTOSAVE.TLX, opened after a run the job's save ended, would mark that run's values
// again as no job's. The note written again once the file stands does not make up for it: a
// death before that write leaves the file alone.
TEST_F(RunLifeTest, AnAutosaveStandsOnlyWithItsNote)
{
    Step full, edit, autosave, run, save, close, again;
    full.kind = FULL_DISK;
    full.diskBytes = 0;
    autosave.kind = AUTOSAVE;
    run.kind = again.kind = RUN;
    save.kind = SAVE;
    close.kind = CLOSE;
    close.startAutosave = true;
    Step killedAfterTheFile = autosave;
    killedAfterTheFile.killWrite = 2;
    const struct { const char* name; Step autosave; } cases[] = {
        {"the program lives on", autosave},
        {"killed at the note after the file", killedAfterTheFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, ALL, {full, edit, c.autosave, run, save, close, again}), std::string()) << c.name;
}

// The program started on AUTOSAVE.TLX holds the job its note names: a run there records that
// job, so a second program on the job's own file (renamed or not) is neither given back the
// record before that run nor marks its values, and the job's file opened here refuses them.
TEST_F(RunLifeTest, ARunOnTheAutosaveIsItsJobsRun)
{
    Step ran, autosave, close, run, killed, rename, open, other, edit;
    ran.kind = run.kind = killed.kind = RUN;
    autosave.kind = AUTOSAVE;
    close.kind = CLOSE;
    close.startAutosave = killed.startAutosave = true;
    killed.parts = 2;
    killed.killPump = 3;
    rename.kind = RENAME;
    open.kind = OPEN;
    other.kind = OTHER;
    other.other = 1;
    other.sameHome = true;
    Step during = run;
    during.duringAt = 1;
    during.other = 1;
    during.sameHome = true;
    // The seeds answer No at the save questions: the job's file never holds the runs' values.
    const struct { const char* name; unsigned seed; std::vector<Step> steps; } cases[] = {
        {"a second program inside the next run", 3, {ran, autosave, close, run, during}},
        {"a second program on the renamed job", 3, {ran, autosave, close, run, rename, other}},
        {"the job opened after a run killed there", 18, {ran, autosave, rename, close, killed, open, run}},
        {"a run killed on the job renamed before its autosave", 0, {ran, rename, autosave, edit, killed, run}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(c.seed, EVERY, c.steps), std::string()) << c.name;
}

// A save after a part whose note died with the program (the state folder full, the death at
// the next write) is known again when the job comes back as that run had it: the job's
// autosave, opened once the job was saved, refuses what that run used.
TEST_F(RunLifeTest, APartSaveWhoseNoteDiedWithTheProgramIsKnownWhenItsJobComesBack)
{
    Step rename, edit, autosave, full, run, save, close, again;
    // Renamed first: the autosave names the job by the file it was, and only the saves since
    // lead from that file to the job's.
    rename.kind = RENAME;
    autosave.kind = AUTOSAVE;
    full.kind = FULL_DISK;
    full.diskBytes = 2772;
    run.kind = again.kind = RUN;
    run.runKind = PART_BY_PART;
    run.parts = 3;
    run.saveEach = true;
    save.kind = SAVE;
    close.kind = CLOSE;
    close.startAutosave = true;
    again.parts = 2;
    for (int kill = 4; kill <= 12; ++kill) {
        run.killWrite = kill;
        EXPECT_EQ(Play(0, EVERY, {rename, edit, autosave, full, run, save, close, again}), std::string()) << "kill at " << kill;
    }
}

// The document opened from AUTOSAVE.TLX and saved back over it is still its job as it stood:
// the file refuses what the job's runs use after that save, as the autosave it replaced did.
TEST_F(RunLifeTest, TheAutosaveSavedOverByItsDocumentStaysItsJobs)
{
    Step edit, autosave, close, moved, save, open, run, closeAgain, again;
    // Moved elsewhere than by the first edit: the file saved over the autosave holds no content
    // the job's file held.
    moved.pick = 1;
    autosave.kind = AUTOSAVE;
    close.kind = closeAgain.kind = CLOSE;
    close.startAutosave = closeAgain.startAutosave = true;
    save.kind = SAVE;
    open.kind = OPEN;
    run.kind = again.kind = RUN;
    run.parts = 2;
    EXPECT_EQ(Play(0, EVERY, {edit, autosave, close, moved, save, open, run, save, closeAgain, again}), std::string());
}

// A sequence starts from nothing of the one before: a run killed on AUTOSAVE.TLX leaves its
// record beside that file in the work folder, outside the world, and the next sequence finds
// none of it.
TEST_F(RunLifeTest, ASequenceFindsNothingTheOneBeforeLeftBesideTheAutosave)
{
    Step edit, autosave, run;
    autosave.kind = AUTOSAVE;
    run.kind = RUN;
    run.parts = 2;
    run.killPump = 3;
    run.startAutosave = true;
    ASSERT_EQ(Play(0, ALL, {edit, autosave, run, run}), std::string());
    const QDir work(gf_GetWorkPath());
    const QStringList beside = {QStringLiteral("AUTOSAVE.TLX*"), QStringLiteral(".tlxused")};
    ASSERT_FALSE(work.entryList(beside, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "the killed runs left no record beside AUTOSAVE.TLX";
    ASSERT_EQ(Play(1, ALL, {}), std::string());
    EXPECT_EQ(work.entryList(beside, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A program of one sequence knows nothing of what the programs of the sequence before it noted
// of the files at the same paths (a hard link's the last saved over): each plays as it would alone.
TEST_F(RunLifeTest, ASequencePlaysAsItWouldAlone)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow) + QStringLiteral(",unit"));
    const std::vector<Step> all = Generate(91000146, on, kSteps);
    ASSERT_TRUE(all[0].kind == LINK && all[1].kind == SAVE_AS);
    ASSERT_EQ(Play(91000146, on, {all[0], all[1]}), std::string());
    const std::vector<std::string> alone = log;
    // The sequence before saves an edited job over ln1.tlx.
    Step edit;
    ASSERT_EQ(Play(91000146, on, {all[0], edit, all[1]}), std::string());
    ASSERT_EQ(Play(91000146, on, {all[0], all[1]}), std::string());
    EXPECT_EQ(log, alone);
}

// The oracle reads a part as marked whole only with all of its marks: the serial's strokes and
// the square's sides. A stop after the serial, before the square, ends in the end jump too; a
// part squared with strokes of no one value is no part cut short. A run that does not mark the
// square ("Mark Selected" without it) marks a part whole with the serial alone.
TEST_F(RunLifeTest, TheOracleReadsAPartByAllOfItsMarks)
{
    ASSERT_EQ(Play(0, ALL, {}), std::string());
    CEntity* square = nullptr;
    for (CEntity* e = Doc()->GetChildHead(); e; e = e->GetNext())
        if (e->GetName() == QLatin1String("Q"))
            square = e;
    ASSERT_NE(square, nullptr);
    const std::unique_ptr<CEntSuperText> serial = FixedTextCopy(*tmpl, QString::number(FIRST));
    // The serial whole, marked twice over itself (a part squared the oracle cannot read), or
    // cut after its first strokes.
    const std::unique_ptr<CEntSuperText> cut = FixedTextCopy(*tmpl, QString::number(FIRST).left(1));
    const struct { const char* name; bool squared; int serials; CEntity* text; int value; bool squareMarks = true; } cases[] = {
        {"serial and square", true, 1, serial.get(), FIRST},
        {"serial, no square", false, 1, serial.get(), 0},
        {"serial twice and square", true, 2, serial.get(), -1},
        {"serial cut and square", true, 1, cut.get(), 0},
        {"serial, the square not marked", false, 1, serial.get(), FIRST, false},
        {"serial cut, the square not marked", false, 1, cut.get(), 0, false},
        {"serial twice, the square not marked", false, 2, serial.get(), -1, false},
    };
    for (const auto& c : cases) {
        sim->ClearTrace();
        dev->m_nStopRequest = 0;
        ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
        for (int i = 0; i < c.serials; ++i)
            ASSERT_EQ(dev->MarkEntArray(c.text, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        if (c.squared)
            ASSERT_EQ(dev->MarkEntArray(square, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        std::vector<SimTraceRec> trace = sim->GetTrace();
        SimTraceRec end;
        end.m_nKind = SIMTR_JUMP;
        end.m_dX = END_X;
        end.m_dY = END_Y;
        trace.push_back(end);
        marks[4] = c.squareMarks;
        EXPECT_EQ(Decode(trace), std::vector<int>{c.value}) << c.name;
    }
}

// What the operator is told a job does not mark: the values a line names refused, used, in
// flight or maybe marked; a line saying values will be marked again tells nothing.
TEST(RunLifeOracle, ToldIsWhatALineNamesAsNotToBeMarked)
{
    const struct { const char* text; std::set<int> told; } cases[] = {
        {"Not marked again: A \"1001\" to \"1003\".", {1001, 1002, 1003}},
        {"Part 2 was cut short. Its values will be marked again: A \"1004\"", {}},
        {"Marking runs since the last save used the values:\n\"A\": 1001 to 1006", {}},
        {"The board cannot tell whether it marked the part with the values A \"1005\": they stay used and will "
         "not be marked again.",
         {1005}},
        {"Parts marked in this run: 3.\nNot marked again: A \"1007\".", {1007}},
        {"The board cannot tell which of the parts written ahead of it were marked: the values from A \"1001\", B "
         "\"5001\" to A \"1003\", B \"5003\" may have been marked. They stay used and will not be marked again.",
         {1001, 1002, 1003, 5001, 5002, 5003}},
    };
    for (const auto& c : cases) {
        std::set<int> told;
        AddTold(QString::fromUtf8(c.text), told);
        EXPECT_EQ(told, c.told) << c.text;
    }
}

// A list whose lines repeat values is read by line: a value the board shows is the first line
// showing it the job has not marked nor been told of, a value the operator reads names every line
// showing it, and lines named as lines are those lines only.
TEST(RunLifeOracle, AListWhoseLinesRepeatIsReadByLine)
{
    gList.Set(true);
    std::vector<int> shown;
    for (int line = FIRST; line < FIRST + 8; ++line)
        shown.push_back(gList.Shown(line));
    EXPECT_EQ(shown, (std::vector<int>{1001, 1002, 1001, 1004, 1005, 1004, 1007, 1008}));

    const struct { const char* text; std::set<int> told; } named[] = {
        {"Not marked again: A lines 2 to 4 of a.txt.", {1002, 1003, 1004}},
        {"Not marked again: A line 1003 of a.txt.", {2003}},
        {"Not marked again: A \"1001\".", {1001, 1003, 1010, 1012, 1100, 1102, 2000, 2002}},
        {"Not marked again: A \"1003\", B \"5003\".", {5003}},
    };
    for (const auto& c : named) {
        std::set<int> told;
        AddTold(QString::fromUtf8(c.text), told);
        EXPECT_EQ(told, c.told) << c.text;
    }

    std::vector<RunNote> runs(1);
    runs[0].values = {1001, 1002};
    Job j;
    j.runs.emplace(0, false);
    // From the line the run's document stood at, or the line after the last marked.
    const struct { int read, from; std::set<int> setBack; int line; } reads[] = {
        {1001, 1003, {}, 1003},
        {1002, 1003, {}, 1020},
        {1001, 1011, {}, 1012},
        {1001, 0, {}, 1003},
        {1001, 1001, {1001}, 1001},
        {1004, 1003, {}, 1004},
        {5002, 1003, {}, 5002},
    };
    for (const auto& c : reads) {
        j.setBack = c.setBack;
        EXPECT_EQ(LineOf(j, runs, c.read, c.from), c.line) << c.read;
    }
    // Every line showing it marked: the first, which the oracle then finds marked twice.
    j.setBack.clear();
    const std::vector<int> all = gList.Named(1002);
    runs[0].values = all;
    EXPECT_EQ(LineOf(j, runs, 1002, 1003), 1002);
    gList.Set(false);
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
    const Mask on = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_KINDS")
                        ? ParseSwitches(qEnvironmentVariable("TOLVEX_RUNLIFE_KINDS"))
                        : EVERY;
    const int count = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_STEPS")
                          ? qEnvironmentVariableIntValue("TOLVEX_RUNLIFE_STEPS")
                          : kSteps;
    unsigned seed = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_SEED")
                        ? unsigned(qEnvironmentVariableIntValue("TOLVEX_RUNLIFE_SEED"))
                        : 1;
    // TOLVEX_RUNLIFE_FIRSTBREAK: the first sequence that breaks ends the mode.
    const bool first = qEnvironmentVariableIsSet("TOLVEX_RUNLIFE_FIRSTBREAK");
    QElapsedTimer timer;
    timer.start();
    int ran = 0, broken = 0;
    while (timer.elapsed() < qint64(seconds) * 1000 && !(first && broken)) {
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

// Seed 25000062's first ten steps: the job's file renamed away, a run with part saves writes it
// anew (its record stays for the file that moved), the next run of the texts is stopped or left
// to end (killed, it is the seed); A deleted, the program's Exit saves the job, which ends that
// run's record. Started again, the older run's record is no job to take back: A's values the
// later run used stay used in the file saved without A.
TEST_F(RunLifeTest, ATextDeletedAndSavedKeepsItsValuesUsedAgainstAnOlderRecordOfTheJob)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    std::vector<Step> steps = Generate(25000062, on, kSteps);
    ASSERT_GE(steps.size(), 10u);
    steps.resize(10);
    ASSERT_EQ(steps[7].kind, RUN);
    ASSERT_EQ(steps[8].kind, DELETE);
    ASSERT_EQ(steps[9].kind, EXIT);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "to its end");
        std::vector<Step> s = steps;
        s[7].killPump = 0;
        if (!stop)
            s[7].stopAt = 0;
        EXPECT_EQ(Play(25000062, on, s), std::string());
    }
}

// Seed 1000210's first steps: a run stopped, the job's file moved to another folder, the program
// closed (its save writes a new file at the job's old place) and started without a document,
// which takes the run's record back. A second program of another home opening the moved file
// finds that record in this program's hands: it takes nothing back and marks past its values,
// and this program's next run marks none of its own twice.
TEST_F(RunLifeTest, ARecordADocumentTookBackIsNotTakenBackAgainByAProgramOnTheJobsMovedFile)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNowMore));
    std::vector<Step> steps = Generate(1000210, on, kSteps);
    ASSERT_GE(steps.size(), 8u);
    steps.resize(8);
    ASSERT_EQ(steps[5].kind, CLOSE);
    ASSERT_TRUE(steps[5].startEmpty);
    ASSERT_EQ(steps[7].kind, OTHER);
    ASSERT_TRUE(steps[7].onAway);
    Step run;
    run.kind = RUN;
    run.parts = 3;
    steps.push_back(run);
    EXPECT_EQ(Play(1000210, on, steps), std::string());
}

// Seed 600000243: a part save of a run splits job.tlx from its hard link ln1.tlx (the link keeps
// the job as it was), a run marks 1001, and a byte copy of ln1.tlx is made before that value is
// saved. A second program of another home marking the copy later marks none of the run's values:
// the run's record knows the contents of the job's split names, and so do its notes.
TEST_F(RunLifeTest, ACopyOfTheJobsSplitLinkMadeWhileARunsValuesAreUnsavedRefusesThem)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNowLists));
    const std::vector<Step> steps = Generate(600000243, on, kSteps);
    ASSERT_GE(steps.size(), 21u);
    ASSERT_EQ(steps[1].kind, LINK);
    ASSERT_EQ(steps[6].kind, COPY);
    ASSERT_EQ(steps[20].kind, OTHER);
    EXPECT_EQ(Play(600000243, on, std::vector<Step>(steps.begin(), steps.begin() + 21)), std::string());
}

// Seed 510000120's first steps, where the file system takes no lock: the disk full as a run
// begins on a document whose file moved to another folder refuses the note of where its record
// stands, then takes the record. Killed, the run leaves its record beside the job's old place;
// a second program of another home marking the moved file finds it all the same.
TEST_F(RunLifeTest, ARecordWhoseWhereaboutsTheFullDiskRefusedIsFoundFromTheJobsMovedFile)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNowLists));
    const std::vector<Step> steps = Generate(510000120, on, kSteps);
    ASSERT_GE(steps.size(), 15u);
    ASSERT_EQ(steps[6].kind, FULL_DISK);
    ASSERT_EQ(steps[6].diskBytes, 0);
    ASSERT_EQ(steps[9].kind, MOVE_AWAY);
    ASSERT_EQ(steps[10].kind, RUN);
    ASSERT_EQ(steps[14].kind, OTHER);
    EXPECT_EQ(Play(510000120, on, std::vector<Step>(steps.begin(), steps.begin() + 15)), std::string());
}

// Seed 800000226's first steps: a run marks 1001, job.tlx is moved to another folder, and the
// close's save writes a new job.tlx at its old place, which ends the run's record. The moved file
// is the job as it was before that run: a second program of another home marking it later marks
// none of the run's values.
TEST_F(RunLifeTest, AJobsFileMovedAwayAfterARunRefusesItsValuesOnceANewFileIsSavedAtItsPlace)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNowLists));
    const std::vector<Step> steps = Generate(800000226, on, kSteps);
    ASSERT_GE(steps.size(), 11u);
    ASSERT_EQ(steps[2].kind, MOVE_AWAY);
    ASSERT_EQ(steps[3].kind, CLOSE);
    ASSERT_EQ(steps[10].kind, RUN);
    ASSERT_GT(steps[10].duringAt, 0);
    EXPECT_EQ(Play(800000226, on, std::vector<Step>(steps.begin(), steps.begin() + 11)), std::string());
}

// A job given back after a kill, saved over another job's file and run there with part saves
// after a restart: its record, taken back again by a second program on the job's first file,
// would be older than that run; it marks none of that run's values again.
TEST_F(RunLifeTest, AJobGivenBackSavedOverAnotherFileAndRunThereIsNotGivenBackBelowThatRun)
{
    Step saveAsNew, killed, saveAsOver, exit, run, other;
    saveAsNew.kind = saveAsOver.kind = SAVE_AS;
    saveAsNew.pick2 = 1;   // as1.tlx
    saveAsOver.pick = 1;   // job.tlx, after as1.tlx
    killed.kind = run.kind = RUN;
    killed.killPump = 2;
    exit.kind = EXIT;
    run.parts = 2;
    run.saveEach = true;
    other.kind = OTHER;
    other.pick = 0;    // as1.tlx
    other.other = 1;   // marks
    other.sameHome = true;
    other.otherParts = 2;
    EXPECT_EQ(Play(0, ALL, {saveAsNew, killed, saveAsOver, exit, run, other}), std::string());
}

// The oracle itself: a job given back into a copy opened comes back as its run had it, with
// the serial set back over values its job may mark once more; the copy's run marks them.
TEST_F(RunLifeTest, TheOracleLetsAJobGivenBackMarkWhatItsJobWasSetBackOver)
{
    Step saved, copy, back, run, open, again;
    saved.kind = run.kind = again.kind = RUN;
    saved.parts = again.parts = 2;
    saved.saveEach = true;
    copy.kind = COPY;
    back.kind = SET_SERIAL;
    back.serialBy = -2;
    open.kind = OPEN;   // cp1.tlx; the seeds answer the save question No
    for (unsigned seed : {3u, 7u}) {
        EXPECT_EQ(Play(seed, ALL, {saved, copy, back, run, open, again}), std::string()) << seed;
        EXPECT_EQ(log.back(), "    run 2 of job 1 marked 1002 1003") << seed;
    }
}

// Seed 40000229's first eight steps: a run killed, the job given back at a start without a
// document while its file stands (no file, so that no save writes over it unasked), runs on
// it, one killed and given back again. A second program on the job's file marks none of the
// values those runs used.
TEST_F(RunLifeTest, RunsOnAJobGivenBackWithoutItsFileStayThatFilesJob)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    std::vector<Step> steps = Generate(40000229, on, kSteps);
    ASSERT_GE(steps.size(), 8u);
    steps.resize(8);
    ASSERT_TRUE(steps[3].startEmpty && steps[3].killPump);
    ASSERT_EQ(steps[7].kind, RUN);
    Step other;
    other.kind = OTHER;
    other.pick = 1;   // job.tlx, after cp1.tlx
    other.other = 1;
    other.sameHome = true;
    other.otherParts = 2;
    other.otherSaveEach = true;
    steps.push_back(other);
    EXPECT_EQ(Play(40000229, on, steps), std::string());
}

// Seed 38000185's steps that matter: the job's file renamed (the program follows it), an edit,
// then the recent list's entry of the old name, its save question answered No: nothing is
// opened, so the document keeps its edit unsaved, and a run killed gives the job back with it.
TEST_F(RunLifeTest, AnOpenOfAFileThatIsGoneKeepsTheDocumentsEditsUnsaved)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    const std::vector<Step> all = Generate(38000185, on, kSteps);
    ASSERT_GE(all.size(), 12u);
    ASSERT_EQ(all[6].kind, OPEN_RECENT);
    ASSERT_EQ(all[11].kind, RUN);
    const std::vector<Step> steps = {all[0], all[1], all[2], all[4], all[6], all[11]};
    EXPECT_EQ(Play(38000185, on, steps), std::string());
}

// Seed 40000469: a run stopped with its only part cut short, told it is marked again; the
// serial set back, a run killed, the job given back. That cut value is no used one: the job
// given back stands at the next value its runs did not use, passing none untold.
TEST_F(RunLifeTest, AValueCutShortAtAnOrderlyEndIsNotPassedOverLater)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    EXPECT_EQ(Play(40000469, on, Generate(40000469, on, kSteps)), std::string());
}

// The job's file renamed away from the document, and another program's run with part saves on it:
// the document stands behind its job. A file it writes under a new name, whole or its picked
// texts alone, holds those values as not yet used: a program marking it marks none of them.
TEST_F(RunLifeTest, AFileWrittenFromADocumentBehindItsRenamedJobKeepsWhatThatJobUsed)
{
    Step rename, other, save, again;
    rename.kind = RENAME;   // job.tlx becomes mv1.tlx
    other.kind = again.kind = OTHER;
    other.other = again.other = 1;
    other.otherParts = again.otherParts = 2;
    other.otherSaveEach = again.otherSaveEach = true;
    save.pick2 = 1;   // a new name
    save.picked = 1;  // the texts
    const struct { const char* name; Kind kind; int pick; } cases[] = {
        {"save as", SAVE_AS, 0},     // as2.tlx, before mv1.tlx
        {"save pick", SAVE_PICK, 1}, // pk2.tlx, after mv1.tlx
    };
    for (const auto& c : cases) {
        save.kind = c.kind;
        again.pick = c.pick;
        EXPECT_EQ(Play(0, ALL, {rename, other, save, again}), std::string()) << c.name;
    }
}

// The job's file renamed away from the document, and a Save pick of the whole job over it: the
// file written is the job's still. Another program's run on it with part saves uses values the
// document stands at, and a run here marks none of them.
TEST_F(RunLifeTest, ASavePickOverTheJobsRenamedFileKeepsItTheJobs)
{
    Step rename, pick, other, run;
    rename.kind = RENAME;   // job.tlx becomes mv1.tlx
    pick.kind = SAVE_PICK;
    pick.picked = 3;        // the texts and the square: mv1.tlx, replaced
    other.kind = OTHER;
    other.other = 1;
    other.otherSaveEach = true;
    run.kind = RUN;
    run.parts = 2;
    for (const bool sameHome : {true, false}) {
        other.sameHome = sameHome;
        EXPECT_EQ(Play(1, EVERY, {rename, pick, other, run}), std::string()) << (sameHome ? "same home" : "other home");
    }
}

// A save wrote one name of a hard link anew (the operator's, or a Save pick over the link): the
// two names are one job. A run on one of them and a second program on the other do not mark at
// once: whichever starts second is refused.
TEST_F(RunLifeTest, TwoNamesOfAJobASaveSplitAreNotMarkedAtOnce)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    for (const unsigned seed : {49000796u, 49001317u})
        EXPECT_EQ(Play(seed, on, Generate(seed, on, kSteps)), std::string()) << seed;
}

// Seed 41200202's steps that matter: a run killed, the job given back told its part in flight
// stays used; a run with part saves carries that value and ends its record, the job saved and
// opened again, the serial set back by two onto the value told: no run marks it.
TEST_F(RunLifeTest, AValueToldUsedStaysUsedAfterTheRunThatCarriedItEndedItsRecord)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    const std::vector<Step> all = Generate(41200202, on, kSteps);
    ASSERT_GE(all.size(), 14u);
    ASSERT_TRUE(all[7].kind == RUN && all[7].killPump);
    ASSERT_TRUE(all[8].kind == RUN && all[8].saveEach);
    ASSERT_EQ(all[11].kind, SET_SERIAL);
    ASSERT_EQ(all[13].kind, RUN);
    EXPECT_EQ(Play(41200202, on, {all[7], all[8], all[10], all[11], all[13]}), std::string());
}

// Seed 42001345's cause: a document with edits refuses another program's ended record of its
// job, told its values stay used, and is dropped at the exit, saved or not. The start takes that
// record in from the file it knows, past its values; the serial set back by two, a run marks
// none of them.
TEST_F(RunLifeTest, ValuesToldUsedWhenARecordWasRefusedStayUsedWhereItIsTakenInLater)
{
    Step other, edit, run, exit, back, again;
    other.kind = OTHER;
    other.other = 1;   // marks job.tlx
    other.sameHome = true;
    other.otherParts = 3;
    run.kind = again.kind = RUN;
    again.parts = 2;
    exit.kind = EXIT;
    back.kind = SET_SERIAL;
    back.serialBy = -2;
    // The seeds answer the save question at the exit No, then Yes.
    for (unsigned seed : {0u, 1u})
        EXPECT_EQ(Play(seed, ALL, {other, edit, run, exit, back, again}), std::string()) << seed;
}

// Seed 43000980's cause: a byte copy of the job's file made before two runs with part saves,
// each of which saved the file anew as it began, put back over it: an earlier version of the
// job, it marks none of the later run's values. The run before used none (its one part cut
// short), so no note of it names the content it began from.
TEST_F(RunLifeTest, TheJobsFileFromBeforeTwoRunsPutBackMarksNoneOfTheirValues)
{
    Step on, copy, cut, edit, run, over, close, again;
    on.kind = SET_SERIAL;
    on.serialBy = 3;   // unsaved: the first run's reset of the count saves the job anew
    copy.kind = COPY;  // cp1.tlx
    cut.kind = run.kind = again.kind = RUN;
    cut.saveEach = run.saveEach = true;
    cut.runKind = FLY;
    cut.parts = 3;
    cut.stopAt = 3;
    run.parts = 4;     // after the edit, its reset of the count saves the job anew too
    over.kind = COPY_OVER;
    over.pick2 = 1;    // cp1.tlx over job.tlx
    close.kind = CLOSE;
    again.parts = 5;
    // The seed answers the save question at the close No.
    EXPECT_EQ(Play(2, ALL, {on, copy, cut, edit, run, over, close, again}), std::string());
}

// Seed 35000324's first ten steps, of the same cause: job.tlx renamed away (a hard link keeps
// that file), part saves write a new job.tlx, a run that uses nothing and one that marks, the
// link put over job.tlx. Opened again from the disk, that content marks none of those values.
TEST_F(RunLifeTest, TheJobsFileFromBeforeARunThatUsedNothingPutBackMarksNoneOfTheNextRunsValues)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    const std::vector<Step> all = Generate(35000324, on, kSteps);
    ASSERT_TRUE(all.size() >= 10 && all[5].kind == COPY_OVER && all[9].kind == RUN);
    EXPECT_EQ(Play(35000324, on, {all.begin(), all.begin() + 10}), std::string());
}

// Seed 60000911's cause: another program's run on the job's file while the document here stands
// behind it, an older copy of that file put over it or not, the document saved under a new name,
// edited or not: the file it writes marks none of that run's values, and the reset of the count a
// run with part saves begins with (a save of that file) does not lose them.
TEST_F(RunLifeTest, ASaveAsOfADocumentBehindItsJobKeepsWhatAnotherProgramUsedOnTheJob)
{
    Step copy, edit, other, over, saveAs, run;
    copy.kind = COPY;          // cp1.tlx
    edit.kind = GROUP;
    other.kind = OTHER;
    other.pick = 1;            // job.tlx, after cp1.tlx
    other.other = 1;
    other.otherParts = 2;
    over.kind = COPY_OVER;
    over.pick2 = 1;            // cp1.tlx over job.tlx
    saveAs.kind = SAVE_AS;
    saveAs.pick2 = 1;          // a new name
    run.kind = RUN;
    run.parts = 3;
    for (const bool saveEach : {false, true})
        for (const bool putOver : {false, true})
            for (const bool edited : {false, true})
                for (const bool runSaves : {false, true}) {
                    other.otherSaveEach = saveEach;
                    run.saveEach = runSaves;
                    std::vector<Step> steps{copy, other, saveAs, run};
                    if (putOver)
                        steps.insert(steps.begin() + 2, over);
                    if (edited)
                        steps.insert(steps.begin() + 1, edit);
                    EXPECT_EQ(Play(1, EVERY, steps), std::string())
                        << (saveEach ? "part saves" : "no part saves") << (putOver ? ", put over" : "")
                        << (edited ? ", edited" : "") << (runSaves ? ", run with part saves" : "");
                }
}

// Seed 87000957's class: a text the document does not hold while another program marks the job
// (deleted, or the step that made it undone, unsaved) and that undo or redo brings back after a
// save, under a new name or over the job's file, marks none of the values that run used, whether
// that program saved the job after each part or holds them unsaved.
TEST_F(RunLifeTest, ATextUndoOrRedoBringsBackMarksNoneOfWhatAnotherProgramUsedOnTheJob)
{
    Step del, undo, redo, other, save, run;
    del.kind = DELETE;
    undo.kind = UNDO;
    redo.kind = REDO;
    other.kind = OTHER;
    other.other = 1;   // marks job.tlx
    other.otherParts = 3;
    save.pick2 = 1;    // a Save As takes a new name
    run.kind = RUN;
    run.parts = 2;
    for (const char* texts : {"all", "all,list,twoserials"})
        for (const bool byRedo : {false, true})
            for (const Kind saveKind : {SAVE_AS, SAVE})
                for (const bool saveEach : {true, false}) {
                    other.otherSaveEach = saveEach;
                    save.kind = saveKind;
                    const std::vector<Step> steps = byRedo ? std::vector<Step>{undo, other, save, redo, run}
                                                           : std::vector<Step>{del, other, save, undo, run};
                    EXPECT_EQ(Play(1, ParseSwitches(QString::fromLatin1(texts)), steps), std::string())
                        << texts << ", " << (byRedo ? "redo" : "undo") << ", " << kKindNames[saveKind]
                        << (saveEach ? ", part saves" : ", held unsaved");
                }
    // The job's file renamed first: the document's file is gone from its name, and the second
    // program marks it under the new one.
    Step rename;
    rename.kind = RENAME;
    other.onHeld = true;
    other.otherSaveEach = true;
    save.kind = SAVE_AS;
    for (const bool byRedo : {false, true}) {
        const std::vector<Step> steps = byRedo ? std::vector<Step>{rename, undo, other, save, redo, run}
                                               : std::vector<Step>{rename, del, other, save, undo, run};
        EXPECT_EQ(Play(1, ParseSwitches(QStringLiteral("all")), steps), std::string())
            << "renamed, " << (byRedo ? "redo" : "undo");
    }
}

// Seed 64000320's cause: runs with part saves on the job, the document saved under a new name,
// then a copy of the job's file from before the runs put over that name: opened again from the
// disk (the question at a run's start answered Yes, or a close and an open), that file marks none
// of the values the runs used, as when such a copy is put back at the job's own path.
TEST_F(RunLifeTest, AnEarlierVersionPutOverTheJobsNewNameMarksNoneOfItsRunsValues)
{
    Step copy, run, saveAs, over, close, open, again;
    copy.kind = COPY;          // cp1.tlx
    run.kind = again.kind = RUN;
    run.parts = 3;
    run.saveEach = true;
    saveAs.kind = SAVE_AS;
    saveAs.pick2 = 1;          // as2.tlx
    over.kind = COPY_OVER;
    over.pick = 1;             // cp1.tlx, after as2.tlx
    over.pick2 = 0;            // over as2.tlx
    close.kind = CLOSE;
    open.kind = OPEN;          // as2.tlx
    again.parts = 2;
    const struct { const char* name; std::vector<Step> steps; } cases[] = {
        {"asked at the run", {copy, run, saveAs, over, again}},
        {"closed and opened", {copy, run, saveAs, over, close, open, again}},
    };
    for (const auto& c : cases)
        for (unsigned seed : {0u, 1u, 2u})
            EXPECT_EQ(Play(seed, EVERY, c.steps), std::string()) << c.name << ", seed " << seed;
}

// Seed 68000086's steps that matter: the job's file renamed away (a hard link keeps it), a run
// killed and given back, runs on the job given back, the last with part saves killed. Those part
// saves are noted in the first run's record too, which stays for the renamed file: the start
// gives back the job as the newest run left it, not as that older record has it.
TEST_F(RunLifeTest, ARecordThatLearnsOfALaterSaveIsNoNewerThanTheRunsAfterIt)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    const std::vector<Step> all = Generate(68000086, on, kSteps);
    ASSERT_GE(all.size(), 14u);
    ASSERT_TRUE(all[4].kind == RUN && all[4].killPump);
    ASSERT_TRUE(all[12].kind == RUN && all[12].saveEach && all[12].killPump);
    EXPECT_EQ(Play(68000086, on, {all[0], all[2], all[3], all[4], all[9], all[12], all[13]}), std::string());
}

// Seed 75001413's cause: a hard link of the job's file, which the job's part saves split from it,
// written over by a Save pick of the job's texts: both names are the job's. A second program on
// the link while a run marks the job's file is refused, whatever its home.
TEST_F(RunLifeTest, ASavePickOverTheJobsSplitLinkKeepsItTheJobs)
{
    Step link, split, pick, run;
    link.kind = LINK;           // ln1.tlx
    split.kind = run.kind = RUN;
    split.saveEach = run.saveEach = true;
    pick.kind = SAVE_PICK;
    pick.picked = 1;            // the texts
    pick.pick = 1;              // over ln1.tlx, after job.tlx
    run.runKind = CONTINUOUS;
    run.parts = 3;
    run.duringAt = 4;
    run.duringPick = 1;         // ln1.tlx
    run.other = 1;
    for (const bool sameHome : {false, true}) {
        run.sameHome = sameHome;
        EXPECT_EQ(Play(1, EVERY, {link, split, pick, run}), std::string()) << (sameHome ? "same home" : "other home");
    }
}

// The job's file renamed while a run's values are unsaved, opened by its new name (the job
// comes back there) and saved: the save splits it from a hard link made before the run, and
// that link, still the job's version from before the run, refuses the run's values.
TEST_F(RunLifeTest, ALinkOfTheJobSplitByASaveUnderTheJobsNewNameRefusesItsRunsValues)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    const std::vector<Step> all = Generate(85000741, on, kSteps);
    ASSERT_GE(all.size(), 12u);
    ASSERT_TRUE(all[0].kind == LINK && all[1].kind == RUN && all[3].kind == RENAME && all[4].kind == OPEN
                && all[5].kind == CLOSE && all[11].kind == OTHER && all[11].other == 1);
    EXPECT_EQ(Play(85000741, on, {all[0], all[1], all[3], all[4], all[5], all[11]}), std::string());
}

// A hard link of the job split from it by part saves, a pick of the texts saved over that link
// (it stays the job's), an autosave of the job, and a run on the link killed: the autosave,
// opened at the next start, marks none of what that run may have marked.
TEST_F(RunLifeTest, TheAutosaveRefusesWhatARunThroughTheJobsSplitLinkUsedAfterIt)
{
    const Mask on = ParseSwitches(QString::fromLatin1(kEveryNow));
    const std::vector<Step> all = Generate(87001575, on, kSteps);
    ASSERT_GE(all.size(), 12u);
    ASSERT_TRUE(all[2].kind == LINK && all[3].kind == RUN && all[3].saveEach && all[5].kind == SAVE_PICK
                && all[6].kind == AUTOSAVE && all[8].kind == OPEN && all[9].kind == RUN && all[9].killPump
                && all[9].startAutosave && all[11].kind == RUN);
    EXPECT_EQ(Play(87001575, on, {all[1], all[2], all[3], all[5], all[6], all[7], all[8], all[9], all[11]}),
              std::string());
}

// Seed 1201252's rule: a record refused carries on every value it carried from the record
// before it. A run cut short, then a second run on the job that took the first one's record in;
// a byte copy of the job, marked by another program while this one holds the job: that program
// refuses the live record, is told 1001 to 1005 stay used, and marks none of them.
TEST_F(RunLifeTest, ARecordRefusedKeepsTheValuesItCarriedFromTheRecordBeforeIt)
{
    const Mask on = ParseSwitches(QStringLiteral("all"));
    const std::vector<Step> all = Generate(1201252, on, kSteps);
    ASSERT_GE(all.size(), 5u);
    ASSERT_TRUE(all[1].kind == RUN && all[2].kind == RUN && all[3].kind == COPY && all[4].kind == OTHER);
    EXPECT_EQ(Play(1201252, on, {all[1], all[2], all[3], all[4]}), std::string());
}

// Seed 98000030's rule: a document saved as one new name after another carries what runs used on
// every file it came from in the session, the first among them: a Save As to a fourth name, a
// second program marks none of job.tlx's values there.
TEST_F(RunLifeTest, ASaveAsAfterManyNamesCarriesWhatRunsOnTheFirstNameUsed)
{
    const Mask on = ParseSwitches(QStringLiteral("bringback,run,save,saveas,edit,partsaves,twoserials"));
    EXPECT_EQ(Play(98000030, on, Generate(98000030, on, kSteps)), std::string());
}

// Another program saved the job anew (A at 300, a second serial at 7000 beside it), a program
// of this home or of another, or its bytes were put in place by none; F2 here, "changed on disk"
// answered No, marks the document as this program holds it, and the program dies in the run:
// after its first part or later, with part saves or without. The next start, on the job or
// without a document, gives back the document the run marked, past every value it sent, not the
// other version.
TEST_F(RunLifeTest, ARunOfTheHeldDocumentOverAnotherProgramsSaveComesBackAsItRan)
{
    enum Writer { SAME_HOME, OTHER_HOME, BYTES };
    const struct { const char* name; int killPump; bool saveEach; bool startEmpty; int killWrite = 0; } cases[] = {
        {"at the record's write of the first part", 0, false, false, 4},
        {"at the record's write of the first part, part saves", 0, true, false, 4},
        {"at record write 6, part saves", 0, true, false, 6},
        {"at the first pump", 1, false, false},
        {"after the first part", 4, false, false},
        {"mid-run", 9, false, false},
        {"mid-run, part saves", 9, true, false},
        {"after the first part, part saves", 4, true, false},
        {"mid-run, a start without a document", 9, false, true},
        {"mid-run, part saves, a start without a document", 9, true, true},
    };
    // The other version behind the document, or ahead of where the document stood when it was
    // saved and behind where the operator set it since (unsaved).
    const struct { int theirs, heldAt; } versions[] = {{300, FIRST}, {1201, 1301}};
    for (const auto [theirs, heldAt] : versions) {
        for (const Writer writer : {SAME_HOME, OTHER_HOME, BYTES}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name)
                             + (writer == SAME_HOME ? ", same home" : writer == OTHER_HOME ? ", other home" : ", bytes")
                             + ", theirs at " + std::to_string(theirs));
                CUiScript::SetChooser([this](const QString& text, unsigned type) { return Answer(text, type); });
                ASSERT_EQ(Play(0, ALL, {}), std::string());
                const QString job = DocPath();
                if (writer == BYTES) {
                    // Written here as that version, then the document put back as it was saved.
                    AnotherVersion(theirs);
                    QByteArray bytes;
                    ASSERT_EQ(WriteTlxData(bytes, QString(), QString(), QString(), 0), TLXF_OK);
                    gf_GetUndoMgr()->Undo();
                    Serial()->m_strSnCur = QString::number(FIRST);
                    Serial()->UpdateValue();
                    Serial()->RebuildAllStrCurve();
                    Serial()->UpdateBox(UPDATEBOX_TREE);
                    Doc()->UpdataBoundBox(0);
                    Doc()->SetModifyFlag(0);
                    ASSERT_EQ(Serial()->GetNext()->GetName(), QStringLiteral("Q"));
                    ASSERT_EQ(Serial()->GetNext()->GetNext(), nullptr);
                    QFile f(job + QStringLiteral(".theirs"));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
                    f.close();
                    ASSERT_EQ(::rename(QFile::encodeName(f.fileName()).constData(),
                                       QFile::encodeName(job).constData()),
                              0);
                } else {
                    Step other;
                    other.kind = OTHER;
                    other.other = 3;
                    other.otherParts = theirs;
                    other.sameHome = writer == SAME_HOME;
                    Do(other);
                    ASSERT_EQ(SerialIn(job), theirs) << OneLine(QString::fromStdString(log.back()));
                }
                if (heldAt != FIRST) {
                    Step on;
                    on.kind = SET_SERIAL;
                    on.serialBy = heldAt - FIRST;
                    Do(on);
                }
                int asked = 0;
                CUiScript::SetChooser([&asked](const QString& text, unsigned type) {
                    if (text.contains(QStringLiteral("was changed on disk")))
                        return ++asked, int(IDNO);
                    return CUiScript::DefaultButton(type);
                });
                Step run;
                run.kind = RUN;
                run.parts = 3;
                run.killPump = c.killPump;
                run.saveEach = c.saveEach;
                run.startEmpty = c.startEmpty;
                run.killWrite = c.killWrite;
                Do(run);
                EXPECT_EQ(asked, 1);
                const std::vector<int> sent = runs.back().values;
                std::string seen = "marked";
                for (int v : sent)
                    seen += ' ' + std::to_string(v);
                ASSERT_FALSE(sent.empty());
                ASSERT_NE(Serial(), nullptr) << seen;
                bool theirB = false;
                for (CEntity* e = Doc()->GetChildHead(); e; e = e->GetNext())
                    theirB = theirB || e->GetName() == QLatin1String("B");
                EXPECT_FALSE(theirB) << seen;
                EXPECT_GT(SerialNow(), sent.back()) << seen;
                EXPECT_LT(SerialNow(), heldAt + 10) << seen;
                EXPECT_TRUE(breaks.empty()) << breaks.front();
            }
        }
    }
}

// A run of the job, orderly or killed, with part saves or without; then File New, the job's
// texts drawn again as they first stood, and saved over job.tlx: its bytes are those of the job's
// first version, but it is no version of the job. Its run refuses what the job's runs used, and
// tells why without naming it an earlier version of the job.
TEST_F(RunLifeTest, ANewDocumentSavedOverTheJobsPathIsToldSoNotAsAnEarlierVersion)
{
    for (const bool saveEach : {false, true})
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(saveEach ? "part saves" : "no part saves") + (killed ? ", killed" : ""));
            ASSERT_EQ(Play(0, ALL, {}), std::string());
            const QString job = DocPath();
            Step run, fresh, again;
            run.kind = again.kind = RUN;
            run.parts = 2;
            run.saveEach = saveEach;
            run.killPump = killed ? 9 : 0;
            fresh.kind = NEW_DOC;
            Do(run);
            const std::vector<int> used = runs.back().values;
            ASSERT_FALSE(used.empty());
            Do(fresh);
            ASSERT_TRUE(DocPath().isEmpty());
            // Saved as over job.tlx.
            ASSERT_TRUE(MakeJob());
            ASSERT_EQ(DocPath(), job);
            SavedAs(job, docJob, SerialNow());
            const size_t from = log.size();
            Do(again);
            QString told;
            for (size_t i = from; i < log.size(); ++i)
                told += QString::fromStdString(log[i]) + '\n';
            EXPECT_FALSE(told.contains(QStringLiteral("earlier version"))) << OneLine(told);
            for (int v : used)
                EXPECT_TRUE(told.contains(QStringLiteral("\"%1\"").arg(v))) << v << ": " << OneLine(told);
            for (int v : runs.back().values)
                EXPECT_FALSE(std::count(used.begin(), used.end(), v)) << v << " marked again";
        }
}

// A run ended in order, with part saves or without, then the job's file saved: the save holds
// past every value the run used, so the run's record goes with it.
TEST_F(RunLifeTest, ASaveOfTheJobsFileHoldingItsRunsValuesEndsTheRunsRecord)
{
    Step run, save;
    run.kind = RUN;
    run.parts = 2;
    save.kind = SAVE;
    for (const bool saveEach : {false, true}) {
        run.saveEach = saveEach;
        EXPECT_EQ(Play(0, ALL, {run, save}), std::string()) << (saveEach ? "part saves" : "no part saves");
    }
}

// A run on job.tlx killed, the job saved as as1.tlx, a run there killed and the document given
// back without its file, job.tlx put over as1.tlx, an autosave, the serial set on, and a run
// killed: the start on AUTOSAVE.TLX refuses what that run may have marked, and the runs after it
// mark none of it.
TEST_F(RunLifeTest, TheAutosaveOfAJobGivenBackWhoseFileWasReplacedRefusesTheRunsAfterIt)
{
    Step first, saveAs, givenBack, over, autosave, serial, killed, run;
    first.kind = RUN;
    first.runKind = CONTINUOUS;
    first.killPump = 3;
    saveAs.kind = SAVE_AS;
    saveAs.pick2 = 1;   // as1.tlx
    givenBack.kind = killed.kind = run.kind = RUN;
    givenBack.runKind = PART_BY_PART;
    givenBack.saveEach = true;
    givenBack.killPump = 6;
    givenBack.startEmpty = true;
    over.kind = COPY_OVER;
    over.pick = 1;      // job.tlx over as1.tlx
    autosave.kind = AUTOSAVE;
    serial.kind = SET_SERIAL;
    serial.serialBy = 2;
    killed.runKind = BY_INPUT;
    killed.parts = 3;
    killed.saveEach = true;
    killed.killPump = 4;
    killed.startAutosave = true;
    run.parts = 2;
    Step runKilled = run;
    runKilled.killPump = 12;
    runKilled.startEmpty = true;
    const struct { const char* name; Step after; } cases[] = {
        {"a run after the start", run},
        {"a run after the start killed and given back", runKilled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(0, EVERY, {first, saveAs, givenBack, over, autosave, serial, killed, c.after}), std::string())
            << c.name;
}
