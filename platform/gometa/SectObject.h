#pragma once

#include "platform/gometa/Box2d.h"

#include <vector>

class CMatrix2d;
struct SegCurve;

// Section kinds as returned by CSectObject::GetType.
enum SectType {
    SECT_POINT = 1,
    SECT_ARC = 2,
    SECT_CIRCLE = 3,
    SECT_ELLIPSE = 4,
    SECT_POLYLINE = 256,
    SECT_BEZIER = 768
};

// Bits of a node's flag byte; a node with neither kind bit is sharp.
enum NodeFlag {
    NODE_PICKED = 1,
    NODE_SMOOTH = 2,
    NODE_SYMMETRY = 4
};

// One section of a curve: a run of segments, each with a parameter t from 0 at its start to
// 1 at its end, and its nodes (the points where segments meet, plus the two ends). Every node
// keeps one flag byte. Sections are linked into lists by their previous and next links; a
// CSectChain owns such a list. The last node of a section and the first of the next one are
// the same point; each section keeps its own flag byte for it.
//
// Kinds (segments / nodes): point 0 / 1; arc 1 / 2; circle 1 / 1; ellipse 1 / 1;
// polyline of n points n - 1 / n; bezier of 3k + 1 points k / k + 1 (node i is point 3i).
//
// Every call is safe on any index: out-of-range segments are clamped for the calls that
// return a point, and the calls that return int give 0.
class CSectObject
{
public:
    CSectObject() = default;
    // Unlinks the section from its neighbours, which are joined to each other.
    virtual ~CSectObject();
    CSectObject(const CSectObject&) = delete;
    CSectObject& operator=(const CSectObject&) = delete;

    virtual int GetType() const = 0;
    virtual int GetSegCount() const = 0;
    virtual int GetNodeCount() const = 0;
    virtual Pt2d GetNode(int k) const = 0;
    // Moves node k; 0 for kinds whose nodes cannot be set alone (arc, circle, ellipse).
    virtual int SetNode(int k, const Pt2d& p);
    // An unlinked copy with the node flags.
    virtual CSectObject* GetSelfCopy() const = 0;
    // Reverses the direction; node flags go with their nodes.
    virtual void Reverse() = 0;
    // Transforms in place. 0 when the kind cannot hold the result (an arc or circle under a
    // transformation that is not a similarity); the section is then unchanged.
    virtual int Transform(const CMatrix2d& m) = 0;
    // Empties the section's own data (not its links).
    virtual void Destroy() = 0;
    // Segment seg as a curve; 0 when out of range. Internal to the library.
    virtual int GetSegCurve(int seg, SegCurve& c) const = 0;

    // A copy of the part from (seg0, t0) to (seg1, t1), unlinked, or none when that part is
    // empty. Nodes the part keeps whole keep their flags; new end nodes get 0. A circle's part
    // is an arc. The second form runs from node node0 to node node1.
    CSectObject* GetSubSegCopy(int seg0, double t0, int seg1, double t1) const;
    CSectObject* GetSubSegCopy(int node0, int node1) const;

    Pt2d GetStart() const;
    Pt2d GetEnd() const;
    Pt2d GetStartPt() const { return GetStart(); }
    Pt2d GetEndPt() const { return GetEnd(); }
    // Point of segment seg at parameter t.
    Pt2d GetPoint(int seg, double t) const;
    // The same with a result: 0 when seg is out of range (pt is then the clamped point).
    int GetPoint(double t, Pt2d& pt, int seg) const;
    // Point at a parameter of the whole section: t * segment count selects the segment.
    Pt2d GetPoint(double t) const;
    // Derivative of segment seg with respect to t: direction of travel, not normalised.
    Pt2d GetTangent(int seg, double t) const;
    // Unit normal on the left of the direction of travel; 0 where no direction exists.
    int GetNormal(int seg, double t, Pt2d& normal) const;

    // True box (arc and curve extremes, not control points).
    Box2d GetBox() const;
    Box2d CalcSegBox2d(int seg) const;

    double GetLength() const;
    double GetSegLength(int seg) const;
    // The segment and parameter at arc length len from the section's start. 0 when len lies
    // outside [0, length] (beyond a rounding margin); seg and t then name the nearer end.
    int GetLenPtParam(const double& len, double& t, int& seg) const;

    // Nearest point of segment seg to p, with its parameter and distance; 0 when seg is out
    // of range.
    int GetNearPtAndDist(const Pt2d& p, int seg, double& t, Pt2d& nearPt, double& dist) const;
    // The same over all segments (the first of equally near ones); 0 without segments
    // (a point section gives its point with seg 0, t 0 and returns 1).
    int GetNearPt(const Pt2d& p, int& seg, double& t, Pt2d& nearPt, double& dist) const;
    // Quick hit test: p lies in segment seg's box grown by tol, and for a straight segment
    // also within tol of it.
    int IsPtOnSegBox(const Pt2d& p, int seg, double tol) const;
    // Appends the section as a polyline (its start included) whose chords stay within tol.
    void GetPolyline(double tol, std::vector<Pt2d>& pts) const;

    unsigned char GetNodeFlag(int k) const;
    int SetNodeFlag(int k, unsigned char flag);
    int SetNodePickFlag(int k, int picked);
    int GetNodePickCount() const;
    void InitAllNodeFlag(unsigned char flag = 0);
    // One byte per node (GetNodeCount of them); null when the section has no node.
    unsigned char* GetFlagArray() { return m_flags.empty() ? nullptr : m_flags.data(); }

    CSectObject* GetPrev() const { return m_pPrev; }
    CSectObject* GetNext() const { return m_pNext; }
    // Raw links, for building unlinked lists. Sections inside a chain are relinked through
    // the chain's own operations.
    void SetPrev(CSectObject* s) { m_pPrev = s; }
    void SetNext(CSectObject* s) { m_pNext = s; }
    CSectObject* GetHead() const;
    CSectObject* GetTail() const;
    // Appends the list that starts at s to the tail of this section's list.
    int AddTail(CSectObject* s);

protected:
    // The part between two positions p0 < p1 in [0, segment count] (segment index plus t).
    virtual CSectObject* SubCopy(double p0, double p1) const = 0;
    // Flag of the node at position p when p is a whole node, else 0.
    unsigned char FlagAtPos(double p) const;
    void ResizeFlags();

    std::vector<unsigned char> m_flags;

private:
    CSectObject* m_pPrev = nullptr;
    CSectObject* m_pNext = nullptr;
};

// Deletes the list of sections that starts at first (following the next links).
void gb_DeleteSectChain(CSectObject* first);
