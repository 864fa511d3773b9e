#pragma once

// A gradient fill read from a vector file, and where over an element it marks, cuts or paints
// nothing. Each colour of the ramp has the effect a plain colour of it would have (VecFillOf);
// the element is split where that effect changes, along the gradient's own geometry.

#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <vector>

class CSectChain;

struct VecStop
{
    double offset = 0.0;             // 0..1 along the ramp, never less than the stop before
    double r = 0, g = 0, b = 0, a = 1;
    double mid = 0.5;                // share of the way to the next stop where the two are half and half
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
    std::vector<VecStop> stops;
    double opacity = 1.0;            // laid over every stop's own
    // Gradient space to the element's space (the gradient's own transform) ...
    CMatrix2d inner;
    // ... which, when boxUnits, is the unit square of the element's box ...
    bool boxUnits = false;
    // ... and the element's space to the file's millimetres.
    CMatrix2d outer;
};

// The effect of the whole ramp when it cannot be split: what the largest share of its colours
// does (by area on a radial one), marking before cutting before nothing on a tie.
int VecRampShareEffect(const VecGradient& g);
// The ramp's mean colour, for a gradient laid whole.
nc_Fill VecRampFill(const VecGradient& g);
// NOTHING only when no colour of the ramp paints; CUTS when every one that paints cuts; else MARKS.
int VecRampAnyEffect(const VecGradient& g);

// Where the gradient has one effect over the element whose chains (millimetres) are given; one
// band without outlines when it has one effect all over.
std::vector<VecBand> VecGradientBands(const VecGradient& g, const std::vector<const CSectChain*>& element);
