// Variable texts on the ring: every ring marks its text's next value, the document keeps what was
// used, and a ring cut short gives its value back.

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/RunRecord.h"
#include "plugins/halotype/RingKeys.h"
#include "tests/plugins/halotype/RingFixture.h"
#include "tests/plugins/halotype/SerialText.h"
#include "tests/support/FixedText.h"
#include "tests/support/OtherProgramLock.h"
#include "tests/support/HostDeath.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>

#include <optional>
#include <set>
#include <utility>

namespace {

using Strokes = std::vector<std::pair<double, double>>;

class RingValuesTest : public RingTest
{
protected:
    void SetUp() override
    {
        RingTest::SetUp();
        ASSERT_EQ(fonts.Create(workDir.filePath(QStringLiteral("FONT")), false), 1);
        gf_SetFontMgr(&fonts);
    }
    void TearDown() override
    {
        gf_SetFontMgr(nullptr);
        RingTest::TearDown();
    }
    // A serial text from start: a plain text, or a text with a serial element; grouped: alone
    // in a group.
    CEntSuperText* AddSerial(bool elements, bool grouped = false, const QString& start = QStringLiteral("0001"))
    {
        CEntSuperText* t = NewSerialText(elements, start);
        t->m_ptPos = Pt2d(-5, 0);
        EXPECT_GT(t->RebuildAllStrCurve(), 0);
        CEntity* top = t;
        if (grouped) {
            top = new CEntGroup;
            t->InsertToChildTail(top);
        }
        top->InsertToChildTail(fennix.get());
        top->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        fennix->SetModifyFlag(0);
        return t;
    }
    // The text writes its marked values into "marked.txt", checking it first.
    void ExportChecked(CEntSuperText* text)
    {
        if (auto* plain = dynamic_cast<CEntText*>(text)) {
            plain->m_bExport = plain->m_bCheckMarked = 1;
            plain->m_strExportFile = exportFile;
        } else {
            text->m_nExportFlag = TEXTEXPORT_TEXT | TEXTEXPORT_CHECKMARKED;
            text->m_strExportPath = exportFile;
        }
    }
    // The values the export file holds as marked (closed entries).
    QStringList ExportedValues() const
    {
        QStringList values;
        QString entry;
        for (const QString& l : QString::fromUtf8(workDir.readFile(QStringLiteral("marked.txt"))).split('\n')) {
            if (l == "&[")
                entry.clear();
            else if (l == "&]")
                values << entry;
            else
                entry += l;
        }
        return values;
    }
    // The strokes the board marked since its trace was last emptied.
    Strokes MarkedStrokes() const
    {
        Strokes s;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            s.emplace_back(r.m_dX, r.m_dY);
        return s;
    }
    // The strokes one Mark sends to the board.
    Strokes Ring()
    {
        ring->BuildLetterList(0);
        sim->ClearTrace();
        ring->OnMark();
        return MarkedStrokes();
    }
    // A case of a sweep: the board at chunk's pace, an empty document, no value used, no box.
    // A job made anew at the same path: the notes the runs of the case before left would take
    // a file of the same bytes for an earlier version of that job.
    void NewCase(int chunk)
    {
        sim->SetChunk(chunk);
        fennix->DestoryAll();
        fennix->GetRunValues().Clear();
        ui.boxes.clear();
        QDir(workDir.filePath(QStringLiteral("user-state/runs/ended"))).removeRecursively();
        QDir(workDir.filePath(QStringLiteral(".tlxused"))).removeRecursively();
    }
    // A new host, after the one that died, opens doc with every object picked (as File Open
    // leaves it), settles it there when atOpen, and marks one ring ("Mark Selected" ticked when
    // selected). What it marked; what it told is added to told.
    Strokes MarkInNewHost(const QString& doc, bool atOpen, bool selected, QStringList& told)
    {
        sim->Replug();
        sim->ClearTrace();
        ui.boxes.clear();
        Strokes marked;
        {
            CFennix host;
            OpenPicked(host, doc);
            if (atOpen)
                told << gf_SettleLeftRun(&host, doc);
            CRingMark again(dev, &ui, &param);
            ui.ring = &again;
            again.m_bSelectedOnly = selected;
            again.m_nTotalPart = 1;
            again.BuildLetterList(0);
            again.OnMark();
            marked = MarkedStrokes();
            ui.ring = ring.get();
            gf_SetFennix(fennix.get());
        }
        told << ui.BoxTexts();
        return marked;
    }
    // host, registered as the document, holds doc as opened with every object picked, as File
    // Open leaves it.
    void OpenPicked(CFennix& host, const QString& doc)
    {
        host.SetUndoMgr(&undo);
        gf_SetFennix(&host);
        QString author, date, comment;
        EXPECT_EQ(OpenTlxFile(doc, author, date, comment), TLXF_OK);
        host.BeginPick();
        for (CEntity* e = host.GetChildHead(); e; e = e->GetNext())
            host.PickEntity(e, 1);
        host.EndPick();
    }
    // The rings marked in s, rings[k] being the ring of the k-th value: the whole ones by k;
    // what is left must be the start of the ring after the last whole one (first when none),
    // cut short, else the strokes are not read.
    struct Rings
    {
        std::vector<int> whole;
        int cut = -1;
        bool unread = false;
    };
    static Rings ReadRings(const std::vector<Strokes>& rings, const Strokes& s, int first = 0)
    {
        const int n = int(rings.size());
        Rings out;
        size_t p = 0;
        for (bool found = true; found && p < s.size();) {
            found = false;
            for (int k = 0; k < n && !found; ++k)
                if (rings[k].size() <= s.size() - p && std::equal(rings[k].begin(), rings[k].end(), s.begin() + p)) {
                    out.whole.push_back(k);
                    p += rings[k].size();
                    found = true;
                }
        }
        const int next = out.whole.empty() ? first : out.whole.back() + 1;
        if (p < s.size()) {
            if (next < n && s.size() - p < rings[next].size() && std::equal(s.begin() + p, s.end(), rings[next].begin()))
                out.cut = next;
            else
                out.unread = true;
        }
        return out;
    }
    // What a ring of the text showing value sends, the text's own document left as it was.
    Strokes RingOf(const CEntity& text, const char* value)
    {
        CFennix other;
        gf_SetFennix(&other);
        FixedTextCopy(text, QString::fromLatin1(value)).release()->InsertToChildTail(&other);
        other.UpdataBoundBox(0);
        const int part = ring->m_nPart;
        const Strokes s = Ring();
        ring->m_nPart = part;
        gf_SetFennix(fennix.get());
        return s;
    }

