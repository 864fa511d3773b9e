#pragma once

// Entities to contours and back, for the weld, trim, intersect and offset commands. An
// entity's curves are those it marks (children and array copies included), in document
// coordinates.

class CEntity;
class nc_Curve;
class nc_Loop;

// The closed outlines of the entity as loops carrying the tag, flattened within tol; none
// when it has no closed outline. What says how it is painted (an imported file, a text's
// glyphs) gives the area it paints, as the fills take it.
nc_Loop* gf_ConvertEntToLoop(const CEntity* ent, int tag, double tol);
// The entity or one of its children says how it is painted.
bool gf_HoldsPaintedArea(const CEntity* ent);
// The entity's curves, open ones included, linked by their next links; none when it has none.
nc_Curve* gf_GetEntityCurve(const CEntity* ent, double tol);
// A new curve entity for the curve, not yet in any tree; none for an empty curve.
CEntity* gf_CurveToEntity(const nc_Curve* curve);
