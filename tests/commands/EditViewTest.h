#pragma once

// The editing commands in a created view, with named entities and a snapshot of the tree that
// shows whether one undo gives back exactly what was there.

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "tests/commands/DrawViewTest.h"

#include <string>
#include <vector>

// Names the entity and gives it a pen.
inline CEntity* Named(CEntity* e, const char* name, int pen = 0)
{
    e->SetName(name);
    e->SetPen(pen);
    return e;
}

class EditViewTest : public DrawViewTest
{
protected:
    // A named straight curve from a to b with a pen, at the end of the document.
    CEntity* Line(const char* name, const Pt2d& a, const Pt2d& b, int pen = 0)
    {
        auto* c = new CEntCurve2d(a, b);
        c->SetName(name);
        c->SetPen(pen);
        return Add(c);
    }

    // Picks exactly these, in this order.
    void PickOnly(const std::vector<CEntity*>& ents)
    {
        dm->BeginPick();
        dm->ResetPickParam();
        for (CEntity* e : ents)
            dm->PickEntity(e, 1);
        dm->EndPick();
    }

    // The names of a parent's children in order.
    static std::string Names(const CEntity* parent)
    {
        std::string out;
        for (CEntity* e = parent->GetChildHead(); e; e = e->GetNext())
            out += e->GetName().isEmpty() ? std::string("?") : e->GetName().toStdString();
        return out;
    }

    // Every entity of the tree with its parent, depth first, and the pick list.
    struct Shot
    {
        std::vector<std::pair<const CEntity*, const CEntity*>> tree;
        std::vector<CEntity*> picks;
        bool operator==(const Shot& o) const { return tree == o.tree && picks == o.picks; }
    };
    Shot Take() const
    {
        Shot s;
        Walk(dm, s);
        s.picks = dm->GetPickList();
        return s;
    }
    static void Walk(const CEntity* parent, Shot& s)
    {
        for (CEntity* e = parent->GetChildHead(); e; e = e->GetNext()) {
            s.tree.emplace_back(e, parent);
            Walk(e, s);
        }
    }
    // Each entity stands once in the tree.
    bool EachOnce() const
    {
        Shot s = Take();
        for (size_t i = 0; i < s.tree.size(); ++i)
            for (size_t j = i + 1; j < s.tree.size(); ++j)
                if (s.tree[i].first == s.tree[j].first)
                    return false;
        return true;
    }
    // Runs the command as one undo step, checks that one undo gives back the snapshot and that
    // redo makes the change again.
    void RunAndCheckUndo(const char* name, int sub)
    {
        const Shot before = Take();
        const int steps = undo->GetCurrUndoTimes();
        ASSERT_EQ(mgr->Run(name, sub), 1);
        EXPECT_NE(mgr->GetCurCmdName(), QString::fromLatin1(name)) << "a one-shot command";
        EXPECT_TRUE(EachOnce());
        ASSERT_EQ(undo->GetCurrUndoTimes(), steps + 1);
        const Shot after = Take();
        ASSERT_EQ(undo->Undo(1), 1);
        EXPECT_TRUE(Take() == before) << "one undo restores the tree and the picks";
        ASSERT_EQ(undo->Redo(1), 1);
        EXPECT_TRUE(Take().tree == after.tree);
    }
};