    // What a ring of copies of the document sends, each text in them fixed to what shown gives
    // it; the document is left as it was.
    Strokes RingOfFixed(const std::function<QString(const CEntSuperText&)>& shown)
    {
        CFennix other;
        for (const CEntity* e = fennix->GetChildHead(); e; e = e->GetNext()) {
            std::unique_ptr<CEntity> copy(e->GetTreeCopy());
            Fix(copy.get(), shown);
            copy.release()->InsertToChildTail(&other);
        }
        other.UpdataBoundBox(0);
        gf_SetFennix(&other);
        const int part = ring->m_nPart;
        const Strokes s = Ring();
        ring->m_nPart = part;
        gf_SetFennix(fennix.get());
        return s;
    }
    static void Fix(CEntity* e, const std::function<QString(const CEntSuperText&)>& shown)
    {
        if (auto* t = dynamic_cast<CEntSuperText*>(e)) {
            t->m_bVarElements = 0;
            if (auto* plain = dynamic_cast<CEntText*>(t))
                plain->m_bVarText = 0;
            t->m_strText = shown(*t);
            EXPECT_GT(t->RebuildAllStrCurve(), 0);
            t->UpdateBox(UPDATEBOX_TREE);
            return;
        }
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            Fix(c, shown);
        if ((e->GetType() & 0xffff) == ENT_HATCH)
            static_cast<CEntHatchGroup*>(e)->ReHatchFill();
        e->UpdateBox(UPDATEBOX_TREE);
    }
    // The value the text of the document saved at path marks next.
    QString SavedValue(const QString& path)
    {
        CFennix saved;
        gf_SetFennix(&saved);
        QString author, date, comment, value;
        if (OpenTlxFile(path, author, date, comment) == TLXF_OK && saved.GetChildHead())
            if (const CVarText* t = gf_GetVarText(saved.GetChildHead()))
                value = t->GetCurString();
        gf_SetFennix(fennix.get());
        return value;
    }
    // Escape while the board marks a letter of the ring after parts rings.
    void EscapeInRing(int parts)
    {
        step = [this, parts] {
            if (ring->m_nPart == parts && sim->IsRunning()) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                ring->m_pKeys->OnKey(&esc);
            }
        };
    }
    // The lowest y the board marked at since the trace was last emptied.
    double LowestMark() const
    {
        double low = 1e9;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            low = std::min(low, r.m_dY);
        return low;
    }

    CFontMgr fonts;
    const QString exportFile = workDir.filePath(QStringLiteral("marked.txt"));
};

TEST_F(RingValuesTest, EachRingMarksTheNextValueAndTheDocumentKeepsWhatWasUsed)
{
    const struct
    {
        const char* name;
        bool elements, grouped;
    } kinds[] = {
        {"plain serial text", false, false},
        {"text with a serial element", true, false},
        {"plain serial text in a group", false, true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        fennix->DestoryAll();
        fennix->GetRunValues().Clear();
        CEntSuperText* text = AddSerial(k.elements, k.grouped);
        ring->m_nTotalPart = 1;
        ring->m_nPart = 0;
        std::vector<Strokes> rings;
        for (int i = 0; i < 3; ++i)
            rings.push_back(Ring());
        EXPECT_TRUE(ui.boxes.empty());
        const char* values[] = {"0001", "0002", "0003"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_FALSE(rings[i].empty());
            EXPECT_EQ(rings[i], RingOf(*text, values[i])) << "ring " << i + 1 << " marks " << values[i];
        }
        EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0004");
        EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"0001 to 0003"});
        EXPECT_EQ(fennix->GetModifyFlag(), 1);
        EXPECT_EQ(dev->m_bDocChanged, 0);

        // One Mark of two parts: each part its own value.
        ring->m_nPart = 0;
        ring->m_nTotalPart = 2;
        const Strokes counted = Ring();
        ring->m_nTotalPart = 1;
        Strokes want = RingOf(*text, "0004");
        const Strokes fifth = RingOf(*text, "0005");
        want.insert(want.end(), fifth.begin(), fifth.end());
        EXPECT_EQ(counted, want);
        EXPECT_EQ(ring->m_nPart, 2);
        EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0006");
        EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"0001 to 0005"});
    }
}

// A hidden text is not marked: a ring neither steps it nor counts its value used.
TEST_F(RingValuesTest, AHiddenTextKeepsItsValue)
{
    for (bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "hidden text in a group" : "hidden text");
        fennix->DestoryAll();
        fennix->GetRunValues().Clear();
        CEntSuperText* shown = AddSerial(false);
        CEntSuperText* hidden = AddSerial(true, grouped);
        hidden->Hide(1);
        ring->m_nTotalPart = 1;
        ring->m_nPart = 0;
        EXPECT_FALSE(Ring().empty());
        EXPECT_EQ(gf_GetVarText(shown)->GetCurString(), "0002");
        EXPECT_EQ(gf_GetVarText(hidden)->GetCurString(), "0001");
        EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"0001"});
    }
}

TEST_F(RingValuesTest, ARingCutShortGivesItsValueBack)
{
    struct Case
    {
        const char* name;
        bool stop;   // Escape while the letter runs; else the board fails the letter
        const char* box;   // before the note of the cut ring
    };
    const QString again = "Part 1 of this run was cut short: not all of its marks were done, so it counts as not "
                          "marked. Its values will be marked again: 0002";
    const Case cases[] = {{"stopped", true, ""}, {"board error", false, "Connect host failed!\n"}};
    for (bool elements : {false, true})
        for (const Case& c : cases)
            for (int chunk = 1; chunk <= 4; ++chunk) {
                SCOPED_TRACE(std::string(elements ? "elements, " : "plain, ") + c.name + ", chunk "
                             + std::to_string(chunk));
                fennix->DestoryAll();
                fennix->GetRunValues().Clear();
                ui.boxes.clear();
                CEntSuperText* text = AddSerial(elements);
                QFile::remove(exportFile);
                ExportChecked(text);
                sim->SetChunk(chunk);
                sim->SetListCapacity(0);   // its least
                ring->m_nTotalPart = 1;
                ring->m_nPart = 0;
                ASSERT_FALSE(Ring().empty());
                fennix->SetModifyFlag(0);

                if (c.stop) {
                    step = [&] {
                        if (sim->IsRunning()) {
                            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                            ring->m_pKeys->OnKey(&esc);
                        }
                    };
                } else {
                    // After the first letter of the text with elements.
                    sim->InjectFault("MarkEnt", elements ? 2 : 1, ZEL_ERR_CONNECTHOST);
                }
                Ring();
                step = nullptr;
                sim->ClearFaults();
                EXPECT_EQ(ui.BoxTexts(), QStringList{c.box + again});
                EXPECT_EQ(ring->m_nPart, 1) << "the cut ring is not counted";
                EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0002");
                // Nothing of the cut ring is listed, not even an entry left open.
                EXPECT_EQ(workDir.readFile(QStringLiteral("marked.txt")), QByteArray("&[\n0001\n&]\n"));

                const Strokes third = Ring();
                EXPECT_EQ(ui.boxes.size(), 1u) << "the third ring marks without a word";
                EXPECT_EQ(third, RingOf(*text, "0002")) << "the value of the cut ring comes again";
                EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0003");
                EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"0001 to 0002"});
                EXPECT_EQ(workDir.readFile(QStringLiteral("marked.txt")), QByteArray("&[\n0001\n&]\n&[\n0002\n&]\n"));
            }
}

