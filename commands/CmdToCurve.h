#pragma once

// "TOCURVE": sub-command 0 turns the picked shapes into plain curves (texts and vector files
// into combines of their curves); sub-command 1 replaces each curve-like entity by a group of
// open dash curves, with the dash and gap lengths of the to-dashed dialog, and a hatch or
// spiral by a group of its fill lines' dashes and its outlines; a text's hatch stays a hatch
// whose fill lines are dashes. One undo step each.

#include "commands/EditCmd.h"

#include <memory>

class CEntGroup;
class CTagPoint;

class CCmdToCurve : public CEditCmd
{
public:
    // A change of unit converts the remembered lengths.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;
    enum SubCmd { SUB_TOCURVE = 0, SUB_TODASHED = 1 };
    // The lengths the dialog first offers, in millimetres in either unit.
    static constexpr double START_LENGTH_MM = 0.2;

    CCmdToCurve();

    QString GetSubCmdName(int nSubCmd) const override;
    // At least one entity picked.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // Converts e (by its kind) for the current sub-command; replacements take e's place.
    void ConvertEntity(CEntity* e, bool top);
    // Replaces a curve-like e by a group of its dashes; e stays when no dash fits.
    void MakeDashed(CEntity* e, bool top);
    // The group of e's dashes (with e's common parameters; empty when none fits).
    std::unique_ptr<CEntGroup> DashesOf(CEntity* e) const;
    // A hatch (alone, in a group or in a text) or a spiral stays one, with its settings and the
    // dash and gap lengths: it marks its fill lines (and the outlines a hatch marks) as dashes,
    // in every fill made again.
    void DashFillGroup(CEntity* e, bool top);
    // Curves of first and its following siblings go to the end of combine (rules by kind).
    static void FlattenToCombine(CEntity* first, CEntity* combine);
    // A new open curve with e's common parameters for the part of e's curve from a to b, at
    // the end of group; nothing when the part is empty.
    static void AddDashPiece(CEntity* e, const CTagPoint* a, const CTagPoint* b, CEntity* group);

    // In the document unit; 0 until the first run offers the start lengths.
    double m_dDashLen = 0.0;
    double m_dGapLen = 0.0;

private:
    // False (made dropped) when e could not be replaced.
    bool Replace(CEntity* e, CEntity* made, bool top);
};
