#pragma once

// The contour library: closed loops welded, subtracted, intersected, rebuilt and offset on
// integer coordinates.
//
// Scale: a document unit (mm or inch) is TRESK_SCALE integer units, so positions are kept to
// 1e-5 unit (10 nm, or 0.25 um in inches), far below the 0.01 flattening tolerance. Every
// coordinate of a loop must lie within +-TRESK_MAX_COORD units (10 km in mm); larger or
// non-finite values are refused where loops are made, so the integer arithmetic can never
// overflow. Up to about 10,700 units the integer work runs on plain 64-bit products.
//
// Regions: a loop encloses the area inside it whatever its direction; where a loop crosses
// itself, every part it winds around counts (non-zero). Loops carry an integer tag, and the
// loops that share a tag are one shape, decided by how the loops lie and never by their sizes:
// a loop lying wholly within an odd number of the shape's other loops cuts a hole, any other
// adds; adding loops unite, and a hole is cut only from the loops that hold it (a letter's
// counter, a ring's inner circle; two holes that cross stay holes, and an island in a hole adds
// whatever crosses elsewhere). Outlines are taken as they lie within the loops' tolerance:
// one that reaches out of another by no more than that lies within it, and two that each lie
// so within the other coincide and are one outline (a curve drawn twice, a copy a little
// larger), so a move within the tolerance changes nothing away from the moved outline. Weld,
// subtract and intersect then work on whole shapes.
//
// Results are clean loops: no crossings, outer loops counter-clockwise (Y up), holes
// clockwise, each outer followed by its holes. All loops of one result share one tag, so the
// result read back as one shape is exactly the result's area. Open chains enclose nothing and
// give no loop unless their ends meet within the tolerance.

#include "platform/gometa/Pt2d.h"

class CSectChain;
class nc_Curve;
class nc_Loop;

constexpr double TRESK_SCALE = 100000.0;
constexpr double TRESK_MAX_COORD = 1.0e7;
// Flattening tolerance of arcs, ellipses and beziers when the caller gives none.
constexpr double TRESK_TOLERANCE = 0.01;

// Appends the list that starts at tail to the end of list; the joined list (tail when list is
// none).
nc_Loop* nc_AddContoursToTail(nc_Loop* list, nc_Loop* tail);
nc_Curve* gf_AddCurvesToTail(nc_Curve* list, nc_Curve* tail);
// Appends a new closed curve with the loop's outline (one polyline section) to the curve list;
// the joined list. The loop stays the caller's.
nc_Curve* nc_ExtractCurveFromLoop(nc_Curve* curves, const nc_Loop* loop);
// Free a whole list and set the reference to none.
void nc_DeleteContours(nc_Loop*& list);
void nc_DeleteCurves(nc_Curve*& list);

// The loop of a closed chain (or of one whose ends meet within tol), its arcs, ellipses and
// beziers flattened within tol (TRESK_TOLERANCE when tol is not a positive number), carrying
// the tag. None for an open or empty chain, one that encloses no area, or one with a
// coordinate outside the scale's range.
nc_Loop* gf_ChainToLoop(const CSectChain& chain, int tag, double tol = TRESK_TOLERANCE);