// A ring refused because a text could not take its value leaves the letters as the document
// stands: the next Mark, by button or F2, marks that ring with the value it could not take.
TEST_F(RingValuesTest, TheMarkAfterARefusedRingMarksIt)
{
    sim->SetListCapacity(0);
    int turn = 0;
    for (bool elements : {false, true})
        for (bool byKey : {false, true}) {
            const int chunk = 1 + turn++ % 4;
            SCOPED_TRACE(std::string(elements ? "elements" : "plain") + (byKey ? ", F2" : ", Mark") + ", chunk "
                         + std::to_string(chunk));
            NewCase(chunk);
            CEntSuperText* text = AddSerial(elements);
            ring->m_nTotalPart = 1;
            ring->m_nPart = 0;
            ring->BuildLetterList(0);   // as the dialog opens
            sim->InjectFault("ChangeEnt", 1, ZEL_ERR_CONNECTHOST);
            sim->ClearTrace();
            ring->OnMark();
            EXPECT_EQ(ui.BoxTexts(), QStringList{"Connect host failed!"});
            EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
            EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0001");

            ui.boxes.clear();
            sim->ClearTrace();
            if (byKey) {
                QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                ring->m_pKeys->OnKey(&f2);
            } else {
                ring->OnMark();
            }
            EXPECT_TRUE(ui.boxes.empty()) << ui.BoxTexts().join('|').toStdString();
            const Strokes marked = MarkedStrokes();
            ASSERT_FALSE(marked.empty());
            EXPECT_EQ(marked, RingOf(*text, "0001"));
            EXPECT_EQ(ring->m_nPart, 1);
            EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0002");
            EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"0001"});
        }
}

// With "Save after each part" the file holds the document as after the last ring marked whole,
// never a ring cut short: a program ended with the dialog open starts again at the next value.
TEST_F(RingValuesTest, EachRingMarkedWholeIsSavedAndARestartGoesOnAfterIt)
{
    const QString doc = workDir.filePath(QStringLiteral("job.tlx"));
    dev->m_cfg.nSaveEachPart = 1;
    sim->SetListCapacity(0);
    int turn = 0;
    for (bool elements : {false, true})
        for (const char* start : {"1001", "0999"}) {
            const int chunk = 1 + turn++ % 4;
            SCOPED_TRACE(std::string(elements ? "elements" : "plain") + ", from " + start + ", chunk "
                         + std::to_string(chunk));
            NewCase(chunk);
            const int first = QString::fromLatin1(start).toInt();
            auto value = [first](int k) { return QStringLiteral("%1").arg(first + k, 4, 10, QLatin1Char('0')); };
            CEntSuperText* text = AddSerial(elements, false, QString::fromLatin1(start));
            const Strokes second = RingOf(*text, value(1).toLatin1().constData());
            const Strokes third = RingOf(*text, value(2).toLatin1().constData());
            gf_SetCurFileName(doc);
            ASSERT_EQ(SaveTlxFile(doc, QString(), QString(), QString(), 0), TLXF_OK);

            // One Mark of two rings, the second cut short by Escape.
            ring->m_nPart = 0;
            ring->m_nTotalPart = 2;
            EscapeInRing(1);
            Ring();
            step = nullptr;
            EXPECT_EQ(ring->m_nPart, 1);
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_TRUE(ui.boxes[0].text.startsWith("Part 2 of this run was cut short"))
                << ui.boxes[0].text.toStdString();
            EXPECT_EQ(SavedValue(doc), value(1)) << "the file holds the first ring's value used";

            ring->m_nPart = 0;
            ring->m_nTotalPart = 1;
            EXPECT_EQ(Ring(), second);
            EXPECT_EQ(SavedValue(doc), value(2));
            EXPECT_TRUE(fennix->GetRunValues().IsEmpty()) << "the file holds the values used";

            // The program ends with the dialog open; the file opened in a new host rings on.
            CFennix host;
            gf_SetFennix(&host);
            QString author, date, comment;
            ASSERT_EQ(OpenTlxFile(doc, author, date, comment), TLXF_OK);
            CRingMark again(dev, &ui, &param);
            ui.ring = &again;
            again.m_nTotalPart = 1;
            again.BuildLetterList(0);
            sim->ClearTrace();
            again.OnMark();
            const Strokes marked = MarkedStrokes();
            ui.ring = ring.get();
            gf_SetFennix(fennix.get());
            EXPECT_EQ(marked, third) << "the restart marks " << value(2).toStdString();
            EXPECT_EQ(SavedValue(doc), value(3));
            EXPECT_EQ(ui.boxes.size(), 1u) << ui.BoxTexts().join("\n").toStdString();
            if (HasFailure())
                break;
        }

    // A file that cannot be written is told once, and the rings go on.
    ui.boxes.clear();
    ASSERT_TRUE(QFile::remove(doc) && QDir().mkpath(doc));
    ring->m_nPart = 0;
    ring->m_nTotalPart = 2;
    Ring();
    EXPECT_EQ(ring->m_nPart, 2);
    EXPECT_EQ(ui.BoxTexts(), QStringList{"Save File Error\n" + doc});
    gf_SetCurFileName(QString());
}

