// Variable texts on the ring: every ring marks its text's next value, the document keeps what was
// used, and a ring cut short gives its value back.

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/text/FontMgr.h"
#include "plugins/halotype/RingKeys.h"
#include "tests/plugins/halotype/RingFixture.h"
#include "tests/plugins/halotype/SerialText.h"
#include "tests/support/FixedText.h"

#include <QFile>
#include <QKeyEvent>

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
    // A serial text from "0001": a plain text, or a text with a serial element; grouped: alone
    // in a group.
    CEntSuperText* AddSerial(bool elements, bool grouped = false)
    {
        CEntSuperText* t = NewSerialText(elements, QStringLiteral("0001"));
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
    // The strokes one Mark sends to the board.
    Strokes Ring()
    {
        ring->BuildLetterList(0);
        sim->ClearTrace();
        ring->OnMark();
        Strokes s;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            s.emplace_back(r.m_dX, r.m_dY);
        return s;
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

} // namespace
