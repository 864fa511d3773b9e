#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/ObjectPropertyBar.h"
#include "app/DlgOpenFile.h"
#include "app/MyDocManager.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "commands/CmdArray.h"
#include "marking/DlgMarkRun.h"
#include "marking/MarkBar.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/VarText.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "properties/DlgEntProp.h"
#include "properties/PosSizeFields.h"
#include "tests/support/AppTest.h"
#include "tests/support/BarcodeSerial.h"
#include "tests/support/FixedText.h"
#include "tests/support/SimBoards.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <set>

namespace {

enum { ID_EDIT_UNDO = 57643, ID_EDIT_REDO = 57644, ID_APP_EXIT = 57665 };

using Strokes = std::vector<SimStroke>;

// The whole program on an instant simulated board, texts in DejaVu Sans of the work folder.
class RunUndoTest : public AppTest
{
public:
    void SetUp() override
    {
        AppTest::SetUp();
        KeepRuntimeInWorkDir();
        ASSERT_TRUE(workDir.writeFile("ZelSim.ini", "[SIMBOARD]\nBOARDCOUNT=1\nTIMERATE=0\n"));
        app = StartWithBoard();
        ASSERT_NE(app, nullptr);
        frame = app->GetMainFrame();
        bar = frame->GetMarkBar();
        dev = bar->GetZelDev();
        sim = dev->GetSimBoard();
        dm = gf_GetFennix();
        fontId = gf_GetFontMgr()->GetFontID(QStringLiteral("DejaVu Sans"));
        ASSERT_GE(fontId, 0);
        dev->m_cfg.nOnePartPerStart = 1;
    }

