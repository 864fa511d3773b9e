#pragma once

// Internal to tresk: the bridge between loops in document units and Clipper's integer paths.
// Never included by another library (Clipper stays private to tresk).

#include "platform/gometa/Pt2d.h"

#include <clipper.hpp>

#include <functional>
#include <vector>

class CSectChain;
class nc_Loop;

namespace tresk {

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;

// A usable tolerance: TRESK_TOLERANCE for a value that is not a positive number, and never
// finer than a few integer steps.
double NormTol(double tol);
// Document value to integer; false for a non-finite value or one beyond TRESK_MAX_COORD.
bool ToInt(double v, cInt& out);
double ToDoc(cInt v);
// The loop's polygon (always valid: loops are range-checked when made).
void ToPath(const nc_Loop& loop, Path& path);
void ToPath(const std::vector<Pt2d>& pts, Path& path);
// The chain's sections flattened within tol, one after the other, no point repeated in a row.
void FlattenSections(const CSectChain& chain, double tol, std::vector<Pt2d>& pts);
// The chain flattened within tol into a closed polygon (no point repeated); false for an open
// or empty chain.
bool FlattenChain(const CSectChain& chain, double tol, std::vector<Pt2d>& pts);
// The chain flattened within tol as one polygon, open or closed, its closing point dropped.
void FlattenLoop(const CSectChain& chain, double tol, std::vector<Pt2d>& pts);
// The box of the paths' points; all zero for none.
ClipperLib::IntRect BoxOf(const Path& path);
ClipperLib::IntRect BoxOf(const Paths& paths);
// The box holding both.
ClipperLib::IntRect BoxAround(const ClipperLib::IntRect& a, const ClipperLib::IntRect& b);
// The boxes overlap or touch.
bool BoxesMeet(const ClipperLib::IntRect& a, const ClipperLib::IntRect& b);
// a op b on clean regions (outer loops counter-clockwise, holes clockwise).
Paths Combine(const Paths& a, const Paths& b, ClipperLib::ClipType op);
// The union of regions [lo, hi), united in halves: each union meets what its halves already
// merged, so outlines shared or crossed by many regions (rings that touch, copies piled on each
// other) are met once at each level, not all in one sweep. before(left, right) is called ahead
// of each union of two halves; false stops the work (false). The regions are taken.
bool UniteHalves(std::vector<Paths*>& regions, size_t lo, size_t hi,
                 const std::function<bool(const Paths&, const Paths&)>& before, Paths& out);
// The area a polygon winds around (non-zero), as clean paths.
void CleanRegion(const Path& path, Paths& region);
// The loops of a region (paths winding non-zero) as a union gives them: no crossings, meeting
// at most at points, not yet in the order of a result (ResultOrder). False when the library
// failed.
bool CleanUnion(const Paths& region, Paths& loops);
// One clean region per tag (tags in order of first appearance), by the nesting rule of
// Tresk.h; the tags go to tags. ordered, when given, tells for each region whether its loops
// meet nowhere and come already in the order of a result (LoopsFromPaths).
void ShapeRegions(const nc_Loop* list, std::vector<Paths>& regions, std::vector<int>* tags = nullptr,
                  std::vector<char>* ordered = nullptr);
// The loops of a union's result (meeting at most at points) in the order of a result: each
// outer loop (counter-clockwise) followed by its holes (clockwise), then the islands in those
// holes. Found through the boxes' index, not through the library's tree of loops, whose fix-up
// grows with the square of the loops when holes touch their outer loops.
void ResultOrder(const Paths& paths, Paths& region);
// The loops as one shape by the nesting rule, as one region without crossings (its loops may
// meet at a point).
void LoopsRegion(const std::vector<const nc_Loop*>& loops, Paths& region);
// A list of loops owned while it is built: an exception part-way (the clipping library's)
// frees every loop added so far. Release hands the list over.
class LoopList
{
public:
    LoopList() = default;
    ~LoopList();
    LoopList(LoopList&& other) noexcept : m_pHead(other.m_pHead), m_pTail(other.m_pTail)
    {
        other.m_pHead = other.m_pTail = nullptr;
    }
    LoopList(const LoopList&) = delete;
    LoopList& operator=(const LoopList&) = delete;

    // Takes the list that starts at loops over (none adds nothing).
    void Append(nc_Loop* loops);
    void Append(LoopList&& loops) { Append(loops.Release()); }
    nc_Loop* Release();

private:
    nc_Loop* m_pHead = nullptr;
    nc_Loop* m_pTail = nullptr;
};

// The loops of a solution tree: each outer loop followed by its holes, then the loops inside
// those holes. reverse flips every loop (offsets of holes). Tagged tag, tolerance tol.
LoopList LoopsFromTree(const ClipperLib::PolyTree& tree, int tag, double tol, bool reverse = false);
// The loops of paths that are a result already, each in its own direction (reverse flips
// every loop).
LoopList LoopsFromPaths(const Paths& paths, int tag, double tol, bool reverse = false);

// Runs op and gives its loops; Clipper's exceptions (range, memory) end as none, and the
// LoopList op returns frees what it had built.
template <typename Op>
nc_Loop* NoThrow(Op op)
{
    try {
        return op().Release();
    } catch (...) {
        return nullptr;
    }
}

} // namespace tresk
