#pragma once

// Crossings and pieces of entities that hold one curve (GetSectChain), in the entity's own
// coordinates (array copies are not looked at).

class CEntity;
class CSectObject;
class CTagPoint;
class CTagPtList;

// True for the kinds whose outline is one chain the editing commands work on: curve,
// rectangle, circle, ellipse and polygon.
bool gf_IsCurveLikeEntity(const CEntity* ent);

// Every crossing of a's curve with b's: places on a go to onA, places on b to onB (unsorted).
// Nothing when either has no curve or their boxes do not meet. The number of crossings.
int GetEntEntAllInterPts(CEntity* a, CEntity* b, CTagPtList& onA, CTagPtList& onB);

// A copy of the part of the entity's curve from one place to another (null: its start / its
// end) as an unlinked list of new sections, the caller's; null when the entity has no curve or
// the part is empty.
CSectObject* GetEntSectCopyFromAToB(CEntity* ent, const CTagPoint* from, const CTagPoint* to);