    // A text with one serial element from start, added as one step and picked.
    CEntSuperText* AddElementText(const char* start, double x = 0.0)
    {
        auto* t = new CEntSuperText;
        t->m_font.m_nFontID = fontId;
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        t->m_bVarElements = 1;
        auto sn = std::make_unique<CTextElementSerialNo>();
        sn->m_strStart = sn->m_strCur = QString::fromLatin1(start);
        t->m_elements.push_back(std::move(sn));
        t->RebuildAllStrCurve();
        t->Transform(CMatrix2d().Move(x, 0.0));
        t->UpdateBox(UPDATEBOX_TREE);
        AddPicked(t);
        dm->UpdataBoundBox(0);
        return t;
    }
    // A plain serial text (or a Code 128 barcode of it) from start, added as one step and picked.
    CEntText* AddSerialText(const char* prefix, const char* start, bool barcode = false)
    {
        auto* t = new CEntText;
        t->m_font.m_nFontID = fontId;
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        t->m_bVarText = 1;
        t->m_nVarKind = VARTEXT_SERIAL;
        if (barcode)
            MakeCode128Serial(*t, gf_GetFontMgr()->GetFontID(QStringLiteral("Code 128B")));
        t->m_strSnPrefix = QString::fromLatin1(prefix);
        t->m_strSnStart = t->m_strSnCur = QString::fromLatin1(start);
        t->UpdateValue();
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
        AddPicked(t);
        dm->UpdataBoundBox(0);
        return t;
    }
    void AddSquare()
    {
        const Pt2d pts[5] = {Pt2d(0, -4), Pt2d(9, -4), Pt2d(9, -1), Pt2d(3, -1), Pt2d(0, -4)};
        AddPicked(new CEntCurve2d(pts, 5));
    }
    std::vector<CEntity*> Top() const
    {
        std::vector<CEntity*> out;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            out.push_back(e);
        return out;
    }
    void PickAll()
    {
        dm->BeginPick();
        dm->ResetPickParam();
        for (CEntity* e : Top())
            dm->PickEntity(e, 1);
        dm->EndPick();
    }
    CDlgEntProp* Panel() const
    {
        return dynamic_cast<CDlgEntProp*>(frame->GetObjectPropertyBar()->GetPanel());
    }
    // The operator types a new X on the object property bar and applies it.
    void ApplyX(double x)
    {
        CDlgEntProp* panel = Panel();
        ASSERT_NE(panel, nullptr);
        panel->SetDlgItemText(CPosSizeFields::IDC_X, QString::number(x));
        panel->PressButton(CDlgEntProp::IDC_APPLY);
    }
    // The values the texts show now, each text's, in the order of the document.
    QStringList Shown() const
    {
        QStringList out;
        for (CEntity* e : Top())
            if (const CVarText* v = gf_GetVarText(e))
                out << v->GetCurString();
        return out;
    }
    // The strokes of every text of the document marked as fixed copies of what they show now:
    // what the next part must mark.
    Strokes ShownStrokes()
    {
        Strokes out;
        for (CEntity* e : Top()) {
            std::unique_ptr<CEntity> copy;
            if (dynamic_cast<const CEntSuperText*>(e))
                copy = FixedTextCopy(*e, gf_GetVarText(e)->GetCurString());
            else
                copy.reset(e->GetTreeCopy());
            if (!copy)
                continue;
            copy->UpdateBox(UPDATEBOX_TREE);
            sim->ClearTrace();
            EXPECT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
            EXPECT_EQ(dev->MarkEntArray(copy.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0) << e->GetType() << " " << copy->GetArrayBox().x1 << " " << copy->GetArrayBox().y1;
            EXPECT_EQ(dev->WaitForMarkFinish(), 0);
            const Strokes one = Marked();
            out.insert(out.end(), one.begin(), one.end());
        }
        sim->ClearTrace();
        std::sort(out.begin(), out.end());
        return out;
    }
    Strokes Marked() const
    {
        double x = 0.0, y = 0.0;
        const std::vector<SimTraceRec> trace = sim->GetTrace();
        Strokes s = TraceStrokes(trace, 0, trace.size(), x, y);
        std::sort(s.begin(), s.end());
        return s;
    }
    // One part marked from the mark bar (F2): the trace must hold exactly what the texts showed
    // before it, none of those values marked before. True when the part marked any value.
    bool MarkOnePart()
    {
        const QStringList values = Shown();
        const Strokes expected = ShownStrokes();
        for (const QString& v : values) {
            EXPECT_FALSE(used.count(v)) << v.toStdString() << " marked a second time";
            used.insert(v);
        }
        // One part whatever the kind of run.
        bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
        bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "1");
        ExpectModal<CDlgMarkRun>([](CDlgMarkRun& d) {
            d.KillTimer(CDlgMarkRun::RUN_TIMER);
            d.OnTimer(CDlgMarkRun::RUN_TIMER);
        });
        bar->OnMark();
        QCoreApplication::processEvents();
        EXPECT_EQ(Marked(), expected) << "the part marked " << values.join(' ').toStdString();
        if (values.isEmpty())
            return false;
        EXPECT_NE(Shown(), values) << "the texts step on after the part";
        return true;
    }
    void Edit(int id)
    {
        frame->GetMenuRouter()->Execute(id);
        QCoreApplication::processEvents();
    }
    bool CanUndo() const { return gf_GetUndoMgr()->CanUndo(); }
    bool CanRedo() const { return gf_GetUndoMgr()->CanRedo(); }
    // What a step may change, top-level object by object: kind, place, size, pen and the value
    // shown.
    QStringList State() const
    {
        QStringList out;
        for (CEntity* e : Top()) {
            const Box2d b = e->GetArrayBox();
            const CVarText* v = gf_GetVarText(e);
            out << QStringLiteral("%1 %2 %3 %4 %5 pen %6 %7")
                       .arg(e->GetType())
                       .arg(b.x1, 0, 'f', 3)
                       .arg(b.y1, 0, 'f', 3)
                       .arg(b.x2, 0, 'f', 3)
                       .arg(b.y2, 0, 'f', 3)
                       .arg(e->GetPen())
                       .arg(v ? v->GetCurString() : QString());
        }
        return out;
    }
    // How the bar marks: one part per start, counted by the board, fly by input or by encoder.
    enum RunKind { RUN_ONE, RUN_COUNTED, RUN_FLY_INPUT, RUN_FLY_ENCODER, RUN_KINDS };
    static const char* RunName(int kind)
    {
        static const char* const names[] = {"one part", "counted", "fly by input", "encoder fly"};
        return names[kind];
    }
    void UseRunKind(int kind)
    {
        ZelCfg& zc = dev->m_cfg;
        zc.nFly = kind == RUN_FLY_INPUT || kind == RUN_FLY_ENCODER ? 1 : 0;
        zc.nFlyNoWait = 1;
        zc.nEncoderFly = kind == RUN_FLY_ENCODER ? 1 : 0;
        zc.dEncoderScale = 1.0;
        zc.nFlyLevel = 1;
        sim->SetEncoderSpeed(1e6);
        sim->SetInput(0, 1);
        const bool counted = kind == RUN_COUNTED;
        if ((bar->GetCheck(CMarkBar::IDC_CONTINUOUS) == BST_CHECKED) != counted)
            bar->ToggleCheck(CMarkBar::IDC_CONTINUOUS);
        zc.nOnePartPerStart = 1;
    }
    void NewDocument()
    {
        dm->DestoryAll();
        used.clear();
    }

    CTolvexApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CMarkBar* bar = nullptr;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    CFennix* dm = nullptr;
    int fontId = -1;
    std::set<QString> used;
};

// Text with a serial element 0001, Modify > Array 2 x 1, both picked and moved on the object
// property bar, marked, then Edit > Undo: the program goes on, and the next part marks values of
// its own.
TEST_F(RunUndoTest, UndoOfAMoveAfterMarkingAnArrayOfElementTextsKeepsTheProgramAndTheValues)
{
    AddElementText("0001");
    ArraySettings grid;
    grid.nCountX = 2;
    grid.nCountY = 1;
    grid.fDistX = 10.0f;
    grid.nDistMode = ArraySettings::DIST_OFFSET;
    ASSERT_EQ(CCmdArray::ArrayPicked(dm, grid), 1);
    PickAll();
    ApplyX(30.0);
    ASSERT_EQ(Top().size(), 2u);
    EXPECT_EQ(Shown(), (QStringList{"0001", "0002"}));
    MarkOnePart();
    Edit(ID_EDIT_UNDO);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), (QStringList{"0003", "0004"}));
    MarkOnePart();
    Edit(ID_EDIT_REDO);
    MarkOnePart();
}

// What the operator marks, and the steps that can come before or after a run.
struct TextCase
{
    const char* name;
    void (*add)(RunUndoTest&);
};
struct StepCase
{
    const char* name;
    void (*take)(RunUndoTest&);
};

