#pragma once

// The weld panel: a modeless tool window with three modes (weld, trim, intersect), two keep
// options and one action button. The operator picks the sources in the view, presses the action
// button and clicks the target: the closed outlines of the sources and the target are welded,
// the sources are cut out of the target, or their common area is kept, and the result comes
// into the document as one new combine of curves, picked, in one undo step named after the mode.
//
// - The action button is enabled while some picked entity takes part (IsWeldable); it checks the
//   edit right again, then the view waits for the target: the command holds the mouse capture of
//   the command manager and hands the next left click here (OnTargetClick). Escape, a right
//   click or another command end the wait (EndPicking).
// - Clicking the target, itself one of the picks, in weld mode welds the picks among themselves
//   (each curve broken at its own crossings first, a letter's counter staying a hole); in trim
//   and intersect mode a picked target is refused with a message.
// - Sources are the picks that gave contours; only those are deleted (unless kept). The result
//   takes the target's pen (without target contours the last source's); a self-weld takes the
//   first source's pen.
// - An empty result asks before it deletes anything; Cancel changes nothing.
// - The mode and keep options live as long as the panel; the close box only hides it.

#include "platform/fennix/model/EntityWnd.h"
#include "platform/gometa/Pt2d.h"
#include "platform/ui/Dialog.h"

#include <QCursor>

class CCommand;
class CEntity;
class CFennix;
class nc_Loop;

// The entity kinds whose outlines take part (containers whatever they hold).
int IsWeldable(const CEntity* ent);

class CDlgPlastic : public CDialog, public CEntityWnd
{
    Q_OBJECT
public:
    enum {
        IDD = 2046,
        IDC_MODE_WELD = 1128,
        IDC_MODE_TRIM = 1261,
        IDC_MODE_INTERSECT = 1262,
        IDC_MODE_LABEL = 1004,
        IDC_KEEP_SOURCE = 1130,
        IDC_KEEP_TARGET = 1131,
        IDC_APPLY = 1105,
    };
    enum Mode { MODE_WELD = 0, MODE_TRIM = 1, MODE_INTERSECT = 2 };

    // owner: the command whose capture hands the target click over.
    explicit CDlgPlastic(CCommand* owner);
    ~CDlgPlastic() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    // True while the view waits for the target click (the capture is still the owner's).
    bool IsPicking() const;
    // The target click at a document point; non-zero when the panel was waiting for it.
    int OnTargetClick(const Pt2d& p);
    // Ends the wait: the capture goes back and the view's cursor too.
    void EndPicking();
    // Shows the mode's cursor in the view while waiting.
    void ShowModeCursor();
    QCursor GetModeCursor() const;

    int m_nMode = MODE_WELD;
    int m_bKeepSource = 0;
    int m_bKeepTarget = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter and Escape leave the panel as it is.
    void OnOK() override {}
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    struct Sources;

    void ShowModeTexts();
    void EnableApply();
    void OnApply();
    // The target under p, or null when nothing that takes part is there.
    CEntity* HitTarget(const Pt2d& p) const;
    void Operate(CEntity* target);
    bool CollectSources(CFennix* dm, CEntity* target, Sources& src) const;
    static nc_Loop* SelfWeldLoops(const CEntity* ent, int tag);
    nc_Loop* Combine(nc_Loop* sources, nc_Loop* target) const;
    void Commit(CFennix* dm, CEntity* target, const Sources& src, CEntity* result);

    CCommand* m_pOwner;
    bool m_bPicking = false;
    QCursor m_curWeld, m_curTrim, m_curIntersect;
};
