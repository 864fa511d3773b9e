#pragma once

// A gradient fill read from a vector file, and where over an element it marks, cuts or paints
// nothing. Each colour of the ramp has the effect a plain colour of it would have (VecFillOf);
// the element is split where that effect changes, along the gradient's own geometry.

#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <memory>
#include <vector>

class CSectChain;

struct VecStop
{
    double offset = 0.0;             // 0..1 along the ramp, never less than the stop before
    double r = 0, g = 0, b = 0, a = 1;
    double mid = 0.5;                // share of the way to the next stop where the two are half and half
};

// A gradient's colours at an opacity, and where along them (0..1) each effect starts. Made
// once for a gradient and shared by every element it fills, so a ramp of many stops is read
// and sampled once, not once for each element.
class VecRamp
{
public:
    // stops in order of their offsets; opacity laid over every stop's own. The element lies in
    // groups whose picture is laid at groups (their opacities together): the ramp is split where
    // its colours differ as laid so, an opaque one in steps as a translucent one.
    VecRamp(std::vector<VecStop> stops, double opacity, double groups = 1.0, bool under = false);
    // The same ramp where translucent paint lies over its element: what shows through depends on
    // the colour beneath, so its opaque colours are split in steps as well (under).
    std::shared_ptr<const VecRamp> Under() const;

    struct Run
    {
        double from;
        int effect;
        long long step;   // StepAt
    };
    bool IsEmpty() const { return m_stops.empty(); }
    // Some of its colours are translucent as laid.
    bool IsTranslucent() const { return m_bTranslucent; }
    // VecFillOf of the colour at s (0..1) as laid (at the groups' opacity too); VECFILL_NOTHING
    // for a ramp without stops.
    int EffectAt(double s) const;
    // Where the colour as laid is translucent, which of its steps (1/RAMP_STEPS of each channel
    // at its opacity, and of the opacity) it lies in: over paint each step is laid by its own
    // colour.
    // -1 where it is opaque or paints nothing, and all over a ramp of so many translucent
    // stretches that their steps would pass MAX_STEP_RUNS (it is laid by their mean colours).
    static constexpr int RAMP_STEPS = 128;
    static constexpr int MAX_STEP_RUNS = 8192;
    long long StepAt(double s) const;
    // The colour at s at the ramp's opacity; clear for a ramp without stops.
    nc_Fill FillAt(double s) const;
    // Where each effect (and step) starts, in order, one to a run. A colour narrower than a billionth of
    // the ramp (two stops at one offset leave the first one no width) paints nothing.
    const std::vector<Run>& GetRuns() const { return m_runs; }
    // NOTHING only when no colour of the ramp paints; CUTS when every one that paints cuts; else MARKS.
    int AnyEffect() const { return m_nAny; }
    // What the largest share of its colours does (weighted by area on a radial one), marking
    // before cutting before nothing on a tie.
    int ShareEffect(bool radial) const;

private:
    std::vector<VecStop> m_stops;
    double m_dOpacity = 1.0;
    double m_dGroups = 1.0;
    double m_dLaid = 1.0;   // m_dOpacity times the groups'
    bool m_bUnder = false;
    bool m_bTranslucent = false;
    std::vector<Run> m_runs;
    int m_nAny = 0;
    bool m_bSteps = false;
};

enum VecSpread { VECSPREAD_PAD = 0, VECSPREAD_REFLECT, VECSPREAD_REPEAT };

struct VecGradient
{
    bool radial = false;
    // Linear: the ramp runs from 'from' (0) to 'to' (1). Radial: circles grow from the focal
    // point 'to' (0) to the circle around 'from' of 'radius' (1).
    Pt2d from, to;
    double radius = 0.0;
    int spread = VECSPREAD_PAD;
    std::shared_ptr<const VecRamp> ramp;   // null: no stops
    // Gradient space to the element's space (the gradient's own transform) ...
    CMatrix2d inner;
    // ... which, when boxUnits, is the unit square of the element's box ...
    bool boxUnits = false;
    // ... and the element's space to the file's millimetres.
    CMatrix2d outer;
};

// The effect of the whole ramp when it cannot be split (VecRamp::ShareEffect).
int VecRampShareEffect(const VecGradient& g);
// The ramp's mean colour, for a gradient laid whole.
nc_Fill VecRampFill(const VecGradient& g);

// What splitting a gradient may spend, and what it had to give up. A stretch of one effect
// narrower than the fill's tolerance (CEntFillGroup::FILL_TOL_MM, across it) is finer than a
// fill follows outlines: it merges with its neighbours, a run of such stretches taking the
// effect of its largest share.
struct VecBandBudget
{
    long long chains = -1;   // band outlines at most (-1: any number)
    bool merged = false;     // set when narrower stretches were merged
    bool cut = false;        // set when the gradient would need more: it was not split
};

// Where the gradient has one effect over the element whose chains (millimetres) are given, one
// band for each effect (its stripes or rings together, each written as its outlines in turn),
// those that cut first; one band without outlines when it has one effect all over, or when it
// was not split (VecRampShareEffect).
std::vector<VecBand> VecGradientBands(const VecGradient& g, const std::vector<const CSectChain*>& element,
                                      VecBandBudget* budget = nullptr);