class RunUndoTableTest : public RunUndoTest
{
public:
    static void ArrayPick(RunUndoTest& t, int x, int y)
    {
        ArraySettings grid;
        grid.nCountX = x;
        grid.nCountY = y;
        grid.fDistX = 12.0f;
        grid.fDistY = 5.0f;
        grid.nDistMode = ArraySettings::DIST_OFFSET;
        ASSERT_GT(CCmdArray::ArrayPicked(t.dm, grid), 0);
    }
    static const std::vector<TextCase>& Texts()
    {
        static const std::vector<TextCase> cases = {
            {"a text with a serial element", [](RunUndoTest& t) { t.AddElementText("0001"); }},
            {"texts with a serial element arrayed 2 x 1",
             [](RunUndoTest& t) {
                 t.AddElementText("0001");
                 ArrayPick(t, 2, 1);
             }},
            {"a plain serial text", [](RunUndoTest& t) { t.AddSerialText("SN-", "1135"); }},
            {"plain serial texts arrayed 2 x 2",
             [](RunUndoTest& t) {
                 t.AddSerialText("SN-", "1");
                 ArrayPick(t, 2, 2);
             }},
            {"a barcode with a serial", [](RunUndoTest& t) { t.AddSerialText("", "5133", true); }},
        };
        return cases;
    }
    static const std::vector<StepCase>& Steps()
    {
        static const std::vector<StepCase> cases = {
            {"move of the whole pick on the property bar",
             [](RunUndoTest& t) {
                 t.PickAll();
                 t.ApplyX(t.dm->GetPickBox().x1 + 7.0);
             }},
            {"move of one object on the property bar",
             [](RunUndoTest& t) {
                 t.dm->BeginPick();
                 t.dm->ResetPickParam();
                 t.dm->PickEntity(t.Top().back(), 1);
                 t.dm->EndPick();
                 t.ApplyX(t.dm->GetPickBox().x1 - 4.0);
             }},
            {"a new pen",
             [](RunUndoTest& t) {
                 t.dm->BeginUndo("Modify");
                 for (CEntity* e : t.Top()) {
                     e->UD_Modify(1);
                     e->SetPen(1);
                 }
                 t.dm->EndUndo();
             }},
            {"a text edited on its page",
             [](RunUndoTest& t) {
                 CEntity* text = t.Top().back();
                 t.dm->BeginUndo("Modify");
                 std::unique_ptr<CEntity> copy(text->GetTreeCopy());
                 if (auto* s = dynamic_cast<CEntSuperText*>(copy.get())) {
                     s->m_font.m_dHeight *= 1.5;
                     s->RebuildAllStrCurve(0, 0);
                 } else if (auto* p = dynamic_cast<CEntText*>(copy.get())) {
                     p->m_font.m_dHeight *= 1.5;
                     p->RebuildAllStrCurve();
                 }
                 // A barcode keeps its height: its place changes.
                 copy->Transform(CMatrix2d().Move(0.0, 1.0));
                 copy->UpdateBox(UPDATEBOX_TREE);
                 if (text->UD_Replace(copy.get()))
                     copy.release();
                 t.dm->EndUndo();
                 t.dm->UpdataBoundBox(0);
             }},
            {"delete",
             [](RunUndoTest& t) {
                 t.dm->BeginUndo("Delete");
                 t.Top().back()->UD_Delete();
                 t.dm->EndUndo();
                 t.dm->UpdataBoundBox(0);
             }},
        };
        return cases;
    }
    // Every text kind, step kind and run kind (the run kinds taking turns), in the order given.
    void ForEachCase(const std::function<void()>& scenario)
    {
        int n = 0;
        for (const TextCase& text : Texts())
            for (const StepCase& step : Steps()) {
                const int kind = n % RUN_KINDS;
                // The board runs 1 to 4 commands between two looks, on its shortest list or a long one.
                const int chunk = n / RUN_KINDS % 4 + 1;
                const int capacity = n++ % 3 ? 16 : 0;
                SCOPED_TRACE(std::string(text.name) + ", " + step.name + ", " + RunName(kind) + ", chunk "
                             + std::to_string(chunk) + ", list " + std::to_string(capacity));
                NewDocument();
                UseRunKind(kind);
                sim->SetChunk(chunk);
                sim->SetListCapacity(capacity);
                AddSquare();
                text.add(*this);
                m_step = step.take;
                scenario();
                if (HasFailure())
                    return;
            }
    }
    void TakeStep() { m_step(*this); }

private:
    void (*m_step)(RunUndoTest&) = nullptr;
};

// A step taken before a run is gone with the run: nothing to undo or redo gives a value back.
TEST_F(RunUndoTableTest, AStepBeforeARunIsNotUndoneOverIt)
{
    ForEachCase([this] {
        TakeStep();
        // A run that used no value (the text deleted) changes nothing a step holds.
        const bool usedValues = MarkOnePart();
        EXPECT_EQ(CanUndo(), !usedValues);
        EXPECT_FALSE(CanRedo());
        Edit(ID_EDIT_UNDO);
        Edit(ID_EDIT_REDO);
        MarkOnePart();
    });
}

// A step taken after a run undoes and redoes what it changed, with the values the run left.
TEST_F(RunUndoTableTest, AStepAfterARunUndoesAndRedoesWithTheRunsValues)
{
    ForEachCase([this] {
        MarkOnePart();
        const QStringList before = State();
        TakeStep();
        const QStringList after = State();
        ASSERT_NE(after, before);
        Edit(ID_EDIT_UNDO);
        EXPECT_EQ(State(), before);
        Edit(ID_EDIT_REDO);
        EXPECT_EQ(State(), after);
        Edit(ID_EDIT_UNDO);
        MarkOnePart();
        EXPECT_FALSE(CanRedo());
    });
}

