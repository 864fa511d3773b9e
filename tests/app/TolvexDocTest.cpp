#include "app/CmdFile.h"
#include "app/DlgOpenFile.h"
#include "app/MyDocManager.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/imbrel/DIB.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/VarText.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <memory>

namespace {

const QString NOTITLE_PROMPT = "Save change to file  No title";

class DocTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        view = std::make_unique<CTolvexView>();
        ASSERT_EQ(view->OnCreate(), 0);
        mgr.AddDocument(&doc);
        ASSERT_TRUE(doc.OnNewDocument());
        cmds = gf_GetCmdMgr();
        dm = gf_GetFennix();
        ASSERT_TRUE(cmds && dm);
    }
    void TearDown() override
    {
        view->OnDestroy();
        view.reset();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }

    CEntity* AddRect(bool hidden = false)
    {
        auto* rect = new CEntRect2d(Pt2d(0, 0), Pt2d(10, 5));
        rect->UpdateBox();
        dm->BeginUndo("add");
        rect->UD_AddToChildTail(dm);
        dm->EndUndo();
        if (hidden)
            rect->Hide(1);
        return rect;
    }
    // A serial text "SN" from 1108 (exported to exportFile, when given), added as one step.
    CEntText* AddSerial(const QString& exportFile = QString())
    {
        auto* text = new CEntText;
        text->m_font.m_dHeight = 2.0;
        text->m_bVarText = 1;
        text->m_nVarKind = VARTEXT_SERIAL;
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1108");
        text->m_bExport = exportFile.isEmpty() ? 0 : 1;
        text->m_strExportFile = exportFile;
        text->SetName(QStringLiteral("SN"));
        text->UpdateValue();
        dm->BeginUndo("add");
        text->UD_AddToChildTail(dm);
        dm->EndUndo();
        return text;
    }
    int Count() const
    {
        int n = 0;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            ++n;
        return n;
    }
    QString Path(const QString& name) const { return workDir.filePath(name); }
    // A document file of n rectangles; the current document is left empty and untitled.
    void MakeFile(const QString& path, int n, const QString& author = "ann")
    {
        for (int i = 0; i < n; ++i)
            AddRect();
        ASSERT_EQ(SaveTlxFile(path, author, "2026-01-02", "note", 0x1000), 0);
        ASSERT_TRUE(doc.OnNewDocument());
    }
    // Entities stored in a file (loads it into the document).
    int CountInFile(const QString& path)
    {
        QString a, d, c;
        return OpenTlxFile(path, a, d, c) == 0 ? Count() : -1;
    }
    // A script for the next document dialog: choose path and confirm, or cancel.
    static void ChooseFile(const QString& path)
    {
        ExpectModal<CDlgOpenFile>([path](CDlgOpenFile& d) {
            d.SetFileName(path);
            d.accept();
        });
    }
    static void CancelFile()
    {
        ExpectModal<CDlgOpenFile>([](CDlgOpenFile& d) { d.reject(); });
    }

    CTolvexCfg cfg;
    std::unique_ptr<CTolvexView> view;
    CTolvexDoc doc;
    CMyDocManager mgr;
    CCmdMgr* cmds = nullptr;
    CFennix* dm = nullptr;
};

// ---- the save prompt before New and Open

