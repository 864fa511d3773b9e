#include "tests/platform/fennix/ModelTestUtil.h"

#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>

namespace {

// Everything undo must bring back: the tree (order, nesting, identity), pick and lock lists
// with the marks, and every box.
struct DocState
{
    struct Node
    {
        CEntity* e;
        int depth;
        Box2d box, arrayBox;
        int state;
        int pen;
    };
    std::vector<Node> nodes;
    std::vector<CEntity*> pick, lock;
    Box2d rootBox, pickBox;
};

void Walk(CEntity* p, int depth, DocState& s)
{
    for (CEntity* c = p->GetChildHead(); c; c = c->GetNext()) {
        s.nodes.push_back({c, depth, c->GetBox(), c->GetArrayBox(), c->GetState(), c->GetPen()});
        Walk(c, depth + 1, s);
    }
}

DocState Capture(CFennix& doc)
{
    DocState s;
    Walk(&doc, 0, s);
    s.pick = doc.GetPickList();
    s.lock = doc.GetLockList();
    s.rootBox = doc.GetBox();
    s.pickBox = doc.GetPickBox();
    return s;
}

void ExpectSame(const DocState& a, const DocState& b)
{
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.nodes[i].e, b.nodes[i].e);
        EXPECT_EQ(a.nodes[i].depth, b.nodes[i].depth);
        EXPECT_TRUE(SameBox(a.nodes[i].box, b.nodes[i].box));
        EXPECT_TRUE(SameBox(a.nodes[i].arrayBox, b.nodes[i].arrayBox));
        EXPECT_EQ(a.nodes[i].state, b.nodes[i].state);
        EXPECT_EQ(a.nodes[i].pen, b.nodes[i].pen);
    }
    EXPECT_EQ(a.pick, b.pick);
    EXPECT_EQ(a.lock, b.lock);
    EXPECT_TRUE(SameBox(a.rootBox, b.rootBox));
    EXPECT_TRUE(SameBox(a.pickBox, b.pickBox));
}

class UndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        undo.ModifyMaxUndoTimes(20);
        undo.ModifyMaxRedoTimes(20);
        // Document: A, B, G{D}, C, with A and B picked.
        a = MakeRect(0, 0, 1, 1, 1);
        b = MakeRect(2, 0, 3, 1, 2);
        g = new CEntGroup("G");
        d = MakeRect(4, 0, 5, 1, 3);
        c = MakeRect(6, 0, 7, 1, 4);
        doc.BeginUndo("build");
        a->UD_AddToChildTail(&doc);
        b->UD_AddToChildTail(&doc);
        g->UD_AddToChildTail(&doc);
        d->UD_AddToChildTail(g);
        c->UD_AddToChildTail(&doc);
        doc.EndUndo();
        undo.Destory();
        undo.SetModifyFlag(2);
        doc.BeginPick();
        doc.PickEntity(a, 1);
        doc.PickEntity(b, 1);
        doc.EndPick();
        wnd.msgs.clear();
    }

public:
    CFennix doc;
    CUndoMgr undo{&doc};
    CRecordingWnd wnd;
    CEntity *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    CEntGroup* g = nullptr;
};

} // namespace