// The host dies at a moment of a run of two rings, with no clean-up: the board runs on to the end
// of its list, the document is opened in a new host (the run it left settled there, as the
// program does on opening it, or by the next ring run) and the next ring is marked. Read ring by
// ring from the board's marks: no value is marked twice, every value the board may have marked
// after the death is named, the export file lists each value used once, and the restart marks
// the value after them. Both kinds of serial text, the board's pace, with and without "Save after
// each part", over a stride of the moments.
TEST_F(RingValuesTest, AtAnyMomentTheHostDiesNoRingValueIsMarkedTwice)
{
    constexpr int FIRST = 1001, VALUES = 6;
    const QString doc = workDir.filePath(QStringLiteral("job.tlx"));
    auto value = [](int k) { return QString::number(FIRST + k); };
    sim->SetListCapacity(0);
    CFolderAtDeath folder;
    int row = 0;
    for (bool elements : {false, true}) {
        // Each value's ring, as a text fixed to it marks it.
        std::vector<Strokes> rings;
        NewCase(1);
        const CEntSuperText* shown = AddSerial(elements, false, value(0));
        for (int k = 0; k < VALUES; ++k)
            rings.push_back(RingOf(*shown, value(k).toLatin1().constData()));
        auto read = [&](const Strokes& s) { return ReadRings(rings, s); };
        // A run of two rings from the first value, the document saved at doc; the host dies at
        // pump at (0: never). What the board had marked by the pump before (the host has seen it
        // end) and by the end of its list.
        struct Death
        {
            Strokes seen, marked;
            int pumps = 0;
        };
        auto runAndDie = [&](int chunk, bool saveEach, int at) {
            NewCase(chunk);
            CEntSuperText* text = AddSerial(elements, false, value(0));
            ExportChecked(text);
            QFile::remove(exportFile);
            QFile::remove(doc + QStringLiteral(".run"));
            dev->m_cfg.nSaveEachPart = saveEach;
            gf_SetCurFileName(doc);
            EXPECT_EQ(SaveTlxFile(doc, QString(), QString(), QString(), 0), TLXF_OK);
            ring->m_nPart = 0;
            ring->m_nTotalPart = 2;
            ring->BuildLetterList(0);
            sim->ClearTrace();
            Death d;
            bool dead = false;
            step = [&] {
                if (dead)
                    return;
                if (++d.pumps == at - 1)
                    d.seen = MarkedStrokes();
                if (d.pumps != at)
                    return;
                dead = true;
                EXPECT_TRUE(folder.Take(workDir.path()));
                RunBoardOn(*sim, 0);
                d.marked = MarkedStrokes();
                // The old host goes on until it ends; nothing it does reaches the board or the disk.
                sim->Unplug();
            };
            ring->OnMark();
            step = nullptr;
            if (!dead)
                d.marked = MarkedStrokes();
            return d;
        };
        for (int chunk = 1; chunk <= 4; ++chunk, ++row) {
            const int pumps = runAndDie(chunk, false, 0).pumps;
            ASSERT_GT(pumps, 8);
            const int stride = std::max(1, pumps / 6);
            for (int at = 1 + row % stride; at <= pumps; at += stride) {
                const bool saveEach = (row + at) % 2 == 0, atOpen = (row + at) % 3 != 0;
                SCOPED_TRACE(std::string(elements ? "elements" : "plain") + ", chunk " + std::to_string(chunk)
                             + ", dies at pump " + std::to_string(at) + " of " + std::to_string(pumps)
                             + (saveEach ? ", saved after each ring" : "")
                             + (atOpen ? ", settled on opening" : ", settled by the next run"));
                const Death death = runAndDie(chunk, saveEach, at);
                ASSERT_EQ(death.pumps, at) << "the host died";
                const Rings before = read(death.marked);
                ASSERT_TRUE(folder.PutBack());

                // A new host opens the document and marks the next ring.
                QStringList told;
                const Rings after = read(MarkInNewHost(doc, atOpen, false, told));
                const std::string context = "told: " + told.join(" | ").toStdString();

                std::set<int> named;
                static const QRegularExpression number(QStringLiteral("\\b\\d{4}\\b"));
                for (const QString& t : told)
                    if (t.contains(QStringLiteral("cannot tell")))
                        for (const auto& m : number.globalMatch(t))
                            named.insert(m.captured().toInt() - FIRST);
                EXPECT_FALSE(before.unread) << context;
                std::set<int> whole;
                for (int k : before.whole)
                    EXPECT_TRUE(whole.insert(k).second) << context << ": " << value(k).toStdString() << " twice";
                // What the board may have marked, whole or not, is named or was marked whole.
                int last = std::max({-1, before.cut, whole.empty() ? -1 : *whole.rbegin()});
                if (before.cut >= 0)
                    EXPECT_TRUE(named.count(before.cut)) << context << ": " << value(before.cut).toStdString()
                                                         << " cut short by the death and not named";
                for (int k : read(death.seen).whole)
                    EXPECT_FALSE(named.count(k)) << context << ": " << value(k).toStdString() << " known marked, named";
                for (int k = 0; k <= last; ++k)
                    EXPECT_TRUE(whole.count(k) || named.count(k))
                        << context << ": " << value(k).toStdString() << " passed over unnamed";
                if (!named.empty())
                    last = std::max(last, *named.rbegin());
                ASSERT_EQ(after.whole.size(), 1u) << context;
                EXPECT_FALSE(after.unread || after.cut >= 0) << context;
                EXPECT_EQ(value(after.whole[0]), value(last + 1)) << context << ": the restart marks the next value";
                EXPECT_TRUE(whole.insert(after.whole[0]).second)
                    << context << ": " << value(after.whole[0]).toStdString() << " twice";
                // The export file lists every value used once: those marked whole and those named.
                std::set<int> used = whole;
                used.insert(named.begin(), named.end());
                QStringList want;
                for (int k : used)
                    want << value(k);
                QStringList listed = ExportedValues();
                listed.sort();
                EXPECT_EQ(listed, want) << context;
                if (HasFailure())
                    return;
            }
        }
    }

    // A folder that takes no record (a read-only share): the program's own folder keeps it and
    // the ring is marked as before the record was kept.
    NewCase(1);
    dev->m_cfg.nSaveEachPart = 0;
    CEntSuperText* text = AddSerial(true);
    QFile::remove(doc + QStringLiteral(".run"));
    ASSERT_TRUE(QDir().mkpath(doc + QStringLiteral(".run")));
    const QString state = workDir.filePath(QStringLiteral("state"));
    CRunRecord::SetStateFolder(state);
    ring->m_nPart = 0;
    ring->m_nTotalPart = 1;
    EXPECT_FALSE(Ring().empty());
    EXPECT_TRUE(ui.BoxTexts().isEmpty()) << ui.BoxTexts().join('|').toStdString();
    EXPECT_EQ(ring->m_nPart, 1);
    EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0002");
    // Kept there until a save of the job holds the ring's value.
    EXPECT_EQ(QDir(state).entryList({QStringLiteral("*.run")}, QDir::Files).size(), 1);
    // Only when no place takes it, the ring stops before its first letter; the value stays.
    ASSERT_TRUE(QFile::remove(state) || QDir(state).removeRecursively());
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("state"), "a file where the folder would be"));
    ui.boxes.clear();
    ring->m_nPart = 0;
    EXPECT_TRUE(Ring().empty());
    ASSERT_EQ(ui.BoxTexts().size(), 1);
    EXPECT_EQ(ui.BoxTexts()[0], QStringLiteral("The run's record cannot be written in %1 nor in the program's data "
                                               "folder, so the run stops. Save the document in a folder that can be "
                                               "written, or free space on the disk.")
                                    .arg(QFileInfo(doc).canonicalPath()));
    EXPECT_EQ(ring->m_nPart, 0);
    EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0002");
    CRunRecord::SetStateFolder(QString());
    gf_SetCurFileName(QString());
}

// An export file that cannot take a ring's values, even once: the ring counts as marked, the run
// goes no further, and the line is told of the failure.
TEST_F(RingValuesTest, ARingItsExportFileCannotTakeEndsTheRunAsAFailure)
{
    dev->m_cfg.nErrorOutBit = 4;
    dev->m_cfg.nFinishOutBit = 5;
    sim->SetListCapacity(0);
    for (bool elements : {false, true})
        for (int chunk = 1; chunk <= 4; ++chunk) {
            SCOPED_TRACE(std::string(elements ? "elements" : "plain") + ", chunk " + std::to_string(chunk));
            NewCase(chunk);
            CEntSuperText* text = AddSerial(elements);
            ring->m_nTotalPart = 1;
            const Strokes one = RingOf(*text, "0001");
            dev->m_cfg.nTotalMarked = 0;
            ExportChecked(text);
            QFile::remove(exportFile);
            // A folder stands where the first ring's values would be written; once told, the
            // file takes writes again.
            step = [this] {
                if (ring->m_nPart == 0)
                    QDir().mkpath(exportFile);
            };
            ui.onBox = [this](const QString&) {
                QDir().rmdir(exportFile);
                EXPECT_EQ(sim->GetOutputs(), 0x10u) << "the error output is on while the failure is told";
            };
            ring->m_nPart = 0;
            ring->m_nTotalPart = 3;
            const Strokes marked = Ring();
            step = nullptr;
            ui.onBox = nullptr;
            EXPECT_EQ(ui.BoxTexts(),
                      QStringList{"The values 0001 were marked but cannot be written to " + exportFile + "."});
            EXPECT_EQ(ring->m_nPart, 1);
            EXPECT_EQ(dev->m_cfg.nTotalMarked, 1);
            EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0002");
            EXPECT_EQ(marked, one) << "no ring after the failure";
            for (unsigned outputs : TraceOutputs(*sim))
                EXPECT_EQ(outputs & 0x20u, 0u) << "a failure gives no finish pulse";
            if (HasFailure())
                break;
        }
}

