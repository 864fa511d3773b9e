#pragma once

// The pick operations of the selection tool, on the data manager of the tool's document: pick
// by click or band, pick all, unpick all, invert, pick by pen, lock and unlock, delete,
// transform, move to origin, mirror, show and hide, and cut, copy and paste through the private
// clipboard format.
//
// What a caller can rely on:
// - without a document every operation does nothing;
// - picking (all, none, invert, by pen) passes over hidden and locked entities and, like lock
//   and unlock, makes no undo step;
// - every operation that changes entities is one undo step: "Delete", "Paste", or for
//   transforms, mirrors, the move to origin and show/hide the tool's current sub-command name;
// - a transform is all or nothing: when one picked entity refuses the matrix or would leave the
//   coordinate range, nothing changes; the no-editing work mode refuses every transform;
// - lock, unlock and unlock all leave the engine in the locked, scale and idle state; a paste
//   leaves it in the scale state.
//
// The tool owns one helper and answers through CPickOpsClient; the helper drives the tool's
// drag engine only for its state and rotation centre.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <QString>

#include <memory>
#include <vector>

class CEntity;
class CFennix;
class CPickDragEngine;
class QWidget;

class CPickOpsClient
{
public:
    virtual ~CPickOpsClient() = default;

    // The document worked on, or null.
    virtual CFennix* OpsDocument() const = 0;
    // The name of a transform or show/hide step: the tool's current sub-command.
    virtual QString OpsStepName() const = 0;
    // The owner of dialogs and message boxes, or null.
    virtual QWidget* OpsOwner() const = 0;
    // Redraws the picture with the tool's handles.
    virtual void OpsRedraw() = 0;
    virtual void OpsShowPrompt() = 0;
};

class CPickOps
{
public:
    CPickOps(CPickOpsClient* client, CPickDragEngine* engine);
    CPickOps(const CPickOps&) = delete;
    CPickOps& operator=(const CPickOps&) = delete;

    // ---- picking; no drawing context: nothing happens (pick by pen excepted)
    // A click (start and end within a few pixels) picks the entity under the end point, or
    // shows the locked one there; a band picks what it encloses, and when drawn from right to
    // left also what it crosses. Shift adds, Ctrl toggles (a click) or removes (a band),
    // otherwise the result replaces the picks.
    void PickByClickOrBox(unsigned flags, const Pt2d& start, const Pt2d& end);
    void PickAll();
    void UnpickAll();
    void InvertPick();
    // Asks for a pen and picks exactly the entities of that pen.
    void PickByPen();

    // ---- locks
    // Locks the picked entities and shows them as locked picks.
    void LockPicked();
    // Unlocks the locked picks and picks them.
    void UnlockPicked();
    void UnlockAll();

    // ---- changes
    // Applies the matrix to every picked entity; copy: transformed copies are added after the
    // originals, which stay.
    void TransformPicked(const CMatrix2d& m, int kind, bool copy);
    // Needs a drawing context.
    void DeletePicked();
    // Moves the configured reference point of the pick box to the configured origin.
    void MoveToOrigin();
    // Mirrors about the pick box's centre line: the vertical one (left and right swap) or the
    // horizontal one.
    void Mirror(bool acrossVertical);
    // Hidden entities stay picked.
    void ShowHidePicked(bool hide);

    // ---- clipboard
    // False when nothing reached the clipboard (no format, no picks, the export failed); the
    // clipboard is then empty.
    bool CopyToClipboard();
    // Copies, and deletes only what reached the clipboard.
    void CutToClipboard();
    // Pastes the private format moved by the paste offset; when the offset cannot move every
    // pasted entity, nothing is added and the operator is told, as for a damaged block or a
    // picture.
    void PasteFromClipboard();
    // The clipboard holds the private format or a picture (a picture is refused with a message).
    static bool ClipboardHasPaste();
    // The clipboard MIME type of the registered private format name (empty when none).
    static QString GetClipboardMimeType();

    // ---- repaint
    // Redraws and repaints the union of the box before and the pick array box after.
    void Repaint(const Box2d& before);

private:
    // With a document and a drawing context: picks exactly the visible, unlocked top-level
    // entities the rule wants and redraws. False (nothing done) without either.
    template <class Want>
    bool RepickShown(Want want);
    // Adds the moved pasted entities and picks them; takes each one the document accepts.
    void AddPasted(std::vector<std::unique_ptr<CEntity>>& ents);

    CPickOpsClient* m_pClient;
    CPickDragEngine* m_pEngine;
};