TEST_F(UndoTest, EveryOperationRoundTripsTreePickAndBoxes)
{
    struct Case
    {
        const char* name;
        std::function<int(UndoTest&)> op;
    };
    const std::vector<Case> cases = {
        {"AddToChildTail root", [](UndoTest& t) { return MakeRect(9, 9, 10, 12)->UD_AddToChildTail(&t.doc); }},
        {"AddToChildHead group", [](UndoTest& t) { return MakeRect(-5, -5, -4, -4)->UD_AddToChildHead(t.g); }},
        {"AddAfter", [](UndoTest& t) { return MakeRect(0, 5, 1, 6)->UD_AddAfter(t.b); }},
        {"AddBefore", [](UndoTest& t) { return MakeRect(0, 5, 1, 6)->UD_AddBefore(t.a); }},
        {"Delete picked", [](UndoTest& t) { return t.b->UD_Delete(); }},
        {"Delete child", [](UndoTest& t) { return t.d->UD_Delete(); }},
        {"Replace picked", [](UndoTest& t) {
             CEntity* cp = t.a->GetTreeCopy();
             CMatrix2d m;
             m.Move(0, 20);
             cp->Transform(m, TRANS_MOVE);
             return t.a->UD_Replace(cp);
         }},
        {"Modify tree", [](UndoTest& t) {
             if (!t.g->UD_Modify(1))
                 return 0;
             CMatrix2d m;
             m.Scale(0, 0, 3, 3);
             t.g->SetPen(9);
             return t.g->Transform(m, TRANS_SCALE);
         }},
        {"MoveToAfter", [](UndoTest& t) { return t.a->UD_MoveToAfter(t.c); }},
        {"MoveToBefore", [](UndoTest& t) { return t.c->UD_MoveToBefore(t.a); }},
        {"MoveToChildTail group", [](UndoTest& t) { return t.b->UD_MoveToChildTail(t.g); }},
        {"MoveToChildHead root", [](UndoTest& t) { return t.d->UD_MoveToChildHead(&t.doc); }},
        {"Remove and re-add", [](UndoTest& t) { return t.c->UD_Remove() && t.c->UD_AddAfter(t.a); }},
        {"several", [](UndoTest& t) {
             return t.b->UD_Delete() && t.c->UD_MoveToChildTail(t.g) &&
                    MakeLine(Pt2d(0, 0), Pt2d(30, 30))->UD_AddAfter(t.a) && t.a->UD_Modify(0);
         }},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        doc.DestoryAll();
        SetUp();   // a fresh document per case
        const DocState before = Capture(doc);
        ASSERT_TRUE(doc.BeginUndo(cs.name));
        ASSERT_TRUE(cs.op(*this));
        ASSERT_TRUE(doc.EndUndo());
        const DocState after = Capture(doc);
        EXPECT_EQ(undo.GetLastUndoName(), cs.name);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(undo.Undo(1), 1);
            ExpectSame(Capture(doc), before);
            ASSERT_EQ(undo.Redo(1), 1);
            ExpectSame(Capture(doc), after);
        }
    }
}

TEST_F(UndoTest, ModifyRestoresTheSameObjectInPlace)
{
    doc.BeginUndo("Modify");
    ASSERT_TRUE(a->UD_Modify(0));
    a->SetName("renamed");
    a->SetPen(42);
    doc.EndUndo();
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(doc.GetChildHead(), a) << "undo must not swap the object";
    EXPECT_EQ(a->GetName(), "");
    EXPECT_EQ(a->GetPen(), 1);
    EXPECT_TRUE(a->IsPicked());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(a->GetName(), "renamed");
    EXPECT_EQ(a->GetPen(), 42);
}