TEST_F(RingValuesTest, AValueAlreadyMarkedStopsTheRingAndIsNamed)
{
    for (bool elements : {false, true}) {
        SCOPED_TRACE(elements ? "text with a serial element" : "plain serial text");
        fennix->DestoryAll();
        ui.boxes.clear();
        CEntSuperText* text = AddSerial(elements);
        ExportChecked(text);
        ASSERT_TRUE(workDir.writeFile(QStringLiteral("marked.txt"), "&[\n0001\n&]\n"));
        ring->m_nTotalPart = 1;
        ring->m_nPart = 0;
        EXPECT_TRUE(Ring().empty());
        EXPECT_EQ(ui.BoxTexts(), QStringList{"0001\nis already marked!"});
        EXPECT_EQ(ring->m_nPart, 0);
        EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0001");
        EXPECT_TRUE(fennix->GetRunValues().IsEmpty());
        EXPECT_EQ(ExportedValues(), QStringList{"0001"});
    }
}

// The view shows a cached picture: after a ring whose texts moved on it is drawn anew, so the
// document shows the value the next ring marks.
TEST_F(RingValuesTest, AfterARingTheViewIsDrawnAnew)
{
    CDrawDC dc;
    dc.SetWndSize(40, 30);
    gf_SetDrawDC(&dc);
    AddSerial(true);
    ring->m_nTotalPart = 1;
    EXPECT_EQ(dc.ClearBuffer(2, 0), 1);
    EXPECT_FALSE(dc.IsRedrawNeeded());
    EXPECT_FALSE(Ring().empty());
    EXPECT_TRUE(dc.IsRedrawNeeded());
    gf_SetDrawDC(nullptr);
}

// A text with a serial element hands its whole value to "HEAD", a text above it, wherever the
// two stand: every ring marks HEAD showing the value the ring marks, the source too where it
// marks itself, and the source's value is exported and steps on either way. Swept over the
// board's pace on its shortest list and two start values.
TEST_F(RingValuesTest, ASplitTextAnywhereHandsEachRingsValueOn)
{
    enum Holder { TOP, GROUP, NESTED_GROUP, COMBINE, HATCH, GROUP_IN_ARRAY };
    const struct
    {
        const char* name;
        Holder holder;
    } holders[] = {{"at the top", TOP},     {"group", GROUP},   {"group in a group", NESTED_GROUP},
                   {"combine", COMBINE},    {"hatch", HATCH},   {"group in an array", GROUP_IN_ARRAY}};
    sim->SetListCapacity(0);
    int turn = 0;
    for (bool markSelf : {true, false})
        for (const auto& h : holders)
            for (const char* start : {"0001", "0999"}) {
                // A hatch fills what it holds as one: its lines cover a text that is not marked.
                if (!markSelf && h.holder == HATCH)
                    continue;
                const int chunk = 1 + turn++ % 4;
                SCOPED_TRACE(std::string(h.name) + (markSelf ? "" : ", mark-self off") + ", from " + start
                             + ", chunk " + std::to_string(chunk));
                sim->SetChunk(chunk);
                fennix->DestoryAll();
                fennix->GetRunValues().Clear();
                ui.boxes.clear();
                QFile::remove(exportFile);
                CEntSuperText* source = NewSerialText(true, QString::fromLatin1(start));
                source->SetName(QStringLiteral("SRC"));
                source->m_ptPos = Pt2d(-5, 0);
                source->m_bSplit = 1;
                source->m_bMarkSelf = markSelf ? 1 : 0;
                source->m_splits.push_back(CTextSplitElement{1, 0, 0, 9, QStringLiteral("HEAD")});
                ExportChecked(source);
                auto* head = new CEntSuperText;
                head->SetName(QStringLiteral("HEAD"));
                head->m_strText = QStringLiteral("old");
                head->m_ptPos = Pt2d(-5, 20);
                for (CEntSuperText* t : {source, head}) {
                    ASSERT_GT(t->RebuildAllStrCurve(), 0);
                    t->UpdateBox(UPDATEBOX_TREE);
                }
                if (h.holder == TOP) {
                    source->InsertToChildTail(fennix.get());
                    head->InsertToChildTail(fennix.get());
                } else {
                    std::unique_ptr<CEntity> outer;
                    if (h.holder == COMBINE) {
                        outer = std::make_unique<CEntCombine>();
                    } else if (h.holder == HATCH) {
                        auto hatch = std::make_unique<CEntHatchGroup>();
                        hatch->GetHatchParam(0)->m_bEnable = 1;
                        hatch->GetHatchParam(0)->m_dLineDist = 0.5;
                        outer = std::move(hatch);
                    } else {
                        outer = std::make_unique<CEntGroup>();
                    }
                    CEntity* in = outer.get();
                    if (h.holder == NESTED_GROUP) {
                        in = new CEntGroup;
                        in->InsertToChildTail(outer.get());
                    }
                    source->InsertToChildTail(in);
                    head->InsertToChildTail(in);
                    if (h.holder == GROUP_IN_ARRAY) {
                        outer->m_nArrayCntX = 2;
                        outer->m_dArrayDistX = 28.0;
                    }
                    if (h.holder == HATCH)
                        static_cast<CEntHatchGroup*>(outer.get())->ReHatchFill();
                    outer->UpdateBox(UPDATEBOX_TREE);
                    outer.release()->InsertToChildTail(fennix.get());
                }
                fennix->UpdataBoundBox(0);
                const int first = QString::fromLatin1(start).toInt();
                auto value = [first](int k) { return QStringLiteral("%1").arg(first + k, 4, 10, QLatin1Char('0')); };
                auto fixedAt = [&](int k) {
                    return RingOfFixed([&](const CEntSuperText&) { return value(k); });
                };
                // Two rings of one part, then one Mark of two.
                ring->m_nPart = 0;
                ring->m_nTotalPart = 1;
                QStringList exported;
                for (int k = 0; k < 2; ++k) {
                    const Strokes marked = Ring();
                    if (!markSelf)
                        EXPECT_GT(LowestMark(), 15.0) << "ring " << k + 1 << " marks the source";
                    ASSERT_FALSE(marked.empty()) << ui.BoxTexts().join('|').toStdString();
                    EXPECT_EQ(marked, fixedAt(k)) << "ring " << k + 1 << " marks " << value(k).toStdString();
                    exported << value(k);
                }
                Strokes want = fixedAt(2);
                const Strokes fourth = fixedAt(3);
                want.insert(want.end(), fourth.begin(), fourth.end());
                ring->m_nPart = 0;
                ring->m_nTotalPart = 2;
                EXPECT_EQ(Ring(), want);
                exported << value(2) << value(3);
                EXPECT_TRUE(ui.boxes.empty()) << ui.BoxTexts().join('|').toStdString();
                EXPECT_EQ(ExportedValues(), exported);
                EXPECT_EQ(gf_GetVarText(source)->GetCurString(), value(4));
                EXPECT_EQ(head->m_strText, value(3));
                EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{value(0) + " to " + value(3)});
                if (HasFailure())
                    return;
            }
}

