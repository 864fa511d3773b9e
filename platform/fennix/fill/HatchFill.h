#pragma once

// The hatch fill engine: fills closed outlines with the three hatch parameter blocks of a hatch
// group. Each enabled block, in order, adds its paths with its own pen.
//
// What a block's fields do:
// - Region: "All calc" (HATCHF_ALLCALC) on takes every outline as one shape (CFillRegion's rule);
//   off fills each tag's shape on its own, so overlaps are filled by each. The edge offset moves
//   the region inward (a negative one outward).
// - Border loops: m_nLoopNum loops, the first on the region's edge and each next one the loop
//   distance further in; the lines then fill the region m_nLoopNum loop distances in. A loop
//   distance that is not a positive number leaves the loops out.
// - Lines at m_dAngle degrees, m_dLineDist apart. In the frame of the lines ("across" running from
//   the region's lowest to its highest extent across them): the first line lies the start offset
//   above the lowest extent, the next ones a line distance further, up to the end offset below the
//   highest extent. A line exactly on an edge takes the edge below it and not the one above it.
//   "Average distribute line" (HATCHF_AVERAGE) ignores both offsets: n = round(extent / distance)
//   lines (at least 1), one in the middle of each of n equal bands; when the board step
//   (m_dBoardStep) is a positive number the spacing is rounded to whole board steps and n
//   becomes round(extent / spacing), the lines centred on the extent. The line reduction shortens
//   both ends of each line; a line not longer than twice the reduction goes.
// - Cross hatch (HATCHF_CROSS): the same lines again at angle + 90.
// - Types (see HatchType): 0 every line drawn the same way; 1 back and forth; 2 loops inward from
//   the edge, line distance apart, until nothing remains (Reverse: the same loops outward),
//   without border loops, cross or edge loop. Every part gets its edge as a ring however narrow
//   it is; ring k follows the points k line distances in from the edge (round where the edge
//   turns inward, within 0.05% of the distance), so each ring keeps the line distance from the
//   ring before it and no point of a part lies farther than that from a ring. Of a piece of an
//   inner ring with less area than 1% of its length times the line distance (a sliver, where a
//   part is barely deep enough for that ring) only the thin parts are left out, those under
//   about 2% of the distance wide (a hair goes, the knob at its end keeps its ring): the ring
//   before comes within about 2% more than the line distance of every point of them.
//   3 back and forth, each line joined to the next
//   where the straight link stays inside the region, else a jump; 4 as 3 in each piece of the
//   region that back-and-forth lines cover as one run (a line follows on from a line that
//   overlaps it and only it, both ways), piece after piece.
// - "Follow edge once" (HATCHF_EDGEONCE): after the lines, one loop round the region they fill.
// - Count: passes; pass i (from 0) turns the lines by i x the auto-rotate angle when
//   HATCHF_AUTOROTATE is on, and with the incremental fill on adds i x its increments to the
//   line and loop distances.
//
// Guards (so a file can never keep the engine busy without end): a block whose line distance,
// angle or offsets are not finite, or whose line distance is not positive, gives nothing. One
// Fill computes at most MAX_LINES lines and MAX_OFFSETS region offsets (loops, rings, edge
// offsets) in all; a set of lines or loops that would pass what is left gives nothing (a
// smaller one after it may still fit). Passes stop at MAX_PASSES, border loops at 1000. More
// than MAX_OUTLINES outlines (a huge array) give no fill at all, and so do outlines piled on
// each other (CFillRegion::FromOutlines). Whenever a guard leaves something out, IsCut says so.
// With "Average distribute line" and a board step, the count of lines follows the rounded
// spacing, so the lines still cover the whole extent.

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/fill/FillRegion.h"
#include "platform/fennix/fill/OpenCurves.h"

#include <functional>
#include <vector>

enum HatchFlag {
    HATCHF_ALLCALC = 0x001,
    HATCHF_EDGEONCE = 0x002,
    HATCHF_JOINED = 0x004,
    HATCHF_BIDIR = 0x008,
    HATCHF_RING = 0x010,
    HATCHF_REVERSE = 0x020,
    HATCHF_AUTOROTATE = 0x040,
    HATCHF_AVERAGE = 0x080,
    HATCHF_TYPE4 = 0x200,
    HATCHF_CROSS = 0x400,
};

enum HatchType {
    HATCHTYPE_ONEWAY = 0,    // parallel lines, each drawn the same way
    HATCHTYPE_BIDIR = 1,     // back and forth
    HATCHTYPE_RING = 2,      // loops following the edge
    HATCHTYPE_JOINED = 3,    // back and forth, joined where the link stays inside
    HATCHTYPE_PIECES = 4,    // as 3, piece by piece
};

