#include "marking/FlyOrder.h"
#include "marking/MarkOwner.h"
#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"
#include "marking/PartSaves.h"

#include "platform/fennix/fill/CurveComb.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/fennix/text/VarText.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/CheckingBuild.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

struct RecordingUi : CMarkRunUi
{
    QStringList texts;
    QString status;
    int answer = IDOK;
    void SetStatusText(const QString& text) override { status = text; }
    int ShowMessage(const QString& text, const QString&, unsigned) override
    {
        texts << text;
        return answer;
    }
    void Sleep(int) override {}
};

struct CountingOwner : CMarkOwner
{
    int count = 0;
    std::function<void()> partTime;   // called where the bar shows the part time
    CPartSaves* saves = nullptr;      // with the save after each part: the job is saved
    int GetPartCount() const override { return count; }
    void SetPartCount(int c) override { count = c; }
    void ShowPartCount() override
    {
        // The stand-in text is no entity a file holds: what counts is that the run saves.
        if (saves)
            saves->Save(gf_GetCurFileName());
    }
    void SetPartSaves(CPartSaves* s) override { saves = s; }
    void ShowPartTime() override
    {
        if (partTime)
            partTime();
    }
    void ShowTotalTime() override {}
};

std::unique_ptr<CEntCurve2d> Square(double x, double y, double side)
{
    const Pt2d pts[5] = {Pt2d(x, y), Pt2d(x + side, y), Pt2d(x + side, y + side), Pt2d(x, y + side),
                         Pt2d(x, y)};
    return std::make_unique<CEntCurve2d>(pts, 5);
}

// A text with elements standing in for the text kinds: one serial number (and optionally a
// file element), a square as its curves, values it reports as already marked.
class TestVarText : public CEntity, public CVarText
{
public:
    TestVarText()
    {
        sn = std::make_shared<CTextElementSerialNo>();
        elements.push_back(sn);
    }
    int GetType() const override { return ENT_SUPERTEXT; }
    ENTITY_COPY_IMPL(TestVarText)

    bool IsVariableText() const override { return true; }
    bool WillChange() const override { return true; }
    bool TakesOwnValues() const override { return true; }
    int NextValue() override
    {
        if (++sn->m_nCurMarkCount >= sn->m_nMarksPerNumber) {
            sn->m_nCurMarkCount = 0;
            sn->IncrementSn();
        }
        return 0;
    }
    int CheckExport(CExportLookup&) const override { return marked.count(GetCurString()) ? 0 : 1; }
    QString GetCurString() const override { return sn->m_strCur; }
    int GetArrayColumns() const override { return cols; }
    int GetArrayRows() const override { return rows; }
    std::vector<CTextElement*> GetElements() const override
    {
        std::vector<CTextElement*> out;
        for (const auto& e : elements)
            out.push_back(e.get());
        return out;
    }
    bool ExportsText() const override { return !exportFile.isEmpty(); }
    bool ExportsTime() const override { return false; }
    bool ChecksMarked() const override { return blocks; }
    QString GetExportFile() const override { return exportFile; }
    bool IsBarCodeText() const override { return barcode; }
    bool IsBarCodePointMode() const override { return pointMode; }
    void RebuildAllStrCurve(int, int) override { ++rebuilds; }
    // Every child is one character, at every position of the array.
    void SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const override
    {
        std::vector<Pt2d> storage;
        for (const Pt2d& off : GetCopyOffsets(storage))
            for (const CEntity* c = GetChildHead(); c; c = c->GetNext()) {
                out.emplace_back(c->GetTreeCopy());
                out.back()->Transform(CMatrix2d().Move(off.x, off.y), TRANS_MOVE);
                out.back()->UpdateBox(UPDATEBOX_TREE);
            }
    }

    std::shared_ptr<CTextElementSerialNo> sn;
    std::vector<std::shared_ptr<CTextElement>> elements;
    std::set<QString> marked;
    int cols = 1;
    int rows = 1;
    bool blocks = false;
    QString exportFile;
    int rebuilds = 0;
    bool barcode = false;
    bool pointMode = false;
};

class ProdMarkTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
        fennix = std::make_unique<CFennix>();
        undo = std::make_unique<CUndoMgr>();
        fennix->SetUndoMgr(undo.get());
        gf_SetFennix(fennix.get());
        gf_SetUndoMgr(undo.get());
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = devs[0].get();
        sim = dev->GetSimBoard();
        dev->SetPump([this] {
            ++pumps;
            if (step)
                step();
        });
        run = std::make_unique<CMarkRun>(&ui, &owner);
        run->m_pZelDev = dev;
        run->m_pPartClock = &partClock;
        run->m_pTotalClock = &totalClock;
        run->m_nTotalCount = 1;
        run->m_nPollPauseMs = 0;
    }
    void TearDown() override
    {
        run.reset();
        CloseSimBoards(devs);
        gf_SetUndoMgr(nullptr);
        gf_SetFennix(nullptr);
        fennix.reset();
        undo.reset();
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    // Parts of every text of the document back, as a run gives back parts it did not mark.
    void StepBack(int parts)
    {
        for (CEntity* ent = fennix->GetChildHead(); ent; ent = ent->GetNext())
            for (CEntity* t : gf_GetVarTexts(ent))
                CPartTexts::StepBack(*dev, t, parts);
    }
    template <class T>
    T* Add(std::unique_ptr<T> ent)
    {
        T* e = ent.release();
        e->InsertToChildTail(fennix.get());
        e->UpdateBox(UPDATEBOX_TREE);
        fennix->UpdataBoundBox(0);
        return e;
    }
    TestVarText* AddText(double x = 0.0)
    {
        auto t = std::make_unique<TestVarText>();
        Square(x, 0, 5).release()->InsertToChildTail(t.get());
        return Add(std::move(t));
    }
    int RunOnce()
    {
        run->m_nMode = CMarkRun::MODE_MARK;
        run->Begin();
        EXPECT_TRUE(run->Run());
        return run->GetResult();
    }

    CTolvexCfg cfg;
    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CUndoMgr> undo;
    std::vector<std::unique_ptr<CZelDev>> devs;
    CZelDev* dev = nullptr;
    CSimBoard* sim = nullptr;
    CMakeClock partClock;
    CMakeClock totalClock;
    RecordingUi ui;
    CountingOwner owner;
    std::unique_ptr<CMarkRun> run;
    int pumps = 0;
    std::function<void()> step;
};

std::vector<Pt2d> FirstPoints(const CEntity& comb)
{
    std::vector<Pt2d> out;
    for (const CEntity* c = comb.GetChildHead(); c; c = c->GetNext())
        out.push_back(c->GetSectChain()->GetSectHead()->GetStartPt());
    return out;
}

// ---------------------------------------------------------------- ordering along the line

TEST(FlyOrder, ArrayPositionsRunInTheArraysOrder)
{
    struct Case {
        const char* name;
        unsigned short flags;
        std::vector<Pt2d> expected;   // column, row
    };
    const Case cases[] = {
        {"rows, alternate", ARRAYF_ZIGZAG, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {"columns first", ARRAYF_COLUMNFIRST, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {"columns first, alternate", ARRAYF_COLUMNFIRST | ARRAYF_ZIGZAG,
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sq = Square(0, 0, 1);
        sq->m_nArrayCntX = 3;
        sq->m_nArrayCntY = 2;
        sq->m_dArrayDistX = 10;
        sq->m_dArrayDistY = 20;
        sq->m_nArrayFlag = c.flags;
        CPartCombine comb;
        EXPECT_EQ(gf_GetCurveCombFromEnt(sq.get(), &comb, 100.0, 0.0), 6);
        std::vector<Pt2d> got;
        for (const Pt2d& p : FirstPoints(comb))
            got.push_back(Pt2d((p.x - 100.0) / 10.0, p.y / 20.0));
        EXPECT_EQ(got, c.expected);
        // Each copy is one placed curve: marking it does not array it again.
        for (const CEntity* ch = comb.GetChildHead(); ch; ch = ch->GetNext())
            EXPECT_FALSE(ch->IsArray());
    }
}

TEST(FlyOrder, NamedGroupInAnArrayGoesToEveryPosition)
{
    auto outer = std::make_unique<CEntGroup>();
    auto named = std::make_unique<CEntGroup>();
    named->SetName(QStringLiteral("logo"));
    Square(0, 0, 1).release()->InsertToChildTail(named.get());
    named.release()->InsertToChildTail(outer.get());
    outer->m_nArrayCntX = 3;
    outer->m_dArrayDistX = 10;
    outer->UpdateBox(UPDATEBOX_TREE);
    CPartCombine comb;
    gf_GetCurveCombFromEnt(outer.get(), &comb, 0.0, 0.0);
    std::vector<double> lefts;
    for (const CEntity* c = comb.GetChildHead(); c; c = c->GetNext()) {
        EXPECT_EQ(c->GetType(), ENT_GROUP);
        lefts.push_back(c->GetBox().x1);
    }
    EXPECT_EQ(lefts, (std::vector<double>{0, 10, 20}));
    // Ordering expands the groups into their curves, still one per position.
    OrderCombineLeftToRight(&comb);
    std::vector<double> xs;
    for (const Pt2d& p : FirstPoints(comb))
        xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 10, 20}));
}

// Two columns of three stacked squares, one line apart: right to left, the right column top
// first, the next bottom first; every curve then runs right to left, and again nothing changes.
TEST(FlyOrder, ColumnsAlternateAndCurvesRunOneWay)
{
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        CPartCombine comb;
        for (int col = 0; col < 2; ++col)
            for (int row = 0; row < 3; ++row) {
                const Pt2d line[2] = {Pt2d(col * 20.0, row * 10.0), Pt2d(col * 20.0 + 5.0, row * 10.0 + 1.0)};
                auto c = std::make_unique<CEntCurve2d>(line, 2);
                c->UpdateBox(UPDATEBOX_SELF);
                c.release()->InsertToChildTail(&comb);
            }
        OrderCombine(&comb, direction);
        std::vector<std::pair<double, double>> order;
        for (const CEntity* c = comb.GetChildHead(); c; c = c->GetNext()) {
            order.emplace_back(c->GetBox().x1, c->GetBox().y1);
            const CSectChain* ch = c->GetSectChain();
            const double sx = ch->GetSectHead()->GetStartPt().x, ex = ch->GetSectTail()->GetEndPt().x;
            EXPECT_EQ(direction ? sx < ex : sx > ex, true);
        }
        const std::vector<std::pair<double, double>> expected =
            direction ? std::vector<std::pair<double, double>>{{0, 20}, {0, 10}, {0, 0}, {20, 0}, {20, 10}, {20, 20}}
                      : std::vector<std::pair<double, double>>{{20, 20}, {20, 10}, {20, 0}, {0, 0}, {0, 10}, {0, 20}};
        EXPECT_EQ(order, expected);
        const std::vector<Pt2d> before = FirstPoints(comb);
        OrientCurves(comb.GetChildHead(), direction);
        EXPECT_EQ(FirstPoints(comb), before);
    }
}

