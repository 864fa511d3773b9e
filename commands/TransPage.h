#pragma once

// What the five pages of the transform panel share: the nine reference buttons (a CDatumGrid),
// the two apply buttons, the refresh on a pick change, the arrows of the numeric edits and the
// apply sequence.
//
// - Refresh: with nothing picked every control is disabled; otherwise they are enabled and the
//   page shows its values. Without the edit right both apply buttons stay disabled.
// - ApplyMatrix: the matrix on every picked entity as one undo step "Transform", in place
//   (each entity replaced by a transformed copy) or on copies (added after their originals,
//   which stay unpicked and unchanged); the pick becomes the transformed entities. An in-place
//   identity changes nothing and makes no step. A matrix that any picked entity refuses, or that
//   would throw coordinates out of range, is refused with a message and changes nothing.
// - An arrow of a numeric edit reads the edit, adds the page's step (up) or takes it away
//   (down) and writes the number back with the page's decimals.
//
// Each page reacts to the entity notifications its panel forwards (OnEntityMessage).

#include "platform/fennix/model/EntityWnd.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"
#include "platform/ui/Dialog.h"

class CDatumGrid;
class CFennix;
class QGridLayout;

class CTransPage : public CDialog, public CEntityWnd
{
    Q_OBJECT

public:
    enum {
        IDC_EDITX = 1066,
        IDC_EDITY = 1081,
        IDC_UNITX = 1251,
        IDC_UNITY = 1252,
        IDC_TITLE = 1216,
        IDC_APPLYCOPY = 1266,
        IDC_APPLY = 1105,
    };
    // Reference point offsets from the centre of a w by h box, in units of (w, h), by index.
    static Pt2d RefOffset(int index);
    // The point of index on a box: its centre plus half the offset.
    static Pt2d RefPoint(const Box2d& box, int index);

    CTransPage(int idd, int refPoint, QWidget* parent);

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    int GetRefPoint() const { return m_nRefPoint; }
    // Disables everything without a pick, else enables and shows the page's values.
    virtual void Refresh();
    // Runs the page's transformation; copy: on copies. False when nothing was done.
    virtual bool Apply(bool copy) = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    virtual void OnUnitChanged() {}
    // Shows the page's values: after a reference button, or (pickChanged) in the refresh.
    virtual void ShowValues(bool pickChanged) { Q_UNUSED(pickChanged); }

    // The area above the reference grid for the page's own controls.
    QGridLayout* Top() const { return m_pTop; }
    // Adds an edit with arrows at row of Top(), with its label and unit id (0: none).
    void AddValueRow(int row, const QString& label, int editId, int unitId, const QString& unit,
                     double step, int decimals);
    // The X and Y edits with arrows at row and row + 1 of Top(), unitX and unitY beside them;
    // their arrows go to OnSpin and the end of typing to OnKillFocus, where the page links them.
    void AddLinkedPair(int row, QWidget* unitX, QWidget* unitY);
    virtual void OnSpin(int id, int delta) { Q_UNUSED(id); Q_UNUSED(delta); }
    virtual void OnKillFocus(int id) { Q_UNUSED(id); }
    // Makes id a push-like check button with an icon.
    QPushButton* AddIconCheck(int id, int icon);
    void SetRefPoint(int index);
    void SetApplyTexts();

    // The document of the panel, or null; pick helpers.
    static CFennix* Doc();
    static int PickCount();
    static Box2d PickBox();
    // Not null and with the edit right.
    static bool CanEdit();
    // centre: the rotation centre to store in every transformed entity, or null.
    bool ApplyMatrix(const CMatrix2d& m, int kind, bool copy, const Pt2d* centre = nullptr);
    // Refusals of typed values, shown as a message; returns false for the caller's convenience.
    bool Refuse(const QString& text);

private:
    QGridLayout* m_pTop;
    CDatumGrid* m_pGrid;

protected:
    int m_nRefPoint;
};

// A page that edits a point (X, Y in the document unit) with a "relative" check, shared by the
// Position and Rotate pages. A pick change rewrites the shown point only while the page is not
// relative, so a typed offset survives it; a reference button or the relative box always does.
class CRefPointPage : public CTransPage
{
    Q_OBJECT

public:
    enum { IDC_RELATIVE = 1448 };

    CRefPointPage(int idd, QWidget* parent);

    // The point the page shows for box, in the relative or the absolute sense.
    virtual Pt2d GetReference(const Box2d& box) const = 0;

    int m_bRelative = 0;

protected:
    // The X and Y rows at row and row + 1 of Top(), and the relative check below them.
    void AddPointRows(int row, const QString& relativeText);
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUnitChanged() override;
    void ShowValues(bool pickChanged) override;
    // The typed point, as read from the X and Y edits.
    Pt2d TypedPoint() const;

private:
    void ShowReference(bool write);
};
