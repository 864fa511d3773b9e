#include "tests/support/ViewHarness.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/UndoMgr.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>

void ViewHarness::SetUp()
{
    TolvexTest::SetUp();
    gf_SetCfg(&cfg);
    gf_SetUserMgr(nullptr);
}

void ViewHarness::TearDown()
{
    view.reset();
    gf_SetUserMgr(nullptr);
    gf_SetCfg(nullptr);
    TolvexTest::TearDown();
}

void ViewHarness::CreateView(QSize area, std::unique_ptr<CTolvexView> made)
{
    view = made ? std::move(made) : std::make_unique<CTolvexView>();
    ASSERT_EQ(view->OnCreate(), 0);
    view->resize(area);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    // Rulers and scroll bars take their room from the window: grow it by that much.
    view->resize(view->size() + area - view->GetDrawWnd()->size());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(view->GetDrawWnd()->size(), area);
    dc = gf_GetDrawDC();
    mgr = gf_GetCmdMgr();
    dm = gf_GetFennix();
    undo = gf_GetUndoMgr();
    ASSERT_TRUE(dc && mgr && dm && undo);
    ASSERT_EQ(dc->GetDevWndWidth(), area.width());
}

void ViewHarness::SetZoom(double unitsPerPixel)
{
    dc->SetScale(unitsPerPixel);
    const double halfW = dc->GetDevWndWidth() / 2.0;
    const double halfH = dc->GetDevWndHeight() / 2.0;
    dc->SetCenter(Pt2d((halfW - std::floor(halfW)) * unitsPerPixel, (std::floor(halfH) - halfH) * unitsPerPixel));
    view->SendMessage(WM_VIEW_CHANGED, 0, 0);
}

QPoint ViewHarness::Dev(const Pt2d& p) const
{
    const QPointF d = dc->LPtoDP(p);
    return QPoint(int(std::lround(d.x())), int(std::lround(d.y())));
}

Pt2d ViewHarness::Doc(const QPoint& d) const
{
    return dc->DPtoLP(QPointF(d));
}

void ViewHarness::Press(const Pt2d& p, unsigned keys)
{
    mgr->OnLButtonDown(MK_LBUTTON | keys, Dev(p));
}

void ViewHarness::Move(const Pt2d& p, unsigned keys)
{
    mgr->OnMouseMove(MK_LBUTTON | keys, Dev(p));
}

void ViewHarness::Release(const Pt2d& p, unsigned keys)
{
    mgr->OnLButtonUp(keys, Dev(p));
}

void ViewHarness::Drag(const Pt2d& a, const Pt2d& b, unsigned keys)
{
    Press(a, keys);
    Move((a + b) * 0.5, keys);
    Move(b, keys);
    Release(b, keys);
}

void ViewHarness::Click(const Pt2d& p, unsigned keys)
{
    mgr->OnMouseMove(keys, Dev(p));
    Press(p, keys);
    Release(p, keys);
}

CEntity* ViewHarness::Add(CEntity* e, bool picked)
{
    e->ReCalcCurve();
    e->UpdateBox();
    dm->BeginUndo("add");
    e->UD_AddToChildTail(dm);
    if (picked) {
        dm->BeginPick();
        dm->PickEntity(e, 1);
        dm->EndPick();
    }
    dm->EndUndo();
    dm->UpdataBoundBox(0);
    return e;
}

std::vector<CEntity*> ViewHarness::TopLevel() const
{
    std::vector<CEntity*> out;
    for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
        out.push_back(e);
    return out;
}