TEST(FlyOrder, OneChildIsLeftAsItIs)
{
    CPartCombine comb;
    auto group = std::make_unique<CEntGroup>();
    Square(0, 0, 1).release()->InsertToChildTail(group.get());
    CEntity* g = group.release();
    g->InsertToChildTail(&comb);
    OrderCombineRightToLeft(&comb);
    EXPECT_EQ(comb.GetChildHead(), g);
}

// ---------------------------------------------------------------- rollback

class RollbackTest : public ProdMarkTest
{
};

TEST_F(RollbackTest, SerialNumbersGoBackWholeParts)
{
    struct Case {
        const char* name;
        QString start, limit, cur;
        int marksPer, markCount, cols, rows, parts;
        QString expected;
        int expectedCount;
    };
    const Case cases[] = {
        {"start wraps to the limit", "1", "9", "1", 1, 0, 1, 1, 1, "9", 0},
        {"the limit steps back past itself", "1", "9", "9", 1, 0, 1, 1, 1, "8", 0},
        {"marks per number: only the count", "1", "", "5", 3, 2, 1, 1, 1, "5", 1},
        {"marks per number: into the last number", "1", "", "5", 3, 0, 1, 1, 1, "4", 2},
        {"2 x 3 array: all copies carry one value", "1", "", "20", 1, 0, 2, 3, 1, "19", 0},
        {"zero parts", "1", "", "20", 1, 0, 1, 1, 0, "20", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fennix->DestroyAllChild();
        TestVarText* t = AddText();
        t->sn->m_strStart = c.start;
        t->sn->m_strLimit = c.limit;
        t->sn->m_strCur = c.cur;
        t->sn->m_nMarksPerNumber = c.marksPer;
        t->sn->m_nCurMarkCount = c.markCount;
        t->cols = c.cols;
        t->rows = c.rows;
        StepBack(c.parts);
        EXPECT_EQ(t->sn->m_strCur, c.expected);
        EXPECT_EQ(t->sn->m_nCurMarkCount, c.expectedCount);
        EXPECT_EQ(t->sn->m_strLimit, c.limit);
        EXPECT_EQ(t->rebuilds, 1);
    }
}

// Every kind of variable text goes back, not only plain texts and texts with elements.
TEST_F(RollbackTest, CircleAndPathTextsGoBackToo)
{
    for (int type : {ENT_TEXT, ENT_CIRCLETEXT, ENT_PATHTEXT}) {
        SCOPED_TRACE(type);
        fennix->DestroyAllChild();
        auto t = std::make_unique<CEntText>(type);
        t->m_bVarText = 1;
        t->m_nVarKind = VARTEXT_SERIAL;
        t->m_strSnCur = QStringLiteral("5");
        CEntText* text = Add(std::move(t));
        StepBack(2);
        EXPECT_EQ(text->m_strSnCur, QStringLiteral("3"));
    }
}

TEST_F(RollbackTest, FileLinesGoBackNotBelowTheFirst)
{
    TestVarText* t = AddText();
    auto file = std::make_shared<CTextElementFile>();
    file->m_nCurLine = 1;
    file->m_nIncrement = 5;
    t->elements.push_back(file);
    auto all = std::make_shared<CTextElementFile>();
    all->m_bReadAllLines = 1;
    all->m_nCurLine = 7;
    t->elements.push_back(all);
    StepBack(1);
    EXPECT_EQ(file->m_nCurLine, 0);
    EXPECT_EQ(all->m_nCurLine, 7);

    // With auto reset, back over the wrap to the last line the increments reach.
    ASSERT_TRUE(workDir.writeFile("lines.txt", "a\nb\nc\nd\ne\n"));
    file->m_strPath = workDir.filePath("lines.txt");
    file->m_bAutoReset = 1;
    file->m_nIncrement = 2;
    file->m_nCurLine = 0;
    StepBack(1);
    EXPECT_EQ(file->m_nCurLine, 4);
    file->StepNext();
    EXPECT_EQ(file->m_nCurLine, 0);
}

// ---------------------------------------------------------------- marking by input

class ByInputTest : public ProdMarkTest
{
protected:
    void SetUp() override
    {
        ProdMarkTest::SetUp();
        dev->m_cfg.nFly = 1;
    }
};

// Low-active start input that is low already: the part waits for high, then low.
TEST_F(ByInputTest, ContinuousPartWaitsForTheEdge)
{
    Add(Square(0, 0, 5));
    ZelCfg& zc = dev->m_cfg;
    zc.nStartInBit = 2;
    zc.nStartInLow = 1;
    run->m_nContinuous = 1;
    size_t marksBeforeEdge = 99;
    step = [&] {
        if (pumps == 20) {
            marksBeforeEdge = TraceOf(*sim, SIMTR_MARK).size();
            sim->SetInput(2, 1);
        }
        if (pumps == 40)
            sim->SetInput(2, 0);
        if (owner.count == 1)
            run->RequestStop();
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(marksBeforeEdge, 0u);
    EXPECT_EQ(owner.count, 1);
    EXPECT_FALSE(TraceOf(*sim, SIMTR_MARK).empty());
    EXPECT_FALSE(TraceOf(*sim, SIMTR_FLYENABLE).empty());
}

// While the line waits for the next start, the part clock keeps the last part's time: a run
// stopped then does not show the wait as a part.
TEST_F(ByInputTest, PartClockKeepsThePartsTimeWhileTheLineWaits)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nStartInBit = 2;
    run->m_nContinuous = 1;
    std::vector<qint64> shown;
    owner.partTime = [&] { shown.push_back(partClock.GetTotalMs()); };
    bool waited = false;
    step = [&] {
        if (owner.count == 0 && pumps >= 3)
            sim->SetInput(2, 1);
        if (owner.count == 1) {
            if (!waited)
                QThread::msleep(30);
            else
                run->RequestStop();
            waited = true;
        }
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(owner.count, 1);
    ASSERT_EQ(shown.size(), 2u) << "after the part and at the end of the run";
    EXPECT_EQ(shown[1], shown[0]);
}

TEST_F(ByInputTest, PartsWithoutWaiting)
{
    Add(Square(0, 0, 5));
    struct Case {
        const char* name;
        int continuous, noWait, start, total, countReset, expected;
    };
    const Case cases[] = {
        {"not continuous, 2 of 5", 0, 0, 2, 5, 0, 5},
        {"count reset at the total", 0, 0, 4, 5, 1, 0},
        {"continuous without wait until stop", 1, 1, 0, 1000, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->m_cfg.nFlyNoWait = c.noWait;
        dev->m_cfg.nCountReset = c.countReset;
        run->m_nContinuous = c.continuous;
        run->m_nPartCount = c.start;
        run->m_nTotalCount = c.total;
        owner.count = c.start;
        step = [&] {
            if (c.continuous && owner.count == 3)
                run->RequestStop();
        };
        RunOnce();
        // A stop ends the continuous run within a part.
        if (c.continuous)
            EXPECT_GE(owner.count, c.expected);
        else
            EXPECT_EQ(owner.count, c.expected);
    }
}

TEST_F(ByInputTest, RemarkPromptCancelEndsTheRunAtZero)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nFlyNoWait = 1;
    dev->m_cfg.nRemarkPrompt = 1;
    run->m_nContinuous = 1;
    run->m_nTotalCount = 2;
    ui.answer = IDCANCEL;
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_EQ(owner.count, 0);
    EXPECT_EQ(ui.texts.size(), 1);
    EXPECT_EQ(run->GetPartsMarked(), 2);
}

TEST_F(ByInputTest, AlreadyMarkedValueStopsBeforeMarking)
{
    TestVarText* t = AddText();
    t->marked.insert(QStringLiteral("2"));
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].startsWith(QStringLiteral("2\n")));
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
}

TEST_F(ByInputTest, StartInputBits)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nFlyLevel = 1;
    run->m_nContinuous = 1;
    for (int bit : {0, -1, 16}) {
        SCOPED_TRACE(bit);
        dev->m_cfg.nStartInBit = bit;
        owner.count = 0;
        run->m_nPartCount = 0;
        ui.texts.clear();
        sim->SetInputs(0);
        sim->ClearTrace();
        step = [&] {
            if (pumps % 10 == 0)
                sim->SetInput(0, 1);
            if (owner.count == 1)
                run->RequestStop();
        };
        EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
        // Input 0 starts the part; a bit the board has not is refused before anything runs.
        EXPECT_EQ(owner.count, bit == 16 ? 0 : 1);
        EXPECT_EQ(ui.texts.size(), bit == 16 ? 1 : 0);
    }
}

TEST_F(ByInputTest, ControlEntitiesPerObjectAreSentAlone)
{
    Add(std::make_unique<CEntTimer>(5.0));
    auto out = std::make_unique<CEntOutput>();
    out->m_nOutPort = 4;
    Add(std::move(out));
    dev->m_cfg.nFlyPerObject = 1;
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_TRUE(TraceOf(*sim, SIMTR_FLYENABLE).empty());
    EXPECT_FALSE(TraceOf(*sim, SIMTR_OUTPUT).empty());
    EXPECT_EQ(owner.count, 1);
}

// ---------------------------------------------------------------- counted by the board

class CountedTest : public ProdMarkTest
{
protected:
    void SetUp() override
    {
        ProdMarkTest::SetUp();
        run->m_nContinuous = 1;
    }
    // A polygon of many points: the board runs one part over several polls.
    void AddLongCurve()
    {
        std::vector<Pt2d> pts;
        for (int i = 0; i < 400; ++i)
            pts.emplace_back(i * 0.05, (i % 2) * 1.0);
        Add(std::make_unique<CEntCurve2d>(pts.data(), int(pts.size())));
    }
};