TEST_F(DocTest, SavePromptBeforeNewAndOpen)
{
    const QString other = Path("other.tlx");
    MakeFile(other, 3);

    enum Dlg { NONE, CHOOSE, CANCEL };
    struct Case
    {
        const char* name;
        bool titled;        // saved once under a name before the change
        bool unwritable;    // that name can no longer be written
        int answer;         // 0: no question expected
        Dlg dlg;
        bool proceeds;
        int saved;          // entities in the saved file, -1: nothing saved
        bool undoAfterSave = false;   // after the save, the edit is undone instead of another
    };
    const Case cases[] = {
        {"unmodified", false, false, 0, NONE, true, -1},
        {"cancel", true, false, IDCANCEL, NONE, false, -1},
        {"no", true, false, IDNO, NONE, true, -1},
        {"yes titled", true, false, IDYES, NONE, true, 2},
        {"yes titled, save fails", true, true, IDYES, NONE, false, -1},
        {"yes untitled names the file", false, false, IDYES, CHOOSE, true, 1},
        {"yes untitled, naming cancelled", false, false, IDYES, CANCEL, false, -1},
        // The save moved the history's clean point: undoing the saved edit is a change.
        {"no, saved edit undone", true, false, IDNO, NONE, true, -1, true},
    };
    for (const bool open : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(open ? "open: " : "new: ") + c.name);
            ASSERT_TRUE(doc.OnNewDocument());
            QDir(workDir.path()).mkdir("sub");
            const QString titled = Path("sub/titled.tlx");
            const QString chosen = Path("chosen.tlx");
            QFile::remove(titled);
            QFile::remove(chosen);
            if (c.answer) {
                AddRect();
                if (c.titled) {
                    ASSERT_TRUE(doc.DoSave(titled));
                    if (c.undoAfterSave)
                        cmds->Run("UNDO", 0);
                    else
                        AddRect();
                }
            }
            if (c.unwritable)
                QDir(Path("sub")).removeRecursively();
            // Changes made through the data manager alone make the document modified.
            ASSERT_EQ(doc.IsModified(), c.answer != 0);
            const int before = Count();

            if (c.answer)
                AnswerBoxes({c.answer});
            if (c.dlg == CHOOSE)
                ChooseFile(chosen);
            else if (c.dlg == CANCEL)
                CancelFile();
            const bool done = open ? mgr.OpenDocumentFile(other) != nullptr : mgr.OnFileNew();

            EXPECT_EQ(done, c.proceeds);
            QStringList boxes = BoxTexts();
            if (c.answer) {
                EXPECT_EQ(boxes.value(0), c.titled ? "Save change to file  " + titled : NOTITLE_PROMPT);
            } else {
                EXPECT_TRUE(boxes.isEmpty());
            }
            if (c.unwritable) {
                EXPECT_EQ(boxes.value(1), " Save file error");
            }
            if (c.proceeds) {
                EXPECT_EQ(Count(), open ? 3 : 0);
                EXPECT_EQ(doc.GetPathName(), open ? other : QString());
                EXPECT_FALSE(doc.IsModified());
            } else {
                EXPECT_EQ(Count(), before);
                EXPECT_TRUE(doc.IsModified());
            }
            ExpectUiScriptsUsed();
            const QString savedTo = c.dlg == CHOOSE ? chosen : titled;
            if (c.saved >= 0) {
                EXPECT_EQ(CountInFile(savedTo), c.saved);
            } else {
                EXPECT_FALSE(QFile::exists(chosen));
            }
        }
    }
}

// ---- saving

TEST_F(DocTest, SaveWritesInformationAndPreview)
{
    AddRect();
    AddRect();
    doc.SetFileInfo("bob", "today", "first");
    doc.SetSaveFlags(CTolvexDoc::SAVE_PREVIEW);
    const QString path = Path("a.tlx");

    ASSERT_TRUE(doc.DoSave(path));
    EXPECT_EQ(gf_GetCurFileName(), path);
    EXPECT_EQ(doc.GetTitle(), "a.tlx");
    QString a, d, c;
    ASSERT_EQ(GetTlxFileInfo(path, a, d, c), 0);
    EXPECT_EQ(QStringList({a, d, c}), QStringList({"bob", "today", "first"}));
    std::unique_ptr<CDIB> preview(GetDibPreview(path));
    EXPECT_TRUE(preview);
    EXPECT_EQ(CountInFile(path), 2);
}

// "Save pick" writes a file of the picked entities; the document is not that file: it keeps its
// name and its changes, so whatever would drop them still asks first.
TEST_F(DocTest, SavePickIsAnExportThatLeavesTheDocumentUnsaved)
{
    const QString base = Path("base.tlx");
    const QString other = Path("other.tlx");
    MakeFile(other, 3);
    const struct
    {
        const char* name;
        int picked;
    } cases[] = {{"some picked", 1}, {"none picked", 0}};
    enum Action { CLOSE, NEW, OPEN };
    for (const auto& c : cases) {
        for (const Action action : {CLOSE, NEW, OPEN}) {
            SCOPED_TRACE(std::string(c.name) + (action == CLOSE ? ", close" : action == NEW ? ", new" : ", open"));
            ASSERT_TRUE(doc.OnNewDocument());
            AddRect();
            ASSERT_TRUE(doc.DoSave(base));
            CEntity* last = AddRect();
            dm->BeginPick();
            if (c.picked)
                dm->PickEntity(last, 1);
            dm->EndPick();
            const QString exported = Path("picked.tlx");
            QFile::remove(exported);

            ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
                d.PressButton(CDlgOpenFile::IDC_RADIO_SAVEPICK);
                d.SetFileName(exported);
                d.accept();
            });
            doc.OnFileSaveAs();
            EXPECT_EQ(BoxTexts(), c.picked ? QStringList() : QStringList({"Nothing is picked to save!"}));
            EXPECT_EQ(doc.GetSaveFlags() & CTolvexDoc::SAVE_PICKONLY, 0);
            EXPECT_EQ(doc.GetPathName(), base);
            EXPECT_EQ(doc.GetTitle(), "base.tlx");
            EXPECT_EQ(gf_GetCurFileName(), base);
            EXPECT_TRUE(doc.IsModified());
            ExpectUiScriptsUsed();

            AnswerBoxes({IDCANCEL});
            const bool done = action == CLOSE ? mgr.SaveAllModified()
                              : action == NEW ? mgr.OnFileNew()
                                              : mgr.OpenDocumentFile(other) != nullptr;
            EXPECT_FALSE(done);
            EXPECT_EQ(BoxTexts(), QStringList({"Save change to file  " + base}));
            EXPECT_EQ(Count(), 2);
            ExpectUiScriptsUsed();
            // Counting loads the file, so last.
            EXPECT_EQ(CountInFile(exported), c.picked ? 1 : -1);
            EXPECT_EQ(CountInFile(base), 1);
        }
    }

    // An untitled document whose save question is answered by a pick-only save is not dropped.
    ASSERT_TRUE(doc.OnNewDocument());
    CEntity* one = AddRect();
    AddRect();
    dm->BeginPick();
    dm->PickEntity(one, 1);
    dm->EndPick();
    AnswerBoxes({IDYES});
    ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
        d.PressButton(CDlgOpenFile::IDC_RADIO_SAVEPICK);
        d.SetFileName(Path("part.tlx"));
        d.accept();
    });
    EXPECT_FALSE(mgr.OnFileNew());
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), QString());
}

