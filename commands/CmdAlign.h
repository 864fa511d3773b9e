#pragma once

// ALIGN: lines the picked entities up on the last picked one (sub-commands 0 to 6), or spreads
// them evenly between the outermost ones by the distribution dialog's choices (7). One-shot:
// every run that changes something is one undo step in which every picked entity is replaced by
// a copy, moved or not; the command ends itself on every path.
//
// The reference is the last picked entity's array box; an aligned entity is moved by its own box
// (array copies left out). The distribution sorts, spaces and moves by array boxes only.

#include "platform/fennix/command/Command.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <vector>

// The distribution dialog's two choices, kept for the life of the view.
struct DistributionSettings
{
    int nHorzMode = 0;  // DIST_NONE ... DIST_EDGE2: left edges, centres, equal gaps, right edges
    int nVertMode = 0;  // the same for top edges, centres, equal gaps, bottom edges
};

class CCmdAlign : public CCommand
{
public:
    enum AlignSub {
        SUB_LEFT = 0,
        SUB_RIGHT = 1,
        SUB_VCENTER = 2,   // centre X
        SUB_TOP = 3,
        SUB_BOTTOM = 4,
        SUB_HCENTER = 5,   // centre Y
        SUB_CENTER = 6,
        SUB_DISTRIBUTE = 7,
    };
    // The modes of one direction of the distribution.
    enum DistMode {
        DIST_NONE = 0,
        DIST_EDGE1 = 1,    // left (horizontal) or top (vertical) edges evenly
        DIST_CENTRE = 2,
        DIST_SPACE = 3,    // equal gaps between the boxes
        DIST_EDGE2 = 4,    // right or bottom edges evenly
    };

    CCmdAlign();

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    DistributionSettings& Settings() { return m_settings; }

    // The move of an entity with box own onto the reference box ref; zero for other numbers.
    static Pt2d AlignOffset(int nSubCmd, const Box2d& ref, const Box2d& own);
    // The move of each entity (array boxes in pick order, at least three) for the two modes.
    static std::vector<Pt2d> DistributeOffsets(int nHorzMode, int nVertMode, const std::vector<Box2d>& boxes);

private:
    void Align(int nSubCmd);
    void Distribute();
    // Replaces every picked entity by a copy moved by its offset, as one undo step.
    void MovePicked(const QString& stepName, const std::vector<Pt2d>& offsets);

    DistributionSettings m_settings;
};