TEST_F(CountedTest, StopAfterSomePartsTakesBackTheOthers)
{
    AddLongCurve();
    TestVarText* t = AddText(30);
    t->sn->m_strCur = "100";
    run->m_nPartCount = 10;
    owner.count = 10;
    int maxAhead = 0;
    step = [&] {
        maxAhead = std::max(maxAhead, std::stoi(t->sn->m_strCur.toStdString()) - 100 - sim->GetMarkCount());
        if (sim->GetMarkCount() >= 3)
            run->RequestStop();
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    const int n = sim->GetMarkCount();
    EXPECT_GE(n, 3);
    EXPECT_EQ(owner.count, 10 + n);
    EXPECT_EQ(t->sn->m_strCur, QString::number(100 + n));
    EXPECT_GT(maxAhead, 1);
    EXPECT_LE(maxAhead, 256);
}

// The board runs up to 256 parts behind the host; parts holding values no more than a few, so a
// host that dies leaves few values untold.
TEST_F(CountedTest, NeverMoreThan256PartsAheadAndAFewWithValues)
{
    Add(Square(0, 0, 5));
    // The board does not run while the line waits for the start input: the host fills ahead.
    dev->m_cfg.nStartInBit = 1;
    dev->m_cfg.nInListWait = 1;
    // The laser commands of one part.
    run->m_nContinuous = 0;
    ASSERT_EQ(RunOnce(), 0);
    const long long perPart = sim->GetLaserCmdsRun();
    ASSERT_GT(perPart, 0);
    run->m_nContinuous = 1;
    for (const bool values : {false, true}) {
        SCOPED_TRACE(values ? "with values" : "without values");
        TestVarText* t = values ? AddText(30) : nullptr;
        if (t)
            t->sn->m_strCur = "0";
        const long long before = sim->GetLaserCmdsWritten();
        long long maxAhead = 0;
        pumps = 0;
        step = [&] {
            maxAhead = std::max(maxAhead, sim->GetLaserCmdsWritten() - before);
            if (pumps == 2000)
                run->RequestStop();
        };
        EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
        step = nullptr;
        EXPECT_EQ(maxAhead / (perPart + (values ? perPart : 0)), values ? 3 : 256);
        EXPECT_EQ(sim->GetMarkCount(), 0);
        if (t)
            EXPECT_EQ(t->sn->m_strCur, "0");
        EXPECT_EQ(TraceOf(*sim, SIMTR_INPUTWAIT).size(), 0u);
    }
}

// A long counted run: the board keeps only the parameter blocks of the parts it has not yet
// passed, so its memory does not grow with the run.
TEST_F(CountedTest, TheBoardDropsTheParameterBlocksItHasPassed)
{
    // The board slower than the host, so its list never runs empty.
    AddLongCurve();
    Add(Square(10, 0, 5))->SetPen(1);
    AddText(30)->sn->m_strCur = "0";
    std::map<int, int> heldAt;
    step = [&] {
        if (owner.count == 300 || owner.count == 900)
            heldAt.emplace(owner.count, sim->GetHeldParamCount());
        if (owner.count >= 900)
            run->RequestStop();
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    ASSERT_EQ(heldAt.size(), 2u);
    // At most the blocks of the parts written ahead (256 and the one being marked).
    EXPECT_LE(heldAt[900], 257 * 3);
    EXPECT_LE(heldAt[900], heldAt[300] + 3);
}

TEST_F(CountedTest, PartByPartModes)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
    };
    const Case cases[] = {
        {"input condition",
         [&] {
             fennix->GetChildHead()->m_nInputMustOn = 1;
             sim->SetInput(0, 1);
         }},
        {"keyboard element",
         [&] {
             auto* t = static_cast<TestVarText*>(fennix->GetChildTail());
             t->elements.push_back(std::make_shared<CTextElement>(TEXTELEM_KEYBOARD));
         }},
        {"count start fails", [&] { sim->InjectFault("GetMarkCount", 1, ZEL_ERR_CMD_OUTTIME); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fennix->DestroyAllChild();
        Add(Square(0, 0, 5));
        TestVarText* t = AddText(30);
        t->sn->m_strCur = "0";
        c.setup();
        owner.count = 0;
        run->m_nPartCount = 0;
        // Every part is finished before the next is written.
        int worst = 0;
        step = [&] {
            worst = std::max(worst, t->sn->m_strCur.toInt() - owner.count);
            if (owner.count == 4)
                run->RequestStop();
        };
        EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
        EXPECT_LE(worst, 1);
        EXPECT_GE(owner.count, 4);
    }
}

TEST_F(CountedTest, OnePartPerStartEndsAtTheTotal)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nOnePartPerStart = 1;
    run->m_nPartCount = 3;
    owner.count = 3;
    run->m_nTotalCount = 5;
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_EQ(owner.count, 5);
    EXPECT_EQ(sim->GetMarkCount(), 2);
}

TEST_F(CountedTest, FailingWaitTakesBackOnePart)
{
    Add(Square(0, 0, 5));
    TestVarText* t = AddText(30);
    t->sn->m_strCur = "0";
    dev->m_cfg.nPartByPart = 1;
    sim->InjectFault("WaitForMarkFinish", 3, ZEL_ERR_CMD_OUTTIME);
    EXPECT_EQ(RunOnce(), ZEL_ERR_CMD_OUTTIME);
    EXPECT_EQ(owner.count, 2);
    EXPECT_EQ(t->sn->m_strCur, "2");
}

// The board cannot tell after the run which of the parts written ahead it marked (a failed
// read, the board lost): nothing is guessed, the values stay used, and the operator reads the
// range that may have been marked.
TEST_F(CountedTest, BoardThatCannotTellKeepsTheValuesUsedAndNamesThem)
{
    struct Case { const char* name; bool unplug; int code; };
    const Case cases[] = {
        {"the read fails", false, ZEL_ERR_USERSTOPMARK},
        {"the board is lost", true, ZEL_ERR_INVALID_HAN},
    };
    AddLongCurve();
    TestVarText* t = AddText(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->sn->m_strCur = "10";
        owner.count = run->m_nPartCount = 0;
        ui.texts.clear();
        int reads = 0;
        int counted = -1;
        QString atEnd;
        step = [&] {
            if (++reads != 50)
                return;
            counted = owner.count;
            atEnd = t->sn->m_strCur;
            if (c.unplug) {
                sim->Unplug();
            } else {
                run->RequestStop();
                sim->InjectFault("GetLaserCmdsRun", 1, ZEL_ERR_CMD_OUTTIME);
            }
        };
        EXPECT_EQ(RunOnce(), c.code);
        step = nullptr;
        sim->Replug();
        // Nothing taken back: the serial stays where the written parts left it.
        EXPECT_EQ(t->sn->m_strCur, atEnd);
        EXPECT_EQ(owner.count, counted);
        ASSERT_EQ(ui.texts.size(), 1);
        // From the first part the board did not count to the last one written (the stand-in
        // text shows the value it marked last).
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("from .*\"(\\d+)\" to .*\"(\\d+)\" may have been marked")).match(ui.texts[0]);
        ASSERT_TRUE(m.hasMatch()) << ui.texts[0].toStdString();
        EXPECT_GE(m.captured(1).toInt(), 10 + counted);
        EXPECT_LE(m.captured(1).toInt(), 10 + counted + 1);
        EXPECT_EQ(m.captured(2), atEnd);
        EXPECT_GT(m.captured(2).toInt(), m.captured(1).toInt()) << "parts were written ahead";
    }
}

// ---------------------------------------------------------------- fly marking

class FlyTest : public ProdMarkTest
{
protected:
    void SetUp() override
    {
        ProdMarkTest::SetUp();
        ZelCfg& zc = dev->m_cfg;
        zc.nFly = 1;
        zc.nEncoderFly = 1;
        zc.dEncoderScale = 1.0;
        // The line moves on its own; the part's trigger is held there, every part starts on it.
        zc.nFlyLevel = 1;
        sim->SetEncoderSpeed(1e6);
        sim->SetInput(0, 1);
    }
    // A text of two characters, squares of 5 at x = 0 and x = right.
    TestVarText* AddTwoChars(double right) { return AddChars({0.0, right}); }
    // A text whose characters are squares of 5 at these x.
    TestVarText* AddChars(std::initializer_list<double> xs)
    {
        auto t = std::make_unique<TestVarText>();
        for (double x : xs)
            Square(x, 0, 5).release()->InsertToChildTail(t.get());
        return Add(std::move(t));
    }
    void AddBarcode(double x, bool points)
    {
        auto b = std::make_unique<TestVarText>();
        b->barcode = true;
        b->pointMode = points;
        Square(x, 0, 5).release()->InsertToChildTail(b.get());
        Add(std::move(b));
    }
    // Two squares, one above the other.
    void AddGroup(double x)
    {
        auto g = std::make_unique<CEntGroup>();
        Square(x, 0, 5).release()->InsertToChildTail(g.get());
        Square(x, 10, 5).release()->InsertToChildTail(g.get());
        Add(std::move(g));
    }
    // One run from the first part of the document build makes, the board at its shortest list
    // taking chunk commands at a time.
    int RunPaced(const std::function<void()>& build, int chunk)
    {
        fennix->DestroyAllChild();
        build();
        fennix->UpdataBoundBox(0);
        sim->SetListCapacity(16);
        sim->SetChunk(chunk);
        sim->ClearTrace();
        owner.count = 0;
        run->m_nPartCount = 0;
        return RunOnce();
    }
    std::vector<unsigned> EncoderWaits() const
    {
        std::vector<unsigned> out;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_ENCODERWAIT))
            out.push_back(r.m_nA);
        return out;
    }
    // The board's count in millimetres of line: 4000 counts a millimetre at a distance per
    // pulse of 1, or 100000 with the encoder-unit switch.
    double LineMm(double counts) const
    {
        const ZelCfg& zc = dev->m_cfg;
        return counts * zc.dEncoderScale / (zc.nEncoderUnit ? 100000.0 : 4000.0);
    }
    // Where each stroke and dot of the trace lands on its part: the head's place less what the
    // line has moved the part since its pass's reset (the line moves only while the board
    // waits for it). Right to left the line moves the part towards +x, left to right towards
    // -x. One list per part, from its trigger on.
    std::vector<std::vector<SimTraceRec>> OnTheParts() const
    {
        const double sign = dev->m_cfg.nFlyDirection ? -1.0 : 1.0;
        std::vector<std::vector<SimTraceRec>> parts;
        double travel = 0.0;
        for (SimTraceRec r : TraceOf(*sim, {SIMTR_FLYWAIT, SIMTR_ENCODERRESET, SIMTR_ENCODERWAIT, SIMTR_MARK,
                                            SIMTR_POINT})) {
            if (r.m_nKind == SIMTR_FLYWAIT)
                parts.emplace_back();
            if (r.m_nKind == SIMTR_FLYWAIT || r.m_nKind == SIMTR_ENCODERRESET)
                travel = 0.0;
            else if (r.m_nKind == SIMTR_ENCODERWAIT)
                travel = std::max(travel, LineMm(r.m_nA));
            else if (!parts.empty()) {
                r.m_dX -= sign * travel;
                parts.back().push_back(r);
            }
        }
        return parts;
    }
    // A square of 5 drawn at x, y; dots: a barcode marked by points.
    struct Sq {
        double x, y;
        bool dots = false;
    };
    // The square of drawn whose outline the stroke or dot r reaches, or -1 (dots land only on
    // a square marked by dots, strokes only on the others).
    static int Landing(const std::vector<Sq>& drawn, const SimTraceRec& r)
    {
        const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Sq& s = drawn[i];
            const bool inX = r.m_dX > s.x - 1e-6 && r.m_dX < s.x + 5 + 1e-6;
            const bool inY = r.m_dY > s.y - 1e-6 && r.m_dY < s.y + 5 + 1e-6;
            const bool edge = near(r.m_dX, s.x) || near(r.m_dX, s.x + 5) || near(r.m_dY, s.y) || near(r.m_dY, s.y + 5);
            if (inX && inY && edge && (r.m_nKind == SIMTR_POINT) == s.dots)
                return int(i);
        }
        return -1;
    }
    // Per part: the head's jump before the trigger, and where the first stroke or dot after it
    // begins.
    std::vector<std::pair<Pt2d, Pt2d>> PartStarts() const
    {
        std::vector<std::pair<Pt2d, Pt2d>> out;
        Pt2d jump;
        bool waiting = false;
        for (const SimTraceRec& r : TraceOf(*sim, {SIMTR_JUMP, SIMTR_FLYWAIT, SIMTR_MARK, SIMTR_POINT})) {
            if (r.m_nKind == SIMTR_FLYWAIT) {
                out.emplace_back(jump, Pt2d());
                waiting = true;
            } else if (r.m_nKind == SIMTR_JUMP) {
                jump = Pt2d(r.m_dX, r.m_dY);
            } else if (waiting) {
                out.back().second = r.m_nKind == SIMTR_POINT ? Pt2d(r.m_dX, r.m_dY) : jump;
                waiting = false;
            }
        }
        return out;
    }
};