TEST_F(DocTest, SaveAsAsksForANameAndFailedSaveKeepsTheModification)
{
    AddRect();
    CancelFile();
    EXPECT_FALSE(doc.DoFileSave());   // untitled: Save As
    EXPECT_TRUE(doc.IsModified());

    AnswerBoxes({});
    EXPECT_FALSE(doc.DoSave(Path("missing/x.tlx")));
    EXPECT_EQ(BoxTexts(), QStringList({" Save file error"}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), QString());
}

// A save the file cannot hold so that it opens again names the object it refuses, where the
// object list shows it, or says that the document is past the largest file; the old file stays.
TEST_F(DocTest, AFailedSaveSaysWhatTheFileCannotHold)
{
    AddRect();
    AddRect();
    ASSERT_TRUE(doc.DoSave(Path("doc.tlx")));
    const QByteArray old = workDir.readFile("doc.tlx");
    CEntity* bad = AddRect();
    bad->SetName("lid");
    bad->m_dZ = std::numeric_limits<double>::quiet_NaN();
    AnswerBoxes({});
    EXPECT_FALSE(doc.DoSave(Path("doc.tlx")));
    EXPECT_EQ(BoxTexts(), QStringList({" Save file error\nRectangle 3 \"lid\" cannot be written so that the file opens "
                                       "again: it was not saved, and the file on disk is as it was."}));
    bad->m_dZ = 0;
    const qint64 bound = SetTlxMaxFileSize(100);
    AnswerBoxes({});
    EXPECT_FALSE(doc.DoSave(Path("doc.tlx")));
    SetTlxMaxFileSize(bound);
    EXPECT_EQ(BoxTexts().value(1), " Save file error\nThe document is larger than a document file may be (0 MB): it "
                                   "was not saved, and the file on disk is as it was.");
    EXPECT_EQ(workDir.readFile("doc.tlx"), old);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocTest, SaveRemembersThePathOnlyWhenReopeningIsOn)
{
    const struct { const char* enable; bool written; } cases[] = {{"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enable);
        workDir.writeFile("custom.ini", QByteArray("[LOADTLXFILE]\nENABLE=") + c.enable + "\nALWAYOPENLAST=1\n");
        ASSERT_TRUE(doc.OnSaveDocument(Path("b.tlx")));
        CQIniFile ini(Path("custom.ini"));
        ASSERT_TRUE(ini.ReadFile());
        EXPECT_EQ(ini.GetValue("LOADTLXFILE", "FILE"), c.written ? Path("b.tlx") : QString());
    }
}

TEST_F(DocTest, SaveRightGatesTheItemsAndThePrompt)
{
    // Without a user manager nothing restricts saving.
    CCmdUI ui(57603);
    doc.OnUpdateFileSave(&ui);
    EXPECT_TRUE(ui.IsEnabled());

    // The Save item takes a file name that the FILE command set.
    gf_SetCurFileName(Path("c.tlx"));
    doc.OnUpdateFileSave(&ui);
    EXPECT_EQ(doc.GetPathName(), Path("c.tlx"));

    QUserMgr users;
    auto* user = new QUser;
    users.AddUser(user);
    users.SetCurUser(user);
    gf_SetUserMgr(&users);
    AddRect();
    CCmdUI save(57603), saveAs(57604);
    doc.OnUpdateFileSave(&save);
    doc.OnUpdateFileSaveAs(&saveAs);
    EXPECT_FALSE(save.IsEnabled());
    EXPECT_FALSE(saveAs.IsEnabled());
    EXPECT_TRUE(doc.SaveModified());   // no question: the changes cannot be saved
    EXPECT_TRUE(BoxTexts().isEmpty());

    user->SetEnSaveFile(1);
    doc.OnUpdateFileSave(&save);
    EXPECT_TRUE(save.IsEnabled());
    gf_SetUserMgr(nullptr);
}

// ---- opening

TEST_F(DocTest, OpenPicksVisibleEntitiesAndNamesTheDocument)
{
    const QString path = Path("d.tlx");
    AddRect();
    AddRect(true);
    ASSERT_EQ(SaveTlxFile(path, "x", "y", "z", 0), 0);
    ASSERT_TRUE(doc.OnNewDocument());
    AddRect();
    dm->SetModifyFlag(0);

    int opened = 0;
    struct CCounter : CCommand
    {
        int* n;
        CCounter(int* p) : CCommand("COUNTER", nullptr), n(p) {}
        int OnMessage(int msg, quintptr, quintptr) override { return msg == CMD_DOCUMENT_OPENED ? ++*n : 0; }
    };
    cmds->RegisterCmd(new CCounter(&opened));

    ASSERT_EQ(mgr.OpenDocumentFile(path), &doc);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(dm->GetPickCount(), 1);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "d.tlx");
    EXPECT_EQ(gf_GetCurFileName(), path);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(gf_GetUndoMgr()->CanUndo());
    EXPECT_EQ(opened, 2);
    // The opened file's information is the document's from now on.
    EXPECT_EQ(QStringList({doc.GetAuthor(), doc.GetDate(), doc.GetComment()}), QStringList({"x", "y", "z"}));
}

