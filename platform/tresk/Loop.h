#pragma once

#include "platform/gometa/Box2d.h"
#include "platform/tresk/Tresk.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CSectChain;
class nc_Loop;

// One shape laid over what lies below it (nc_Loop::LayerContours).
struct nc_Layer
{
    nc_Loop* loops = nullptr;   // one shape by the nesting rule, whatever the loops' tags
    bool clear = false;         // removes the area it covers instead of adding it
};

// The work bound of one nc_Loop::LayerContours. Uniting and cutting build their result with a
// point wherever outlines cross, and outlines that cross everywhere (a grid of bars exposed
// and cleared) make that grow with the square of the input; the crossings are counted before
// each step runs and the work stops before they pass maxCrossings.
struct nc_LayerWork
{
    size_t maxCrossings = SIZE_MAX;   // in
    size_t crossings = 0;             // out: counted by the steps run (and the one refused)
    bool over = false;                // out: stopped because the next step passed maxCrossings
};

// One closed contour: a polygon in document units (the closing point not repeated), an
// integer tag, the flattening tolerance it was made with, and a next link for lists. Loops
// are made only through Create and the operations below, so every loop has at least three
// points that are not all in one line, all within the scale's range.
//
// The list operations take their input lists over (they free them, also on failure) and
// return a new list, or none when the result is empty or the input could not be handled.
class nc_Loop
{
public:
    // None for fewer than three distinct points, points all in one line, or a coordinate that
    // is not finite or lies outside +-TRESK_MAX_COORD. Points are rounded to the scale.
    static nc_Loop* Create(const std::vector<Pt2d>& pts, int tag = 0, double tol = TRESK_TOLERANCE);
    // Deletes this loop only, not the loops after it.
    ~nc_Loop() = default;
    nc_Loop(const nc_Loop&) = delete;
    nc_Loop& operator=(const nc_Loop&) = delete;

    nc_Loop* GetNext() const { return m_pNext; }
    void SetNext(nc_Loop* next) { m_pNext = next; }
    int GetTag() const { return m_nTag; }
    void SetTag(int tag) { m_nTag = tag; }
    double GetTolerance() const { return m_dTol; }

    const std::vector<Pt2d>& GetPoints() const { return m_pts; }
    int GetPtCount() const { return int(m_pts.size()); }
    // Signed area: positive counter-clockwise (an outer loop of a result), negative clockwise
    // (a hole of a result).
    double GetArea() const;
    int IsHole() const { return GetArea() < 0.0 ? 1 : 0; }
    Box2d GetBox() const;
    // A new closed chain of one polyline section running round the loop (first point
    // repeated at the end); the caller's.
    CSectChain* GetChain() const;

    // The union of the shapes of the list.
    static nc_Loop* WeldContours(nc_Loop* list);
    // The shapes of target less the shapes of source (one loop or a list); none when nothing
    // remains. Takes both over.
    static nc_Loop* SubtractContours(nc_Loop* target, nc_Loop* source);
    // The area common to all shapes of the list (a list of one shape gives that shape).
    static nc_Loop* InterSectContours(nc_Loop* list);
    // What shapes laid one over the other leave exposed: in list order each layer adds the area
    // it covers or, when it clears, removes it, so a later layer wins over every earlier one.
    // Takes the layers' loops over. Layers whose outlines keep apart in their distance from
    // centre (rings around it) are worked on apart, so rings nested in each other cost no more
    // than rings side by side; within a group, one union for each run of layers of one kind,
    // then the runs combined in halves (never one layer at a time onto the growing area).
    // The loops cross nowhere but may meet at a point, and are not in nesting order. progress, when given, is called after each
    // step with the share done (0 to 1); when it returns false the work stops and gives none.
    // work, when given, bounds the crossings the steps build (see nc_LayerWork); past it the
    // work stops and gives none.
    static nc_Loop* LayerContours(std::vector<nc_Layer>& layers, const std::function<bool(double)>& progress = {},
                                  const Pt2d& centre = Pt2d(), nc_LayerWork* work = nullptr);
    // Each shape of the list as clean loops, keeping its tag; shapes are not merged with each
    // other. mode: 0 (the only mode; other values act as 0).
    static nc_Loop* RebuildContour(nc_Loop* list, int mode);

    // The loop moved outwards or inwards by distance, as new loops (this loop stays the
    // caller's). direction 1 offsets towards the enclosed area (an outer loop shrinks, a hole
    // grows), any other value away from it. cornerMode 1 rounds the corners, 2 squares them,
    // 3 (and any other value) keeps them sharp up to twice the distance. None when nothing
    // remains or the distance is not finite or beyond TRESK_MAX_COORD.
    nc_Loop* OffsetContour(int direction, const double& distance, int cornerMode) const;

private:
    nc_Loop() = default;

    std::vector<Pt2d> m_pts;
    int m_nTag = 0;
    double m_dTol = TRESK_TOLERANCE;
    nc_Loop* m_pNext = nullptr;
};