// What the runs move by a fixed number of millimetres moves that far on the workpiece in either
// unit: the fly offset switch's shift of the part's first jump, and the least box the red light
// traces (of a point).
TEST_F(FlyTest, FixedMillimetresAreMillimetresInEitherUnit)
{
    const auto firstJump = [&](int offset) {
        dev->m_cfg.nFlyOffsetUse = offset;
        sim->ClearTrace();
        EXPECT_EQ(RunOnce(), 0);
        const std::vector<std::pair<Pt2d, Pt2d>> starts = PartStarts();
        return starts.empty() ? Pt2d() : starts[0].first;
    };
    // The red light's pass over a point, stopped after a few turns: its corners in trace order.
    const auto redBox = [&] {
        fennix->DestroyAllChild();
        Add(std::make_unique<CEntPoint2d>(Pt2d(5, 5)));
        dev->m_cfg.nRedShowContour = 0;
        dev->m_cfg.nEndJumpMode = 0;
        sim->SetListCapacity(16);
        sim->ClearTrace();
        pumps = 0;
        step = [&] { if (pumps == 3) run->RequestStop(); };
        run->m_nMode = CMarkRun::MODE_LIGHT;
        run->Begin();
        EXPECT_TRUE(run->Run());
        step = nullptr;
        EXPECT_EQ(run->GetResult(), 100);
        return TraceOf(*sim, SIMTR_JUMP);
    };
    struct Case
    {
        const char* name;
        double mm;
        std::function<double()> effect;   // in the run's unit
    };
    const Case cases[] = {
        {"fly offset, x", 1.0, [&] { AddText(2.0); return firstJump(1).x - firstJump(0).x; }},
        {"fly offset, y", 1.0, [&] { AddText(2.0); return firstJump(1).y - firstJump(0).y; }},
        {"red light box, width", 0.01, [&] {
             const std::vector<SimTraceRec> j = redBox();
             return j.size() < 4 ? 0.0 : j[0].m_dX - j[2].m_dX;
         }},
        {"red light box, height", 0.01, [&] {
             const std::vector<SimTraceRec> j = redBox();
             return j.size() < 4 ? 0.0 : j[1].m_dY - j[0].m_dY;
         }},
    };
    for (const int unit : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unit ? ", inch" : ", mm"));
            cfg.m_nUnitType = unit;
            fennix->DestroyAllChild();
            EXPECT_NEAR(c.effect() * (unit ? 25.4 : 1.0), c.mm, 1e-9);
        }
    }
}

// Right to left: the right character first, marked where it is; the left one waits for its
// distance and is marked at the first one's place.
TEST_F(FlyTest, CharactersWaitForTheirDistanceAndLandOnTheFirst)
{
    AddTwoChars(10);
    dev->m_cfg.nFlyPerObject = 1;
    EXPECT_EQ(RunOnce(), 0);
    // The first character starts the count (a wait of 0), the second waits for its distance.
    EXPECT_EQ(EncoderWaits(), (std::vector<unsigned>{0, 40000}));
    const std::vector<SimTraceRec> marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_EQ(marks.size(), 8u);
    for (const SimTraceRec& m : marks)
        EXPECT_TRUE(m.m_dX >= 10.0 - 1e-9 && m.m_dX <= 15.0 + 1e-9) << m.m_dX;
    EXPECT_EQ(TraceOf(*sim, SIMTR_FLYWAIT).size(), 1u);
    EXPECT_EQ(owner.count, 1);
}

// An object after a text joins the text's pass: no new encoder reset, it waits for its own
// distance from the first character and is marked where the first character was.
TEST_F(FlyTest, ObjectAfterATextJoinsItsPassAndLandsOnTheFirstCharacter)
{
    AddTwoChars(10);
    Add(Square(-20, 0, 5));
    dev->m_cfg.nFlyPerObject = 1;
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_EQ(TraceOf(*sim, SIMTR_ENCODERRESET).size(), 1u);
    EXPECT_EQ(EncoderWaits(), (std::vector<unsigned>{0, 40000, 120000}));
    const std::vector<SimTraceRec> marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_EQ(marks.size(), 12u);
    for (const SimTraceRec& m : marks)
        EXPECT_TRUE(m.m_dX >= 10.0 - 1e-9 && m.m_dX <= 15.0 + 1e-9) << m.m_dX;
}

// Whatever follows a text on the line goes on its count while it can: every later item waits
// for its distance from the first character (4000 pulses a unit) and lands where it was
// marked; a control entity ends the pass and the next object counts from a reset of its own.
// Swept across the board's pace on its shortest list.
TEST_F(FlyTest, EveryObjectAfterATextGoesOnItsCount)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        int resets;
        std::vector<unsigned> waits;
        // Where the marks and dots land: the left edge of a place 5 wide, and how many there.
        std::vector<std::pair<double, size_t>> lands;
        size_t points = 0;  // dots of a barcode marked by points
    };
    auto group = [&](double x) { AddGroup(x); };
    auto barcode = [&](double x, bool points) { AddBarcode(x, points); };
    const Case cases[] = {
        {"one character, a square", [&] { AddChars({0}); Add(Square(-20, 0, 5)); }, 1, {0, 80000}, {{0, 8}}},
        {"three characters, a square", [&] { AddChars({0, 10, 20}); Add(Square(-20, 0, 5)); }, 1,
         {0, 40000, 80000, 160000}, {{20, 16}}},
        {"a second text", [&] { AddChars({0, 10}); AddChars({-30, -20}); }, 1, {0, 40000, 120000, 160000},
         {{10, 16}}},
        {"a barcode by its curves", [&] { AddChars({0, 10}); barcode(-20, false); }, 1, {0, 40000, 120000},
         {{10, 12}}},
        {"a barcode by points", [&] { AddChars({0, 10}); barcode(-20, true); }, 1, {0, 40000, 120000},
         {{10, 13}}, 5},
        {"a group", [&] { AddChars({0, 10}); group(-20); }, 1, {0, 40000, 120000}, {{10, 16}}},
        {"a text, a square, a group, a text",
         [&] {
             AddChars({20, 30});
             Add(Square(0, 0, 5));
             group(-20);
             AddChars({-40});
         },
         1, {0, 40000, 120000, 200000, 280000}, {{30, 24}}},
        {"a square first", [&] { Add(Square(20, 0, 5)); AddChars({0, 10}); }, 1, {0, 40000, 80000}, {{20, 12}}},
        {"a timer between",
         [&] {
             AddChars({0, 10});
             Add(std::make_unique<CEntTimer>(1.0));
             Add(Square(-20, 0, 5));
         },
         2, {0, 40000, 0}, {{10, 8}, {-20, 4}}},
    };
    dev->m_cfg.nFlyPerObject = 1;
    for (int chunk = 1; chunk <= 4; ++chunk)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", chunk " << chunk);
            EXPECT_EQ(RunPaced(c.build, chunk), 0);
            EXPECT_EQ(TraceOf(*sim, SIMTR_ENCODERRESET).size(), size_t(c.resets));
            EXPECT_EQ(EncoderWaits(), c.waits);
            EXPECT_EQ(TraceOf(*sim, SIMTR_POINT).size(), c.points);
            std::vector<std::pair<double, size_t>> lands = c.lands;
            for (auto& l : lands)
                l.second = 0;
            for (const SimTraceRec& m : TraceOf(*sim, {SIMTR_MARK, SIMTR_POINT})) {
                auto at = std::find_if(lands.begin(), lands.end(), [&](const auto& l) {
                    return m.m_dX >= l.first - 1e-9 && m.m_dX <= l.first + 5.0 + 1e-9;
                });
                if (at == lands.end())
                    lands.emplace_back(m.m_dX, 1);   // lands elsewhere
                else
                    ++at->second;
            }
            EXPECT_EQ(lands, c.lands);
            EXPECT_EQ(run->GetPartsMarked(), 1);
            if (HasFailure())
                return;
        }
}

// Whatever lies where on the part, in either direction of the line, every stroke and dot of
// each of two parts lands where it is drawn on the part: the items of a pass go in the order
// the line brings them, the head waits where the first of them begins, and the board's count
// only grows within a pass. Swept across the board's pace on its shortest list.
TEST_F(FlyTest, EveryItemIsMarkedWhereItLiesOnThePart)
{
    struct Case {
        const char* name;
        std::function<void()> build;
        std::vector<Sq> drawn;
    };
    auto text = [&](std::initializer_list<double> xs) { AddChars(xs); };
    auto barcode = [&](double x, bool points) { AddBarcode(x, points); };
    auto group = [&](double x) { AddGroup(x); };
    const Case cases[] = {
        {"a square beyond the first character", [&] { text({0, 10}); Add(Square(30, 0, 5)); },
         {{0, 0}, {10, 0}, {30, 0}}},
        {"a square under the middle character", [&] { text({0, 10, 20}); Add(Square(10, -10, 5)); },
         {{0, 0}, {10, 0}, {20, 0}, {10, -10}}},
        {"one character between two squares",
         [&] {
             Add(Square(-20, 0, 5));
             text({0});
             Add(Square(20, 0, 5));
         },
         {{-20, 0}, {0, 0}, {20, 0}}},
        {"two texts between each other", [&] { text({0, 20}); text({10, 30}); },
         {{0, 0}, {20, 0}, {10, 0}, {30, 0}}},
        {"a barcode by its curves", [&] { text({0, 10}); barcode(30, false); }, {{0, 0}, {10, 0}, {30, 0}}},
        {"a barcode by points", [&] { text({0, 10}); barcode(30, true); },
         {{0, 0}, {10, 0}, {30, 0, true}}},
        {"a group", [&] { text({0, 10}); group(30); }, {{0, 0}, {10, 0}, {30, 0}, {30, 10}}},
        {"a text arrayed 2 x 2",
         [&] {
             TestVarText* t = AddChars({0, 10});
             t->m_nArrayCntX = t->m_nArrayCntY = 2;
             t->m_dArrayDistX = 30;
             t->m_dArrayDistY = 20;
             t->UpdateBox(UPDATEBOX_TREE);
         },
         {{0, 0}, {10, 0}, {30, 0}, {40, 0}, {0, 20}, {10, 20}, {30, 20}, {40, 20}}},
        {"a timer between",
         [&] {
             text({0, 10});
             Add(std::make_unique<CEntTimer>(1.0));
             Add(Square(30, 0, 5));
             Add(Square(-30, 0, 5));
         },
         {{0, 0}, {10, 0}, {30, 0}, {-30, 0}}},
    };
    dev->m_cfg.nFlyPerObject = 1;
    run->m_nTotalCount = 2;
    for (int direction : {0, 1})
        for (int chunk = 1; chunk <= 4; ++chunk)
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", direction " << direction << ", chunk " << chunk);
                dev->m_cfg.nFlyDirection = direction;
                EXPECT_EQ(RunPaced(c.build, chunk), 0);
                const std::vector<std::vector<SimTraceRec>> parts = OnTheParts();
                ASSERT_EQ(parts.size(), 2u);
                for (const std::vector<SimTraceRec>& part : parts) {
                    std::vector<size_t> got(c.drawn.size(), 0);
                    for (const SimTraceRec& r : part) {
                        const int at = Landing(c.drawn, r);
                        EXPECT_GE(at, 0) << "lands at " << r.m_dX << ", " << r.m_dY;
                        if (at >= 0)
                            ++got[size_t(at)];
                    }
                    for (size_t i = 0; i < got.size(); ++i)
                        EXPECT_EQ(got[i], c.drawn[i].dots ? 5u : 4u) << "square at " << c.drawn[i].x;
                }
                // The head waits for each part where its first pass begins.
                for (const auto& [jump, first] : PartStarts()) {
                    EXPECT_NEAR(jump.x, first.x, 1e-9);
                    EXPECT_NEAR(jump.y, first.y, 1e-9);
                }
                // Within a pass the count only grows.
                unsigned last = 0;
                for (const SimTraceRec& r : TraceOf(*sim, {SIMTR_ENCODERRESET, SIMTR_ENCODERWAIT})) {
                    if (r.m_nKind == SIMTR_ENCODERWAIT)
                        EXPECT_GE(r.m_nA, last);
                    last = r.m_nKind == SIMTR_ENCODERWAIT ? r.m_nA : 0;
                }
                if (HasFailure())
                    return;
            }
}