// The open dialog shows the chosen file's information; the save asked before the open must
// still write the old document's own.
TEST_F(DocTest, FileInformationReachesTheDocumentOnlyWithItsFile)
{
    const QString other = Path("other.tlx");
    MakeFile(other, 3, "carl");
    const QString damaged = Path("damaged.tlx");
    QByteArray bytes = workDir.readFile("other.tlx");
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x55);
    ASSERT_TRUE(workDir.writeFile("damaged.tlx", bytes));
    const QString old = Path("old.tlx");
    const struct
    {
        const char* name;
        QString chosen;
        int answer;
        const char* docAuthor;   // afterwards
    } cases[] = {
        {"yes, then the file opens", other, IDYES, "carl"},
        {"cancelled at the question", other, IDCANCEL, "ann"},
        {"yes, then the file fails to load", damaged, IDYES, "ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetFileInfo("ann", "monday", "old note");
        AddRect();
        ASSERT_TRUE(doc.DoSave(old));
        AddRect();
        ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
            d.SetFileName(c.chosen);
            emit d.currentChanged(c.chosen);
            d.accept();
        });
        AnswerBoxes(c.answer == IDYES && c.chosen == damaged ? std::initializer_list<int>{IDYES, IDOK}
                                                               : std::initializer_list<int>{c.answer});
        mgr.OnFileOpen();
        ExpectUiScriptsUsed();
        EXPECT_EQ(doc.GetAuthor(), c.docAuthor);
        QString a, d, n;
        ASSERT_EQ(GetTlxFileInfo(old, a, d, n), 0);
        EXPECT_EQ(QStringList({a, d, n}), QStringList({"ann", "monday", "old note"}));
    }
}