class CHatchFill
{
public:
    static constexpr int MAX_PASSES = 1000;
    static constexpr long long MAX_LINES = 2000000;
    static constexpr long long MAX_OFFSETS = 20000;
    static constexpr size_t MAX_OUTLINES = 100000;
    static constexpr int MAX_LOOPS = 1000;

    // What a fill may still compute; null where a caller sets no limit. cut is set when a
    // limit left out part of the fill.
    struct Budget
    {
        long long lines = MAX_LINES;
        long long offsets = MAX_OFFSETS;
        bool cut = false;
    };

    explicit CHatchFill(double tol = 0.01) : m_dTol(tol > 0.0 ? tol : 0.01) {}

    // The hatch type the flag bits say (first match: ring, then the back-and-forth kinds).
    static int GetHatchType(int flags);
    // The type bits of a type (0 for an unknown one).
    static int GetTypeBits(int type);

    // An outline of the shape tag. Outlines that are not closed are ignored.
    void AddOutline(const std::vector<Pt2d>& pts, int tag);
    void AddChain(const CSectChain& chain, int tag);
    // The clean loops of a painted area (FillOutline), as placed, of the shape tag.
    void AddPaintedArea(const std::vector<std::vector<Pt2d>>& loops, int tag);
    bool HasOutlines() const { return !m_outlines.empty(); }
    // Chains passed to AddChain that enclose nothing because their ends do not meet, and
    // which of them change the fill by being left out (COpenCurves).
    int GetOpenCount() const { return m_open.GetCount(); }
    COpenCurves::Verdict JudgeOpen(const std::function<bool()>& goOn = {}) const { return m_open.Judge(m_outlines, goOn); }

    // Appends the paths of the enabled blocks; returns the number appended.
    int Fill(const CHatchParam* blocks, int count, std::vector<FillPath>& out);
    // Told the share of a Fill done now and then; false there stops it: it appends nothing and
    // IsCancelled says so.
    void SetProgress(std::function<bool(double)> progress) { m_progress = std::move(progress); }
    bool IsCancelled() const { return m_bCancelled; }
    // One block, enabled or not.
    int FillBlock(const CHatchParam& block, std::vector<FillPath>& out);
    // A guard below left out part of what the blocks asked for (the fill is incomplete and the
    // operator is to be told so).
    bool IsCut() const { return m_budget.cut; }

    // Told the share of a piece of work done (0..1) as it goes; false there stops the work.
    using Tell = std::function<bool(double)>;

    // The lines of one region (the engine's core, for callers that have a region already).
    // angle in degrees; dist > 0; reduction >= 0. tell, when set, is told before each line and
    // stops the lines where it answers false (what was made stays in out).
    struct LineSet
    {
        double angle = 0.0;
        double dist = 1.0;
        double startOffset = 0.0;
        double endOffset = 0.0;
        double reduction = 0.0;
        double boardStep = 0.0;
        bool average = false;
        int type = HATCHTYPE_ONEWAY;
    };
    static int FillLines(const CFillRegion& region, const LineSet& set, int pen, std::vector<FillPath>& out,
                         Budget* budget = nullptr, const Tell& tell = {});
    // Type 2: loops inward (outward when reverse) dist apart; tell as for FillLines, before each
    // ring (a stopped fill appends nothing).
    static int FillRings(const CFillRegion& region, double dist, bool reverse, int pen, double tol,
                         std::vector<FillPath>& out, Budget* budget = nullptr, const Tell& tell = {});

private:
    const std::vector<CFillRegion>& Shapes(bool allCalc, const std::function<bool(double)>& progress);
    // The share done reported; false once the operator stopped.
    bool Report(double share);
    // One shape's fill; tell is told the share of it done, and is false once stopped.
    int FillShape(const CFillRegion& base, const CHatchParam& b, std::vector<FillPath>& out, const Tell& tell);
    // Takes n offsets from the budget; false (and nothing taken) when fewer are left.
    bool TakeOffsets(long long n);

    double m_dTol;
    std::vector<FillOutline> m_outlines;
    int m_nAreas = 0;
    bool m_bShapesAll = false, m_bShapesEach = false;
    std::vector<CFillRegion> m_all, m_each;
    bool m_bRefused = false;   // the outlines were refused as a pile
    COpenCurves m_open{m_dTol};
    Budget m_budget;
    std::function<bool(double)> m_progress;
    bool m_bCancelled = false;
    int m_nBlock = 0, m_nBlocks = 1;   // the block being filled, of those enabled
    int m_nTold = -1;                  // thousandths last told
};