// A stop in the middle of a pass, written ahead of the line: the parts marked whole count,
// and what was marked of every part lies where it is drawn.
TEST_F(FlyTest, StopMidPassLeavesWhatWasMarkedInPlace)
{
    dev->m_cfg.nFlyPerObject = 1;
    run->m_nContinuous = 1;
    const std::vector<Sq> drawn = {{0, 0}, {10, 0}, {20, 0}, {10, -10}};
    const auto build = [&] {
        AddChars({0, 10, 20});
        Add(Square(10, -10, 5));
    };
    for (int chunk = 1; chunk <= 2; ++chunk)
        for (size_t stopAt : {3u, 10u, 21u, 37u}) {
            SCOPED_TRACE(testing::Message() << "stop after " << stopAt << " strokes, chunk " << chunk);
            step = [&] {
                if (TraceOf(*sim, SIMTR_MARK).size() >= stopAt)
                    run->RequestStop();
            };
            EXPECT_EQ(RunPaced(build, chunk), ZEL_ERR_USERSTOPMARK);
            step = nullptr;
            int whole = 0;
            for (const std::vector<SimTraceRec>& part : OnTheParts()) {
                whole += part.size() == 16u;
                for (const SimTraceRec& r : part)
                    EXPECT_GE(Landing(drawn, r), 0) << "lands at " << r.m_dX << ", " << r.m_dY;
            }
            EXPECT_EQ(run->GetPartsMarked(), whole);
        }
}

// The field is checked where the items are marked: everything of a pass is marked where its
// first item (the one the line brings first) lies, so a part longer than the field fits when
// that place does, and is refused, naming the first text, when it does not.
TEST_F(FlyTest, FieldIsCheckedWhereThePassMarks)
{
    dev->m_cfg.nFlyPerObject = 1;
    AddChars({-70, -60});
    Add(Square(30, 0, 5));
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
    for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
        EXPECT_TRUE(r.m_dX >= 30.0 - 1e-9 && r.m_dX <= 35.0 + 1e-9) << r.m_dX;

    fennix->DestroyAllChild();
    AddChars({0, 10});
    Add(Square(60, 0, 5));
    fennix->UpdataBoundBox(0);
    sim->ClearTrace();
    EXPECT_EQ(RunOnce(), ZEL_ERR_INVALID_PARAM);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("(x 60.000 to 65.000"))) << ui.texts[0].toStdString();
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
}

// Every text of a part is checked against its export file, whether it starts a pass, joins
// one or starts a later one: a value already there stops the run with the message before any
// stroke of its part; the parts before it stand. Character by character, object by object
// and on the line by input alike.
TEST_F(FlyTest, EveryTextIsCheckedBeforeAnyStrokeOfItsPart)
{
    struct Case {
        const char* name;
        std::function<TestVarText*()> build;   // the text whose value is already marked
        size_t strokes;                        // of one part
    };
    const Case cases[] = {
        {"starting the pass", [&] { TestVarText* b = AddChars({20}); AddTwoChars(10); return b; }, 12},
        {"joining the pass", [&] { AddTwoChars(10); return AddChars({-20}); }, 12},
        {"in a later pass",
         [&] {
             AddTwoChars(10);
             Add(std::make_unique<CEntTimer>(1.0));
             return AddChars({-20});
         },
         12},
        {"after a long text", [&] { AddChars({-40, -30, -20, -10, 0, 10}); return AddChars({20}); }, 28},
    };
    struct Mode {
        const char* name;
        int encoder;
        int longText;
    };
    const Mode modes[] = {{"character by character", 1, 0}, {"object by object", 1, 1}, {"by input", 0, 0}};
    dev->m_cfg.nFlyPerObject = 1;
    run->m_nTotalCount = 2;
    // The board runs what it is sent as soon as its list is full.
    sim->SetListCapacity(16);
    for (const Mode& m : modes)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << m.name << ", " << c.name);
            dev->m_cfg.nEncoderFly = m.encoder;
            run->m_nLongText = m.longText;
            fennix->DestroyAllChild();
            TestVarText* b = c.build();
            fennix->UpdataBoundBox(0);
            b->sn->m_strCur = "5";
            b->marked = {"7"};   // the value it takes for the second part
            sim->ClearTrace();
            ui.texts.clear();
            owner.count = 0;
            run->m_nPartCount = 0;
            EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
            EXPECT_EQ(ui.texts, QStringList{QStringLiteral("7\nis already marked!")});
            // The first part whole, nothing of the second.
            EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), c.strokes);
            EXPECT_EQ(owner.count, 1);
        }
}

// A part begins where the first character's own first curve begins (a stroke the line's
// order would turn round), and the head sends the first pen's parameters unless the pen's
// second flag keeps them off the board.
TEST_F(FlyTest, PartStartsAtTheFirstCharactersOwnCurveWithItsPen)
{
    auto t = std::make_unique<TestVarText>();
    for (double x : {0.0, 10.0}) {
        const Pt2d stroke[2] = {Pt2d(x, 0), Pt2d(x + 5, 5)};
        (new CEntCurve2d(stroke, 2))->InsertToChildTail(t.get());
    }
    Add(std::move(t));
    dev->m_cfg.nFlyPerObject = 1;
    CMarkPen* pen = fennix->GetPenBox()->GetPen(0);
    pen->SetUseDefault(0);
    for (int second : {1, 0}) {
        SCOPED_TRACE(second);
        // A speed of its own each time, so the board shows when it is sent.
        pen->GetParam().m_dMarkSpeed = 1000.0 + second;
        pen->SetSecondFlag(second);
        sim->ClearTrace();
        EXPECT_EQ(RunOnce(), 0);
        const std::vector<SimTraceRec> head = TraceOf(*sim, {SIMTR_JUMP, SIMTR_MARKSPEED, SIMTR_FLYWAIT});
        ASSERT_FALSE(head.empty());
        EXPECT_EQ(head[0].m_nKind, SIMTR_JUMP);
        EXPECT_NEAR(head[0].m_dX, 10.0, 1e-9);
        EXPECT_NEAR(head[0].m_dY, 0.0, 1e-9);
        bool sent = false;
        for (size_t i = 0; i < head.size() && head[i].m_nKind != SIMTR_FLYWAIT; ++i)
            sent = sent || head[i].m_nKind == SIMTR_MARKSPEED;
        EXPECT_EQ(sent, second == 0);
        EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), 2u);
    }
}

TEST_F(FlyTest, LongTextSwitchMarksObjectByObject)
{
    AddTwoChars(10);
    dev->m_cfg.nFlyPerObject = 1;
    run->m_nLongText = 1;
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_TRUE(EncoderWaits().empty());
    EXPECT_TRUE(TraceOf(*sim, SIMTR_ENCODERRESET).empty());
    EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), 8u);
}

// The marking box sets the encoder's range (the board multiplies the count by 1, 10 or 100):
// whatever the range and the unit, the second character waits for its own distance on the
// line, to within one step of the range. A box too wide for the counter is refused with one
// message of its own.
TEST_F(FlyTest, EncoderWaitIsTheItemsDistanceInEveryRange)
{
    struct Case {
        std::vector<double> chars;   // left edges of the text's characters
        double scale;                // encoder distance per pulse
        double factor;               // of the range the box needs
        std::vector<double> waits;   // mm of line from the first character, right to left
    };
    const double issue = 100.0 / 21;   // 4.76
    const Case cases[] = {
        {{0, 40}, 1.0, 1, {0, 40}},           // box 45 wide: 4.5 million counts
        {{0, 40}, 0.5, 10, {0, 40}},          // 9 million
        {{0, 40}, 0.01, 100, {0, 40}},        // 450 million
        {{0, issue}, 0.01, 100, {0, issue}},  // the defaults
        {{-45, issue - 45, 45}, 1.0, 10, {0, 90 - issue, 90}},   // 95 wide
    };
    dev->m_cfg.nFlyPerObject = 1;
    for (int unit : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << ", scale " << c.scale << ", " << c.chars.size()
                                            << " characters");
            fennix->DestroyAllChild();
            auto t = std::make_unique<TestVarText>();
            for (double x : c.chars)
                Square(x, 0, 5).release()->InsertToChildTail(t.get());
            Add(std::move(t));
            dev->m_cfg.nEncoderUnit = unit;
            dev->m_cfg.dEncoderScale = c.scale;
            sim->ClearTrace();
            EXPECT_EQ(RunOnce(), 0);
            const std::vector<unsigned> waits = EncoderWaits();
            ASSERT_EQ(waits.size(), c.waits.size());
            for (size_t i = 0; i < waits.size(); ++i)
                EXPECT_NEAR(LineMm(waits[i]), c.waits[i], LineMm(c.factor)) << i;
        }

    fennix->DestroyAllChild();
    AddTwoChars(40);
    dev->m_cfg.dEncoderScale = 0.005;
    sim->ClearTrace();
    ui.texts.clear();
    EXPECT_EQ(RunOnce(), 200);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("too long")));
    EXPECT_TRUE(TraceOf(*sim, SIMTR_MARK).empty());
}