TEST_F(DocTest, EveryOpenResultGivesItsMessage)
{
    const struct { int code; const char* text; } texts[] = {
        {1, "Read File Error"},
        {5, " File's format is error,maybe damaged!"},
        {6, "File version Error"},
        {7, "File's Data verify error,maybe damaged!"},
        {13, "No enough memory!"},
        {2, "Open file error"}, {3, "Open file error"}, {4, "Open file error"}, {8, "Open file error"},
        {12, "Open file error"}, {14, "Open file error"}, {-1, "Open file error"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(CCmdFile::GetOpenErrorText(t.code), t.text) << t.code;
}

TEST_F(DocTest, FailedOpenLeavesAnUntitledDocument)
{
    const QString good = Path("good.tlx");
    MakeFile(good, 2);
    QByteArray damaged = workDir.readFile("good.tlx");
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    ASSERT_TRUE(workDir.writeFile("crc.tlx", damaged));
    ASSERT_TRUE(workDir.writeFile("format.tlx", "not a document at all"));
    ASSERT_TRUE(workDir.writeFile("version.tlx", QByteArray("TLXD\xff\xff\xff\x7f", 8) + QByteArray(16, '\0')));

    const struct { const char* file; int code; const char* text; } cases[] = {
        {"missing.tlx", 1, "Read File Error"},
        {"format.tlx", 5, " File's format is error,maybe damaged!"},
        {"version.tlx", 6, "File version Error"},
        {"crc.tlx", 7, "File's Data verify error,maybe damaged!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NE(mgr.OpenDocumentFile(good), nullptr);
        ASSERT_EQ(Count(), 2);

        QString path = Path(c.file);
        cmds->Run("FILE", 0, reinterpret_cast<quintptr>(&path));
        auto* file = dynamic_cast<CCmdFile*>(cmds->GetCmd("FILE"));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetLastResult(), c.code);
        EXPECT_EQ(BoxTexts(), QStringList({c.text}));
        EXPECT_EQ(cmds->GetCurCmdName(), "PICK");
        // Emptied and untitled: a later Save asks for a name instead of overwriting good.tlx.
        EXPECT_EQ(Count(), 0);
        EXPECT_EQ(gf_GetCurFileName(), QString());
        EXPECT_EQ(doc.GetPathName(), QString());
        AddRect();
        CancelFile();
        EXPECT_FALSE(doc.DoFileSave());
        ExpectUiScriptsUsed();
        EXPECT_EQ(CountInFile(good), 2);
    }
}

TEST_F(DocTest, OpenThroughTheDocumentReportsUnreadableFile)
{
    EXPECT_EQ(mgr.OpenDocumentFile(Path("nothing.tlx")), nullptr);
    EXPECT_EQ(BoxTexts().size(), 1);
}

TEST_F(DocTest, FileCommandPromptBeforeOpening)
{
    const QString other = Path("other.tlx");
    MakeFile(other, 3);
    struct { const char* name; int answer; bool nameIt; bool opens; } cases[] = {
        {"cancel", IDCANCEL, false, false},
        {"no", IDNO, false, true},
        {"yes untitled asks for a name", IDYES, true, true},
        {"yes untitled, name refused", IDYES, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc.OnNewDocument());
        AddRect();
        const QString chosen = Path("saved.tlx");
        QFile::remove(chosen);
        AnswerBoxes({c.answer});
        // Run without a path: the open dialog first, then the name for the save.
        ChooseFile(other);
        if (c.answer == IDYES) {
            if (c.nameIt)
                ChooseFile(chosen);
            else
                CancelFile();
        }
        cmds->Run("FILE", 0, 0);
        EXPECT_EQ(BoxTexts().value(0), "Do you want to save the modified file toNo Title");
        EXPECT_EQ(Count(), c.opens ? 3 : 1);
        EXPECT_EQ(doc.IsModified(), !c.opens);
        ExpectUiScriptsUsed();
        if (c.nameIt) {
            EXPECT_EQ(CountInFile(chosen), 1);
        }
    }
}

// The document's file renamed in its folder while the document is open is still its file: a
// save and the question before an open name it and write it, and nothing is made at the old name.
TEST_F(DocTest, ADocumentFollowsItsFileRenamedInItsFolder)
{
    const QString other = Path("other.tlx");
    MakeFile(other, 1);
    for (const bool throughOpen : {false, true}) {
        SCOPED_TRACE(throughOpen ? "the question before an open" : "a save");
        const QString job = Path("job.tlx"), renamed = Path("renamed.tlx");
        QFile::remove(renamed);
        MakeFile(job, 2);
        ASSERT_EQ(mgr.OpenDocumentFile(job), &doc);
        ASSERT_TRUE(QFile::rename(job, renamed));
        AddRect();
        if (throughOpen) {
            AnswerBoxes({IDYES});
            QString path = other;
            cmds->Run("FILE", 0, reinterpret_cast<quintptr>(&path));
            EXPECT_EQ(BoxTexts().value(0), "Do you want to save the modified file to" + renamed);
            EXPECT_EQ(doc.GetPathName(), other);
        } else {
            ASSERT_TRUE(doc.DoFileSave());
            EXPECT_EQ(doc.GetPathName(), renamed);
            EXPECT_EQ(doc.GetTitle(), "renamed.tlx");
        }
        EXPECT_FALSE(QFileInfo::exists(job));
        EXPECT_EQ(CountInFile(renamed), 3);
        ASSERT_TRUE(doc.OnNewDocument());
    }
}

// No gives the changes up for good: when the close that asked is given up, the next Open
// does not ask again.
TEST_F(DocTest, AnsweringNoIsNotAskedAgain)
{
    const QString other = Path("other.tlx");
    MakeFile(other, 3);
    AddRect();
    doc.SetModifiedFlag(true);   // as a close does before it asks
    AnswerBoxes({IDNO});
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());

    QString path = other;
    cmds->Run("FILE", 0, reinterpret_cast<quintptr>(&path));
    EXPECT_EQ(BoxTexts(), QStringList({NOTITLE_PROMPT}));
    EXPECT_EQ(Count(), 3);
}

// A name typed without a suffix opens the document of that name, from File > Open and from FILE
// run without a path alike; the dialog asks nothing.
TEST_F(DocTest, ANameTypedWithoutASuffixOpensTheDocument)
{
    MakeFile(Path("job.tlx"), 3);
    for (const bool command : {true, false}) {
        SCOPED_TRACE(command ? "FILE" : "File > Open");
        ASSERT_TRUE(doc.OnNewDocument());
        ChooseFile(Path("job"));
        if (command)
            cmds->Run("FILE", 0, 0);
        else
            EXPECT_TRUE(mgr.OnFileOpen());
        ExpectUiScriptsUsed();
        EXPECT_EQ(BoxTexts(), QStringList());
        EXPECT_EQ(Count(), 3);
        EXPECT_EQ(gf_GetCurFileName(), Path("job.tlx"));
    }
}

TEST_F(DocTest, OpenDialogCancelledChangesNothing)
{
    AddRect();
    CancelFile();
    cmds->Run("FILE", 0, 0);
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(doc.IsModified());
}

// ---- new document

TEST_F(DocTest, NewDocumentEmptiesAndSetsDefaultPens)
{
    doc.SetFileInfo("a", "b", "c");
    AddRect();
    workDir.writeFile("custom.ini", "[USEDEFPEN]\nENABLE=1\nPEN1=Default\nPEN2=Unknown\nPEN3=Default\nPEN4=\nPEN5=Default\n");
    AnswerBoxes({IDNO});
    ASSERT_TRUE(mgr.OnFileNew());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(doc.GetTitle(), "No title");
    EXPECT_EQ(QStringList({doc.GetAuthor(), doc.GetDate(), doc.GetComment()}), QStringList({"", "", ""}));
    // A pen that took a named set stops following the library default; an unknown name is
    // skipped and the first empty name ends the list.
    const CPenBox* pens = dm->GetPenBox();
    EXPECT_EQ(pens->GetPen(0)->IsUseDefault(), 0);
    EXPECT_EQ(pens->GetPen(1)->IsUseDefault(), 1);
    EXPECT_EQ(pens->GetPen(2)->IsUseDefault(), 0);
    EXPECT_EQ(pens->GetPen(4)->IsUseDefault(), 1);
}

// ---- the file dialog

TEST(DlgOpenFileStatic, SizeTextAndPreviewPlace)
{
    const struct { qint64 bytes; const char* text; } sizes[] = {
        {700, "700B"}, {5000, "4K"}, {1048576, "1024K"}, {3000000, "2.86MB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(CDlgOpenFile::FormatFileSize(s.bytes), s.text);
    EXPECT_EQ(CDlgOpenFile::PreviewRect(QSize(100, 100), QSize(300, 100)), QRect(0, 34, 100, 33));
    EXPECT_EQ(CDlgOpenFile::PreviewRect(QSize(100, 100), QSize(50, 200)), QRect(38, 0, 25, 100));
    EXPECT_EQ(CDlgOpenFile::PreviewRect(QSize(100, 100), QSize(40, 20)), QRect(30, 40, 40, 20));
}

TEST_F(DocTest, OpenDialogShowsFileInformation)
{
    const QString path = Path("info.tlx");
    MakeFile(path, 1, "carl");
    ASSERT_TRUE(workDir.writeFile("version.tlx", QByteArray("TLXD\x07\0\0\0", 8) + QByteArray(16, '\0')));
    doc.SetSaveFlags(CTolvexDoc::SAVE_PICKONLY | 0x20);
    ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
        EXPECT_FALSE(d.IsDlgItemEnabled(CDlgOpenFile::IDC_EDIT_AUTHOR));
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgOpenFile::IDC_RADIO_SAVEPICK));
        d.SetFileName(path);
        emit d.currentChanged(path);
        EXPECT_EQ(d.GetDlgItemText(CDlgOpenFile::IDC_EDIT_AUTHOR), "carl");
        EXPECT_EQ(d.GetDlgItemText(CDlgOpenFile::IDC_EDIT_COMMENT), "note");
        EXPECT_EQ(d.GetDlgItemText(CDlgOpenFile::IDC_EDIT_VERSION), "1");
        EXPECT_FALSE(d.GetSizeText().isEmpty());
        EXPECT_TRUE(d.GetPreview());
        // An unreadable selection keeps the information and drops the preview and the version.
        emit d.currentChanged(Path("res"));
        EXPECT_EQ(d.GetAuthor(), "carl");
        EXPECT_FALSE(d.GetPreview());
        EXPECT_EQ(d.GetVersionText(), "");
        // A file of a newer program still shows its version.
        emit d.currentChanged(Path("version.tlx"));
        EXPECT_EQ(d.GetDlgItemText(CDlgOpenFile::IDC_EDIT_VERSION), "7");
        d.SetFileName(path);
        d.accept();
    });
    CDlgOpenFile dlg(true);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), path);
    // The file is chosen, not opened: the document keeps its own.
    EXPECT_EQ(doc.GetAuthor(), QString());
    EXPECT_EQ(doc.GetSaveFlags(), CTolvexDoc::SAVE_PICKONLY | 0x20);
}