// A name no text has stops the ring before its first letter, naming it; no value is used.
TEST_F(RingValuesTest, ASplitTextNamingNoTextStopsTheRingAndNamesIt)
{
    CEntSuperText* source = AddSerial(true, true);
    source->m_bSplit = 1;
    source->m_splits.push_back(CTextSplitElement{1, 0, 0, 2, QStringLiteral("GONE")});
    ring->m_nTotalPart = 1;
    EXPECT_TRUE(Ring().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.endsWith(QStringLiteral(" GONE"))) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(ring->m_nPart, 0);
    EXPECT_EQ(gf_GetVarText(source)->GetCurString(), "0001");
    EXPECT_TRUE(fennix->GetRunValues().IsEmpty());
}

// Every copy of an arrayed text with a serial element is split into letters and marked, each
// showing the ring's value as a run marks it: the text's own array and the array every entity
// has, ring after ring, as separate texts where the copies lie.
TEST_F(RingValuesTest, EveryCopyOfAnArrayedTextIsMarkedWithTheRingsValue)
{
    sim->SetListCapacity(0);
    for (bool own : {true, false})
        for (int chunk = 1; chunk <= 4; ++chunk) {
            SCOPED_TRACE(std::string(own ? "the text's own array" : "the entity's array") + ", chunk "
                         + std::to_string(chunk));
            sim->SetChunk(chunk);
            fennix->DestoryAll();
            fennix->GetRunValues().Clear();
            CEntSuperText* text = AddSerial(true);
            text->m_nArrayCntX = 3;
            text->m_dArrayDistX = 30.0;
            if (own)
                text->m_nTextArray = TEXTARRAY_ON;
            ASSERT_GT(text->RebuildAllStrCurve(), 0);
            text->UpdateBox(UPDATEBOX_TREE);
            fennix->UpdataBoundBox(0);
            ASSERT_EQ(text->GetArrayOffsets().size(), 3u);
            // The copies as texts of their own, each moved to where its copy lies.
            auto separate = [&](const char* value) {
                CFennix other;
                for (const Pt2d& off : text->GetArrayOffsets()) {
                    std::unique_ptr<CEntSuperText> c = FixedTextCopy(*text, QString::fromLatin1(value));
                    c->m_nArrayCntX = 1;
                    c->m_nTextArray = 0;
                    EXPECT_GT(c->RebuildAllStrCurve(), 0);
                    c->Transform(CMatrix2d().Move(off.x, off.y));
                    c->UpdateBox(UPDATEBOX_TREE);
                    c.release()->InsertToChildTail(&other);
                }
                other.UpdataBoundBox(0);
                gf_SetFennix(&other);
                const int part = ring->m_nPart;
                const Strokes s = Ring();
                const std::vector<double> turns = AxisMoves(0);
                ring->m_nPart = part;
                gf_SetFennix(fennix.get());
                return std::pair{s, turns};
            };
            ring->m_nTotalPart = 1;
            ring->m_nPart = 0;
            for (const char* value : {"0001", "0002"}) {
                const Strokes marked = Ring();
                const std::vector<double> turns = AxisMoves(0);
                const auto [want, wantTurns] = separate(value);
                EXPECT_EQ(marked.size(), want.size()) << value;
                EXPECT_EQ(marked, want) << value;
                EXPECT_EQ(turns, wantTurns) << value;
            }
            EXPECT_EQ(gf_GetVarText(text)->GetCurString(), "0003");
            EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"0001 to 0002"});
            if (HasFailure())
                return;
        }
}

// A ring on a job another program marks (its file locked, its note beside the job) marks
// nothing and says so; once that program is gone and the file changed on disk, the ring asks
// first: Cancel marks nothing, OK marks the document as held and asks no more.
TEST_F(RingValuesTest, ARingOnAJobAnotherProgramMarksOrChangedAsksFirst)
{
    AddSerial(false);
    const QString job = workDir.filePath(QStringLiteral("job.tlx"));
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    gf_SetCurFileName(job);
    QProcess other;
    other.start(QStringLiteral("bash"), {QStringLiteral("-c"), LockedBy, job});
    ASSERT_TRUE(other.waitForStarted());
    while (!OtherProgramLock(other.processId()).contains("\nsleep\n") && other.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_TRUE(CJobLock::IsHeldElsewhere(job));
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("job.tlx.lock"), OtherProgramLock(other.processId())));
    ui.boxes.clear();
    EXPECT_TRUE(Ring().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith(job + QStringLiteral(" is being marked by another program (process ")))
        << ui.boxes[0].text.toStdString();
    other.kill();
    other.waitForFinished();

    ASSERT_TRUE(workDir.writeFile(QStringLiteral("job.tlx"), workDir.readFile(QStringLiteral("job.tlx")) + "x"));
    for (const int answer : {IDCANCEL, IDOK}) {
        ui.boxes.clear();
        ui.answers = {answer};
        EXPECT_EQ(Ring().empty(), answer == IDCANCEL);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.startsWith(job + QStringLiteral(" was changed on disk"))) << ui.boxes[0].text.toStdString();
    }
    ui.boxes.clear();
    EXPECT_FALSE(Ring().empty());
    EXPECT_TRUE(ui.boxes.empty());
    gf_SetCurFileName(QString());
}

} // namespace

// A ring killed mid-letters, the job opened again with every object picked (as File Open leaves
// it) and "Mark Selected" ticked: the value cut short is named, and Mark marks the next value,
// never "No data available", whether the settle came on opening or at Mark.
TEST_F(RingValuesTest, AfterASettledKillTheSelectedRingMarksTheNextValue)
{
    sim->SetListCapacity(0);
    CFolderAtDeath folder;
    int n = 0;
    for (bool elements : {false, true})
        for (bool atOpen : {true, false}) {
            SCOPED_TRACE(std::string(elements ? "elements" : "plain") + (atOpen ? ", settled on opening" : ", settled at Mark"));
            // A job of its own, no copy of the one before (which marked its next value and was
            // never saved): another file with another comment.
            const QString doc = workDir.filePath(QStringLiteral("job%1.tlx").arg(++n));
            NewCase(1);
            CEntSuperText* text = AddSerial(elements, false, QStringLiteral("1001"));
            const Strokes next = RingOf(*text, "1002");
            ExportChecked(text);
            QFile::remove(exportFile);
            dev->m_cfg.nSaveEachPart = 0;
            gf_SetCurFileName(doc);
            ASSERT_EQ(SaveTlxFile(doc, QString(), QString(), doc, 0), TLXF_OK);
            ring->m_nPart = 0;
            ring->m_nTotalPart = 1;
            ring->BuildLetterList(0);
            int pumps = 0;
            bool dead = false;
            step = [&] {
                if (dead || ++pumps != 3)
                    return;
                dead = true;
                EXPECT_TRUE(folder.Take(workDir.path()));
                RunBoardOn(*sim, 0);
                sim->Unplug();
            };
            ring->OnMark();
            step = nullptr;
            ASSERT_TRUE(dead);
            ASSERT_TRUE(folder.PutBack());
            QStringList told;
            const Strokes marked = MarkInNewHost(doc, atOpen, true, told);
            const std::string context = "told: " + told.join(" | ").toStdString();
            EXPECT_TRUE(told.join(' ').contains(QStringLiteral("1001"))) << context;
            EXPECT_FALSE(told.join(' ').contains(QStringLiteral("No data available"))) << context;
            EXPECT_EQ(marked, next) << context;
            if (HasFailure())
                break;
        }
    gf_SetCurFileName(QString());
}