TEST_F(UndoTest, StepsThatChangeNothingAreNotRecorded)
{
    EXPECT_EQ(doc.BeginUndo("empty"), 1);
    EXPECT_EQ(doc.EndUndo(), 0);
    EXPECT_FALSE(undo.CanUndo());

    doc.BeginUndo("same name");
    a->UD_Modify(0);
    a->SetName(a->GetName());
    EXPECT_EQ(doc.EndUndo(), 0);
    EXPECT_FALSE(undo.CanUndo());

    doc.BeginUndo("move nowhere");
    EXPECT_EQ(b->UD_MoveToAfter(a), 1);
    EXPECT_EQ(a->UD_MoveToBefore(b), 1);
    EXPECT_EQ(c->UD_MoveToChildTail(&doc), 1);
    EXPECT_EQ(doc.EndUndo(), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(doc.GetModifyFlag(), 0);
}

TEST_F(UndoTest, OperationsOutsideAStepOrWithBadArgumentsChangeNothing)
{
    std::unique_ptr<CEntity> loose(MakeRect(0, 0, 1, 1));
    const DocState before = Capture(doc);
    EXPECT_EQ(loose->UD_AddToChildTail(&doc), 0);
    EXPECT_EQ(a->UD_Delete(), 0);
    EXPECT_EQ(a->UD_Modify(0), 0);
    EXPECT_EQ(a->UD_MoveToAfter(c), 0);
    doc.BeginUndo("bad");
    EXPECT_EQ(a->UD_AddToChildTail(&doc), 0) << "already linked";
    EXPECT_EQ(g->UD_MoveToChildTail(d), 0) << "into its own child";
    EXPECT_EQ(a->UD_Replace(a), 0);
    EXPECT_EQ(a->UD_Replace(b), 0) << "the new entity is linked";
    EXPECT_EQ(loose->UD_Delete(), 0) << "not in the document";
    EXPECT_EQ(loose->UD_AddAfter(loose.get()), 0);
    EXPECT_EQ(doc.EndUndo(), 0);
    ExpectSame(Capture(doc), before);
}

TEST_F(UndoTest, NotificationOrderForAddReplaceAndUndo)
{
    CEntity* n = MakeRect(0, 3, 1, 4);
    doc.ResetPickParam();
    doc.BeginUndo("Paste");
    doc.BeginPick();
    doc.PickEntity(n, 1);
    n->UD_AddToChildTail(&doc);
    doc.EndUndo();
    doc.EndPick();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_ADDED, quintptr(n), 0},
                                              {WM_ENT_PICKCHANGED, 0, 0}}));
    EXPECT_EQ(doc.GetPickHead(), n);
    EXPECT_TRUE(n->IsPicked());

    wnd.msgs.clear();
    CEntity* cp = n->GetTreeCopy();
    doc.BeginUndo("Modify");
    n->UD_Replace(cp);
    doc.EndUndo();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_REPLACED, quintptr(n), quintptr(cp)}}));
    EXPECT_EQ(doc.GetPickHead(), cp) << "the pick goes over to the new entity";
    EXPECT_FALSE(n->IsPicked());

    wnd.msgs.clear();
    doc.BeginUndo("Delete");
    b->UD_Delete();
    doc.EndUndo();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_REMOVED, quintptr(b), 0}}));

    wnd.msgs.clear();
    undo.Undo();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_LISTRESET, 0, 0}, {WM_ENT_PICKCHANGED, 0, 0}}));
    wnd.msgs.clear();
    undo.Redo();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_LISTRESET, 0, 0}, {WM_ENT_PICKCHANGED, 0, 0}}));
}

TEST_F(UndoTest, DeleteOfAPickedEntityNotifiesThePickChangeAtTheEnd)
{
    doc.BeginUndo("Delete");
    a->UD_Delete();
    doc.EndUndo();
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_REMOVED, quintptr(a), 0},
                                              {WM_ENT_PICKCHANGED, 0, 0}}));
    EXPECT_EQ(doc.GetPickList(), (std::vector<CEntity*>{b}));
}

TEST_F(UndoTest, DepthLimitsNamesAndRedoDrop)
{
    undo.ModifyMaxUndoTimes(2);
    undo.ModifyMaxRedoTimes(1);
    for (const char* name : {"one", "two", "three"}) {
        doc.BeginUndo(name);
        MakeRect(0, 0, 1, 1)->UD_AddToChildTail(&doc);
        doc.EndUndo();
    }
    EXPECT_EQ(undo.GetCurrUndoTimes(), 2);
    EXPECT_EQ(undo.GetLastUndoName(), "three");
    EXPECT_EQ(undo.Undo(5), 2);
    EXPECT_EQ(undo.GetCurrRedoTimes(), 1) << "redo depth 1 keeps only the last undone step";
    EXPECT_EQ(undo.GetLastRedoName(), "two");
    EXPECT_EQ(doc.GetChildCnt(), 5);
    EXPECT_TRUE(undo.CanRedo());
    doc.BeginUndo("four");
    c->UD_Delete();
    doc.EndUndo();
    EXPECT_FALSE(undo.CanRedo()) << "a new step drops the redo history";
    EXPECT_EQ(undo.GetLastUndoName(), "four");
}