TEST_F(DocTest, SaveDialogEditsInformationAndSaveChoices)
{
    doc.SetFileInfo("old", "d", "c");
    const QString path = Path("e.tlx");
    ASSERT_TRUE(workDir.writeFile("e.tlx", "x"));
    ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
        EXPECT_EQ(d.GetDlgItemText(CDlgOpenFile::IDC_EDIT_AUTHOR), "old");
        EXPECT_FALSE(d.IsDlgItemVisible(CDlgOpenFile::IDC_CHECK_SHOWPRE));
        d.SetDlgItemText(CDlgOpenFile::IDC_EDIT_AUTHOR, "new");
        d.PressButton(CDlgOpenFile::IDC_CHECK_SAVEPRE);
        d.PressButton(CDlgOpenFile::IDC_RADIO_SAVEPICK);
        d.SetFileName(Path("e"));   // the default suffix completes it
        d.accept();   // refused: the file exists and the answer is No
        EXPECT_EQ(doc.GetAuthor(), "old");
        d.accept();
    });
    AnswerBoxes({IDNO, IDYES});
    QString name;
    ASSERT_TRUE(mgr.DoPromptFileName(name, "Save As", false));
    EXPECT_EQ(name, path);
    EXPECT_EQ(BoxTexts().size(), 2);
    EXPECT_EQ(doc.GetAuthor(), "new");
    EXPECT_EQ(doc.GetSaveFlags(), CTolvexDoc::SAVE_PICKONLY);
}

