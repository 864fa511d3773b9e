#pragma once

#include "platform/gometa/Pt2d.h"

class CSectObject;
class CSectChain;
class CTagPtList;

// Crossings. Touching points count as crossings; where two curves run along each other the
// ends of the shared stretch are reported. A place where a curve passes from one segment (or
// section) to the next is reported once, at the start of the following one.

// Two straight segments a0-a1 and b0-b1: 0 no common point; 1 one point, with its parameter
// t on a and u on b; 2 collinear overlap, t, u and pt naming the overlap's first point on a.
int GetInt_TwoLineSeg_2D(const Pt2d& a0, const Pt2d& a1, const Pt2d& b0, const Pt2d& b1, double& t, double& u, Pt2d& pt);

// All crossings of two sections: each crossing adds its place on q to onQ and on r to onR
// (unsorted). With q == r the section's crossings with itself are found (the joints of its
// consecutive segments, and its closing point when its ends meet, are not crossings) and
// both places of each go to both lists. Returns the number of crossings.
int GetSectSectAllInterPts(CSectObject* q, CSectObject* r, CTagPtList& onQ, CTagPtList& onR);

// The same for two chains. With a == b the chain's crossings with itself are found: the
// joints of consecutive segments and sections and the closing point of a closed chain are not
// crossings, and both places of each crossing go to both lists.
int GetSectChainSectChainAllInterPts(CSectChain* a, CSectChain* b, CTagPtList& onA, CTagPtList& onB);
