#pragma once

// A created and shown view with its services, for driving the running command with the mouse in
// document units through the command manager, as the view does.
//
// SetUp registers the configuration `cfg` (and no user manager: every right granted); the view
// comes with CreateView, so a test may first change the configuration or the work directory.
// TearDown deletes the view, which clears the registrations of its services.
//
// The mouse helpers round a document point to the view pixel it falls on; SetZoom puts the
// document origin on a whole pixel, so multiples of the scale are whole pixels.

#include "app/TolvexView.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/gometa/Pt2d.h"
#include "tests/support/TolvexTest.h"

#include <QPoint>
#include <QSize>

#include <memory>
#include <vector>

class CCmdMgr;
class CDrawDC;
class CEntity;
class CFennix;
class CUndoMgr;

class ViewHarness : public TolvexTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the view (a new CTolvexView when none is given), shows it with a drawing area of
    // the size and takes its services; a failure to create fails the test.
    void CreateView(QSize area = QSize(400, 300), std::unique_ptr<CTolvexView> made = {});

    // Document units per pixel; the document origin on the whole pixel nearest the area's
    // middle. The view takes the change at once (pick tolerance, scroll bars).
    void SetZoom(double unitsPerPixel);

    QPoint Dev(const Pt2d& p) const;
    // The document point a view pixel stands for: what the commands get.
    Pt2d Doc(const QPoint& d) const;
    Pt2d At(const Pt2d& p) const { return Doc(Dev(p)); }

    // The left button; keys are MK_SHIFT / MK_CONTROL.
    void Press(const Pt2d& p, unsigned keys = 0);
    void Move(const Pt2d& p, unsigned keys = 0);
    void Release(const Pt2d& p, unsigned keys = 0);
    // Press at a, two moves with the button held, release at b.
    void Drag(const Pt2d& a, const Pt2d& b, unsigned keys = 0);
    // A hover, then press and release on the same pixel.
    void Click(const Pt2d& p, unsigned keys = 0);

    // Adds a plain entity as one undo step "add", picked when asked.
    CEntity* Add(CEntity* e, bool picked = false);
    template <class E>
    E* AddPicked(E* e)
    {
        Add(e, true);
        return e;
    }
    std::vector<CEntity*> TopLevel() const;

    CTolvexCfg cfg;
    std::unique_ptr<CTolvexView> view;
    CDrawDC* dc = nullptr;
    CCmdMgr* mgr = nullptr;
    CFennix* dm = nullptr;
    CUndoMgr* undo = nullptr;
};