// The language's suffix "TLX" is this program's "tlx": Save As proposes the file as it is named,
// never a second file beside it; a configured suffix replaces the name's own suffix alone, not a
// "tlx" in a folder's name.
TEST_F(DocTest, SaveAsProposesTheFileItselfWhateverTheSuffixesCase)
{
    ASSERT_TRUE(QDir(workDir.path()).mkpath("tlxjobs"));
    struct Case
    {
        const char* name;
        const char* custom;   // Custom.ini, or none
        const char* given;
        const char* proposed;
    };
    const Case cases[] = {
        {"lower case", nullptr, "tlxjobs/job.tlx", "tlxjobs/job.tlx"},
        {"upper case", nullptr, "tlxjobs/job.TLX", "tlxjobs/job.TLX"},
        {"configured after the language's", "[USERBC]\nENABLE=1\nSUFFIX=abc\n", "tlxjobs/job.tlx", "tlxjobs/job.tlx"},
    };
    ASSERT_TRUE(workDir.writeFile("LANG/English.ini", "[TOLVEX]\nDESCRIBABLE=English\n[STRING]\nFILESUFFIX=TLX\n"));
    gf_InitLanguage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path("Custom.ini"));
        if (c.custom)
            ASSERT_TRUE(workDir.writeFile("Custom.ini", c.custom));
        QString proposed;
        ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
            proposed = d.GetPathName();
            d.reject();
        });
        QString name = Path(c.given);
        EXPECT_FALSE(mgr.DoPromptFileName(name, "Save As", false));
        EXPECT_EQ(proposed, Path(c.proposed));
    }
    QFile::remove(Path("LANG/English.ini"));
    gf_InitLanguage();

    // Without the language's suffix the configured one replaces the name's suffix alone.
    ASSERT_TRUE(workDir.writeFile("Custom.ini", "[USERBC]\nENABLE=1\nSUFFIX=abc\n"));
    QString proposed;
    ExpectModal<CDlgOpenFile>([&](CDlgOpenFile& d) {
        proposed = d.GetPathName();
        d.reject();
    });
    QString name = Path("tlxjobs/job.tlx");
    EXPECT_FALSE(mgr.DoPromptFileName(name, "Save As", false));
    EXPECT_EQ(proposed, Path("tlxjobs/job.abc"));
}

TEST_F(DocTest, ConfiguredSuffixReplacesTheDocumentSuffix)
{
    workDir.writeFile("Custom.ini", "[USERBC]\nENABLE=1\nSUFFIX=abc\n");
    ExpectModal<CDlgOpenFile>([](CDlgOpenFile& d) {
        EXPECT_EQ(d.nameFilters(), QStringList({"abc File(*.abc)"}));
        EXPECT_EQ(d.defaultSuffix(), "abc");
        d.reject();
    });
    QString name;
    EXPECT_FALSE(mgr.DoPromptFileName(name, "Open", true));
}

} // namespace