// A step undone before a run is not redone over it.
TEST_F(RunUndoTableTest, AStepUndoneBeforeARunIsNotRedoneOverIt)
{
    ForEachCase([this] {
        TakeStep();
        Edit(ID_EDIT_UNDO);
        ASSERT_TRUE(CanRedo());
        MarkOnePart();
        EXPECT_FALSE(CanRedo());
        Edit(ID_EDIT_REDO);
        MarkOnePart();
    });
}

// A 3 x 4 array of a bracket and its "SN-" serial text, moved, marked part by part for 12 parts,
// then Edit > Undo: the program goes on and the next parts mark values of their own.
TEST_F(RunUndoTest, UndoAfterTwelvePartsOfAMovedArrayOfBracketsWithSerials)
{
    AddSquare();
    AddSerialText("SN-", "1001");
    PickAll();
    RunUndoTableTest::ArrayPick(*this, 3, 4);
    PickAll();
    ApplyX(-20.0);
    for (int part = 0; part < 12; ++part)
        MarkOnePart();
    Edit(ID_EDIT_UNDO);
    MarkOnePart();
}

// The board lost in the middle of a part: the texts took their values, so the steps before the run
// go with it although the board is gone.
TEST_F(RunUndoTest, UndoAfterARunThatLostTheBoardKeepsTheProgram)
{
    AddElementText("0001");
    RunUndoTableTest::ArrayPick(*this, 2, 1);
    PickAll();
    ApplyX(5.0);
    ASSERT_TRUE(CanUndo());
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "1");
    sim->SetChunk(1);
    int pumps = 0;
    bool running = false;
    dev->SetPump([&] {
        if (running && ++pumps == 3)
            sim->Unplug();
        QCoreApplication::processEvents();
    });
    ExpectModal<CDlgMarkRun>([&](CDlgMarkRun& d) {
        d.KillTimer(CDlgMarkRun::RUN_TIMER);
        running = true;
        d.OnTimer(CDlgMarkRun::RUN_TIMER);
        running = false;
    });
    bar->OnMark();
    QCoreApplication::processEvents();
    dev->SetPump([] { QCoreApplication::processEvents(); });
    EXPECT_EQ(gf_GetZelDev(), nullptr);
    EXPECT_NE(Shown(), (QStringList{"0001", "0002"}));
    EXPECT_FALSE(CanUndo());
    Edit(ID_EDIT_UNDO);
    EXPECT_EQ(Top().size(), 2u);
    sim->Replug();
    QCoreApplication::processEvents();
}

