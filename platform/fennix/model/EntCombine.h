#pragma once

// A combined curve: curve children that make one object (outlines with their holes); every
// child is drawn and marked with the combine's pen.

#include "platform/fennix/model/Entity.h"

class CEntCombine : public CEntity
{
public:
    CEntCombine() = default;
    CEntCombine(const CEntCombine& other) = default;
    CEntCombine& operator=(const CEntCombine& other) = default;

    int GetType() const override { return ENT_COMBINE; }
    ENTITY_COPY_IMPL(CEntCombine)
    bool WritesAllOwnData() const override { return true; }

    int Draw(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0) override;
    int GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m = nullptr) const override;
};