// A program that died in a run left the record of a part it had sent to the board: opening the
// document, by another spelling of its path, names its value in the lost-board words, lists it
// in the export file, and the text goes on after it; the document is left to be saved, and the
// record stays until it is, so a death before the save loses nothing.
TEST_F(DocTest, OpeningADocumentSettlesTheRunAProgramLeftUnfinished)
{
    CFontMgr fonts;
    ASSERT_EQ(fonts.Create(workDir.filePath("FONT"), false), 1);
    gf_SetFontMgr(&fonts);
    const QString job = Path("job.tlx"), exported = Path("marked.txt");
    CEntText* text = AddSerial(exported);
    ASSERT_EQ(SaveTlxFile(job, "ann", "2026-01-02", "", 0), 0);
    ASSERT_TRUE(workDir.writeFile("marked.txt", "1107\n"));
    {
        // Sent, never known marked: the program died with the board going on.
        CRunRecord record;
        record.Begin(CRunRecord::PathFor(job, dm), job, false);
        CPartTexts part;
        part.Add(text);
        ASSERT_TRUE(record.Sent(part, QStringLiteral("SN \"1108\"")));
    }
    ASSERT_TRUE(QFile::exists(job + ".run"));
    ASSERT_TRUE(doc.OnNewDocument());

    AnswerBoxes({IDOK});
    ASSERT_EQ(mgr.OpenDocumentFile(QFileInfo(job).path() + "/./job.tlx"), &doc);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].contains("SN \"1108\": they stay used")) << BoxTexts()[0].toStdString();
    const auto* opened = dynamic_cast<const CEntText*>(dm->GetChildHead());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->m_strSnCur, QStringLiteral("1109"));
    EXPECT_EQ(workDir.readFile("marked.txt"), QByteArray("1107\n1108\n"));
    EXPECT_TRUE(doc.IsModified()) << "the values the texts went on by are saved by the operator";
    EXPECT_TRUE(QFile::exists(job + ".run"));
    ASSERT_TRUE(doc.OnSaveDocument(job));
    EXPECT_FALSE(QFile::exists(job + ".run"));
    gf_SetFontMgr(nullptr);
}

// A run died with a rectangle added and not saved; opened through the document, the job is back
// with it. A run on the job given back dies too: opened again, the job is back as that run had
// it, the rectangle with it, and the text past both runs' values.
TEST_F(DocTest, AJobGivenBackOnOpenComesBackWithItsObjectsAfterTheNextRunDies)
{
    CFontMgr fonts;
    ASSERT_EQ(fonts.Create(workDir.filePath("FONT"), false), 1);
    gf_SetFontMgr(&fonts);
    CRunRecord::SetStateFolder(Path("state"));
    const std::unique_ptr<void, void (*)(void*)> restore(&fonts, [](void*) {
        CRunRecord::SetStateFolder(QString());
        gf_SetFontMgr(nullptr);
    });
    const QString job = Path("job.tlx");
    AddSerial();
    ASSERT_EQ(SaveTlxFile(job, "ann", "2026-01-02", "", 0), 0);
    // A run of the document as it is now sends one part, and the program dies.
    auto runDies = [this, &job](const char* value) {
        CRunRecord record;
        record.SettleAndBegin(dm, job, false);
        CPartTexts part;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            if (auto* t = dynamic_cast<CEntText*>(e))
                part.Add(t);
        ASSERT_TRUE(record.Sent(part, QStringLiteral("SN \"%1\"").arg(QLatin1String(value))));
    };
    AddRect();
    ASSERT_NE(dm->GetModifyFlag(), 0);
    ASSERT_NO_FATAL_FAILURE(runDies("1108"));
    auto opensBack = [&](const char* next) {
        ASSERT_TRUE(doc.OnNewDocument());
        const qsizetype boxes = BoxTexts().size();
        AnswerBoxes({IDOK});
        ASSERT_EQ(mgr.OpenDocumentFile(job), &doc);
        ASSERT_EQ(BoxTexts().size(), boxes + 1);
        EXPECT_TRUE(BoxTexts().last().contains("The job is back as its run had it")) << BoxTexts().last().toStdString();
        EXPECT_EQ(Count(), 2) << "the rectangle the run had, not saved";
        const CEntText* back = nullptr;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            back = back ? back : dynamic_cast<const CEntText*>(e);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_strSnCur, QLatin1String(next));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_NE(dm->GetModifyFlag(), 0) << "the job given back is not its file";
    };
    ASSERT_NO_FATAL_FAILURE(opensBack("1109"));
    ASSERT_NO_FATAL_FAILURE(runDies("1109"));
    ASSERT_NO_FATAL_FAILURE(opensBack("1110"));
}