TEST_F(UndoTest, CleanPointFollowsUndoAndRedo)
{
    doc.BeginUndo("one");
    a->UD_Delete();
    doc.EndUndo();
    undo.SetModifyFlag(2);
    EXPECT_EQ(doc.GetModifyFlag(), 0);
    doc.BeginUndo("two");
    b->UD_Delete();
    doc.EndUndo();
    EXPECT_EQ(doc.GetModifyFlag(), 1);
    undo.Undo();
    EXPECT_EQ(doc.GetModifyFlag(), 0);
    undo.Undo();
    EXPECT_EQ(doc.GetModifyFlag(), 1);
    undo.Redo();
    EXPECT_EQ(doc.GetModifyFlag(), 0);

    // The clean point dropped off the bottom of the history stays unreachable.
    undo.ModifyMaxUndoTimes(1);
    undo.Redo();
    undo.SetModifyFlag(2);
    doc.BeginUndo("three");
    c->UD_Delete();
    doc.EndUndo();
    undo.ModifyMaxUndoTimes(1);
    undo.Undo();
    EXPECT_EQ(doc.GetModifyFlag(), 0);
    undo.Redo();
    doc.BeginUndo("four");
    g->UD_Delete();
    doc.EndUndo();
    undo.Undo();
    EXPECT_EQ(doc.GetModifyFlag(), 1);
}

namespace {
struct CbLog
{
    int undoRedo = 0;
    int freed = 0;
};
void Callback(int code, int n, void*& data)
{
    auto* log = static_cast<CbLog*>(data);
    EXPECT_EQ(n, 7);
    if (code == 1)
        ++log->undoRedo;
    else if (code == 2)
        ++log->freed;
}
} // namespace

TEST_F(UndoTest, OutsideRecordsGetOneAtUndoRedoAndTwoOnceToFree)
{
    CbLog alone;
    doc.BeginUndo("outer");
    EXPECT_EQ(undo.AddUndoData(&Callback, 7, &alone), 1);
    EXPECT_EQ(doc.EndUndo(), 0) << "a step with only an outside record changed nothing";
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(alone.freed, 1) << "the dropped step frees its record";

    CbLog log;
    CEntity* e = doc.GetChildHead();
    ASSERT_NE(e, nullptr);
    doc.BeginUndo("outer");
    EXPECT_EQ(undo.AddUndoData(&Callback, 7, &log), 1);
    e->UD_Modify(0);
    e->SetPen(e->GetPen() + 1);
    EXPECT_EQ(doc.EndUndo(), 1);
    undo.Undo();
    undo.Redo();
    EXPECT_EQ(log.undoRedo, 2);
    EXPECT_EQ(log.freed, 0);
    undo.Destory();
    EXPECT_EQ(log.freed, 1);
    EXPECT_FALSE(undo.CanUndo());

    CbLog late;
    EXPECT_EQ(undo.AddUndoData(&Callback, 7, &late), 0);
    EXPECT_EQ(late.freed, 1) << "a record refused outside a step is freed, not leaked";
}

TEST_F(UndoTest, TransformPickEntIsOneStepAndRestoresBoxes)
{
    const DocState before = Capture(doc);
    CMatrix2d m;
    m.Rotate(0, 0, M_PI / 2);
    EXPECT_EQ(doc.TransformPickEnt("Rotate", m, TRANS_ROTATE, 0), 2);
    EXPECT_EQ(undo.GetCurrUndoTimes(), 1);
    EXPECT_TRUE(SameBox(doc.GetPickBox(), Box2d(-1, 0, 0, 3)));
    undo.Undo();
    ExpectSame(Capture(doc), before);

    doc.ResetPickParam();
    EXPECT_EQ(doc.TransformPickEnt("Rotate", m, TRANS_ROTATE, 0), 0);
    EXPECT_EQ(undo.GetCurrUndoTimes(), 0);
}

TEST_F(UndoTest, NestedBracketsMakeOneStep)
{
    doc.BeginUndo("outer");
    doc.BeginUndo("inner");
    a->UD_Delete();
    EXPECT_EQ(doc.EndUndo(), 0);
    b->UD_Delete();
    EXPECT_EQ(doc.EndUndo(), 1);
    EXPECT_EQ(undo.GetCurrUndoTimes(), 1);
    EXPECT_EQ(undo.GetLastUndoName(), "outer");
    undo.Undo();
    EXPECT_EQ(doc.GetChildCnt(), 4);
}

