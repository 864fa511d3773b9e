#pragma once

// A shown view with its services and the program's commands, for driving the drawing commands
// with the mouse in view pixels through the command manager, as the view does.

#include "app/TolvexView.h"
#include "platform/fennix/CmdDefs.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/Command.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TolvexCfg.h"
#include "platform/fennix/UndoMgr.h"
#include "tests/support/TolvexTest.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

class DrawViewTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        cfg.m_nDefaultPen = 7;
        gf_SetCfg(&cfg);
        gf_SetUserMgr(nullptr);
        view = std::make_unique<CTolvexView>();
        ASSERT_EQ(view->OnCreate(), 0);
        view->resize(500, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        dc = gf_GetDrawDC();
        mgr = gf_GetCmdMgr();
        dm = gf_GetFennix();
        undo = gf_GetUndoMgr();
        ASSERT_TRUE(dc && mgr && dm && undo);
        SetZoom(0.1);
    }

    void TearDown() override
    {
        view.reset();
        gf_SetUserMgr(nullptr);
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }

    // Document units per pixel, the document origin on a whole pixel near the middle of the
    // window, so that multiples of the scale map to whole pixels.
    void SetZoom(double unitsPerPixel)
    {
        dc->SetScale(unitsPerPixel);
        const double halfW = dc->GetDevWndWidth() / 2.0;
        const double halfH = dc->GetDevWndHeight() / 2.0;
        dc->SetCenter(Pt2d((halfW - std::floor(halfW)) * unitsPerPixel,
                           (std::floor(halfH) - halfH) * unitsPerPixel));
    }

    QPoint Dev(const Pt2d& p) const { return dc->LPtoDP(p).toPoint(); }
    // The document point a view pixel stands for: what the commands get.
    Pt2d Doc(const QPoint& d) const { return dc->DPtoLP(QPointF(d)); }
    Pt2d At(const Pt2d& p) const { return Doc(Dev(p)); }

    // Press at a, two moves with the button held, release at b.
    void Drag(const Pt2d& a, const Pt2d& b, unsigned keys = 0)
    {
        mgr->OnLButtonDown(MK_LBUTTON | keys, Dev(a));
        mgr->OnMouseMove(MK_LBUTTON | keys, Dev((a + b) * 0.5));
        mgr->OnMouseMove(MK_LBUTTON | keys, Dev(b));
        mgr->OnLButtonUp(keys, Dev(b));
    }

    void Click(const Pt2d& p)
    {
        mgr->OnMouseMove(0, Dev(p));
        mgr->OnLButtonDown(MK_LBUTTON, Dev(p));
        mgr->OnLButtonUp(0, Dev(p));
    }

    std::vector<CEntity*> TopLevel() const
    {
        std::vector<CEntity*> out;
        for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
            out.push_back(e);
        return out;
    }

    // A plain entity added as one undo step, picked.
    template <class E>
    E* AddPicked(E* e)
    {
        e->ReCalcCurve();
        e->UpdateBox();
        dm->BeginUndo("add");
        dm->BeginPick();
        e->UD_AddToChildTail(dm);
        dm->PickEntity(e, 1);
        dm->EndPick();
        dm->EndUndo();
        return e;
    }

    CTolvexCfg cfg;
    std::unique_ptr<CTolvexView> view;
    CDrawDC* dc = nullptr;
    CCmdMgr* mgr = nullptr;
    CFennix* dm = nullptr;
    CUndoMgr* undo = nullptr;
};