// A ring run of a job changed and not saved (A moved, a fixed text ahead deleted, A and B
// swapped in the list, a hidden copy of A put first, A's export file or increment changed) or
// whose file goes elsewhere after the death (copied, renamed, moved with its record), in a
// read-only folder, or killed twice: the host dies in the ring after the first, second or third
// ring whole, and the document opened again as the program opens it gives the job back as the
// ring ran it, unsaved, picked as opening leaves it, and the next ring is marked (also with
// "Mark Selected" ticked). Read ring by ring from the board's marks:
// no value twice, none passed over untold, each listed once; the record goes only when a save
// holds its values, with "Save after each part" off and on.
TEST_F(RingValuesTest, TheJobComesBackAsTheRingRanItWhateverWasChanged)
{
    enum Change { NONE, MOVED, DELETED, REORDERED, COPY_FIRST, EXPORT_CHANGED, SERIES_CHANGED, COPIED, RENAMED,
                  FOLDER_MOVED, READ_ONLY, TWO_KILLS };
    const struct { const char* name; Change change; } changes[] = {
        {"nothing changed", NONE},
        {"A moved, not saved", MOVED},
        {"a fixed text ahead deleted, not saved", DELETED},
        {"A and B swapped in the list, not saved", REORDERED},
        {"a hidden copy of A at 50 put first, not saved", COPY_FIRST},
        {"A's export file changed, not saved", EXPORT_CHANGED},
        {"A's increment changed, not saved", SERIES_CHANGED},
        {"the file copied", COPIED},
        {"the file renamed", RENAMED},
        {"moved with its record", FOLDER_MOVED},
        {"in a read-only folder", READ_ONLY},
        {"killed twice", TWO_KILLS},
    };
    constexpr int VALUES = 12;
    const QString docs = workDir.filePath(QStringLiteral("docs")), job = docs + QStringLiteral("/job.tlx");
    const QString state = workDir.filePath(QStringLiteral("state"));
    CRunRecord::SetStateFolder(state);
    sim->SetListCapacity(0);
    CFolderAtDeath folder;
    int row = 0;
    for (const auto& c : changes)
        for (int parts = 1; parts <= 3 && !HasFailure(); ++parts, ++row) {
            const bool saveEach = row % 2 != 0, midLetter = row % 3 != 0, selected = row % 4 < 2;
            // A text with a serial element, or A alone in a group (its place two deep), where the
            // change is not one of a plain text's fields at the top.
            const bool plainFields = c.change == COPY_FIRST || c.change == EXPORT_CHANGED || c.change == SERIES_CHANGED;
            const bool elements = row % 2 == 0 && !plainFields, grouped = row % 3 == 1 && !plainFields;
            const std::string where = std::string(c.name) + (elements ? ", elements" : "")
                                      + (grouped ? ", A in a group" : "") + (saveEach ? ", saved after each ring" : "")
                                      + ", dies after ring " + std::to_string(parts)
                                      + (midLetter ? " while a letter is marked" : " at the next ring's first pump")
                                      + (selected ? ", \"Mark Selected\" after it" : "");
            SCOPED_TRACE(where);
            NewCase(1 + row % 4);
            ring->m_bSelectedOnly = 0;
            gf_ForgetLeftRuns(fennix.get());
            gf_SetCurFileName(QString());
            for (const char* dir : {"docs", "moved", "copies", "state"})
                QDir(workDir.filePath(QString::fromLatin1(dir))).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(docs));
            const QString exported = workDir.filePath(c.change == EXPORT_CHANGED ? "marked2.txt" : "marked.txt");
            QFile::remove(exportFile);
            QFile::remove(exported);
            dev->m_cfg.nSaveEachPart = saveEach;

            // "T" fixed, then the serials "A" (exported, checked) and "B" above it, saved.
            CEntSuperText* a = AddSerial(elements, grouped, QStringLiteral("1001"));
            CEntity* aTop = grouped ? a->GetParent() : a;
            a->SetName(QStringLiteral("A"));
            ExportChecked(a);
            std::unique_ptr<CEntSuperText> fixed = FixedTextCopy(*a, QStringLiteral("TEXT"));
            fixed->SetName(QStringLiteral("T"));
            fixed->Transform(CMatrix2d().Move(0.0, 24.0));
            fixed->UpdateBox(UPDATEBOX_TREE);
            CEntity* t = fixed.release();
            ASSERT_TRUE(t->InsertToChildHead(fennix.get()));
            CEntSuperText* b = AddSerial(elements, false, QStringLiteral("5001"));
            b->SetName(QStringLiteral("B"));
            b->Transform(CMatrix2d().Move(0.0, 12.0));
            b->UpdateBox(UPDATEBOX_TREE);
            fennix->UpdataBoundBox(0);
            ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
            int inc = 1;
            if (c.change == MOVED)
                a->Transform(CMatrix2d().Move(0.0, -6.0));
            if (c.change == DELETED) {
                t->Remove();
                delete t;
            }
            if (c.change == REORDERED) {
                aTop->Remove();
                ASSERT_TRUE(aTop->InsertToChildTail(fennix.get()));
            }
            if (c.change == COPY_FIRST) {
                std::unique_ptr<CEntity> copy(a->GetTreeCopy());
                auto* hidden = static_cast<CEntText*>(copy.get());
                hidden->SetName(QStringLiteral("C"));
                hidden->m_strSnCur = QStringLiteral("50");
                hidden->UpdateValue();
                hidden->Hide(1);
                ASSERT_TRUE(copy.release()->InsertToChildHead(fennix.get()));
            }
            if (c.change == EXPORT_CHANGED)
                static_cast<CEntText*>(a)->m_strExportFile = exported;
            if (c.change == SERIES_CHANGED)
                static_cast<CEntText*>(a)->m_nSnIncrement = inc = 3;
            a->UpdateBox(UPDATEBOX_UP);
            aTop->UpdateBox(UPDATEBOX_TREE);
            fennix->UpdataBoundBox(0);
            fennix->SetModifyFlag(c.change >= MOVED && c.change <= SERIES_CHANGED ? 1 : 0);

            // Each ring as the job as it ran marks it, and where its objects stand.
            auto value = [inc](int k) { return QString::number(1001 + k * inc); };
            std::vector<Strokes> rings;
            ring->m_nTotalPart = 1;
            for (int k = 0; k < VALUES; ++k)
                rings.push_back(RingOfFixed([&](const CEntSuperText& s) {
                    return s.GetName() == QLatin1String("A")   ? value(k)
                           : s.GetName() == QLatin1String("B") ? QString::number(5001 + k)
                                                               : s.m_strText;
                }));
            auto standing = [this] {
                QStringList out;
                for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                    out << QStringLiteral("%1@%2,%3").arg(e->GetName()).arg(e->GetBox().x1, 0, 'f', 3).arg(e->GetBox().y1, 0, 'f', 3);
                return out;
            };
            const QStringList ran = standing();
            gf_SetCurFileName(job);
            std::optional<CReadOnlyFolder> readOnly;
            if (c.change == READ_ONLY)
                readOnly.emplace(docs);

            // Over every run: the rings marked whole, those the host had seen, the values named.
            std::multiset<int> whole;
            std::set<int> seen, named;
            QStringList told;
            static const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
            auto runAndDie = [&](int after, int from) {
                ring->m_nPart = 0;
                ring->m_nTotalPart = 4;
                ring->BuildLetterList(0);
                sim->ClearTrace();
                ui.boxes.clear();
                bool dead = false;
                Strokes marked;
                step = [&] {
                    if (dead || ring->m_nPart != after || (midLetter && !sim->IsRunning()))
                        return;
                    dead = true;
                    EXPECT_TRUE(folder.Take(workDir.path()));
                    RunBoardOn(*sim, 0);
                    marked = MarkedStrokes();
                    sim->Unplug();
                };
                ring->OnMark();
                step = nullptr;
                EXPECT_TRUE(dead);
                EXPECT_TRUE(folder.PutBack());
                const Rings r = ReadRings(rings, marked, from);
                EXPECT_FALSE(r.unread) << "run from " << from;
                for (size_t i = 0; i < r.whole.size(); ++i) {
                    whole.insert(r.whole[i]);
                    if (int(i) < after)
                        seen.insert(r.whole[i]);
                }
            };
            // A fresh host opens the file (or its copy, renamed or moved) as the program does.
            QString opened = job;
            auto reopen = [&] {
                sim->Replug();
                ui.boxes.clear();
                undo.Destory();
                ring = std::make_unique<CRingMark>(dev, &ui, &param);
                ring->m_bSelectedOnly = selected;
                ui.ring = ring.get();
                gf_SetFennix(nullptr);
                fennix = std::make_unique<CFennix>();
                OpenPicked(*fennix, opened);
                gf_SetCurFileName(opened);
                fennix->SetModifyFlag(0);
                const QString note = gf_SettleLeftRun(fennix.get(), opened);
                told << note;
                for (const auto& m : number.globalMatch(note))
                    for (int k = 0; k < VALUES; ++k)
                        if (m.captured() == value(k))
                            named.insert(k);
                EXPECT_NE(fennix->GetModifyFlag(), 0) << "the job back is not saved yet";
                EXPECT_GT(fennix->GetPickCount(), 0) << "picked as opening leaves it";
                EXPECT_EQ(standing(), ran) << "the job comes back as it ran";
                EXPECT_FALSE(note.contains(QStringLiteral("not in this document"))) << note.toStdString();
            };
            runAndDie(parts, 0);
            if (c.change == COPIED) {
                ASSERT_TRUE(QDir().mkpath(workDir.filePath("copies")));
                opened = workDir.filePath("copies/job.tlx");
                ASSERT_TRUE(QFile::copy(job, opened));
            }
            if (c.change == RENAMED) {
                opened = docs + QStringLiteral("/renamed.tlx");
                ASSERT_TRUE(QFile::rename(job, opened));
            }
            if (c.change == FOLDER_MOVED) {
                ASSERT_TRUE(QDir().rename(docs, workDir.filePath("moved")));
                opened = workDir.filePath("moved/job.tlx");
            }
            ASSERT_NO_FATAL_FAILURE(reopen());
            if (c.change == TWO_KILLS) {
                const int from = std::max(*whole.rbegin(), named.empty() ? 0 : *named.rbegin()) + 1;
                runAndDie(parts - 1, from);
                ASSERT_NO_FATAL_FAILURE(reopen());
            }
            if (c.change == COPY_FIRST)
                EXPECT_EQ(static_cast<CEntText*>(fennix->GetChildHead())->m_strSnCur, QStringLiteral("50"));
            if (c.change == EXPORT_CHANGED || c.change == SERIES_CHANGED)
                for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                    if (e->GetName() == QLatin1String("A")) {
                        EXPECT_EQ(static_cast<CEntText*>(e)->m_strExportFile, exported);
                        EXPECT_EQ(static_cast<CEntText*>(e)->m_nSnIncrement, inc);
                    }

            // The next ring; with saves off, a fresh start without a save gives the job back as
            // that orderly ring left it, and the ring after it marks on.
            std::string context;
            const int last = std::max(*whole.rbegin(), named.empty() ? -1 : *named.rbegin());
            const int rounds = saveEach ? 1 : 2;
            for (int round = 0; round < rounds; ++round) {
                if (round)
                    ASSERT_NO_FATAL_FAILURE(reopen());
                ring->m_nPart = 0;
                ring->m_nTotalPart = 1;
                ring->BuildLetterList(0);
                sim->ClearTrace();
                ui.boxes.clear();
                ring->OnMark();
                told << ui.BoxTexts();
                const Rings after = ReadRings(rings, MarkedStrokes());
                context = "told: " + told.join(" | ").toStdString();
                ASSERT_EQ(after.whole.size(), 1u) << context;
                EXPECT_FALSE(after.unread || after.cut >= 0) << context;
                EXPECT_EQ(value(after.whole[0]), value(last + 1 + round)) << context << ": the ring after the job marks on";
                whole.insert(after.whole[0]);
            }
            for (int k : seen)
                EXPECT_FALSE(named.count(k)) << context << ": " << value(k).toStdString() << " known marked, named";
            for (int k = 0; k <= last + rounds; ++k) {
                EXPECT_LE(whole.count(k), 1u) << context << ": " << value(k).toStdString() << " twice";
                EXPECT_TRUE(whole.count(k) || named.count(k)) << context << ": " << value(k).toStdString() << " passed over untold";
            }
            // Each value used is listed once in A's export file.
            QStringList listed, want;
            for (const QString& l : QString::fromUtf8(workDir.readFile(QFileInfo(exported).fileName())).split('\n'))
                if (!l.isEmpty() && !l.startsWith('&'))
                    listed << l;
            for (int k = 0; k <= last + rounds; ++k)
                want << value(k);
            listed.sort();
            want.sort();
            EXPECT_EQ(listed, want) << context;

            // The record goes only when a save of the job, read back, holds its values.
            auto records = [&] {
                QStringList out;
                for (const QString& dir : {docs, workDir.filePath("moved"), workDir.filePath("copies"), state})
                    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.run")}, QDir::Files))
                        out << name;
                return out;
            };
            // A copy takes the job back, but job.tlx holds its old values still: only its own save
            // ends its record.
            const QStringList ownKept = c.change == COPIED ? QStringList{QStringLiteral("job.tlx.run")} : QStringList();
            if (saveEach && c.change != READ_ONLY)
                EXPECT_EQ(records(), ownKept) << "the ring's save holds every value";
            else
                EXPECT_FALSE(records().isEmpty()) << "a job not saved keeps its record";
            if (c.change == READ_ONLY)
                EXPECT_FALSE(QDir(state).entryList({QStringLiteral("*.run")}, QDir::Files).isEmpty())
                    << "the program's folder keeps the record the job's folder cannot take";
            readOnly.reset();
            ASSERT_EQ(SaveTlxFile(opened, QString(), QString(), QString(), 0), TLXF_OK);
            gf_LeftRunsSaved(fennix.get(), opened);
            EXPECT_EQ(records(), ownKept);
        }
    CRunRecord::SetStateFolder(QString());
    gf_SetCurFileName(QString());
}