TEST_F(UndoTest, DestoryAllEmptiesEverything)
{
    doc.BeginUndo("del");
    a->UD_Delete();
    doc.EndUndo();
    wnd.msgs.clear();
    doc.DestoryAll();
    EXPECT_EQ(doc.GetChildCnt(), 0);
    EXPECT_EQ(doc.GetPickCount(), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_TRUE(doc.GetBox().IsEmpty());
    EXPECT_EQ(wnd.msgs, (std::vector<EntMsg>{{WM_ENT_LISTRESET, 0, 0}, {WM_ENT_PICKCHANGED, 0, 0}}));
}

TEST(UndoNoManager, StepsApplyAndDeletedEntitiesAreFreed)
{
    CFennix doc;
    doc.BeginUndo("add");
    CEntity* e = MakeRect(0, 0, 1, 1);
    ASSERT_TRUE(e->UD_AddToChildTail(&doc));
    doc.EndUndo();
    doc.BeginUndo("del");
    ASSERT_TRUE(e->UD_Delete());
    doc.EndUndo();   // the leak checker sees e freed here
    EXPECT_EQ(doc.GetChildCnt(), 0);
}

namespace {
// A kind whose own field is not serialised: undo must not take its change for no change.
class CTestKind : public CEntity
{
public:
    int GetType() const override { return 0x7E01; }
    ENTITY_COPY_IMPL(CTestKind)
    int m_nValue = 0;
};
} // namespace

TEST_F(UndoTest, ModifyOfUnserialisedFieldsIsStillRecorded)
{
    auto* k = new CTestKind;
    doc.BeginUndo("add");
    k->UD_AddToChildTail(&doc);
    doc.EndUndo();
    doc.BeginUndo("value");
    ASSERT_TRUE(k->UD_Modify(0));
    k->m_nValue = 5;
    EXPECT_EQ(doc.EndUndo(), 1);
    undo.Undo();
    EXPECT_EQ(k->m_nValue, 0);
    undo.Redo();
    EXPECT_EQ(k->m_nValue, 5);
    EXPECT_EQ(k->GetTopEntity(), k);
    EXPECT_EQ(doc.GetTopEntity(), nullptr);
    std::unique_ptr<CEntity> loose(new CEntGroup);
    EXPECT_EQ(loose->GetTopEntity(), loose.get()) << "a loose entity is its own top";
}

// ---- locks and undo

TEST_F(UndoTest, LockAfterAStepIsKeptByItsUndoAndRedo)
{
    doc.BeginUndo("add");
    MakeRect(9, 9, 10, 10)->UD_AddToChildTail(&doc);
    doc.EndUndo();
    doc.BeginLock();
    doc.LockEntity(c, 1);
    doc.AddToPickLockArray(c);
    doc.EndLock();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "redo" : "undo");
        ASSERT_EQ(round ? undo.Redo(1) : undo.Undo(1), 1);
        EXPECT_TRUE(c->IsLock());
        EXPECT_EQ(doc.GetLockList(), (std::vector<CEntity*>{c}));
        EXPECT_EQ(doc.GetLockPickList(), (std::vector<CEntity*>{c}));
    }
}