// Marked SN1135/5133 and SN1136/5134, then the document closed without saving through the
// recent list, File New, File Open and Exit: the save question names each text (by its name, or
// its kind and place) with the values used, and that the saved document marks them again. After
// a save only later values are named; a document no run used since its save is asked about as
// before.
TEST_F(RunUndoTest, ClosingWithoutSavingNamesTheValuesRunsUsedSinceTheSave)
{
    enum Way { RECENT, NEW, OPEN, EXIT };
    const QString path = workDir.filePath("ser.tlx");
    const QString other = workDir.filePath("other.tlx");
    CTolvexDoc* doc = frame->GetDocument();
    CMyDocManager* mgr = app->GetDocManager();
    AddSquare();
    ASSERT_TRUE(doc->DoSave(other));
    AddSerialText("SN", "1135")->SetName(QStringLiteral("Serial"));
    AddSerialText("", "5133", true);
    ASSERT_TRUE(doc->DoSave(path));
    const QByteArray saved = workDir.readFile("ser.tlx");
    const QString question = QStringLiteral("Save change to file  ") + path;
    const QString note = QStringLiteral("\n\nMarking runs since the last save used the values:\n%1\n"
                                        "If you do not save, the saved document will mark them again.");
    // The records of the runs before would give the job back as they left it on opening, and
    // their notes would take the file written anew for an earlier version of the job: this is
    // about the question alone.
    auto forgetRuns = [this] {
        for (const QFileInfo& f : QDir(workDir.path()).entryInfoList({QStringLiteral("*.run")}, QDir::Files))
            QFile::remove(f.filePath());
        QDir(workDir.filePath("user-state/runs/ended")).removeRecursively();
        QDir(workDir.filePath(".tlxused")).removeRecursively();
    };
    for (const Way way : {RECENT, NEW, OPEN, EXIT}) {
        SCOPED_TRACE(way);
        used.clear();
        if (way != RECENT) {
            forgetRuns();
            ASSERT_TRUE(workDir.writeFile("ser.tlx", saved));
            ASSERT_NE(mgr->OpenDocumentFile(path), nullptr);
        }
        ASSERT_EQ(Shown(), (QStringList{"SN1135", "5133"}));
        MarkOnePart();
        MarkOnePart();
        AnswerBoxes({IDNO});
        switch (way) {
        case RECENT: frame->GetMenuRouter()->Execute(CMainFrame::ID_FILE_MRU_FIRST + 1); break;
        case NEW: EXPECT_TRUE(mgr->OnFileNew()); break;
        case OPEN:
            ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
                d.SetFileName(other);
                emit d.currentChanged(other);
                d.accept();
            });
            EXPECT_TRUE(mgr->OnFileOpen());
            break;
        case EXIT:
            frame->GetMenuRouter()->Execute(ID_APP_EXIT);
            Pump();
            break;
        }
        EXPECT_EQ(BoxTexts(), QStringList{question + note.arg(QStringLiteral("\"Serial\": SN1135 to SN1136\nBarcode at 0.000, 0.000: 5133 to 5134"))});
        ExpectUiScriptsUsed();
        if (way == EXIT || HasFailure())
            break;
        EXPECT_TRUE(dm->GetRunValues().IsEmpty());
        if (way != RECENT)
            continue;

        // Saved after a part: only the values after the save are named.
        forgetRuns();
        ASSERT_TRUE(workDir.writeFile("ser.tlx", saved));
        ASSERT_NE(mgr->OpenDocumentFile(path), nullptr);
        used.clear();
        MarkOnePart();
        ASSERT_TRUE(doc->DoFileSave());
        MarkOnePart();
        AnswerBoxes({IDNO});
        EXPECT_TRUE(mgr->SaveAllModified());
        EXPECT_EQ(BoxTexts(), QStringList{question + note.arg(QStringLiteral("\"Serial\": SN1136\nBarcode at 0.000, 0.000: 5134"))});
        ExpectUiScriptsUsed();
    }
}

} // namespace

// A run refused before anything was marked (a text moved past the field) changes nothing: the
// move can still be undone, and the text marks its value once back inside.
TEST_F(RunUndoTest, ARunRefusedOutsideTheFieldKeepsTheUndoHistory)
{
    AddSquare();
    AddSerialText("SN-", "1001");
    PickAll();
    ApplyX(60.0);
    ASSERT_TRUE(CanUndo());
    const QStringList shown = Shown();
    bar->OnCommandId(CMarkBar::IDC_RESETCOUNT);
    bar->SetDlgItemText(CMarkBar::IDC_TOTAL, "1");
    ExpectModal<CDlgMarkRun>([](CDlgMarkRun& d) {
        d.KillTimer(CDlgMarkRun::RUN_TIMER);
        d.OnTimer(CDlgMarkRun::RUN_TIMER);
    });
    AnswerBoxes({IDOK});
    bar->OnMark();
    QCoreApplication::processEvents();
    EXPECT_TRUE(BoxTexts().join(' ').contains(QLatin1String("outside the marking field"))) << BoxTexts().join(' ').toStdString();
    EXPECT_EQ(Marked(), Strokes());
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(CanUndo());
    Edit(ID_EDIT_UNDO);
    MarkOnePart();
}
