#pragma once

// The position and size block shared by the entity property panel and the position and size bar:
// the edits X (1117), Y (1118), Z (1042), W (1119), H (1120), the keep-ratio button (1437) and the
// position-datum button (3027) of a window, with the rules that read, write and apply them.
//
// - X and Y stand for the datum point of the box (GetDatumPoint), W and H for its size.
// - Keep ratio: while the configuration's flag is on, typing W writes H := W / ratio and typing H
//   writes W := H * ratio, with the ratio of the last refresh. A ratio of 0 (a vertical line)
//   leaves H alone when W is typed. The block's own writes do not start the coupling (guard).
// - Reading: an edit whose text is still the one the block wrote gives the exact value it wrote,
//   so an untouched field applies no rounding; a text that is no number is refused with a
//   message and the focus goes to its edit.
// - Apply: the transform of a box moves its datum point to (X, Y) and scales it to W by H about
//   that point (a box side of 1e-6 or less is never scaled); see ComputeBoxTransform.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"

#include <QString>

#include <functional>

class CCtrlHost;
class QWidget;
class CEntity;
class CFennix;

// The point of box b that datum index (0..8; any other value: the centre) names.
Pt2d GetDatumPoint(const Box2d& b, int datum);
// The icon of the datum button for the index: 221, 288 to 295.
int GetDatumIcon(int datum);

struct BoxTransform
{
    CMatrix2d m;
    int kind = 1;       // TRANS_MOVE, or TRANS_GENERAL when it scales
    double sx = 1.0;
    double sy = 1.0;
};
BoxTransform ComputeBoxTransform(const Box2d& b, int datum, double x, double y, double w, double h);

struct PosSizeValues
{
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0, h = 0.0;
};

// Apply steps shared by the panel and the bar; each redraws what changed.
// Several picks: moved and scaled as one block about their common box, one undo step "Modify".
void ApplyToSeveralPicks(CFennix* dm, int datum, PosSizeValues v);
// Replaces e by a transformed tree copy (inside the caller's undo step and pick bracket) and
// returns the copy, unpicked.
CEntity* ApplyGeometryToEntity(CEntity* e, const BoxTransform& t);
// Z into the entity, every descendant (a hatch group keeps its contours as children) and the
// fill of a hatch or spiral group.
void ApplyZToChildren(CEntity* e, double z);
// W and H below 0.001 become 0.001 (a size no entity can take collapses).
void ClampSize(PosSizeValues& v);
// The single-pick types applied with W and H as typed: curve, rectangle, circle, ellipse, polygon.
bool TakesAnySize(int type);
// Redraws the view over old box and the entity list after an apply, and gives the focus back.
void ShowAfterApply(const Box2d& oldBox);

// The undo step and pick bracket around a single-pick apply: opened with the pick emptied, closed
// on every path with the boxes brought up to date (EndPick tells the entity windows).
class CApplyStep
{
public:
    CApplyStep(CFennix* dm, const QString& name);
    ~CApplyStep();
    CApplyStep(const CApplyStep&) = delete;
    CApplyStep& operator=(const CApplyStep&) = delete;

private:
    CFennix* m_pDM;
};

class CPosSizeFields
{
public:
    enum {
        IDC_X = 1117, IDC_Y = 1118, IDC_Z = 1042, IDC_W = 1119, IDC_H = 1120,
        IDC_LOCKRATIO = 1437, IDC_DATUM = 3027, IDC_POSCAPTION = 1216, IDC_SIZECAPTION = 1342,
    };
    enum { ICON_LOCKED = 185, ICON_UNLOCKED = 186 };

    // onModified runs after every change of a typed value (also the block's own writes).
    CPosSizeFields(CCtrlHost* host, std::function<void()> onModified);

    int GetDatum() const { return m_nDatum; }
    void SetDatum(int datum) { m_nDatum = datum; }
    // Asks for the datum point; on OK it becomes these fields' and the configuration's. False when
    // the operator cancels.
    bool ChooseDatum(QWidget* parent);
    double GetRatio() const { return m_dRatio; }
    // ratio := w / h, 1.0 when h is 0.
    void SetRatioFrom(double w, double h);

    // The five edits enabled or not (Z apart, as several picks need it).
    void EnableFields(bool xywh, bool z);
    // The lock icon for the configuration's keep-ratio flag.
    void UpdateLockIcon();
    // The keep-ratio flag toggled (not saved) and the icon shown.
    void OnLockRatio();
    // W and H (and Z unless null) written without the coupling.
    void WriteSize(double w, double h, const double* z);
    // The datum icon; with a box that is not empty also X and Y := its datum point.
    void UpdateDatumButton(const Box2d* box);
    // The fields show no number (an entity without a box, or nothing picked); left alone, a
    // blank field reads as 0.
    void ClearValue(int id);
    // The values; false (after the message) when one is no number. Z only withZ (a single
    // pick): otherwise it keeps whatever it showed and is not used.
    bool ReadValues(PosSizeValues& v, bool withZ);

    void WriteValue(int id, double value);

private:
    bool ReadValue(int id, double& value) const;
    void OnWidthChanged();
    void OnHeightChanged();

    CCtrlHost* m_pHost;
    std::function<void()> m_onModified;
    double m_dRatio = 1.0;
    int m_nDatum = 0;
    // Cleared while the block writes W and H itself.
    bool m_bGuard = true;
};