namespace {

std::vector<CEntity*> DocEntities(const CEntity* p)
{
    std::vector<CEntity*> out;
    for (CEntity* c = p->GetChildHead(); c; c = c->GetNext()) {
        out.push_back(c);
        const std::vector<CEntity*> sub = DocEntities(c);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// Every entity of the document carries a pick or lock mark exactly when it is in that list,
// the lists hold only entities of the document, each once, and locked picks are locked.
void ExpectMarksMatchLists(CFennix& doc)
{
    const std::vector<CEntity*> all = DocEntities(&doc);
    const std::set<CEntity*> inDoc(all.begin(), all.end());
    const std::vector<CEntity*>& pickList = doc.GetPickList();
    const std::vector<CEntity*> lockList = doc.GetLockList();
    const std::vector<CEntity*> lockPickList = doc.GetLockPickList();
    const std::set<CEntity*> pick(pickList.begin(), pickList.end());
    const std::set<CEntity*> lock(lockList.begin(), lockList.end());
    const std::set<CEntity*> lockPick(lockPickList.begin(), lockPickList.end());
    EXPECT_EQ(pick.size(), pickList.size()) << "a pick listed twice";
    EXPECT_EQ(lock.size(), lockList.size()) << "a lock listed twice";
    EXPECT_EQ(lockPick.size(), lockPickList.size()) << "a locked pick listed twice";
    EXPECT_EQ(doc.GetPickCount(), int(pickList.size()));
    EXPECT_EQ(doc.GetLockCount(), int(lockList.size()));
    for (CEntity* e : all) {
        EXPECT_EQ(e->IsPicked(), pick.count(e) == 1) << "pick mark and list of " << e;
        EXPECT_EQ(e->IsLock(), lock.count(e) == 1) << "lock mark and list of " << e;
    }
    for (CEntity* e : pickList)
        EXPECT_TRUE(inDoc.count(e)) << "a pick outside the document";
    for (CEntity* e : lockList)
        EXPECT_TRUE(inDoc.count(e)) << "a lock outside the document";
    for (CEntity* e : lockPickList)
        EXPECT_TRUE(lock.count(e)) << "a locked pick that is not locked";
}

std::set<CEntity*> LockedInDoc(CFennix& doc)
{
    std::set<CEntity*> out;
    for (CEntity* e : DocEntities(&doc))
        if (e->IsLock())
            out.insert(e);
    return out;
}

} // namespace

// Random steps, locks, picks, undos and redos: marks and lists agree after each, an undo or a
// redo leaves the lock of every entity that stays in the document alone, and a redo right after
// an undo brings back the lock state the step left.
TEST_F(UndoTest, LockAndPickMarksFollowTheirListsThroughRandomEditsUndoAndRedo)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        doc.DestoryAll();
        SetUp();
        std::mt19937 rng(seed);
        const auto pickOne = [&rng](const std::vector<CEntity*>& v) {
            return v.empty() ? nullptr : v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
        };
        const auto chance = [&rng](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
        };
        // A loose rectangle or group, some parts marked locked as a pasted locked one is.
        const auto build = [&]() -> CEntity* {
            const double x = std::uniform_int_distribution<int>(0, 50)(rng);
            CEntity* e = MakeRect(x, 0, x + 1, 1);
            if (chance(40)) {
                auto* grp = new CEntGroup;
                e->InsertToChildTail(grp);
                for (int k = std::uniform_int_distribution<int>(0, 2)(rng); k > 0; --k) {
                    CEntity* child = MakeRect(x, 2, x + 1, 3);
                    child->Lock(chance(50));
                    child->InsertToChildTail(grp);
                }
                grp->UpdateBox(UPDATEBOX_TREE);
                e = grp;
            }
            e->Lock(chance(20));
            return e;
        };
        std::string last;
        for (int step = 0; step < 300; ++step) {
            const std::vector<CEntity*> all = DocEntities(&doc);
            std::vector<CEntity*> tops, groups;
            for (CEntity* e = doc.GetChildHead(); e; e = e->GetNext()) {
                tops.push_back(e);
                if (e->GetType() == ENT_GROUP)
                    groups.push_back(e);
            }
            CEntity* any = pickOne(all);
            CEntity* top = pickOne(tops);
            const int op = std::uniform_int_distribution<int>(0, 11)(rng);
            const std::set<CEntity*> lockedBefore = LockedInDoc(doc);
            bool undone = false, redone = false;
            switch (op) {
            case 0:
            case 1: {
                last = "add";
                doc.BeginUndo("add");
                CEntity* e = build();
                if (!e->UD_AddToChildTail(chance(70) || groups.empty() ? static_cast<CEntity*>(&doc) : pickOne(groups)))
                    delete e;
                doc.EndUndo();
                break;
            }
            case 2:
                last = "delete";
                doc.BeginUndo("delete");
                if (any)
                    any->UD_Delete();
                doc.EndUndo();
                break;
            case 3:
                last = "remove and re-add";
                doc.BeginUndo("re-add");
                if (any && any->UD_Remove())
                    any->UD_AddToChildTail(&doc);
                doc.EndUndo();
                break;
            case 4:
                last = "replace";
                doc.BeginUndo("replace");
                if (top) {
                    CEntity* copy = top->GetTreeCopy();
                    if (!top->UD_Replace(copy))
                        delete copy;
                }
                doc.EndUndo();
                break;
            case 5:
                last = "move into a group";
                doc.BeginUndo("move");
                if (top && !groups.empty())
                    top->UD_MoveToChildTail(pickOne(groups));
                doc.EndUndo();
                break;
            case 6:
                last = "modify";
                doc.BeginUndo("modify");
                if (any && any->UD_Modify(1))
                    any->SetPen(any->GetPen() + 1);
                doc.EndUndo();
                break;
            case 7:
                last = "lock";
                if (any) {
                    doc.BeginLock();
                    doc.LockEntity(any, chance(70));
                    if (chance(50))
                        doc.AddToPickLockArray(any);
                    doc.EndLock();
                }
                break;
            case 8:
                last = "pick";
                if (top) {
                    doc.BeginPick();
                    doc.PickEntity(top, chance(60));
                    doc.EndPick();
                }
                break;
            case 9:
                last = "undo";
                undone = undo.Undo(1) == 1;
                break;
            case 10:
            case 11: {
                last = "undo and redo";
                if (!undo.Undo(1))
                    break;
                undone = true;
                ExpectMarksMatchLists(doc);
                redone = undo.Redo(1) == 1;
                EXPECT_TRUE(redone);
                EXPECT_EQ(LockedInDoc(doc), lockedBefore) << "redo brings back the step's lock state";
                break;
            }
            }
            SCOPED_TRACE(testing::Message() << "step " << step << ": " << last);
            ExpectMarksMatchLists(doc);
            if (undone && !redone) {
                // Locks are no part of a step: whatever stayed keeps its lock.
                const std::vector<CEntity*> now = DocEntities(&doc);
                for (CEntity* e : now) {
                    if (std::find(all.begin(), all.end(), e) != all.end()) {
                        EXPECT_EQ(e->IsLock(), lockedBefore.count(e) == 1) << "undo changed a lock";
                    }
                }
            }
            if (HasFailure())
                return;
        }
    }
}

