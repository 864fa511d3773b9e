#pragma once

// Hatch group: a container whose children are the contours to fill, with the hatch set that
// says how: three hatch parameter blocks, each enabled on its own with its own pen, the
// contour flag (mark the outlines too) and the toggle flag. Its fill (CEntFillGroup) holds the
// hatch lines; the contours are marked only with the contour flag, before the fill when the
// toggle flag is set and after it otherwise.

#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/fill/OpenCurves.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <functional>

// One hatch parameter block; the same record as the configuration's default blocks, so whole
// blocks pass between the two unchanged.
using CHatchParam = CTolvexCfg::HatchBlock;

class CEntHatchGroup : public CEntFillGroup
{
public:
    static constexpr int HATCH_BLOCKS = 3;

    CEntHatchGroup() = default;

    ENTITY_COPY_IMPL(CEntHatchGroup)
    int GetType() const override { return ENT_HATCH; }

    // Block i (0..2), or null out of range.
    CHatchParam* GetHatchParam(int i) { return (i >= 0 && i < HATCH_BLOCKS) ? &m_hatchParam[i] : nullptr; }
    const CHatchParam* GetHatchParam(int i) const
    {
        return (i >= 0 && i < HATCH_BLOCKS) ? &m_hatchParam[i] : nullptr;
    }
    // The set from / into the configuration's default hatch set.
    void CopyFromCfg(const CTolvexCfg& cfg);
    void CopyToCfg(CTolvexCfg& cfg) const;

    // Generates the hatch lines from the children's closed outlines and the enabled blocks (see
    // HatchFill.h); the number of fill curves. progress, when given, is told the share done now
    // and then; false there stops the hatch: -1, and the fill stays as it was.
    int ReHatchFill(const std::function<bool(double)>& progress = {});
    int ReFill() override { return ReHatchFill(); }
    // The last fill was cut short by the engine's limits (too many lines or loops asked for);
    // what made it is to tell the operator (GetFillCutText).
    bool IsFillCut() const { return m_bFillCut; }
    static QString GetFillCutText();
    // The last fill found no closed outline, only curves whose ends do not meet, while a block
    // asked for a fill: it is empty, and the operator is to be told so (GetOpenCurvesText).
    bool IsNoOutline() const { return m_bNoOutline; }
    // That a hatch found no closed outline, and how to connect its curves.
    static QString GetNoOutlineText();
    // The last fill left out curves whose ends do not meet beside closed outlines it filled,
    // and leaving them out changed what it fills (COpenCurves).
    bool IsOpenLeftOut() const { return !m_bNoOutline && m_open.told > 0; }
    // What the operator is told of curves the last fill left out: that it found no closed
    // outline, or how many it left out and where (the box around them); then, for those that
    // joining end to end would close, how to connect them, and for those that stay open even
    // so, where their runs end. Empty when nothing was left out that changes the fill.
    QString GetOpenCurvesText() const;
    // A hatch of the entities with the blocks would find no closed outline where a block asks
    // for a fill, only curves whose ends do not meet (IsNoOutline before it is made); said,
    // when given, then gets what the hatch would say (GetOpenCurvesText).
    static bool FindsNoOutline(const std::vector<const CEntity*>& ents, const CHatchParam* blocks, QString* said = nullptr);

    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

    // A block as written by WriteOwn, for other holders of blocks.
    static void WriteHatchParam(CRecordWriter& w, const CHatchParam& p);
    static int ReadHatchParam(CRecordReader& r, CHatchParam& p);

protected:
    // A dashed hatch holds the dashes of the outlines it marks in its fill.
    int MarksContours() const override
    {
        return m_nMarkContour && !IsFillDashed() ? (m_nToggleFlag ? 1 : 2) : 0;
    }
    bool DrawsChildren() const override { return !(m_nMarkContour && IsFillDashed()); }

public:
    int m_nMarkContour = 1;       // mark the children's outlines as well
    int m_nToggleFlag = 0;
    CHatchParam m_hatchParam[HATCH_BLOCKS];

private:
    static QString OpenCurvesText(bool noOutline, const COpenCurves::Verdict& v);

    bool m_bFillCut = false;
    bool m_bNoOutline = false;
    // Of the curves the last fill left out, those whose leaving out changes it.
    COpenCurves::Verdict m_open;
};
