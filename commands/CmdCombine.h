#pragma once

#include "platform/fennix/command/Command.h"

#include <memory>
#include <vector>

class CEntity;

// COMBINE: puts the curves of every picked entity into one new combine, picked alone, in one
// undo step. Curves move in as they are, points and basic shapes come in as curves of their
// outlines, and every other container is dissolved into what it holds. When the pick holds
// nothing that could go into a combine the document is left as it is.
class CCmdCombine : public CCommand
{
public:
    CCmdCombine();

    QString GetSubCmdName(int nSubCmd) const override;
    // The edit-entity right, the framework's gate and more than one picked entity.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;

    // True when ent, or anything inside it, would give a curve to a combine.
    static bool HasCurves(const CEntity* ent);

private:
    // Moves or converts the curves of ent into the combine (which is in the document) and
    // takes ent out, every change undoable.
    static void MoveCurvesInto(CEntity* ent, CEntity* combine);
    // Copies of the curves in ent (shapes as curves of their outlines) onto out; ent unchanged.
    static void CopyCurvesInto(const CEntity* ent, std::vector<std::unique_ptr<CEntity>>& out);
    // A new curve with the outline, common parameters and closed flag of a point or shape.
    static CEntity* NewCurveOf(const CEntity* ent);
};
