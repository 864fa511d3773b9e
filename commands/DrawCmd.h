#pragma once

#include "platform/fennix/command/Command.h"
#include "core/PointSnap.h"

#include <QCursor>
#include <QPointer>
#include <QString>

#include <initializer_list>

class CDrawDC;
class CEntity;
class QPainter;

// The shared frame of every command that creates entities: the draw-entity right, snapping to
// the document's snap points, the preview drawn over a fresh copy of the document's picture, and
// the commit of a new entity as one undo step with the default pen, picked alone.
class QMenu;

class CDrawCmd : public CCommand
{
public:
    // Every snap search of the drawing commands asks for all sources the configuration allows.
    static constexpr int SNAP_MASK = 0x301F;

    // cursorId: the command's cursor resource, 0 for a command without a cursor.
    CDrawCmd(const QString& name, int cursorId);

    // The current user's draw-entity right first, then the framework's gate.
    bool IsEnable(int nSubCmd) const override;
    // Leaving the command gives the mouse back and clears the preview.
    void StopBySelf() override;
    void StopByOther() override;
    void BreakByOther() override;
    // The document, then the command's preview and the snap marker over it.
    int Draw(CDrawDC* pDC, int full) override;
    // The first navigation-panel code is taken (and ignored); no menu item is updated.
    int OnCtrlMessage(quint16 nCode, void* pData) override;
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override;

    // The last snap search: its found point and kind (0 when nothing was found).
    const SnapPointParam& GetSnapParam() const { return m_snap.GetParam(); }

    // Cursor resources of the drawing commands.
    static constexpr int CURSOR_LINE = 326;
    static constexpr int CURSOR_RECT = 164;
    static constexpr int CURSOR_CIRCLE = 154;
    static constexpr int CURSOR_ELLIPSE = 197;
    static constexpr int CURSOR_POLYGON = 155;
    static constexpr int CURSOR_POINT = 323;
    static constexpr int CURSOR_CURVE = 322;            // drawing a curve
    static constexpr int CURSOR_CURVE_START = 315;      // over the curve's start node
    static constexpr int CURSOR_CURVE_END = 314;        // over the curve's end node
    static constexpr int CURSOR_CURVE_INNER = 318;      // over an inner node
    static constexpr int CURSOR_CURVE_SECTION = 320;    // over a section
    static constexpr int CURSOR_CURVE_CONTINUE = 321;   // over an end of a curve to continue
    static constexpr int CURSOR_ARROW = 160;            // Ctrl over a section; a shape drag
    static constexpr int CURSOR_ARROW_CURVE = 163;      // over a curve to put points on
    static constexpr int CURSOR_TEXT = 194;
    static constexpr int CURSOR_BARCODE = 327;
    static constexpr int CURSOR_TRIM_CUT = 341;
    static constexpr int CURSOR_TRIM_PIECE = 342;
    // The cursor of a resource id; a cross hair for an id without an image.
    static QCursor GetCommandCursor(int cursorId);

    // True when the current user may draw entities. Without a user manager nobody is restricted.
    static bool HasDrawRight();
    // The configuration's default pen (0 without a configuration).
    static int GetDefaultPen();

protected:
    // The snapped point: the nearest snap point within the radius, else p unchanged.
    Pt2d SnapPoint(const Pt2d& p, int mask = SNAP_MASK);
    void ClearSnap() { m_snap.Clear(); }

    void SetCmdCursor();
    // Makes cursorId the command's cursor from now on and shows it.
    void SetCmdCursor(int cursorId);
    void RestoreCursor();
    void CaptureCursor();
    // Gives back a capture this command took; true when it held one.
    bool ReleaseCursor();

    // Un-picks every entity; the entity windows are told when anything was picked.
    void UnpickAll();
    // Redraws the view through the command manager: the document and the running command's
    // overlay.
    void RedrawView();

    // The command's preview in document coordinates on the shown buffer's painter; the frame
    // has set the preview colour.
    virtual void DrawPreview(CDrawDC* dc, QPainter* p);
    // Whether DrawPreview has anything to draw now.
    virtual bool HasPreview() const { return false; }

    // Appends ent (the caller's until then) as the last top-level entity in one undo step named
    // by the sub-command, with the default pen, its outline rebuilt when recalc is set, and
    // picked alone. Returns the entity, or null when it could not be added (it is deleted).
    CEntity* CommitEntity(CEntity* ent, int nSubCmd, bool recalc);

    // The right-click menu at the mouse: each item posts its command id to the frame, so the
    // running command gets it as a sub-command. An open one is closed first.
    struct MenuItem
    {
        int id;
        QString text;
    };
    void PopupMenu(std::initializer_list<MenuItem> items);
    QPointer<QMenu> m_pMenu;

    int m_nState = 0;   // 0 armed, 1 first point taken
    Pt2d m_ptFirst;
    Pt2d m_ptCur;
    CPointSnap m_snap;

private:
    void DrawSnapMarker(CDrawDC* dc, QPainter* p) const;

    int m_nCursorId = 0;
    bool m_bCursorSet = false;
    bool m_bCaptured = false;
};
