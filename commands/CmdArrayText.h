#pragma once

// "ARRAYTEXT": edits the copies of an arrayed text with elements one by one. It runs on the
// first picked text whose own array is on with more than one copy; the document's pick is
// cleared and the copies are picked instead, by their own pick flags, with click and rubber
// band (Shift adds, Ctrl toggles or removes, a leftward band crosses). The pick tool's drag
// engine moves, scales, rotates and skews them; arrow keys nudge and, with Ctrl, turn them; the
// property panel moves and sizes them through CArrayTextCopies.
//
// Guarantees:
// - Nothing inside the tree is moved directly: a change multiplies a matrix into the text's
//   per-copy list (copy j to entry j) and replaces the whole text, as one undo step
//   "Array Text"; the same copy positions are picked in the new text.
// - The first single-copy edit turns the common copy matrix into the list (every entry equal
//   to it) and resets the common one to identity.
// - A text whose copies do not match its row and column counts, or whose list has another
//   length, is left alone; no entry beyond the list is written.
// - While attached the command listens to the entity notifications: it follows a replacement
//   of its text to the new one (when that still qualifies) and stops itself when the text
//   leaves the document or the document is reset; it never keeps a pointer to a text that is
//   gone.

#include "core/ArrayTextCopies.h"
#include "core/PickDragEngine.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/model/EntityWnd.h"

#include <QRgb>

#include <vector>

class CEntSuperText;
class CEntity;

class CCmdArrayText : public CCommand, public CArrayTextCopies, private CPickDragClient, private CEntityWnd
{
public:
    explicit CCmdArrayText(CCmdMgr* mgr = nullptr);
    ~CCmdArrayText() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopBySelf() override;
    void StopByOther() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnLButtonDblClk(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;
    void ShowPromptMsg() override;
    int Draw(CDrawDC* pDC, int full) override;

    // The first qualifying text of the document's pick list (pick order), or null.
    static CEntSuperText* FindArrayedText(const CFennix* dm);
    // A text with elements whose own array is on with rows x columns above 1.
    static bool IsArrayedText(const CEntity* e);

    // ---- the copies of the edited text (nothing, 0 or an empty box without one)
    CEntSuperText* GetText() const { return m_pText; }
    // The first copy (the text's first child, or its hatch's first child).
    CEntity* GetFirstChild() const;
    int GetPickChildCount() const;
    Box2d GetPickChildBox() const;
    CEntity* GetFirstPickChild() const;
    // The copy-order positions of the picked copies, ascending.
    std::vector<int> GetPickChildIndices() const;
    void UnpickAllChildren();
    // The copy under the point (a hit inside it, followed up to the copy), or null.
    CEntity* HitTestChild(const Pt2d& p) const;
    // Click (both pixel distances at most 4) or rubber band between the two points; sets the
    // scale state. Returns 1, or 0 without a text or drawing context.
    int PickChildren(unsigned flags, const Pt2d& press, const Pt2d& release);
    // Multiplies m into the picked copies' entries as one undo step. Refused (0) in the no-edit
    // working mode, without a text or picked copy, for kind 0, for a matrix an entity cannot
    // take, and for a text whose copies do not match its counts.
    int TransformPickChildren(const CMatrix2d& m, int kind, int shift = 0);

    // CArrayTextCopies, for the property panel
    int GetPickedCopyCount() const override { return GetPickChildCount(); }
    Box2d GetPickedCopyBox() const override { return GetPickChildBox(); }
    int TransformPickedCopies(const CMatrix2d& m, int kind) override { return TransformPickChildren(m, kind, 0); }

    int GetState() const { return m_engine.GetState(); }
    CPickDragEngine& GetEngine() { return m_engine; }

private:
    // CPickDragClient
    CCommand* DragCommand() override { return this; }
    Box2d DragPickBox() const override { return GetPickChildBox(); }
    Box2d DragPickArrayBox() const override { return GetPickChildBox(); }
    int DragPickCount() const override { return GetPickChildCount(); }
    CEntity* DragPickHead() const override { return GetFirstPickChild(); }
    CEntity* DragHitPicked(const Pt2d& p) override;
    CEntity* DragHitAny(const Pt2d& p) override { return HitTestChild(p); }
    // A Shift drag of the centre moves the copies: they are never duplicated.
    void DragApply(const CMatrix2d& m, int kind, bool copy) override { TransformPickChildren(m, kind, copy ? 1 : 0); }
    void DragPickByBand(unsigned flags, const Pt2d& a, const Pt2d& b) override { PickChildren(flags, a, b); }
    void DragRedraw(int full) override { Redraw(full); }
    void DragShowPrompt() override { ShowPromptMsg(); }
    void DragDrawPicked(CDrawDC* dc, const CMatrix2d& m, int kind) override;

    // CEntityWnd: the edited text replaced, removed or the list reset
    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    std::vector<CEntity*> Copies() const;
    // Whether the text has exactly one copy per row and column (and a matching list).
    bool CopiesMatchCounts(const CEntSuperText* text) const;
    void Attach(CEntSuperText* text);
    void Detach();
    void Redraw(int full);
    // The view's own cursor again, when the command lets go.
    void RestoreCursor();
    void DrawCopies(CDrawDC* dc, QRgb colour) const;
    void NotifyChildPick() const;

    CPickDragEngine m_engine;
    CEntSuperText* m_pText = nullptr;   // the edited text, not owned
    bool m_bListening = false;
};
