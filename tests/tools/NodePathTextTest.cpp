#include "tools/CmdNode.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "tests/support/ViewHarness.h"


#include <memory>
#include <vector>

namespace {

using Pts = std::vector<Pt2d>;

// The nodes of a chain in order, each shared node once.
Pts Nodes(const CSectChain* c)
{
    Pts out;
    if (!c)
        return out;
    for (const CSectObject* s = c->GetSectHead(); s; s = s->GetNext())
        for (int k = 0; k + 1 < s->GetNodeCount(); ++k)
            out.push_back(s->GetNode(k));
    if (c->GetSectTail())
        out.push_back(c->GetSectTail()->GetEnd());
    return out;
}

void ExpectPts(const Pts& got, const Pts& want, double tol = 1e-9)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << "node " << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << "node " << i;
    }
}

void ExpectBox(const Box2d& got, const Box2d& want)
{
    ASSERT_FALSE(want.IsEmpty());
    EXPECT_NEAR(got.x1, want.x1, 1e-6);
    EXPECT_NEAR(got.y1, want.y1, 1e-6);
    EXPECT_NEAR(got.x2, want.x2, 1e-6);
    EXPECT_NEAR(got.y2, want.y2, 1e-6);
}

// The view at 0.1 units a pixel, one outline font, and path texts "HH" placed twice their size
// and moved by (5, 3): a path given in the text's own coordinates lies at own * 2 + (5, 3).
class NodePathTextTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        ASSERT_TRUE(workDir.addDejaVuFont());
        CreateView(QSize(400, 300));
        SetZoom(0.1);
        node = dynamic_cast<CCmdNode*>(mgr->GetCmd(QStringLiteral("NODE")));
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(gf_GetFontMgr());
        font = gf_GetFontMgr()->GetFontID(QStringLiteral("DejaVu Sans"));
        ASSERT_GE(font, 0);
    }

    CEntText* MakeText(const Pts& ownPath) const
    {
        auto* t = new CEntText(ENT_PATHTEXT);
        t->m_strText = QStringLiteral("HH");
        t->m_font.m_nFontID = font;
        t->m_font.m_dHeight = 2.0;
        t->m_font.m_dWidth = 1.0;
        CSectChain path;
        path.AddSectToTail(new CSectLine2d(int(ownPath.size()), ownPath.data()));
        t->SetPath(&path);
        t->Transform(CMatrix2d().Scale(0, 0, 2, 2) * CMatrix2d().Move(5, 3));
        EXPECT_EQ(t->RebuildAllStrCurve(), 2);
        t->UpdateBox(UPDATEBOX_TREE);
        return t;
    }
    // Where the characters of a text on that path lie.
    Box2d LaidOutOn(const Pts& ownPath) const
    {
        std::unique_ptr<CEntText> t(MakeText(ownPath));
        return t->GetBox();
    }
    CEntText* Edit(const Pts& ownPath)
    {
        CEntText* t = MakeText(ownPath);
        Add(t, true);
        undo->Destory();
        mgr->Run(QStringLiteral("NODE"), 0);
        EXPECT_EQ(node->GetEditEntity(), t);
        return t;
    }

    CCmdNode* node = nullptr;
    int font = -1;
};

} // namespace

TEST_F(NodePathTextTest, DraggingANodeMovesThePathAndTheTextFollowsAsOneUndoStep)
{
    const Pts straight = {{-5, 0}, {5, 0}};
    CEntText* t = Edit(straight);
    const Box2d before = t->GetBox();

    Click(Pt2d(-5, 3));
    ASSERT_EQ(node->GetPickedNodeCount(), 1);
    Drag(Pt2d(-5, 3), Pt2d(-5, -2));
    ExpectPts(Nodes(t->GetPath()), {{-5, -2.5}, {5, 0}});
    ExpectBox(t->GetBox(), LaidOutOn({{-5, -2.5}, {5, 0}}));
    EXPECT_EQ(undo->GetCurrUndoTimes(), 1);

    ASSERT_TRUE(undo->Undo(1));
    ASSERT_EQ(TopLevel().size(), 1u);
    auto* back = static_cast<CEntText*>(TopLevel().front());
    ExpectPts(Nodes(back->GetPath()), straight);
    ExpectBox(back->GetBox(), before);
    ASSERT_TRUE(undo->Redo(1));
    ExpectBox(TopLevel().front()->GetBox(), LaidOutOn({{-5, -2.5}, {5, 0}}));
}

TEST_F(NodePathTextTest, AddDeleteAndDirectionChangeThePathAndTheTextFollows)
{
    CEntText* t = Edit({{-5, 0}, {5, 0}});
    const Box2d straight = t->GetBox();
    Click(Pt2d(10, 3));
    ASSERT_TRUE(node->GetSegPick().IsSet());
    EXPECT_EQ(node->GetSegPick().ent, t);
    mgr->OnLButtonDblClk(MK_LBUTTON, Dev(Pt2d(10, 3)));
    ExpectPts(Nodes(t->GetPath()), {{-5, 0}, {2.5, 0}, {5, 0}});
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Add node"));

    Click(Pt2d(10, 3));
    ASSERT_EQ(node->GetPickedNodeCount(), 1);
    Drag(Pt2d(10, 3), Pt2d(10, 9));
    ExpectPts(Nodes(t->GetPath()), {{-5, 0}, {2.5, 3}, {5, 0}});
    ExpectBox(t->GetBox(), LaidOutOn({{-5, 0}, {2.5, 3}, {5, 0}}));

    EXPECT_EQ(mgr->OnKeyDown(VK_DELETE, 1, 0), 1);
    ExpectPts(Nodes(t->GetPath()), {{-5, 0}, {5, 0}});
    ExpectBox(t->GetBox(), straight);

    // Reversed, the text runs the other way along the path.
    EXPECT_EQ(node->OnCtrlMessage(CCmdNode::NODECODE_DIRECTION, nullptr), 1);
    ExpectPts(Nodes(t->GetPath()), {{5, 0}, {-5, 0}});
    ExpectBox(t->GetBox(), LaidOutOn({{5, 0}, {-5, 0}}));
}

TEST_F(NodePathTextTest, OnlyThePathHasNodes)
{
    CEntText* t = Edit({{-5, 0}, {5, 0}});
    // A node of the first character's outline is no node of the text.
    const CEntity* outline = t->GetFirstCopyGroup()->GetChildHead();
    while (outline && !outline->GetSectChain())
        outline = outline->GetChildHead();
    ASSERT_TRUE(outline);
    const Pt2d corner = outline->GetSectChain()->GetSectHead()->GetNode(0);
    NodePosParam hit;
    EXPECT_FALSE(node->HitTestNode(corner, hit));
    EXPECT_TRUE(node->HitTestNode(Pt2d(15, 3), hit));
    EXPECT_EQ(hit.m_pEnt, t);
}
