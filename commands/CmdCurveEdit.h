#pragma once

// CURVEEDIT: two one-shot operations on the picked entities, each one undo step.
// - Sub-command 0, auto connect: asks a tolerance, then joins picked curves (and curves among
//   the children of picked groups, combines and vector files) whose end points lie within it,
//   same pen only (CCurveJoin). With picks the step is opened even when nothing joins; an empty
//   step is not recorded.
// - Sub-command 1, break at cross points: asks a cross length, then cuts every picked curve,
//   rectangle, circle, ellipse and polygon (also inside picked groups, combines, vector files
//   and texts) where it crosses itself or a later pick, leaving a gap of that length centred on
//   each crossing, so a crossing is marked once. A crossing of two picks is cut in the one
//   picked first. Lengths outside (0.001, 10] are refused with a message but kept as the next
//   default. The pieces are new curves with the entity's pen, in its place; nothing stays picked.

#include "platform/fennix/command/Command.h"

class CEntity;
class CSectObject;
class CTagPtList;
struct tagPickItem;

class CCmdCurveEdit : public CCommand
{
public:
    // A change of unit converts the remembered lengths.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;
    enum { SUB_AUTOCONNECT = 0, SUB_BREAKCROSS = 1 };

    CCmdCurveEdit();
    ~CCmdCurveEdit() override;

    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    void AutoConnect();
    // Auto connect's work once the tolerance is taken: joins the picked curves (and curves among
    // the children of picked containers) as one undo step.
    void ConnectPicked();
    void BreakCrossPoint();
    // Breaks p against itself and the list part (the picks from p's own position on).
    void BreakEntity(CEntity* p, double crossLen, const tagPickItem* list, int count);

    double GetJoinTol() const { return m_dJoinTol; }
    double GetCrossLen() const { return m_dCrossLen; }
    // (0.001 in single precision, 10]: the range of cross lengths that break.
    static bool IsCrossLenValid(double len);

private:
    void BreakCurve(CEntity* p, double crossLen, const tagPickItem* list, int count);
    void OpenUndo();

    double m_dJoinTol = 0.01;
    double m_dCrossLen = 0.02;
    int m_bUndoOpen = 0;
};

// Joins the curves among the entity's children (and inside nested groups, combines and vector
// files) with later siblings of the same pen, as one part of an open undo step.
void ConnectChildCurves(CEntity* ent, double tol);
// Adds the crossings of p's curve with x's curves (x's children searched when x has no curve
// of its own) as places on p's chain; nothing when x is p.
void CollectCrossPoints(CEntity* p, CEntity* x, CTagPtList& list);
// Shortens the unlinked list of sections that starts at first by length s at its start
// (fromStart) or end; the list's new first section, or none when it was not longer than s.
// Removed sections are freed.
CSectObject* TrimChainLength(double s, CSectObject* first, bool fromStart);
// Drops points of the same section and segment within 0.001 of the parameter of the point kept
// before them.
void RemoveDuplicateTagPoints(CTagPtList& list);
// Crossings of a polyline (or a bezier section) with itself, each once, on the earlier segment;
// the closing point of a closed section is none.
void AddPolylineSelfCrossings(CSectObject* sect, CTagPtList& list);
void AddBezierSelfCrossings(CSectObject* sect, CTagPtList& list);