TEST_F(FlyTest, WholePartIsOneOrderedList)
{
    Add(Square(0, 0, 5));
    Add(Square(20, 0, 5));
    run->m_nTotalCount = 2;
    EXPECT_EQ(RunOnce(), 0);
    EXPECT_EQ(owner.count, 2);
    EXPECT_EQ(TraceOf(*sim, SIMTR_FLYWAIT).size(), 2u);
    // Right to left: the right square first.
    const std::vector<SimTraceRec> marks = TraceOf(*sim, SIMTR_MARK);
    ASSERT_EQ(marks.size(), 16u);
    EXPECT_GE(marks[0].m_dX, 20.0);
    EXPECT_LE(marks[7].m_dX, 5.0);
}

// Part by part on the line (continuous), the part clock starts with each part: a part's time
// leaves out the parts before it.
TEST_F(FlyTest, PartClockStartsWithEachPartOfAContinuousRun)
{
    Add(Square(0, 0, 5));
    dev->m_cfg.nPartByPart = 1;
    run->m_nContinuous = 1;
    std::vector<std::pair<qint64, qint64>> shown;   // part and total clock
    owner.partTime = [&] {
        shown.emplace_back(partClock.GetTotalMs(), totalClock.GetTotalMs());
        if (shown.size() == 1)
            QThread::msleep(30);   // the first part's time, as far as later parts are concerned
        if (owner.count >= 3)
            run->RequestStop();
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    ASSERT_GE(shown.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_LE(shown[i].first, shown[i].second - 30) << i;
}

// The running program's board brings a part to the trigger at the configured interval.
TEST_F(FlyTest, TriggerIntervalOfTheSettingsStartsEachPart)
{
    run.reset();
    CloseSimBoards(devs);
    ASSERT_TRUE(OpenSimBoards(workDir, 1, devs, "TRIGGERINTERVAL=100\n"));
    dev = devs[0].get();
    sim = dev->GetSimBoard();
    dev->m_cfg.nFly = 1;
    dev->m_cfg.nEncoderFly = 1;
    run = std::make_unique<CMarkRun>(&ui, &owner);
    run->m_pZelDev = dev;
    run->m_nPollPauseMs = 0;
    run->m_nTotalCount = 3;
    Add(Square(0, 0, 5));
    EXPECT_EQ(RunOnce(), 0);
    const std::vector<SimTraceRec> waits = TraceOf(*sim, SIMTR_FLYWAIT);
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_NEAR(waits[2].m_dTime + waits[2].m_dValue - (waits[1].m_dTime + waits[1].m_dValue), 100000.0, 1.0);
    EXPECT_EQ(owner.count, 3);
}

// Written ahead of the line: a stop after three parts written and two passed gives the third
// part's serial number back.
TEST_F(FlyTest, StopTakesBackPartsWrittenButNotPassed)
{
    TestVarText* t = AddText();
    t->sn->m_strCur = "0";
    sim->SetInput(0, 0);
    run->m_nContinuous = 1;
    int parts = 0;
    step = [&] {
        ++parts;
        if (parts == 1)
            sim->SetInput(0, 1);
        if (parts == 2)
            sim->SetInput(0, 0);
        if (parts == 3)
            run->RequestStop();
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
    EXPECT_EQ(sim->GetFlyWaitCount(), 2);
    EXPECT_EQ(t->sn->m_strCur, "2");
    EXPECT_EQ(owner.count, 2);
}

// ---------------------------------------------------------------- the start input, press by press

// Every run kind that waits for the start input, pressed twice (each press shorter than a part,
// or held on for 0.3 s of board time or long after the part): on its edge every press starts one
// part, on its level a press held on starts a part after another.
class StartPressTest : public ProdMarkTest
{
protected:
    enum Kind { BY_INPUT, BY_INPUT_OBJECTS, FLY_PART, FLY_OBJECT, FLY_CHARACTER, COUNTED_IN_LIST };
    struct KindRow { const char* name; Kind kind; };
    void SetKind(Kind kind)
    {
        ZelCfg& zc = dev->m_cfg;
        zc.nStartInBit = 0;
        zc.nFly = kind != COUNTED_IN_LIST;
        zc.nEncoderFly = kind == FLY_PART || kind == FLY_OBJECT || kind == FLY_CHARACTER;
        zc.nFlyPerObject = kind == BY_INPUT_OBJECTS || kind == FLY_OBJECT || kind == FLY_CHARACTER;
        zc.nInListWait = kind == COUNTED_IN_LIST;
        zc.dEncoderScale = 1.0;
        sim->SetEncoderSpeed(1e6);
        fennix->DestroyAllChild();
        if (kind == FLY_CHARACTER) {
            auto t = std::make_unique<TestVarText>();
            Square(0, 0, 5).release()->InsertToChildTail(t.get());
            Square(10, 0, 5).release()->InsertToChildTail(t.get());
            Add(std::move(t));
        } else {
            Add(Square(0, 0, 5));
            Add(Square(10, 0, 5));
        }
    }
    // The board's pace: 0 instant, else in real time at that rate.
    void SetRate(double r)
    {
        rate = r;
        sim->SetTimeRate(r);
    }
    static constexpr double REAL_TIME_RATE = 4.0;
    static constexpr double SLOW_RATE = 0.25;
    // The paces the sweeps of a press across a part run at. The checking build runs the host
    // several times slower than the board's real time allows a look to keep up with, so there
    // the sweeps run on the instant board only.
#ifdef TOLVEX_HOST_SLOWED
    static constexpr double SWEEP_PACES[] = {0.0};
#else
    static constexpr double SWEEP_PACES[] = {0.0, REAL_TIME_RATE};
#endif
    // Looks of one run after which it is stopped: in real time the host looks without pause.
    int LookLimit() const { return rate > 0.0 ? 1000000 : 20000; }
    // A look of the host: in real time the board has run on meanwhile, as a board does beside
    // its host, so that what it stands at is where its clock is.
    void CatchUp() const
    {
        if (rate > 0.0)
            sim->Step(1 << 16);
    }
    // Whether the board stood still at this look: at rate 0 its time unchanged since the last
    // look; in real time standing on its own clock (its time runs on while it waits, and stands
    // while a command it ran ahead takes its time).
    bool StoodStill(double& last) const
    {
        const double now = sim->GetSimTime();
        const bool still = rate > 0.0 ? sim->IsStanding() : now == last;
        last = now;
        return still;
    }
    // Parts of a continuous run given two presses of the start input, each once the line has
    // stood still for a while; the run is stopped once it stands still after the second.
    int PartsOfTwoPresses(bool longPress)
    {
        sim->SetInputs(0);
        sim->SetChunk(4);
        run->m_nContinuous = 1;
        run->m_nTotalCount = 100000;
        run->m_nPartCount = 0;
        owner.count = 0;
        int presses = 0, still = 0, pressedAt = -1;
        const int first = pumps;
        double lastTime = -1.0, pressTime = 0.0;
        QElapsedTimer held;
        step = [&] {
            CatchUp();
            const double now = sim->GetSimTime();
            still = StoodStill(lastTime) ? still + 1 : 0;
            if (pressedAt >= 0) {
                // In real time the host looks far more often, and an idle board's time stands: the
                // press is held for the wall clock's share of that time.
                const bool over = !longPress ? pumps > pressedAt
                                  : rate > 0.0 ? held.elapsed() >= 300.0 / rate
                                               : now >= pressTime + 300000.0 || pumps >= pressedAt + 200;
                if (over) {
                    sim->SetInput(0, 0);
                    pressedAt = -1;
                    still = 0;
                }
            } else if (still >= 8 && presses < 2) {
                sim->SetInput(0, 1);
                ++presses;
                pressedAt = pumps;
                pressTime = now;
                held.start();
                still = 0;
            } else if (still >= 8 || pumps - first > LookLimit()) {
                run->RequestStop();
            }
        };
        EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
        EXPECT_EQ(presses, 2);
        step = nullptr;
        return owner.count;
    }

    double rate = 0.0;
};

TEST_F(StartPressTest, OnItsEdgeEveryPressStartsOnePartOnItsLevelAHeldPressGoesOn)
{
    const KindRow kinds[] = {
        {"by input, whole part", BY_INPUT},
        {"by input, object by object", BY_INPUT_OBJECTS},
        {"encoder, whole part", FLY_PART},
        {"encoder, object by object", FLY_OBJECT},
        {"encoder, character by character", FLY_CHARACTER},
        {"counted, the input waited for in the list", COUNTED_IN_LIST},
    };
    for (const double pace : {0.0, REAL_TIME_RATE})
    for (const KindRow& k : kinds)
        for (const int level : {0, 1})
            for (const bool longPress : {false, true}) {
                SCOPED_TRACE(std::string(k.name) + (level ? ", on its level" : ", on its edge")
                             + (longPress ? ", held on" : ", a short press") + (pace > 0.0 ? ", in real time" : ""));
                SetRate(pace);
                SetKind(k.kind);
                dev->m_cfg.nFlyLevel = level;
                const int parts = PartsOfTwoPresses(longPress);
                // The list's own wait is for a press and its release, whatever the switch.
                if (!level || !longPress || k.kind == COUNTED_IN_LIST)
                    EXPECT_EQ(parts, 2);
                else
                    EXPECT_GT(parts, 2);
            }
}

// A press while a part is marked starts nothing, whatever the run waits with: the host for the
// input idle and then active, the list for a press and its release, the line's trigger on its
// edge. Nor does a bouncing start press start a part twice.
TEST_F(StartPressTest, APressOrABounceWhileAPartIsMarkedStartsNothing)
{
    const KindRow kinds[] = {
        {"by input, whole part", BY_INPUT},
        {"by input, object by object", BY_INPUT_OBJECTS},
        {"encoder, whole part", FLY_PART},
        {"encoder, object by object", FLY_OBJECT},
        {"encoder, character by character", FLY_CHARACTER},
        {"counted, the input waited for in the list", COUNTED_IN_LIST},
    };
    enum Press { HELD, SHORT, LAST_STROKE, BOUNCE };
    const struct
    {
        const char* name;
        Press press;
        int low;
    } presses[] = {
        {"low-active, pressed at the part's first mark and held", HELD, 1},
        {"high-active, pressed and let go while the part is marked", SHORT, 0},
        {"pressed and let go while the part's last stroke takes its time", LAST_STROKE, 0},
        {"the part's own press bouncing within one look", BOUNCE, 0},
    };
    for (const double pace : SWEEP_PACES)
    for (const KindRow& k : kinds)
        for (const auto& p : presses) {
            // At rate 0 a stroke takes no time of the host's; in real time the last one takes long
            // enough for a slow host to look while it is marked.
            if (p.press == LAST_STROKE && pace == 0.0)
                continue;
            SCOPED_TRACE(std::string(k.name) + ", " + p.name + (pace > 0.0 ? ", in real time" : ""));
            SetRate(p.press == LAST_STROKE ? SLOW_RATE : pace);
            // A host that did not look while the last stroke was marked tries again.
            constexpr int MISSED = 5;
            int stage = MISSED;
            for (int attempt = 0; attempt < 3 && stage == MISSED; ++attempt) {
                SetKind(k.kind);
                ZelCfg& zc = dev->m_cfg;
                zc.nFlyLevel = 0;
                zc.nStartInLow = p.low;
                const int active = p.low ? 0 : 1;
                sim->SetInputs(static_cast<unsigned short>(1 - active));
                sim->SetChunk(1);
                sim->ClearTrace();
                run->m_nContinuous = 1;
                run->m_nTotalCount = 100000;
                run->m_nPartCount = 0;
                // The part's press while the line stands still, let go at the next look; the second
                // at the part's first mark (or last); stopped once the line stands still again.
                stage = 0;
                int still = 0;
                const int first = pumps;
                double lastTime = -1.0;
                step = [&] {
                    CatchUp();
                    still = StoodStill(lastTime) ? still + 1 : 0;
                    const size_t marks = TraceOf(*sim, SIMTR_MARK).size();
                    const bool marking = p.press == LAST_STROKE ? marks == 8 && !sim->IsStanding() : marks > 0;
                    if (stage == 0 && still >= 8) {
                        sim->SetInput(0, active);
                        if (p.press == BOUNCE) {
                            sim->SetInput(0, 1 - active);
                            sim->SetInput(0, active);
                        }
                        stage = 1;
                    } else if (stage == 1) {
                        sim->SetInput(0, 1 - active);
                        stage = p.press == BOUNCE ? 4 : 2;
                        still = 0;
                    } else if (stage == 2 && p.press == LAST_STROKE && marks >= 8 && sim->IsStanding()) {
                        stage = MISSED;
                    } else if (stage == 2 && marking) {
                        sim->SetInput(0, active);
                        stage = p.press == HELD ? 4 : 3;
                    } else if (stage == 3) {
                        sim->SetInput(0, 1 - active);
                        stage = 4;
                    } else if ((stage == 4 || stage == MISSED) && still >= 8) {
                        run->RequestStop();
                    }
                    if (pumps - first > LookLimit())
                        run->RequestStop();
                };
                EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
                step = nullptr;
            }
            EXPECT_EQ(stage, 4);
            // Each part marks two squares.
            EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), 8u);
        }
}

// The second press of a run, one look long, at every look from the first part's first mark to
// a few looks into the wait after it, read from the board's trace: it starts the second part
// exactly when it comes once the part waits for it. The host waits for the input idle, then
// active, telling the operator "Waiting for IO input signal..." (a press while the program
// works, saving the part or ending its list, counts for nothing); the list waits once the part
// before has done its marks, for a press and its release (the next part's wait is on the board
// by then, also part by part; a press still held then counts); the line's trigger on its edge
// once the board stands at the next part's wait. Over the board's chunks, with and without the
// save after each part; and in real time, where a stroke the board has run takes its time still
// (the press then at moments of the part's time, denser towards its end): the list's waits and
// the line's count from when the board stands at them.
TEST_F(StartPressTest, ASecondPressStartsAPartExactlyWhenThePartWaitsForIt)
{
    enum From { STATUS, MARKS_DONE, LINE_WAITING };
    const struct
    {
        const char* name;
        Kind kind;
        bool partByPart;
        From from;
    } kinds[] = {
        {"by input, whole part", BY_INPUT, false, STATUS},
        {"by input, object by object", BY_INPUT_OBJECTS, false, STATUS},
        {"counted, the input waited for in the list", COUNTED_IN_LIST, false, MARKS_DONE},
        {"part by part, the input waited for in the list", COUNTED_IN_LIST, true, MARKS_DONE},
        {"encoder, whole part", FLY_PART, false, LINE_WAITING},
        {"encoder, object by object", FLY_OBJECT, false, LINE_WAITING},
        {"encoder, character by character", FLY_CHARACTER, false, LINE_WAITING},
        {"encoder, whole part, part by part", FLY_PART, true, LINE_WAITING},
    };
    const QString waiting = QStringLiteral("Waiting for IO input signal...");
    const QString job = workDir.filePath("job.tlx");
    // What a run with the second press at look `at` (in real time: at the board's time `at` µs)
    // from the first mark saw (at < 0: none).
    struct Seen
    {
        int parts = 0;
        double pressTime = -1.0, releaseTime = -1.0, marksDone = -1.0, waitingFrom = -1.0;
        bool statusWaiting = false;   // at the press and the look before
        bool pressStanding = false;   // the part's marks done, the board stood at the press
        bool releaseStanding = false; // ... at the release
        bool pressBetween = false;    // in real time the board began to stand while the press was set
        bool releaseBetween = false;  // ... while the release was set
        int waitLook = -1;            // the first look at which the line stood waiting
    };
    const auto runPressed = [&](double at, long long partLaser) {
        Seen seen;
        sim->SetInputs(0);
        sim->ClearTrace();
        run->m_nContinuous = 1;
        run->m_nTotalCount = 100000;
        run->m_nPartCount = 0;
        const long long laserBase = sim->GetLaserCmdsRun();
        int stage = 0, still = 0, look = -1, calls = 0;
        double lastTime = -1.0, firstMark = 0.0;
        QElapsedTimer sinceFirstMark;
        QString lastStatus;
        step = [&] {
            ++calls;
            CatchUp();
            // Times from the start of the part's first mark: the jump to it depends on where
            // the run before left the head.
            // (Read once: in real time the board runs on between two reads.)
            const bool marked = look >= 0 || !TraceOf(*sim, SIMTR_MARK).empty();
            if (look < 0 && marked) {
                firstMark = TraceOf(*sim, SIMTR_MARK).front().m_dTime;
                sinceFirstMark.start();
            }
            // In real time the wall clock's, on the board's scale: an idle board's time stands.
            const double now = rate > 0.0 ? (look < 0 ? 0.0 : sinceFirstMark.nsecsElapsed() / 1000.0 * rate)
                                          : sim->GetSimTime() - firstMark;
            still = StoodStill(lastTime) ? still + 1 : 0;
            if (marked)
                ++look;
            const bool done = partLaser > 0 && sim->GetLaserCmdsRun() - laserBase >= partLaser;
            if (seen.marksDone < 0 && done)
                seen.marksDone = now;
            const bool standing = done && (rate > 0.0 ? sim->IsStanding() : still > 0);
            // In real time the board goes on between this look and the input set after it.
            const auto standingNow = [&] {
                return partLaser > 0 && sim->GetLaserCmdsRun() - laserBase >= partLaser && sim->IsStanding();
            };
            // Commands that take no time pass in a few looks; the line waits when it stands.
            if (seen.waitLook < 0 && seen.marksDone >= 0 && still == 8) {
                seen.waitLook = look - 8;
                seen.waitingFrom = now;
            }
            if (stage == 0 && still >= 8) {
                sim->SetInput(0, 1);
                stage = 1;
            } else if (stage == 1) {
                sim->SetInput(0, 0);
                stage = at < 0 ? 4 : 2;
                still = 0;
            } else if (stage == 2 && look >= 0 && (rate > 0.0 ? now >= at : look >= at)) {
                seen.pressTime = now;
                seen.statusWaiting = ui.status == waiting && lastStatus == waiting;
                seen.pressStanding = standing;
                sim->SetInput(0, 1);
                seen.pressBetween = rate > 0.0 && !standing && standingNow();
                stage = 3;
            } else if (stage == 3) {
                seen.releaseTime = now;
                seen.releaseStanding = standing;
                sim->SetInput(0, 0);
                seen.releaseBetween = rate > 0.0 && !standing && standingNow();
                stage = 4;
                still = 0;
            } else if (stage == 4 && still >= 12) {
                run->RequestStop();
            }
            if (calls > LookLimit())
                run->RequestStop();
            lastStatus = ui.status;
        };
        EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
        step = nullptr;
        EXPECT_EQ(stage, 4);
        seen.parts = int(TraceOf(*sim, SIMTR_MARK).size() / 8);
        return std::make_pair(seen, sim->GetLaserCmdsRun() - laserBase);
    };
    for (const auto& k : kinds)
        for (const double pace : SWEEP_PACES) {
            // In real time, object by object waits as its whole part does: the time goes to the others.
            if (pace > 0.0 && (k.kind == BY_INPUT_OBJECTS || k.kind == FLY_OBJECT))
                continue;
            // The sweeps of a kind reach moments of both outcomes.
            std::set<bool> outcomes;
            for (int chunk = 1; chunk <= (pace > 0.0 ? 1 : 4); ++chunk)
                for (const bool save : {false, true}) {
                    // In real time the save is the host's work: the board's waits go on meanwhile.
                    if (pace > 0.0 && save && k.from != STATUS)
                        continue;
                    const std::string where = std::string(k.name) + ", chunk " + std::to_string(chunk)
                                              + (save ? ", saved after each part" : "")
                                              + (pace > 0.0 ? ", in real time" : "");
                    SCOPED_TRACE(where);
                    SetRate(pace);
                    SetKind(k.kind);
                    ZelCfg& zc = dev->m_cfg;
                    zc.nFlyLevel = 0;
                    zc.nStartInLow = 0;
                    zc.nPartByPart = k.partByPart;
                    zc.nSaveEachPart = save;
                    gf_SetCurFileName(save ? job : QString());
                    sim->SetChunk(chunk);
                    // The part alone, then again to learn when its marks are done and the line waits.
                    const long long partLaser = runPressed(-1, 0).second;
                    ASSERT_GT(partLaser, 0);
                    const Seen alone = runPressed(-1, partLaser).first;
                    ASSERT_EQ(alone.parts, 1);
                    ASSERT_GE(alone.waitingFrom, 0.0);
                    // In real time a loaded host may look once while the whole part is marked: its
                    // looks then count from before the first mark, and only the moment is used.
                    if (pace == 0.0)
                        ASSERT_GE(alone.waitLook, 0);
                    // Every look; in real time moments of the part's time, denser around its end.
                    std::vector<double> moments;
                    if (pace > 0.0)
                        for (const double share : {0.5, 0.9, 0.97, 1.05, 1.3})
                            moments.push_back(share * alone.waitingFrom);
                    else
                        for (int at = 0; at <= alone.waitLook + 3; ++at)
                            moments.push_back(at);
                    for (const double at : moments) {
                        // A press set just as the board began to stand may go either way: the
                        // moment is pressed again until the board stood or went on through it.
                        Seen seen = runPressed(at, partLaser).first;
                        const auto between = [&] {
                            return k.from == MARKS_DONE ? seen.releaseBetween
                                                        : k.from == LINE_WAITING && seen.pressBetween;
                        };
                        for (int again = 0; again < 8 && between(); ++again)
                            seen = runPressed(at, partLaser).first;
                        if (between())
                            continue;
                        bool starts = false;
                        if (k.from == STATUS)
                            starts = seen.statusWaiting;
                        else if (pace > 0.0)
                            starts = k.from == MARKS_DONE ? seen.releaseStanding : seen.pressStanding;
                        else   // a nanosecond for the rounding of times after real-time runs
                            starts = k.from == MARKS_DONE ? seen.releaseTime >= alone.marksDone - 1e-3
                                                          : seen.pressTime >= alone.waitingFrom - 1e-3;
                        outcomes.insert(starts);
                        EXPECT_EQ(seen.parts, starts ? 2 : 1)
                            << "pressed at " << at << (pace > 0.0 ? " µs" : " looks") << " from the first mark ("
                            << seen.pressTime << " µs), the line waiting from look " << alone.waitLook << " ("
                            << alone.waitingFrom << " µs)" << (seen.statusWaiting ? ", the status waiting" : "");
                        if (HasFailure())
                            return;
                    }
                }
            // In real time a slow host may come late to every moment: each press is still checked.
            if (pace == 0.0)
                EXPECT_EQ(outcomes.size(), 2u) << k.name;
        }
    gf_SetCurFileName(QString());
}

// On the board running at the wall clock's pace (the program's default) and slower, a counted
// run whose list waits for a press and its release: a press and its release while the part
// before is marked, or while the laser's end delay passes after it, come before the board is
// at the wait and start nothing. The board stands at the next part's wait a while before the run
// is stopped.
TEST_F(StartPressTest, AtTheWallClocksPaceAPressBeforeTheBoardWaitsStartsNothing)
{
    const struct
    {
        const char* name;
        int endUs;
        double pressMs, releaseMs;   // board time from the start of the stroke
    } cases[] = {
        {"pressed 20 ms into the 90 ms stroke, let go 30 ms later", 0, 20.0, 50.0},
        {"pressed 100 ms into a 400 ms end delay, let go 100 ms later", 400000, 190.0, 290.0},
    };
    SetKind(COUNTED_IN_LIST);
    fennix->DestroyAllChild();
    const Pt2d line[2] = {Pt2d(-45, 0), Pt2d(45, 0)};
    Add(std::make_unique<CEntCurve2d>(line, 2));
    fennix->GetPenBox()->GetPen(0)->SetUseDefault(0);
    MarkParam& pen = fennix->GetPenBox()->GetPen(0)->GetParam();
    pen.m_dMarkSpeed = 1000.0;
    pen.m_nLaserOnTC = pen.m_nLaserOffTC = 0;
    sim->SetChunk(1);
    for (const double rate : {1.0, 0.5})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", rate " + std::to_string(rate));
            pen.m_nEndTC = c.endUs;
            sim->SetTimeRate(rate);
            const double stroke = 90.0 / rate, reached = (90.0 + c.endUs / 1000.0) / rate;
            // A slow machine may miss the moments: tried again then.
            bool timed = false;
            for (int attempt = 0; attempt < 3 && !timed; ++attempt) {
                sim->SetInputs(0);
                sim->ClearTrace();
                run->m_nContinuous = 1;
                run->m_nTotalCount = 100000;
                run->m_nPartCount = 0;
                QElapsedTimer wall;
                wall.start();
                int stage = 0;
                double at = 0.0, pressed = -1.0, released = -1.0;
                step = [&] {
                    const double now = wall.nsecsElapsed() / 1e6;
                    // The first part's press once its wait is on the board, then the second.
                    if (stage == 0 && now >= 50.0) {
                        sim->SetInput(0, 1);
                        at = now;
                        stage = 1;
                    } else if (stage == 1 && now >= at + 10.0) {
                        sim->SetInput(0, 0);
                        stage = 2;
                    } else if (stage == 2 && !TraceOf(*sim, SIMTR_MARK).empty()) {
                        at = now;
                        stage = 3;
                    } else if (stage == 3 && now >= at + c.pressMs / rate) {
                        sim->SetInput(0, 1);
                        pressed = now - at;
                        stage = 4;
                    } else if (stage == 4 && now >= at + c.releaseMs / rate) {
                        sim->SetInput(0, 0);
                        released = now - at;
                        stage = 5;
                    } else if (stage == 5 && now >= at + reached + 100.0 / rate) {
                        run->RequestStop();
                    }
                    if (now > 20000.0)
                        run->RequestStop();
                };
                EXPECT_EQ(RunOnce(), ZEL_ERR_USERSTOPMARK);
                step = nullptr;
                ASSERT_EQ(stage, 5);
                timed = released < reached - 5.0 / rate && (c.endUs == 0 || pressed > stroke + 5.0 / rate);
                if (timed)
                    EXPECT_EQ(TraceOf(*sim, SIMTR_MARK).size(), 1u)
                        << "pressed at " << pressed << " ms, let go at " << released << " ms of the stroke";
            }
            EXPECT_TRUE(timed);
        }
    sim->SetTimeRate(0.0);
}

