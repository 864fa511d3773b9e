#pragma once

// An entity's curves gathered into a combine, for marking parts as one ordered list.

class CEntity;

// Appends to comb a new curve for every curve of ent at each of its array positions, shifted by
// (dx, dy): a hatch's contours before or after its fill by its switches, a spiral fill's fill,
// a named group as a whole copy at each position. Hidden entities give nothing. Returns the
// number of entities appended.
int gf_GetCurveCombFromEnt(const CEntity* ent, CEntity* comb, double dx, double dy);