// ---- guide lines and the modified flag

// Guide lines are saved but no step holds them: each change marks the document modified, and
// moving through the history to the saved position keeps it so.
TEST_F(UndoTest, GuideLineChangesMarkTheDocumentModifiedThroughUndoAndRedo)
{
    struct Case
    {
        const char* name;
        std::function<int(CFennix&, CEntGuideLine*)> change;
    };
    const std::vector<Case> cases = {
        {"add", [](CFennix& dm, CEntGuideLine*) { return dm.AddGuildLine(new CEntGuideLine(3, 'V')); }},
        {"move", [](CFennix& dm, CEntGuideLine* l) { return dm.MoveGuildLine(l, 8.0); }},
        {"move through a point", [](CFennix& dm, CEntGuideLine* l) { return dm.MoveGuildLine(l, Pt2d(1, 8)); }},
        {"remove", [](CFennix& dm, CEntGuideLine* l) { return dm.RemoveGuildLine(l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DestoryAll();
        SetUp();
        auto* line = new CEntGuideLine(5, 'H');
        ASSERT_TRUE(doc.AddGuildLine(line));
        doc.BeginUndo("one");
        a->UD_Delete();
        doc.EndUndo();
        undo.SetModifyFlag(2);   // saved
        ASSERT_EQ(doc.GetModifyFlag(), 0);

        ASSERT_TRUE(c.change(doc, line));
        EXPECT_EQ(doc.GetModifyFlag(), 1);
        EXPECT_EQ(undo.GetCurrUndoTimes(), 1) << "no undo step";
        undo.Undo();
        undo.Redo();
        EXPECT_EQ(doc.GetModifyFlag(), 1) << "back at the saved step, the guide line still differs";
        undo.SetModifyFlag(2);
        EXPECT_EQ(doc.GetModifyFlag(), 0);
        undo.Undo();
        undo.Redo();
        EXPECT_EQ(doc.GetModifyFlag(), 0) << "a save takes the guide lines along";
    }

    auto* line = new CEntGuideLine(5, 'H');
    ASSERT_TRUE(doc.AddGuildLine(line));
    doc.SetModifyFlag(0);
    EXPECT_TRUE(doc.MoveGuildLine(line, 5.0));
    EXPECT_EQ(doc.GetModifyFlag(), 0) << "a move to where it is changes nothing";
    EXPECT_FALSE(doc.MoveGuildLine(line, std::nan("")));
    CEntGuideLine foreign(1, 'H');
    EXPECT_FALSE(doc.MoveGuildLine(&foreign, 2.0));
    EXPECT_EQ(doc.GetModifyFlag(), 0);
}