// ---------------------------------------------------------------- runs that do not end normally

// The four kinds of mark run, each set up to mark one part of the same document.
class RunEndTest : public ProdMarkTest
{
protected:
    enum Kind { NORMAL, COUNTED, BY_INPUT, FLY };
    static constexpr Kind KINDS[] = {NORMAL, COUNTED, BY_INPUT, FLY};
    static const char* KindName(Kind kind)
    {
        const char* names[] = {"normal", "counted", "by input", "fly"};
        return names[kind];
    }
    void SetKind(Kind kind)
    {
        ZelCfg& zc = dev->m_cfg;
        zc.nFly = kind == BY_INPUT || kind == FLY;
        zc.nEncoderFly = kind == FLY;
        zc.dEncoderScale = 1.0;
        // A counted run ends by itself only with one part per start.
        zc.nOnePartPerStart = kind == COUNTED;
        run->m_nContinuous = kind == COUNTED;
        // The line moves and the part's trigger is held there, every part starts on it.
        zc.nFlyLevel = 1;
        sim->SetEncoderSpeed(1e6);
        sim->SetInput(0, 1);
    }
    // One run from part 0 of 1: the marks it made.
    std::vector<std::pair<double, double>> MarkJob(int expected)
    {
        sim->ClearTrace();
        run->m_nPartCount = 0;
        owner.count = 0;
        EXPECT_EQ(RunOnce(), expected);
        std::vector<std::pair<double, double>> out;
        for (const SimTraceRec& r : TraceOf(*sim, SIMTR_MARK))
            out.emplace_back(r.m_dX, r.m_dY);
        return out;
    }
};

