#include "app/TolvexDoc.h"
#include "app/UnitChange.h"
#include "commands/CmdArray.h"
#include "marking/MarkOwner.h"
#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"
#include "marking/PartSaves.h"

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/BarCodeFont.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/TextIdentity.h"
#include "platform/fennix/text/TextSplit.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/RunRecordBytes.h"
#include "platform/zel1/RunRecordStore.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/BarcodeSerial.h"
#include "tests/support/CheckingBuild.h"
#include "tests/support/FileRoom.h"
#include "tests/support/FileWrites.h"
#include "tests/support/FixedText.h"
#include "tests/support/HostDeath.h"
#include "tests/support/HostStandIns.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"
#include "tests/support/UiScripts.h"
#include "tests/support/XlsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <functional>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace {

// The values a message names, without the objects that hold them: of `object "value", ...`
// the quoted values joined by ", "; a text without quotes as it is.
QString ValuesNamed(const QString& told)
{
    QStringList values;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(told);
    while (it.hasNext())
        values << it.next().captured(1);
    return values.isEmpty() ? told : values.join(QStringLiteral(", "));
}

// The size of a message box showing text, as the operator sees it (laid out and wrapped).
QSize ShownBoxSize(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvex"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.show();
    QCoreApplication::processEvents();
    const QSize size = box.size();
    box.hide();
    return size;
}

struct MessageUi : CMarkRunUi
{
    QStringList texts;
    void SetStatusText(const QString&) override {}
    int ShowMessage(const QString& text, const QString&, unsigned) override
    {
        texts << text;
        return 1;
    }
    void Sleep(int) override {}
    void InvalidateView() override {}
};

struct Owner : CMarkOwner
{
    int count = 0;
    // Called where the bar shows the count (and saves after each part), with a run's saves.
    std::function<void()> shown;
    CPartSaves* saves = nullptr;
    int GetPartCount() const override { return count; }
    void SetPartCount(int c) override { count = c; }
    void ShowPartCount() override
    {
        if (shown)
            shown();
    }
    void ShowPartTime() override {}
    void ShowTotalTime() override {}
    void SetPartSaves(CPartSaves* s) override { saves = s; }
};

// A document with one variable text on an instant board; the text exports every value it
// marks, so the export file is the list of marked values.
class VarTextRunTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        auto* user = new QUser;
        for (int w = QUser::kFirstRightWord; w <= QUser::kLastRightWord; ++w)
            user->SetWord(w, 1);
        users.AddUser(user);
        users.SetCurUser(user);
        gf_SetUserMgr(&users);
        ASSERT_EQ(fonts.Create(workDir.filePath("FONT"), false), 1);
        gf_SetFontMgr(&fonts);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = devs[0].get();
        sim = dev->GetSimBoard();
        run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev;
        run->m_pPartClock = &partClock;
        run->m_pTotalClock = &totalClock;
        run->m_nMode = CMarkRun::MODE_MARK;

        auto t = std::make_unique<CEntText>();
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        t->m_bVarText = 1;
        t->m_bExport = 1;
        t->m_strExportFile = workDir.filePath("marked.txt");
        text = t.get();
        t.release()->InsertToChildTail(fennix.get());
    }
    void TearDown() override
    {
        run.reset();
        CloseSimBoards(devs);
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetFontMgr(nullptr);
        gf_SetUserMgr(nullptr);
        gf_SetCfg(nullptr);
        gf_SetDateClock({});
        ExpectUiScriptsUsed();
        TolvexTest::TearDown();
    }
    // The text as the operator leaves it: value shown, curves built.
    void Ready()
    {
        text->UpdateValue();
        ASSERT_GT(text->RebuildAllStrCurve(), 0);
        text->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        fennix->SetModifyFlag(0);
    }
    // A new run of parts; it counts its parts from the owner's count.
    void NewRun(int parts)
    {
        owner.count = 0;
        run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev;
        run->m_pPartClock = &partClock;
        run->m_pTotalClock = &totalClock;
        run->m_nTotalCount = parts;
        run->m_nMode = CMarkRun::MODE_MARK;
    }
    int Run(int parts)
    {
        NewRun(parts);
        run->Begin();
        EXPECT_TRUE(run->Run());
        return run->GetResult();
    }
    QByteArray Marked() const
    {
        QFile f(text->m_strExportFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    size_t Marks() const { return TraceOf(*sim, SIMTR_MARK).size(); }
    // Parts of every text of the document back, as a run gives back parts it did not mark.
    void StepBack(int parts)
    {
        for (CEntity* ent = fennix->GetChildHead(); ent; ent = ent->GetNext())
            for (CEntity* t : gf_GetVarTexts(ent))
                CPartTexts::StepBack(*dev, t, parts);
    }

    CTolvexCfg cfg;
    QUserMgr users;
    CFontMgr fonts;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    std::vector<std::unique_ptr<CZelDev>> devs;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    CMakeClock partClock, totalClock;
    MessageUi ui;
    Owner owner;
    std::unique_ptr<CMarkRun> run;
    CEntText* text = nullptr;
};

} // namespace

TEST_F(VarTextRunTest, SerialMarksSuccessiveValuesAndShowsTheNext)
{
    struct Case { int marksPer; QByteArray marked; const char* next; };
    for (const Case& c : {Case{1, "1\n2\n3\n", "4"}, Case{2, "1\n1\n2\n", "2"}}) {
        QFile::remove(text->m_strExportFile);
        text->m_nVarKind = VARTEXT_SERIAL;
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1");
        text->m_nSnMarkCount = 0;
        text->m_nSnMarksPer = c.marksPer;
        Ready();
        EXPECT_EQ(Run(3), 0);
        EXPECT_EQ(Marked(), c.marked) << "marks per " << c.marksPer;
        EXPECT_EQ(text->m_strText, QString::fromUtf8(c.next));
        EXPECT_EQ(fennix->GetModifyFlag(), 1);
        EXPECT_FALSE(undo->CanUndo());
    }
}

TEST_F(VarTextRunTest, DateMarksTheClocksDate)
{
    gf_SetDateClock([] { return QDateTime(QDate(2026, 1, 31), QTime(8, 0)); });
    text->m_nVarKind = VARTEXT_DATE;
    text->m_dateCode.SetDateFormat(QStringLiteral("Y-M-D"));
    text->m_nDateOffsetKind = DATE_OFFSET_MONTH;
    text->m_nDateOffset = 1;
    Ready();
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Marked(), QByteArray("2026-02-28\n")) << ui.texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(VarTextRunTest, KeyboardMarksTheAnswerAndCancelStops)
{
    text->m_nVarKind = VARTEXT_KEYBOARD;
    text->m_strPrompt = QStringLiteral("Lot");
    text->m_strText = QStringLiteral("X");
    Ready();
    ExpectModal<CDlgInputText>([](CDlgInputText& d) {
        d.SetDlgItemText(CDlgInputText::IDC_VALUE, QStringLiteral("L-77"));
        d.PressButton(IDOK);
    });
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Marked(), QByteArray("L-77\n"));

    sim->ClearTrace();
    ExpectModal<CDlgInputText>([](CDlgInputText& d) { d.PressButton(IDCANCEL); });
    EXPECT_EQ(Run(1), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(Marks(), 0u);
    EXPECT_EQ(Marked(), QByteArray("L-77\n"));
}

TEST_F(VarTextRunTest, AlreadyMarkedValueAndUnreadableFileStopTheRun)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_bCheckMarked = 1;
    ASSERT_TRUE(workDir.writeFile("marked.txt", "&[\n2\n&]\n"));
    Ready();
    sim->ClearTrace();
    EXPECT_EQ(Run(3), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(Marked(), QByteArray("&[\n2\n&]\n&[\n1\n&]\n"));
    EXPECT_EQ(owner.count, 1);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].startsWith(QStringLiteral("2\n")));

    ui.texts.clear();
    text->m_nVarKind = VARTEXT_LISTFILE;
    text->m_strFileName = workDir.filePath("lines.txt");
    sim->ClearTrace();
    EXPECT_NE(Run(1), 0);
    EXPECT_EQ(Marks(), 0u);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("lines.txt")));
}

// A list file that names a pipe or a device: the run stops at once with a message that names it,
// and nothing is marked.
TEST_F(VarTextRunTest, AListFileThatIsAPipeOrADeviceStopsTheRunWithAMessage)
{
    const QString fifo = workDir.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    text->m_nVarKind = VARTEXT_LISTFILE;
    Ready();
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        ui.texts.clear();
        text->m_strFileName = path;
        sim->ClearTrace();
        EXPECT_NE(Run(1), 0);
        EXPECT_EQ(Marks(), 0u);
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(path) && ui.texts[0].contains(QStringLiteral("is not a file")))
            << ui.texts[0].toStdString();
    }
}

// The save after each part writes the document exactly as it stood once the parts marked were
// written, texts at the top, grouped beside a logo and under a hatch alike, also where a step of
// the run has put a copy in an object's place since, and leaves the document as it stands.
TEST_F(VarTextRunTest, ASaveAfterAPartWritesTheDocumentAsItStoodThen)
{
    Ready();
    auto group = std::make_unique<CEntGroup>();
    std::vector<Pt2d> logo;
    for (int i = 0; i < 400; ++i)
        logo.emplace_back(20.0 + 5.0 * std::cos(i * 0.05), 5.0 * std::sin(i * 0.07));
    (new CEntCurve2d(logo.data(), int(logo.size())))->InsertToChildTail(group.get());
    auto hatch = std::make_unique<CEntHatchGroup>();
    hatch->GetHatchParam(0)->m_bEnable = 1;
    hatch->GetHatchParam(0)->m_dLineDist = 0.2;
    std::vector<CEntText*> texts{text};
    for (CEntity* holder : {static_cast<CEntity*>(group.get()), static_cast<CEntity*>(hatch.get())}) {
        auto* t = static_cast<CEntText*>(text->GetTreeCopy());
        t->m_bExport = 0;
        t->Transform(CMatrix2d().Move(0.0, 10.0 * double(texts.size())));
        t->InsertToChildTail(holder);
        texts.push_back(t);
    }
    hatch->ReHatchFill();
    for (CEntity* holder : {static_cast<CEntity*>(group.get()), static_cast<CEntity*>(hatch.get())}) {
        holder->UpdateBox(UPDATEBOX_TREE);
        holder->InsertToChildTail(fennix.get());
    }
    CEntHatchGroup* hatched = hatch.release();
    group.release();
    const QString path = workDir.filePath("job.tlx");
    auto saved = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto asItStands = [&] {
        EXPECT_EQ(SaveTlxFile(path, QString(), QString(), QString(), 0), TLXF_OK);
        return saved();
    };
    auto step = [&](int part) {
        for (CEntText* t : texts) {
            t->m_strSnCur = QString::number(part + 1);
            t->UpdateValue();
            ASSERT_GT(t->RebuildAllStrCurve(), 0);
            t->UpdateBox(UPDATEBOX_TREE);
        }
        hatched->ReHatchFill();
        hatched->UpdateBox(UPDATEBOX_TREE);
    };
    CPartSaves saves;
    saves.Begin(fennix.get(), dev);
    std::vector<QByteArray> after{asItStands()};
    for (int part = 1; part <= 3; ++part) {
        ASSERT_NO_FATAL_FAILURE(step(part));
        saves.PartWritten();
        after.push_back(asItStands());
        ASSERT_NE(after[size_t(part)], after[size_t(part) - 1]);
    }
    // A fourth part taken and not yet written whole, and a step of the run puts a copy of the
    // group in its place.
    ASSERT_NO_FATAL_FAILURE(step(4));
    CEntity* grouped = texts[1]->GetParent();
    std::unique_ptr<CEntity> old(grouped);
    ASSERT_TRUE(grouped->GetTreeCopy()->InsertBefore(grouped));
    grouped->Remove();
    const QByteArray ahead = asItStands();
    for (int marked : {1, 3}) {
        saves.Marked(marked);
        ASSERT_EQ(saves.Save(path), TLXF_OK);
        EXPECT_EQ(saved(), after[size_t(marked)]) << marked;
        EXPECT_EQ(saves.SavedAfter(), marked);
        EXPECT_EQ(asItStands(), ahead) << marked;
    }
    saves.End();
}

// An export file that cannot take the values of a part the board has marked whole: the part
// counts as marked, the run goes no further, and the operator is told the values and the file.
TEST_F(VarTextRunTest, AMarkedPartItsExportFileCannotTakeStopsTheRunAndIsTold)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    NewRun(3);
    // Once the run has begun, a folder stands where the file would be written.
    dev->SetPump([this] { QDir().mkpath(text->m_strExportFile); });
    run->Begin();
    EXPECT_TRUE(run->Run());
    dev->SetPump([] {});
    EXPECT_EQ(run->GetResult(), ZEL_ERR_INVALID_PARAM);
    EXPECT_EQ(run->GetPartsMarked(), 1);
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("2"));
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("\"1\" were marked but cannot be written to ") + text->m_strExportFile))
        << ui.texts[0].toStdString();
}

// Two parts of three never marked: the serial goes back to the first of them.
TEST_F(VarTextRunTest, RollbackOfUnmarkedPartsTakesSerialsBack)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_nSnMarksPer = 1;
    Ready();
    EXPECT_EQ(Run(3), 0);
    ASSERT_EQ(Marked(), QByteArray("1\n2\n3\n"));
    EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"1 to 3"});
    StepBack(2);
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("2"));
    EXPECT_EQ(text->m_strText, QStringLiteral("2"));
    // Values taken back are not named as used.
    EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"1"});
    StepBack(1);
    EXPECT_TRUE(fennix->GetRunValues().IsEmpty());
}

// Another program's run took A and B of job.tlx two parts on, while the document here holds the
// job as it was: A stands in a group on one side only (a group made, or taken apart, since). A
// run of the document as held (No at the file changed on disk) refuses what that run used, of
// each text wherever it stands, and names it.
TEST_F(VarTextRunTest, ValuesAnotherProgramUsedOnTheFileAreRefusedWhereverAGroupMovedATextSince)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->SetName(QStringLiteral("A"));
    auto* b = static_cast<CEntText*>(text->GetTreeCopy());
    b->SetName(QStringLiteral("B"));
    ASSERT_TRUE(b->InsertToChildTail(fennix.get()));
    // Last, so that grouping A moves B as well: B [0], A [1, 0].
    auto* group = new CEntGroup;
    ASSERT_TRUE(group->InsertToChildTail(fennix.get()));
    auto stand = [&](bool grouped, int a, int bValue) {
        text->Remove();
        ASSERT_TRUE(grouped ? text->InsertToChildTail(group) : text->InsertToChildHead(fennix.get()));
        for (auto [t, start, now] : {std::tuple{text, 1001, a}, std::tuple{b, 5001, bValue}}) {
            t->m_strSnStart = QString::number(start);
            t->m_strSnCur = QString::number(now);
            t->UpdateValue();
        }
    };
    const QString job = workDir.filePath("job.tlx");
    const struct { const char* name; bool fileGrouped, docGrouped; } cases[] = {
        {"A at the top in both", false, false},
        {"A grouped here since", false, true},
        {"A grouped on the file, taken out here", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gf_ForgetLeftRuns(fennix.get());
        ASSERT_NO_FATAL_FAILURE(stand(c.fileGrouped, 1003, 5003));
        ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
        ASSERT_NO_FATAL_FAILURE(stand(c.docGrouped, 1001, 5001));
        const QString told = gf_ValuesPassedOnFile(fennix.get(), job, true);
        for (const char* range : {"\"A\" \"1001\" to \"1002\"", "\"B\" \"5001\" to \"5002\""})
            EXPECT_TRUE(told.contains(QString::fromLatin1(range))) << told.toStdString();
        for (const char* v : {"1001", "1002", "5001", "5002"})
            EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), QString::fromLatin1(v))) << v;
        for (const char* v : {"1003", "5003"})
            EXPECT_FALSE(gf_LeftRunRefuses(fennix.get(), QString::fromLatin1(v))) << v;
    }
}

// A list file whose lines repeat ("1 2 3 1 1 4"): another program's runs took the job's text from
// line 1 to line 5 ("1", as line 1 reads), and the lines between are named and refused, as lines.
TEST_F(VarTextRunTest, LinesAnotherProgramUsedOnTheFileAreNamedByLineWhereTheListRepeatsValues)
{
    ASSERT_TRUE(workDir.writeFile("list.txt", "1\n2\n3\n1\n1\n4\n"));
    text->m_nVarKind = VARTEXT_LISTFILE;
    text->m_strFileName = workDir.filePath("list.txt");
    text->SetName(QStringLiteral("A"));
    const QString job = workDir.filePath("job.tlx");
    const struct { const char* name; int file, doc; const char* told; std::vector<const char*> refused; } cases[] = {
        {"onto a line of the value it stands at", 4, 0, "\"A\" lines 1 to 4 of list.txt", {"1", "2", "3"}},
        {"between two lines of one value", 4, 3, "\"A\" line 4 of list.txt", {"1"}},
        {"behind the document", 0, 4, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gf_ForgetLeftRuns(fennix.get());
        text->m_nLineNo = c.file;
        Ready();
        ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
        text->m_nLineNo = c.doc;
        Ready();
        EXPECT_EQ(gf_ValuesPassedOnFile(fennix.get(), job, true), QString::fromLatin1(c.told));
        for (const char* v : {"1", "2", "3", "4"})
            EXPECT_EQ(gf_LeftRunRefuses(fennix.get(), QString::fromLatin1(v)),
                      std::find_if(c.refused.begin(), c.refused.end(),
                                   [v](const char* r) { return std::strcmp(r, v) == 0; })
                          != c.refused.end())
                << v;
    }
}

// The values another program's runs used on job.tlx, named to the operator of a document that
// holds the job as it was, stay used once named: the job opened again from the file as that
// program left it, or from a copy made since, refuses them, though the document that was told
// goes unsaved. A file nothing was named of refuses nothing.
TEST_F(VarTextRunTest, ValuesAnotherProgramUsedOnTheFileStayRefusedOnceNamedThoughTheToldDocumentGoesUnsaved)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->SetName(QStringLiteral("A"));
    auto stand = [this](int now) {
        text->m_strSnStart = QStringLiteral("1001");
        text->m_strSnCur = QString::number(now);
        text->UpdateValue();
    };
    const QString job = workDir.filePath("job.tlx"), copy = workDir.filePath("copy.tlx");
    ASSERT_NO_FATAL_FAILURE(stand(1003));
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    gf_SettleLeftRun(fennix.get(), job);
    EXPECT_FALSE(gf_LeftRunRefuses(fennix.get(), QStringLiteral("1001")));
    // The document held the job at 1001 while the other program marked: the values are named
    // in the question asked before anything is answered.
    gf_ForgetLeftRuns(fennix.get());
    ASSERT_NO_FATAL_FAILURE(stand(1001));
    ASSERT_FALSE(gf_ValuesPassedOnFile(fennix.get(), job, false).isEmpty());
    ASSERT_TRUE(QFile::copy(job, copy));
    for (const QString& path : {job, copy}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NO_FATAL_FAILURE(stand(1003));
        gf_SettleLeftRun(fennix.get(), path);
        for (const char* v : {"1001", "1002"})
            EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), QString::fromLatin1(v))) << v;
        EXPECT_FALSE(gf_LeftRunRefuses(fennix.get(), QStringLiteral("1003")));
    }
}

// Another program's run on job.tlx began on content J and went: its note of J names the job's
// file, and holds for a copy made while it ran. A document that held the job then was saved as
// as2.tlx, which carries the run's values whatever its birth. A part save writes as2.tlx anew
// as J: the values go on with it, though a note of J and that run stands already.
TEST_F(VarTextRunTest, APartSaveWritingAContentTheRunKnewKeepsTheValuesItsFileCarried)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_strSnCur = QStringLiteral("1005");
    text->UpdateValue();
    const QString job = workDir.filePath("job.tlx"), as = workDir.filePath("as2.tlx");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray began = bytes(job);
    text->SetName(QStringLiteral("A"));
    gf_ForgetLeftRuns(fennix.get());
    ASSERT_EQ(SaveTlxFile(as, QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsSaved(fennix.get(), as);
    const QByteArray key("\x11\x22\x33\x44\x55\x66\x77\x01", 8);
    const QStringList used{QStringLiteral("1005"), QStringLiteral("1006")};
    const QString ranges = QStringLiteral("\"1005\" to \"1006\"");
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 60000;
    runstore::WriteNote(gf_ContentHash(bytes(as)), {key, start, job, QString(), used, ranges, true, true, {}},
                        workDir.path());
    runstore::WriteNote(gf_ContentHash(began), {key, start, job, gf_JobFileId(job), used, ranges, false, false, "held"},
                        workDir.path());
    ASSERT_TRUE(QFile::remove(as));
    ASSERT_TRUE(QFile::copy(job, as));
    gf_LeftRunsNoteSaved(fennix.get(), as, began, QString(), QString());
    gf_SettleLeftRun(fennix.get(), as);
    for (const QString& v : used)
        EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), v)) << v.toStdString();
}

namespace {

// An element that counts the parts it was stepped over.
class CountingElement : public CTextElementKind<CountingElement>
{
public:
    CountingElement() : CTextElementKind(TEXTELEM_SERIAL) {}
    QString GetStr(int = 0, int = 0) const override { return QString::number(m_nValue); }
    int StepNext() override { return ++m_nValue, 0; }
    int m_nValue = 1;
};

} // namespace

TEST_F(VarTextRunTest, ATextWithElementsStepsItsElementsAfterEachMarkedPart)
{
    text->m_bVarText = 0;
    Ready();
    auto t = std::make_unique<CEntSuperText>();
    t->m_font.m_dHeight = 2.0;
    t->m_font.m_dWidth = 1.0;
    t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("N")));
    t->m_elements.push_back(std::make_unique<CountingElement>());
    t->m_bVarElements = 1;
    ASSERT_EQ(t->RebuildAllStrCurve(), 2);
    t->UpdateBox(UPDATEBOX_TREE);
    CEntSuperText* placed = t.get();
    t.release()->InsertToChildTail(fennix.get());
    fennix->UpdataBoundBox(0);
    EXPECT_EQ(Run(3), 0);
    EXPECT_EQ(placed->GetLayoutText(), QStringLiteral("N4"));
    EXPECT_EQ(placed->m_strText, QStringLiteral("TEXT")) << "the typed text stays";
}

// ---- split at marking: the serial text hands pieces of each part's value to named texts

namespace {

class SplitRunTest : public VarTextRunTest
{
protected:
    void SetUp() override
    {
        VarTextRunTest::SetUp();
        text->m_nVarKind = VARTEXT_SERIAL;
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1234567");
        text->m_bSplit = 1;
    }
    CEntText* AddTarget(const QString& name, const QString& own, double y)
    {
        auto t = std::make_unique<CEntText>();
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        t->m_strText = own;
        t->m_ptPos = Pt2d(0.0, y);
        t->SetName(name);
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
        CEntText* raw = t.get();
        t.release()->InsertToChildTail(fennix.get());
        return raw;
    }
    void Split(int pos, int len, const QString& name, int flags = 0)
    {
        CTextSplitElement e;
        e.m_nPos = pos;
        e.m_nLen = len;
        e.m_strName = name;
        e.m_nFlags = quint16(flags);
        text->m_splits.push_back(e);
    }
    // Lowest y of the marked moves.
    double LowestMark() const
    {
        double low = 1e9;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            low = std::min(low, r.m_dY);
        return low;
    }
};

} // namespace

TEST_F(SplitRunTest, TwoTargetsTakeTheirPiecesOfEveryPartAndAddModeAddsToTheirOwnText)
{
    CEntText* head = AddTarget(QStringLiteral("HEAD"), QStringLiteral("LOT-"), 20.0);
    CEntText* tail = AddTarget(QStringLiteral("TAIL"), QStringLiteral("old"), 40.0);
    Split(0, 3, QStringLiteral("HEAD"), TEXTSPLIT_ADDCHAR);
    Split(3, 2, QStringLiteral("TAIL"));
    Split(5, 9, QStringLiteral("TAIL"), TEXTSPLIT_ADDCHAR); // past the end: what is there
    Ready();
    EXPECT_EQ(Run(2), 0);
    EXPECT_EQ(Marked(), QByteArray("1234567\n1234568\n"));
    // The last part's pieces; add mode starts from the text the run began with each part.
    EXPECT_EQ(head->m_strText, QStringLiteral("LOT-123"));
    EXPECT_EQ(tail->m_strText, QStringLiteral("4568"));
    // Rebuilt: one curve per character of the new text.
    ASSERT_NE(head->GetFirstCopyGroup(), nullptr);
    int curves = 0;
    for (const CEntity* c = head->GetFirstCopyGroup()->GetChildHead(); c; c = c->GetNext())
        ++curves;
    EXPECT_EQ(curves, 7);
    EXPECT_LT(LowestMark(), 10.0);
    EXPECT_EQ(fennix->GetModifyFlag(), 1);
}

// A fixed text a split hands pieces to changes with every part: a save after a part written
// ahead of others holds it as that part left it, beside a fixed text nothing names.
TEST_F(SplitRunTest, ASaveAfterAPartHoldsTheTextASplitNamesAsThePartLeftIt)
{
    CEntText* head = AddTarget(QStringLiteral("HEAD"), QStringLiteral("old"), 20.0);
    AddTarget(QStringLiteral("LABEL"), QStringLiteral("fixed"), 40.0);
    Split(4, 3, QStringLiteral("HEAD"));
    Ready();
    const QString path = workDir.filePath("job.tlx");
    auto asItStands = [&path] {
        EXPECT_EQ(SaveTlxFile(path, QString(), QString(), QString(), 0), TLXF_OK);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    CTextSplitter splitter(fennix.get());
    CPartSaves saves;
    saves.Begin(fennix.get(), dev);
    std::vector<QByteArray> after{asItStands()};
    for (int part = 1; part <= 3; ++part) {
        text->m_strSnCur = QString::number(1234567 + part);
        Ready();
        ASSERT_TRUE(splitter.ApplyPart());
        saves.PartWritten();
        after.push_back(asItStands());
    }
    ASSERT_EQ(head->m_strText, QStringLiteral("570"));
    for (int marked : {1, 2}) {
        saves.Marked(marked);
        ASSERT_EQ(saves.Save(path), TLXF_OK);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), after[size_t(marked)]) << marked;
    }
    saves.End();
}

TEST_F(SplitRunTest, MarkSelfOffMarksOnlyTheTargets)
{
    CEntText* head = AddTarget(QStringLiteral("HEAD"), QString(), 20.0);
    Split(0, 7, QStringLiteral("HEAD"));
    text->m_bMarkSelf = 0;
    Ready();
    sim->ClearTrace();
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(head->m_strText, QStringLiteral("1234567"));
    ASSERT_FALSE(TraceOf(*sim, SIMTR_MARK).empty());
    EXPECT_GT(LowestMark(), 15.0);
    // Its value was used all the same: exported and stepped on.
    EXPECT_EQ(Marked(), QByteArray("1234567\n"));
    EXPECT_EQ(text->m_strText, QStringLiteral("1234568"));
}

TEST_F(SplitRunTest, AMissingTargetStopsTheRunBeforeAnyValueIsUsedAndNamesIt)
{
    AddTarget(QStringLiteral("HEAD"), QString(), 20.0);
    Split(0, 2, QStringLiteral("HEAD"));
    Split(2, 2, QStringLiteral("GONE"));
    Ready();
    sim->ClearTrace();
    EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
    EXPECT_EQ(Marks(), 0u);
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("1234567"));
    EXPECT_TRUE(Marked().isEmpty());
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].endsWith(QStringLiteral(" GONE"))) << ui.texts[0].toStdString();
}

// Selected together and grouped, the serial text still hands each part's piece to "HEAD": the
// board marks the source and HEAD's piece of that part's value, part after part.
TEST_F(SplitRunTest, AGroupedSourceHandsEachPartsPieceToItsGroupedTarget)
{
    CEntText* head = AddTarget(QStringLiteral("HEAD"), QStringLiteral("old"), 20.0);
    Split(3, 4, QStringLiteral("HEAD"));
    Ready();
    auto group = std::make_unique<CEntGroup>();
    for (CEntity* e : {static_cast<CEntity*>(text), static_cast<CEntity*>(head)}) {
        e->Remove();
        ASSERT_TRUE(e->InsertToChildTail(group.get()));
    }
    group->UpdateBox(UPDATEBOX_TREE);
    ASSERT_TRUE(group.release()->InsertToChildTail(fennix.get()));
    fennix->UpdataBoundBox(0);
    // What the two parts must mark: the source's value and HEAD's piece of it.
    std::vector<SimStroke> want;
    for (const auto& [value, piece] : {std::pair{"1234567", "4567"}, std::pair{"1234568", "4568"}})
        for (const auto& [t, shown] : {std::pair<CEntity*, const char*>{text, value}, std::pair<CEntity*, const char*>{head, piece}}) {
            const std::unique_ptr<CEntSuperText> c = FixedTextCopy(*t, QString::fromLatin1(shown));
            c->m_bSplit = 0;
            sim->ClearTrace();
            ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
            ASSERT_EQ(dev->MarkEntArray(c.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
            ASSERT_EQ(dev->WaitForMarkFinish(), 0);
            double x = 0.0, y = 0.0;
            const std::vector<SimTraceRec> trace = sim->GetTrace();
            for (const SimStroke& st : TraceStrokes(trace, 0, trace.size(), x, y))
                want.push_back(st);
        }
    std::sort(want.begin(), want.end());
    sim->ClearTrace();
    EXPECT_EQ(Run(2), 0);
    EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
    EXPECT_EQ(Marked(), QByteArray("1234567\n1234568\n"));
    EXPECT_EQ(head->m_strText, QStringLiteral("4568"));
    double x = 0.0, y = 0.0;
    const std::vector<SimTraceRec> trace = sim->GetTrace();
    std::vector<SimStroke> got = TraceStrokes(trace, 0, trace.size(), x, y);
    std::sort(got.begin(), got.end());
    EXPECT_TRUE(got == want) << got.size() << " strokes marked, " << want.size() << " wanted";
}

TEST_F(SplitRunTest, EveryKindOfRunHandsPiecesOnAndLeavesAMarkSelfOffSourceUnmarked)
{
    struct Case { const char* name; int fly; int encoder; int perObject; int continuous; int parts; };
    const Case cases[] = {
        {"one part after another", 0, 0, 0, 0, 2},
        {"parts on a line", 1, 0, 0, 0, 2},
        {"counted by the board", 0, 0, 0, 1, 1000},
        {"on the encoder, whole parts", 1, 1, 0, 0, 2},
        {"on the encoder, character by character", 1, 1, 1, 0, 2},
    };
    sim->SetEncoderSpeed(1e6);
    sim->SetInput(0, 1);
    dev->m_cfg.nFlyLevel = 1;
    dev->m_cfg.dEncoderScale = 1.0;
    CEntText* head = AddTarget(QStringLiteral("HEAD"), QStringLiteral("old"), 20.0);
    CEntText* tail = AddTarget(QStringLiteral("TAIL"), QStringLiteral("old"), 40.0);
    Split(0, 5, QStringLiteral("HEAD"));
    Split(5, 2, QStringLiteral("TAIL"));
    text->m_bMarkSelf = 0;
    bool stopAtTwo = false;
    dev->SetPump([&] {
        if (stopAtTwo && sim->GetMarkCount() >= 2 && run)
            run->RequestStop();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->m_strSnCur = QStringLiteral("1234567");
        head->m_strText = tail->m_strText = QStringLiteral("old");
        dev->m_cfg.nFly = c.fly;
        dev->m_cfg.nEncoderFly = c.encoder;
        dev->m_cfg.nFlyPerObject = c.perObject;
        dev->m_cfg.nFlyNoWait = 1;
        Ready();
        sim->ClearTrace();
        owner.count = 0;
        run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev;
        run->m_nTotalCount = c.parts;
        run->m_nContinuous = c.continuous;
        run->m_nMode = CMarkRun::MODE_MARK;
        stopAtTwo = c.continuous;
        run->Begin();
        run->Run();
        EXPECT_GE(owner.count, 2);
        ASSERT_FALSE(TraceOf(*sim, SIMTR_MARK).empty());
        EXPECT_GT(LowestMark(), 15.0);
        EXPECT_EQ(head->m_strText, QStringLiteral("12345"));
        if (!c.continuous)
            EXPECT_EQ(tail->m_strText, QStringLiteral("68"));
        else
            EXPECT_EQ(tail->m_strText.size(), 2);
    }
}

// ---- texts with elements at marking: each part takes every element's value first

namespace {

// The Excel reader the program installs, with one column.
class ExcelStandIn : public CExcelCellSource
{
public:
    bool ReadFields(const QString&, QStringList& fields) override { return fields = {"LOT"}, true; }
    bool ReadColumn(const QString&, const QString& field, QStringList& values) override
    {
        values = {"X1", "X2", "X3"};
        return field == "LOT";
    }
};

// A network or serial-port element that asks its peer "?" for each part (serial port 2), and
// the peer.
std::unique_ptr<ScriptedPeer> MakeAskingPeer(int kind, PeerScript script, int timeoutMs, std::unique_ptr<CTextElement>& element)
{
    if (kind == TEXTELEM_TCP) {
        auto host = std::make_unique<ScriptedTcpHost>(std::move(script));
        EXPECT_NE(host->Port(), 0);
        auto tcp = std::make_unique<CTextElementTcp>();
        tcp->m_nPort = host->Port();
        tcp->m_strCmd = QStringLiteral("?");
        tcp->m_nTimeoutMs = timeoutMs;
        element = std::move(tcp);
        return host;
    }
    auto device = std::make_unique<SocatSerialDevice>(std::move(script));
    EXPECT_TRUE(device->IsOpen()) << device->Why().toStdString();
    gf_SetComPortDevice(2, device->Device());
    auto com = std::make_unique<CTextElementCom>();
    com->m_nPort = 2;
    com->m_strRequest = QStringLiteral("?");
    com->m_nTimeoutMs = timeoutMs;
    element = std::move(com);
    return device;
}

// A database element on the stand-in SQLite driver running cmd; the database, when not there,
// is made with table lots(id, lot) holding S1, S2, S3.
std::unique_ptr<CTextElementSql> MakeSqlElement(SqliteOdbc& odbc, const QString& dbPath, const QString& cmd)
{
    QString why;
    EXPECT_TRUE(odbc.Install(&why)) << why.toStdString();
    auto e = std::make_unique<CTextElementSql>();
    e->m_strDriver = SqliteOdbc::DRIVER;
    e->m_strDbq = dbPath;
    if (!QFile::exists(e->m_strDbq))
        EXPECT_TRUE(SqliteOdbc::CreateLots(e->m_strDbq, {"S1", "S2", "S3"}));
    e->m_strCmd = cmd;
    return e;
}

class ElemTextRunTest : public VarTextRunTest
{
protected:
    void SetUp() override
    {
        VarTextRunTest::SetUp();
        text->m_bVarText = 0;
        gf_SetSqlCredentialsFile(workDir.filePath("creds/dbcredentials"));
        gf_SetDateClock([] { return QDateTime(QDate(2026, 1, 31), QTime(8, 0)); });
        auto t = std::make_unique<CEntSuperText>();
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        t->m_ptPos = Pt2d(0.0, 20.0);
        t->m_bVarElements = 1;
        t->m_nExportFlag = TEXTEXPORT_TEXT;
        t->m_strExportPath = workDir.filePath("elem.txt");
        elem = t.get();
        t.release()->InsertToChildTail(fennix.get());
    }
    void TearDown() override
    {
        gf_SetExcelCellSource(nullptr);
        gf_SetComPortDevice(2, QString());
        gf_SetSqlCredentialsFile(QString());
        VarTextRunTest::TearDown();
    }
    template <class T>
    T* Add(std::unique_ptr<T> e)
    {
        T* raw = e.get();
        elem->m_elements.push_back(std::move(e));
        return raw;
    }
    CTextElementSerialNo* AddSerial(const char* start)
    {
        auto sn = std::make_unique<CTextElementSerialNo>();
        sn->m_strStart = sn->m_strCur = QString::fromLatin1(start);
        return Add(std::move(sn));
    }
    CTextElementFile* AddFile(const QString& path)
    {
        auto f = std::make_unique<CTextElementFile>();
        f->m_strPath = path;
        return Add(std::move(f));
    }
    CTextElementSql* AddSql(const QString& cmd) { return Add(MakeSqlElement(odbc, workDir.filePath("lots.db"), cmd)); }
    void ElemReady()
    {
        Ready();
        elem->RebuildAllStrCurve();
        elem->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
    }
    QByteArray Exported() const
    {
        QFile f(elem->m_strExportPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The next case of a table: no elements, no messages, no export file.
    void NextCase()
    {
        elem->m_elements.clear();
        ui.texts.clear();
        QFile::remove(elem->m_strExportPath);
    }
    std::unique_ptr<ScriptedPeer> AddAskingPeer(int kind, PeerScript script, int timeoutMs)
    {
        std::unique_ptr<CTextElement> e;
        std::unique_ptr<ScriptedPeer> peer = MakeAskingPeer(kind, std::move(script), timeoutMs, e);
        Add(std::move(e));
        return peer;
    }
    // Asks for a Stop once the run has begun waiting.
    void StopSoon()
    {
        QTimer::singleShot(50, [this] {
            if (run)
                run->RequestStop();
        });
    }

    CEntSuperText* elem = nullptr;
    SqliteOdbc odbc;
    ExcelStandIn excel;
};

} // namespace

TEST_F(ElemTextRunTest, OneElementOfEveryKindMarksWhatItsStandInAnswersForEachPart)
{
    int asked = 0;
    LoopbackLineHost net([&](const QByteArray& r) { return r == "NEXT" ? "N" + QByteArray::number(++asked) + "\r\n" : ""; });
    int read = 0;
    PtyHost port([&](const QByteArray& r) { return r == "?" ? "C" + QByteArray::number(++read) + "\n" : ""; });
    ASSERT_TRUE(port.IsOpen());
    gf_SetComPortDevice(2, port.Device());
    ASSERT_TRUE(workDir.writeFile("lines.txt", "T1\nT2\nT3\n"));
    gf_SetExcelCellSource(&excel);

    Add(std::make_unique<CTextElementStr>(QStringLiteral("F")));
    AddSerial("07");
    auto date = std::make_unique<CTextElementDate>();
    date->m_nDatePart = DATEPART_FORMAT;
    date->m_pDate->SetDateFormat(QStringLiteral("Y-M-D"));
    Add(std::move(date));
    Add(std::make_unique<CTextElementTime>());
    auto tcp = std::make_unique<CTextElementTcp>();
    tcp->m_nPort = net.Port();
    tcp->m_strCmd = QStringLiteral("NEXT");
    tcp->m_nTimeoutMs = 60000;
    Add(std::move(tcp));
    auto com = std::make_unique<CTextElementCom>();
    com->m_nPort = 2;
    com->m_strRequest = QStringLiteral("?");
    com->m_nTimeoutMs = 60000;
    Add(std::move(com));
    AddFile(workDir.filePath("lines.txt"));
    CTextElementFile* cells = AddFile(workDir.filePath("lots.xls"));
    cells->m_nFileKind = TEXTFILE_EXCEL;
    cells->m_strFieldName = QStringLiteral("LOT");
    Add(std::make_unique<CTextElementKeyboard>())->m_strPrompt = QStringLiteral("Lot");
    AddSql(QStringLiteral("select lot from lots order by id"));
    ASSERT_EQ(elem->m_elements.size(), size_t(TEXTELEM_SQL + 1));
    ElemReady();
    for (const char* typed : {"K1", "K2"})
        ExpectModal<CDlgInputText>([typed](CDlgInputText& d) {
            d.SetDlgItemText(CDlgInputText::IDC_VALUE, QString::fromLatin1(typed));
            d.PressButton(IDOK);
        });
    sim->ClearTrace();
    EXPECT_EQ(Run(2), 0) << ui.texts.join('|').toStdString();
    EXPECT_EQ(Exported(), QByteArray("F072026-01-3108N1C1T1X1K1S1\n"
                                     "F082026-01-3108N2C2T2X2K2S2\n"));
    EXPECT_GT(Marks(), 0u);
    EXPECT_EQ(net.Requests().size(), 2);
    EXPECT_EQ(port.Requests().size(), 2);
    EXPECT_TRUE(ui.texts.isEmpty());
}

TEST_F(ElemTextRunTest, StopDuringASilentHostsWaitEndsTheRunWithoutMarking)
{
    LoopbackLineHost net([](const QByteArray&) { return QByteArray(); });
    PtyHost port([](const QByteArray&) { return QByteArray(); });
    ASSERT_TRUE(port.IsOpen());
    gf_SetComPortDevice(2, port.Device());
    for (int kind : {TEXTELEM_TCP, TEXTELEM_COMPORT}) {
        SCOPED_TRACE(kind);
        elem->m_elements.clear();
        if (kind == TEXTELEM_TCP) {
            auto tcp = std::make_unique<CTextElementTcp>();
            tcp->m_nPort = net.Port();
            tcp->m_strCmd = QStringLiteral("NEXT");
            tcp->m_nTimeoutMs = 30000;
            Add(std::move(tcp));
        } else {
            auto com = std::make_unique<CTextElementCom>();
            com->m_nPort = 2;
            com->m_strRequest = QStringLiteral("?");
            com->m_nTimeoutMs = 30000;
            Add(std::move(com));
        }
        ElemReady();
        sim->ClearTrace();
        StopSoon();
        EXPECT_EQ(Run(1), ZEL_ERR_USERSTOPMARK);
        EXPECT_EQ(Marks(), 0u);
        EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
    }
    EXPECT_EQ(net.Requests().size(), 1);
    EXPECT_EQ(port.Requests().size(), 1);
}

TEST_F(ElemTextRunTest, KeyboardCancelStopsTheRunAsAStop)
{
    AddSerial("1");
    Add(std::make_unique<CTextElementKeyboard>());
    ElemReady();
    ExpectModal<CDlgInputText>([](CDlgInputText& d) { d.PressButton(IDCANCEL); });
    sim->ClearTrace();
    EXPECT_EQ(Run(1), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(Marks(), 0u);
    EXPECT_TRUE(ui.texts.isEmpty());
    EXPECT_TRUE(Exported().isEmpty());
    EXPECT_EQ(static_cast<CTextElementSerialNo*>(elem->m_elements[0].get())->m_strCur, QStringLiteral("1"));
}

// Nothing stale is marked: the run stops before the part and its message names the element.
TEST_F(ElemTextRunTest, AnElementThatCannotGiveItsValueStopsTheRunNamingIt)
{
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    struct Case
    {
        const char* name;
        std::function<void()> add;
        const char* named;
    };
    const Case cases[] = {
        {"network host not there",
         [&] {
             auto tcp = std::make_unique<CTextElementTcp>();
             tcp->m_nPort = closedPort;
             Add(std::move(tcp));
         },
         "TCP/IP communication"},
        {"database command refused", [&] { AddSql(QStringLiteral("select nothing from nowhere")); }, "SQL database"},
        {"file missing", [&] { AddFile(workDir.filePath("gone.txt")); }, "gone.txt"},
        {"workbook damaged",
         [&] {
             ASSERT_TRUE(workDir.writeFile("lots.xls", "not a workbook"));
             CTextElementFile* f = AddFile(workDir.filePath("lots.xls"));
             f->m_nFileKind = TEXTFILE_EXCEL;
             f->m_strFieldName = QStringLiteral("LOT");
         },
         "lots.xls is not an Excel workbook or is damaged"},
        {"file past its last line",
         [&] {
             ASSERT_TRUE(workDir.writeFile("one.txt", "T1\n"));
             AddFile(workDir.filePath("one.txt"))->m_nCurLine = 1;
         },
         "one.txt"},
        {"keyboard text of the wrong length",
         [&] {
             auto k = std::make_unique<CTextElementKeyboard>();
             k->m_bFixedCount = 1;
             k->m_nCharCount = 3;
             Add(std::move(k));
             ExpectModal<CDlgInputText>([](CDlgInputText& d) {
                 d.SetDlgItemText(CDlgInputText::IDC_VALUE, QStringLiteral("toolong"));
                 d.PressButton(IDOK);
             });
         },
         "Keyboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        elem->m_elements.clear();
        ui.texts.clear();
        c.add();
        ElemReady();
        sim->ClearTrace();
        EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
        EXPECT_EQ(Marks(), 0u);
        EXPECT_TRUE(Exported().isEmpty());
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(QLatin1String(c.named))) << ui.texts[0].toStdString();
    }
}

TEST_F(ElemTextRunTest, ExportWritesTextAndTimeAndAMarkedValueIsNotMarkedTwice)
{
    Add(std::make_unique<CTextElementStr>(QStringLiteral("F")));
    AddSerial("1");
    elem->m_nExportFlag = TEXTEXPORT_TEXT | TEXTEXPORT_TIME;
    ElemReady();
    EXPECT_EQ(Run(2), 0);
    EXPECT_EQ(Exported(), QByteArray("F1\n2026-01-31 08:00:00\nF2\n2026-01-31 08:00:00\n"));

    // Time alone is not written: it goes with the text.
    QFile::remove(elem->m_strExportPath);
    elem->m_nExportFlag = TEXTEXPORT_TIME;
    EXPECT_EQ(Run(1), 0);
    EXPECT_FALSE(QFile::exists(elem->m_strExportPath));

    elem->m_nExportFlag = TEXTEXPORT_TEXT | TEXTEXPORT_CHECKMARKED;
    static_cast<CTextElementSerialNo*>(elem->m_elements[1].get())->m_strCur = QStringLiteral("1");
    ASSERT_TRUE(workDir.writeFile("elem.txt", "&[\nF2\n&]\n"));
    ElemReady();
    sim->ClearTrace();
    ui.texts.clear();
    EXPECT_EQ(Run(3), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(owner.count, 1);
    EXPECT_EQ(Exported(), QByteArray("&[\nF2\n&]\n&[\nF1\n&]\n"));
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].startsWith(QStringLiteral("F2\n"))) << ui.texts[0].toStdString();
}

// Two parts of three given back: every element that moves per part goes back two parts.
TEST_F(ElemTextRunTest, RollbackOfUnmarkedPartsStepsEveryElementBack)
{
    ASSERT_TRUE(workDir.writeFile("lines.txt", "T1\nT2\nT3\nT4\n"));
    CTextElementSerialNo* sn = AddSerial("1");
    CTextElementFile* file = AddFile(workDir.filePath("lines.txt"));
    ElemReady();
    EXPECT_EQ(Run(3), 0);
    ASSERT_EQ(Exported(), QByteArray("1T1\n2T2\n3T3\n"));
    StepBack(2);
    EXPECT_EQ(sn->m_strCur, QStringLiteral("2"));
    EXPECT_EQ(file->m_nCurLine, 1);
    EXPECT_EQ(elem->GetLayoutText(), QStringLiteral("2T2"));

    // A database row goes back like a file line.
    CTextElementSql* sql = AddSql(QStringLiteral("select lot from lots order by id"));
    ElemReady();
    EXPECT_EQ(Run(2), 0);
    EXPECT_EQ(sql->m_nLineIndex, 2);
    StepBack(1);
    EXPECT_EQ(sql->m_nLineIndex, 1);
}

TEST_F(ElemTextRunTest, EveryKindOfRunStopsAtAnElementWithoutItsValueAndNamesIt)
{
    struct Case { const char* name; int fly; int encoder; int perObject; int continuous; };
    const Case cases[] = {
        {"parts on a line", 1, 0, 0, 0},
        {"counted by the board", 0, 0, 0, 1},
        {"on the encoder, whole parts", 1, 1, 0, 0},
        {"on the encoder, character by character", 1, 1, 1, 0},
    };
    sim->SetEncoderSpeed(1e6);
    sim->SetInput(0, 1);
    dev->m_cfg.nFlyLevel = 1;
    dev->m_cfg.dEncoderScale = 1.0;
    dev->m_cfg.nFlyNoWait = 1;
    AddSerial("1");
    AddFile(workDir.filePath("gone.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->m_cfg.nFly = c.fly;
        dev->m_cfg.nEncoderFly = c.encoder;
        dev->m_cfg.nFlyPerObject = c.perObject;
        ElemReady();
        sim->ClearTrace();
        ui.texts.clear();
        owner.count = 0;
        run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev;
        run->m_nTotalCount = 2;
        run->m_nContinuous = c.continuous;
        run->m_nMode = CMarkRun::MODE_MARK;
        run->Begin();
        run->Run();
        EXPECT_EQ(run->GetResult(), ZEL_ERR_INVALID_PARAM);
        // Entities before it in the part may have gone to the board; the text itself did not.
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            ASSERT_LT(r.m_dY, 15.0);
        EXPECT_EQ(owner.count, 0);
        EXPECT_TRUE(Exported().isEmpty());
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("gone.txt"))) << ui.texts[0].toStdString();
    }
}

// A text whose value the operator or a host gives for each part is never written ahead of
// the board.
TEST_F(ElemTextRunTest, TextsAskedForEachPartMakeACountedRunGoPartByPart)
{
    struct Case { const char* name; std::function<void()> setup; bool partByPart; };
    const Case cases[] = {
        {"serial only", [&] { AddSerial("1"); }, false},
        {"network element", [&] { Add(std::make_unique<CTextElementTcp>()); }, true},
        {"keyboard element", [&] { Add(std::make_unique<CTextElementKeyboard>()); }, true},
        {"plain keyboard text asking each part",
         [&] {
             text->m_bVarText = 1;
             text->m_nVarKind = VARTEXT_KEYBOARD;
             text->m_nPromptMode = 1;
         },
         true},
        {"plain keyboard text asking once",
         [&] {
             text->m_bVarText = 1;
             text->m_nVarKind = VARTEXT_KEYBOARD;
             text->m_nPromptMode = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        elem->m_elements.clear();
        text->m_bVarText = 0;
        c.setup();
        EXPECT_EQ(run->HasHostDependentContent(), c.partByPart);
    }
}

// ---- values from outside: each part marks its own peer's answer, or the run stops saying why

namespace {

// A peer that sends a line of its own 50 ms after each answer.
std::vector<PeerWrite> AnswerThenAnotherLine(int n, const QByteArray&)
{
    const QByteArray k = QByteArray::number(n);
    return {{0, "A" + k + "\r\n"}, {50, "B" + k + "\r\n"}};
}

} // namespace

TEST_F(ElemTextRunTest, EachPartMarksTheAnswerToItsOwnRequestNotALineSentAfterAnAnswer)
{
    for (int kind : {TEXTELEM_TCP, TEXTELEM_COMPORT}) {
        SCOPED_TRACE(kind);
        NextCase();
        std::unique_ptr<ScriptedPeer> peer = AddAskingPeer(kind, AnswerThenAnotherLine, 3000);
        ElemReady();
        // The other line is out, and at the port, before the next part asks.
        ScriptedPeer* p = peer.get();
        const auto* device = kind == TEXTELEM_COMPORT ? static_cast<const SocatSerialDevice*>(p) : nullptr;
        dev->SetPump([p, device] {
            const int asked = int(p->Requests().size());
            if (asked > 0 && p->WaitForWrites(2 * asked, HANG_MS) && device)
                device->WaitForElementInput(4, HANG_MS);
        });
        sim->ClearTrace();
        EXPECT_EQ(Run(3), 0) << ui.texts.join('|').toStdString();
        dev->SetPump([] { QCoreApplication::processEvents(); });
        EXPECT_EQ(Exported(), QByteArray("A1\nA2\nA3\n"));
        EXPECT_GT(Marks(), 0u);
    }
}

TEST_F(ElemTextRunTest, AnAnswerThatCameAfterTheTimeOutIsNotMarkedByTheNextRun)
{
    for (int kind : {TEXTELEM_TCP, TEXTELEM_COMPORT}) {
        SCOPED_TRACE(kind);
        NextCase();
        std::unique_ptr<ScriptedPeer> peer = AddAskingPeer(kind, [](int n, const QByteArray&) {
            return n == 1 ? std::vector<PeerWrite>{{300, "STALE1\r\n"}} : std::vector<PeerWrite>{{0, "C" + QByteArray::number(n) + "\r\n"}};
        }, 100);
        ElemReady();
        sim->ClearTrace();
        EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
        EXPECT_EQ(Marks(), 0u);
        ASSERT_TRUE(peer->WaitForWrites(1, HANG_MS));
        // The late answer is there before the next run opens the port.
        if (kind == TEXTELEM_COMPORT)
            ASSERT_TRUE(static_cast<const SocatSerialDevice&>(*peer).WaitForElementInput(8, HANG_MS));
        EXPECT_EQ(Run(1), 0) << ui.texts.join('|').toStdString();
        EXPECT_EQ(Exported(), QByteArray("C2\n"));
    }
}

TEST_F(ElemTextRunTest, ADatabaseMarksTheRowItsIndexNamesPastAHundredThousandRows)
{
    CTextElementSql* sql = AddSql(QStringLiteral("select lot from big order by id"));
    ASSERT_TRUE(SqliteOdbc::Exec(sql->m_strDbq,
                                 {"create table big(id integer primary key, lot text)",
                                  "insert into big(id, lot) with recursive c(x) as (select 1 union all select x + 1 from c "
                                  "where x < 100002) select x, 'R' || x from c"}));
    sql->m_nLineIndex = 99998;
    sql->m_nFlags = TEXTSRC_AUTORESET;
    ElemReady();
    EXPECT_EQ(Run(5), 0) << ui.texts.join('|').toStdString();
    EXPECT_EQ(Exported(), QByteArray("R99999\nR100000\nR100001\nR100002\nR1\n"));

    // Without auto reset the last row is marked, and the run stops at the row after it.
    QFile::remove(elem->m_strExportPath);
    sql->m_nFlags = 0;
    sql->m_nLineIndex = 100001;
    ElemReady();
    EXPECT_EQ(Run(2), ZEL_ERR_INVALID_PARAM);
    EXPECT_EQ(Exported(), QByteArray("R100002\n"));
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QLatin1String("no row 100003"))) << ui.texts[0].toStdString();
}

// "SN:" and a value that the second part's source leaves empty: the first part is marked, the
// run stops before the second, naming the element and the place.
TEST_F(ElemTextRunTest, APartWithoutAValueStopsTheRunNamingTheRowLineOrCell)
{
    struct Case
    {
        const char* name;
        const char* kind;
        std::function<void()> add;
        const char* named;
    };
    const Case cases[] = {
        {"database NULL", "SQL database",
         [&] {
             CTextElementSql* e = AddSql(QStringLiteral("select v from vals order by id"));
             ASSERT_TRUE(SqliteOdbc::Exec(e->m_strDbq, {"create table if not exists vals(id integer, v text)", "delete from vals",
                                                        "insert into vals values (1, 'V1'), (2, NULL), (3, 'V3')"}));
         },
         "lots.db: row 2 is empty"},
        {"database empty text", "SQL database",
         [&] {
             CTextElementSql* e = AddSql(QStringLiteral("select v from vals order by id"));
             ASSERT_TRUE(SqliteOdbc::Exec(e->m_strDbq, {"update vals set v = '' where id = 2"}));
         },
         "lots.db: row 2 is empty"},
        {"empty line of a list file", "File",
         [&] {
             ASSERT_TRUE(workDir.writeFile("lines.txt", "V1\n\nV3\n"));
             AddFile(workDir.filePath("lines.txt"));
         },
         "lines.txt: line 2 is empty"},
        {"empty cell of a workbook", "File",
         [&] {
             ASSERT_TRUE(WriteXls(workDir.filePath("lots.xls"), {{"S", {{"LOT"}, {"V1"}, {""}, {"V3"}}}}));
             CTextElementFile* f = AddFile(workDir.filePath("lots.xls"));
             f->m_nFileKind = TEXTFILE_EXCEL;
             f->m_strFieldName = QStringLiteral("LOT");
         },
         "lots.xls: LOT of record 2 is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        Add(std::make_unique<CTextElementStr>(QStringLiteral("SN:")));
        c.add();
        ElemReady();
        sim->ClearTrace();
        EXPECT_EQ(Run(3), ZEL_ERR_INVALID_PARAM);
        EXPECT_EQ(Exported(), QByteArray("SN:V1\n"));
        EXPECT_EQ(owner.count, 1);
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(QLatin1String(c.kind))) << ui.texts[0].toStdString();
        EXPECT_TRUE(ui.texts[0].contains(QLatin1String(c.named))) << ui.texts[0].toStdString();
    }
    // A host that answers an empty line gives no value either.
    NextCase();
    std::unique_ptr<ScriptedPeer> host = AddAskingPeer(TEXTELEM_TCP, [](int, const QByteArray&) {
        return std::vector<PeerWrite>{{0, "\r\n"}};
    }, 3000);
    ElemReady();
    EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
    EXPECT_TRUE(Exported().isEmpty());
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QLatin1String("empty answer"))) << ui.texts[0].toStdString();
}

TEST_F(ElemTextRunTest, ASerialPortOrAFileThatGivesNoValueSaysWhy)
{
    struct Case
    {
        const char* name;
        QByteArray answer;  // empty: silent
        const char* cause;
    };
    const Case cases[] = {
        {"silence", "", "no answer within 300 ms"},
        {"garbage", "\x01\x02\x7f\n", "answer holds characters that are not allowed"},
        {"partial line", "LOT-4", "answer without a line end"},
        {"10,000 characters", QByteArray(10000, 'A') + "\n", "answer longer than 256 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        const QByteArray answer = c.answer;
        std::unique_ptr<ScriptedPeer> device = AddAskingPeer(TEXTELEM_COMPORT, [answer](int, const QByteArray&) {
            return answer.isEmpty() ? std::vector<PeerWrite>{} : std::vector<PeerWrite>{{0, answer}};
        }, 300);
        ElemReady();
        EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(QLatin1String(c.cause))) << ui.texts[0].toStdString();
    }
    // The port gone, and a file past its last line.
    NextCase();
    gf_SetComPortDevice(2, workDir.filePath("ttyGONE"));
    auto com = std::make_unique<CTextElementCom>();
    com->m_nPort = 2;
    Add(std::move(com));
    ElemReady();
    EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QLatin1String("ttyGONE: cannot be opened"))) << ui.texts[0].toStdString();

    NextCase();
    ASSERT_TRUE(workDir.writeFile("one.txt", "T1\n"));
    AddFile(workDir.filePath("one.txt"))->m_nCurLine = 1;
    ElemReady();
    EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QLatin1String("one.txt: no line 2"))) << ui.texts[0].toStdString();
}

// Another program holds the database locked: the part fails within seconds, and a Stop ends
// the wait at once.
TEST_F(ElemTextRunTest, ALockedDatabaseFailsTheRunSoonAndStopEndsTheWait)
{
    CTextElementSql* sql = AddSql(QStringLiteral("select lot from lots order by id"));
    ElemReady();
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("locker"));
        locker.setDatabaseName(QStringLiteral("DRIVER={%1};Database=%2;").arg(QLatin1String(SqliteOdbc::DRIVER), sql->m_strDbq));
        ASSERT_TRUE(locker.open());
        QSqlQuery q(locker);
        ASSERT_TRUE(q.exec(QStringLiteral("begin exclusive")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into lots values (9, 'S9')")));

        EXPECT_EQ(Run(1), ZEL_ERR_INVALID_PARAM);
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(QLatin1String("locked"))) << ui.texts[0].toStdString();
        ui.texts.clear();
        StopSoon();
        EXPECT_EQ(Run(1), ZEL_ERR_USERSTOPMARK);
        EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
        EXPECT_TRUE(Exported().isEmpty());

        EXPECT_TRUE(q.exec(QStringLiteral("rollback")));
        q.finish();
        locker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Exported(), QByteArray("S1\n"));
}

TEST_F(ElemTextRunTest, DatabaseFilesOfAnyNameOpenAndAMissingOneIsNotMade)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* lot;        // null: the file is not there
        QByteArray marked;
        const char* said;
    };
    const Case cases[] = {
        {"semicolon", "a;b.db", "'P1'", "P1\n", nullptr},
        {"equals sign", "a=b.db", "'P2'", "P2\n", nullptr},
        {"braces", "{c}.db", "'P3'", "P3\n", nullptr},
        {"ends in a blank", "d.db ", "'P4'", "P4\n", nullptr},
        {"missing", "gone.db", nullptr, "", "gone.db: no such file"},
        {"a value past the text limit", "long.db", "substr(replace(hex(zeroblob(35000)), '0', 'x'), 1, 70000)", "",
         "row 1 holds more than 65536 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        CTextElementSql* sql = AddSql(QStringLiteral("select lot from lots order by id"));
        sql->m_strDbq = workDir.filePath(QString::fromLatin1(c.file));
        // Made under a plain name: the name itself is what is tried.
        const QString made = workDir.filePath("made.db");
        if (c.lot)
            ASSERT_TRUE(SqliteOdbc::Exec(made, {"create table lots(id integer, lot text)",
                                                "insert into lots select 1, " + QString::fromLatin1(c.lot)})
                        && QFile::rename(made, sql->m_strDbq));
        ElemReady();
        EXPECT_EQ(Run(1), c.said ? ZEL_ERR_INVALID_PARAM : 0) << ui.texts.join('|').toStdString();
        EXPECT_EQ(Exported(), c.marked);
        if (c.said) {
            ASSERT_EQ(ui.texts.size(), 1);
            EXPECT_TRUE(ui.texts[0].contains(QLatin1String(c.said))) << ui.texts[0].toStdString();
        }
        if (!c.lot)
            EXPECT_FALSE(QFile::exists(sql->m_strDbq));
    }
}

// ---- the values each part marks, read from the board's trace

namespace {

// One marked stroke, ends in micrometres, the smaller end first (order and direction of strokes
// change with the run's ordering, the shape does not).
using Stroke = SimStroke;
using Strokes = std::vector<Stroke>;

constexpr double END_X = -40.0, END_Y = -40.0;

// Every part ends with the jump to the end point; a fixed text of each value tells the values
// apart by the strokes it marks.
class PartValuesTest : public VarTextRunTest
{
protected:
    void SetUp() override
    {
        VarTextRunTest::SetUp();
        ZelCfg& zc = dev->m_cfg;
        zc.nEndJumpMode = 6;
        zc.dEndX = END_X;
        zc.dEndY = END_Y;
        text->m_nVarKind = VARTEXT_SERIAL;
        serial = text;
    }
    // The serial text becomes a text with one serial element, exporting to the same file (the
    // plain text leaves the document).
    CTextElementSerialNo* UseElements()
    {
        text->Remove();
        plainText.reset(text);
        serial = AddSerialText(QStringLiteral("marked.txt"), &element);
        return element;
    }
    // A text with one serial element at the end of the document, exporting to the work
    // folder's file of that name.
    CEntSuperText* AddSerialText(const QString& exportName, CTextElementSerialNo** serialElement)
    {
        auto t = std::make_unique<CEntSuperText>();
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        t->m_bVarElements = 1;
        t->m_nExportFlag = TEXTEXPORT_TEXT;
        t->m_strExportPath = workDir.filePath(exportName);
        auto sn = std::make_unique<CTextElementSerialNo>();
        *serialElement = sn.get();
        t->m_elements.push_back(std::move(sn));
        CEntSuperText* out = t.get();
        t.release()->InsertToChildTail(fennix.get());
        return out;
    }
    // The series starts again at 1 with an empty export file.
    void Restart()
    {
        QFile::remove(workDir.filePath("marked.txt"));
        ForgetEndedRuns({workDir.filePath("state"), workDir.filePath("user-state/runs")}, workDir.path());
        if (element) {
            element->m_strStart = element->m_strCur = QStringLiteral("1");
            element->m_nCurMarkCount = 0;
        } else {
            text->m_strSnStart = text->m_strSnCur = QStringLiteral("1");
            text->m_nSnMarkCount = 0;
        }
        SerialReady();
    }
    void SerialReady()
    {
        if (serial == text)
            Ready();
        serial->RebuildAllStrCurve();
        serial->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
    }
    // Both series start again at 1 (B's export file holding markedB), with B left of the serial
    // text: right to left, B joins the serial text's pass.
    void JoinedFromOne(CEntSuperText* b, CTextElementSerialNo* snB, const QByteArray& markedB = QByteArray())
    {
        Restart();
        if (markedB.isEmpty())
            QFile::remove(b->m_strExportPath);
        else
            ASSERT_TRUE(workDir.writeFile(QFileInfo(b->m_strExportPath).fileName(), markedB));
        snB->m_strStart = snB->m_strCur = QStringLiteral("1");
        snB->m_nCurMarkCount = 0;
        b->RebuildAllStrCurve();
        b->UpdateBox(UPDATEBOX_TREE);
        b->Transform(CMatrix2d().Move(serial->GetBox().x1 - 10.0 - b->GetBox().x1, 0.0));
        fennix->UpdataBoundBox(0);
        sim->ClearTrace();
        ui.texts.clear();
    }
    // The marks of each part the line brought, in order.
    std::vector<size_t> FlyPartMarks() const
    {
        std::vector<size_t> parts;
        for (const SimTraceRec& rec : TraceOf(*sim, {SIMTR_FLYWAIT, SIMTR_MARK}))
            if (rec.m_nKind == SIMTR_FLYWAIT)
                parts.push_back(0);
            else if (!parts.empty())
                ++parts.back();
        return parts;
    }
    static Strokes StrokesOf(const std::vector<SimTraceRec>& trace, size_t from, size_t to, Pt2d* at)
    {
        return TraceStrokes(trace, from, to, at->x, at->y);
    }
    // The strokes of a fixed copy of the serial text showing each value from first to last (the
    // board's trace is emptied afterwards).
    void LearnValues(int last, int first = 0)
    {
        QStringList shown;
        for (int v = first; v <= last; ++v)
            shown << QString::number(v);
        LearnShown(shown);
    }
    void LearnShown(const QStringList& shown)
    {
        for (const QString& v : shown) {
            const std::unique_ptr<CEntSuperText> t = FixedTextCopy(*serial, v);
            ASSERT_NE(t, nullptr);
            values[MarkAlone(*t)] = v;
        }
        sim->ClearTrace();
    }
    // The strokes of ent marked alone (it must not be a variable text: nothing steps on).
    Strokes MarkAlone(const CEntity& ent)
    {
        sim->ClearTrace();
        EXPECT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
        EXPECT_EQ(dev->MarkEntArray(&ent, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        EXPECT_EQ(dev->WaitForMarkFinish(), 0);
        return MarkedStrokes();
    }
    // Every stroke of the trace.
    Strokes MarkedStrokes() const
    {
        Pt2d at;
        const std::vector<SimTraceRec> trace = sim->GetTrace();
        return StrokesOf(trace, 0, trace.size(), &at);
    }
    // The strokes of each part that marked any, in order, of the trace's records [first, last).
    std::vector<Strokes> PartStrokes(size_t first = 0, size_t last = SIZE_MAX) const
    {
        return PartStrokesOf(sim->GetTrace(), first, last);
    }
    static std::vector<Strokes> PartStrokesOf(std::vector<SimTraceRec> trace, size_t first, size_t last)
    {
        std::vector<Strokes> out;
        trace.resize(std::min(trace.size(), last));
        size_t from = first;
        Pt2d at;
        StrokesOf(trace, 0, std::min(first, trace.size()), &at);
        for (size_t i = first; i <= trace.size(); ++i) {
            const bool end = i == trace.size()
                             || (trace[i].m_nKind == SIMTR_JUMP && std::fabs(trace[i].m_dX - END_X) < 1e-6
                                 && std::fabs(trace[i].m_dY - END_Y) < 1e-6);
            if (!end)
                continue;
            Strokes part = StrokesOf(trace, from, i, &at);
            if (!part.empty())
                out.push_back(std::move(part));
            from = i;
        }
        return out;
    }
    // The value each part marked, in order ("?" for strokes of no known value).
    QStringList MarkedValues(size_t first = 0, size_t last = SIZE_MAX) const
    {
        QStringList out;
        for (const Strokes& part : PartStrokes(first, last)) {
            const auto it = values.find(part);
            out << (it == values.end() ? QStringLiteral("?") : it->second);
        }
        return out;
    }
    // The strokes of copies of the learnt values, each moved along x.
    Strokes CopiesAt(const std::vector<std::pair<QString, double>>& copies) const
    {
        Strokes out;
        for (const auto& [value, dx] : copies)
            for (const auto& [strokes, v] : values)
                if (v == value)
                    for (Stroke st : strokes) {
                        st[0] += std::llround(dx * 1000.0);
                        st[2] += std::llround(dx * 1000.0);
                        out.push_back(st);
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    int RunKind(int parts, int continuous, int stopAt)
    {
        NewRun(parts);
        run->m_nContinuous = continuous;
        run->m_nPollPauseMs = 0;
        run->m_nLongText = longTextSwitch;
        CMarkRun* r = run.get();
        dev->SetPump([r, stopAt, this] {
            if ((stopAt > 0 && owner.count >= stopAt) || (stopWhen && stopWhen()))
                r->RequestStop();
        });
        run->Begin();
        EXPECT_TRUE(run->Run());
        dev->SetPump([] {});
        return run->GetResult();
    }
    // The Array command on ent alone: nx x ny items 10 apart, serial numbers changing; the
    // copies made.
    int ArrayOf(CEntity* ent, int nx, int ny)
    {
        fennix->BeginPick();
        fennix->PickEntity(ent, 1);
        fennix->EndPick();
        ArraySettings grid;
        grid.nCountX = nx;
        grid.nCountY = ny;
        grid.fDistX = grid.fDistY = 10.0f;
        grid.nDistMode = ArraySettings::DIST_OFFSET;
        return CCmdArray::ArrayPicked(fennix.get(), grid);
    }
    void Fly(int encoder, int perObject, int longText = 0)
    {
        ZelCfg& zc = dev->m_cfg;
        zc.nFly = 1;
        zc.nFlyNoWait = 1;
        zc.nEncoderFly = encoder;
        zc.nFlyPerObject = perObject;
        zc.dEncoderScale = 1.0;
        zc.nFlyLevel = 1;
        sim->SetEncoderSpeed(1e6);
        sim->SetInput(0, 1);
        longTextSwitch = longText;
    }

    CEntSuperText* serial = nullptr;
    CTextElementSerialNo* element = nullptr;
    // The plain text, out of the document once the serial text has elements.
    std::unique_ptr<CEntText> plainText;
    std::map<Strokes, QString> values;
    int longTextSwitch = 0;
    // Asked between the board's steps: true stops the run.
    std::function<bool()> stopWhen;
};

} // namespace

// With the fly switch every way of marking a part marks the value it exports, the first part
// the current value; for plain texts and texts with elements alike.
TEST_F(PartValuesTest, FlyRunsMarkTheValueTheyExport)
{
    struct Case { const char* name; int encoder, perObject, longText; };
    const Case cases[] = {
        {"by input, whole part", 0, 0, 0},        {"by input, object by object", 0, 1, 0},
        {"encoder, whole part", 1, 0, 0},         {"encoder, character by character", 1, 1, 0},
        {"encoder, object by object", 1, 1, 1},
    };
    for (bool elements : {false, true}) {
        if (elements)
            UseElements();
        SerialReady();
        LearnValues(9);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (elements ? ", elements" : ", plain"));
            Restart();
            Fly(c.encoder, c.perObject, c.longText);
            sim->ClearTrace();
            EXPECT_EQ(RunKind(3, 0, 0), 0);
            EXPECT_EQ(MarkedValues(), (QStringList{"1", "2", "3"}));
            EXPECT_EQ(Marked(), QByteArray("1\n2\n3\n"));
            EXPECT_EQ(serial->GetLayoutText(), QStringLiteral("4"));
        }
    }
}

// An arrayed text with elements, by its own array or the array every entity has: a part marks
// every copy with its value, however it is marked, character by character too.
TEST_F(PartValuesTest, EveryCopyOfAnArrayedTextWithElementsMarksThePartsValue)
{
    struct Case { const char* name; int fly, encoder, perObject; };
    const Case cases[] = {
        {"one part at a time", 0, 0, 0},
        {"encoder, whole part", 1, 1, 0},
        {"encoder, character by character", 1, 1, 1},
    };
    UseElements();
    for (bool own : {true, false}) {
        serial->m_nArrayCntX = 3;
        serial->m_dArrayDistX = 10.0;
        serial->m_nTextArray = own ? TEXTARRAY_ON : 0;
        SerialReady();
        values.clear();
        LearnValues(3);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (own ? ", own array" : ", entity's array"));
            Restart();
            if (c.fly)
                Fly(c.encoder, c.perObject);
            else
                dev->m_cfg.nFly = 0;
            sim->ClearTrace();
            EXPECT_EQ(RunKind(2, 0, 0), 0);
            if (c.perObject) {
                // Each character is marked where the head waits for it: the strokes of every
                // copy's characters, each part its value's.
                const std::vector<Strokes> parts = PartStrokes();
                ASSERT_EQ(parts.size(), 2u);
                for (int k = 0; k < 2; ++k)
                    for (const auto& [strokes, v] : values)
                        if (v == QString::number(k + 1))
                            EXPECT_EQ(parts[size_t(k)].size(), strokes.size()) << "part " << k + 1;
            } else {
                EXPECT_EQ(MarkedValues(), (QStringList{"1", "2"}));
            }
            EXPECT_EQ(Marked(), QByteArray("1\n2\n"));
        }
    }
}

// Character by character, a text that joins the serial text's pass is checked against its
// export file as the serial text is: its value already listed stops the run with the message
// before any stroke of that part; the parts written before it are marked whole first, however
// far the board is behind, and the serial text's export of the stopped part is taken back.
TEST_F(PartValuesTest, AJoinedTextsValueAlreadyMarkedStopsTheRunBeforeItsPart)
{
    UseElements();
    CTextElementSerialNo* snB = nullptr;
    CEntSuperText* b = AddSerialText(QStringLiteral("marked-b.txt"), &snB);
    b->m_nExportFlag = TEXTEXPORT_TEXT | TEXTEXPORT_CHECKMARKED;
    Fly(1, 1);
    sim->SetListCapacity(16);
    JoinedFromOne(b, snB);
    ASSERT_EQ(RunKind(2, 0, 0), 0);
    const std::vector<size_t> whole = FlyPartMarks();
    ASSERT_EQ(whole.size(), 2u);
    for (int continuous : {0, 1})
        for (int chunk = 1; chunk <= 4; ++chunk) {
            SCOPED_TRACE(testing::Message() << "continuous " << continuous << ", chunk " << chunk);
            JoinedFromOne(b, snB, "&[\n3\n&]\n");
            sim->SetChunk(chunk);
            EXPECT_EQ(RunKind(6, continuous, 0), ZEL_ERR_USERSTOPMARK);
            std::vector<size_t> parts = FlyPartMarks();
            while (!parts.empty() && parts.back() == 0)
                parts.pop_back();
            EXPECT_EQ(parts, whole);
            EXPECT_EQ(TraceOf(*sim, SIMTR_ENCODERRESET).size(), 2u);
            EXPECT_EQ(ui.texts, QStringList{QStringLiteral("3\nis already marked!")});
            EXPECT_EQ(Marked(), QByteArray("1\n2\n"));
            EXPECT_EQ(run->GetPartsMarked(), 2);
            EXPECT_EQ(serial->GetLayoutText(), QStringLiteral("3"));
            EXPECT_EQ(b->GetLayoutText(), QStringLiteral("3"));
        }
}

// Character by character, a second text with elements goes on the first one's encoder count.
// A Stop at any moment of the second of three parts: the parts whose marks all ran keep both
// texts' values, each listed once in its export file; a part cut short gives them back and is
// told.
// Swept across the board's pace on its shortest list, parts waiting for each other or written
// ahead.
TEST_F(PartValuesTest, AStopAnywhereInACharacterPassCountsBothTextsValues)
{
    UseElements();
    CTextElementSerialNo* snB = nullptr;
    CEntSuperText* b = AddSerialText(QStringLiteral("marked-b.txt"), &snB);
    auto markedB = [&] {
        QFile f(b->m_strExportPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Fly(1, 1);
    JoinedFromOne(b, snB);
    ASSERT_EQ(RunKind(6, 0, 0), 0);
    const std::vector<size_t> whole = FlyPartMarks();
    ASSERT_EQ(whole.size(), 6u);
    // One encoder count a part, both texts on it.
    EXPECT_EQ(TraceOf(*sim, SIMTR_ENCODERRESET).size(), 6u);
    EXPECT_EQ(markedB(), "1\n2\n3\n4\n5\n6\n");

    bool cutInB = false;
    for (int continuous : {0, 1})
        for (int chunk = 1; chunk <= 4; ++chunk) {
            int stopAt = 1;
            for (bool ended = false; !ended && stopAt < 2000; ++stopAt) {
                SCOPED_TRACE(testing::Message() << "continuous " << continuous << ", chunk " << chunk
                                                << ", stop at " << stopAt);
                JoinedFromOne(b, snB);
                sim->SetListCapacity(16);
                sim->SetChunk(chunk);
                // Counted from the second part's trigger: the first part is marked whole.
                int pumped = 0;
                stopWhen = [&] {
                    return (sim->GetFlyWaitCount() >= 2 && ++pumped == stopAt) || (continuous && owner.count >= 3);
                };
                const int r = RunKind(3, continuous, 0);
                stopWhen = nullptr;
                const std::vector<size_t> parts = FlyPartMarks();
                ASSERT_LE(parts.size(), whole.size());
                int marked = 0;
                bool cut = false;
                for (size_t i = 0; i < parts.size(); ++i) {
                    if (parts[i] == whole[i] && marked == int(i))
                        ++marked;
                    else if (parts[i] > 0)
                        cut = true;
                    // The first text's characters take the first marks of a part.
                    cutInB = cutInB || (parts[i] > whole[i] / 2 && parts[i] < whole[i]);
                }
                QByteArray listed;
                for (int v = 1; v <= marked; ++v)
                    listed += QByteArray::number(v) + '\n';
                ended = r == 0 || marked >= 2;
                EXPECT_GE(marked, 1);
                EXPECT_EQ(run->GetPartsMarked(), marked);
                EXPECT_EQ(Marked(), listed);
                EXPECT_EQ(markedB(), listed);
                EXPECT_EQ(serial->GetLayoutText(), QString::number(marked + 1));
                EXPECT_EQ(b->GetLayoutText(), QString::number(marked + 1));
                EXPECT_EQ(ui.texts.join('\n').contains(QLatin1String("cut short")), cut)
                    << ui.texts.join('\n').toStdString();
                if (HasFailure())
                    return;
            }
            EXPECT_LT(stopAt, 2000);
        }
    EXPECT_TRUE(cutInB);
}

// A run that ends early (Stop, or a write the board refuses) leaves every value it did not mark
// for the next run: over both runs each value is marked once, in order.
TEST_F(PartValuesTest, ARunEndedEarlyLeavesTheNextValueForTheNextPart)
{
    struct Case { const char* name; bool elements; int fly; int faultAt; bool counting; bool inEndDelay = false; };
    const Case cases[] = {
        {"counted, stopped", false, 0, 0, true},
        {"counted, stopped in the end delay", false, 0, 0, true, true},
        {"not counted, stopped in the end delay", false, 0, 0, false, true},
        {"counted, a write refused", false, 0, 3, true},
        {"by input, stopped", false, 1, 0, false},
        {"by input, stopped in the end delay", false, 1, 0, false, true},
        {"encoder fly, stopped", false, 2, 0, false},
        {"elements, counted, stopped", true, 0, 0, true},
        {"elements, counted, a write refused", true, 0, 3, true},
        {"elements, not counted, a write refused", true, 0, 3, false},
        {"elements, encoder fly, stopped", true, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.elements && !element)
            UseElements();
        dev->m_cfg.nFly = 0;
        Restart();
        LearnValues(20);
        sim->ClearFaults();
        if (c.fly)
            Fly(c.fly == 2, 0);
        dev->m_cfg.nPartByPart = !c.counting && !c.fly;
        if (c.faultAt)
            sim->InjectFault("MarkEntArray", c.faultAt, ZEL_ERR_INVALID_PARAM);
        // In real time, so that the Stop lands while the second part's end delay runs, its
        // marks done.
        dev->m_cfg.nEndDelay = c.inEndDelay ? 300 : 0;
        sim->SetTimeRate(c.inEndDelay ? 1.0 : 0.0);
        stopWhen = [&] {
            const std::vector<SimTraceRec> t = sim->GetTrace();
            return owner.count > 20
                   || (c.inEndDelay && !t.empty() && t.back().m_nKind == SIMTR_DELAY && MarkedValues().size() == 2);
        };
        RunKind(1000, 1, c.faultAt || c.inEndDelay ? 0 : 2);
        stopWhen = nullptr;
        sim->SetTimeRate(0.0);
        dev->m_cfg.nEndDelay = 0;
        QStringList first = MarkedValues();
        sim->ClearFaults();
        dev->m_cfg.nFly = 0;
        EXPECT_EQ(RunKind(2, 0, 0), 0);
        QStringList all = MarkedValues();
        // A part the Stop cut short is marked again whole.
        if (!first.isEmpty() && first.last() == QStringLiteral("?"))
            all.removeAt(first.size() - 1);
        ASSERT_GE(all.size(), 3) << first.join(' ').toStdString();
        QStringList expected;
        for (int v = 1; v <= all.size(); ++v)
            expected << QString::number(v);
        EXPECT_EQ(all, expected) << "first run " << first.join(' ').toStdString();
        EXPECT_EQ(Marked(), expected.join('\n').toUtf8() + '\n');
    }
}

// A counted run of one part per start ends at its total, and the part count is the parts marked,
// however far the board runs between two looks of the host.
TEST_F(PartValuesTest, OnePartPerStartCountsThePartsItMarked)
{
    LearnValues(9);
    dev->m_cfg.nOnePartPerStart = 1;
    for (int total : {2, 3, 5})
        for (int chunk = 1; chunk <= 48; ++chunk) {
            SCOPED_TRACE("total " + std::to_string(total) + ", chunk " + std::to_string(chunk));
            Restart();
            sim->SetChunk(chunk);
            sim->ClearTrace();
            EXPECT_EQ(RunKind(total, 1, 0), 0);
            QStringList expected;
            for (int v = 1; v <= total; ++v)
                expected << QString::number(v);
            EXPECT_EQ(MarkedValues(), expected);
            EXPECT_EQ(Marked(), expected.join('\n').toUtf8() + '\n');
            EXPECT_EQ(owner.count, total);
            EXPECT_EQ(run->GetPartsMarked(), total);
            if (HasFailure())
                return;
        }
}

// The serial array of a plain text: each copy of a part marks its own value, the next part goes
// on after the last copy, and a part taken back is all its copies, in the export file and in
// what the save question names alike.
TEST_F(PartValuesTest, EachCopyOfASerialArrayMarksItsOwnValue)
{
    SerialReady();
    LearnValues(9);
    text->m_nSnFlag |= SN_FLAG_ARRAY;
    text->m_nSnCountX = 3;
    text->m_dSnIncX = 10.0;
    Restart();
    EXPECT_EQ(RunKind(2, 0, 0), 0);
    const std::vector<Strokes> parts = PartStrokes();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0] == CopiesAt({{"1", 0.0}, {"2", 10.0}, {"3", 20.0}}));
    EXPECT_TRUE(parts[1] == CopiesAt({{"4", 0.0}, {"5", 10.0}, {"6", 20.0}}));
    EXPECT_EQ(Marked(), QByteArray("1\n2\n3\n4\n5\n6\n"));
    // The save question names every copy's value, not each part's first.
    EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"1 to 6"});
    StepBack(1);
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("4"));
    EXPECT_EQ(fennix->GetRunValues().Ranges(), QStringList{"1 to 3"});
}

// A series with no value for the next part stops the run before that part, saying why; a
// current value that is no number is never marked.
TEST_F(PartValuesTest, ASerialWithoutAValueForThePartStopsTheRunAndSaysWhy)
{
    UseElements();
    element->m_nMode = SNMODE_USER;
    element->m_strUserDigits = QStringList{"0", "1", "2"};
    element->m_strStart = element->m_strCur = QStringLiteral("2");
    element->m_nIncrement = -1;
    SerialReady();
    LearnValues(2);
    ui.texts.clear();
    EXPECT_NE(RunKind(5, 0, 0), 0);
    EXPECT_EQ(MarkedValues(), (QStringList{"2", "1", "0"}));
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("after 0"))) << ui.texts[0].toStdString();

    element->m_nMode = SNMODE_DEC;
    element->m_strCur = QStringLiteral("12345678901234567890");
    element->m_nCurMarkCount = 0;
    sim->ClearTrace();
    ui.texts.clear();
    EXPECT_NE(RunKind(1, 0, 0), 0);
    EXPECT_TRUE(MarkedValues().isEmpty());
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("12345678901234567890")));
}

// A series whose every value is filtered stops the run before its first part, with a limit or
// without, for plain texts and texts with elements: nothing is marked and the operator reads why.
TEST_F(PartValuesTest, ASeriesFilteredThroughStopsTheRunBeforeItsFirstPart)
{
    struct Case { const char* name; bool elements; const char* limit; int continuous; };
    const Case cases[] = {
        {"plain", false, "", 0},
        {"plain, within a limit, counted", false, "09000", 1},
        {"elements", true, "", 0},
        {"elements, within a limit, counted", true, "09000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.elements && !element)
            UseElements();
        // Every value of 02267, 02277, ... ends in 7.
        if (element) {
            element->m_strStart = element->m_strCur = QStringLiteral("02267");
            element->m_strLimit = QString::fromUtf8(c.limit);
            element->m_nIncrement = 10;
            element->m_bFilter = 1;
            element->m_strFilter[0] = QStringLiteral("7");
        } else {
            text->m_strSnStart = text->m_strSnCur = QStringLiteral("02267");
            text->m_strSnLimit = QString::fromUtf8(c.limit);
            text->m_nSnIncrement = 10;
            text->m_nSnFlag = SN_FLAG_FILTER | (*c.limit ? SN_FLAG_RESETLIMIT : 0);
            text->m_strSnFilter[0] = QStringLiteral("7");
        }
        SerialReady();
        QFile::remove(workDir.filePath("marked.txt"));
        sim->ClearTrace();
        ui.texts.clear();
        EXPECT_NE(RunKind(3, c.continuous, 0), 0);
        EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
        EXPECT_TRUE(Marked().isEmpty());
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("02267: its filter skips every value")))
            << ui.texts[0].toStdString();
    }
}

// Modify > Array on a text with a serial element: copy k starts k values on and every item,
// the picked text too, steps by the number of items, so one part marks four values of its own
// and the next part the four after them.
TEST_F(PartValuesTest, ArrayCopiesOfATextWithASerialElementMarkValuesOfTheirOwn)
{
    UseElements();
    Restart();
    LearnValues(9);
    ASSERT_EQ(ArrayOf(serial, 4, 1), 3);
    sim->ClearTrace();
    EXPECT_EQ(RunKind(2, 0, 0), 0);
    const std::vector<Strokes> parts = PartStrokes();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0] == CopiesAt({{"1", 0.0}, {"2", 10.0}, {"3", 20.0}, {"4", 30.0}})) << MarkedValues().join(' ').toStdString();
    EXPECT_TRUE(parts[1] == CopiesAt({{"5", 0.0}, {"6", 10.0}, {"7", 20.0}, {"8", 30.0}}));
    EXPECT_EQ(Marked(), QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n"));
}

// An export file that cannot be written turns off the guard against marking a value twice: the
// run stops before the value is marked, naming the file.
TEST_F(PartValuesTest, AnExportFileThatCannotBeWrittenStopsTheRun)
{
    struct Case { const char* name; int continuous, fly; };
    const Case cases[] = {{"one part", 0, 0}, {"counted", 1, 0}, {"by input", 0, 1}, {"encoder fly", 0, 2}};
    text->m_strExportFile = workDir.filePath("no-such-folder/marked.txt");
    SerialReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->m_cfg.nFly = 0;
        if (c.fly)
            Fly(c.fly == 2, 0);
        sim->ClearTrace();
        ui.texts.clear();
        EXPECT_NE(RunKind(3, c.continuous, 0), 0);
        EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].contains(text->m_strExportFile)) << ui.texts[0].toStdString();
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("1"));
    }
}

// ---- values from outside, read from the board's trace

namespace {

// A text whose one element asks a network host, a serial device or a database for each part.
class OutsideValuesTest : public PartValuesTest
{
protected:
    void SetUp() override
    {
        PartValuesTest::SetUp();
        UseElements();
        asking = serial;
        element = nullptr;
        gf_SetSqlCredentialsFile(workDir.filePath("creds/dbcredentials"));
        // A real board runs on a short list while the host writes.
        sim->SetListCapacity(16);
    }
    void TearDown() override
    {
        gf_SetComPortDevice(2, QString());
        gf_SetSqlCredentialsFile(QString());
        PartValuesTest::TearDown();
    }
    void Use(std::unique_ptr<CTextElement> e)
    {
        asking->m_elements.clear();
        asking->m_elements.push_back(std::move(e));
        QFile::remove(workDir.filePath("marked.txt"));
        ui.texts.clear();
        SerialReady();
        sim->ClearTrace();
    }

    CEntSuperText* asking = nullptr;
    SqliteOdbc odbc;
};

} // namespace

// The peer sends a line of its own (a status line) 10, 50 or 200 ms after each answer, and the
// parts go as fast as the board marks them, so the line comes after the next part has begun.
// Each case runs another kind of run and another chunk of the board between two pumps.
TEST_F(OutsideValuesTest, EachPartMarksTheAnswerToItsRequestWhenThePeerSendsALineAfterIt)
{
    struct RunCase { const char* name; int partByPart, continuous, byInput; };
    const RunCase runs[] = {
        {"one part at a time", 0, 0, 0}, {"part by part", 1, 1, 0}, {"counted", 0, 1, 0}, {"by input", 0, 0, 1},
    };
    LearnShown({"A1", "A2", "A3", "A4", "B1", "B2", "B3"});
    int i = 0;
    for (int kind : {TEXTELEM_TCP, TEXTELEM_COMPORT})
        for (int late : {10, 50, 200}) {
            const RunCase& r = runs[i % std::size(runs)];
            sim->SetChunk(1 + i++ % 4);
            SCOPED_TRACE((kind == TEXTELEM_TCP ? "network, line " : "serial, line ") + std::to_string(late) + " ms after, "
                         + r.name);
            std::unique_ptr<CTextElement> e;
            std::unique_ptr<ScriptedPeer> peer = MakeAskingPeer(kind, [late](int n, const QByteArray&) {
                const QByteArray k = QByteArray::number(n);
                return std::vector<PeerWrite>{{0, "A" + k + "\r\n"}, {late, "B" + k + "\r\n"}};
            }, 3000, e);
            Use(std::move(e));
            dev->m_cfg.nPartByPart = r.partByPart;
            dev->m_cfg.nFly = 0;
            if (r.byInput)
                Fly(0, 0);
            // A continuous run is stopped once three parts are counted.
            const int result = RunKind(3, r.continuous, r.continuous ? 3 : 0);
            EXPECT_EQ(result, r.continuous ? ZEL_ERR_USERSTOPMARK : 0) << ui.texts.join('|').toStdString();
            QStringList whole = MarkedValues();
            whole.removeAll(QStringLiteral("?"));
            EXPECT_EQ(whole, (QStringList{"A1", "A2", "A3"}));
            EXPECT_EQ(Marked(), QByteArray("A1\nA2\nA3\n"));
        }
}

// A Stop while the next part waits for the lines after the last answer ends the run as a Stop,
// before the next request goes out.
TEST_F(OutsideValuesTest, AStopWhileTheNextPartWaitsForLinesAfterAnAnswerEndsTheRun)
{
    LearnShown({"A1", "A2"});
    for (int kind : {TEXTELEM_TCP, TEXTELEM_COMPORT}) {
        SCOPED_TRACE(kind == TEXTELEM_TCP ? "network" : "serial");
        std::unique_ptr<CTextElement> e;
        std::unique_ptr<ScriptedPeer> peer = MakeAskingPeer(kind, [](int n, const QByteArray&) {
            return std::vector<PeerWrite>{{0, "A" + QByteArray::number(n) + "\r\n"}};
        }, 3000, e);
        Use(std::move(e));
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [this] {
            if (owner.count >= 1)
                run->RequestStop();
        });
        stopper.start(5);
        EXPECT_EQ(RunKind(3, 0, 0), ZEL_ERR_USERSTOPMARK);
        EXPECT_EQ(MarkedValues(), QStringList{"A1"});
        EXPECT_EQ(peer->Requests().size(), 1);
        EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
    }
}

// A '%' and a digit in the query are the query's own, wherever the element adds to it.
TEST_F(OutsideValuesTest, ADatabaseQueryHoldingPercentSignsMarksItsOwnRows)
{
    struct Case { const char* name; const char* query; QStringList rows; };
    const Case cases[] = {
        {"printf width", "select printf('SN%02d', id) from lots order by id", {"SN01", "SN02", "SN03"}},
        {"LIKE with a digit", "select lot from lots where lot like '%2%' or lot like '%3%' order by id", {"S2", "S3"}},
        {"%1 in a text", "select lot || '%1' from lots order by id", {"S1%1", "S2%1", "S3%1"}},
        {"%2 in a text", "select lot || '%2' from lots order by id", {"S1%2", "S2%2", "S3%2"}},
    };
    for (const Case& c : cases)
        LearnShown(c.rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(MakeSqlElement(odbc, workDir.filePath("lots.db"), QString::fromLatin1(c.query)));
        const int parts = int(c.rows.size());
        EXPECT_EQ(RunKind(parts, 0, 0), 0) << ui.texts.join('|').toStdString();
        EXPECT_EQ(MarkedValues(), c.rows);
        EXPECT_EQ(Marked(), c.rows.join('\n').toUtf8() + '\n');
        // Past its last row the run stops, naming it: the query's rows are its own.
        ui.texts.clear();
        EXPECT_EQ(RunKind(1, 0, 0), ZEL_ERR_INVALID_PARAM);
        EXPECT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts.join('|').endsWith(QStringLiteral("lots.db: no row %1").arg(parts + 1))) << ui.texts.join('|').toStdString();
    }
}

// ---- the moment a run ends, swept across whole runs

namespace {

// Every kind of run, ended at any moment, then a plain run: read from the trace part by part.
class RunKindTest : public PartValuesTest
{
protected:
    enum Kind { ONE_AT_A_TIME, PART_BY_PART, COUNTED, BY_INPUT, FLY, FLY_CONTINUOUS };
    struct KindCase { const char* name; Kind kind; };
    static constexpr KindCase KINDS[] = {
        {"one part at a time", ONE_AT_A_TIME}, {"part by part", PART_BY_PART}, {"counted", COUNTED},
        {"by input", BY_INPUT},                {"fly with the encoder", FLY},
    };

    // A kind of run with its fly switches and the line's start input waited for in the list.
    struct KindSetting { const char* name; Kind kind; int perObject, longText; bool continuous, inputInList; };

    void TearDown() override
    {
        dev->m_cfg.nStartInBit = -1;
        dev->m_cfg.nInListWait = 0;
        PartValuesTest::TearDown();
    }
    void SetKind(Kind kind)
    {
        ZelCfg& zc = dev->m_cfg;
        zc.nFly = 0;
        zc.nPartByPart = kind == PART_BY_PART;
        if (kind == BY_INPUT || kind == FLY || kind == FLY_CONTINUOUS)
            Fly(kind != BY_INPUT, 0);
    }
    void SetKind(const KindSetting& k)
    {
        SetKind(k.kind);
        ZelCfg& zc = dev->m_cfg;
        zc.nFlyPerObject = k.perObject;
        longTextSwitch = k.longText;
        zc.nStartInBit = k.inputInList ? 1 : -1;
        zc.nInListWait = k.inputInList ? 1 : 0;
    }
    // Where the line's start input is waited for in the list, it comes and goes at every pump.
    void PaceStartInput(const KindSetting& k)
    {
        if (k.inputInList)
            sim->SetInput(1, (inputLevel = !inputLevel) ? 1 : 0);
    }
    // A serial text shown at v.
    static void Show(CEntText* t, int v)
    {
        t->m_strSnCur = QString::number(v);
        t->m_nSnMarkCount = 0;
        t->UpdateValue();
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
    }
    static bool Continuous(Kind kind) { return kind == PART_BY_PART || kind == COUNTED || kind == FLY_CONTINUOUS; }
    // The run of two parts of kind, ended by end() asked at every pump (null: ends by itself,
    // or a continuous run after two parts).
    void RunOnce(Kind kind, const std::function<bool()>& end)
    {
        SetKind(kind);
        stopWhen = end;
        RunKind(2, Continuous(kind) ? 1 : 0, Continuous(kind) ? 2 : 0);
        stopWhen = nullptr;
    }
    // The values the operator is told stay used because the board cannot tell whether it marked
    // them (the first number of each text's values).
    static std::set<int> KeptValues(const QStringList& told)
    {
        std::set<int> out;
        const QRegularExpression number(QStringLiteral("(\\d+)"));
        auto first = [&](const QString& values) { return number.match(ValuesNamed(values)).captured(1).toInt(); };
        for (const QString& t : told) {
            const QRegularExpressionMatch one =
                QRegularExpression(QStringLiteral("marked the part with the values (.+): they stay used")).match(t);
            if (one.hasMatch())
                out.insert(first(one.captured(1)));
            const QRegularExpressionMatch range =
                QRegularExpression(QStringLiteral("the values from (.+) to (.+) may have been marked")).match(t);
            if (range.hasMatch())
                for (int v = first(range.captured(1)); v <= first(range.captured(2)); ++v)
                    out.insert(v);
        }
        return out;
    }
    // After the ended run, a plain run of two parts. Over both, every value from start is marked
    // whole once and in order, the export file lists exactly those, and a part cut short is told
    // with the value to be marked again. Only where mayKeep, values the board could not tell
    // about stay used: they are named to the operator, marked at most once and never again later.
    void ExpectEveryValueOnce(const std::string& where, int start = 1, bool mayKeep = false)
    {
        const QStringList first = MarkedValues();
        const QStringList told = ui.texts;
        const size_t firstEnd = sim->GetTrace().size();
        sim->ClearFaults();
        SetKind(ONE_AT_A_TIME);
        EXPECT_EQ(RunKind(2, 0, 0), 0) << where;
        // A part cut short ends without its end jump: each run's parts are read apart.
        QStringList all = first + MarkedValues(firstEnd);
        all.removeAll(QStringLiteral("?"));
        const std::set<int> kept = KeptValues(told);
        const std::string context = where + ": first run " + first.join(' ').toStdString() + ", told "
                                    + told.join(" | ").toStdString();
        if (!mayKeep)
            EXPECT_TRUE(kept.empty()) << context;
        // A value kept used may have been marked, once.
        QStringList expected, used;
        for (int v = start; expected.size() < all.size(); ++v) {
            used << QString::number(v);
            if (!kept.count(v) || all[expected.size()] == QString::number(v))
                expected << QString::number(v);
        }
        EXPECT_EQ(all, expected) << context;
        EXPECT_EQ(Marked(), used.join('\n').toUtf8() + (used.isEmpty() ? "" : "\n")) << context;
        if (!first.isEmpty() && first.last() == QStringLiteral("?")) {
            const qsizetype whole = first.size() - first.count(QStringLiteral("?"));
            const QString again = whole < expected.size() ? expected[whole] : QString();
            const bool named = std::any_of(told.begin(), told.end(), [&](const QString& t) {
                return t.contains(QStringLiteral("cut short")) && t.contains(again);
            });
            EXPECT_TRUE(named || !kept.empty()) << context;
        }
    }

    // How a run ends at pump at: the first three, or every one when all.
    struct End { const char* name; std::function<void(int at, int pump)> act; };
    std::vector<End> Ends(bool all)
    {
        std::vector<End> out = {
            {"board lost", [this](int at, int pump) {
                 if (pump == at)
                     sim->Unplug();
             }},
            {"stopped, the count of marks done unreadable", [this](int at, int pump) {
                 if (pump != at)
                     return;
                 run->RequestStop();
                 for (int i = 0; i < 4; ++i)
                     sim->InjectFault("GetLaserCmdsRun", 1, ZEL_ERR_CMD_OUTTIME);
             }},
            {"a count read failing, then the board lost", [this](int at, int pump) {
                 if (pump == at) {
                     sim->InjectFault("GetLaserCmdsWritten", 1, ZEL_ERR_CMD_OUTTIME);
                     sim->InjectFault(dev->m_cfg.nFly ? "GetFlyWaitCount" : "GetMarkCount", 1, ZEL_ERR_CMD_OUTTIME);
                 }
                 if (pump == at + 5)
                     sim->Unplug();
             }},
        };
        if (!all)
            return out;
        auto fault = [this](const char* call) {
            return [this, call](int at, int pump) {
                if (pump == at)
                    sim->InjectFault(call, 1, ZEL_ERR_CMD_OUTTIME);
            };
        };
        out.push_back({"stopped", [this](int at, int pump) {
                           if (pump == at)
                               run->RequestStop();
                       }});
        out.push_back({"the count of marks done unreadable once", fault("GetLaserCmdsRun")});
        out.push_back({"the count of commands written unreadable once", fault("GetLaserCmdsWritten")});
        out.push_back({"the part count unreadable", fault("GetFlyWaitCount")});
        return out;
    }

    bool inputLevel = false;
};

// Two serial texts, "A" exporting, "B" beside it, both from 1: a part is whole when it marks the
// strokes of both at one value.
class RunEndSweepTest : public RunKindTest
{
protected:
    void SetUp() override
    {
        RunKindTest::SetUp();
        text->SetName(QStringLiteral("A"));
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1");
        SerialReady();
        std::unique_ptr<CEntity> copy(text->GetTreeCopy());
        second = static_cast<CEntText*>(copy.get());
        second->SetName(QStringLiteral("B"));
        second->m_bExport = 0;
        second->Transform(CMatrix2d().Move(15.0, 0.0));
        copy.release()->InsertToChildTail(fennix.get());
        RestartBoth();
        // Parts written ahead of the board and kept used move the plain run on.
        LearnBoth(30);
    }
    void RestartBoth()
    {
        Restart();
        second->m_strSnStart = second->m_strSnCur = QStringLiteral("1");
        second->m_nSnMarkCount = 0;
        second->UpdateValue();
        second->RebuildAllStrCurve();
        second->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
    }
    // The strokes of both texts showing one value.
    void LearnBoth(int last)
    {
        std::vector<int> all;
        for (int v = 0; v <= last; ++v)
            all.push_back(v);
        LearnBoth(all);
    }
    void LearnBoth(const std::vector<int>& all)
    {
        for (int v : all) {
            sim->ClearTrace();
            ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
            for (CEntText* t : {text, second}) {
                const std::unique_ptr<CEntSuperText> c = FixedTextCopy(*t, QString::number(v));
                ASSERT_NE(c, nullptr);
                ASSERT_EQ(dev->MarkEntArray(c.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
            }
            ASSERT_EQ(dev->WaitForMarkFinish(), 0);
            Pt2d at;
            const std::vector<SimTraceRec> trace = sim->GetTrace();
            values[StrokesOf(trace, 0, trace.size(), &at)] = QString::number(v);
        }
        sim->ClearTrace();
    }

    // Every kind of run from reset(), stopped at each stride-th of its pumps in turn (one command
    // of the board between two pumps), then check(where).
    void SweepStops(const std::function<void()>& reset, const std::function<void(const std::string&)>& check,
                    int stride = 1)
    {
        sim->SetChunk(1);
        for (const KindCase& c : KINDS) {
            SCOPED_TRACE(c.name);
            reset();
            int pumps = 0;
            RunOnce(c.kind, [&] {
                ++pumps;
                return false;
            });
            ASSERT_GT(pumps, 10);
            for (int k = 1; k <= pumps; k += stride * CHECKING_STRIDE) {
                reset();
                int n = 0;
                RunOnce(c.kind, [&] { return ++n >= k; });
                check(std::string(c.name) + ", stopped at pump " + std::to_string(k));
                if (HasFailure())
                    return;
            }
        }
    }

    CEntText* second = nullptr;
};

} // namespace

// The export file is the record of what was marked: read at every moment of a run (where the
// program could die), it lists the values of the parts the board has marked whole so far and
// no other, also while the run writes parts far ahead of the board; with the marked check the
// run is not refused by the values it wrote ahead. After a Stop it lists exactly the parts
// marked whole.
TEST_F(RunEndSweepTest, AtEveryMomentTheExportFileListsOnlyPartsMarkedWhole)
{
    const KindSetting kinds[] = {
        {"one part at a time", ONE_AT_A_TIME, 0, 0, false, false},
        {"part by part", PART_BY_PART, 0, 0, true, false},
        {"counted", COUNTED, 0, 0, true, false},
        {"counted, start input in the list", COUNTED, 0, 0, true, true},
        {"by input", BY_INPUT, 0, 0, false, false},
        {"fly by part, continuous", FLY_CONTINUOUS, 0, 0, true, false},
        {"fly by object, continuous", FLY_CONTINUOUS, 1, 1, true, false},
        {"fly by character, continuous", FLY_CONTINUOUS, 1, 0, true, false},
    };
    auto listed = [this] {
        QStringList out = QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts);
        out.removeAll(QStringLiteral("&["));
        out.removeAll(QStringLiteral("&]"));
        return out;
    };
    auto whole = [this] {
        QStringList out = MarkedValues();
        out.removeAll(QStringLiteral("?"));
        return out;
    };
    for (int check : {0, 1})
        for (size_t n = 0; n < std::size(kinds); ++n) {
            const KindSetting& k = kinds[n];
            const int chunk = 1 + int(n + check) % 4;
            const int capacity = std::array<int, 3>{0, 16, 4096}[(n + check) % 3];   // 0: its least
            SCOPED_TRACE(std::string(k.name) + ", chunk " + std::to_string(chunk) + ", list " + std::to_string(capacity)
                         + (check ? ", marked check" : ""));
            text->m_bCheckMarked = check;
            RestartBoth();
            sim->ClearTrace();
            ui.texts.clear();
            sim->SetChunk(chunk);
            sim->SetListCapacity(capacity);
            SetKind(k);
            int pumps = 0;
            stopWhen = [&] {
                PaceStartInput(k);
                const QStringList now = listed();
                if (++pumps % 3 == 0 || !now.isEmpty()) {
                    const QStringList marked = whole();
                    EXPECT_EQ(now, marked.mid(0, now.size())) << "at pump " << pumps << ", whole: " << marked.join(' ').toStdString();
                }
                return HasFailure();
            };
            const int r = RunKind(k.continuous ? 6 : 2, k.continuous ? 1 : 0, k.continuous ? 6 : 0);
            stopWhen = nullptr;
            EXPECT_EQ(r, k.continuous ? ZEL_ERR_USERSTOPMARK : 0) << ui.texts.join(" | ").toStdString();
            EXPECT_EQ(listed(), whole());
            // A fly run counts a part once its trigger passed: a Stop then may cut it short.
            EXPECT_GE(whole().size(), k.continuous ? 5 : 2);
            if (HasFailure())
                return;
        }
}

// A Stop pressed at any moment of any kind of run: one command of the board between two pumps.
TEST_F(RunEndSweepTest, AStopAtAnyMomentMarksEveryValueWholeOnce)
{
    SweepStops(
        [this] {
            RestartBoth();
            sim->ClearTrace();
            ui.texts.clear();
        },
        [this](const std::string& where) { ExpectEveryValueOnce(where); });
}

// A board call that fails at any point of any kind of run.
TEST_F(RunEndSweepTest, AFailingBoardCallAtAnyPointMarksEveryValueWholeOnce)
{
    for (const KindCase& c : KINDS) {
        SCOPED_TRACE(c.name);
        RestartBoth();
        sim->ClearTrace();
        sim->ClearCallLog();
        RunOnce(c.kind, nullptr);
        const std::vector<std::string> calls = sim->GetCallLog();
        ASSERT_FALSE(calls.empty());
        std::map<std::string, int> seen;
        for (const std::string& op : calls) {
            const int nth = ++seen[op];
            // Reading the board is no write.
            if (op.rfind("list", 0) != 0 && op.rfind("Mark", 0) != 0 && op.rfind("ls", 0) != 0)
                continue;
            RestartBoth();
            sim->ClearTrace();
            ui.texts.clear();
            sim->InjectFault(op, nth, ZEL_ERR_INVALID_PARAM);
            RunOnce(c.kind, nullptr);
            sim->ClearFaults();
            ExpectEveryValueOnce(std::string(c.name) + ", " + op + " #" + std::to_string(nth) + " failing");
            if (HasFailure())
                return;
        }
    }
}

// A read of a board count that fails once, at one of its first calls, then a Stop: no part
// counts as marked on a guess. A part whose laser commands could not be counted when it closed
// is marked again, or the operator is told that its values stay used.
TEST_F(RunEndSweepTest, AFailingReadOfABoardCountThenAStopMarksEveryValueWholeOnce)
{
    sim->SetChunk(1);
    for (const KindCase& c : KINDS)
        for (const char* op : {"GetLaserCmdsWritten", "GetLaserCmdsRun", "GetMarkCount", "GetFlyWaitCount"}) {
            RestartBoth();
            sim->ClearCallLog();
            RunOnce(c.kind, nullptr);
            const std::vector<std::string> calls = sim->GetCallLog();
            const int count = int(std::count(calls.begin(), calls.end(), std::string(op)));
            for (int nth = 1; nth <= std::min(count, 3); ++nth) {
                // The first part's close: a Stop at every early pump.
                const bool close = std::string(op) == "GetLaserCmdsWritten" && nth == 2;
                for (int k = close ? 1 : 3; k <= 12; k += (close ? 1 : 3) * CHECKING_STRIDE) {
                    const std::string where = std::string(c.name) + ", " + op + " #" + std::to_string(nth)
                                              + " failing, stopped at pump " + std::to_string(k);
                    RestartBoth();
                    sim->ClearTrace();
                    ui.texts.clear();
                    sim->InjectFault(op, nth, ZEL_ERR_CMD_OUTTIME);
                    int n = 0;
                    RunOnce(c.kind, [&] { return ++n >= k; });
                    ExpectEveryValueOnce(where, 1, true);
                    if (HasFailure())
                        return;
                }
            }
        }
}

// A continuous run paced by the start input while the host writes into a short list: when the
// line waits for a part, the part counter shows every part the board marked. The board is lost
// while it marks the third part and the host writes "A" of the fourth: the message counts the
// parts marked and names, as the last values used, the fourth part's of both texts, which it
// takes together.
TEST_F(RunEndSweepTest, AnInputPacedRunCountsWithTheBoardAndALostBoardNamesEveryTextsLastValue)
{
    const int bit = 1;
    dev->m_cfg.nStartInBit = bit;
    dev->m_cfg.nInListWait = 1;
    sim->SetListCapacity(16);
    sim->SetChunk(1);
    RestartBoth();
    // The laser commands of parts 1 to 3.
    long long firstThree = 0;
    for (int v = 1; v <= 3; ++v) {
        const long long before = sim->GetLaserCmdsWritten();
        ASSERT_EQ(dev->StartList(ZEL_LIST_MARK), 0);
        for (CEntText* t : {text, second}) {
            const std::unique_ptr<CEntSuperText> c = FixedTextCopy(*t, QString::number(v));
            ASSERT_EQ(dev->MarkEntArray(c.get(), ZEL_MARK_NORMAL, 0.0, 0.0, nullptr), 0);
        }
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        firstThree += sim->GetLaserCmdsWritten() - before;
    }
    const long long start = sim->GetLaserCmdsWritten();
    sim->ClearTrace();
    int pulses = 0, quiet = 0, worstLag = 0;
    stopWhen = [&] {
        if (!sim->IsAttached())
            return false;
        // Part 4 is being written: its first laser command is.
        if (pulses == 3 && sim->GetMarkCount() == 2 && sim->GetLaserCmdsWritten() > start + firstThree) {
            sim->Unplug();
            return false;
        }
        // The line gives the next part only once the board is done with the last one.
        if (pulses == 3 || sim->GetMarkCount() < pulses || ++quiet < 30)
            return false;
        quiet = 0;
        worstLag = std::max(worstLag, sim->GetMarkCount() - owner.count);
        sim->PulseInput(bit);
        ++pulses;
        return false;
    };
    SetKind(COUNTED);
    EXPECT_EQ(RunKind(1000, 1, 0), ZEL_ERR_INVALID_HAN);
    stopWhen = nullptr;
    sim->Replug();
    EXPECT_EQ(pulses, 3);
    QStringList marked = MarkedValues();
    marked.removeAll(QStringLiteral("?"));
    EXPECT_EQ(marked, (QStringList{"1", "2"}));
    EXPECT_EQ(worstLag, 0);
    EXPECT_EQ(owner.count, 2);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("Parts marked in this run: 2."))) << ui.texts[0].toStdString();
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("from A \"3\", B \"3\" to A \"4\", B \"4\" may have been marked")))
        << ui.texts[0].toStdString();
    // Those values stay used, and the save question names them, the open part's too.
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("5"));
    EXPECT_EQ(second->m_strSnCur, QStringLiteral("5"));
    EXPECT_EQ(fennix->GetRunValues().Lines(), (QStringList{"\"A\": 1 to 4", "\"B\": 1 to 4"}));
}

// Values marked that their export file cannot take (a folder stands where the file would be
// written, from the first part or only at the last) end every kind of run as a failure: the
// result is neither a success nor a Stop's, the error output comes on and the line gets no
// finish pulse.
TEST_F(RunKindTest, MarkedValuesTheExportFileCannotTakeNeverEndARunAsASuccess)
{
    ZelCfg& zc = dev->m_cfg;
    const int errorBit = 3, finishBit = 4;
    zc.nErrorOutBit = errorBit;
    zc.nFinishOutBit = finishBit;
    sim->SetChunk(1);
    const QString file = text->m_strExportFile;
    for (const KindCase& k : KINDS)
        for (const int parts : {1, 3})
            for (const bool atLast : {false, true}) {
                if (parts == 1 && atLast)
                    continue;
                SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(parts) + " parts"
                             + (atLast ? ", at the last" : ", from the first"));
                QDir(file).removeRecursively();
                Restart();
                SetKind(k.kind);
                // A continuous run ends by itself with one part per start.
                zc.nOnePartPerStart = Continuous(k.kind);
                sim->ClearTrace();
                ui.texts.clear();
                stopWhen = [&] {
                    if (!QFileInfo(file).isDir() && Marked().count('\n') >= (atLast ? parts - 1 : 0)) {
                        QFile::remove(file);
                        QDir().mkpath(file);
                    }
                    return false;
                };
                const int r = RunKind(parts, Continuous(k.kind) ? 1 : 0, 0);
                stopWhen = nullptr;
                EXPECT_NE(r, 0);
                EXPECT_NE(r, ZEL_ERR_USERSTOPMARK);
                unsigned outputs = 0;
                for (const SimTraceRec& rec : TraceOf(*sim, SIMTR_OUTPUT))
                    outputs |= rec.m_nA;
                EXPECT_TRUE(outputs & (1u << errorBit));
                EXPECT_FALSE(outputs & (1u << finishBit));
                // From the first, a part written ahead may find the folder before it is sent.
                const QString told = atLast ? QStringLiteral("were marked but cannot be written to ") + file : file;
                EXPECT_TRUE(ui.texts.size() == 1 && ui.texts[0].contains(told)) << ui.texts.join('|').toStdString();
            }
    QDir(file).removeRecursively();
}

namespace {

// "A" and "B" beside it step by 400 from a start value: three values fit, the fourth has four
// digits and takes "B" past the field's edge ("A" stays inside).
class FieldEdgeSweepTest : public RunEndSweepTest
{
protected:
    using FieldKind = KindSetting;
    static constexpr int STEP = 400;
    static constexpr int STARTS[] = {111, 128, 139, 144, 188};
    static constexpr FieldKind FIELD_KINDS[] = {
        {"one part at a time", ONE_AT_A_TIME, 0, 0, false, false},
        {"part by part", PART_BY_PART, 0, 0, true, false},
        {"counted", COUNTED, 0, 0, true, false},
        {"counted, start input in the list", COUNTED, 0, 0, true, true},
        {"by input, whole part", BY_INPUT, 0, 0, false, false},
        {"by input, object by object", BY_INPUT, 1, 0, false, false},
        {"fly, whole part", FLY, 0, 0, false, false},
        {"fly, whole part, continuous", FLY, 0, 0, true, false},
        {"fly, object by object", FLY, 1, 1, false, false},
        {"fly, object by object, continuous", FLY, 1, 1, true, false},
        {"fly, character by character", FLY, 1, 0, false, false},
    };

    void SetUp() override
    {
        RunEndSweepTest::SetUp();
        const double edge = 32768.0 * dev->m_dScaleX;
        double right = -1e9;
        for (int v = 100; v <= 109; ++v) {
            Show(second, v);
            right = std::max(right, second->GetArrayBox().x2);
        }
        second->Transform(CMatrix2d().Move(edge - 0.3 - right, 0.0));
        std::vector<int> fitting;
        for (int s : STARTS) {
            for (int k = 0; k < 3; ++k)
                fitting.push_back(s + k * STEP);
            Show(second, s + 3 * STEP);
            ASSERT_GT(second->GetArrayBox().x2, edge);
            Show(text, s + 3 * STEP);
            ASSERT_LT(text->GetArrayBox().x2, edge - 10.0);
        }
        values.clear();
        LearnBoth(fitting);
        for (CEntText* t : {text, second})
            t->m_nSnIncrement = STEP;
    }
    static QStringList Fitting(int start)
    {
        return {QString::number(start), QString::number(start + STEP), QString::number(start + 2 * STEP)};
    }
    // Both texts from start, nothing marked yet.
    void From(int start)
    {
        QFile::remove(workDir.filePath("marked.txt"));
        for (CEntText* t : {text, second}) {
            t->m_strSnStart = QString::number(start);
            Show(t, start);
        }
        fennix->UpdataBoundBox(0);
        sim->ClearTrace();
        ui.texts.clear();
    }
    // A run of kind k to its end (five parts unless continuous); the line's start input comes
    // and goes.
    int RunField(const FieldKind& k)
    {
        SetKind(k);
        stopWhen = [&] {
            PaceStartInput(k);
            return false;
        };
        const int r = RunKind(5, k.continuous ? 1 : 0, 0);
        stopWhen = nullptr;
        return r;
    }
};

} // namespace

// A part whose values take it past the field's edge is refused whole, before anything of it is
// sent, in every kind of run: "A" fits, "B" beside it does not, and neither is marked. The
// parts before it, written ahead of the board or not, are marked whole, and the run ends after
// them saying so. Swept across the board's pace (one to four commands between two pumps, a
// short list while the host writes) and start values whose digits give other command counts.
TEST_F(FieldEdgeSweepTest, APartPastTheFieldIsRefusedWholeAfterThePartsBeforeIt)
{
    for (const auto& [capacity, chunk] : {std::pair{16, 1}, std::pair{16, 2}, std::pair{16, 3}, std::pair{16, 4},
                                          std::pair{65536, 1}})
        for (const FieldKind& k : FIELD_KINDS)
            for (int s : STARTS) {
                SCOPED_TRACE(std::string(k.name) + ", list " + std::to_string(capacity) + ", chunk "
                             + std::to_string(chunk) + ", from " + std::to_string(s));
                sim->SetListCapacity(capacity);
                sim->SetChunk(chunk);
                From(s);
                EXPECT_EQ(RunField(k), ZEL_ERR_INVALID_PARAM);
                EXPECT_EQ(MarkedValues(), Fitting(s));
                EXPECT_EQ(Marked(), Fitting(s).join('\n').toUtf8() + '\n');
                EXPECT_EQ(run->GetPartsMarked(), 3);
                for (CEntText* t : {text, second})
                    EXPECT_EQ(t->m_strSnCur, QString::number(s + 3 * STEP));
                ASSERT_EQ(ui.texts.size(), 1);
                const QString told =
                    QStringLiteral("3 parts marked; the next value %1 of \"B\" (").arg(s + 3 * STEP);
                EXPECT_TRUE(ui.texts[0].startsWith(told)) << ui.texts[0].toStdString();
                EXPECT_TRUE(ui.texts[0].contains(QLatin1String("outside the marking field")));
                if (HasFailure())
                    return;
            }
}

// Both texts from 8 stepping by one: "B" at 10 gains a digit and reaches past the edge while
// "A" at 10 fits. Nothing of the part of 10 is sent, not even "A" object by object, however the
// board runs beside the host on its shortest list.
TEST_F(FieldEdgeSweepTest, ASecondDigitTakingOneTextPastTheEdgeRefusesTheWholePart)
{
    const double edge = 32768.0 * dev->m_dScaleX;
    double right = -1e9;
    for (int v : {8, 9}) {
        Show(second, v);
        right = std::max(right, second->GetArrayBox().x2);
    }
    second->Transform(CMatrix2d().Move(edge - 0.3 - right, 0.0));
    Show(second, 10);
    ASSERT_GT(second->GetArrayBox().x2, edge);
    values.clear();
    LearnBoth(std::vector<int>{8, 9});
    for (CEntText* t : {text, second})
        t->m_nSnIncrement = 1;
    sim->SetListCapacity(16);
    for (int chunk = 1; chunk <= 4; ++chunk)
        for (const FieldKind& k : FIELD_KINDS) {
            SCOPED_TRACE(std::string(k.name) + ", chunk " + std::to_string(chunk));
            sim->SetChunk(chunk);
            From(8);
            EXPECT_EQ(RunField(k), ZEL_ERR_INVALID_PARAM);
            // A part marking "A" at 10 alone reads as "?".
            EXPECT_EQ(MarkedValues(), (QStringList{"8", "9"}));
            EXPECT_EQ(Marked(), "8\n9\n");
            EXPECT_EQ(run->GetPartsMarked(), 2);
            for (CEntText* t : {text, second})
                EXPECT_EQ(t->m_strSnCur, QStringLiteral("10"));
            ASSERT_EQ(ui.texts.size(), 1);
            EXPECT_TRUE(ui.texts[0].startsWith(QStringLiteral("2 parts marked; the next value 10 of \"B\" (")))
                << ui.texts[0].toStdString();
            EXPECT_FALSE(ui.texts[0].contains(QLatin1String("cut short"))) << ui.texts[0].toStdString();
            if (HasFailure())
                return;
        }
}

// A read of a board count that fails at any moment of a run written ahead that meets the
// field's edge: whatever the run then does, nothing of the refused part is sent, no value is
// marked whole twice, and a plain run after it goes on in order.
TEST_F(FieldEdgeSweepTest, AFailingCountReadNeverSendsTheRefusedPart)
{
    const FieldKind kinds[] = {
        {"counted", COUNTED, 0, 0, true, false},
        {"counted, start input in the list", COUNTED, 0, 0, true, true},
        {"fly, object by object, continuous", FLY, 1, 1, true, false},
    };
    const int s = STARTS[0];
    // The strokes of "A" at the refused value that no part inside the field has.
    Strokes refused;
    {
        std::unique_ptr<CEntity> copy(text->GetTreeCopy());
        auto* a = static_cast<CEntText*>(copy.get());
        Show(a, s + 3 * STEP);
        a->m_bVarText = 0;
        for (const Stroke& st : MarkAlone(*a))
            if (std::none_of(values.begin(), values.end(), [&](const auto& v) {
                    return std::binary_search(v.first.begin(), v.first.end(), st);
                }))
                refused.push_back(st);
        ASSERT_FALSE(refused.empty());
    }
    auto sendsRefused = [&] {
        for (const Stroke& st : MarkedStrokes())
            if (std::find(refused.begin(), refused.end(), st) != refused.end())
                return true;
        return false;
    };
    sim->SetListCapacity(16);
    sim->SetChunk(2);
    for (const FieldKind& k : kinds) {
        SCOPED_TRACE(k.name);
        From(s);
        sim->ClearCallLog();
        RunField(k);
        std::map<std::string, int> calls;
        for (const std::string& op : sim->GetCallLog())
            if (op == "GetMarkCount" || op == "GetFlyWaitCount" || op == "GetLaserCmdsRun"
                || op == "GetLaserCmdsWritten" || op == "GetState")
                ++calls[op];
        ASSERT_FALSE(calls.empty());
        for (const auto& [op, n] : calls)
            for (int nth = 1; nth <= n; nth += CHECKING_STRIDE) {
                const std::string where = op + " #" + std::to_string(nth) + " failing";
                SCOPED_TRACE(where);
                From(s);
                sim->InjectFault(op, nth, ZEL_ERR_CMD_OUTTIME);
                RunField(k);
                sim->ClearFaults();
                const QStringList first = MarkedValues();
                const size_t firstEnd = sim->GetTrace().size();
                SetKind(ONE_AT_A_TIME);
                EXPECT_EQ(RunKind(5, 0, 0), ZEL_ERR_INVALID_PARAM);
                QStringList all = first + MarkedValues(firstEnd);
                // A part cut short by the failure is no value marked whole.
                all.removeAll(QStringLiteral("?"));
                // In order, none twice; one the board could not tell about stays used.
                QStringList inOrder;
                for (const QString& v : Fitting(s))
                    if (all.contains(v))
                        inOrder << v;
                EXPECT_EQ(all, inOrder) << "first run " << first.join(' ').toStdString();
                EXPECT_FALSE(sendsRefused());
                for (CEntText* t : {text, second})
                    EXPECT_EQ(t->m_strSnCur, QString::number(s + 3 * STEP));
                if (HasFailure())
                    return;
            }
    }
}

// A continuous run counted by the board writes parts ahead of it: when the next value takes
// the text past the field's edge, every part before it is marked whole (the line's start input
// paces them from the list), and the run ends after the last of them.
TEST_F(PartValuesTest, ARunWrittenAheadMarksEveryPartInsideTheFieldBeforeItEnds)
{
    struct Case { const char* name; const char* prefix; int from, parts; bool inputInList, barcode; };
    const Case cases[] = {
        {"\"SN\" from 9940, start input in the list", "SN", 9940, 60, true, false},
        {"\"SN\" from 9950, start input in the list", "SN", 9950, 50, true, false},
        {"\"SN\" from 9998, start input in the list", "SN", 9998, 2, true, false},
        {"\"SN\" as a barcode from 9940, start input in the list", "SN", 9940, 60, true, true},
        {"\"SN\" as a barcode from 9998, start input in the list", "SN", 9998, 2, true, true},
        {"\"Lot\" from 98", "", 98, 2, false, false},
    };
    const double edge = 32768.0 * dev->m_dScaleX;
    ZelCfg& zc = dev->m_cfg;
    zc.nFly = 0;
    bool level = false;
    // The same fonts with the barcode types after them.
    CFontMgr withBarcodes(7 | FONTATTR_BARCODE);
    ASSERT_GT(withBarcodes.Create(workDir.filePath("FONT"), false), 0);
    const int barcodeFont = withBarcodes.GetFontID(QStringLiteral("Code 128B"));
    ASSERT_GE(barcodeFont, 0);
    gf_SetFontMgr(&withBarcodes);
    const int textFont = text->m_font.m_nFontID;
    struct Restore
    {
        CFontMgr* fonts;
        ~Restore() { gf_SetFontMgr(fonts); }
    } restore{&fonts};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->m_font.m_nFontID = c.barcode ? barcodeFont : textFont;
        if (c.barcode) {
            CBarCodeFont record;
            record.SetFontName(QStringLiteral("Code 128B"));
            text->m_strBarCodeFont = BarCodeToText(record);
        }
        text->SetName(QString::fromLatin1(c.prefix).isEmpty() ? QStringLiteral("Lot") : QString());
        text->m_strSnPrefix = QString::fromLatin1(c.prefix);
        text->m_strSnStart = text->m_strSnCur = QString::number(c.from);
        SerialReady();
        // Bars 10 high, letters 2.
        ASSERT_EQ(text->GetArrayBox().Height() > 5.0, c.barcode);
        text->Transform(CMatrix2d().Move(-text->GetArrayBox().x1, 0.0));
        // The widest value inside the field ends 0.3 mm inside its edge.
        QStringList shown;
        double right = -1e9;
        for (int v = c.from; v < c.from + c.parts; ++v) {
            text->m_strSnCur = QString::number(v);
            SerialReady();
            right = std::max(right, text->GetArrayBox().x2);
            shown << text->m_strSnPrefix + text->m_strSnCur;
        }
        text->Transform(CMatrix2d().Move(edge - 0.3 - right, 0.0));
        text->m_strSnCur = QString::number(c.from + c.parts);
        SerialReady();
        ASSERT_GT(text->GetArrayBox().x2, edge);
        values.clear();
        LearnShown(shown);
        zc.nStartInBit = c.inputInList ? 1 : -1;
        zc.nInListWait = c.inputInList ? 1 : 0;
        for (const auto& [capacity, chunk] : {std::pair{16, 1}, std::pair{16, 4}, std::pair{65536, 64}}) {
            SCOPED_TRACE("list " + std::to_string(capacity) + ", chunk " + std::to_string(chunk));
            sim->SetListCapacity(capacity);
            sim->SetChunk(chunk);
            QFile::remove(workDir.filePath("marked.txt"));
            text->m_strSnStart = text->m_strSnCur = QString::number(c.from);
            text->m_nSnMarkCount = 0;
            SerialReady();
            sim->ClearTrace();
            ui.texts.clear();
            stopWhen = [&] {
                if (c.inputInList)
                    sim->SetInput(1, (level = !level) ? 1 : 0);
                return false;
            };
            EXPECT_EQ(RunKind(1, 1, 0), ZEL_ERR_INVALID_PARAM);
            stopWhen = nullptr;
            EXPECT_EQ(MarkedValues(), shown);
            EXPECT_EQ(run->GetPartsMarked(), c.parts);
            EXPECT_EQ(text->m_strSnCur, QString::number(c.from + c.parts));
            ASSERT_EQ(ui.texts.size(), 1);
            const QString told = QStringLiteral("%1 parts marked; the next value %2%3 of ")
                                     .arg(c.parts)
                                     .arg(text->m_strSnPrefix)
                                     .arg(c.from + c.parts);
            EXPECT_TRUE(ui.texts[0].startsWith(told)) << ui.texts[0].toStdString();
            if (HasFailure())
                return;
        }
    }
    zc.nStartInBit = -1;
    zc.nInListWait = 0;
}

// ---- continuous runs of a three-digit serial on boards of every pace

namespace {

// One serial text of three digits. The board runs a few commands between two pumps, as a real
// board runs beside the host, and its list may be short; other digits give parts of other
// lengths, so that an end lands at every place of a part.
class BoardPaceSweepTest : public RunKindTest
{
protected:
    static constexpr KindCase CONTINUOUS_KINDS[] = {
        {"part by part", PART_BY_PART}, {"counted", COUNTED}, {"fly with the encoder", FLY_CONTINUOUS},
    };

    void SetUp() override
    {
        RunKindTest::SetUp();
        LearnValues(199, 100);
    }
    void StartAt(int start)
    {
        Restart();
        text->m_strSnStart = text->m_strSnCur = QString::number(start);
        SerialReady();
        sim->ClearTrace();
        ui.texts.clear();
    }
    // The pump at which the board has run the last mark of the first part of kind from start
    // (0: never).
    int PumpOfFirstPartsLastMark(Kind kind, int start)
    {
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const auto& v) { return v.second == QString::number(start); });
        if (it == values.end())
            return 0;
        StartAt(start);
        int pumps = 0, at = 0;
        RunOnce(kind, [&] {
            ++pumps;
            if (!at && TraceOf(*sim, SIMTR_MARK).size() >= it->first.size())
                at = pumps;
            return false;
        });
        return at;
    }
};

} // namespace

// A Stop around the end of a part of a continuous run (its last marks, its end jump, the next
// part's first), whatever the board runs between two pumps, the length of its list and the
// digits of the values.
TEST_F(BoardPaceSweepTest, AStopAroundAPartsEndMarksEveryValueWholeOnce)
{
    struct Pace { int chunk, capacity, start; };
    const Pace paces[] = {{1, 65536, 111}, {2, 65536, 144}, {3, 65536, 139}, {4, 65536, 188}, {2, 16, 128}};
    for (const KindCase& c : CONTINUOUS_KINDS)
        for (const Pace& pace : paces) {
            const std::string where = std::string(c.name) + ", chunk " + std::to_string(pace.chunk) + ", list "
                                      + std::to_string(pace.capacity) + ", from " + std::to_string(pace.start);
            SCOPED_TRACE(where);
            sim->SetChunk(pace.chunk);
            sim->SetListCapacity(pace.capacity);
            const int end = PumpOfFirstPartsLastMark(c.kind, pace.start);
            ASSERT_GT(end, 0);
            for (int k = std::max(1, end - 3); k <= end + 3; ++k) {
                StartAt(pace.start);
                int n = 0;
                RunOnce(c.kind, [&] { return ++n >= k; });
                ExpectEveryValueOnce(where + ", stopped at pump " + std::to_string(k), pace.start);
                if (HasFailure())
                    return;
            }
        }
}

// ---- a text, a barcode and a date on one part: a part's values are used together

namespace {

// "SN1004" (serial, exported), the barcode "5004" (serial) beside it and the day of the year
// "348" (a date that does not step) on the right: a part is whole when it marks the strokes of
// all three, and in step when the barcode is the text's number plus 4000.
class InStepTest : public RunKindTest
{
protected:
    static constexpr int FIRST = 1004, APART = 4000;
    // The runs that write parts ahead of the board.
    static constexpr KindSetting WRITE_AHEAD[] = {
        {"counted", COUNTED, 0, 0, true, false},
        {"counted, start input in the list", COUNTED, 0, 0, true, true},
        {"fly, whole part, continuous", FLY_CONTINUOUS, 0, 0, true, false},
        {"fly, object by object, continuous", FLY_CONTINUOUS, 1, 1, true, false},
        {"fly, character by character, continuous", FLY_CONTINUOUS, 1, 0, true, false},
    };
    static constexpr KindSetting ONE_PART = {"one part at a time", ONE_AT_A_TIME, 0, 0, false, false};

    void SetUp() override
    {
        RunKindTest::SetUp();
        gf_SetDateClock([] { return QDateTime(QDate(2026, 12, 14), QTime(8, 0)); });
        withBarcodes = std::make_unique<CFontMgr>(7 | FONTATTR_BARCODE);
        ASSERT_GT(withBarcodes->Create(workDir.filePath("FONT"), false), 0);
        gf_SetFontMgr(withBarcodes.get());
        const int barcodeFont = withBarcodes->GetFontID(QStringLiteral("Code 128B"));
        ASSERT_GE(barcodeFont, 0);

        text->m_strSnPrefix = QStringLiteral("SN");
        auto b = std::make_unique<CEntText>();
        b->m_font = text->m_font;
        MakeCode128Serial(*b, barcodeFont);
        barcode = b.get();
        b.release()->InsertToChildTail(fennix.get());
        auto d = std::make_unique<CEntSuperText>();
        d->m_font = text->m_font;
        auto day = std::make_unique<CTextElementDate>();
        day->m_nDatePart = DATEPART_DAYOFYEAR;
        d->m_elements.push_back(std::move(day));
        d->m_bVarElements = 1;
        date = d.get();
        d.release()->InsertToChildTail(fennix.get());
        ents[0] = text;
        ents[1] = barcode;
        ents[2] = date;
        // Character by character the pieces are read back where their waits moved them from.
        dev->m_cfg.nFlyDirection = 1;
        dev->m_cfg.nEncoderUnit = 1;
        From(FIRST);
        ASSERT_EQ(gf_GetVarText(date)->GetCurString(), QStringLiteral("348"));
        ASSERT_NO_FATAL_FAILURE(Place());
        Learn(FIRST, FIRST + 40);
    }
    // Side by side, well inside the field (also each marked where the first one starts).
    void Place(const std::array<double, 3>& at = {-45.0, -25.0, 30.0})
    {
        for (int i = 0; i < 3; ++i)
            ents[i]->Transform(CMatrix2d().Move(at[i] - ents[i]->GetArrayBox().x1, -ents[i]->GetArrayBox().y1));
        for (int i = 0; i < 3; ++i) {
            const Box2d box = ents[i]->GetArrayBox();
            ASSERT_TRUE(box.y2 < 40.0 && (i == 2 ? box.x2 < 45.0 : box.x2 < at[i + 1] - 1.0)) << i;
        }
        fennix->UpdataBoundBox(0);
    }
    // The text and the barcode become texts with a serial element each ("SN" before the text's),
    // so that character by character all three go on one encoder pass; learnt from first.
    void UseElementTexts(int first)
    {
        for (int i = 1; i >= 0; --i) {
            auto t = std::make_unique<CEntSuperText>();
            t->m_font = ents[i]->m_font;
            t->m_strBarCodeFont = ents[i]->m_strBarCodeFont;
            if (i == 0) {
                t->m_nExportFlag = TEXTEXPORT_TEXT;
                t->m_strExportPath = workDir.filePath("marked.txt");
                t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("SN")));
            }
            auto sn = std::make_unique<CTextElementSerialNo>();
            serials[i] = sn.get();
            t->m_elements.push_back(std::move(sn));
            t->m_bVarElements = 1;
            ents[i]->Remove();
            plain[i].reset(ents[i]);
            ents[i] = t.get();
            t.release()->InsertToChildHead(fennix.get());
        }
        ASSERT_TRUE(gf_GetVarText(ents[1])->IsBarCodeText());
        From(first);
        ASSERT_NO_FATAL_FAILURE(Place({-12.0, 0.0, 30.0}));
        for (int i = 0; i < 3; ++i) {
            learnt[i].clear();
            lo[i] = LLONG_MAX;
            hi[i] = LLONG_MIN;
        }
        Learn(first, first + 40);
    }
    // The number a text's value ends with.
    int Serial(int i) const
    {
        return QRegularExpression(QStringLiteral("(\\d+)$")).match(gf_GetVarText(ents[i])->GetCurString()).captured(1).toInt();
    }
    void TearDown() override
    {
        gf_SetFontMgr(&fonts);
        RunKindTest::TearDown();
    }
    // Both serials from sn (the barcode APART above it), nothing marked yet.
    void From(int sn)
    {
        QFile::remove(workDir.filePath("marked.txt"));
        ForgetEndedRuns({workDir.filePath("user-state/runs")}, workDir.path());
        for (int i = 0; i < 2; ++i)
            if (serials[i]) {
                serials[i]->m_strStart = serials[i]->m_strCur = QString::number(sn + i * APART);
                serials[i]->m_nCurMarkCount = 0;
            } else {
                auto* t = static_cast<CEntText*>(ents[i]);
                t->m_strSnStart = QString::number(sn + i * APART);
                Show(t, sn + i * APART);
            }
        for (CEntSuperText* e : ents) {
            e->RebuildAllStrCurve();
            e->UpdateBox(UPDATEBOX_TREE);
        }
        fennix->UpdataBoundBox(0);
        sim->ClearTrace();
        ui.texts.clear();
    }
    // The strokes of the text and the barcode at every value from first to last, and the date's.
    void Learn(int first, int last)
    {
        for (int v = first; v <= last; ++v)
            for (int i = 0; i < 2; ++i) {
                const QString shown = i == 0 ? "SN" + QString::number(v) : QString::number(v + APART);
                const std::unique_ptr<CEntSuperText> c = FixedTextCopy(*ents[i], shown);
                ASSERT_NE(c, nullptr);
                Keep(i, MarkAlone(*c), shown);
            }
        // Marking the date itself steps nothing on.
        Keep(2, MarkAlone(*date), gf_GetVarText(date)->GetCurString());
        sim->ClearTrace();
    }
    void Keep(int i, const Strokes& strokes, const QString& shown)
    {
        ASSERT_FALSE(strokes.empty());
        learnt[i][strokes] = shown;
        for (const Stroke& s : strokes) {
            lo[i] = std::min({lo[i], s[0], s[2]});
            hi[i] = std::max({hi[i], s[0], s[2]});
        }
    }
    // Each part's values in the trace's records [first, last), "SN1004, 5004, 348" ("?" for a
    // piece of no known value: a part cut short).
    QStringList Parts(size_t first = 0, size_t last = SIZE_MAX) const
    {
        QStringList out;
        for (const Strokes& part : PartStrokesOf(ReadBack(first), first, last)) {
            // Read back from a wait, a piece may lie a micrometre off.
            Strokes pieces[3];
            for (const Stroke& s : part)
                for (int i = 0; i < 3; ++i)
                    if (s[0] >= lo[i] - 1 && s[0] <= hi[i] + 1)
                        pieces[i].push_back(s);
            QStringList shown;
            for (int i = 0; i < 3; ++i) {
                const auto it = std::find_if(learnt[i].begin(), learnt[i].end(), [&](const auto& l) {
                    return std::equal(l.first.begin(), l.first.end(), pieces[i].begin(), pieces[i].end(),
                                      [](const Stroke& a, const Stroke& b) {
                                          for (int k = 0; k < 4; ++k)
                                              if (std::llabs(a[k] - b[k]) > 1)
                                                  return false;
                                          return true;
                                      });
                });
                shown << (it == learnt[i].end() ? QStringLiteral("?") : it->second);
            }
            out << shown.join(QStringLiteral(", "));
        }
        return out;
    }
    // The board's trace with each item of a character pass moved back by the encoder distance
    // it waited for, so that every piece reads at its own place. Every item from first on that
    // was marked to its end must have landed where its pass's first item did.
    std::vector<SimTraceRec> ReadBack(size_t first) const
    {
        std::vector<SimTraceRec> trace = sim->GetTrace();
        double shift = 0.0, at = 0.0;
        double left = DBL_MAX, right = -DBL_MAX;
        std::optional<double> ref;
        bool inPass = false;
        // An item ends at the next wait, the pass at the part's trigger or end jump.
        auto itemEnd = [&](size_t i) {
            if (inPass && left <= right && i > first) {
                const double centre = (left + right) / 2.0;
                if (!ref)
                    ref = centre;
                else
                    EXPECT_NEAR(centre, *ref, 0.005) << "an item at trace record " << i << " off its pass's place";
            }
            left = DBL_MAX;
            right = -DBL_MAX;
        };
        for (size_t i = 0; i < trace.size(); ++i) {
            SimTraceRec& r = trace[i];
            const bool endJump = r.m_nKind == SIMTR_JUMP && std::fabs(r.m_dX - END_X) < 1e-6
                                 && std::fabs(r.m_dY - END_Y) < 1e-6;
            if (r.m_nKind == SIMTR_ENCODERWAIT || r.m_nKind == SIMTR_ENCODERRESET || r.m_nKind == SIMTR_FLYWAIT
                || endJump || i == first) {
                itemEnd(i);
                // Left to right with the encoder's unit, 100000 pulses a millimetre.
                shift = r.m_nKind == SIMTR_ENCODERWAIT ? r.m_nA / 100000.0 : 0.0;
                if (r.m_nKind != SIMTR_ENCODERWAIT) {
                    inPass = r.m_nKind == SIMTR_ENCODERRESET;
                    ref.reset();
                }
            }
            // An item the list was stopped in is cut short.
            if (r.m_nKind == SIMTR_STOP) {
                left = DBL_MAX;
                right = -DBL_MAX;
            }
            if (r.m_nKind == SIMTR_MARK) {
                left = std::min({left, at, r.m_dX});
                right = std::max({right, at, r.m_dX});
            }
            if (r.m_nKind == SIMTR_MARK || r.m_nKind == SIMTR_JUMP) {
                at = r.m_dX;
                r.m_dX += shift;
            }
        }
        return trace;
    }
    // The text's number of a part's values when the part is whole and in step, else -1.
    static int InStep(const QString& values)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^SN(\\d+), (\\d+), 348$")).match(values);
        return m.hasMatch() && m.captured(2).toInt() == m.captured(1).toInt() + APART ? m.captured(1).toInt() : -1;
    }
    // The first and last values the operator was told stay used (empty: none told).
    QStringList ToldKept() const
    {
        for (const QString& t : ui.texts) {
            const QRegularExpressionMatch range =
                QRegularExpression(QStringLiteral("the values from (.+) to (.+) may have been marked")).match(t);
            if (range.hasMatch())
                return {ValuesNamed(range.captured(1)), ValuesNamed(range.captured(2))};
            const QRegularExpressionMatch one =
                QRegularExpression(QStringLiteral("marked the part with the values (.+): they stay used")).match(t);
            if (one.hasMatch())
                return {ValuesNamed(one.captured(1)), ValuesNamed(one.captured(1))};
        }
        return {};
    }
    // After a run that ended early (its trace read back), a plain run of two parts: every
    // value named to the operator and every part marked keeps the barcode in step with the
    // text, the texts go on from one part, no value is marked whole twice, and values told to
    // stay used are not marked by the next run.
    void ExpectInStep(const std::string& where)
    {
        const std::string context = where + ", told " + ui.texts.join(" | ").toStdString();
        const QStringList kept = ToldKept();
        for (const QString& v : kept)
            EXPECT_GT(InStep(v), 0) << context << ": told " << v.toStdString();
        const int next = Serial(0);
        EXPECT_EQ(Serial(1), next + APART) << context;
        if (!kept.isEmpty())
            EXPECT_EQ(InStep(kept[1]), next - 1) << context << ": the range ends at the last value used";
        QStringList first = Parts();
        first.removeAll(QStringLiteral("?, ?, ?"));
        const size_t firstEnd = sim->GetTrace().size();
        sim->ClearFaults();
        ui.texts.clear();
        SetKind(ONE_PART);
        EXPECT_EQ(RunKind(2, 0, 0), 0) << context;
        const QStringList second = Parts(firstEnd);
        EXPECT_EQ(second, (QStringList{QStringLiteral("SN%1, %2, 348").arg(next).arg(next + APART),
                                       QStringLiteral("SN%1, %2, 348").arg(next + 1).arg(next + 1 + APART)}))
            << context;
        // Whole parts in order, none twice; a part cut short marks a value of no whole part.
        int last = 0;
        for (const QString& v : first + second) {
            if (v.contains(QLatin1Char('?')))
                continue;
            const int sn = InStep(v);
            EXPECT_GT(sn, last) << context << ": first run " << first.join(" | ").toStdString();
            last = std::max(last, sn);
        }
    }

    // A continuous run of kind k from the document's values, stopped once STOP_AT parts are
    // marked; atPump(n) is asked at the n-th pump. The pumps there were.
    static constexpr int STOP_AT = 2;
    int RunAhead(const KindSetting& k, const std::function<void(int)>& atPump)
    {
        SetKind(k);
        dev->m_cfg.nPartByPart = k.kind == PART_BY_PART || partByPart;
        int pumps = 0;
        stopWhen = [&] {
            PaceStartInput(k);
            if (atPump)
                atPump(pumps + 1);
            ++pumps;
            return false;
        };
        RunKind(1000, 1, STOP_AT);
        stopWhen = nullptr;
        return pumps;
    }

    std::unique_ptr<CFontMgr> withBarcodes;
    CEntText* barcode = nullptr;
    CEntSuperText* date = nullptr;
    // The text, the barcode and the date, in the document's order.
    CEntSuperText* ents[3] = {};
    // The serial elements of the text and the barcode with elements (none while they are plain).
    CTextElementSerialNo* serials[2] = {};
    // The plain text and barcode once replaced.
    std::unique_ptr<CEntity> plain[2];
    // Fly runs whose parts wait for each other.
    bool partByPart = false;
    std::map<Strokes, QString> learnt[3];
    qint64 lo[3] = {LLONG_MAX, LLONG_MAX, LLONG_MAX}, hi[3] = {LLONG_MIN, LLONG_MIN, LLONG_MIN};
};

} // namespace

// A barcode marked by points goes to the board as a copy of itself, which counts as no text:
// on the line each part uses the barcode's own next value once, and nothing reads the copy
// once it is gone.
TEST_F(InStepTest, ABarcodeMarkedByPointsOnTheLineUsesItsOwnValueOncePerPart)
{
    ASSERT_NO_FATAL_FAILURE(UseElementTexts(FIRST));
    const KindSetting kinds[] = {
        {"fly by object", FLY, 1, 1, false, false},
        {"fly by object, continuous", FLY_CONTINUOUS, 1, 1, true, false},
        {"fly by character", FLY, 1, 0, false, false},
        {"by input, object by object", BY_INPUT, 1, 0, false, false},
        {"by input", BY_INPUT, 0, 0, false, false},
    };
    // On a conveyor: a linear code and the matrix codes, each with the points flag.
    for (const char* type : {"Code 128B", "DATAMATRIX", "QRCODE"})
    for (const KindSetting& k : kinds) {
        SCOPED_TRACE(std::string(type) + ", " + k.name);
        CBarCodeFont rec;
        BarCodeFromText(ents[1]->m_strBarCodeFont, rec);
        rec.SetFontName(QString::fromLatin1(type));
        rec.SetFlag(BCF_POINTMODE, true);
        ents[1]->m_strBarCodeFont = BarCodeToText(rec);
        ASSERT_TRUE(gf_GetVarText(ents[1])->IsBarCodePointMode());
        From(FIRST);
        fennix->GetRunValues().Clear();
        SetKind(k);
        EXPECT_EQ(RunKind(k.continuous ? 4 : 2, k.continuous ? 1 : 0, k.continuous ? 4 : 0),
                  k.continuous ? ZEL_ERR_USERSTOPMARK : 0);
        QFile f(workDir.filePath("marked.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList listed = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(listed.size(), 2);
        for (int p = 0; p < listed.size(); ++p)
            EXPECT_EQ(listed[p], QStringLiteral("SN%1").arg(FIRST + p));
        EXPECT_EQ(Serial(0), FIRST + listed.size());
        EXPECT_EQ(Serial(1), FIRST + APART + listed.size());
    }
}

// The line stands (no start input comes) while a counted run writes 44 parts ahead; the board
// is lost while the 45th part's barcode is written, after its text: the values from SN1004,
// 5004, 348 to SN1048, 5048, 348 stay used (the message and the save question name them all),
// every text goes on from the next part, and a
// second loss the same way keeps them in step again. The next plain run marks SN1117 with 5117.
TEST_F(InStepTest, ABoardLostBetweenTheTextAndTheBarcodeOfAPartKeepsThemInStep)
{
    sim->SetInput(1, 0);
    Learn(1010, 1011);
    // Parts of values go no more than a few ahead of the board.
    struct Loss { int from, ahead; };
    for (const Loss& loss : {Loss{1004, 2}, Loss{1007, 2}}) {
        const int lastWhole = loss.from + loss.ahead - 1;
        SCOPED_TRACE("from SN" + std::to_string(loss.from));
        sim->ClearTrace();
        ui.texts.clear();
        fennix->GetRunValues().Clear();
        // Room for every part ahead.
        sim->SetListCapacity(1 << 20);
        bool tight = false;
        stopWhen = [&] {
            if (!sim->IsAttached())
                return false;
            // Once the parts ahead are written, the list holds one more command at a time.
            if (text->m_strSnCur.toInt() == lastWhole + 1 && barcode->m_strSnCur.toInt() == lastWhole + 1 + APART)
                tight = true;
            if (!tight)
                return false;
            if (text->m_strSnCur.toInt() == lastWhole + 2) {
                EXPECT_EQ(barcode->m_strSnCur.toInt(), lastWhole + 1 + APART) << "lost in the barcode's write";
                sim->Unplug();
                return false;
            }
            sim->SetListCapacity(sim->GetPendingCount() + 1);
            return false;
        };
        SetKind(WRITE_AHEAD[1]);
        EXPECT_EQ(RunKind(1000, 1, 0), ZEL_ERR_INVALID_HAN);
        stopWhen = nullptr;
        sim->Replug();
        sim->SetListCapacity(65536);
        EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty()) << "the line never came";
        ASSERT_EQ(ui.texts.size(), 1);
        // Each text named by its object: the text, the barcode and the date by their kind and place.
        const QRegularExpressionMatch range =
            QRegularExpression(QStringLiteral("the values from (Text at .+) to (Text at .+) may have been marked"))
                .match(ui.texts[0]);
        ASSERT_TRUE(range.hasMatch()) << ui.texts[0].toStdString();
        EXPECT_EQ(ValuesNamed(range.captured(1)), QStringLiteral("SN%1, %2, 348").arg(loss.from).arg(loss.from + APART));
        EXPECT_EQ(ValuesNamed(range.captured(2)),
                  QStringLiteral("SN%1, %2, 348").arg(lastWhole + 1).arg(lastWhole + 1 + APART));
        EXPECT_TRUE(range.captured(1).contains(QLatin1String(", Barcode at "))) << ui.texts[0].toStdString();
        // The save question names the same values, the part being written when the board was
        // lost included.
        EXPECT_EQ(fennix->GetRunValues().Ranges(),
                  (QStringList{QStringLiteral("SN%1 to SN%2").arg(loss.from).arg(lastWhole + 1),
                               QStringLiteral("%1 to %2").arg(loss.from + APART).arg(lastWhole + 1 + APART),
                               QStringLiteral("348")}));
        EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("Parts marked in this run: 0."))) << ui.texts[0].toStdString();
        EXPECT_EQ(text->m_strSnCur, QString::number(lastWhole + 2));
        EXPECT_EQ(barcode->m_strSnCur, QString::number(lastWhole + 2 + APART));
    }
    sim->ClearTrace();
    SetKind(ONE_PART);
    EXPECT_EQ(RunKind(1, 0, 0), 0);
    EXPECT_EQ(Parts(), QStringList{QStringLiteral("SN1010, 5010, 348")});
}

// The board lost, or its count of marks done unreadable, at moments spread over every run that
// writes parts ahead, the board running one to four commands between two pumps on its
// shortest list: whatever part the host was writing, every text of it takes its value or none
// does, so the range told and the next run keep the barcode in step with the text.
TEST_F(InStepTest, AnEndAtAnyMomentOfARunWrittenAheadKeepsEveryTextOfAPartInStep)
{
    const std::vector<End> ends = Ends(false);
    constexpr int MOMENTS = 9;
    sim->SetListCapacity(16);
    for (int chunk = 1; chunk <= 4; ++chunk)
        for (const KindSetting& k : WRITE_AHEAD) {
            sim->SetChunk(chunk);
            From(FIRST);
            const int pumps = RunAhead(k, nullptr);
            ASSERT_GT(pumps, MOMENTS * 4) << k.name;
            // The checking build's moments differ from chunk to chunk, so that together they are all.
            for (int m = chunk % CHECKING_STRIDE; m < MOMENTS; m += CHECKING_STRIDE)
                for (const End& e : ends) {
                    // Spread over the run, a little apart from chunk to chunk.
                    const int at = 1 + (pumps * m + chunk * 7) / MOMENTS;
                    const std::string where = std::string(k.name) + ", chunk " + std::to_string(chunk) + ", "
                                              + e.name + " at pump " + std::to_string(at) + " of "
                                              + std::to_string(pumps);
                    SCOPED_TRACE(where);
                    From(FIRST);
                    RunAhead(k, [&](int pump) { e.act(at, pump); });
                    sim->Replug();
                    ExpectInStep(where);
                    if (HasFailure())
                        return;
                }
        }
}

// Character by character the text's serial, the barcode's serial and the date go on one
// encoder pass, every character and the barcode landing where the text's first character
// was. Ended at every moment of a fly run written ahead and of one whose parts wait for each
// other (the board lost, stopped, a count read failing), the board running one to four
// commands between two pumps on its shortest list, from several values: what the trace shows
// of every part keeps the texts in step, and the next run goes on in step.
TEST_F(InStepTest, AnEndAtAnyMomentOfACharacterPassKeepsItsTextsInStep)
{
    constexpr KindSetting BY_CHAR = {"fly, character by character", FLY_CONTINUOUS, 1, 0, true, false};
    const std::vector<End> ends = Ends(true);
    constexpr int MOMENTS = 4;
    sim->SetListCapacity(16);
    for (int start : {FIRST, 998}) {
        ASSERT_NO_FATAL_FAILURE(UseElementTexts(start));
        // Two parts, one encoder reset each; every item reads back at its own place.
        SetKind(BY_CHAR);
        EXPECT_EQ(RunKind(2, 0, 0), 0);
        EXPECT_EQ(TraceOf(*sim, SIMTR_ENCODERRESET).size(), 2u);
        EXPECT_EQ(Parts(), (QStringList{QStringLiteral("SN%1, %2, 348").arg(start).arg(start + APART),
                                        QStringLiteral("SN%1, %2, 348").arg(start + 1).arg(start + 1 + APART)}));
        for (bool waits : {false, true})
            for (int chunk = 1; chunk <= 4; ++chunk) {
                partByPart = waits;
                sim->SetChunk(chunk);
                From(start);
                const int pumps = RunAhead(BY_CHAR, nullptr);
                ASSERT_GT(pumps, MOMENTS * 4);
                for (int m = chunk % CHECKING_STRIDE; m < MOMENTS; m += CHECKING_STRIDE)
                    for (size_t e = 0; e < ends.size(); ++e) {
                        // Spread over the run, apart from end to end, chunk to chunk and start to start.
                        const int at = 1 + (pumps * m / MOMENTS + pumps / MOMENTS * int(e) / int(ends.size())
                                            + chunk * 7 + start % 7) % pumps;
                        const std::string where = std::string(waits ? "part by part" : "written ahead") + ", from "
                                                  + std::to_string(start) + ", chunk " + std::to_string(chunk) + ", "
                                                  + ends[e].name + " at pump " + std::to_string(at) + " of "
                                                  + std::to_string(pumps);
                        SCOPED_TRACE(where);
                        From(start);
                        RunAhead(BY_CHAR, [&](int pump) { ends[e].act(at, pump); });
                        sim->Replug();
                        ExpectInStep(where);
                        if (HasFailure())
                            return;
                    }
            }
    }
}

// Character by character every item of a pass is marked where the pass's first item is: the
// barcode, drawn inside the field right of the text, is marked centred on the text's "S" and
// reaches past the field's left edge (at once; or once its value gains a digit). That part is
// refused whole before anything of it is written, naming the barcode where it would be marked
// and the field, after the parts before it, on parts waiting for each other or written ahead,
// one to four commands between two pumps on the shortest list. Placed where its pass keeps it
// inside the field, the same document marks.
TEST_F(InStepTest, ACharacterPassMarkedPastTheFieldIsRefusedWhole)
{
    struct Case { int start; double textAt; int before; const char* markedAt; };
    const Case cases[] = {{FIRST, -45.0, 0, "x -54."}, {5997, -40.2, 3, "x -50."}};
    const double edge = 32768.0 * dev->m_dScaleX;
    sim->SetListCapacity(16);
    // Each run kind, one to four commands between two pumps.
    auto sweep = [&](int start, const std::function<void(const KindSetting&)>& check) {
        for (bool continuous : {false, true})
            for (int chunk = 1; chunk <= 4; ++chunk) {
                SCOPED_TRACE(std::string(continuous ? "written ahead" : "part by part") + ", chunk "
                             + std::to_string(chunk) + ", from " + std::to_string(start));
                sim->SetChunk(chunk);
                check({"fly, character by character", continuous ? FLY_CONTINUOUS : FLY, 1, 0, continuous, false});
                if (HasFailure())
                    return;
            }
    };
    ASSERT_NO_FATAL_FAILURE(UseElementTexts(FIRST));
    ents[1]->SetName(QStringLiteral("Code"));
    // Placed at, the values from start to last learnt there.
    auto learnAt = [&](const std::array<double, 3>& at, int start, int last) {
        From(start);
        ASSERT_NO_FATAL_FAILURE(Place(at));
        for (int i = 0; i < 3; ++i) {
            learnt[i].clear();
            lo[i] = LLONG_MAX;
            hi[i] = LLONG_MIN;
        }
        Learn(start, last);
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(learnAt({-12.0, 0.0, 30.0}, c.start, c.start + 1));
        sweep(c.start, [&](const KindSetting& k) {
            From(c.start);
            SetKind(k);
            EXPECT_EQ(RunKind(2, 0, 0), 0);
            EXPECT_EQ(Parts(), (QStringList{QStringLiteral("SN%1, %2, 348").arg(c.start).arg(c.start + APART),
                                            QStringLiteral("SN%1, %2, 348").arg(c.start + 1).arg(c.start + 1 + APART)}));
        });
        if (HasFailure())
            return;

        ASSERT_NO_FATAL_FAILURE(learnAt({c.textAt, -25.0, 30.0}, c.start, c.start + c.before));
        // Drawn, everything lies inside the field.
        for (const CEntSuperText* e : ents)
            ASSERT_TRUE(e->GetArrayBox().x1 > -edge && e->GetArrayBox().x2 < edge);
        QStringList before, exported;
        for (int i = 0; i < c.before; ++i) {
            before << QStringLiteral("SN%1, %2, 348").arg(c.start + i).arg(c.start + i + APART);
            exported << QStringLiteral("SN%1").arg(c.start + i);
        }
        sweep(c.start, [&](const KindSetting& k) {
            From(c.start);
            SetKind(k);
            EXPECT_EQ(RunKind(5, k.continuous ? 1 : 0, 0), ZEL_ERR_INVALID_PARAM);
            EXPECT_EQ(Parts(), before);
            EXPECT_EQ(Marked(), exported.isEmpty() ? QByteArray() : exported.join('\n').toUtf8() + '\n');
            EXPECT_EQ(Serial(0), c.start + c.before);
            EXPECT_EQ(Serial(1), c.start + c.before + APART);
            ASSERT_EQ(ui.texts.size(), 1);
            const QString told = ui.texts[0];
            EXPECT_TRUE(told.startsWith(QStringLiteral("%1 parts marked; the next value %2 of \"Code\" (%3")
                                            .arg(c.before)
                                            .arg(c.start + c.before + APART)
                                            .arg(QLatin1String(c.markedAt))))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("lies outside the marking field of 100.000 x 100.000 mm")))
                << told.toStdString();
            EXPECT_FALSE(told.contains(QLatin1String("cut short"))) << told.toStdString();
        });
        if (HasFailure())
            return;
    }
}

// ---- the save after each part

namespace {

// With "Save after each part" the owner saves as the mark bar does; every file saved is read
// back with the parts the trace showed marked whole at that moment.
class SaveEachPartTest : public InStepTest
{
protected:
    void SetUp() override
    {
        InStepTest::SetUp();
        dev->m_cfg.nSaveEachPart = 1;
        gf_SetCurFileName(workDir.filePath("job.tlx"));
        owner.shown = [this] {
            const QString job = gf_GetCurFileName();
            ASSERT_EQ(owner.saves ? owner.saves->Save(job) : SaveTlxFile(job, QString(), QString(), QString(), 0),
                      TLXF_OK);
            // The document saved as it stands: no value is left to name.
            if (!owner.saves)
                fennix->GetRunValues().Clear();
            QFile f(job);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            int whole = 0;
            for (const QString& v : Parts())
                whole += InStep(v) > 0;
            const QStringList ranges = fennix->GetRunValues().Ranges().filter(QRegularExpression(QStringLiteral("^SN")));
            saves.push_back({owner.count, whole, f.readAll(), NextSerial(), ranges.join(QStringLiteral(" | "))});
        };
    }
    void TearDown() override
    {
        owner.shown = nullptr;
        gf_SetCurFileName(QString());
        InStepTest::TearDown();
    }
    // told: what the record of values used names of the text after the save; next: the value
    // the document's text was to mark next.
    struct Save { int counted, whole; QByteArray file; int next; QString told; };
    // The serial number the document's text marks next (a plain text shows it only then).
    int NextSerial() const
    {
        return serials[0] ? serials[0]->m_strCur.toInt() : static_cast<const CEntText*>(ents[0])->m_strSnCur.toInt();
    }
    // The serial numbers the text and the barcode of a saved file mark next.
    std::array<int, 2> SavedSerials(const QByteArray& file)
    {
        const QString path = workDir.filePath("read.tlx");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file) == file.size());
        f.close();
        CFennix read;
        gf_SetFennix(&read);
        QString a, d, c;
        const int r = OpenTlxFile(path, a, d, c);
        gf_SetFennix(fennix.get());
        EXPECT_EQ(r, TLXF_OK);
        std::array<int, 2> out = {-1, -1};
        int i = 0;
        for (const CEntity* e = read.GetChildHead(); e && i < 2; e = e->GetNext(), ++i) {
            if (const auto* plain = dynamic_cast<const CEntText*>(e))
                out[i] = plain->m_strSnCur.toInt();
            else
                for (const auto& el : static_cast<const CEntSuperText*>(e)->m_elements)
                    if (el->GetType() == TEXTELEM_SERIAL)
                        out[i] = static_cast<const CTextElementSerialNo*>(el.get())->m_strCur.toInt();
        }
        return out;
    }
    // Every file saved during the run held the texts in step at the values after parts already
    // marked whole in the trace and counted, never past them (close: at most the part being
    // finished behind them); the last holds what the document holds after the run, which asks
    // the operator about no value.
    void ExpectSavesFollowTheBoard(const std::string& where, bool close)
    {
        const bool kept = !ToldKept().isEmpty();
        const std::string context = where + ", told " + ui.texts.join(" | ").toStdString();
        for (size_t i = 0; i < saves.size(); ++i) {
            const Save& save = saves[i];
            const std::array<int, 2> sn = SavedSerials(save.file);
            EXPECT_EQ(sn[1], sn[0] + APART) << context << ", save " << i;
            // Values the board cannot tell about stay used, in the file too.
            if (kept && i + 1 == saves.size())
                continue;
            const int saved = sn[0] - FIRST;
            EXPECT_TRUE(saved <= save.counted && saved <= save.whole && (!close || saved >= save.whole - 1))
                << context << ", save " << i << ": saved after " << saved << " parts, counted " << save.counted
                << ", whole in the trace " << save.whole;
            // The save question names the values of the parts written ahead of the file.
            const QString ahead = save.next - 1 == sn[0] ? QStringLiteral("SN%1").arg(sn[0])
                                  : save.next > sn[0]   ? QStringLiteral("SN%1 to SN%2").arg(sn[0]).arg(save.next - 1)
                                                        : QString();
            EXPECT_EQ(save.told, ahead) << context << ", save " << i;
        }
        if (saves.empty())
            return;
        const std::array<int, 2> last = SavedSerials(saves.back().file);
        EXPECT_EQ(last[0], Serial(0)) << context;
        EXPECT_EQ(last[1], Serial(1)) << context;
        EXPECT_TRUE(fennix->GetRunValues().IsEmpty()) << context << ": " << fennix->GetRunValues().Ranges().join(", ").toStdString();
    }

    std::vector<Save> saves;
};

} // namespace

namespace {

// "A" (exporting) and "B" beside it, both from 1, held together in a container of one kind: a
// part is whole when it marks the container with both texts at one value.
class NestedTextTest : public RunEndSweepTest
{
protected:
    enum Holder { GROUP, COMBINE, NESTED_GROUP, GROUP_IN_ARRAY, HATCH, TOP, NAMED_GROUP, OWN_ARRAY };
    struct HolderCase { const char* name; Holder holder; };
    // A group with a name goes whole into a part marked on the line, texts and all.
    static constexpr HolderCase HOLDERS[] = {
        {"group", GROUP},          {"group named \"Logo\"", NAMED_GROUP}, {"combine", COMBINE},
        {"group in a group", NESTED_GROUP}, {"group in an array", GROUP_IN_ARRAY}, {"hatch", HATCH},
    };
    static constexpr KindSetting RUNS[] = {
        {"one part at a time", ONE_AT_A_TIME, 0, 0, false, false},
        {"part by part", PART_BY_PART, 0, 0, true, false},
        {"counted", COUNTED, 0, 0, true, false},
        {"counted, start input in the list", COUNTED, 0, 0, true, true},
        {"by input", BY_INPUT, 0, 0, false, false},
        {"by input, object by object", BY_INPUT, 1, 0, false, false},
        {"fly by part", FLY, 0, 0, false, false},
        {"fly by part, continuous", FLY_CONTINUOUS, 0, 0, true, false},
        {"fly by object", FLY, 1, 1, false, false},
        {"fly by object, continuous", FLY_CONTINUOUS, 1, 1, true, false},
        {"fly by character, continuous", FLY_CONTINUOUS, 1, 0, true, false},
    };

    // A and B leave the document's top for a container of the kind; its strokes are learnt
    // with both texts at each value up to last.
    void Hold(Holder kind, int last = 12)
    {
        if (kind == TOP || kind == OWN_ARRAY) {
            HoldAtTop(kind == OWN_ARRAY, last);
            return;
        }
        text->Remove();
        second->Remove();
        std::unique_ptr<CEntity> outer;
        if (kind == COMBINE)
            outer = std::make_unique<CEntCombine>();
        else if (kind == HATCH) {
            auto hatch = std::make_unique<CEntHatchGroup>();
            hatch->GetHatchParam(0)->m_bEnable = 1;
            hatch->GetHatchParam(0)->m_dLineDist = 0.2;
            outer = std::move(hatch);
        }
        else
            outer = std::make_unique<CEntGroup>();
        if (kind == NAMED_GROUP)
            outer->SetName(QStringLiteral("Logo"));
        if (kind == NESTED_GROUP) {
            auto inner = std::make_unique<CEntGroup>();
            ASSERT_TRUE(text->InsertToChildTail(inner.get()));
            ASSERT_TRUE(inner.release()->InsertToChildTail(outer.get()));
        } else {
            ASSERT_TRUE(text->InsertToChildTail(outer.get()));
        }
        ASSERT_TRUE(second->InsertToChildTail(outer.get()));
        if (kind == GROUP_IN_ARRAY) {
            outer->m_nArrayCntY = 2;
            outer->m_dArrayDistY = 10.0;
        }
        holder = outer.get();
        ASSERT_TRUE(outer.release()->InsertToChildTail(fennix.get()));
        hatched = kind == HATCH;
        Reset();
        values.clear();
        for (int v = 0; v <= last; ++v) {
            std::unique_ptr<CEntity> copy(holder->GetTreeCopy());
            for (CEntity* t : gf_GetVarTexts(copy.get())) {
                auto* fixed = static_cast<CEntText*>(t);
                fixed->m_bVarText = 0;
                fixed->m_strText = QString::number(v);
                ASSERT_GT(fixed->RebuildAllStrCurve(), 0);
                fixed->UpdateBox(UPDATEBOX_TREE);
            }
            if (hatched)
                static_cast<CEntHatchGroup*>(copy.get())->ReHatchFill();
            copy->UpdateBox(UPDATEBOX_TREE);
            values[MarkAlone(*copy)] = QString::number(v);
        }
        sim->ClearTrace();
    }
    // A and B stay at the top, each in two copies of its own array with arrayed; learnt as
    // Hold learns.
    void HoldAtTop(bool arrayed, int last)
    {
        for (CEntText* t : {text, second}) {
            t->m_nArrayCntY = arrayed ? 2 : 1;
            t->m_dArrayDistY = arrayed ? 10.0 : 0.0;
        }
        holder = nullptr;
        hatched = false;
        Reset();
        values.clear();
        for (int v = 0; v <= last; ++v) {
            CEntGroup both;
            for (CEntText* t : {text, second}) {
                std::unique_ptr<CEntSuperText> c = FixedTextCopy(*t, QString::number(v));
                ASSERT_NE(c, nullptr);
                ASSERT_TRUE(c->InsertToChildTail(&both));
                c.release();
            }
            values[MarkAlone(both)] = QString::number(v);
        }
        sim->ClearTrace();
    }
    // A and B back at the top, alone.
    void Unhold()
    {
        if (holder) {
            text->Remove();
            second->Remove();
            holder->Remove();
            delete holder;
            holder = nullptr;
            ASSERT_TRUE(text->InsertToChildTail(fennix.get()));
            ASSERT_TRUE(second->InsertToChildTail(fennix.get()));
        }
        for (CEntText* t : {text, second}) {
            t->m_nArrayCntY = 1;
            t->m_dArrayDistY = 0.0;
        }
    }
    // Both texts at 1, nothing marked or recorded.
    void Reset()
    {
        RestartBoth();
        if (hatched)
            static_cast<CEntHatchGroup*>(holder)->ReHatchFill();
        if (holder)
            holder->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        fennix->GetRunValues().Clear();
        sim->ClearTrace();
        ui.texts.clear();
    }
    // A run of k ending by itself, or by a Stop after two parts when continuous.
    static int Ended(const KindSetting& k) { return k.continuous ? ZEL_ERR_USERSTOPMARK : 0; }
    int RunTwo(const KindSetting& k)
    {
        SetKind(k);
        stopWhen = [this, k] {
            PaceStartInput(k);
            return false;
        };
        const int r = RunKind(2, k.continuous ? 1 : 0, k.continuous ? 2 : 0);
        stopWhen = nullptr;
        return r;
    }
    // What the save question names agrees with the export file: both texts from 1 to the last
    // value exported (none: nothing named).
    void ExpectRecordedAsExported()
    {
        const QStringList exported = QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts);
        if (exported.isEmpty()) {
            EXPECT_TRUE(fennix->GetRunValues().IsEmpty());
            return;
        }
        const QString values = exported.size() == 1 ? exported[0] : exported[0] + " to " + exported.last();
        EXPECT_EQ(fennix->GetRunValues().Lines(), (QStringList{"\"A\": " + values, "\"B\": " + values}));
    }

    CEntity* holder = nullptr;
    bool hatched = false;
};

} // namespace

// A run of every kind ended at moments spread over it (stopped, the board lost, a count read
// failing), one to four commands between two pumps on the board's shortest list: each file
// saved after a part holds the values after the parts the board has marked, the text's and the
// barcode's in step, and the file left after the run holds what the document holds, so a
// restart from it marks every value once.
TEST_F(SaveEachPartTest, EveryFileSavedAfterAPartHoldsTheValuesAfterThePartsMarked)
{
    struct Case { KindSetting k; bool partByPart; };
    const Case cases[] = {
        {ONE_PART, false},
        {{"part by part", PART_BY_PART, 0, 0, true, false}, false},
        {{"part by part, start input in the list", PART_BY_PART, 0, 0, true, true}, false},
        {{"by input, continuous", BY_INPUT, 0, 0, true, false}, false},
        {WRITE_AHEAD[0], false},
        {WRITE_AHEAD[1], false},
        {WRITE_AHEAD[2], false},
        {WRITE_AHEAD[3], false},
        {WRITE_AHEAD[4], false},
        {{"fly, whole part, part by part", FLY_CONTINUOUS, 0, 0, true, false}, true},
    };
    const std::vector<End> ends = Ends(true);
    // Each kind and chunk runs to its end and ends one other way (every file written costs a
    // disk's flush), every way met across them, on the board's shortest list or one that holds
    // parts ahead.
    auto runOnce = [&](const Case& c, const std::function<void(int)>& atPump) {
        saves.clear();
        From(FIRST);
        partByPart = c.partByPart;
        if (c.k.continuous)
            return RunAhead(c.k, atPump);
        SetKind(c.k);
        int pumps = 0;
        stopWhen = [&] {
            if (atPump)
                atPump(pumps + 1);
            ++pumps;
            return false;
        };
        RunKind(3, 0, 0);
        stopWhen = nullptr;
        return pumps;
    };
    for (int chunk = 1; chunk <= 4; ++chunk)
        for (size_t n = 0; n < std::size(cases); ++n) {
            const Case& c = cases[n];
            const int capacity = (chunk + int(n)) % 2 ? 16 : 4096;
            sim->SetChunk(chunk);
            sim->SetListCapacity(capacity);
            const std::string kind = std::string(c.k.name) + ", chunk " + std::to_string(chunk) + ", list "
                                     + std::to_string(capacity);
            const int pumps = runOnce(c, nullptr);
            ASSERT_GT(pumps, 10) << kind;
            ExpectSavesFollowTheBoard(kind + ", to the end", true);
            ASSERT_FALSE(saves.empty());
            const size_t e = (size_t(chunk) * 3 + n) % ends.size();
            const int at = 1 + pumps * (int(n) % 4 + chunk) / 9;
            const std::string where = kind + ", " + ends[e].name + " at pump " + std::to_string(at) + " of "
                                      + std::to_string(pumps);
            SCOPED_TRACE(where);
            runOnce(c, [&](int pump) { ends[e].act(at, pump); });
            sim->Replug();
            sim->ClearFaults();
            ExpectSavesFollowTheBoard(where, false);
            if (HasFailure())
                return;
        }
}

// Grouped with a logo, a serial text must not mark its first value on every part: two texts in
// a group, a counted run of two parts marks 1 then 2, exports both, and leaves both texts at 3,
// as side by side.
TEST_F(NestedTextTest, TextsInAGroupStepOncePerPart)
{
    ASSERT_NO_FATAL_FAILURE(Hold(GROUP));
    for (const KindSetting& k : {RUNS[0], RUNS[2]}) {
        SCOPED_TRACE(k.name);
        Reset();
        EXPECT_EQ(RunTwo(k), Ended(k));
        EXPECT_EQ(MarkedValues(), (QStringList{"1", "2"}));
        EXPECT_EQ(Marked(), QByteArray("1\n2\n"));
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("3"));
        EXPECT_EQ(second->m_strSnCur, QStringLiteral("3"));
        ExpectRecordedAsExported();
    }
}

// Whatever holds them and however the run goes (the board one to four commands between two
// looks of the host, on its shortest list), every part marks the texts' next values, once: the
// trace read part by part, the export file and the save question's values agree.
TEST_F(NestedTextTest, TextsAnywhereInAPartStepInEveryKindOfRun)
{
    sim->SetListCapacity(16);
    for (const HolderCase& h : HOLDERS) {
        ASSERT_NO_FATAL_FAILURE(Hold(h.holder));
        for (const KindSetting& k : RUNS)
            for (int chunk = 1; chunk <= 4; ++chunk) {
                const std::string where = std::string(h.name) + ", " + k.name + ", chunk " + std::to_string(chunk);
                SCOPED_TRACE(where);
                sim->SetChunk(chunk);
                Reset();
                EXPECT_EQ(RunTwo(k), Ended(k));
                // A Stop may cut the part after the first short; which were whole is checked here.
                EXPECT_EQ(MarkedValues().value(0), QStringLiteral("1"));
                ExpectEveryValueOnce(where);
                ExpectRecordedAsExported();
                const int next = int(QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts).size()) + 1;
                EXPECT_EQ(text->m_strSnCur, QString::number(next));
                EXPECT_EQ(second->m_strSnCur, QString::number(next));
                if (HasFailure())
                    return;
            }
        ASSERT_NO_FATAL_FAILURE(Unhold());
    }
}

// Marked on the line, a named group goes to the board as copies of its texts: they mark, but
// they are no texts of the part. Every kind of run exports each value once, and with the
// marked check none of them is found marked before it was.
TEST_F(NestedTextTest, CopiesOfANamedGroupsTextsNeitherExportNorCheckTheirValues)
{
    ASSERT_NO_FATAL_FAILURE(Hold(NAMED_GROUP));
    for (int check : {0, 1})
        for (const KindSetting& k : RUNS) {
            SCOPED_TRACE(std::string(k.name) + (check ? ", marked check" : ""));
            text->m_bCheckMarked = check;
            Reset();
            EXPECT_EQ(RunTwo(k), Ended(k));
            EXPECT_TRUE(ui.texts.filter(QStringLiteral("already marked")).isEmpty()) << ui.texts.join(" | ").toStdString();
            const QStringList marked = MarkedValues();
            ASSERT_GE(marked.size(), 2);
            EXPECT_EQ(marked.mid(0, 2), (QStringList{"1", "2"}));
            QByteArray exported;
            for (const QString& v : marked)
                if (v != QStringLiteral("?"))
                    exported += check ? "&[\n" + v.toUtf8() + "\n&]\n" : v.toUtf8() + "\n";
            EXPECT_EQ(Marked(), exported);
            if (HasFailure())
                return;
        }
}

// A Stop at any moment of any kind of run takes back the values of a part cut short, also of
// texts in a group: no value is marked twice or skipped, and the save question names only the
// values of parts marked whole.
TEST_F(NestedTextTest, AStopAtAnyMomentGivesAGroupedTextsValuesBack)
{
    ASSERT_NO_FATAL_FAILURE(Hold(GROUP));
    // The take-back is the one for texts at the top (swept at every pump there): a few moments
    // of each kind keep the sweep short.
    SweepStops(
        [this] { Reset(); },
        [this](const std::string& where) {
            ExpectEveryValueOnce(where);
            ExpectRecordedAsExported();
        },
        3);
}

namespace {

// "A" hands its whole value to "HEAD" (B made a plain text of that name), both in a container
// of one kind: a part is whole when it marks A and HEAD showing one value, or HEAD alone when
// A does not mark itself.
class SplitHeldTest : public NestedTextTest
{
protected:
    void SetUp() override
    {
        NestedTextTest::SetUp();
        second->m_bVarText = 0;
        second->SetName(QStringLiteral("HEAD"));
        text->m_bSplit = 1;
        text->m_splits.push_back(CTextSplitElement{1, 0, 0, 9, QStringLiteral("HEAD")});
    }
    void HoldSplit(Holder kind, bool markSelf)
    {
        ASSERT_NO_FATAL_FAILURE(Hold(kind));
        text->m_bMarkSelf = markSelf ? 1 : 0;
        values.clear();
        for (int v = 0; v <= 12; ++v) {
            std::unique_ptr<CEntity> copy(holder->GetTreeCopy());
            std::function<void(CEntity*)> fix = [&](CEntity* e) {
                auto* t = dynamic_cast<CEntText*>(e);
                if (!t) {
                    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
                        fix(c);
                    return;
                }
                t->m_bVarText = 0;
                t->m_bSplit = 0;
                t->m_strText = QString::number(v);
                t->Hide(t->GetName() == QStringLiteral("A") && !markSelf);
                ASSERT_GT(t->RebuildAllStrCurve(), 0);
                t->UpdateBox(UPDATEBOX_TREE);
            };
            fix(copy.get());
            if (hatched)
                static_cast<CEntHatchGroup*>(copy.get())->ReHatchFill();
            copy->UpdateBox(UPDATEBOX_TREE);
            values[MarkAlone(*copy)] = QString::number(v);
        }
        ResetSplit();
    }
    // A from 1, HEAD showing what it showed before any run.
    void ResetSplit()
    {
        second->m_strText = QStringLiteral("old");
        second->RebuildAllStrCurve();
        Reset();
    }
};

} // namespace

// Wherever a split text stands with the text it names, and however the run goes (the board one
// to four commands between two looks of the host), each part hands that part's value on before
// it is marked: read part by part from the trace, every part marks HEAD with A's value, and A
// only where it marks itself, while its value is exported and stepped on either way.
TEST_F(SplitHeldTest, ASplitTextAnywhereHandsEachPartsValueOnInEveryKindOfRun)
{
    sim->SetListCapacity(16);
    for (bool markSelf : {true, false})
        for (const HolderCase& h : HOLDERS) {
            // A hatch fills what it holds as one: its lines cover a text that is not marked.
            if (!markSelf && h.holder == HATCH)
                continue;
            ASSERT_NO_FATAL_FAILURE(HoldSplit(h.holder, markSelf));
            for (size_t n = 0; n < std::size(RUNS); ++n) {
                const KindSetting& k = RUNS[n];
                // Each chunk meets every kind across the holders.
                const int chunk = 1 + int(n + size_t(h.holder)) % 4;
                const std::string where = std::string(h.name) + (markSelf ? "" : ", mark-self off") + ", " + k.name
                                          + ", chunk " + std::to_string(chunk);
                SCOPED_TRACE(where);
                sim->SetChunk(chunk);
                ResetSplit();
                EXPECT_EQ(RunTwo(k), Ended(k));
                EXPECT_TRUE(ui.texts.isEmpty() || k.continuous) << ui.texts.join('|').toStdString();
                EXPECT_EQ(MarkedValues().value(0), QStringLiteral("1"));
                ExpectEveryValueOnce(where);
                const int next = int(QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts).size()) + 1;
                EXPECT_EQ(text->m_strSnCur, QString::number(next));
                EXPECT_EQ(second->m_strText, QString::number(next - 1));
                if (HasFailure())
                    return;
            }
            ASSERT_NO_FATAL_FAILURE(Unhold());
        }
}

namespace {

// "Save after each part" with A and B in a holder: the bar's save runs at every count shown.
class NestedSaveTest : public NestedTextTest
{
protected:
    void SetUp() override
    {
        NestedTextTest::SetUp();
        dev->m_cfg.nSaveEachPart = 1;
        gf_SetCurFileName(workDir.filePath("job.tlx"));
        owner.shown = [this] {
            ASSERT_NE(owner.saves, nullptr);
            ASSERT_EQ(owner.saves->Save(gf_GetCurFileName()), TLXF_OK);
            QStringList marked = MarkedValues();
            marked.removeAll(QStringLiteral("?"));
            saves.push_back({owner.count, int(marked.size()), owner.saves->SavedAfter(), SavedValues()});
        };
    }
    void TearDown() override
    {
        owner.shown = nullptr;
        gf_SetCurFileName(QString());
        NestedTextTest::TearDown();
    }
    // Both texts at 1, saved so, nothing saved during a run yet.
    void ResetSaved()
    {
        Reset();
        saves.clear();
        ASSERT_EQ(SaveTlxFile(gf_GetCurFileName(), QString(), QString(), QString(), 0), TLXF_OK);
    }
    // The serial numbers A and B of the file mark next, wherever they stand in it.
    std::array<int, 2> SavedValues()
    {
        CFennix read;
        gf_SetFennix(&read);
        QString a, d, c;
        const int r = OpenTlxFile(gf_GetCurFileName(), a, d, c);
        gf_SetFennix(fennix.get());
        EXPECT_EQ(r, TLXF_OK);
        std::array<int, 2> out = {-1, -1};
        for (CEntity* e = read.GetChildHead(); e; e = e->GetNext())
            for (CEntity* t : gf_GetVarTexts(e))
                out[t->GetName() == QLatin1String("B")] = static_cast<CEntText*>(t)->m_strSnCur.toInt();
        return out;
    }
    // The run ended; the file it left is opened as after a crash, and the fixture takes its A,
    // B and holder.
    void Reopen()
    {
        QString a, d, c;
        ASSERT_EQ(OpenTlxFile(gf_GetCurFileName(), a, d, c), TLXF_OK);
        holder = nullptr;
        for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext()) {
            const std::vector<CEntity*> texts = gf_GetVarTexts(e);
            for (CEntity* t : texts)
                (t->GetName() == QLatin1String("B") ? second : text) = static_cast<CEntText*>(t);
            if (texts.size() == 2 && texts[0] != e)
                holder = e;
        }
        serial = text;
        if (hatched)
            ASSERT_NE(holder, nullptr);
    }
    // Every file saved during the run held A and B in step after the parts the run saved it
    // after, never past the parts counted or marked whole in the trace; opened as after a
    // crash, the file left marks every value once from there.
    void ExpectSavesFollowTheBoard(const std::string& where, bool mayKeep)
    {
        for (size_t i = 0; i < saves.size(); ++i) {
            const Save& save = saves[i];
            EXPECT_EQ(save.values[0], save.values[1]) << where << ", save " << i;
            // The last may be saved as the document stands: checked below.
            if (save.after < 0 || (mayKeep && i + 1 == saves.size()))
                continue;
            EXPECT_EQ(save.values[0], save.after + 1) << where << ", save " << i;
            EXPECT_TRUE(save.after <= save.counted && save.after <= save.whole)
                << where << ", save " << i << ": saved after " << save.after << " parts, counted " << save.counted
                << ", whole in the trace " << save.whole;
        }
        const QStringList first = MarkedValues();
        const QStringList told = ui.texts;
        const int next = text->m_strSnCur.toInt();
        ASSERT_NO_FATAL_FAILURE(Reopen());
        EXPECT_EQ(text->m_strSnCur.toInt(), next) << where;
        EXPECT_EQ(second->m_strSnCur.toInt(), next) << where;
        ExpectEveryValueOnce(where, 1, mayKeep);
    }

    // A run of k as RunTwo runs it; atPump(n) is asked at the n-th pump. The pumps there were.
    int RunCounting(const KindSetting& k, const std::function<void(int)>& atPump)
    {
        SetKind(k);
        int pumps = 0;
        stopWhen = [&] {
            PaceStartInput(k);
            if (atPump)
                atPump(pumps + 1);
            ++pumps;
            return false;
        };
        RunKind(2, k.continuous ? 1 : 0, k.continuous ? 2 : 0);
        stopWhen = nullptr;
        return pumps;
    }

    // A run of k from 1 that atPump(n) ends, the board back after it; its saves checked.
    void EndAt(const KindSetting& k, const std::string& where, const std::function<void(int)>& atPump)
    {
        ASSERT_NO_FATAL_FAILURE(ResetSaved());
        RunCounting(k, atPump);
        sim->Replug();
        sim->ClearFaults();
        ExpectSavesFollowTheBoard(where, true);
    }

    struct Save { int counted, whole, after; std::array<int, 2> values; };
    std::vector<Save> saves;
};

} // namespace

// "Save after each part", A and B under a hatch, a run by input on the board's shortest list,
// one command between two pumps, the board unplugged: the file saved once part 1 was counted
// holds part 2's values, and opened after the crash it marks neither A 1 nor B 1 again.
TEST_F(NestedSaveTest, AHatchedPartSavedAfterItWasMarkedHoldsTheNextValues)
{
    sim->SetListCapacity(16);
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(Hold(HATCH));
    constexpr KindSetting BY_INPUT_RUNS[] = {
        RUNS[4],
        RUNS[5],
        {"by input, continuous", BY_INPUT, 0, 0, true, false},
        {"by input, object by object, continuous", BY_INPUT, 1, 0, true, false},
    };
    for (const KindSetting& k : BY_INPUT_RUNS) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(ResetSaved());
        const int pumps = RunCounting(k, nullptr);
        ASSERT_GT(pumps, 40);
        ExpectSavesFollowTheBoard("to the end", false);
        // Unplugged at moments spread over the run, the first one after part 1 was counted.
        for (int at = pumps * 73 / 427; at < pumps; at += pumps / 7) {
            EndAt(k, "unplugged at pump " + std::to_string(at) + " of " + std::to_string(pumps), [&](int pump) {
                if (pump == at)
                    sim->Unplug();
            });
            if (HasFailure())
                return;
        }
    }
}

// Wherever A and B stand (at the top, in a group, nested or not, in their own arrays, under a
// hatch, in a combine, in a group arrayed), in every kind of run, the board one to four
// commands between two pumps: run to its end and ended once otherwise (stopped, the board lost,
// count reads failing) at a moment spread over the run, every file saved after a part holds the
// values after the parts saved, and the file left, opened as after a crash, marks every value
// once.
class NestedSaveEachHolderTest : public NestedSaveTest, public ::testing::WithParamInterface<size_t>
{
public:
    static constexpr HolderCase SAVED_HOLDERS[] = {
        {"top", TOP},
        {"group", GROUP},
        {"group named \"Logo\"", NAMED_GROUP},
        {"group in a group", NESTED_GROUP},
        {"own arrays", OWN_ARRAY},
        {"hatch", HATCH},
        {"combine", COMBINE},
        {"group in an array", GROUP_IN_ARRAY},
    };
};

TEST_P(NestedSaveEachHolderTest, AHolderSavedAfterEachPartMarksEveryValueOnceAfterACrash)
{
    const HolderCase& h = SAVED_HOLDERS[GetParam()];
    const std::vector<End> ends = Ends(true);
    // Each holder and kind on one pace of the board, every pace met across them.
    int n = int(GetParam() * std::size(RUNS));
    // Parts written ahead and kept used move the next run on.
    ASSERT_NO_FATAL_FAILURE(Hold(h.holder, 40));
    for (const KindSetting& k : RUNS) {
        const int chunk = 1 + n % 4;
        const int capacity = n % 3 ? 16 : 4096;
        const std::string kind = std::string(h.name) + ", " + k.name + ", chunk " + std::to_string(chunk)
                                 + ", list " + std::to_string(capacity);
        sim->SetChunk(chunk);
        sim->SetListCapacity(capacity);
        ASSERT_NO_FATAL_FAILURE(ResetSaved());
        const int pumps = RunCounting(k, nullptr);
        ASSERT_GE(pumps, 4) << kind;
        ExpectSavesFollowTheBoard(kind + ", to the end", false);
        const End& e = ends[size_t(n) % ends.size()];
        const int at = 1 + pumps * (n % 5 + 1) / 7;
        EndAt(k, kind + ", " + e.name + " at pump " + std::to_string(at) + " of " + std::to_string(pumps),
              [&](int pump) { e.act(at, pump); });
        if (HasFailure())
            return;
        ++n;
    }
    ASSERT_NO_FATAL_FAILURE(Unhold());
}

// One case per holder, so that the checking build's slices share them out.
INSTANTIATE_TEST_SUITE_P(Holders, NestedSaveEachHolderTest,
                         ::testing::Range(size_t(0), std::size(NestedSaveEachHolderTest::SAVED_HOLDERS)));

// Each copy the Array command made marks values of its own, every fourth: the save question
// names each copy by its object with its values as used, not as a range that reads like more.
TEST_F(PartValuesTest, TheSaveQuestionNamesEachArrayCopysValuesAsUsed)
{
    UseElements();
    element->m_strStart = element->m_strCur = QStringLiteral("1462");
    SerialReady();
    ASSERT_EQ(ArrayOf(serial, 2, 2), 3);
    QFile::remove(workDir.filePath("marked.txt"));
    fennix->GetRunValues().Clear();
    EXPECT_EQ(RunKind(4, 0, 0), 0);
    const QStringList lines = fennix->GetRunValues().Lines();
    ASSERT_EQ(lines.size(), 4);
    std::set<QString> objects;
    for (int k = 0; k < 4; ++k) {
        const QString used = QStringLiteral("%1, %2, %3, %4").arg(1462 + k).arg(1466 + k).arg(1470 + k).arg(1474 + k);
        EXPECT_TRUE(lines[k].startsWith(QLatin1String("Text at "))) << lines[k].toStdString();
        EXPECT_TRUE(lines[k].endsWith(QStringLiteral(": ") + used)) << lines[k].toStdString();
        objects.insert(lines[k].section(QLatin1Char(':'), 0, 0));
    }
    EXPECT_EQ(objects.size(), 4u);
    QStringList exported = QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts);
    std::sort(exported.begin(), exported.end());
    QStringList all;
    for (int v = 1462; v < 1478; ++v)
        all << QString::number(v);
    EXPECT_EQ(exported, all);
}

// A text keeps one record over edits that put a changed copy in its place (a page, a change of
// unit); a copy made beside it, and a new text where a freed one stood, are texts of their own.
TEST_F(PartValuesTest, ATextIsNamedOnceOverEditsAndApartFromCopies)
{
    text->SetName(QStringLiteral("SN"));
    Restart();
    EXPECT_EQ(RunKind(1, 0, 0), 0);
    // A page's edit.
    fennix->BeginUndo(QStringLiteral("Edit"));
    std::unique_ptr<CEntity> copy(text->GetTreeCopy());
    copy->Transform(CMatrix2d().Move(1.0, 0.0));
    ASSERT_TRUE(text->UD_Replace(copy.get()));
    text = static_cast<CEntText*>(copy.release());
    fennix->EndUndo();
    EXPECT_EQ(RunKind(1, 0, 0), 0);
    // The document to inches (unit 1) and back to millimetres.
    for (const int unit : {1, 0})
        ASSERT_EQ(ChangeDocUnitTo(fennix.get(), unit), 1);
    text = static_cast<CEntText*>(fennix->GetChildHead());
    serial = text;
    EXPECT_EQ(RunKind(1, 0, 0), 0);
    EXPECT_EQ(fennix->GetRunValues().Lines(), QStringList{"\"SN\": 1 to 3"});

    std::unique_ptr<CEntity> beside(text->GetTreeCopy());
    beside->SetName(QStringLiteral("SN2"));
    beside->Transform(CMatrix2d().Move(0.0, 20.0));
    static_cast<CEntText*>(beside.get())->m_bExport = 0;
    ASSERT_TRUE(beside.release()->InsertToChildTail(fennix.get()));
    EXPECT_EQ(RunKind(1, 0, 0), 0);
    EXPECT_EQ(fennix->GetRunValues().Lines(), (QStringList{"\"SN\": 1 to 4", "\"SN2\": 4"}));

    // One text recorded, freed, and another made in its very place.
    fennix->GetRunValues().Clear();
    alignas(CEntText) unsigned char place[sizeof(CEntText)];
    for (const char* name : {"first", "second"}) {
        auto* t = new (place) CEntText;
        t->SetName(QString::fromLatin1(name));
        ASSERT_TRUE(t->InsertToChildTail(fennix.get()));
        dev->NoteValuesUsed(t, {QString::fromLatin1(name) == "first" ? QStringLiteral("7") : QStringLiteral("8")});
        t->Remove();
        t->~CEntText();
    }
    EXPECT_EQ(fennix->GetRunValues().Lines(), (QStringList{"\"first\": 7", "\"second\": 8"}));
}

// What the operator reads of the values used stays short enough for the screen, however many
// texts and values: a hundred array copies over many parts, and irregular values.
TEST_F(PartValuesTest, TheValuesUsedFitTheScreen)
{
    std::vector<std::unique_ptr<CEntText>> texts;
    for (int i = 0; i < 100; ++i) {
        auto t = std::make_unique<CEntText>();
        t->Transform(CMatrix2d().Move(i % 10 * 5.0, i / 10 * 5.0));
        ASSERT_TRUE(t->InsertToChildTail(fennix.get()));
        for (int part = 0; part < 50; ++part)
            dev->NoteValuesUsed(t.get(), {QString::number(1000 + i + 100 * part)});
        texts.push_back(std::move(t));
    }
    for (int part = 0; part < 1000; ++part)
        dev->NoteValuesUsed(text, {QStringLiteral("line %1 of the list").arg((part * 7919) % 1000)});
    const QString told = fennix->GetRunValues().DescribeForSave();
    EXPECT_LE(told.count(QLatin1Char('\n')), 2 + CRunValues::MAX_TEXT_LINES) << told.toStdString();
    const QSize box = ShownBoxSize(QStringLiteral("Save change to file x") + told);
    EXPECT_LT(box.height(), 800) << told.toStdString();
    EXPECT_LT(box.width(), 1200) << told.toStdString();
    for (auto& t : texts)
        t->Remove();
}

// Character by character the barcode is marked at the text's "S", past the field's left edge:
// the first part is refused before anything of the run was marked. The values were taken as
// the texts show them, so no object changed and the document-changed flag stays clear (the
// edit before the run can still be undone); nothing is named as used.
TEST_F(InStepTest, ARunRefusedBeforeAnyMarkChangesNoObject)
{
    ASSERT_NO_FATAL_FAILURE(UseElementTexts(FIRST));
    From(FIRST);
    ASSERT_NO_FATAL_FAILURE(Place({-45.0, -25.0, 30.0}));
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "written ahead" : "part by part");
        From(FIRST);
        SetKind({"fly, character by character", continuous ? FLY_CONTINUOUS : FLY, 1, 0, continuous, false});
        dev->m_bDocChanged = 0;
        fennix->GetRunValues().Clear();
        EXPECT_EQ(RunKind(5, continuous ? 1 : 0, 0), ZEL_ERR_INVALID_PARAM);
        EXPECT_EQ(Marked(), QByteArray());
        EXPECT_EQ(Serial(0), FIRST);
        EXPECT_EQ(dev->m_bDocChanged, 0);
        EXPECT_TRUE(fennix->GetRunValues().IsEmpty());
    }
}

// Grouped, "A" and "B" go past the edge the same way: the parts inside the field are marked,
// the part past it is refused whole, naming the text in the group that reaches past the edge
// with its value.
TEST_F(FieldEdgeSweepTest, ATextInAGroupPastTheFieldIsNamedWithItsValue)
{
    text->Remove();
    second->Remove();
    auto group = std::make_unique<CEntGroup>();
    ASSERT_TRUE(text->InsertToChildTail(group.get()));
    ASSERT_TRUE(second->InsertToChildTail(group.get()));
    CEntity* held = group.get();
    ASSERT_TRUE(group.release()->InsertToChildTail(fennix.get()));
    for (const FieldKind& k : {FIELD_KINDS[0], FIELD_KINDS[2], FIELD_KINDS[6]}) {
        SCOPED_TRACE(k.name);
        From(111);
        held->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        EXPECT_EQ(RunField(k), ZEL_ERR_INVALID_PARAM);
        EXPECT_EQ(MarkedValues(), Fitting(111));
        EXPECT_EQ(Marked(), Fitting(111).join('\n').toUtf8() + '\n');
        ASSERT_EQ(ui.texts.size(), 1);
        EXPECT_TRUE(ui.texts[0].startsWith(QStringLiteral("3 parts marked; the next value %1 of \"B\" (").arg(111 + 3 * STEP)))
            << ui.texts[0].toStdString();
    }
}

// "Check marked" holds for a text in a group as at the top: a value its export file holds
// already stops the run with the message before anything of the part is marked, in every kind
// of run, and nothing is named as used.
TEST_F(NestedTextTest, AGroupedTextsMarkedValueStopsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(Hold(GROUP));
    text->m_bCheckMarked = 1;
    Reset();
    ASSERT_EQ(RunTwo(RUNS[0]), 0);
    const QByteArray exported = Marked();
    ASSERT_FALSE(exported.isEmpty());
    for (const KindSetting& k : RUNS) {
        SCOPED_TRACE(k.name);
        Reset();
        ASSERT_TRUE(workDir.writeFile("marked.txt", exported));
        EXPECT_EQ(RunTwo(k), ZEL_ERR_USERSTOPMARK);
        EXPECT_TRUE(MarkedValues().isEmpty());
        EXPECT_EQ(Marked(), exported);
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("1"));
        EXPECT_EQ(second->m_strSnCur, QStringLiteral("1"));
        EXPECT_TRUE(ui.texts.join(' ').contains(QLatin1String("is already marked!"))) << ui.texts.join(' ').toStdString();
        EXPECT_TRUE(fennix->GetRunValues().IsEmpty());
    }
}

// "Check marked" on "B", its third value in its export file already: every kind of run marks
// the two parts before it whole, however far ahead of the board they were written, and nothing
// of the third; "A"'s export of the third goes back and the run ends with the message. "B" at
// the top and in a group, the board one to four commands between two looks of the host on its
// shortest list.
TEST_F(NestedTextTest, ALaterPartsMarkedValueEndsTheRunAfterThePartsBeforeItWhole)
{
    const QString markedB = QStringLiteral("marked-b.txt");
    second->m_bExport = 1;
    second->m_bCheckMarked = 1;
    second->m_strExportFile = workDir.filePath(markedB);
    std::vector<KindSetting> kinds(std::begin(RUNS), std::end(RUNS));
    kinds.push_back({"part by part, start input in the list", PART_BY_PART, 0, 0, true, true});
    sim->SetListCapacity(16);
    for (const bool grouped : {false, true}) {
        if (grouped)
            ASSERT_NO_FATAL_FAILURE(Hold(GROUP));
        for (const KindSetting& k : kinds)
            for (int chunk = 1; chunk <= 4; ++chunk) {
                SCOPED_TRACE(std::string(grouped ? "grouped, " : "") + k.name + ", chunk " + std::to_string(chunk));
                sim->SetChunk(chunk);
                if (grouped) {
                    Reset();
                } else {
                    RestartBoth();
                    fennix->GetRunValues().Clear();
                    sim->ClearTrace();
                    ui.texts.clear();
                }
                ASSERT_TRUE(workDir.writeFile(markedB, "&[\n3\n&]\n"));
                SetKind(k);
                stopWhen = [this, k] {
                    PaceStartInput(k);
                    return false;
                };
                EXPECT_EQ(RunKind(5, k.continuous ? 1 : 0, 0), ZEL_ERR_USERSTOPMARK);
                stopWhen = nullptr;
                EXPECT_EQ(MarkedValues(), (QStringList{"1", "2"}));
                EXPECT_EQ(Marked(), QByteArray("1\n2\n"));
                QFile b(second->m_strExportFile);
                ASSERT_TRUE(b.open(QIODevice::ReadOnly));
                EXPECT_EQ(b.readAll(), QByteArray("&[\n3\n&]\n&[\n1\n&]\n&[\n2\n&]\n"));
                EXPECT_EQ(ui.texts, QStringList{QStringLiteral("3\nis already marked!")});
                EXPECT_EQ(run->GetPartsMarked(), 2);
                EXPECT_EQ(text->m_strSnCur, QStringLiteral("3"));
                EXPECT_EQ(second->m_strSnCur, QStringLiteral("3"));
                ExpectRecordedAsExported();
                if (HasFailure())
                    return;
            }
    }
}

// A board lost while a counted run writes parts of 202 serial texts (a 10 x 20 array beside
// "A" and "B"): the message names the values that stay used by their objects, bounded so that
// its box stays within the screen.
TEST_F(RunEndSweepTest, ALostBoardsMessageOfManyTextsFitsTheScreen)
{
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<CEntity> copy(second->GetTreeCopy());
        copy->SetName(QString());
        copy->Transform(CMatrix2d().Move(-60.0 + i % 10 * 9.0, -45.0 + i / 10 * 4.0));
        ASSERT_TRUE(copy.release()->InsertToChildTail(fennix.get()));
    }
    fennix->UpdataBoundBox(0);
    sim->SetListCapacity(16);
    sim->SetChunk(1);
    RestartBoth();
    stopWhen = [this] {
        if (sim->IsAttached() && sim->GetMarkCount() >= 1)
            sim->Unplug();
        return false;
    };
    SetKind(COUNTED);
    EXPECT_EQ(RunKind(1000, 1, 0), ZEL_ERR_INVALID_HAN);
    stopWhen = nullptr;
    sim->Replug();
    ASSERT_EQ(ui.texts.size(), 1);
    const QString told = ui.texts[0];
    EXPECT_TRUE(told.contains(QLatin1String("they stay used"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("Text at "))) << told.toStdString();
    const QSize box = ShownBoxSize(told);
    EXPECT_LT(box.height(), 800) << told.toStdString();
    EXPECT_LT(box.width(), 1200) << told.toStdString();
}

// The values used, as the save question says them: a run of one step reads "first to last",
// equal steps are listed (or their ends shown with the count), a repeated value once, values
// without a rule listed and, when many, shortened with their count; a part given back is gone.
TEST_F(PartValuesTest, TheValuesUsedReadAsTheyWereUsed)
{
    struct Case { const char* name; QStringList used; int takenBack; const char* named; };
    const Case cases[] = {
        {"one step", {"1", "2", "3", "4"}, 0, "1 to 4"},
        {"leading zeros", {"0009", "0010", "0011"}, 0, "0009 to 0011"},
        {"down", {"SN12", "SN11", "SN10"}, 0, "SN12 to SN10"},
        {"marks per number", {"A7", "A7", "A8", "A8"}, 0, "A7, A8"},
        {"every fourth", {"1462", "1466", "1470", "1474"}, 0, "1462, 1466, 1470, 1474"},
        {"every tenth, many", {"10", "20", "30", "40", "50", "60"}, 0, "10, 20, ... 60 (6 values)"},
        {"no rule", {"apple", "pear", "fig"}, 0, "apple, pear, fig"},
        {"no rule, many", {"a", "b", "c", "d", "e", "f"}, 0, "a, b, ..., f (6 values)"},
        {"given back", {"1", "2", "3"}, 1, "1 to 2"},
        {"given back past a change of rule", {"1", "2", "x"}, 1, "1 to 2"},
        {"all given back", {"5"}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fennix->GetRunValues().Clear();
        for (const QString& v : c.used)
            dev->NoteValuesUsed(text, {v});
        for (int i = 0; i < c.takenBack; ++i)
            dev->NoteValueTakenBack(text);
        const QStringList named = fennix->GetRunValues().Ranges();
        EXPECT_EQ(named, *c.named ? QStringList{QString::fromUtf8(c.named)} : QStringList());
    }
}

// The Array command on a group holding a serial text gives each copy's text values of its own,
// as it does for the text alone: two parts of a 3 x 1 array mark 1 to 6, each once.
TEST_F(PartValuesTest, ArrayCopiesOfAGroupWithASerialTextMarkValuesOfTheirOwn)
{
    Restart();
    text->Remove();
    auto group = std::make_unique<CEntGroup>();
    ASSERT_TRUE(text->InsertToChildTail(group.get()));
    group->UpdateBox(UPDATEBOX_TREE);
    CEntity* held = group.get();
    ASSERT_TRUE(group.release()->InsertToChildTail(fennix.get()));
    ASSERT_EQ(ArrayOf(held, 3, 1), 2);
    EXPECT_EQ(RunKind(2, 0, 0), 0);
    EXPECT_EQ(Marked(), QByteArray("1\n2\n3\n4\n5\n6\n"));
    EXPECT_EQ(fennix->GetRunValues().Ranges(), (QStringList{"1, 4", "2, 5", "3, 6"}));
}

namespace {

// The program dies at a pump of a run, with no clean-up: the board goes on through its list,
// the folder stays as the death left it, and a fresh host opens the document from disk (or makes
// the same job again when it has no path) and runs on.
class HostDeathTest : public RunEndSweepTest
{
protected:
    static constexpr KindSetting KINDS_ON[] = {
        {"single", ONE_AT_A_TIME, 0, 0, false, false},
        {"counted", COUNTED, 0, 0, true, false},
        {"counted, start input in the list", COUNTED, 0, 0, true, true},
        {"part by part", PART_BY_PART, 0, 0, true, false},
        {"by input", BY_INPUT, 0, 0, false, false},
        {"fly by part, continuous", FLY_CONTINUOUS, 0, 0, true, false},
        {"fly by object", FLY, 1, 1, false, false},
        {"fly by object, continuous", FLY_CONTINUOUS, 1, 1, true, false},
        {"fly by character, continuous", FLY_CONTINUOUS, 1, 0, true, false},
    };

    void SetUp() override
    {
        RunEndSweepTest::SetUp();
        // The job made again after a death, when the document has no path: kept outside the
        // folder the death leaves.
        ASSERT_TRUE(templateDir.isValid());
        CRunRecord::SetStateFolder(workDir.filePath("state"));
    }
    void TearDown() override
    {
        CRunRecord::SetStateFolder(QString());
        owner.shown = nullptr;
        gf_SetCurFileName(QString());
        RunEndSweepTest::TearDown();
    }
    // Both texts from first, the document saved as "job.tlx" (or kept as a job made anew when
    // path is false), no record and no export file.
    void From(int first, bool path, bool saveEachPart)
    {
        RestartBoth();
        for (CEntText* t : {text, second})
            Show(t, first);
        fennix->UpdataBoundBox(0);
        // No record of a run before, numbered beside another's or in the state folder.
        for (const QString& dir : {workDir.path(), workDir.filePath("state")})
            for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("*.run"), QStringLiteral("*.where")}, QDir::Files))
                QFile::remove(f.filePath());
        QFile::remove(Job() + QStringLiteral(".run"));
        dev->m_cfg.nSaveEachPart = saveEachPart;
        // A job made anew: nothing a settle left on the one before holds for it.
        gf_ForgetLeftRuns(fennix.get());
        gf_SetCurFileName(Job());
        ASSERT_EQ(SaveTlxFile(path ? Job() : Template(), QString(), QString(), QString(), 0), TLXF_OK);
        if (!path) {
            QFile::remove(Job());
            gf_SetCurFileName(QString());
        }
        // The bar's save; a dead program saves nothing.
        owner.shown = [this] {
            if (owner.saves && !gf_GetCurFileName().isEmpty() && !dead)
                ASSERT_EQ(owner.saves->Save(gf_GetCurFileName()), TLXF_OK);
        };
        sim->ClearTrace();
        ui.texts.clear();
    }
    QString Job() const { return jobPath.isEmpty() ? workDir.filePath("job.tlx") : jobPath; }
    // A fixed "TEXT" at y 11 ahead of the texts, hidden (never marked) or not: the text added
    // (null: it could not be).
    CEntity* AddTextAhead(bool hidden)
    {
        auto plain = std::make_unique<CEntText>();
        plain->SetName(QStringLiteral("T"));
        plain->Hide(hidden ? 1 : 0);
        plain->m_font = text->m_font;
        plain->m_strText = QStringLiteral("TEXT");
        plain->RebuildAllStrCurve();
        plain->Transform(CMatrix2d().Move(0.0, 11.0));
        plain->UpdateBox(UPDATEBOX_TREE);
        if (!plain->InsertToChildHead(fennix.get())) {
            ADD_FAILURE() << "the text ahead is not added";
            return nullptr;
        }
        return plain.release();
    }
    // A fixed "TEXT" at y 11 ahead of the texts is saved, then deleted and not saved.
    void DeleteSavedTextAhead()
    {
        CEntity* held = AddTextAhead(false);
        ASSERT_TRUE(held);
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        held->Remove();
        delete held;
        fennix->UpdataBoundBox(0);
        fennix->SetModifyFlag(1);
    }
    QString Template() const { return templateDir.filePath("job.tlx"); }

    // A run of k from the document as From left it; dies(pump) is asked at every pump and true
    // kills the host there. The values the board marked up to the death and through its list.
    // A continuous run is stopped after stopAt parts (0: never).
    QStringList RunAndDie(const KindSetting& k, const std::function<bool(int)>& dies, int stopAt = 4)
    {
        SetKind(k);
        int pumps = 0;
        QStringList marked;
        dead = false;
        stopWhen = [&] {
            if (dead)
                return false;
            PaceStartInput(k);
            if (!dies(++pumps))
                return false;
            dead = true;
            EXPECT_TRUE(folder.Take(workDir.path()));
            RunBoardOn(*sim, k.inputInList ? 1u << 1 : 0u);
            marked = MarkedValues();
            // The old host goes on until it ends; nothing it does reaches the board or the disk.
            sim->Unplug();
            return false;
        };
        RunKind(k.continuous ? std::max(stopAt, 4) : 2, k.continuous ? 1 : 0, k.continuous ? stopAt : 0);
        stopWhen = nullptr;
        if (!dead)
            marked = MarkedValues();
        deaths += dead;
        dead = false;
        return marked;
    }
    // The pumps of a run of k to its end.
    int Pumps(const KindSetting& k)
    {
        From(1, true, false);
        int n = 0;
        RunAndDie(k, [&n](int pump) {
            n = pump;
            return false;
        });
        return n;
    }
    // A fresh host on the folder the death left: the document opened from disk (settled there
    // when atOpen, as the program does on opening it) or made again, the board back.
    void Restart(bool path, bool atOpen)
    {
        ASSERT_TRUE(folder.PutBack());
        sim->Replug();
        sim->ClearFaults();
        sim->ClearTrace();
        ui.texts.clear();
        run.reset();
        gf_SetFennix(nullptr);
        gf_SetUndoMgr(nullptr);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
        if (beforeOpen)
            beforeOpen();
        const QString opened = path ? (openAs.isEmpty() ? Job() : openAs) : Template();
        QString a, d, c;
        ASSERT_EQ(OpenTlxFile(opened, a, d, c), TLXF_OK);
        gf_SetCurFileName(path ? opened : QString());
        fennix->SetModifyFlag(0);
        auto byName = [this] {
            second = nullptr;
            for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                if (e->GetName() == QLatin1String("B"))
                    second = static_cast<CEntText*>(e);
                else if (e->GetName() == QLatin1String("A"))
                    text = static_cast<CEntText*>(e);
            serial = text;
        };
        byName();
        if (afterOpen)
            afterOpen();
        // A change of unit puts converted copies in the texts' places.
        byName();
        if (atOpen)
            if (const QString note = gf_SettleLeftRun(fennix.get(), gf_GetCurFileName()); !note.isEmpty())
                ui.texts << note;
        // The job brought back is the record's copy.
        byName();
    }
    // Over the run that died and a plain run of two parts after it: no value is marked twice,
    // every value the runs passed over is named to the operator, and the export file lists
    // every value marked, each once.
    void ExpectNoneTwice(const std::string& where, const QStringList& beforeDeath, int first)
    {
        SetKind(ONE_AT_A_TIME);
        EXPECT_EQ(RunKind(2, 0, 0), 0) << where;
        QStringList all = beforeDeath + MarkedValues();
        all.removeAll(QStringLiteral("?"));
        const std::set<int> named = KeptValues(ui.texts);
        const std::string context = where + ": marked " + all.join(' ').toStdString() + ", told "
                                    + ui.texts.join(" | ").toStdString();
        ASSERT_FALSE(all.isEmpty()) << context;
        std::set<int> marked;
        for (const QString& v : all)
            EXPECT_TRUE(marked.insert(v.toInt()).second) << context << ": " << v.toStdString() << " twice";
        for (int v = first; v < *marked.rbegin(); ++v)
            EXPECT_TRUE(marked.count(v) || named.count(v)) << context << ": " << v << " passed over unnamed";
        std::set<int> listed;
        for (const QString& line : QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(listed.insert(line.toInt()).second) << context << ": " << line.toStdString() << " listed twice";
        for (int v : marked)
            EXPECT_TRUE(listed.count(v)) << context << ": " << v << " not listed";
    }

    // A job made again is not the one that ran: its texts keep their values and the values the
    // record names are refused, so the operator sets the texts after what the board was given.
    void GoOnAfterNamed(const QStringList& before)
    {
        const std::set<int> named = KeptValues(ui.texts);
        int next = named.empty() ? 1 : *named.rbegin() + 1;
        for (const QString& v : before)
            next = std::max(next, v.toInt() + 1);
        for (CEntText* t : {text, second})
            Show(t, next);
        fennix->UpdataBoundBox(0);
    }

    // The operator sets the texts past the last value the box named as not marked again.
    void GoOnAfterNotMarkedAgain()
    {
        int last = 0;
        const QRegularExpression value(QStringLiteral("\"(\\d+)\""));
        for (auto it = value.globalMatch(ui.texts.join('|').section(QStringLiteral("Not marked again:"), 1)); it.hasNext();)
            last = std::max(last, it.next().captured(1).toInt());
        if (last == 0)
            return;
        for (CEntText* t : {text, second})
            Show(t, last + 1);
        fennix->UpdataBoundBox(0);
    }

    // From(1, true, false) with nothing of a case before: its records, copies, notes and export.
    void FromNothingLeft()
    {
        for (const QString& dir : {QStringLiteral("state"), QStringLiteral(".tlxused")})
            QDir(workDir.filePath(dir)).removeRecursively();
        for (const QFileInfo& f : QDir(workDir.path()).entryInfoList({QStringLiteral("*.run*")}, QDir::Files))
            QFile::remove(f.filePath());
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        QFile::remove(text->m_strExportFile);
    }
    // A run of one part killed where the records' disk, bytesLeft bytes on, stops taking them:
    // whether it was; savedBytes gets the bytes of the files written whole by then.
    bool RunKilledAtDiskByte(qint64 bytesLeft, qint64* savedBytes = nullptr)
    {
        CFullDisk disk;
        disk.bytesLeft = bytesLeft;
        bool killed = false;
        disk.stops = [&] {
            if (!killed)
                killed = folder.Take(workDir.path());
        };
        SetKind(ONE_AT_A_TIME);
        RunKind(1, 0, 0);
        if (savedBytes)
            *savedBytes = disk.savedBytes;
        return killed;
    }
    // Counted runs of both texts, two parts a chunk, their values 1000 to 1040 read back from the
    // board's marks.
    void ReadyCounted()
    {
        std::vector<int> shown;
        for (int v = 1000; v <= 1040; ++v)
            shown.push_back(v);
        LearnBoth(shown);
        sim->SetChunk(2);
    }
    // job.tlx from 1001 (part saves off), a counted run killed once the board has marked 18 parts
    // whole: what the board marked, through its list.
    QStringList CountedRunKilledAfter18()
    {
        From(1001, true, false);
        return CountedRunKilledAfter(18);
    }
    // A counted run of the document as it stands, killed once the board has marked parts whole.
    QStringList CountedRunKilledAfter(int parts)
    {
        const QStringList before = RunAndDie({"counted", COUNTED, 0, 0, true, false}, [this, parts](int) {
            QStringList whole = MarkedValues();
            whole.removeAll(QStringLiteral("?"));
            return whole.size() >= parts;
        }, 40);
        EXPECT_EQ(deaths, 1);
        deaths = 0;
        return before;
    }

    QTemporaryDir templateDir;
    // The document's file when not "job.tlx" in the work folder; the spelling a fresh host opens
    // it by; what happens before and after it opens it.
    QString jobPath, openAs;
    std::function<void()> beforeOpen, afterOpen;
    CFolderAtDeath folder;
    bool dead = false;
    int deaths = 0;
};

} // namespace

// Fly by object, two parts, "Save after each part": the program dies once the board has marked
// part 2 (1108) whole and before the host has seen it. The document on disk holds 1108 and the
// export file ends at 1107; started again, the run does not mark 1108 a second time but names
// it, lists it, and goes on at 1109.
TEST_F(HostDeathTest, APartTheBoardFinishedAfterTheDeathIsNamedAndNotMarkedAgain)
{
    LearnBoth({1106, 1107, 1108, 1109, 1110});
    const KindSetting flyByObject = {"fly by object", FLY, 1, 1, false, false};
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(From(1107, true, true));
    const QStringList before = RunAndDie(flyByObject, [this](int) {
        QStringList whole = MarkedValues();
        whole.removeAll(QStringLiteral("?"));
        return whole.size() == 2 && !Marked().contains("1108");
    });
    ASSERT_EQ(deaths, 1);
    ASSERT_EQ(before, (QStringList{"1107", "1108"}));
    ASSERT_NO_FATAL_FAILURE(Restart(true, false));
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("1108"));
    ExpectNoneTwice("fly by object", before, 1107);
    EXPECT_EQ(MarkedValues(), (QStringList{"1109", "1110"}));
    ASSERT_FALSE(ui.texts.isEmpty());
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("with the values A \"1108\", B \"1108\": they stay used")))
        << ui.texts[0].toStdString();
    EXPECT_EQ(Marked(), "1107\n1108\n1109\n1110\n");
    EXPECT_FALSE(QFile::exists(Job() + QStringLiteral(".run")));
}

// Every kind of run, the board one to four commands between two pumps on its shortest list or
// one that holds parts ahead, the host dying between any two board commands (a stride of them):
// no value is marked twice and every value passed over is named. Settled on opening the
// document or by the next run; with and without "Save after each part", and for a document
// without a path (the record beside the export file, the job made again).
class HostDeathEachKindTest : public HostDeathTest, public ::testing::WithParamInterface<size_t>
{
public:
    static constexpr size_t KINDS = std::size(KINDS_ON);
};

TEST_P(HostDeathEachKindTest, AtAnyMomentTheHostDiesNoValueIsMarkedTwice)
{
    const KindSetting& k = KINDS_ON[GetParam()];
    int row = int(GetParam()) * 4;
    for (int chunk = 1; chunk <= 4; ++chunk, ++row) {
        const int capacity = std::array<int, 3>{0, 16, 4096}[size_t(row) % 3];   // 0: its least
        sim->SetChunk(chunk);
        sim->SetListCapacity(capacity);
        const int pumps = Pumps(k);
        ASSERT_GT(pumps, 3) << k.name;
        const int stride = std::max(1, pumps / 3);
        for (int at = 1 + row % stride; at <= pumps; at += stride) {
            const bool path = (row + at) % 4 != 3, saveEach = (row + at) % 3 == 0, atOpen = !path || at % 2;
            const std::string where = std::string(k.name) + ", chunk " + std::to_string(chunk) + ", list "
                                      + std::to_string(capacity) + ", dies at pump " + std::to_string(at) + " of "
                                      + std::to_string(pumps) + (path ? "" : ", no document path")
                                      + (saveEach ? ", saved after each part" : "")
                                      + (atOpen ? ", settled on opening" : "");
            ASSERT_NO_FATAL_FAILURE(From(1, path, saveEach)) << where;
            const int died = deaths;
            const QStringList before = RunAndDie(k, [at](int pump) { return pump == at; });
            ASSERT_EQ(deaths, died + 1) << where;
            ASSERT_NO_FATAL_FAILURE(Restart(path, atOpen)) << where;
            if (!path)
                GoOnAfterNamed(before);
            ExpectNoneTwice(where, before, 1);
            if (HasFailure())
                return;
        }
    }
}

// One case per kind of run, so that the checking build's slices share them out.
INSTANTIATE_TEST_SUITE_P(Kinds, HostDeathEachKindTest, ::testing::Range(size_t(0), HostDeathEachKindTest::KINDS));

// The document as it stands when the host dies just after the board's first part (the board
// going on through its list), and as a fresh host opens it: edited and not saved (an object
// before the texts deleted), opened by another spelling of its path, in the other unit, moved
// with its folder, never saved (another job then made that exports to the same file), in a
// folder that takes no record, and left unsaved over a second death. Every kind of run, one to
// four commands between pumps: the job comes back as it ran, its texts where the document has
// them, past what the board was given; another job's texts stay and the values are refused;
// no value is marked twice.
TEST_F(HostDeathTest, TheRecordSettlesOnlyItsOwnTextsWhateverBecameOfTheDocument)
{
    enum Change { EDITED, OTHER_SPELLING, OTHER_UNIT, MOVED, UNSAVED, NO_RECORD_BESIDE, SECOND_DEATH };
    const struct { const char* name; Change change; } changes[] = {
        {"an object deleted and not saved", EDITED},
        {"opened by another spelling", OTHER_SPELLING},
        {"opened in inches", OTHER_UNIT},
        {"moved with its folder", MOVED},
        {"never saved, another job made", UNSAVED},
        {"its folder takes no record", NO_RECORD_BESIDE},
        {"not saved over a second death", SECOND_DEATH},
    };
    auto whole = [this] {
        QStringList marked = MarkedValues();
        marked.removeAll(QStringLiteral("?"));
        return marked;
    };
    int row = 0;
    for (const auto& c : changes)
        for (const KindSetting& k : KINDS_ON) {
            const int chunk = 1 + row++ % 4;
            const std::string where = std::string(c.name) + ", " + k.name + ", chunk " + std::to_string(chunk);
            SCOPED_TRACE(where);
            sim->SetChunk(chunk);
            sim->SetListCapacity(0);
            QDir(workDir.filePath("moved")).removeRecursively();
            QDir(workDir.filePath("state")).removeRecursively();
            QDir().rmdir(workDir.filePath("job.tlx.run"));
            ASSERT_TRUE(QDir().mkpath(workDir.filePath("docs")));
            jobPath = c.change == MOVED ? workDir.filePath("docs/job.tlx") : QString();
            openAs = c.change == MOVED ? workDir.filePath("moved/job.tlx") : QString();
            beforeOpen = afterOpen = nullptr;
            const bool path = c.change != UNSAVED;
            ASSERT_NO_FATAL_FAILURE(From(1, path, false));
            if (c.change == EDITED)
                ASSERT_NO_FATAL_FAILURE(DeleteSavedTextAhead());
            if (c.change == OTHER_SPELLING)
                gf_SetCurFileName(workDir.path() + QStringLiteral("/docs/.././job.tlx"));
            if (c.change == NO_RECORD_BESIDE)
                ASSERT_TRUE(QDir().mkdir(Job() + QStringLiteral(".run")));
            const int died = deaths;
            const QStringList before = RunAndDie(k, [&](int) { return !whole().isEmpty(); });
            ASSERT_EQ(deaths, died + 1) << ui.texts.join(" | ").toStdString();
            // Where each text stands and how high it is, as the fresh host has them.
            std::vector<std::pair<Pt2d, double>> stands;
            auto standing = [&] {
                stands.clear();
                for (const CEntText* t : {text, second})
                    stands.emplace_back(t->m_ptPos, t->m_font.m_dHeight);
            };
            if (c.change == MOVED)
                beforeOpen = [this] { ASSERT_TRUE(QDir().rename(workDir.filePath("docs"), workDir.filePath("moved"))); };
            if (c.change == OTHER_UNIT)
                afterOpen = [&] {
                    ChangeDocUnitTo(fennix.get(), 1);
                    for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                        (e->GetName() == QLatin1String("B") ? second : text) = static_cast<CEntText*>(e);
                    standing();
                };
            if (c.change == UNSAVED)
                afterOpen = [&] {
                    text->Transform(CMatrix2d().Move(-20.0, 0.0));
                    text->UpdateBox(UPDATEBOX_UP);
                    standing();
                };
            ASSERT_NO_FATAL_FAILURE(Restart(path, true));
            if (c.change == SECOND_DEATH) {
                EXPECT_NE(fennix->GetModifyFlag(), 0);
                ASSERT_NO_FATAL_FAILURE(Restart(path, true));
            }
            // The job as the run had it: the object deleted before the run is not back.
            if (c.change == EDITED)
                EXPECT_EQ(fennix->GetChildCnt(), 2);
            if (!stands.empty()) {
                // Where the texts stand and how high they are stays the document's own.
                const auto opened = stands;
                standing();
                for (size_t i = 0; i < opened.size(); ++i) {
                    EXPECT_NEAR(stands[i].first.x, opened[i].first.x, 1e-9);
                    EXPECT_NEAR(stands[i].first.y, opened[i].first.y, 1e-9);
                    EXPECT_NEAR(stands[i].second, opened[i].second, 1e-9);
                }
            }
            if (c.change == OTHER_UNIT) {
                ChangeDocUnitTo(fennix.get(), 0);
                for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                    (e->GetName() == QLatin1String("B") ? second : text) = static_cast<CEntText*>(e);
                serial = text;
            }
            if (c.change == UNSAVED) {
                // Another job's texts are not the record's: they stay, and what it names is refused.
                EXPECT_EQ(text->m_strSnCur, QStringLiteral("1"));
                if (KeptValues(ui.texts).count(1)) {
                    SetKind(ONE_AT_A_TIME);
                    const QStringList told = ui.texts;
                    EXPECT_EQ(RunKind(1, 0, 0), ZEL_ERR_USERSTOPMARK);
                    EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("already marked"))) << ui.texts.join('|').toStdString();
                    ui.texts = told;
                }
                text->Transform(CMatrix2d().Move(20.0, 0.0));
                GoOnAfterNamed(before);
            }
            ExpectNoneTwice(where, before, 1);
            if (HasFailure())
                return;
        }
    jobPath.clear();
    openAs.clear();
}

// After a death the job comes back as its run had it, whatever the operator changed before the
// run without saving it (a fixed text ahead deleted and B moved, a hidden copy of A put first
// at 50, A's export file changed) or did to the file afterwards (copied to another folder,
// renamed, its folder taking no record), over an orderly part and a second death before any
// save, and a save under another name: every running value past every part sent, the document
// unsaved, nothing guessed. Every kind of run, one to four commands between pumps: read from
// the board's trace part by part, no value is marked twice and none is passed over untold.
TEST_F(HostDeathTest, TheJobComesBackAsItRanWhateverWasChanged)
{
    enum Change { AHEAD_DELETED, COPY_FIRST, EXPORT_CHANGED, COPIED, RENAMED, NO_RECORD_BESIDE, ORDERLY_PART,
                  TWO_KILLS, SAVED_AS };
    const struct { const char* name; Change change; } changes[] = {
        {"a fixed text ahead deleted and B moved, not saved", AHEAD_DELETED},
        {"a hidden copy of A at 50 put first, not saved", COPY_FIRST},
        {"A's export file changed, not saved", EXPORT_CHANGED},
        {"the file copied to another folder", COPIED},
        {"the file renamed", RENAMED},
        {"its folder takes no record, the file copied", NO_RECORD_BESIDE},
        {"an orderly part, then a fresh start without a save", ORDERLY_PART},
        {"a second death before a save", TWO_KILLS},
        {"saved under another name", SAVED_AS},
    };
    auto whole = [this] {
        QStringList marked = MarkedValues();
        marked.removeAll(QStringLiteral("?"));
        return marked;
    };
    const QString copies = workDir.filePath("copies");
    int row = 0;
    for (const auto& c : changes)
        for (const KindSetting& k : KINDS_ON) {
            // One to four commands between pumps, the shortest list or one of parts ahead, from 1
            // or 11, the death after the first, second or third part whole.
            const int chunk = 1 + row % 4;
            const int capacity = row % 2 ? 16 : 0;
            const int start = row % 5 < 2 ? 1 : 11;
            const qsizetype parts = 1 + row++ % 3;
            const std::string where = std::string(c.name) + ", " + k.name + ", chunk " + std::to_string(chunk)
                                      + ", from " + std::to_string(start) + ", dies after " + std::to_string(parts);
            SCOPED_TRACE(where);
            sim->SetChunk(chunk);
            sim->SetListCapacity(capacity);
            QDir(copies).removeRecursively();
            QDir(workDir.filePath("state")).removeRecursively();
            QDir().rmdir(workDir.filePath("job.tlx.run"));
            QFile::remove(workDir.filePath("renamed.tlx"));
            QFile::remove(workDir.filePath("other.tlx"));
            QFile::remove(workDir.filePath("marked2.txt"));
            jobPath.clear();
            openAs.clear();
            beforeOpen = afterOpen = nullptr;
            ASSERT_NO_FATAL_FAILURE(From(start, true, false));
            if (c.change == AHEAD_DELETED) {
                ASSERT_NO_FATAL_FAILURE(DeleteSavedTextAhead());
                second->Transform(CMatrix2d().Move(0.0, -12.0));
                second->UpdateBox(UPDATEBOX_UP);
                fennix->UpdataBoundBox(0);
                fennix->SetModifyFlag(1);
            }
            if (c.change == COPY_FIRST) {
                std::unique_ptr<CEntity> copy(text->GetTreeCopy());
                auto* t = static_cast<CEntText*>(copy.get());
                t->SetName(QStringLiteral("C"));
                Show(t, 50);
                t->Hide(1);
                ASSERT_TRUE(copy.release()->InsertToChildHead(fennix.get()));
                fennix->SetModifyFlag(1);
            }
            if (c.change == EXPORT_CHANGED) {
                text->m_strExportFile = workDir.filePath("marked2.txt");
                fennix->SetModifyFlag(1);
            }
            if (c.change == NO_RECORD_BESIDE)
                ASSERT_TRUE(QDir().mkdir(Job() + QStringLiteral(".run")));
            // The strokes of the texts where the run has them.
            LearnBoth(30);
            const QStringList ran = [&] {
                QStringList out;
                for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                    out << e->GetName() + QLatin1Char('@') + QString::number(static_cast<CEntText*>(e)->m_ptPos.y, 'f', 3);
                return out;
            }();
            const int died = deaths;
            QStringList before = RunAndDie(k, [&](int) { return whole().size() >= parts; }, 6);
            ASSERT_EQ(deaths, died + 1) << ui.texts.join(" | ").toStdString();
            if (c.change == COPIED || c.change == NO_RECORD_BESIDE)
                beforeOpen = [&] {
                    ASSERT_TRUE(QDir().mkpath(copies));
                    ASSERT_TRUE(QFile::copy(Job(), copies + QStringLiteral("/job.tlx")));
                    openAs = copies + QStringLiteral("/job.tlx");
                };
            if (c.change == RENAMED)
                beforeOpen = [&] {
                    ASSERT_TRUE(QFile::rename(Job(), workDir.filePath("renamed.tlx")));
                    openAs = workDir.filePath("renamed.tlx");
                };
            ASSERT_NO_FATAL_FAILURE(Restart(true, true));
            beforeOpen = nullptr;
            auto asRan = [&](const char* when) {
                QStringList now;
                for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                    now << e->GetName() + QLatin1Char('@') + QString::number(static_cast<CEntText*>(e)->m_ptPos.y, 'f', 3);
                EXPECT_EQ(now, ran) << when;
                EXPECT_NE(fennix->GetModifyFlag(), 0) << when;
                EXPECT_FALSE(ui.texts.join('|').contains(QStringLiteral("not in this document"))) << when;
                EXPECT_EQ(text->m_strSnCur.toInt(), second->m_strSnCur.toInt()) << when;
            };
            asRan("brought back");
            if (c.change == COPY_FIRST)
                EXPECT_EQ(static_cast<CEntText*>(fennix->GetChildHead())->m_strSnCur, QStringLiteral("50"));
            if (c.change == EXPORT_CHANGED)
                EXPECT_EQ(text->m_strExportFile, workDir.filePath("marked2.txt"));
            if (c.change == ORDERLY_PART) {
                SetKind(ONE_AT_A_TIME);
                const size_t from = sim->GetTrace().size();
                EXPECT_EQ(RunKind(1, 0, 0), 0);
                before += MarkedValues(from);
                const QStringList told = ui.texts;
                ASSERT_NO_FATAL_FAILURE(Restart(true, true));
                ui.texts = told + ui.texts;
                asRan("after an orderly part");
            }
            if (c.change == TWO_KILLS) {
                const int again = deaths;
                before += RunAndDie(k, [&](int) { return !whole().isEmpty(); });
                ASSERT_EQ(deaths, again + 1);
                const QStringList told = ui.texts;
                ASSERT_NO_FATAL_FAILURE(Restart(true, true));
                ui.texts = told + ui.texts;
                asRan("after the second death");
            }
            if (c.change == SAVED_AS) {
                const QString other = workDir.filePath("other.tlx");
                ASSERT_EQ(SaveTlxFile(other, QString(), QString(), QString(), 0), TLXF_OK);
                gf_LeftRunsSaved(fennix.get(), other);
                // job.tlx still holds its old values: only its own save ends its record.
                EXPECT_TRUE(QFile::exists(Job() + QStringLiteral(".run")));
                openAs = other;
                const QStringList told = ui.texts;
                ASSERT_NO_FATAL_FAILURE(Restart(true, true));
                EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
                ui.texts = told;
            }
            if (c.change == NO_RECORD_BESIDE)
                ASSERT_TRUE(QDir().rmdir(Job() + QStringLiteral(".run")));
            ExpectNoneTwice(where, before, start);
            if (c.change == NO_RECORD_BESIDE)
                EXPECT_FALSE(QDir(workDir.filePath("state")).entryList({QStringLiteral("*.run")}, QDir::Files).isEmpty())
                    << "the copy's run leaves the record of job.tlx, which holds its old values still";
            if (c.change == AHEAD_DELETED) {
                second->Transform(CMatrix2d().Move(0.0, 12.0));
                second->UpdateBox(UPDATEBOX_UP);
            }
            if (HasFailure())
                return;
        }
    jobPath.clear();
    openAs.clear();
}

// Two serials of one series, at x 0 from 100 and at x 20 from 500, swapped in the object list
// and not saved; the host dies after two or three parts: each comes back past its own values,
// where it stood.
TEST_F(HostDeathTest, TextsSwappedUnsavedComeBackWithTheirOwnValues)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    for (int parts : {2, 3}) {
        SCOPED_TRACE(parts);
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        Show(text, 100);
        Show(second, 500);
        second->Transform(CMatrix2d().Move(5.0, 0.0));
        second->UpdateBox(UPDATEBOX_UP);
        fennix->UpdataBoundBox(0);
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        second->Remove();
        ASSERT_TRUE(second->InsertToChildHead(fennix.get()));
        fennix->SetModifyFlag(1);
        RunAndDie(counted, [&](int) { return Marked().count('\n') >= parts; });
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        EXPECT_EQ(fennix->GetChildHead(), second);
        EXPECT_LT(text->GetBox().x1, second->GetBox().x1);
        const int a = text->m_strSnCur.toInt() - 100, b = second->m_strSnCur.toInt() - 500;
        EXPECT_EQ(a, b) << ui.texts.join('|').toStdString();
        EXPECT_GE(a, parts);
        EXPECT_FALSE(ui.texts.join('|').contains(QStringLiteral("not in this document")));
    }
}

// A serial at 100 saved alone; a copy of it put first in the list at 50 (or 700), not saved; one
// part, then the death: the text that ran from 100 comes back at 101, the copy at 51 (701).
TEST_F(HostDeathTest, ACopyPutFirstUnsavedTakesNoValueOfTheTextThatRan)
{
    const KindSetting single = {"single", ONE_AT_A_TIME, 0, 0, false, false};
    sim->SetChunk(1);
    for (int copyAt : {50, 700}) {
        SCOPED_TRACE(copyAt);
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        second->Remove();
        delete second;
        Show(text, 100);
        fennix->UpdataBoundBox(0);
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        std::unique_ptr<CEntity> copy(text->GetTreeCopy());
        auto* c = static_cast<CEntText*>(copy.get());
        c->SetName(QStringLiteral("B"));
        c->m_bExport = 0;
        Show(c, copyAt);
        c->Transform(CMatrix2d().Move(0.0, 10.0));
        c->UpdateBox(UPDATEBOX_UP);
        ASSERT_TRUE(copy.release()->InsertToChildHead(fennix.get()));
        fennix->UpdataBoundBox(0);
        fennix->SetModifyFlag(1);
        RunAndDie(single, [&](int) { return Marked().count('\n') >= 1; });
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        ASSERT_EQ(fennix->GetChildCnt(), 2);
        const int sent = text->m_strSnCur.toInt() - 100;
        EXPECT_GE(sent, 1);
        EXPECT_EQ(second->m_strSnCur.toInt(), copyAt + sent) << ui.texts.join('|').toStdString();
        EXPECT_EQ(Marked().left(4), QByteArray("100\n"));
        // Marked next: past what the board was given, not again.
        SetKind(ONE_AT_A_TIME);
        EXPECT_EQ(RunKind(1, 0, 0), 0);
        EXPECT_EQ(QString::fromUtf8(Marked()).split('\n', Qt::SkipEmptyParts).last(), QString::number(100 + sent));
        if (HasFailure())
            return;
    }
}

// A record beside a document that is of another file (copied beside it) is not this
// document's: opening the document tells nothing, lists nothing and changes no file, also not
// the one the record names (a binary file now).
TEST_F(HostDeathTest, OpeningADocumentTouchesOnlyWhatItsOwnRecordNames)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    sim->SetListCapacity(0);
    ASSERT_NO_FATAL_FAILURE(From(1, true, true));
    // Another document: the texts stand elsewhere.
    const QString other = workDir.filePath("other.tlx");
    for (CEntText* t : {text, second})
        t->Transform(CMatrix2d().Move(0.0, 3.0));
    ASSERT_EQ(SaveTlxFile(other, QString(), QString(), QString(), 0), TLXF_OK);
    for (CEntText* t : {text, second})
        t->Transform(CMatrix2d().Move(0.0, -3.0));
    RunAndDie(counted, [&](int) { return Marked().count('\n') >= 1; });
    ASSERT_EQ(deaths, 1);
    ASSERT_TRUE(folder.PutBack());
    ASSERT_TRUE(QFile::copy(Job() + QStringLiteral(".run"), other + QStringLiteral(".run")));
    ASSERT_TRUE(QFile::remove(Job()));
    ASSERT_TRUE(workDir.writeFile("job.tlx", QByteArray(256, '\x7f')));
    const QByteArray listed = Marked();
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray otherBytes = otherFile.readAll();
    otherFile.close();
    openAs = other;
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    openAs.clear();
    EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
    EXPECT_EQ(fennix->GetModifyFlag(), 0);
    EXPECT_EQ(QFileInfo(Job()).size(), 256);
    EXPECT_EQ(Marked(), listed);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(otherFile.readAll(), otherBytes);
}

// "Save after each part" off, the host killed after SN1001 to SN1018 were marked: the job comes
// back past the parts sent and the record stays; an orderly part then leaves it (job.tlx still
// holds 1001), so a fresh start without a save brings the job back past that part too. A text
// deleted before that part is not back: the job is as the last run had it. A save that holds
// the values takes the record away.
TEST_F(HostDeathTest, ARecordLivesUntilASaveHoldsItsValues)
{
    ReadyCounted();
    for (bool deleteB : {false, true}) {
        SCOPED_TRACE(deleteB ? "B deleted before the orderly part" : "both texts");
        const QString record = Job() + QStringLiteral(".run");
        QStringList before = CountedRunKilledAfter18();
        ASSERT_FALSE(HasFailure());
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        EXPECT_TRUE(KeptValues(ui.texts).count(1019)) << ui.texts.join('|').toStdString();
        EXPECT_TRUE(QFile::exists(record));
        const int next = text->m_strSnCur.toInt();
        EXPECT_GT(next, 1019);
        if (deleteB) {
            second->Remove();
            delete second;
            second = nullptr;
            fennix->UpdataBoundBox(0);
        }
        SetKind(ONE_AT_A_TIME);
        const size_t from = sim->GetTrace().size();
        EXPECT_EQ(RunKind(1, 0, 0), 0);
        EXPECT_TRUE(QFile::exists(record)) << "job.tlx does not hold the values yet";
        before += MarkedValues(from);
        const QStringList told = ui.texts;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        ui.texts = told + ui.texts;
        EXPECT_EQ(text->m_strSnCur.toInt(), next + 1);
        if (deleteB) {
            EXPECT_EQ(fennix->GetChildCnt(), 1);
            EXPECT_EQ(second, nullptr);
            // Saved, the record goes; the job on disk is the one that ran.
            ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
            gf_LeftRunsSaved(fennix.get(), Job());
            EXPECT_FALSE(QFile::exists(record));
            ASSERT_NO_FATAL_FAILURE(Restart(true, true));
            EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
            EXPECT_EQ(text->m_strSnCur.toInt(), next + 1);
            continue;
        }
        ExpectNoneTwice("both texts", before, 1001);
        const int after = text->m_strSnCur.toInt();
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), Job());
        EXPECT_FALSE(QFile::exists(record));
        ui.texts.clear();
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
        EXPECT_EQ(text->m_strSnCur.toInt(), after);
        if (HasFailure())
            return;
    }
}

// A counted run killed after SN1001-SN1018 (part saves off); started again, the job is back and
// its record kept. The next run dies while it writes its own record (and its copy of the job),
// the disk stopping at a chosen byte of it: the record before stays whole, and the next start
// marks none of the values the dead run may have used.
TEST_F(HostDeathTest, ADeathWhileTheNextRunWritesItsRecordKeepsTheOneBefore)
{
    ReadyCounted();
    const QString record = Job() + QStringLiteral(".run");
    // What of the job's copy reaches the disk before it stops: half of it, or all of it and
    // nothing of the record after it.
    for (const double share : {0.5, 1.0}) {
        const std::string where = "stops at " + std::to_string(share) + " of the copy";
        const QStringList before = CountedRunKilledAfter18();
        ASSERT_FALSE(HasFailure()) << where;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true)) << where;
        ASSERT_TRUE(QFile::exists(record)) << where;
        ASSERT_NE(fennix->GetModifyFlag(), 0) << where;
        QByteArray copy;
        ASSERT_EQ(WriteTlxData(copy, QString(), QString(), QString(), 0), TLXF_OK);
        ASSERT_TRUE(RunKilledAtDiskByte(qint64(share * double(copy.size())) + (share >= 1.0 ? 16 : 0))) << where;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true)) << where;
        EXPECT_TRUE(KeptValues(ui.texts).count(1019)) << where << ": " << ui.texts.join('|').toStdString();
        ExpectNoneTwice(where, before, 1001);
        if (HasFailure())
            return;
    }
}

// An array of a serial (three copies 10 mm apart, stepping by 3) saved; unsaved, the first copy
// deleted and the other two nudged 0.5 mm; the host dies after two parts: the two copies that ran
// come back where they ran, each past its own values.
TEST_F(HostDeathTest, AnArrayEditedUnsavedComesBackAsItRan)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    second->Remove();
    delete second;
    second = nullptr;
    ASSERT_EQ(ArrayOf(text, 3, 1), 2);
    ASSERT_EQ(fennix->GetChildCnt(), 3);
    auto texts = [this] {
        std::vector<CEntText*> out;
        for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
            out.push_back(static_cast<CEntText*>(e));
        return out;
    };
    std::vector<int> start;
    for (CEntText* t : texts())
        start.push_back(t->m_strSnCur.toInt());
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    CEntity* first = fennix->GetChildHead();
    fennix->ResetPickParam();
    first->Remove();
    delete first;
    std::vector<double> xs;
    for (CEntText* t : texts()) {
        t->Transform(CMatrix2d().Move(0.5, 0.0));
        t->UpdateBox(UPDATEBOX_UP);
        xs.push_back(t->m_ptPos.x);
    }
    fennix->UpdataBoundBox(0);
    fennix->SetModifyFlag(1);
    RunAndDie(counted, [this](int) { return Marked().count('\n') >= 4; });
    ASSERT_EQ(deaths, 1);
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    const std::vector<CEntText*> now = texts();
    ASSERT_EQ(now.size(), 2u);
    const int sent = now[0]->m_strSnCur.toInt() - start[1];
    EXPECT_EQ(now[1]->m_strSnCur.toInt() - start[2], sent) << ui.texts.join('|').toStdString();
    EXPECT_GE(sent, 6);
    EXPECT_EQ(sent % 3, 0);
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_NEAR(now[i]->m_ptPos.x, xs[i], 1e-9);
    second = nullptr;
}

// A counted run of job.tlx dies; the job comes back and is saved as job2.tlx, which marks a part.
// job.tlx, opened again, does not come back at the values job2.tlx went on from: nothing is
// marked twice.
TEST_F(HostDeathTest, AJobGivenBackAndSavedElsewhereIsNotGivenBackAgainBelowWhatItMarked)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    const QString job2 = workDir.filePath("job2.tlx");
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "job2.tlx saved after its run" : "job2.tlx not saved after its run");
        QFile::remove(job2);
        ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
        QStringList before = RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        ASSERT_EQ(SaveTlxFile(job2, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), job2);
        gf_SetCurFileName(job2);
        fennix->SetModifyFlag(0);
        SetKind(ONE_AT_A_TIME);
        EXPECT_EQ(RunKind(1, 0, 0), 0) << ui.texts.join(" | ").toStdString();
        before += MarkedValues();
        before.removeAll(QStringLiteral("?"));
        if (saved) {
            ASSERT_EQ(SaveTlxFile(job2, QString(), QString(), QString(), 0), TLXF_OK);
            gf_LeftRunsSaved(fennix.get(), job2);
        }
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        // Refused, the operator is told why and sets the texts past what was named.
        SetKind(ONE_AT_A_TIME);
        if (RunKind(2, 0, 0) != 0) {
            EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("is already marked"))) << ui.texts.join('|').toStdString();
            GoOnAfterNamed(before);
        }
        ExpectNoneTwice("job.tlx opened again", before, 1);
        if (HasFailure())
            return;
    }
}

// A saved text ahead deleted and not saved, a counted run killed: the job is back without it,
// and the undo history's clean step is set there, so that the document's flag says saved. The
// next run is killed too, after two parts marked or while it writes its copy of the job or its
// record: the job is back as the last run that wrote its record had it, the text still deleted,
// and nothing is marked twice.
TEST_F(HostDeathTest, AJobGivenBackAndRunAgainComesBackAsThatRunHadItAfterASecondDeath)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    enum Moment { PARTS_MARKED, AT_COPY, AT_RECORD };
    const struct { const char* name; Moment moment; } moments[] = {
        {"killed after two parts marked", PARTS_MARKED},
        {"killed as it writes its copy of the job", AT_COPY},
        {"killed as it writes its record", AT_RECORD},
    };
    auto names = [this] {
        QStringList out;
        for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
            out << e->GetName();
        return out;
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
        ASSERT_NO_FATAL_FAILURE(DeleteSavedTextAhead());
        const QStringList ran = names();
        deaths = 0;
        QStringList before = RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
        ASSERT_EQ(deaths, 1);
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        ASSERT_EQ(names(), ran);
        undo->SetModifyFlag(2);
        ASSERT_EQ(fennix->GetModifyFlag(), 0);
        sim->ClearTrace();
        if (m.moment == PARTS_MARKED) {
            before += RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
            ASSERT_EQ(deaths, 2);
        } else {
            QByteArray copy;
            ASSERT_EQ(WriteTlxData(copy, QString(), QString(), QString(), 0), TLXF_OK);
            qint64 saved = -1;
            ASSERT_TRUE(RunKilledAtDiskByte(m.moment == AT_COPY ? 0 : copy.size(), &saved));
            // At the record's write the run's copy of the job stands already; at the copy's, nothing.
            EXPECT_EQ(saved, m.moment == AT_COPY ? 0 : copy.size());
        }
        before.removeAll(QStringLiteral("?"));
        const QStringList told = ui.texts;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("The job is back as its run had it")))
            << ui.texts.join('|').toStdString();
        EXPECT_EQ(names(), ran) << "the text deleted before the runs stays deleted";
        ui.texts = told + ui.texts;
        ExpectNoneTwice(m.name, before, 1);
        if (HasFailure())
            return;
    }
}

// The program autosaves the job between two runs; the second dies. Started on the autosave, the
// job comes back as that run had it: nothing the run marked is marked again.
TEST_F(HostDeathTest, TheAutosaveOfAJobOpenedAfterADeathMarksNothingTwice)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    QStringList before = RunAndDie(counted, [](int) { return false; }, 2);
    const QString autosave = workDir.filePath("AUTOSAVE.TLX");
    ASSERT_EQ(SaveTlxFile(autosave, QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsAutoSaved(fennix.get(), autosave);
    sim->ClearTrace();
    before += RunAndDie(counted, [this](int) { return Marked().count('\n') >= 4; });
    ASSERT_EQ(deaths, 1);
    before.removeAll(QStringLiteral("?"));
    openAs = autosave;
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    openAs.clear();
    ExpectNoneTwice("started on the autosave", before, 1);
}

// The program autosaves the job; a run of that job then goes on, its part saves ending its
// record: in this program before it closes, or in another that opened the job's file. Started on
// the autosave, the values that run used stay used. With no run since, it marks on from where
// it was autosaved and is told nothing.
TEST_F(HostDeathTest, TheAutosaveOfAJobKeepsWhatItsRunsUsedAfterItUsed)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    enum After { NO_RUN, HERE, ELSEWHERE };
    const struct
    {
        const char* name;
        After after;
    } cases[] = {{"no run since", NO_RUN}, {"a run here before a close", HERE}, {"another program's run", ELSEWHERE}};
    const QString autosave = workDir.filePath("AUTOSAVE.TLX");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
        QFile::remove(autosave);
        dev->m_cfg.nSaveEachPart = true;
        QStringList before = RunAndDie(counted, [](int) { return false; }, 2);
        // An edit not saved: the timer autosaves the document.
        fennix->SetModifyFlag(1);
        ASSERT_EQ(SaveTlxFile(autosave, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsAutoSaved(fennix.get(), autosave);
        if (c.after == ELSEWHERE)
            ASSERT_NO_FATAL_FAILURE(Restart(true, false));
        if (c.after != NO_RUN) {
            sim->ClearTrace();
            before += RunAndDie(counted, [](int) { return false; }, 2);
            ASSERT_FALSE(QFile::exists(Job() + QStringLiteral(".run"))) << "the part saves end the record";
        }
        before.removeAll(QStringLiteral("?"));
        openAs = autosave;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        openAs.clear();
        if (c.after == NO_RUN) {
            EXPECT_EQ(ui.texts, QStringList());
        } else {
            EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("is an autosave of"))) << ui.texts.join('|').toStdString();
            GoOnAfterNotMarkedAgain();
        }
        ExpectNoneTwice(c.name, before, 1);
        if (HasFailure())
            return;
    }
}

// This program holds job.tlx as it opened it; another program's run went on from the file since,
// its part saves ending its record. Autosaved then, the document is written with that run's
// values not yet used: started on the autosave, they stay used and are told.
TEST_F(HostDeathTest, TheAutosaveOfADocumentItsJobWentOnPastKeepsThoseValuesUsed)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
    dev->m_cfg.nSaveEachPart = true;
    const QByteArray opened = workDir.readFile("job.tlx");
    QStringList before = RunAndDie(counted, [](int) { return false; }, 2);
    before.removeAll(QStringLiteral("?"));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(QFile::exists(Job() + QStringLiteral(".run"))) << "the part saves end the record";
    // The document as this program opened job.tlx, before that run.
    ASSERT_TRUE(workDir.writeFile("held.tlx", opened));
    openAs = workDir.filePath("held.tlx");
    ASSERT_NO_FATAL_FAILURE(Restart(true, false));
    gf_SetCurFileName(Job());
    gf_NoteFileContent(Job(), opened);
    ASSERT_TRUE(gf_FileChangedOnDisk(Job()));
    fennix->SetModifyFlag(1);
    const QString autosave = workDir.filePath("AUTOSAVE.TLX");
    ASSERT_EQ(SaveTlxFile(autosave, QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsAutoSaved(fennix.get(), autosave);
    openAs = autosave;
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    openAs.clear();
    const QString told = ui.texts.join('|');
    EXPECT_TRUE(told.contains(QStringLiteral("\"%1\" to \"%2\"").arg(before.front(), before.back())))
        << told.toStdString();
    GoOnAfterNotMarkedAgain();
    ExpectNoneTwice("started on the autosave", before, 1);
}

// The program autosaves the job, the job is edited after, and a run on the job's file then
// leaves its record standing: this program's run killed, or another program's orderly run not
// saved yet. The run knows no file of the autosave's content, yet started on the autosave the
// values it used stay used and are told.
TEST_F(HostDeathTest, TheAutosaveOfAJobKeepsWhatARunWhoseRecordStandsUsed)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    const struct
    {
        const char* name;
        bool killed;
    } cases[] = {{"a run here killed", true}, {"another program's orderly run", false}};
    const QString autosave = workDir.filePath("AUTOSAVE.TLX");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
        QFile::remove(autosave);
        // A hidden text added and not saved: the timer autosaves the document.
        CEntity* added = AddTextAhead(true);
        ASSERT_TRUE(added);
        fennix->UpdataBoundBox(0);
        fennix->SetModifyFlag(1);
        ASSERT_EQ(SaveTlxFile(autosave, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsAutoSaved(fennix.get(), autosave);
        // Deleted again: the run begins on the job's file as saved, which the autosave is not.
        added->Remove();
        delete added;
        fennix->UpdataBoundBox(0);
        fennix->SetModifyFlag(1);
        deaths = 0;
        if (!c.killed)
            ASSERT_NO_FATAL_FAILURE(Restart(true, false));
        sim->ClearTrace();
        QStringList before =
            RunAndDie(counted, [this, &c](int) { return c.killed && Marked().count('\n') >= 1; }, 2);
        ASSERT_EQ(deaths, c.killed ? 1 : 0);
        // A killed run's folder comes back as the death left it, with the record.
        ASSERT_TRUE(c.killed || QFile::exists(Job() + QStringLiteral(".run"))) << "the run's record stands";
        before.removeAll(QStringLiteral("?"));
        openAs = autosave;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        openAs.clear();
        EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("Not marked again:"))) << ui.texts.join('|').toStdString();
        GoOnAfterNotMarkedAgain();
        ExpectNoneTwice(c.name, before, 1);
        if (HasFailure())
            return;
    }
}

// The notes of ended runs go by record, the oldest records' first: the notes of one run of more
// part saves than a folder keeps push out no other job's.
TEST_F(HostDeathTest, ManyNotesOfOneRunPushOutNoOtherJobsNote)
{
    ASSERT_NO_FATAL_FAILURE(From(1, true, true));
    const QDir ended(workDir.filePath("state/ended"));
    ASSERT_TRUE(QDir().mkpath(ended.path()));
    auto note = [&ended](int content, int record) {
        return ended.filePath(QStringLiteral("%1.%2").arg(content, 40, 16, QLatin1Char('0')).arg(record, 32, 16, QLatin1Char('0')));
    };
    QFile other(note(1, 1));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    ASSERT_TRUE(other.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    other.close();
    for (int i = 0; i < 4100; ++i)
        ASSERT_TRUE(QFile(note(i + 2, 2)).open(QIODevice::WriteOnly));
    // A run saved after each part ends its record: its notes are written, the folder pruned.
    RunAndDie({"counted", COUNTED, 0, 0, true, false}, [](int) { return false; });
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsSaved(fennix.get(), Job());
    ASSERT_FALSE(QFile::exists(Job() + QStringLiteral(".run")));
    EXPECT_TRUE(QFile::exists(note(1, 1)));
    // The run's own notes stand beside them; the record of many keeps its newest.
    const QStringList left = ended.entryList(QDir::Files);
    const QString many = note(0, 2).section(QLatin1Char('.'), 1);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [&many](const QString& n) { return n.endsWith(many); }),
              runstore::MAX_ENDED_NOTES);
    EXPECT_GT(left.size(), runstore::MAX_ENDED_NOTES + 1);
}

// A record goes only once the notes of its values stand: a full disk where they go keeps it, and
// a copy of the job made while the values were not saved in it marks none of them.
TEST_F(HostDeathTest, ARecordWhoseNotesCannotBeWrittenStaysForTheCopiesOfItsJob)
{
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    const QStringList before = RunAndDie({"counted", COUNTED, 0, 0, true, false}, [](int) { return false; });
    ASSERT_FALSE(before.isEmpty());
    const QString copy = workDir.filePath("copy.tlx");
    ASSERT_TRUE(QFile::copy(Job(), copy));
    {
        CFullDisk disk;
        disk.bytesLeft = 0;
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), Job());
        EXPECT_GT(disk.failedWrites, 0);
        EXPECT_TRUE(QFile::exists(Job() + QStringLiteral(".run")));
    }
    // With room again, the job's next save ends it, its notes written.
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsSaved(fennix.get(), Job());
    EXPECT_FALSE(QFile::exists(Job() + QStringLiteral(".run")));
    openAs = copy;
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    openAs.clear();
    SetKind(ONE_AT_A_TIME);
    RunKind(1, 0, 0);
    const QStringList after = MarkedValues();
    for (const QString& v : after)
        EXPECT_FALSE(before.contains(v)) << v.toStdString() << " marked again; told " << ui.texts.join('|').toStdString();
    EXPECT_TRUE(!after.isEmpty() || ui.texts.join('|').contains(QStringLiteral("already marked")))
        << ui.texts.join('|').toStdString();
}

// A refusal refuses every value it names, a list file's lines between the first and the last
// sent among them, and never a value every part shares: a date goes on being marked.
TEST_F(HostDeathTest, ARefusalRefusesEveryValueItNamesAndNoneEveryPartShares)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    gf_SetDateClock([] { return QDateTime(QDate(2026, 12, 16), QTime(8, 0)); });
    ASSERT_TRUE(workDir.writeFile("lines.txt", "L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8\nL9\n"));
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    text->m_nVarKind = VARTEXT_LISTFILE;
    text->m_strFileName = workDir.filePath("lines.txt");
    text->m_nLineNo = 0;
    second->m_nVarKind = VARTEXT_DATE;
    second->m_dateCode.SetDateFormat(QStringLiteral("Y-M-D"));
    for (CEntText* t : {text, second}) {
        ASSERT_TRUE(t->UpdateValue());
        t->RebuildAllStrCurve();
        t->UpdateBox(UPDATEBOX_TREE);
    }
    fennix->UpdataBoundBox(0);
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    RunAndDie(counted, [this](int) { return Marked().count('\n') >= 4; }, 8);
    ASSERT_EQ(deaths, 1);
    deaths = 0;
    // Someone else saves the job since, and the operator keeps the file as it is.
    ASSERT_NO_FATAL_FAILURE(Restart(true, false));
    second->Transform(CMatrix2d().Move(0.0, 3.0));
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    ASSERT_NO_FATAL_FAILURE(Restart(true, false));
    const QString note = gf_SettleLeftRun(fennix.get(), Job(), [](const QString&) { return false; });
    const QRegularExpressionMatch range =
        QRegularExpression(QStringLiteral("lines (\\d) to (\\d) of lines.txt")).match(note);
    ASSERT_TRUE(range.hasMatch()) << note.toStdString();
    const int first = range.captured(1).toInt(), last = range.captured(2).toInt();
    EXPECT_EQ(first, 1) << note.toStdString();
    ASSERT_GE(last, 5) << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("2026-12-16"))) << note.toStdString();
    for (int v = first; v <= last; ++v)
        EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), QStringLiteral("L%1").arg(v))) << v;

    struct Case { int line; bool marks; };
    for (const Case& c : {Case{2, false}, Case{last, false}, Case{last, true}}) {
        SCOPED_TRACE(c.line);
        text->m_nLineNo = c.marks ? c.line : c.line - 1;
        ASSERT_TRUE(text->UpdateValue());
        text->RebuildAllStrCurve();
        text->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        ui.texts.clear();
        const QByteArray before = Marked();
        SetKind(ONE_AT_A_TIME);
        RunKind(1, 0, 0);
        EXPECT_EQ(Marked().mid(before.size()), c.marks ? QStringLiteral("L%1\n").arg(last + 1).toUtf8() : QByteArray())
            << ui.texts.join('|').toStdString();
        // Why, and what to do.
        if (!c.marks)
            EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("did not finish"))) << ui.texts.join('|').toStdString();
    }
}

// A counted run killed with parts written ahead: the job comes back past them, told that they
// stay used. Set back onto any of them (a serial, a list file's line) the run is refused as the
// values' note says, also once the job is saved over its file or under another name and opened
// again from there; set back onto a value marked whole and never told, it marks that value once
// more.
TEST_F(HostDeathTest, AValueToldMaybeMarkedIsRefusedWhenItsTextIsSetBackToIt)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    ASSERT_TRUE(workDir.writeFile("lines.txt", "L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8\nL9\nL10\nL11\nL12\n"));
    const struct { const char* name; bool list; const char* savedAs; } cases[] = {
        {"a serial, the job saved over its file", false, nullptr},
        {"a list file's line, the job saved as job2.tlx", true, "job2.tlx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
        auto setA = [this, &c](int v) {
            if (!c.list) {
                Show(text, v);
            } else {
                text->m_nLineNo = v - 1;
                ASSERT_TRUE(text->UpdateValue());
                text->RebuildAllStrCurve();
                text->UpdateBox(UPDATEBOX_TREE);
            }
            fennix->UpdataBoundBox(0);
            fennix->SetModifyFlag(1);
        };
        auto refused = [&](int v) {
            SCOPED_TRACE(v);
            ASSERT_NO_FATAL_FAILURE(setA(v));
            ui.texts.clear();
            const QByteArray was = Marked();
            SetKind(ONE_AT_A_TIME);
            EXPECT_NE(RunKind(1, 0, 0), 0);
            EXPECT_EQ(Marked(), was);
            EXPECT_TRUE(ui.texts.join('|').contains(QStringLiteral("is already marked"))) << ui.texts.join('|').toStdString();
        };
        if (c.list) {
            text->m_nVarKind = VARTEXT_LISTFILE;
            text->m_strFileName = workDir.filePath("lines.txt");
            ASSERT_NO_FATAL_FAILURE(setA(1));
            ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        }
        RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; }, 8);
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        const std::set<int> told = KeptValues(ui.texts);
        ASSERT_FALSE(told.empty()) << ui.texts.join('|').toStdString();
        ASSERT_GE(*told.begin(), 2) << ui.texts.join('|').toStdString();
        // The save holds every value the run used: its record goes.
        const QString savedTo = c.savedAs ? workDir.filePath(QString::fromLatin1(c.savedAs)) : Job();
        ASSERT_EQ(SaveTlxFile(savedTo, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), savedTo);
        gf_SetCurFileName(savedTo);
        fennix->SetModifyFlag(0);
        for (int v : told)
            refused(v);
        openAs = c.savedAs ? savedTo : QString();
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        openAs.clear();
        // Told once, at the crash: the reopen says nothing more.
        EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
        for (int v : told)
            refused(v);
        const int whole = *told.begin() - 1;
        ASSERT_NO_FATAL_FAILURE(setA(whole));
        ui.texts.clear();
        const QByteArray was = Marked();
        EXPECT_EQ(RunKind(1, 0, 0), 0) << ui.texts.join('|').toStdString();
        EXPECT_EQ(Marked().mid(was.size()), QStringLiteral("%1%2\n").arg(c.list ? "L" : "").arg(whole).toUtf8());
        if (HasFailure())
            return;
    }
}

// The file was saved since by someone else, in a way the record does not know: opening it tells
// so and the operator chooses. Yes: the job as the run had it (unsaved); no: the file as it is,
// the values of the parts in flight refused, the record kept.
TEST_F(HostDeathTest, AFileSavedSinceByAnotherIsToldAndTheOperatorChooses)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    for (bool takeJob : {true, false}) {
        SCOPED_TRACE(takeJob ? "the job as it ran" : "the file as it is");
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        ASSERT_NO_FATAL_FAILURE(DeleteSavedTextAhead());
        RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, false));
        // Someone else moves A and saves.
        text->Transform(CMatrix2d().Move(0.0, 3.0));
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        ASSERT_NO_FATAL_FAILURE(Restart(true, false));
        ASSERT_EQ(fennix->GetChildCnt(), 3);
        QStringList asked;
        const QString note = gf_SettleLeftRun(fennix.get(), Job(), [&](const QString& question) {
            asked << question;
            return takeJob;
        });
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("the file was saved since then"))) << asked[0].toStdString();
        EXPECT_TRUE(QFile::exists(Job() + QStringLiteral(".run")));
        const std::set<int> kept = KeptValues({note});
        ASSERT_FALSE(kept.empty()) << note.toStdString();
        if (takeJob) {
            // The job's own objects now.
            int n = 0;
            for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext(), ++n)
                (e->GetName() == QLatin1String("A") ? text : second) = static_cast<CEntText*>(e);
            serial = text;
            EXPECT_EQ(n, 2);
            EXPECT_GT(text->m_strSnCur.toInt(), *kept.rbegin());
            EXPECT_NE(fennix->GetModifyFlag(), 0);
        } else {
            EXPECT_EQ(fennix->GetChildCnt(), 3);
            EXPECT_TRUE(note.contains(QStringLiteral("not as that run had it"))) << note.toStdString();
            for (int v : kept)
                EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), QString::number(v))) << v;
            // Another run of the file as it is leaves that record alone.
            CEntity* head = fennix->GetChildHead();
            head->Remove();
            delete head;
            text->Transform(CMatrix2d().Move(0.0, -3.0));
        }
        if (HasFailure())
            return;
    }
}

// A run in millimetres killed after the board's first part, the program switched to inches and
// the job opened: the settle names a text without a name by its place in inches, one found in
// the document where it stands now, one not found (another series now) where it stood, converted.
TEST_F(HostDeathTest, TheSettleNamesPlacesInTheProgramsUnit)
{
    const KindSetting counted = {"fly by object, continuous", FLY_CONTINUOUS, 1, 1, true, false};
    sim->SetChunk(1);
    sim->SetListCapacity(0);
    const QRegularExpression place(QStringLiteral("Text at (-?[0-9.]+), (-?[0-9.]+)"));
    for (bool found : {true, false}) {
        SCOPED_TRACE(found ? "found" : "not found");
        cfg.m_nUnitType = 0;
        second->SetName(QString());
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        const QStringList before = RunAndDie(counted, [this](int) {
            QStringList whole = MarkedValues();
            whole.removeAll(QStringLiteral("?"));
            return !whole.isEmpty();
        });
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        // Where the run had the text, in millimetres.
        QString ran, now;
        beforeOpen = [&] {
            CRunRecord::Left left;
            ASSERT_TRUE(CRunRecord::Read(Job() + QStringLiteral(".run"), left));
            ASSERT_FALSE(left.parts.empty());
            for (const CRunRecord::Text& t : left.parts.front().texts)
                if (t.label.startsWith(QLatin1String("Text at")))
                    ran = t.label;
        };
        afterOpen = [&] {
            cfg.m_nUnitType = 1;
            ChangeDocUnitTo(fennix.get(), 1);
            for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
                if (e->GetName().isEmpty())
                    second = static_cast<CEntText*>(e);
            now = gf_TextLabel(second);
            if (!found)
                second->m_strSnStart = QStringLiteral("500");
        };
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        beforeOpen = afterOpen = nullptr;
        const QString told = ui.texts.join(QLatin1Char('\n'));
        SCOPED_TRACE(told.toStdString());
        const QRegularExpressionMatch mm = place.match(ran);
        ASSERT_TRUE(mm.hasMatch()) << ran.toStdString();
        EXPECT_FALSE(told.contains(ran + QLatin1Char(' ')));
        if (found) {
            EXPECT_TRUE(told.contains(now + QStringLiteral(" \"")));
        } else {
            // Named where each part had it (the first part where the run's first had it), in the
            // parts' values and as not found; 15 mm is 0.6 inch.
            int named = 0;
            for (const QRegularExpressionMatch& inch : place.globalMatch(told)) {
                const double tolerance = named++ ? 0.01 : 0.002;
                EXPECT_NEAR(inch.captured(1).toDouble(), mm.captured(1).toDouble() / 25.4, tolerance);
                EXPECT_NEAR(inch.captured(2).toDouble(), mm.captured(2).toDouble() / 25.4, tolerance);
            }
            EXPECT_GE(named, 2);
        }
        cfg.m_nUnitType = 0;
        ChangeDocUnitTo(fennix.get(), 0);
        for (CEntity* e = fennix->GetChildHead(); e; e = e->GetNext())
            (e->GetName().isEmpty() ? second : text) = static_cast<CEntText*>(e);
        serial = text;
        second->m_strSnStart = QStringLiteral("1");
        if (HasFailure())
            return;
    }
}

// Neither the document's folder nor the program's own takes the run's record (a folder stands
// where each would be): every kind of run refuses its first part, uses no value, and tells the
// operator where it could not write and what to do.
TEST_F(HostDeathTest, ARunNoPlaceCanRecordIsRefusedSayingWhatToDo)
{
    for (const KindSetting& k : KINDS_ON) {
        SCOPED_TRACE(k.name);
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        const QStringList blocked = {Job() + QStringLiteral(".run"), CRunRecord::StatePathFor(Job(), fennix.get())};
        for (const QString& at : blocked)
            ASSERT_TRUE(QDir().mkpath(at));
        SetKind(k);
        EXPECT_EQ(RunKind(2, k.continuous ? 1 : 0, k.continuous ? 2 : 0), ZEL_ERR_INVALID_PARAM);
        EXPECT_TRUE(MarkedValues().isEmpty()) << MarkedValues().join(' ').toStdString();
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("1"));
        EXPECT_EQ(ui.texts, QStringList{QStringLiteral("The run's record cannot be written in %1 nor in the program's "
                                                       "data folder, so the run stops. Save the document in a folder "
                                                       "that can be written, or free space on the disk.")
                                            .arg(QFileInfo(workDir.path()).canonicalFilePath())});
        for (const QString& at : blocked)
            ASSERT_TRUE(QDir().rmdir(at));
        if (HasFailure())
            return;
    }
}

// What a text is survives a move, a change of unit and a run, and only its running values pass
// from a copy to it; another series is another text. A plain serial, a plain list file, and a
// text with a fixed and a serial element.
TEST_F(VarTextRunTest, ATextIsKnownByWhatItIsAndTakesOnlyItsRunningValues)
{
    ASSERT_TRUE(workDir.writeFile("lines.txt", "a\nb\nc\nd\n"));
    auto plain = [this](int kind) {
        auto t = std::make_unique<CEntText>();
        t->m_font = text->m_font;
        t->m_bVarText = 1;
        t->m_nVarKind = kind;
        t->m_strSnStart = t->m_strSnCur = QStringLiteral("1001");
        t->m_strFileName = workDir.filePath("lines.txt");
        t->UpdateValue();
        return std::unique_ptr<CEntity>(t.release());
    };
    auto elements = [this] {
        auto t = std::make_unique<CEntSuperText>();
        t->m_font = text->m_font;
        t->m_elements.push_back(std::make_unique<CTextElementStr>(QStringLiteral("LOT")));
        auto sn = std::make_unique<CTextElementSerialNo>();
        sn->m_strStart = sn->m_strCur = QStringLiteral("5001");
        t->m_elements.push_back(std::move(sn));
        t->m_bVarElements = 1;
        return std::unique_ptr<CEntity>(t.release());
    };
    struct Case { const char* name; std::function<std::unique_ptr<CEntity>()> make; const char* after; };
    const Case cases[] = {
        {"plain serial", [&] { return plain(VARTEXT_SERIAL); }, "1003"},
        {"plain list file", [&] { return plain(VARTEXT_LISTFILE); }, "c"},
        {"elements", elements, "LOT5003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CEntity> mine = c.make();
        const std::unique_ptr<CEntity> ran(mine->GetTreeCopy());
        ran->Transform(CMatrix2d().Scale(0.0, 0.0, 1.0 / 25.4, 1.0 / 25.4).Move(-45.0, 40.0));
        for (int i = 0; i < 2; ++i)
            gf_GetVarText(ran.get())->StepValue();
        const auto* before = static_cast<const CEntSuperText*>(mine.get());
        const Pt2d at = before->m_ptPos;
        const double height = before->m_font.m_dHeight;
        EXPECT_FALSE(gf_TextIdentity(mine.get()).isEmpty());
        EXPECT_EQ(gf_TextIdentity(mine.get()), gf_TextIdentity(ran.get()));
        ASSERT_TRUE(gf_TakeRunningValues(mine.get(), ran.get()));
        if (auto* t = dynamic_cast<CEntText*>(mine.get()))
            t->UpdateValue();
        EXPECT_EQ(gf_GetVarText(mine.get())->GetCurString(), QString::fromUtf8(c.after));
        EXPECT_EQ(before->m_ptPos.x, at.x);
        EXPECT_EQ(before->m_ptPos.y, at.y);
        EXPECT_EQ(before->m_font.m_dHeight, height);
        // Another series is another text: nothing passes.
        const std::unique_ptr<CEntity> other = c.make();
        if (auto* t = dynamic_cast<CEntText*>(other.get())) {
            t->m_strSnStart = QStringLiteral("1");
            t->m_strFileName = workDir.filePath("other.txt");
        } else {
            static_cast<CTextElementSerialNo*>(static_cast<CEntSuperText*>(other.get())->m_elements[1].get())->m_strStart = "1";
        }
        EXPECT_NE(gf_TextIdentity(other.get()), gf_TextIdentity(mine.get()));
        EXPECT_FALSE(gf_TakeRunningValues(other.get(), ran.get()));
    }
}

// A settle whose export file cannot be written (its folder gone with a move) tells so in one
// line for the file, from the first value to the last, not in a line for each of 112 parts.
TEST_F(VarTextRunTest, ASettleTellsAnExportFileItCannotWriteInOneLine)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_strExportFile = workDir.filePath("gone/marked.txt");
    Ready();
    const QString job = workDir.filePath("job.tlx");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    {
        CRunRecord record;
        record.Begin(CRunRecord::PathFor(job, fennix.get()), job, false);
        for (int v = 1; v <= 112; ++v) {
            text->m_strSnCur = QString::number(v);
            text->UpdateValue();
            CPartTexts part;
            part.Add(text);
            ASSERT_TRUE(record.Sent(part, QString::number(v)));
        }
    }
    const QStringList told = gf_SettleLeftRun(fennix.get(), job).split('\n');
    ASSERT_EQ(told.size(), 3) << told.join('|').toStdString();
    EXPECT_EQ(told[1], "The values 1 to 112 were marked but cannot be written to " + text->m_strExportFile + ".");
    EXPECT_TRUE(told[2].startsWith(QStringLiteral("The job is back as its run had it")));
}

namespace {

// The record a run of the list text left that died after sending its first lines, the first
// marked of them known marked.
void RecordListLines(CEntText* text, CFennix* doc, const QString& job, int sent, int marked)
{
    CRunRecord record;
    record.Begin(CRunRecord::PathFor(job, doc), job, false);
    for (int line = 0; line < sent; ++line) {
        text->m_nLineNo = line;
        ASSERT_TRUE(text->UpdateValue());
        CPartTexts part;
        part.Add(text);
        ASSERT_TRUE(record.Sent(part, text->m_strText));
        if (line < marked)
            ASSERT_TRUE(record.Marked(part.Recorded()));
    }
}

} // namespace

// A list file whose lines repeat ("1 2 3 1 1 4"): a run that died after sending lines 1 to 4, the
// first three known marked, refused on another version of the job, names those lines, not a
// value cut short at an earlier line of the same value, and refuses every value they hold.
TEST_F(VarTextRunTest, ARefusedRunOnAListWhoseLinesRepeatNamesItsLinesAndRefusesEachOfThem)
{
    ASSERT_TRUE(workDir.writeFile("list.txt", "1\n2\n3\n1\n1\n4\n"));
    text->m_nVarKind = VARTEXT_LISTFILE;
    text->m_strFileName = workDir.filePath("list.txt");
    Ready();
    const QString job = workDir.filePath("job.tlx");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    ASSERT_NO_FATAL_FAILURE(RecordListLines(text, fennix.get(), job, 4, 3));
    // Another version of the job stands in its file since.
    text->m_nLineNo = 0;
    text->Transform(CMatrix2d().Move(0.0, 3.0));
    Ready();
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    const QString note = gf_SettleLeftRun(fennix.get(), job, [](const QString&) { return false; });
    EXPECT_TRUE(note.contains(QStringLiteral(" lines 1 to 4 of list.txt"))) << note.toStdString();
    for (const char* v : {"1", "2", "3"})
        EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), QString::fromLatin1(v))) << v;
    EXPECT_FALSE(gf_LeftRunRefuses(fennix.get(), QStringLiteral("4")));
}

// A list file whose lines repeat ("1 2 2 5"): a run that died with line 2 in flight comes back
// past line 3, whose value stays used: the line passed over is named as a line, so that nothing
// is passed over untold.
TEST_F(VarTextRunTest, AJobGivenBackPastAListLineOfAValueInFlightNamesThatLine)
{
    ASSERT_TRUE(workDir.writeFile("list.txt", "1\n2\n2\n5\n"));
    text->m_nVarKind = VARTEXT_LISTFILE;
    text->m_strFileName = workDir.filePath("list.txt");
    Ready();
    const QString job = workDir.filePath("job.tlx");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    ASSERT_NO_FATAL_FAILURE(RecordListLines(text, fennix.get(), job, 2, 1));
    text->m_nLineNo = 0;
    const QString note = gf_SettleLeftRun(fennix.get(), job, [](const QString&) { return false; });
    EXPECT_TRUE(note.contains(QStringLiteral("Passed over")) && note.contains(QStringLiteral(" line 3 of list.txt")))
        << note.toStdString();
    const CEntText* back = nullptr;
    for (CEntity* e = fennix->GetChildHead(); e && !back; e = e->GetNext())
        back = dynamic_cast<const CEntText*>(e);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nLineNo, 3);
}

// A continuous run written ahead of the board, its parts holding values, the host killed while
// the board marks on (counted after 17 parts whole, fly by object after two): the board has no
// more than a few parts ahead, so the next start names a handful of values, not hundreds, and
// still marks none twice.
TEST_F(HostDeathTest, ACrashNamesOnlyTheFewPartsWrittenAhead)
{
    struct Case { KindSetting kind; int whole; };
    const Case cases[] = {
        {{"counted", COUNTED, 0, 0, true, false}, 17},
        {{"fly by object, continuous", FLY_CONTINUOUS, 1, 1, true, false}, 2},
    };
    sim->SetChunk(2);
    sim->SetListCapacity(65536);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        const QStringList before = RunAndDie(
            c.kind,
            [&](int) {
                QStringList whole = MarkedValues();
                whole.removeAll(QStringLiteral("?"));
                return whole.size() >= c.whole;
            },
            0);
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        const std::set<int> named = KeptValues(ui.texts);
        EXPECT_FALSE(named.empty());
        EXPECT_LE(named.size(), 4u) << ui.texts.join(" | ").toStdString();
        ExpectNoneTwice(c.kind.name, before, 1);
    }
}

// A new document saved over job.tlx's path after a run of the job ended and its save took the
// record away: the job's runs' values stay used there, and the operator is told the file was put
// there, not that it holds an earlier version of the job, which it does not.
TEST_F(HostDeathTest, ADocumentPutAtTheJobsPathIsToldSoNotAsAnEarlierVersion)
{
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QStringLiteral("a new document"), 0), TLXF_OK);
    const QByteArray other = workDir.readFile("job.tlx");
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    fennix->SetModifyFlag(0);
    SetKind(ONE_AT_A_TIME);
    ASSERT_EQ(RunKind(2, 0, 0), 0);
    QStringList before = MarkedValues();
    before.removeAll(QStringLiteral("?"));
    ASSERT_GE(before.size(), 2);
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsSaved(fennix.get(), Job());
    ASSERT_FALSE(QFile::exists(Job() + QStringLiteral(".run")));
    // Saved as a new file in the job's place, as File New's save does.
    ASSERT_TRUE(QFile::remove(Job()));
    ASSERT_TRUE(workDir.writeFile("job.tlx", other));
    ASSERT_TRUE(folder.Take(workDir.path()));
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    ASSERT_EQ(ui.texts.size(), 1);
    const QString note = ui.texts[0];
    EXPECT_FALSE(note.contains(QStringLiteral("earlier version"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("This file was put at ") + Job())) << note.toStdString();
    for (const QString& v : before)
        EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), v)) << v.toStdString();
}

// Another version of job.tlx (another comment) put in its place after a run of it, the job
// unchanged since its save so the record holds no copy of it:
// a counted run that died after 1 2 (the board on through its list), or one that ended in order
// after 1 2. Opened as it is, every value that run used stays used, not just its last: the
// operator is told which, once, and a run marks none of them.
TEST_F(HostDeathTest, AFileReplacedAfterARunRefusesEveryValueThatRunUsed)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    for (const bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "the run died" : "the run ended in order");
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        // The other version: another comment, the serials at 1.
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QStringLiteral("another version"), 0), TLXF_OK);
        const QByteArray other = workDir.readFile("job.tlx");
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        fennix->SetModifyFlag(0);
        QStringList before;
        if (dies) {
            before = RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
            ASSERT_EQ(deaths, 1);
            deaths = 0;
            ASSERT_NO_FATAL_FAILURE(Restart(true, false));
        } else {
            SetKind(ONE_AT_A_TIME);
            ASSERT_EQ(RunKind(2, 0, 0), 0);
            before = MarkedValues();
        }
        before.removeAll(QStringLiteral("?"));
        ASSERT_GE(before.size(), 2);
        ASSERT_TRUE(QFile::exists(Job() + QStringLiteral(".run")));
        ASSERT_TRUE(workDir.writeFile("job.tlx", other));
        ASSERT_TRUE(folder.Take(workDir.path()));
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        ASSERT_EQ(text->m_strSnCur, QStringLiteral("1"));
        ASSERT_EQ(ui.texts.size(), 1);
        const QString note = ui.texts[0];
        EXPECT_TRUE(note.contains(dies ? QStringLiteral("A run of ") + Job() + QStringLiteral(" did not finish")
                                       : QStringLiteral("A run that ended marked this job (") + Job()))
            << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("Not marked again: A \"1\" to \"%1\"").arg(before.back())))
            << note.toStdString();
        // The file as it is cannot bring that run's job back.
        EXPECT_FALSE(note.contains(QStringLiteral("Open the job again"))) << note.toStdString();
        for (const QString& v : before) {
            EXPECT_TRUE(gf_LeftRunRefuses(fennix.get(), v)) << v.toStdString();
            // Each refused value names its own reason: a run that ended in order is no unfinished one.
            const QString why = gf_RefusedValueNote(fennix.get(), v);
            EXPECT_EQ(why.startsWith(QStringLiteral("A run that did not finish")), dies) << why.toStdString();
            EXPECT_EQ(why.startsWith(QStringLiteral("A run of this job used it already")), !dies) << why.toStdString();
        }
        SetKind(ONE_AT_A_TIME);
        RunKind(2, 0, 0);
        for (const QString& v : MarkedValues())
            EXPECT_FALSE(before.contains(v)) << v.toStdString() << " marked again; " << note.toStdString();
    }
}

// A run with "Save after each part" ends its record at its last part save. An earlier content of
// the job's file put back over it later (a byte copy the operator kept, moved over the job or
// written into it), or kept by a hard link to the job made before its saves (which write the job
// anew beside it), holds none of the values used since: they stay used, told once, and the next
// run marks none of them again. The job's file as the run left it is told nothing.
TEST_F(HostDeathTest, AnEarlierContentOfTheJobsFileRefusesTheValuesUsedSince)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    enum Earlier { AT_START, SAVED_BEFORE, AFTER_FIRST_SAVE };
    enum Back { MOVED_OVER, WRITTEN_INTO, HARD_LINK };
    // firstDied: a run before, without part saves, died; the job came back and the run is the next.
    const struct { const char* name; Earlier earlier; Back back; bool dies; bool firstDied = false; } cases[] = {
        {"the content the run began on, moved over the job", AT_START, MOVED_OVER, false},
        {"the content a run that died began on, the job back and run again", AT_START, MOVED_OVER, false, true},
        {"the content the run began on, written into the job's file", AT_START, WRITTEN_INTO, false},
        {"the content before the save just ahead of the run", SAVED_BEFORE, MOVED_OVER, false},
        {"the content the first part save left, moved over the job", AFTER_FIRST_SAVE, MOVED_OVER, false},
        {"the content the run began on, after the run died and the job came back and was saved", AT_START,
         MOVED_OVER, true},
        {"a hard link to the job made before the run", AT_START, HARD_LINK, false},
        {"a hard link to the job made before the run, which died, the job saved", AT_START, HARD_LINK, true},
    };
    const QString link = workDir.filePath("link.tlx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FromNothingLeft());
        dev->m_cfg.nSaveEachPart = 1;
        QByteArray earlier = c.earlier == AFTER_FIRST_SAVE ? QByteArray() : workDir.readFile("job.tlx");
        if (c.earlier == SAVED_BEFORE) {
            // Opened from that content and saved anew (as a reset of the count saves it).
            gf_LeftRunsSaved(fennix.get(), Job());
            ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QStringLiteral("saved again"), 0), TLXF_OK);
            gf_LeftRunsSaved(fennix.get(), Job());
        }
        QFile::remove(link);
        if (c.back == HARD_LINK)
            ASSERT_EQ(::link(QFile::encodeName(Job()).constData(), QFile::encodeName(link).constData()), 0);
        QStringList before;
        if (c.firstDied) {
            dev->m_cfg.nSaveEachPart = 0;
            before = RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
            ASSERT_EQ(deaths, 1);
            deaths = 0;
            ASSERT_NO_FATAL_FAILURE(Restart(true, true));
            dev->m_cfg.nSaveEachPart = 1;
        }
        const QByteArray began = workDir.readFile("job.tlx");
        before += RunAndDie(counted, [&](int) {
            if (earlier.isEmpty() && workDir.readFile("job.tlx") != began)
                earlier = workDir.readFile("job.tlx");
            return c.dies && Marked().count('\n') >= 2;
        });
        ASSERT_EQ(deaths, c.dies ? 1 : 0);
        deaths = 0;
        before.removeAll(QStringLiteral("?"));
        ASSERT_GE(before.size(), 2);
        ASSERT_FALSE(earlier.isEmpty());
        if (c.dies) {
            // Given back and saved as the program saves.
            ASSERT_NO_FATAL_FAILURE(Restart(true, true));
            gf_LeftRunsSaving(fennix.get(), Job());
            ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
            gf_LeftRunsSaved(fennix.get(), Job());
        } else {
            // The job's file as the run left it holds every value: nothing to tell.
            ASSERT_TRUE(folder.Take(workDir.path()));
            ASSERT_NO_FATAL_FAILURE(Restart(true, true));
            EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join(" | ").toStdString();
        }
        ASSERT_FALSE(QFile::exists(Job() + QStringLiteral(".run")));
        if (c.back == WRITTEN_INTO) {
            ASSERT_TRUE(workDir.writeFile("job.tlx", earlier));
        } else if (c.back == MOVED_OVER) {
            ASSERT_TRUE(workDir.writeFile("kept.tlx", earlier));
            ASSERT_EQ(::rename(QFile::encodeName(workDir.filePath("kept.tlx")).constData(),
                               QFile::encodeName(Job()).constData()), 0);
        } else {
            ASSERT_EQ(workDir.readFile("link.tlx"), earlier) << "the saves wrote the job anew beside the link";
            openAs = link;
            // Opened by a program of another user, which reads only the notes beside the job.
            if (!c.dies)
                ASSERT_TRUE(QDir(workDir.filePath("state")).removeRecursively());
        }
        ASSERT_TRUE(folder.Take(workDir.path()));
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        openAs.clear();
        const QString told = ui.texts.join(" | ");
        EXPECT_TRUE(told.contains(QStringLiteral("Not marked again"))) << told.toStdString();
        SetKind(ONE_AT_A_TIME);
        RunKind(2, 0, 0);
        for (const QString& v : MarkedValues())
            EXPECT_FALSE(before.contains(v)) << v.toStdString() << " marked again; told " << told.toStdString();
        if (HasFailure())
            return;
    }
}

// Fly by part, continuous, parts written ahead, no save after each part: stopped after one
// part, the job closed unsaved and opened again. The record of that orderly end names the part
// marked and not the parts given back: nothing is told as maybe marked, the export file lists
// 1 alone, and the next run marks 2 3.
TEST_F(HostDeathTest, AnOrderlyStopLeavesARecordOfWhatWasMarkedOnly)
{
    const KindSetting fly = {"fly by part, continuous", FLY_CONTINUOUS, 0, 0, true, false};
    sim->SetChunk(1);
    sim->SetListCapacity(4096);
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    // Stopped once the first part is counted.
    QStringList first = RunAndDie(fly, [](int) { return false; }, 2);
    first.removeAll(QStringLiteral("?"));
    ASSERT_EQ(first, QStringList{"1"});
    ASSERT_EQ(Marked(), "1\n");
    ASSERT_TRUE(folder.Take(workDir.path()));
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    EXPECT_TRUE(KeptValues(ui.texts).empty()) << ui.texts.join(" | ").toStdString();
    EXPECT_EQ(Marked(), "1\n");
    EXPECT_EQ(text->m_strSnCur, QStringLiteral("2"));
    SetKind(ONE_AT_A_TIME);
    EXPECT_EQ(RunKind(2, 0, 0), 0);
    EXPECT_EQ(MarkedValues(), (QStringList{"2", "3"}));
    EXPECT_EQ(Marked(), "1\n2\n3\n");
}

// "Save pick" of text A alone written over job.tlx: the file holds A only, so the document is
// saved nowhere as it stands and counts as modified. A counted run of both texts then dies: the
// job comes back whole (B too), both texts past what the run may have used.
TEST_F(HostDeathTest, ASavePickOverTheJobsOwnFileLeavesTheJobUnsavedAndItsRunComesBackWhole)
{
    ReadyCounted();
    ASSERT_NO_FATAL_FAILURE(From(1001, true, false));
    fennix->BeginPick();
    fennix->ResetPickParam();
    fennix->PickEntity(text, 1);
    fennix->EndPick();
    CTolvexDoc doc;
    doc.SetPathName(Job(), false);
    doc.SetSaveFlags(doc.GetSaveFlags() | CTolvexDoc::SAVE_PICKONLY);
    ASSERT_TRUE(doc.DoSave(Job()));
    EXPECT_EQ(doc.GetPathName(), Job());
    EXPECT_TRUE(doc.IsModified()) << "job.tlx holds A alone: closing unasked would lose B";
    fennix->PickEntity(text, 0);
    const QStringList before = CountedRunKilledAfter(6);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    ASSERT_NE(second, nullptr) << ui.texts.join(" | ").toStdString();
    const std::set<int> kept = KeptValues(ui.texts);
    int top = kept.empty() ? 0 : *kept.rbegin();
    for (const QString& v : before)
        top = std::max(top, v.toInt());
    EXPECT_GT(text->m_strSnCur.toInt(), top);
    EXPECT_GT(second->m_strSnCur.toInt(), top) << ui.texts.join(" | ").toStdString();
}

// Session 1: edited unsaved, a counted run dies after 1 2 (the board on through its list), and
// the file is saved since with another comment. Session 2 declines the job as it ran, sets the
// serials to 5, marks 5 6 7 and saves. Session 3, opening the job or starting without one, never
// gets session 1's job back: 5 6 7 stay marked once.
TEST_F(HostDeathTest, ARefusedRecordNeverComesBackAfterALaterRunMarkedTheJob)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    ASSERT_NO_FATAL_FAILURE(DeleteSavedTextAhead());
    QStringList before = RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
    ASSERT_EQ(deaths, 1);
    before.removeAll(QStringLiteral("?"));
    ASSERT_FALSE(before.contains(QStringLiteral("5")));
    ASSERT_NO_FATAL_FAILURE(Restart(true, false));
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QStringLiteral("another comment"), 0), TLXF_OK);
    ASSERT_TRUE(folder.Take(workDir.path()));
    ASSERT_NO_FATAL_FAILURE(Restart(true, false));
    int asked = 0;
    ui.texts << gf_SettleLeftRun(fennix.get(), Job(), [&asked](const QString&) { return ++asked, false; });
    ASSERT_EQ(asked, 1);
    // The file as it is holds the fixed text ahead: out, and the serials set to 5.
    CEntity* ahead = fennix->GetChildHead();
    ASSERT_EQ(ahead->GetName(), QStringLiteral("T"));
    ahead->Remove();
    delete ahead;
    for (CEntText* t : {text, second})
        Show(t, 5);
    fennix->UpdataBoundBox(0);
    SetKind(ONE_AT_A_TIME);
    EXPECT_EQ(RunKind(3, 0, 0), 0);
    ASSERT_EQ(MarkedValues(), (QStringList{"5", "6", "7"}));
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    gf_LeftRunsSaved(fennix.get(), Job());
    for (const bool withDocument : {true, false}) {
        SCOPED_TRACE(withDocument ? "the job opened" : "a start without a document");
        ASSERT_TRUE(folder.Take(workDir.path()));
        ASSERT_NO_FATAL_FAILURE(Restart(true, false));
        if (withDocument) {
            asked = 0;
            const QString note = gf_SettleLeftRun(fennix.get(), Job(), [&asked](const QString&) { return ++asked, true; });
            EXPECT_EQ(asked, 0) << note.toStdString();
            EXPECT_EQ(text->m_strSnCur, QStringLiteral("8")) << note.toStdString();
        } else {
            QString path;
            bool fromFile = false;
            EXPECT_FALSE(gf_FindLeftJob(path, fromFile)) << path.toStdString();
        }
    }
}
// job.tlx holds A; another program saves a version with A and B over it. F2 here marks the
// document as this program holds it (No at the file changed on disk), and a counted run dies
// after 1 2. Opened again, the job comes back as this program held it: A alone, past its values.
TEST_F(HostDeathTest, ARunOfTheDocumentAsHeldOverAnotherFileComesBackAsHeld)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    ASSERT_NO_FATAL_FAILURE(From(1, true, false));
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    const QByteArray both = workDir.readFile("job.tlx");
    second->Remove();
    delete second;
    second = nullptr;
    fennix->UpdataBoundBox(0);
    ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
    fennix->SetModifyFlag(0);
    ASSERT_TRUE(workDir.writeFile("job.tlx", both));
    CJobLock lock;
    QStringList asked;
    ASSERT_TRUE(gf_TakeJob(lock, Job(), [&asked](const QString& text, unsigned) {
        asked << text;
        return IDNO;
    }, true));
    ASSERT_EQ(asked.size(), 1);
    lock.Release();
    RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
    ASSERT_EQ(deaths, 1);
    ASSERT_NO_FATAL_FAILURE(Restart(true, true));
    EXPECT_EQ(fennix->GetChildCnt(), 1) << ui.texts.join(" | ").toStdString();
    EXPECT_EQ(second, nullptr);
    const std::set<int> named = KeptValues(ui.texts);
    ASSERT_FALSE(named.empty()) << ui.texts.join(" | ").toStdString();
    EXPECT_GT(text->m_strSnCur.toInt(), *named.rbegin());
}


// A counted run of job.tlx dies after 1 2, the board on through its list. The job comes back in
// a byte copy of job.tlx made before the run, or in job.tlx then saved as job2.tlx; that file is
// saved. job.tlx holds its old values still: opened, it comes back as its run had it, and marks
// none of the values that run used.
TEST_F(HostDeathTest, OnlyTheJobsOwnFileEndsItsRecord)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    sim->SetChunk(1);
    for (const bool byteCopy : {true, false}) {
        SCOPED_TRACE(byteCopy ? "a byte copy opened and saved" : "saved as job2.tlx");
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        const QString other = workDir.filePath(byteCopy ? "copy.tlx" : "job2.tlx");
        QFile::remove(other);
        if (byteCopy)
            ASSERT_TRUE(QFile::copy(Job(), other));
        QStringList before = RunAndDie(counted, [this](int) { return Marked().count('\n') >= 2; });
        ASSERT_EQ(deaths, 1);
        deaths = 0;
        before.removeAll(QStringLiteral("?"));
        openAs = byteCopy ? other : QString();
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        openAs.clear();
        ASSERT_GT(text->m_strSnCur.toInt(), before.back().toInt()) << ui.texts.join(" | ").toStdString();
        ASSERT_EQ(SaveTlxFile(other, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), other);
        EXPECT_TRUE(QFile::exists(Job() + QStringLiteral(".run")));
        ASSERT_TRUE(folder.Take(workDir.path()));
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        EXPECT_FALSE(ui.texts.isEmpty());
        EXPECT_GT(text->m_strSnCur.toInt(), before.back().toInt()) << ui.texts.join(" | ").toStdString();
        SetKind(ONE_AT_A_TIME);
        RunKind(2, 0, 0);
        for (const QString& v : MarkedValues())
            EXPECT_FALSE(before.contains(v)) << v.toStdString() << " marked again";
    }
}

// A counted run of job.tlx dies, and a byte copy of the file takes that job back; a run of the
// copy dies as well. Opening the copy brings its own run's job back; the run of job.tlx, which
// the copy's carried on, is left. The next F2 refuses that other run in words that tell it
// apart from the job brought back: never that the document is not as "that run" had it, nor to
// open the job again (that brings the same one back). Edited or not after it was opened, and
// saved before the F2.
TEST_F(HostDeathTest, AnotherRunRefusedBesideAJobBroughtBackIsToldAsAnother)
{
    enum After { NOTHING, EDITED, SAVED };
    const struct { const char* name; After after; } cases[] = {
        {"F2 at once", NOTHING},
        {"edited, then F2", EDITED},
        {"saved, then F2", SAVED},
    };
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    auto whole = [this] {
        QStringList marked = MarkedValues();
        marked.removeAll(QStringLiteral("?"));
        return marked;
    };
    const QString copy = workDir.filePath("copies/job.tlx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->SetChunk(1);
        // Nothing of the case before: its copies, records and notes.
        for (const char* dir : {"copies", "state", ".tlxused"})
            QDir(workDir.filePath(dir)).removeRecursively();
        openAs.clear();
        beforeOpen = afterOpen = nullptr;
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        QFile::remove(text->m_strExportFile);
        QStringList before = RunAndDie(counted, [&](int) { return whole().size() >= 2; });
        beforeOpen = [&] {
            if (!QFile::exists(copy)) {
                ASSERT_TRUE(QDir().mkpath(workDir.filePath("copies")));
                ASSERT_TRUE(QFile::copy(Job(), copy));
            }
            openAs = copy;
        };
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        before += RunAndDie(counted, [&](int) { return whole().size() >= 2; });
        ASSERT_EQ(deaths, 2) << ui.texts.join(" | ").toStdString();
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        beforeOpen = nullptr;
        const QString opened = ui.texts.join('\n');
        ASSERT_TRUE(opened.contains(QStringLiteral("The job is back as its run had it"))) << opened.toStdString();
        if (c.after == EDITED) {
            text->Transform(CMatrix2d().Move(0.0, -1.0));
            text->UpdateBox(UPDATEBOX_UP);
        }
        if (c.after == SAVED) {
            ASSERT_EQ(SaveTlxFile(copy, QString(), QString(), QString(), 0), TLXF_OK);
            gf_LeftRunsSaved(fennix.get(), copy);
            fennix->SetModifyFlag(0);
        }
        const qsizetype told = ui.texts.size();
        ExpectNoneTwice(c.name, before, 1);
        const QString f2 = ui.texts.mid(told).join('\n');
        EXPECT_TRUE(f2.contains(QStringLiteral("Another run of %1 did not finish either").arg(QDir::toNativeSeparators(Job()))))
            << f2.toStdString();
        EXPECT_FALSE(f2.contains(QStringLiteral("not as that run had it"))) << f2.toStdString();
        EXPECT_FALSE(f2.contains(QStringLiteral("Open the job again"))) << f2.toStdString();
        if (c.after == EDITED) {
            text->Transform(CMatrix2d().Move(0.0, 1.0));
            text->UpdateBox(UPDATEBOX_UP);
        }
        if (HasFailure())
            return;
    }
    openAs.clear();
}

// The record read back holds the parts sent and not marked; an entry cut or damaged by a death
// while it was written ends what is read, the entries before it stay. A long run keeps the file
// about as large as the parts ahead of the board.
TEST_F(VarTextRunTest, TheRecordOfARunKeepsItsPartsAheadAndIgnoresADamagedTail)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString path = workDir.filePath("job.tlx.run");
    CPartTexts part;
    auto send = [&](CRunRecord& record, int v) {
        text->m_strSnCur = QString::number(v);
        text->UpdateValue();
        part.Clear();
        part.Add(text);
        return record.Sent(part, QString::number(v));
    };
    std::vector<qint64> ends;
    {
        CRunRecord record;
        record.Begin(path, workDir.filePath("job.tlx"), true);
        for (int v = 1; v <= 3; ++v) {
            ASSERT_TRUE(send(record, v));
            ends.push_back(QFileInfo(path).size());
        }
        record.Marked(record.OldestSent());
        ends.push_back(QFileInfo(path).size());
    }
    const QByteArray whole = workDir.readFile("job.tlx.run");
    auto read = [&](const QByteArray& bytes) {
        EXPECT_TRUE(workDir.writeFile("job.tlx.run", bytes));
        CRunRecord::Left left;
        QStringList out;
        if (!CRunRecord::Read(path, left))
            return QStringList{"none"};
        for (const CRunRecord::Part& p : left.parts)
            out << p.values;
        return out;
    };
    EXPECT_EQ(read(whole), (QStringList{"2", "3"}));
    CRunRecord::Left left;
    ASSERT_TRUE(CRunRecord::Read(path, left));
    EXPECT_TRUE(left.savesEachPart);
    EXPECT_EQ(left.lastMarked.values, QStringLiteral("1"));
    ASSERT_EQ(left.parts[0].texts.size(), 1u);
    EXPECT_EQ(left.parts[0].texts[0].exports, QStringList{"2"});
    // Cut anywhere in the last entries: the entries whole before the cut.
    const QStringList sent = {"1", "2", "3"};
    for (qint64 at = ends[0]; at < whole.size(); at += 37) {
        const qsizetype n = at < ends[1] ? 1 : at < ends[2] ? 2 : 3;
        EXPECT_EQ(read(whole.left(at)), sent.mid(0, n)) << at;
    }
    QByteArray damaged = whole;
    damaged[ends[1] + 12] = char(damaged[ends[1] + 12] ^ 0x5a);
    EXPECT_EQ(read(damaged), (QStringList{"1", "2"}));
    EXPECT_EQ(read("TLXR"), QStringList{"none"});
    EXPECT_EQ(read(QByteArray(64, 'x')), QStringList{"none"});

    CRunRecord record;
    record.Begin(path, QString(), false);
    const int parts = 2500;
    for (int v = 1; v <= parts; ++v) {
        ASSERT_TRUE(send(record, v));
        if (v > 2)
            record.Marked(record.OldestSent());
    }
    EXPECT_LT(QFileInfo(path).size(), parts * (ends[1] - ends[0]) / 4);
    EXPECT_EQ(read(workDir.readFile("job.tlx.run")), (QStringList{"2499", "2500"}));
    // An orderly end leaves the texts as the run left them, until a save holds them.
    record.End();
    ASSERT_TRUE(CRunRecord::Read(path, left));
    EXPECT_TRUE(left.ended);
}

namespace {

// Part v of a run on text, a serial at v, handed to record.
bool SendValue(CRunRecord& record, CEntText* text, int v)
{
    text->m_strSnCur = QString::number(v);
    text->UpdateValue();
    CPartTexts part;
    part.Add(text);
    return record.Sent(part, QString::number(v));
}

// The parts a record at path names as not known marked ("none": no record).
QStringList LeftValues(const QString& path)
{
    CRunRecord::Left left;
    if (!CRunRecord::Read(path, left))
        return {QStringLiteral("none")};
    QStringList out;
    for (const CRunRecord::Part& p : left.parts)
        out << p.values;
    return out;
}

} // namespace

// A record's copy is named from disk: a record put in the job's folder (on a share, by anyone
// who can write there) naming the job and another file as its copy removes nothing of that file
// when it goes: not one outside the folder, the job's, or another record's copy.
TEST_F(VarTextRunTest, ARecordThatGoesRemovesNoFileItsCopyNameReachesFor)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("jobs")));
    const QString job = workDir.filePath("jobs/job.tlx"), crafted = workDir.filePath("jobs/crafted.tlx.run");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    const QStringList names{QStringLiteral("../outside.txt"), workDir.filePath("outside.txt"), QStringLiteral("job.tlx"),
                            QStringLiteral("other.tlx.run.0123456789abcdef.copy"),
                            QStringLiteral("crafted.tlx.run.0123456789abcdef.copy/../job.tlx")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        gf_ForgetLeftRuns(fennix.get());
        ASSERT_TRUE(workDir.writeFile("outside.txt", "kept"));
        ASSERT_TRUE(workDir.writeFile("jobs/other.tlx.run.0123456789abcdef.copy", "kept"));
        runbytes::RunEntry entry;
        entry.docPath = gf_JobPath(job);
        entry.key = QByteArray("crafted1");
        entry.copyName = name;
        entry.copySize = 4;
        entry.began = QDateTime::currentMSecsSinceEpoch();
        const CRunRecord::Part part{QStringLiteral("7"),
                                    {{{0}, text->GetType(), QStringLiteral("SN"), {QStringLiteral("7")}, QString(), false,
                                      false, {}, QByteArray()}}};
        const QByteArray bytes = runbytes::Header() + runbytes::Entry(runbytes::ENTRY_RUN, runbytes::RunBody(entry))
                                 + runbytes::Entry(runbytes::ENTRY_SENT, runbytes::PartBody(part));
        ASSERT_TRUE(workDir.writeFile("jobs/crafted.tlx.run", bytes));
        const QByteArray jobBytes = workDir.readFile("jobs/job.tlx");
        {
            CRunRecord record;
            record.SettleAndBegin(fennix.get(), job, false);
            EXPECT_TRUE(SendValue(record, text, 10));
            EXPECT_FALSE(QFileInfo::exists(crafted)) << "the record went";
            record.End();
        }
        EXPECT_EQ(workDir.readFile("outside.txt"), QByteArray("kept"));
        EXPECT_EQ(workDir.readFile("jobs/job.tlx"), jobBytes);
        EXPECT_EQ(workDir.readFile("jobs/other.tlx.run.0123456789abcdef.copy"), QByteArray("kept"));
    }
}

// The run names its parts to the record by the numbers the record gave them: a part marked or
// given back is that part whatever else the record names, and a number it does not know
// changes nothing. What the file says after each step, read back.
TEST_F(VarTextRunTest, TheRecordMarksAndGivesBackThePartsTheRunNamesByNumber)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString path = workDir.filePath("job.tlx.run");
    enum Act { MARK, GIVE };
    const struct
    {
        const char* name;
        std::vector<std::pair<Act, std::vector<int>>> acts;   // parts by the value they sent
        QStringList left;
        const char* lastMarked;
    } cases[] = {
        {"the oldest marked, the newest given back", {{MARK, {1}}, {GIVE, {3}}}, {"2"}, "1"},
        {"a later part marked while an older stays named", {{MARK, {2}}}, {"1", "3"}, "2"},
        {"a middle part given back", {{GIVE, {2}}}, {"1", "3"}, ""},
        {"the two newest given back", {{MARK, {1}}, {GIVE, {2, 3}}}, {}, "1"},
        {"a part not sent, or marked already, changes nothing", {{MARK, {1}}, {MARK, {1, 0, 99}}, {GIVE, {0, 99}}},
         {"2", "3"}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        std::map<int, quint64> numbers{{0, 0}, {99, 99}};
        CRunRecord record;
        record.Begin(path, workDir.filePath("job.tlx"), false);
        for (int v = 1; v <= 3; ++v) {
            text->m_strSnCur = QString::number(v);
            text->UpdateValue();
            CPartTexts part;
            part.Add(text);
            ASSERT_TRUE(record.Sent(part, QString::number(v)));
            ASSERT_NE(part.Recorded(), 0u);
            numbers[v] = part.Recorded();
        }
        for (const auto& [act, values] : c.acts) {
            std::vector<quint64> parts;
            for (int v : values)
                parts.push_back(numbers.at(v));
            if (act == GIVE)
                record.GaveBack(parts);
            else
                for (quint64 n : parts)
                    EXPECT_TRUE(record.Marked(n));
        }
        EXPECT_EQ(LeftValues(path), c.left);
        CRunRecord::Left left;
        ASSERT_TRUE(CRunRecord::Read(path, left));
        EXPECT_EQ(left.lastMarked.values, QString::fromLatin1(c.lastMarked));
        record.End();
    }
}

// Parts 1 and 2 sent, the disk fills while the note that 1 was marked is written (5 bytes of it
// taken), then 3 and 4: no entry follows the cut one. The record is written whole again, or,
// while the disk stays full, the next part is refused until it can be.
TEST_F(VarTextRunTest, AFailedWriteOfTheRecordLeavesNoEntryAfterACutOne)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString path = workDir.filePath("job.tlx.run");
    const struct
    {
        const char* name;
        bool frees;
        QStringList left;
    } cases[] = {
        {"the disk frees after the cut", true, {"2", "3", "4"}},
        {"the disk stays full", false, {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFullDisk disk;
        CRunRecord record;
        record.Begin(path, workDir.filePath("job.tlx"), false);
        ASSERT_TRUE(SendValue(record, text, 1));
        ASSERT_TRUE(SendValue(record, text, 2));
        disk.bytesLeft = 5;
        disk.freesAfterFull = c.frees;
        EXPECT_EQ(record.Marked(record.OldestSent()), c.frees);
        EXPECT_EQ(SendValue(record, text, 3), c.frees);
        EXPECT_EQ(SendValue(record, text, 4), c.frees);
        EXPECT_GT(disk.failedWrites, 0);
        EXPECT_EQ(LeftValues(path), c.left);
        if (!c.frees) {
            disk.bytesLeft = -1;
            EXPECT_TRUE(SendValue(record, text, 3));
            EXPECT_EQ(LeftValues(path), (QStringList{"2", "3"}));
        }
        record.End();
        QFile::remove(path);
    }
}

// A start without a document finds a record beside its job by the note in the state folder of
// where it stands: a program killed at any write of a run's start leaves no such record without
// that note, or an older record of the job would be given back in its place.
TEST_F(VarTextRunTest, ARecordBesideItsJobNeverStandsWithoutTheNoteOfWhereItIs)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    class Watch : public CFullDisk
    {
    public:
        bool Save(const QString& to, const QByteArray& data) override
        {
            if (QFileInfo::exists(record) && !QFileInfo::exists(runstore::PointerFor(record)))
                ++bare;
            return CFullDisk::Save(to, data);
        }
        QString record;
        int bare = 0;
    } disk;
    disk.record = path;
    {
        CRunRecord run;
        run.Begin(path, job, false);
        ASSERT_TRUE(SendValue(run, text, 1001));
        EXPECT_TRUE(QFileInfo::exists(runstore::PointerFor(path)));
        run.End();
    }
    EXPECT_EQ(disk.bare, 0) << "a death at a write left the record where no start without a document looks";
}

// A record grown past 1 MB is written again with only the parts ahead of the board; where the
// folder takes no new file, the record goes on at its end, and takes the run's orderly end
// there all the same.
TEST_F(VarTextRunTest, ARecordThatCannotBeWrittenAgainTakesTheRunsOrderlyEnd)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_strSnPrefix = QString(4000, QLatin1Char('P'));
    Ready();
    const QString path = workDir.filePath("job.tlx.run");
    CFullDisk disk;
    CRunRecord record;
    record.Begin(path, workDir.filePath("job.tlx"), false);
    ASSERT_TRUE(SendValue(record, text, 1001));
    disk.newFiles = false;
    for (int v = 1002; v <= 1150; ++v) {
        EXPECT_TRUE(SendValue(record, text, v)) << v;
        if (v - 1001 >= 3)
            EXPECT_TRUE(record.Marked(record.OldestSent())) << v;
    }
    EXPECT_GT(QFileInfo(path).size(), 1 << 20);
    EXPECT_GT(disk.failedWrites, 0) << "the record was not to be written again";
    EXPECT_EQ(LeftValues(path), (QStringList{"1148", "1149", "1150"}));
    record.End();
    CRunRecord::Left left;
    ASSERT_TRUE(CRunRecord::Read(path, left));
    EXPECT_TRUE(left.ended);
    ASSERT_EQ(left.final.size(), 1u);
}

// A job of 3,000 curves edited unsaved: the record holds the job as the run has it. Written again
// whole as it grows (parts with a 4,000-character prefix, each marked after the next is sent), it
// never writes the job again, and reads back the job and the part ahead.
TEST_F(VarTextRunTest, TheRecordWrittenAgainDoesNotWriteTheJobAgain)
{
    for (int i = 0; i < 3000; ++i) {
        const double x = -40.0 + i % 60, y = -40.0 + i / 60;
        const Pt2d pts[3] = {Pt2d(x, y), Pt2d(x + 0.5, y), Pt2d(x, y + 0.5)};
        (new CEntCurve2d(pts, 3))->InsertToChildTail(fennix.get());
    }
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_strSnPrefix = QString(4000, QLatin1Char('P'));
    Ready();
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    fennix->SetModifyFlag(1);
    QByteArray copy;
    ASSERT_EQ(WriteTlxData(copy, QString(), QString(), QString(), 0), TLXF_OK);
    CFullDisk disk;
    CRunRecord record;
    record.SettleAndBegin(fennix.get(), job, false);
    ASSERT_TRUE(SendValue(record, text, 1001));
    const qint64 first = disk.savedBytes;
    EXPECT_GE(first, copy.size());
    for (int v = 1002; v <= 1400; ++v) {
        ASSERT_TRUE(SendValue(record, text, v)) << v;
        ASSERT_TRUE(record.Marked(record.OldestSent())) << v;
    }
    EXPECT_LT(QFileInfo(path).size(), 1 << 20) << "never written again whole";
    EXPECT_LT(disk.savedBytes - first, copy.size());
    CRunRecord::Left left;
    ASSERT_TRUE(CRunRecord::Read(path, left));
    EXPECT_EQ(left.copy, copy);
    ASSERT_EQ(left.parts.size(), 1u);
    EXPECT_EQ(left.parts[0].values, QStringLiteral("1400"));
    record.End();
}

// What the record writes it reads back, and a death is settled by it: a serial arrayed
// 300 x 300 (90,000 values in a part) and a long value. A part whose text could not be taken
// back (a value 1 MB long, past what a text holds) is refused before it is sent.
TEST_F(VarTextRunTest, TheRecordReadsBackWhatItWrites)
{
    const struct
    {
        const char* name;
        int columns, rows;
        qsizetype prefix;
        const char* next;   // null: refused; empty: not settled on the document (90,000 copies to build)
    } cases[] = {
        {"arrayed 300 x 300", 300, 300, 0, ""},
        {"a value 256 kB long", 1, 1, qsizetype(1) << 18, "2"},
        {"a value 1 MB long", 1, 1, qsizetype(1) << 20, nullptr},
    };
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    gf_SetCurFileName(job);
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_bExport = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text->m_nSnFlag = c.columns * c.rows > 1 ? SN_FLAG_ARRAY : 0;
        text->m_nSnCountX = c.columns;
        text->m_nSnCountY = c.rows;
        text->m_strSnPrefix = QString(c.prefix, QLatin1Char(' '));   // no outlines to build
        text->m_strSnStart = QStringLiteral("1");
        text->UpdateValue();
        // The document saved as the run begins (one whose text holds a value too long to read
        // back cannot be).
        if (c.next)
            ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
        {
            CRunRecord record;
            record.Begin(path, job, false);
            ASSERT_EQ(SendValue(record, text, 1), c.next != nullptr);
        }
        if (!c.next) {
            EXPECT_EQ(LeftValues(path), QStringList{"none"});
            continue;
        }
        CRunRecord::Left left;
        ASSERT_TRUE(CRunRecord::Read(path, left));
        ASSERT_EQ(left.parts.size(), 1u);
        ASSERT_EQ(left.parts[0].texts.size(), 1u);
        const QStringList& values = left.parts[0].texts[0].values;
        ASSERT_EQ(values.size(), c.columns * c.rows);
        EXPECT_EQ(values.front(), text->m_strSnPrefix + QStringLiteral("1"));
        if (*c.next == 0) {
            QFile::remove(path);
            continue;
        }
        // Brought back: named, and the text goes on after the part.
        const QString note = gf_SettleLeftRun(fennix.get(), job);
        EXPECT_TRUE(note.contains(QStringLiteral("stay used"))) << note.left(200).toStdString();
        EXPECT_EQ(text->m_strSnCur, QString::fromLatin1(c.next));
        // Kept until a save of the document holds what it knew.
        EXPECT_TRUE(QFile::exists(path));
        ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), job);
        EXPECT_FALSE(QFile::exists(path));
    }
    gf_SetCurFileName(QString());
}

// A run of job.tlx dies after part 3; the job's file is then saved with A moved into a group, or
// out of one, since (a document that did not take the record in), which the record learns.
// Opened, the file is of content the record knows: the job comes back in place, and A, found
// where it stands now, goes on past the values the run used.
TEST_F(VarTextRunTest, ARecordTakenBackInPlaceFindsItsTextWhereverAGroupMovedIt)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    text->m_bExport = 0;
    text->SetName(QStringLiteral("A"));
    auto* b = static_cast<CEntText*>(text->GetTreeCopy());
    b->SetName(QStringLiteral("B"));
    b->m_strSnStart = b->m_strSnCur = QStringLiteral("5001");
    b->UpdateValue();
    ASSERT_TRUE(b->InsertToChildTail(fennix.get()));
    // Last, so that grouping A moves B as well: B [0], A [1, 0].
    auto* group = new CEntGroup;
    ASSERT_TRUE(group->InsertToChildTail(fennix.get()));
    auto stand = [&](bool grouped) {
        text->Remove();
        ASSERT_TRUE(grouped ? text->InsertToChildTail(group) : text->InsertToChildHead(fennix.get()));
        text->m_strSnStart = text->m_strSnCur = QStringLiteral("1");
        text->UpdateValue();
    };
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    gf_SetCurFileName(job);
    for (const bool ranGrouped : {false, true}) {
        SCOPED_TRACE(ranGrouped ? "ran grouped, saved at the top" : "ran at the top, saved grouped");
        gf_ForgetLeftRuns(fennix.get());
        ASSERT_NO_FATAL_FAILURE(stand(ranGrouped));
        ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
        {
            CRunRecord record;
            record.Begin(path, job, false);
            for (int v = 1; v <= 3; ++v)
                ASSERT_TRUE(SendValue(record, text, v));
        }
        // A document that holds the job otherwise refuses the record at a run's start that
        // sends nothing, and is saved over the job.
        ASSERT_NO_FATAL_FAILURE(stand(!ranGrouped));
        fennix->SetModifyFlag(1);
        {
            CRunRecord refusing;
            refusing.SettleAndBegin(fennix.get(), job, false);
        }
        ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
        gf_LeftRunsSaved(fennix.get(), job);
        fennix->SetModifyFlag(0);
        gf_ForgetLeftRuns(fennix.get());
        const QString note = gf_SettleLeftRun(fennix.get(), job);
        EXPECT_TRUE(note.contains(QStringLiteral("The job is back as its run had it"))) << note.toStdString();
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("4")) << note.toStdString();
        EXPECT_EQ(b->m_strSnCur, QStringLiteral("5001"));
        QFile::remove(path);
    }
    gf_SetCurFileName(QString());
}

// What stands where the record goes and is no plain file (a FIFO waits for a writer to open) is
// neither read nor written: opening and settling go on at once, and the run keeps its record in
// the program's own folder instead, as where the document's folder takes none, and says so.
TEST_F(VarTextRunTest, ARecordThatIsNoPlainFileIsRefusedWithoutWaiting)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    CRunRecord::Left left;
    EXPECT_FALSE(CRunRecord::Read(path, left));
    EXPECT_EQ(gf_SettleLeftRun(fennix.get(), job), QString());
    CRunRecord record;
    EXPECT_EQ(record.SettleAndBegin(fennix.get(), job, false),
              path + QStringLiteral(" is not a plain file and is left as it is: the run's record is kept in the "
                                    "program's data folder."));
    EXPECT_TRUE(SendValue(record, text, 1));
    EXPECT_EQ(LeftValues(CRunRecord::StatePathFor(job, fennix.get())), QStringList{"1"});
    record.End();
    EXPECT_TRUE(CRunRecord::IsNoPlainFile(path)) << "what the record did not make stays";
}

// A FIFO where the record goes is told once for that place, not at every run (F2 after F2, a
// single part too); another document's place is told on its own.
TEST_F(VarTextRunTest, ARecordPlaceThatIsNoPlainFileIsToldOnce)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString job = workDir.filePath("job.tlx"), other = workDir.filePath("other.tlx");
    for (const QString& doc : {job, other})
        ASSERT_EQ(::mkfifo(QFile::encodeName(doc + QStringLiteral(".run")).constData(), 0644), 0);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        CRunRecord record;
        EXPECT_EQ(record.SettleAndBegin(fennix.get(), job, false).isEmpty(), run > 0);
        EXPECT_TRUE(SendValue(record, text, run + 1));
        EXPECT_EQ(LeftValues(CRunRecord::StatePathFor(job, fennix.get())), QStringList{QString::number(run + 1)});
        record.End();
    }
    CRunRecord record;
    EXPECT_TRUE(record.SettleAndBegin(fennix.get(), other, false).contains(QStringLiteral("other.tlx.run")));
}

// A link where the record goes, to another document or dangling, is no plain file: the record
// neither writes through it (cutting that document) nor makes the file it names, and is kept
// in the program's own folder.
TEST_F(VarTextRunTest, ARecordPlaceHoldingALinkIsNoPlainFile)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    const QString target = workDir.filePath("other.tlx"), ghost = workDir.filePath("ghost.tlx");
    const QByteArray document(208072, 'd');
    ASSERT_TRUE(workDir.writeFile("other.tlx", document));
    for (const QString& to : {target, ghost}) {
        SCOPED_TRACE(to.toStdString());
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(to, path));
        CRunRecord::Left left;
        EXPECT_FALSE(CRunRecord::Read(path, left));
        CRunRecord record;
        // Told once for the place.
        EXPECT_EQ(record.SettleAndBegin(fennix.get(), job, false).contains(QStringLiteral("is not a plain file")),
                  to == target);
        EXPECT_TRUE(SendValue(record, text, 1));
        EXPECT_TRUE(record.Marked(record.OldestSent()));
        EXPECT_TRUE(SendValue(record, text, 2));
        EXPECT_EQ(LeftValues(CRunRecord::StatePathFor(job, fennix.get())), QStringList{"2"});
        record.End();
        EXPECT_EQ(workDir.readFile("other.tlx"), document);
        EXPECT_FALSE(QFileInfo::exists(ghost));
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    // A link put where the run's record stood is not written through when the record is
    // written again whole (after a mark the full disk did not take).
    QFile::remove(path);
    CFullDisk disk;
    CRunRecord record;
    record.Begin(path, job, false);
    ASSERT_TRUE(SendValue(record, text, 1));
    disk.bytesLeft = 0;
    EXPECT_FALSE(record.Marked(record.OldestSent()));
    disk.bytesLeft = -1;
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_FALSE(SendValue(record, text, 2));
    record.End();
    EXPECT_EQ(workDir.readFile("other.tlx"), document);
}

// A death with many parts written ahead: each export file is written once when they are
// settled, listing every value once (a value listed already is not listed again).
TEST_F(VarTextRunTest, ASettleOfManyPartsWritesEachExportFileOnce)
{
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    text->m_nVarKind = VARTEXT_SERIAL;
    for (bool checkMarked : {false, true})
        for (int parts : {1000, 4000}) {
            SCOPED_TRACE(std::string(checkMarked ? "marked check, " : "plain, ") + std::to_string(parts) + " parts");
            text->m_bCheckMarked = checkMarked;
            Ready();
            ASSERT_TRUE(workDir.writeFile("marked.txt", checkMarked ? "&[\n2\n&]\n" : "2\n"));
            {
                CRunRecord record;
                record.Begin(path, job, false);
                for (int v = 1; v <= parts; ++v)
                    ASSERT_TRUE(SendValue(record, text, v));
            }
            CFileWrites writes(text->m_strExportFile);
            const QString note = gf_SettleLeftRun(fennix.get(), job);
            EXPECT_TRUE(note.contains(QStringLiteral("from 1 to %1").arg(parts))) << note.toStdString();
            EXPECT_EQ(writes.Count(), 1);
            QStringList want{"2", "1"};
            for (int v = 3; v <= parts; ++v)
                want << QString::number(v);
            QString listed = QString::fromUtf8(workDir.readFile("marked.txt"));
            if (checkMarked)
                listed.remove(QStringLiteral("&[\n")).remove(QStringLiteral("&]\n"));
            EXPECT_EQ(listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts), want);
        }
}

// A job held in inch is refused at the field's edge in inch: the field, the object's place and
// the end position are named with the unit they are in, never as mm.
TEST_F(VarTextRunTest, AFieldRefusalNamesTheLengthsInTheProgramsUnit)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    text->Transform(CMatrix2d().Move(1e6, 0.0));
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit ? "inch" : "mm");
        cfg.m_nUnitType = unit;
        const QString told = CheckRunField(dev, false, false);
        EXPECT_TRUE(told.contains(QStringLiteral(" %1 (x ").arg(unit ? "inch" : "mm"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral(" %1)").arg(unit ? "inch" : "mm"))) << told.toStdString();
        EXPECT_EQ(told.contains(QLatin1String("mm")), unit == 0) << told.toStdString();
    }
    cfg.m_nUnitType = 0;
}

// Parts left whose export file cannot take them (a folder stands in its place) are named in one
// line however many there are, so the box the settle shows stays within the screen.
TEST_F(VarTextRunTest, ASettleNamesTheValuesAFileCannotTakeInOneLine)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString job = workDir.filePath("job.tlx"), path = job + QStringLiteral(".run");
    ASSERT_TRUE(QDir().mkpath(text->m_strExportFile));
    ASSERT_EQ(SaveTlxFile(job, QString(), QString(), QString(), 0), TLXF_OK);
    {
        CRunRecord record;
        record.Begin(path, job, false);
        for (int v = 1; v <= 1000; ++v)
            ASSERT_TRUE(SendValue(record, text, v));
    }
    const QStringList lines = gf_SettleLeftRun(fennix.get(), job).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << lines.mid(0, 4).join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("from 1 to 1000"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("The values 1 to 1000 were marked but cannot be written to %1.")
                            .arg(text->m_strExportFile));
}

// A record written again whole on a disk that takes only part of it is not reported written:
// the part is not sent, the record on disk stays as it was, and with room again it goes on.
TEST_F(VarTextRunTest, ARecordTheDiskCutsIsNeverReportedWritten)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString path = workDir.filePath("job.tlx.run");
    CRunRecord record;
    record.Begin(path, workDir.filePath("job.tlx"), false);
    ASSERT_TRUE(SendValue(record, text, 1));
    const QByteArray before = workDir.readFile("job.tlx.run");
    {
        const CFileRoom room(rlim_t(before.size() + 5));
        ASSERT_TRUE(room.IsSet());
        EXPECT_FALSE(record.Marked(record.OldestSent())) << "a marked note cut short";
        EXPECT_FALSE(SendValue(record, text, 2)) << "a record written again whole, cut";
    }
    EXPECT_EQ(workDir.readFile("job.tlx.run"), before);
    EXPECT_EQ(LeftValues(path), QStringList{"1"});
    ASSERT_TRUE(SendValue(record, text, 3));
    EXPECT_EQ(LeftValues(path), QStringList{"3"});
    record.End();
}

// The disk fills at any byte of the next entry, a part sent or a part marked: the record then
// reads the parts it knew before, or with the entry when it took it, and once the disk frees
// the next part follows readably.
TEST_F(VarTextRunTest, TheRecordStaysReadableWhereverTheDiskFills)
{
    text->m_nVarKind = VARTEXT_SERIAL;
    Ready();
    const QString path = workDir.filePath("job.tlx.run");
    for (bool marking : {false, true})
        for (qint64 room = 0; room < 600; room += 11) {
            SCOPED_TRACE(std::string(marking ? "marked" : "sent") + ", room " + std::to_string(room));
            CFullDisk disk;
            CRunRecord record;
            record.Begin(path, workDir.filePath("job.tlx"), false);
            ASSERT_TRUE(SendValue(record, text, 1));
            ASSERT_TRUE(SendValue(record, text, 2));
            disk.bytesLeft = room;
            const bool took = marking ? record.Marked(record.OldestSent()) : SendValue(record, text, 3);
            const QStringList before{"1", "2"};
            const QStringList after = marking ? QStringList{"2"} : QStringList{"1", "2", "3"};
            EXPECT_EQ(LeftValues(path), took ? after : before);
            disk.bytesLeft = -1;
            ASSERT_TRUE(SendValue(record, text, 4));
            EXPECT_EQ(LeftValues(path), (marking || took ? after : before) + QStringList{"4"});
            record.End();
            if (HasFailure())
                return;
        }
}

// ---- presses of the start input between two parts

namespace {

// Continuous runs started by presses of the start input (input 1) on its edge, the input
// waited for in the list where the run can, with or without "Save after each part".
class PressBetweenPartsTest : public SaveEachPartTest
{
protected:
    struct PressKind { const char* name; Kind kind; int perObject, longText; bool partByPart; };
    static constexpr PressKind PRESS_KINDS[] = {
        {"part by part, the input waited for in the list", PART_BY_PART, 0, 0, false},
        {"counted, the input waited for in the list", COUNTED, 0, 0, false},
        {"by input, whole part", BY_INPUT, 0, 0, false},
        {"by input, object by object", BY_INPUT, 1, 0, false},
        {"fly by input, whole part", FLY_CONTINUOUS, 0, 0, false},
        {"fly by input, object by object", FLY_CONTINUOUS, 1, 1, false},
        {"fly by input, character by character", FLY_CONTINUOUS, 1, 0, false},
        {"fly by input, part by part", FLY_CONTINUOUS, 0, 0, true},
    };
    void SetPressKind(const PressKind& p, bool save)
    {
        SetKind(KindSetting{p.name, p.kind, p.perObject, p.longText, true, true});
        ZelCfg& zc = dev->m_cfg;
        zc.nFlyNoWait = 0;
        zc.nFlyLevel = 0;
        zc.nPartByPart = p.kind == PART_BY_PART || p.partByPart;
        zc.nSaveEachPart = save ? 1 : 0;
        sim->SetTriggerInput(1);
        sim->SetInputs(0);
        saves.clear();
    }
    // A run pressed once while the line stands still, and again (unless at < 0) at the at-th
    // pump from the one that sees the first part counted by the board; stopped once the line
    // stands still after the last press.
    void RunPressed(const PressKind& p, int at)
    {
        const bool fly = p.kind == FLY_CONTINUOUS;
        const int pressesWanted = at < 0 ? 1 : 2;
        int pumps = 0, still = 0, presses = 0, countedAt = -1, pressedAt = -2;
        double last = -1.0;
        stopWhen = [&] {
            ++pumps;
            const double now = sim->GetSimTime();
            still = now == last ? still + 1 : 0;
            last = now;
            const bool counted = (fly ? sim->GetFlyWaitCount() : sim->GetMarkCount()) >= 1;
            if (presses == 1 && countedAt < 0 && counted)
                countedAt = pumps;
            const bool press = presses == 0 ? still >= 8
                                            : presses < pressesWanted && countedAt >= 0 && pumps == countedAt + at;
            // A press lasts one look: the host that polls the input sees it too.
            if (pressedAt == pumps - 1)
                sim->SetInput(1, 0);
            if (press) {
                sim->SetInput(1, 1);
                pressedAt = pumps;
                ++presses;
                still = 0;
            }
            return (presses == pressesWanted && still >= 30) || pumps > 20000;
        };
        sim->ResetMarkCount();
        sim->ResetFlyWaitCount();
        RunKind(1000, 1, 0);
        stopWhen = nullptr;
        EXPECT_EQ(presses, pressesWanted);
    }
    // Two presses marked two parts from first, whole and in order, and the texts go on after them;
    // each file saved after a part restarts at the value after it.
    void ExpectTwoParts(int first, const std::string& where)
    {
        const std::string context = where + ", told " + ui.texts.join(" | ").toStdString();
        EXPECT_EQ(owner.count, 2) << context;
        auto part = [](int sn) { return QStringLiteral("SN%1, %2, 348").arg(sn).arg(sn + APART); };
        EXPECT_EQ(Parts(), (QStringList{part(first), part(first + 1)})) << context;
        EXPECT_EQ(Serial(0), first + 2) << context;
        EXPECT_EQ(Serial(1), first + 2 + APART) << context;
        if (!dev->m_cfg.nSaveEachPart)
            return;
        // A fly part counts when the line brings it, and is saved once marked whole.
        ASSERT_FALSE(saves.empty()) << context;
        int before = first;
        for (const Save& save : saves) {
            const std::array<int, 2> sn = SavedSerials(save.file);
            EXPECT_TRUE(sn[0] >= before && sn[0] <= first + save.counted && sn[1] == sn[0] + APART)
                << context << ", file saved after " << save.counted << " parts holds " << sn[0] << "/" << sn[1];
            before = sn[0];
        }
        EXPECT_EQ(SavedSerials(saves.back().file), (std::array<int, 2>{first + 2, first + 2 + APART})) << context;
    }
};

} // namespace

// The line presses the start input, and again as soon as the board counted the first part,
// while the run saves it: where the list waits for the input, the next part's wait is on the
// board by then and the second press starts the second part. Where the host waits between
// parts, it is still saving: the press counts for nothing.
TEST_F(PressBetweenPartsTest, APressAsSoonAsTheFirstPartIsCountedStartsTheSecondWhereTheListWaits)
{
    Learn(1001, 1003);
    sim->SetChunk(1);
    for (const PressKind& p : {PRESS_KINDS[0], PRESS_KINDS[1], PRESS_KINDS[2]}) {
        SetPressKind(p, true);
        From(1001);
        RunPressed(p, 0);
        if (p.kind == BY_INPUT) {
            EXPECT_EQ(owner.count, 1) << p.name;
            EXPECT_EQ(Parts(), QStringList{QStringLiteral("SN1001, %1, 348").arg(1001 + APART)}) << p.name;
        } else {
            ExpectTwoParts(1001, p.name);
        }
    }
}

// A press held on from before the run starts nothing where the host waits for the input idle
// and then active, nor where the line's trigger is waited for on its edge: the next press starts
// the first part, and only it. The list waits for a press and its release: the release starts
// the first part, the next press the second.
TEST_F(PressBetweenPartsTest, APressHeldFromBeforeTheRunStartsAPartOnlyWhereTheListWaitsForItsRelease)
{
    sim->SetChunk(2);
    for (const PressKind& p : PRESS_KINDS) {
        From(FIRST);
        SetPressKind(p, false);
        sim->SetInput(1, 1);
        int pumps = 0, still = 0, stage = 0;
        double last = -1.0;
        stopWhen = [&] {
            const double now = sim->GetSimTime();
            still = now == last ? still + 1 : 0;
            last = now;
            ++pumps;
            // The press lasts one look.
            if (stage == 2) {
                sim->SetInput(1, 0);
                ++stage;
                return false;
            }
            if (pumps > 20000 || still < 8 + 22 * (stage == 3))
                return pumps > 20000;
            if (stage == 0)
                sim->SetInput(1, 0);
            else if (stage == 1)
                sim->SetInput(1, 1);
            ++stage;
            still = 0;
            return stage > 3;
        };
        RunKind(1000, 1, 0);
        stopWhen = nullptr;
        EXPECT_EQ(stage, 4) << p.name;
        if (p.kind == PART_BY_PART || p.kind == COUNTED) {
            ExpectTwoParts(FIRST, p.name);
        } else {
            EXPECT_EQ(owner.count, 1) << p.name;
            EXPECT_EQ(Parts(), QStringList{QStringLiteral("SN%1, %2, 348").arg(FIRST).arg(FIRST + APART)}) << p.name;
        }
    }
}

// A and B mark each value on two parts (or three); a counted run dies with parts in flight. The
// values in flight may be marked on some of their parts only: each is named half marked to the
// operator where the job comes back. With no part in flight, nothing is.
TEST_F(HostDeathTest, AValueInFlightOfASerialMarkedOnSeveralPartsIsToldHalfMarked)
{
    const KindSetting counted = {"counted", COUNTED, 0, 0, true, false};
    const struct { const char* name; int per, whole; const char* half; } cases[] = {
        {"2 each, dead after 1 1 2", 2, 3, "Marked on 2 parts each, A \"2\" to \"3\", B \"2\" to \"3\" may be half marked"},
        {"2 each, dead after 1 1", 2, 2, "Marked on 2 parts each, A \"2\", B \"2\" may be half marked"},
        {"3 each, dead after 1", 3, 1, "Marked on 3 parts each, A \"1\", B \"1\" may be half marked"},
        {"2 each, dead after 1 1 2 2", 2, 4, nullptr},    };
    sim->SetChunk(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(From(1, true, false));
        for (CEntText* t : {text, second}) {
            t->m_nSnMarksPer = c.per;
            t->m_nSnMarkCount = 0;
        }
        ASSERT_EQ(SaveTlxFile(Job(), QString(), QString(), QString(), 0), TLXF_OK);
        fennix->SetModifyFlag(0);
        RunAndDie(counted, [&](int) { return Marked().count('\n') >= c.whole; });
        deaths = 0;
        ASSERT_NO_FATAL_FAILURE(Restart(true, true));
        const QString told = ui.texts.join('\n');
        ASSERT_TRUE(told.contains(QStringLiteral("The job is back as its run had it"))) << told.toStdString();
        if (c.half)
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.half))) << told.toStdString();
        else
            EXPECT_FALSE(told.contains(QStringLiteral("half marked"))) << told.toStdString();
    }
}