// Three runs refused (or failing, or stopped) after the first square was written, then a good
// one: the failed runs mark nothing, leave the board empty and idle, and the good run marks its
// own job once.
TEST_F(RunEndTest, FailedRunLeavesNothingForTheNext)
{
    Add(Square(0, 0, 5));
    Add(Square(20, 0, 5));
    for (Kind kind : KINDS) {
        SetKind(kind);
        const std::vector<std::pair<double, double>> job = MarkJob(0);
        ASSERT_FALSE(job.empty()) << KindName(kind);
        // The second call fails: the first square, or the fly runs' whole part, is written.
        const char* op = kind == NORMAL || kind == COUNTED ? "MarkEntArray" : "listFlyEnable";
        for (int code : {ZEL_ERR_INVALID_PARAM, ZEL_ERR_WRITELISTFAIL2, ZEL_ERR_USERSTOPMARK}) {
            SCOPED_TRACE(testing::Message() << KindName(kind) << ", code " << code);
            for (int i = 0; i < 3; ++i) {
                sim->InjectFault(op, 2, code);
                EXPECT_TRUE(MarkJob(code).empty());
                EXPECT_EQ(sim->GetPendingCount(), 0);
                EXPECT_FALSE(sim->IsRunning());
            }
            EXPECT_EQ(MarkJob(0), job);
        }
    }
}

// An object beyond the field stops the run before anything reaches the board; the message
// names the object, where it lies and the field.
TEST_F(RunEndTest, ObjectOutsideTheFieldIsNamedAndNothingIsSent)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        QStringList says;   // empty: the run marks
        bool fly;           // also for fly runs
    };
    const Case cases[] = {
        {"named", [&] { Add(Square(45, 0, 10))->SetName(QStringLiteral("Logo")); },
         {"\"Logo\" (x 45.000 to 55.000, y 0.000 to 10.000 mm)", "field of 100.000 x 100.000 mm"}, true},
        {"array copy beyond the edge",
         [&] {
             auto sq = Square(30, 0, 5);
             sq->m_nArrayCntX = 3;
             sq->m_dArrayDistX = 10.0;
             Add(std::move(sq));
         },
         {"Curve (x 30.000 to 55.000"}, true},
        {"field offset",
         [&] {
             dev->m_cfg.dFieldOffsetX = 20.0;
             Add(Square(25, 0, 10));
         },
         {"Curve (x 25.000 to 35.000", "(x -70.000 to 30.000, y -50.000 to 50.000)"}, true},
        {"end position",
         [&] {
             dev->m_cfg.nEndJumpMode = 6;
             dev->m_cfg.dEndX = 80.0;
         },
         {"The end position (x 80.000, y 0.000 mm)"}, true},
        {"at the edge", [&] { Add(Square(40, -50, 10)); }, {}, true},
        // Fly runs jump to the first curve whatever its pen.
        {"pen that does not mark",
         [&] {
             fennix->GetPenBox()->GetPen(3)->SetMark(0);
             Add(Square(60, 0, 5))->SetPen(3);
         },
         {}, false},
    };
    for (Kind kind : KINDS) {
        for (const Case& c : cases) {
            if (kind == FLY && !c.fly)
                continue;
            SCOPED_TRACE(testing::Message() << KindName(kind) << ", " << c.name);
            fennix->DestroyAllChild();
            gf_InitZelCfg(dev->m_cfg);
            dev->m_cfg.nBusyOutBit = 0;
            SetKind(kind);
            Add(Square(0, 0, 5));
            c.setup();
            ui.texts.clear();
            const bool refused = !c.says.isEmpty();
            const std::vector<std::pair<double, double>> marks = MarkJob(refused ? ZEL_ERR_INVALID_PARAM : 0);
            if (!refused) {
                EXPECT_TRUE(ui.texts.isEmpty()) << ui.texts.join('|').toStdString();
                EXPECT_FALSE(marks.empty());
                continue;
            }
            ASSERT_EQ(ui.texts.size(), 1);
            for (const QString& s : c.says)
                EXPECT_TRUE(ui.texts[0].contains(s)) << ui.texts[0].toStdString();
            EXPECT_TRUE(sim->GetTrace().empty());
            EXPECT_EQ(sim->GetPendingCount(), 0);
            EXPECT_EQ(owner.count, 0);
        }
    }
}

// The board lost in a counted run: the operator reads that it was lost and how many parts the
// run marked, not a bare code.
TEST_F(RunEndTest, BoardLostInACountedRunSaysSoAndCountsTheParts)
{
    Add(Square(0, 0, 5));
    SetKind(COUNTED);
    dev->m_cfg.nOnePartPerStart = 0;
    run->m_nPartCount = 5;
    owner.count = 5;
    step = [&] {
        if (owner.count == 7)
            sim->Unplug();
    };
    EXPECT_EQ(RunOnce(), ZEL_ERR_INVALID_HAN);
    EXPECT_EQ(run->GetPartsMarked(), 2);
    ASSERT_EQ(ui.texts.size(), 1);
    EXPECT_TRUE(ui.texts[0].contains(QStringLiteral("board was lost"))) << ui.texts[0].toStdString();
    EXPECT_TRUE(ui.texts[0].endsWith(QStringLiteral("Parts marked in this run: 2.")))
        << ui.texts[0].toStdString();
    sim->Replug();
}

}
