#include "platform/fennix/vector/EntVectorFile.h"

#include "platform/fennix/fill/CurveJoin.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"
#include "platform/tresk/Paint.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

REGISTER_ENTITY_KIND(CEntVectorFile, ENT_VECTORFILE)

namespace {

constexpr double MM_PER_INCH = 25.4;
// Optimize curve: an edge shorter than this (millimetres) has no length, points this close are one.
constexpr double OPTIMIZE_TOL_MM = 0.001;
// Records inside the entity's own record: the painted elements, each element with its own copy
// of its outlines (as written before the elements shared them) or over a list of outlines kept
// once; and each outline.
constexpr quint32 REC_PAINT = 1;
constexpr quint32 REC_PAINTSHARED = 2;
constexpr quint32 REC_PAINTCHAIN = 1;
// The children that draw the element outlines, in the order the items list them.
constexpr quint32 REC_PAINTOWNER = 3;
// A painted item's rule byte carries this when the item's clip outlines follow its chains ...
constexpr quint8 PAINT_CLIPPED = 0x80;
// ... and this when its colour and opacity follow its clear byte (else opaque black or white).
constexpr quint8 PAINT_COLOUR = 0x40;
// In place of the painted elements: they were edited out of PAINT_RANGE and left out.
constexpr quint32 REC_PAINTBEYOND = 4;
// Where the painted elements are kept, in the content's coordinates: an import puts its curves
// within it, the contour library paints nothing beyond it, and the writer and the reader of the
// elements hold it both.
constexpr double PAINT_RANGE = VEC_MAX_COORD;

// Beyond, the elements cost their flattening and paint nothing: filled as drawn.
bool IsPaintWithin(const std::vector<std::unique_ptr<CSectChain>>& chains)
{
    return std::all_of(chains.begin(), chains.end(),
                       [](const auto& c) { return CEntCurve2d::IsChainWithin(*c, PAINT_RANGE); });
}

QString FarAreaNote(const QString& path)
{
    return gf_Str("VECNOTE_FARAREA", "The curves of the vector file %1 were edited too far from its origin for its painted "
                                     "area to be kept: the area was left out; the curves are filled as drawn.")
        .arg(QFileInfo(path).fileName());
}

bool SameNodes(const CSectObject* a, const CSectObject* b)
{
    if (a->GetType() != b->GetType() || a->GetNodeCount() != b->GetNodeCount())
        return false;
    for (int k = 0; k < a->GetNodeCount(); ++k)
        if (a->GetNode(k) != b->GetNode(k))
            return false;
    if (a->GetType() == SECT_BEZIER) {
        const auto* pa = static_cast<const CSectBezier2d*>(a);
        const auto* pb = static_cast<const CSectBezier2d*>(b);
        for (int k = 0; k < pa->GetPtCount(); ++k)
            if (pa->GetPtArray()[k] != pb->GetPtArray()[k])
                return false;
    }
    return true;
}

bool HasNoLength(const CSectObject* s, double tol)
{
    switch (s->GetType()) {
    case SECT_POINT:
        return false;
    case SECT_POLYLINE:
    case SECT_BEZIER: {
        const Pt2d* pts = s->GetType() == SECT_POLYLINE ? static_cast<const CSectLine2d*>(s)->GetPtArray()
                                                          : static_cast<const CSectBezier2d*>(s)->GetPtArray();
        const int n = s->GetType() == SECT_POLYLINE ? static_cast<const CSectLine2d*>(s)->GetPtCount()
                                                      : static_cast<const CSectBezier2d*>(s)->GetPtCount();
        for (int k = 1; k < n; ++k)
            if (pts[k].Distance(pts[0]) > tol)
                return false;
        return true;
    }
    case SECT_ARC: {
        const auto* a = static_cast<const CSectArc2d*>(s);
        return a->GetRadius() * std::fabs(a->GetSweep()) <= tol;
    }
    default:
        return false;
    }
}

// Repeated points and inner points on a straight run go.
void SimplifyPolyline(CSectLine2d* line, double tol)
{
    const int n = line->GetPtCount();
    const Pt2d* in = line->GetPtArray();
    std::vector<Pt2d> out;
    out.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const Pt2d p = in[k];
        if (!out.empty() && out.back().Distance(p) <= tol)
            continue;
        while (out.size() >= 2) {
            const Pt2d a = out[out.size() - 2], b = out.back();
            const Pt2d ab = b - a, bp = p - b;
            const double len = ab.Length() + bp.Length();
            const double cross = ab.x * bp.y - ab.y * bp.x;
            const double dot = ab.x * bp.x + ab.y * bp.y;
            if (std::fabs(cross) <= tol * len && dot > 0.0)
                out.pop_back();
            else
                break;
        }
        out.push_back(p);
    }
    // A line of no length keeps its two ends: a polyline of one point is no curve to its reader.
    if (out.size() < 2 && n >= 2)
        out = {in[0], in[n - 1]};
    if (int(out.size()) != n)
        line->SetPtArray(int(out.size()), out.data());
}

// Joins the curves whose ends meet (CCurveJoin::JoinAll); the joined-away curves leave the list.
// For each curve as it came, the place of the curve that holds it now.
std::vector<int> ConnectCurves(std::vector<std::unique_ptr<CEntity>>& kids, double tol, const std::function<bool()>& goOn, bool* stopped)
{
    std::vector<CEntity*> ents;
    ents.reserve(kids.size());
    for (auto& k : kids)
        ents.push_back(k.get());
    const std::vector<int> into = CCurveJoin::JoinAll(ents, tol, goOn, stopped);
    std::vector<int> place(kids.size(), -1);
    int kept = 0;
    for (size_t k = 0; k < kids.size(); ++k)
        if (into[k] == int(k))
            place[k] = kept++;
    std::vector<int> at(kids.size());
    for (size_t k = 0; k < kids.size(); ++k)
        at[k] = place[size_t(into[k])];
    size_t n = 0;
    for (size_t k = 0; k < kids.size(); ++k)
        if (into[k] == int(k))
            kids[n++] = std::move(kids[k]);
    kids.resize(n);
    return at;
}

// The distance from p to edge k of the polyline.
double DistanceToEdge(const Pt2d& p, const std::vector<Pt2d>& line, size_t k)
{
    const Pt2d a = line[k], ab = line[k + 1] - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
    return p.Distance(a + ab * t);
}

// p lies off a corner of the polyline within tol of both its edges run on (and within twice tol
// of the corner): a copy drawn a little larger has its corners there, each side within tol.
bool NearCorner(const Pt2d& p, const std::vector<Pt2d>& line, double tol)
{
    const size_t n = line.size();
    const bool closed = n > 3 && line.front() == line.back();
    const auto offLine = [&](const Pt2d& a, const Pt2d& b) {
        const Pt2d ab = b - a;
        const double len = ab.Length();
        return len > 0.0 && std::fabs(ab.x * (p.y - a.y) - ab.y * (p.x - a.x)) / len <= tol;
    };
    for (size_t k = closed ? 0 : 1; k + 1 < n; ++k) {
        const Pt2d& v = line[k];
        if (p.Distance(v) > 2.0 * tol)
            continue;
        // The points before and after the corner, repeats of it passed over (round the start
        // of a closed one).
        size_t b = k, a = k;
        for (size_t step = 0; step < n && line[b] == v; ++step)
            b = b > 0 ? b - 1 : (closed ? n - 2 : 0);
        while (a + 1 < n && line[a] == v)
            ++a;
        if (!(line[b] == v) && !(line[a] == v) && offLine(line[b], v) && offLine(v, line[a]))
            return true;
    }
    return false;
}

// p lies within tol of the polyline (or off one of its corners, NearCorner). The edges about hint (where the point before lay) are
// tried first, so following a repeat along costs about its points, not their square; hint
// becomes the edge found.
bool NearPolyline(const Pt2d& p, const std::vector<Pt2d>& line, double tol, size_t& hint)
{
    if (line.size() < 2)
        return !line.empty() && p.Distance(line.front()) <= tol;
    constexpr size_t WINDOW = 8;
    const size_t edges = line.size() - 1;
    hint = std::min(hint, edges - 1);
    for (size_t k = hint > WINDOW ? hint - WINDOW : 0; k < std::min(edges, hint + WINDOW + 1); ++k)
        if (DistanceToEdge(p, line, k) <= tol) {
            hint = k;
            return true;
        }
    for (size_t k = 0; k < edges; ++k)
        if (DistanceToEdge(p, line, k) <= tol) {
            hint = k;
            return true;
        }
    return NearCorner(p, line, tol);
}

// Every point and edge middle of a lies within tol of b (or off its corners, NearCorner).
bool LiesOn(const std::vector<Pt2d>& a, const std::vector<Pt2d>& b, double tol)
{
    size_t hint = 0;
    for (size_t k = 0; k < a.size(); ++k)
        if (!NearPolyline(a[k], b, tol, hint) || (k + 1 < a.size() && !NearPolyline((a[k] + a[k + 1]) * 0.5, b, tol, hint)))
            return false;
    return true;
}

// Curves that repeat an earlier one within tol (both closed or both open, each lying on the
// other) go: marked twice, and filled, one inside the other, as a hole. For each child as it came,
// the place of the child that stands for it now.
std::vector<int> DropRepeats(std::vector<std::unique_ptr<CEntity>>& kids, double tol, const std::function<bool()>& goOn, bool* stopped)
{
    struct Outline
    {
        Box2d box;
        std::vector<Pt2d> pts;
    };
    // Outlines whose boxes repeat one another within tol lie in neighbouring cells of a grid over
    // the boxes' corners (x1, y1, x2, y2), twice tol wide: each is looked for among the outlines
    // kept before it in the one or two cells within tol of each corner, never among all.
    const double cell = 2.0 * tol;
    using Cells = std::array<std::int64_t, 4>;
    const auto cellsOf = [cell](double v, std::int64_t& lo, std::int64_t& hi, double reach) {
        const double a = std::floor((v - reach) / cell), b = std::floor((v + reach) / cell);
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 4e18 || std::fabs(b) > 4e18)
            return false;
        lo = std::int64_t(a);
        hi = std::int64_t(b);
        return true;
    };
    const auto key = [](const Cells& c) {
        std::uint64_t h = 0x632BE59BD9B4E019ull;
        for (const std::int64_t v : c)
            h = (h ^ std::uint64_t(v)) * 0x9E3779B97F4A7C15ull;
        return h;
    };
    // Curves are flattened finely and compared within tol and what flattening both may take off
    // them (a circle drawn again 0.008 larger is a repeat whatever points its arcs get).
    constexpr double FLAT_SHARE = 0.05;
    const double near = tol * (1.0 + 2.0 * FLAT_SHARE);
    // Outlines of one box that are not repeats of one another (different shapes in one frame)
    // are compared with at most this many kept before them: the look stays linear.
    constexpr int MAX_LOOKS = 64;
    std::unordered_map<std::uint64_t, std::vector<size_t>> grid;
    std::vector<int> twin(kids.size(), -1);   // the earlier child a child repeats
    std::vector<Outline> outlines(kids.size());
    for (size_t k = 0; k < kids.size(); ++k) {
        if (goOn && k % 1024 == 0 && !goOn()) {
            if (stopped)
                *stopped = true;
            return {};
        }
        const CSectChain* c = kids[k]->GetType() == ENT_CURVE ? kids[k]->GetSectChain() : nullptr;
        if (!c || c->IsEmpty())
            continue;
        Outline& o = outlines[k];
        for (const CSectObject* sect = c->GetSectHead(); sect; sect = sect->GetNext())
            sect->GetPolyline(tol * FLAT_SHARE, o.pts);
        for (const Pt2d& p : o.pts)
            o.box += p;
        if (c->IsClosed() && !o.pts.empty())
            o.pts.push_back(o.pts.front());
        const double corner[4] = {o.box.x1, o.box.y1, o.box.x2, o.box.y2};
        std::int64_t lo[4], hi[4];
        bool placed = true;
        for (int d = 0; d < 4; ++d)
            placed = placed && cellsOf(corner[d], lo[d], hi[d], tol);
        if (!placed)
            continue;
        int looks = 0;
        long best = -1;
        Cells at;
        for (at[0] = lo[0]; at[0] <= hi[0]; ++at[0])
            for (at[1] = lo[1]; at[1] <= hi[1]; ++at[1])
                for (at[2] = lo[2]; at[2] <= hi[2]; ++at[2])
                    for (at[3] = lo[3]; at[3] <= hi[3]; ++at[3]) {
                        const auto it = grid.find(key(at));
                        if (it == grid.end())
                            continue;
                        for (const size_t j : it->second) {
                            const Outline& oj = outlines[j];
                            if ((best >= 0 && long(j) >= best) || looks >= MAX_LOOKS || std::fabs(oj.box.x1 - o.box.x1) > tol
                                || std::fabs(oj.box.y1 - o.box.y1) > tol || std::fabs(oj.box.x2 - o.box.x2) > tol
                                || std::fabs(oj.box.y2 - o.box.y2) > tol
                                || kids[j]->GetSectChain()->IsClosed() != c->IsClosed())
                                continue;
                            ++looks;
                            if (LiesOn(o.pts, oj.pts, near) && LiesOn(oj.pts, o.pts, near))
                                best = long(j);
                        }
                    }
        if (best >= 0) {
            twin[k] = int(best);
            continue;
        }
        std::int64_t mid[4];
        for (int d = 0; d < 4; ++d)
            cellsOf(corner[d], mid[d], mid[d], 0.0);
        grid[key({mid[0], mid[1], mid[2], mid[3]})].push_back(k);
    }
    std::vector<int> place(kids.size(), -1);
    size_t n = 0;
    for (size_t k = 0; k < kids.size(); ++k) {
        if (twin[k] < 0) {
            place[k] = int(n);
            kids[n++] = std::move(kids[k]);
        } else {
            place[k] = place[size_t(twin[k])];
        }
    }
    kids.resize(n);
    return place;
}

} // namespace

Pt2d CEntVectorFile::GetDatumPoint(const Box2d& box, int datum)
{
    const Pt2d c = box.GetCenterPt();
    switch (datum) {
    case 0: return Pt2d(box.x1, box.y1);
    case 1: return Pt2d(c.x, box.y1);
    case 2: return Pt2d(box.x2, box.y1);
    case 3: return Pt2d(box.x2, c.y);
    case 4: return Pt2d(box.x2, box.y2);
    case 5: return Pt2d(c.x, box.y2);
    case 6: return Pt2d(box.x1, box.y2);
    case 7: return Pt2d(box.x1, c.y);
    default: return c;
    }
}

void CEntVectorFile::Optimize(CSectChain& chain, double tol)
{
    // The kept sections are relinked in one pass: taking them out of the chain one by one would
    // walk the chain for each.
    int left = chain.GetSectCount();
    CSectObject* kept = nullptr;
    CSectObject* last = nullptr;
    for (CSectObject* s = chain.DetachAll(); s;) {
        CSectObject* next = s->GetNext();
        s->SetPrev(nullptr);
        s->SetNext(nullptr);
        // Keep one section of a chain that has nothing else.
        if (left > 1 && (HasNoLength(s, tol) || (last && SameNodes(last, s)))) {
            delete s;
            --left;
        } else {
            if (last) {
                last->SetNext(s);
                s->SetPrev(last);
            } else {
                kept = s;
            }
            last = s;
        }
        s = next;
    }
    chain.AddSectToTail(kept);
    chain.MergeSection();
    for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext())
        if (s->GetType() == SECT_POLYLINE)
            SimplifyPolyline(static_cast<CSectLine2d*>(s), tol);
    chain.UpdateBox();
}

VecReadOptions CEntVectorFile::GetDefaultOptions()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    VecReadOptions opt;
    opt.m_bDxfUnitInch = cfg && cfg->m_bDxfUnitInch;
    return opt;
}

int CEntVectorFile::ImportFile(const QString& path)
{
    return ImportFile(path, GetDefaultOptions());
}

int CEntVectorFile::ImportFile(const QString& path, const VecReadOptions& opt)
{
    const CTolvexCfg* cfg = gf_GetCfg();
    QElapsedTimer clock;
    clock.start();
    VecReadResult res;
    m_lastNotes.clear();
    if (!CVecImport::ReadFile(path, opt, res)) {
        m_nLastError = res.m_nError;
        m_strLastError = CVecImport::ErrorText(res);
        return 0;
    }
    m_nLastError = VECERR_OK;
    m_strLastError.clear();
    m_lastNotes = res.m_notes;
    const double toDoc = cfg && cfg->m_nUnitType != 0 ? 1.0 / MM_PER_INCH : 1.0;
    CMatrix2d unit;
    unit.Scale(0.0, 0.0, toDoc, toDoc);
    for (auto& c : res.m_chains)
        c->Transform(unit);
    const double tol = OPTIMIZE_TOL_MM * toDoc;
    // Every step sees Cancel and the time budget; the steps between the read and the painting
    // cannot tell their share (busy).
    bool cancelled = false, overBudget = false;
    const auto progress = [&](double share) {
        overBudget = opt.m_nTimeBudgetMs > 0 && clock.elapsed() > opt.m_nTimeBudgetMs;
        return !overBudget && (!opt.m_progress || opt.m_progress(share));
    };
    const auto busy = [&progress]() { return progress(-1.0); };
    // A stop leaves the entity as it was: its placement and its painted elements too.
    const CMatrix2d oldPlace = m_matPlace;
    const std::shared_ptr<const PaintSet> oldPaint = m_pPaint;
    const std::shared_ptr<const PaintLoops> oldCache = m_pPaintCache;
    const std::vector<int> oldEdited = m_edited;
    const QString oldNote = m_readNote;
    const auto fail = [&]() {
        m_matPlace = oldPlace;
        m_pPaint = oldPaint;
        m_pPaintCache = oldCache;
        m_edited = oldEdited;
        m_readNote = oldNote;
        m_nLastError = overBudget ? VECERR_BUDGET : VECERR_CANCELLED;
        m_strLastError = CVecImport::ErrorText(m_nLastError);
        m_lastNotes.clear();
        return 0;
    };
    // The painted elements first: joining and cleaning the curves must not mix what they paint.
    std::shared_ptr<PaintSet> paint = MakePaintSet(res);
    std::vector<int> chainKid;
    int repeats = 0;
    std::vector<std::unique_ptr<CEntity>> kids =
        MakeContent(res.m_chains, m_nFlag, tol, &chainKid, &repeats, busy, &cancelled);
    if (cancelled)
        return fail();
    if (repeats > 0)
        m_lastNotes.append(gf_Str("VECNOTE_REPEATS", "%1 outlines that repeated others were left out.").arg(repeats));
    // Each element's outline is drawn by the child its chain became, as the whole child or
    // joined in it with others.
    if (paint) {
        for (int& o : paint->owner)
            o = o >= 0 && size_t(o) < chainKid.size() ? chainKid[size_t(o)] : -1;
        std::vector<const CSectChain*> curves;
        for (const auto& k : kids)
            curves.push_back(k->GetType() == ENT_CURVE ? k->GetSectChain() : nullptr);
        if (!LinkOutlines(*paint, curves, ContentTol(), busy))
            return fail();
    }
    PlaceContent(kids);
    m_pPaint = std::move(paint);
    m_pPaintCache.reset();
    m_edited.clear();
    m_readNote.clear();
    // Painted elements piled on each other take a while to unite: the import paints them once,
    // at the size they come in, showing its progress and seeing Cancel and the time budget.
    PaintCache(progress, &cancelled);
    if (cancelled)
        return fail();
    DestroyAllChild();
    for (auto& k : kids) {
        k->SetPen(GetPen());
        if (k->InsertToChildTail(this))
            k.release();
    }
    m_strFileName = path;
    UpdateBox(UPDATEBOX_TREE);
    return 1;
}

std::vector<std::unique_ptr<CEntity>> CEntVectorFile::MakeContent(std::vector<std::unique_ptr<CSectChain>>& chains, unsigned flag, double tol,
                                                                   std::vector<int>* chainKid, int* repeats,
                                                                   const std::function<bool()>& goOn, bool* stopped)
{
    bool stop = false;
    // The children MakeChildren makes: a curve for each chain, the points together where the
    // first of them is.
    std::vector<int> kidOf(chains.size(), -1);
    int kid = 0;
    bool points = false;
    for (size_t k = 0; k < chains.size(); ++k) {
        if (chains[k]->IsEmpty())
            continue;
        if (chains[k]->GetSectCount() != 1 || chains[k]->GetSectHead()->GetType() != SECT_POINT)
            kidOf[k] = kid++;
        else if (!points)
            points = true, ++kid;
    }
    std::vector<std::unique_ptr<CEntity>> kids = MakeChildren(chains);
    // Ends meet where the fill takes them as meeting.
    if (flag & VF_AUTOCONNECT) {
        const std::vector<int> joined = ConnectCurves(kids, CEntFillGroup::FillTol(), goOn, &stop);
        for (int& k : kidOf)
            k = k >= 0 ? joined[size_t(k)] : -1;
    }
    if (flag & VF_OPTIMIZE)
        for (size_t k = 0; k < kids.size() && !stop; ++k) {
            if (goOn && k % 1024 == 0 && !goOn())
                stop = true;
            else if (kids[k]->GetType() == ENT_CURVE)
                Optimize(*kids[k]->GetSectChain(), tol);
        }
    const std::vector<int> kept = stop ? std::vector<int>() : DropRepeats(kids, CEntFillGroup::FillTol(), goOn, &stop);
    if (stop) {
        if (stopped)
            *stopped = true;
        return {};
    }
    for (int& k : kidOf)
        k = k >= 0 ? kept[size_t(k)] : -1;
    if (repeats)
        *repeats = int(kept.size() - kids.size());
    if (chainKid)
        *chainKid = std::move(kidOf);
    return kids;
}

std::vector<std::unique_ptr<CEntity>> CEntVectorFile::MakeChildren(std::vector<std::unique_ptr<CSectChain>>& chains)
{
    // In file order; the points of a cloud (and lone points) share one entity.
    std::vector<std::unique_ptr<CEntity>> kids;
    CEntPoint2d* points = nullptr;
    for (auto& c : chains) {
        if (c->IsEmpty())
            continue;
        if (c->GetSectCount() == 1 && c->GetSectHead()->GetType() == SECT_POINT) {
            if (!points) {
                kids.push_back(std::make_unique<CEntPoint2d>());
                points = static_cast<CEntPoint2d*>(kids.back().get());
            }
            points->AddPt(c->GetSectHead()->GetNode(0));
            continue;
        }
        auto curve = std::make_unique<CEntCurve2d>();
        curve->m_chain.SetCloseFlag(c->IsClosed());
        curve->m_chain.AddSectToTail(c->DetachAll());
        kids.push_back(std::move(curve));
    }
    return kids;
}

std::shared_ptr<CEntVectorFile::PaintSet> CEntVectorFile::MakePaintSet(const VecReadResult& res)
{
    if (res.m_paints.size() != res.m_chains.size())
        return nullptr;
    bool fills = false;
    for (const VecPaint& p : res.m_paints)
        fills = fills || p.kind == VECPAINT_NONZERO || p.kind == VECPAINT_EVENODD;
    if (!fills)
        return nullptr;
    auto set = std::make_shared<PaintSet>();
    long drawn = -1;   // the item of the outlines drawn only
    int element = -1;
    // The items of the element being read: one, or one for each band of its gradient.
    size_t first = 0, last = 0;
    // Groups, by where they start (a group before those it holds): their bounds become items.
    // The outlines drawn only are one item outside every group, before the one they first
    // appear in.
    std::vector<const VecGroup*> open;
    size_t nextGroup = 0, outermost = 0;
    const auto bounds = [&](size_t k) {
        while (!open.empty() && open.back()->last <= k) {
            set->items.push_back({{}, NC_PAINT_GROUP_END, false, {}});
            open.pop_back();
            element = -1;
        }
        for (; nextGroup < res.m_groups.size() && res.m_groups[nextGroup].first <= k; ++nextGroup) {
            const VecGroup& g = res.m_groups[nextGroup];
            if (g.last <= k)
                continue;
            if (open.empty())
                outermost = set->items.size();
            open.push_back(&g);
            set->items.push_back({{}, NC_PAINT_GROUP, nc_Fill(0, 0, 0, g.opacity), {}});
            element = -1;
        }
    };
    for (size_t k = 0; k < res.m_chains.size(); ++k) {
        bounds(k);
        const VecPaint& p = res.m_paints[k];
        if (p.kind == VECPAINT_NONE)
            continue;
        set->chains.push_back(std::make_unique<CSectChain>(*res.m_chains[k]));
        set->owner.push_back(int(k));   // the chain's place, until it is known as a child
        const CSectChain* chain = set->chains.back().get();
        if (p.kind == VECPAINT_DRAWN) {
            if (drawn < 0) {
                drawn = long(open.empty() ? set->items.size() : outermost);
                set->items.insert(set->items.begin() + drawn, {{}, NC_PAINT_DRAWN, false, {}});
                if (!open.empty())
                    ++outermost;
            }
            set->items[size_t(drawn)].chains.push_back(chain);
            element = -1;
            continue;
        }
        if (p.element != element) {
            element = p.element;
            first = set->items.size();
            const int rule = p.kind == VECPAINT_EVENODD ? NC_PAINT_EVENODD : NC_PAINT_NONZERO;
            if (p.bands < 0 || size_t(p.bands) >= res.m_bands.size()) {
                set->items.push_back({{}, rule, p.fill, {}});
            } else {
                for (const VecBand& band : res.m_bands[size_t(p.bands)]) {
                    if (band.effect == VECFILL_NOTHING)
                        continue;
                    nc_PaintItem& item = set->items.emplace_back(nc_PaintItem{{}, rule, band.fill, {}});
                    for (const auto& c : band.area) {
                        set->chains.push_back(std::make_unique<CSectChain>(*c));
                        set->owner.push_back(-1);
                        item.clip.push_back(set->chains.back().get());
                    }
                }
            }
            last = set->items.size();
        }
        for (size_t i = first; i < last; ++i)
            set->items[i].chains.push_back(chain);
    }
    bounds(res.m_chains.size());
    return set;
}

std::shared_ptr<const CEntVectorFile::PaintSet> CEntVectorFile::LoopsPaintSet(const std::vector<std::vector<Pt2d>>& loops) const
{
    // Clean loops: non-zero winding gives back exactly their area.
    const CMatrix2d back = m_matPlace.GetInverse();
    auto set = std::make_shared<PaintSet>();
    set->items.push_back({{}, NC_PAINT_NONZERO, false, {}});
    for (const auto& loop : loops) {
        if (loop.size() < 3)
            continue;
        std::vector<Pt2d> pts;
        pts.reserve(loop.size() + 1);
        for (const Pt2d& p : loop)
            pts.push_back(back.TransformPt(p));
        pts.push_back(pts.front());
        auto chain = std::make_unique<CSectChain>();
        chain->AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
        chain->SetCloseFlag(1);
        chain->UpdateBox();
        set->items.back().chains.push_back(chain.get());
        set->chains.push_back(std::move(chain));
        set->owner.push_back(-1);
    }
    return set;
}

namespace {

// The point lies within tol of the section.
bool LiesNear(const CSectObject* s, const Pt2d& p, double tol)
{
    int seg = 0;
    double t = 0.0, d = 0.0;
    Pt2d q;
    return s->GetNearPt(p, seg, t, q, d) && d <= tol;
}

// Two sections run alike within tol: the same ends, and points along each lie on the other (so
// an arc matches the curve a stretch made of it).
bool SameSect(const CSectObject* a, const CSectObject* b, double tol)
{
    if (a->GetStart().Distance(b->GetStart()) > tol || a->GetEnd().Distance(b->GetEnd()) > tol)
        return false;
    if (a->GetType() == b->GetType() && a->GetNodeCount() == b->GetNodeCount()) {
        // Of one kind: their nodes and their middles.
        for (int k = 0; k < a->GetNodeCount(); ++k)
            if (a->GetNode(k).Distance(b->GetNode(k)) > tol)
                return false;
        return a->GetPoint(0.5).Distance(b->GetPoint(0.5)) <= tol;
    }
    for (const double t : {0.25, 0.5, 0.75})
        if (!LiesNear(b, a->GetPoint(t), tol) || !LiesNear(a, b->GetPoint(t), tol))
            return false;
    return true;
}

std::vector<const CSectObject*> SectsOf(const CSectChain& c)
{
    std::vector<const CSectObject*> out;
    for (const CSectObject* s = c.GetSectHead(); s; s = s->GetNext())
        out.push_back(s);
    return out;
}

// The sections of o run alike those of s from at on.
bool RunMatches(const std::vector<const CSectObject*>& o, const std::vector<const CSectObject*>& s, size_t at, double tol)
{
    if (o.empty() || at + o.size() > s.size())
        return false;
    for (size_t i = 0; i < o.size(); ++i)
        if (!SameSect(o[i], s[at + i], tol))
            return false;
    return true;
}

int NodeTotal(const std::vector<const CSectObject*>& sects)
{
    int n = 0;
    for (const CSectObject* s : sects)
        n += s->GetNodeCount();
    return n;
}

// The part of the sections from node (s0, n0) to node (s1, n1), in their order.
std::unique_ptr<CSectChain> SpanOf(const std::vector<const CSectObject*>& sects, int s0, int n0, int s1, int n1)
{
    auto part = std::make_unique<CSectChain>();
    for (int j = s0; j <= s1 && j < int(sects.size()); ++j) {
        const int a = j == s0 ? n0 : 0, b = j == s1 ? n1 : sects[size_t(j)]->GetNodeCount() - 1;
        if (CSectObject* piece = a >= b ? nullptr : a == 0 && b == sects[size_t(j)]->GetNodeCount() - 1 ? sects[size_t(j)]->GetSelfCopy()
                                                                                                     : sects[size_t(j)]->GetSubSegCopy(a, b))
            part->AddSectToTail(piece);
    }
    part->UpdateBox();
    return part;
}

// Points along a (its ends and the middles of its first, middle and last sections) lie within
// tol of b.
bool LiesAlong(const std::vector<const CSectObject*>& a, const std::vector<const CSectObject*>& b, double tol)
{
    if (a.empty() || b.empty())
        return false;
    const auto near = [&](const Pt2d& p) {
        return std::any_of(b.begin(), b.end(), [&](const CSectObject* s) { return LiesNear(s, p, tol); });
    };
    return near(a.front()->GetStart()) && near(a.back()->GetEnd()) && near(a.front()->GetPoint(0.5))
           && near(a[a.size() / 2]->GetPoint(0.5)) && near(a.back()->GetPoint(0.5));
}

Box2d BoxOf(const std::vector<const CSectObject*>& sects)
{
    Box2d box;
    for (const CSectObject* s : sects)
        box += s->GetBox();
    return box;
}

// The children's nodes in cells of twice the tolerance: what lies near a point is in its cell
// and the eight round it.
class NodeGrid
{
public:
    struct Entry
    {
        int kid, sect, node;
    };
    explicit NodeGrid(double tol) : m_cell(2.0 * std::max(tol, 1e-9)) {}
    void Add(const Pt2d& p, const Entry& e) { m_cells[Key(Cell(p.x), Cell(p.y))].push_back(e); }
    template <class F> void Near(const Pt2d& p, const F& f) const
    {
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                if (const auto it = m_cells.find(Key(cx + dx, cy + dy)); it != m_cells.end())
                    for (const Entry& e : it->second)
                        f(e);
    }

private:
    std::int64_t Cell(double v) const { return std::int64_t(std::clamp(std::floor(v / m_cell), -1e9, 1e9)); }
    static std::uint64_t Key(std::int64_t x, std::int64_t y) { return (std::uint64_t(x) << 32) ^ std::uint64_t(std::uint32_t(y)); }
    double m_cell;
    std::unordered_map<std::uint64_t, std::vector<Entry>> m_cells;
};

} // namespace

bool CEntVectorFile::LinkOutlines(PaintSet& set, const std::vector<const CSectChain*>& kids, double tol, const std::function<bool()>& goOn)
{
    if (set.piece.size() != set.chains.size())
        set.piece.assign(set.chains.size(), {});
    std::unordered_map<const CSectChain*, size_t> index;
    for (size_t k = 0; k < set.chains.size(); ++k)
        index.emplace(set.chains[k].get(), k);
    std::vector<char> element(set.chains.size(), 0);
    for (const nc_PaintItem& item : set.items)
        for (const CSectChain* c : item.chains)
            element[index.at(c)] = 1;
    std::vector<std::vector<const CSectObject*>> kidSects(kids.size());
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i])
            kidSects[i] = SectsOf(*kids[i]);
    // Made when an outline is first looked for.
    std::optional<NodeGrid> nodes;
    const auto grid = [&]() -> const NodeGrid& {
        if (!nodes) {
            nodes.emplace(tol);
            for (size_t i = 0; i < kids.size(); ++i)
                for (size_t j = 0; j < kidSects[i].size(); ++j)
                    for (int n = 0; n < kidSects[i][j]->GetNodeCount(); ++n)
                        nodes->Add(kidSects[i][j]->GetNode(n), {int(i), int(j), n});
        }
        return *nodes;
    };
    std::unordered_map<int, Box2d> kidBox;
    const auto boxOf = [&](int kid) -> const Box2d& {
        const auto it = kidBox.find(kid);
        return it != kidBox.end() ? it->second : kidBox.emplace(kid, BoxOf(kidSects[size_t(kid)])).first->second;
    };
    // How an outline lies in its child, best first: the whole child, or the part between two of
    // its nodes (joined with others, or cleaned, at the import).
    enum Match { WHOLE, SPAN, NONE };
    std::vector<char> somewhere(set.chains.size(), 0);
    std::vector<std::vector<size_t>> drawn(kids.size());   // each child's outlines
    // The elements come in the order of the curves: the next outline's child is looked for from
    // the last one's on.
    size_t last = 0;
    for (size_t k = 0; k < set.chains.size(); ++k) {
        if (goOn && k % 256 == 0 && !goOn())
            return false;
        const CSectChain& c = *set.chains[k];
        const int known = set.owner[k];
        if (!element[k] || c.IsEmpty() || (known >= 0 && (size_t(known) >= kids.size() || !kids[size_t(known)])))
            continue;
        const std::vector<const CSectObject*> o = SectsOf(c);
        if (known >= 0 && o.size() == kidSects[size_t(known)].size() && NodeTotal(o) == NodeTotal(kidSects[size_t(known)])) {
            // As many sections and nodes as its child: the whole of it (or a repeat of it).
            drawn[size_t(known)].push_back(k);
            last = size_t(known);
            continue;
        }
        Match best = NONE;
        size_t bestKid = 0;
        PaintSet::Piece bestPiece;
        const auto rank = [&](size_t kid) { return kid >= last ? kid - last : kid + kids.size(); };
        const auto better = [&](int kid, Match m) {
            return (known < 0 || kid == known) && (m < best || (m == best && rank(size_t(kid)) < rank(bestKid)));
        };
        // The nodes of the children at the outline's end.
        std::vector<NodeGrid::Entry> ends;
        const Pt2d start = c.GetStart(), end = c.GetEnd();
        grid().Near(end, [&](const NodeGrid::Entry& e) {
            if (kidSects[size_t(e.kid)][size_t(e.sect)]->GetNode(e.node).Distance(end) <= tol)
                ends.push_back(e);
        });
        std::optional<Box2d> box;
        grid().Near(start, [&](const NodeGrid::Entry& e) {
            const auto& sects = kidSects[size_t(e.kid)];
            if (sects[size_t(e.sect)]->GetNode(e.node).Distance(start) > tol)
                return;
            if (e.sect == 0 && e.node == 0 && o.size() == sects.size() && better(e.kid, WHOLE) && RunMatches(o, sects, 0, tol)) {
                best = WHOLE, bestKid = size_t(e.kid), bestPiece = {};
                return;
            }
            if (!better(e.kid, SPAN))
                return;
            if (!box)
                box = BoxOf(o);
            const Box2d& in = boxOf(e.kid);
            if (box->x1 < in.x1 - tol || box->y1 < in.y1 - tol || box->x2 > in.x2 + tol || box->y2 > in.y2 + tol)
                return;
            for (const NodeGrid::Entry& f : ends) {
                if (f.kid != e.kid || (f.sect == e.sect && f.node == e.node))
                    continue;
                const bool reversed = f.sect < e.sect || (f.sect == e.sect && f.node < e.node);
                const NodeGrid::Entry& a = reversed ? f : e;
                const NodeGrid::Entry& b = reversed ? e : f;
                const std::unique_ptr<CSectChain> span = SpanOf(sects, a.sect, a.node, b.sect, b.node);
                const std::vector<const CSectObject*> spanSects = SectsOf(*span);
                if (better(e.kid, SPAN) && LiesAlong(o, spanSects, tol) && LiesAlong(spanSects, o, tol)) {
                    best = SPAN, bestKid = size_t(e.kid);
                    bestPiece = {PaintSet::Piece::SPAN, a.sect, a.node, b.sect, b.node, int(sects.size()), NodeTotal(sects), reversed};
                }
            }
        });
        if (best == NONE && known >= 0) {
            // Joined and cleaned at the import past recognising.
            best = SPAN;
            bestKid = size_t(known);
            bestPiece.kind = PaintSet::Piece::SOMEWHERE;
        }
        if (best == NONE)
            continue;
        set.owner[k] = int(bestKid);
        set.piece[k] = bestPiece;
        somewhere[k] = bestPiece.kind == PaintSet::Piece::SOMEWHERE;
        drawn[bestKid].push_back(k);
        last = bestKid;
    }
    // A child some outline lies somewhere in: its outlines take it whole when they all are alike
    // (repeats of one outline), else the first takes it and the others go when it is edited.
    for (const std::vector<size_t>& outlines : drawn) {
        if (std::none_of(outlines.begin(), outlines.end(), [&](size_t k) { return somewhere[k] != 0; }))
            continue;
        const std::vector<const CSectObject*> first = SectsOf(*set.chains[outlines.front()]);
        const bool alike = std::all_of(outlines.begin(), outlines.end(), [&](size_t k) {
            const std::vector<const CSectObject*> o = SectsOf(*set.chains[k]);
            return o.size() == first.size() && RunMatches(o, first, 0, tol);
        });
        for (const size_t k : outlines)
            set.piece[k].kind = alike ? PaintSet::Piece::WHOLE : PaintSet::Piece::SOMEWHERE;
    }
    if (std::all_of(set.piece.begin(), set.piece.end(), [](const PaintSet::Piece& p) { return p.kind == PaintSet::Piece::WHOLE; }))
        set.piece.clear();
    return true;
}

bool CEntVectorFile::PaintSet::Bound() const
{
    std::unordered_set<const CSectChain*> known;
    for (size_t k = 0; k < chains.size(); ++k)
        if (owner[k] >= 0)
            known.insert(chains[k].get());
    for (const nc_PaintItem& item : items)
        for (const CSectChain* c : item.chains)
            if (!known.count(c))
                return false;
    return true;
}

std::shared_ptr<CEntVectorFile::PaintSet> CEntVectorFile::PaintSet::Rebuilt(
    const std::function<int(int owner, std::unique_ptr<CSectChain>& chain)>& take) const
{
    auto set = std::make_shared<PaintSet>();
    std::unordered_map<const CSectChain*, const CSectChain*> now;
    for (size_t k = 0; k < chains.size(); ++k) {
        auto copy = std::make_unique<CSectChain>(*chains[k]);
        const int o = take(owner[k], copy);
        if (!copy)
            continue;
        now[chains[k].get()] = copy.get();
        set->chains.push_back(std::move(copy));
        set->owner.push_back(o);
        if (!piece.empty())
            set->piece.push_back(piece[k]);
    }
    const auto map = [&now](const std::vector<const CSectChain*>& in) {
        std::vector<const CSectChain*> out;
        for (const CSectChain* c : in)
            if (auto it = now.find(c); it != now.end())
                out.push_back(it->second);
        return out;
    };
    set->items.reserve(items.size());
    for (const nc_PaintItem& item : items)
        set->items.push_back({map(item.chains), item.rule, item.fill, map(item.clip)});
    return set;
}

namespace {

// The most the matrix stretches a length: its linear part's largest singular value.
double MaxStretch(const CMatrix2d& m)
{
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const double sum = a * a + b * b + c * c + d * d;
    const double det = a * d - b * c;
    return std::sqrt(0.5 * (sum + std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det))));
}

} // namespace

double CEntVectorFile::ContentTol() const
{
    // The tolerance as placed, over the placement's stretch.
    return CEntFillGroup::FillTol() / std::max(MaxStretch(m_matPlace), 1e-12);
}

const CEntVectorFile::PaintLoops* CEntVectorFile::PaintCache(const std::function<bool(double)>& progress,
                                                             bool* cancelled) const
{
    if (!m_pPaint)
        return nullptr;
    // Flattened within the fill's tolerance as placed; loops made finer than needed serve as
    // they are.
    const double tol = ContentTol();
    size_t key = 0;
    CurrentPaint(&key, true);
    if (!m_pPaintCache || m_pPaintCache->tol > tol * (1.0 + 1e-9) || m_pPaintCache->key != key) {
        const std::shared_ptr<const PaintSet> paint = CurrentPaint();
        auto cache = std::make_shared<PaintLoops>();
        cache->tol = tol;
        cache->key = key;
        bool stopped = false;
        // A file beyond the contour library's range is filled as drawn.
        cache->ok = nc_PaintArea(paint->items, tol, cache->loops, progress, &stopped);
        if (stopped) {
            if (cancelled)
                *cancelled = true;
            return nullptr;
        }
        m_pPaintCache = std::move(cache);
    }
    return m_pPaintCache.get();
}

bool CEntVectorFile::GetPaintedArea(std::vector<std::vector<Pt2d>>& loops, const CEntity* part) const
{
    return (!part || part == this) && PlacedPaintedArea(loops, {}, nullptr);
}

bool CEntVectorFile::PlacedPaintedArea(std::vector<std::vector<Pt2d>>& loops, const std::function<bool(double)>& progress,
                                       bool* cancelled) const
{
    // Flattened within the fill's tolerance as placed: in the content's coordinates that is the
    // tolerance over the placement's stretch. Loops made finer than needed serve as they are.
    const PaintLoops* cache = PaintCache(progress, cancelled);
    if (!cache || !cache->ok)
        return false;
    loops.clear();
    loops.reserve(cache->loops.size());
    for (const auto& loop : cache->loops) {
        std::vector<Pt2d>& out = loops.emplace_back();
        out.reserve(loop.size());
        for (const Pt2d& p : loop)
            out.push_back(m_matPlace.TransformPt(p));
    }
    return true;
}

std::shared_ptr<const CEntVectorFile::PaintSet> CEntVectorFile::CurrentPaint(size_t* key, bool keyOnly) const
{
    if (key)
        *key = 0;
    if (!m_pPaint || m_edited.empty())
        return m_pPaint;
    // The edited children's outlines, in the content's coordinates.
    std::unordered_map<int, std::unique_ptr<CSectChain>> outline;
    const CMatrix2d back = m_matPlace.GetInverse();
    CRecordWriter bytes;
    int place = 0;
    auto next = m_edited.begin();
    for (const CEntity* c = GetChildHead(); c && next != m_edited.end(); c = c->GetNext(), ++place) {
        if (place != *next)
            continue;
        ++next;
        bytes.WriteI32(place);
        const CSectChain* chain = c->GetType() == ENT_CURVE ? c->GetSectChain() : nullptr;
        if (!chain)
            continue;
        auto copy = std::make_unique<CSectChain>(*chain);
        copy->Transform(back);
        copy->UpdateBox();
        CEntCurve2d::WriteChain(bytes, *copy);
        outline[place] = std::move(copy);
    }
    if (key)
        *key = qHash(bytes.GetData()) | 1;
    if (keyOnly)
        return nullptr;
    // Outlines a child joined: each takes its own sections while the child has as many as it had;
    // else, where no outline is the whole child, the first takes it all and the others go.
    const PaintSet& set = *m_pPaint;
    std::unordered_map<int, size_t> heir;
    if (!set.piece.empty()) {
        std::unordered_set<int> whole;
        for (size_t k = 0; k < set.chains.size(); ++k)
            if (outline.count(set.owner[k])) {
                heir.emplace(set.owner[k], k);
                if (set.piece[k].kind == PaintSet::Piece::WHOLE)
                    whole.insert(set.owner[k]);
            }
        for (const int o : whole)
            heir.erase(o);
    }
    size_t at = 0;
    return set.Rebuilt([&](int owner, std::unique_ptr<CSectChain>& chain) {
        const size_t k = at++;
        if (owner < 0 || !std::binary_search(m_edited.begin(), m_edited.end(), owner))
            return owner;
        const auto it = outline.find(owner);
        const PaintSet::Piece p = set.PieceOf(k);
        if (it == outline.end()) {
            chain.reset();
        } else if (const std::vector<const CSectObject*> sects = SectsOf(*it->second);
                   p.kind == PaintSet::Piece::SPAN && int(sects.size()) == p.sects && NodeTotal(sects) == p.nodes) {
            auto part = SpanOf(sects, p.s0, p.n0, p.s1, p.n1);
            if (p.reversed)
                part->Reverse();
            part->SetCloseFlag(chain->IsClosed());
            chain = std::move(part);
        } else if (const auto h = heir.find(owner); p.kind == PaintSet::Piece::WHOLE || (h != heir.end() && h->second == k)) {
            chain = std::make_unique<CSectChain>(*it->second);
        } else {
            chain.reset();
        }
        return owner;
    });
}

void CEntVectorFile::OnDescendantEdited(const CEntity* child, int edit)
{
    if (!m_pPaint)
        return;
    UD_Modify(0);
    m_pPaintCache.reset();
    int place = 0;
    const CEntity* c = GetChildHead();
    for (; c && c != child; c = c->GetNext())
        ++place;
    if (!c || !m_pPaint->Bound()) {
        m_pPaint.reset();
        m_edited.clear();
        return;
    }
    // Later children move up or down a place.
    const auto shift = [place](int from, int by) {
        return [place, from, by](int o) { return o >= place + from ? o + by : o; };
    };
    switch (edit) {
    case CHILDEDIT_LEAVES: {
        const auto up = shift(1, -1);
        m_pPaint = m_pPaint->Rebuilt([&](int owner, std::unique_ptr<CSectChain>& chain) {
            if (owner == place)
                chain.reset();
            return owner < 0 ? owner : up(owner);
        });
        std::erase(m_edited, place);
        std::transform(m_edited.begin(), m_edited.end(), m_edited.begin(), up);
        break;
    }
    case CHILDEDIT_JOINS: {
        // Filled as a drawn outline: an empty outline of its own, taken from it when painted.
        const auto down = shift(0, 1);
        auto set = m_pPaint->Rebuilt([&](int owner, std::unique_ptr<CSectChain>&) { return owner < 0 ? owner : down(owner); });
        auto drawn = std::find_if(set->items.begin(), set->items.end(), [](const nc_PaintItem& i) { return i.rule == NC_PAINT_DRAWN; });
        if (drawn == set->items.end())
            drawn = set->items.insert(set->items.end(), {{}, NC_PAINT_DRAWN, false, {}});
        set->chains.push_back(std::make_unique<CSectChain>());
        set->owner.push_back(place);
        if (!set->piece.empty())
            set->piece.emplace_back();
        drawn->chains.push_back(set->chains.back().get());
        m_pPaint = std::move(set);
        std::transform(m_edited.begin(), m_edited.end(), m_edited.begin(), down);
        m_edited.insert(std::lower_bound(m_edited.begin(), m_edited.end(), place), place);
        break;
    }
    default:
        if (!std::binary_search(m_edited.begin(), m_edited.end(), place))
            m_edited.insert(std::lower_bound(m_edited.begin(), m_edited.end(), place), place);
        break;
    }
}

namespace {

// The area the loops enclose, holes taken away (outer loops counter-clockwise, holes clockwise).
double LoopsArea(const std::vector<std::vector<Pt2d>>& loops)
{
    double twice = 0.0;
    for (const auto& loop : loops)
        for (size_t k = 0; k < loop.size(); ++k) {
            const Pt2d a = loop[k], b = loop[(k + 1) % loop.size()];
            twice += a.x * b.y - b.x * a.y;
        }
    return twice * 0.5;
}

} // namespace

bool CEntVectorFile::CompareDrawnFill(double& painted, double& extra, double& missed, const std::function<bool(double)>& progress,
                                      bool* cancelled) const
{
    // Three paintings, a third of the bar each: the picture (kept since the import unless the
    // file was edited or stretched), what the drawn fill marks beyond it, what it misses of it.
    bool stopped = false;
    const auto third = [&progress](int n) -> std::function<bool(double)> {
        if (!progress)
            return {};
        return [&progress, n](double share) { return progress(share < 0 ? share : (n + share) / 3.0); };
    };
    const auto stop = [&]() {
        if (cancelled)
            *cancelled = true;
        return false;
    };
    if (cancelled)
        *cancelled = false;
    std::vector<std::vector<Pt2d>> loops;
    if (!PlacedPaintedArea(loops, third(0), &stopped))
        return stopped ? stop() : false;
    const double tol = CEntFillGroup::FillTol();
    std::vector<std::unique_ptr<CSectChain>> held;
    std::vector<const CSectChain*> area, drawn;
    for (const auto& loop : loops) {
        if (loop.size() < 3)
            continue;
        auto& c = held.emplace_back(std::make_unique<CSectChain>());
        c->AddSectToTail(new CSectLine2d(int(loop.size()), loop.data()));
        c->SetCloseFlag(1);
        c->UpdateBox();
        area.push_back(c.get());
    }
    for (const CEntity* k = GetChildHead(); k; k = k->GetNext())
        if (const CSectChain* c = k->GetType() == ENT_CURVE ? k->GetSectChain() : nullptr; c && !c->IsEmpty())
            drawn.push_back(c);
    // Each difference is one picture: the one area laid black, the other white over it.
    const auto left = [&](const std::vector<const CSectChain*>& black, int blackRule, const std::vector<const CSectChain*>& white,
                          int whiteRule, int n) {
        const std::vector<nc_PaintItem> items = {{black, blackRule, nc_Fill(false), {}}, {white, whiteRule, nc_Fill(true), {}}};
        std::vector<std::vector<Pt2d>> out;
        return !stopped && nc_PaintArea(items, tol, out, third(n), &stopped) ? LoopsArea(out) : 0.0;
    };
    painted = LoopsArea(loops);
    extra = left(drawn, NC_PAINT_DRAWN, area, NC_PAINT_EVENODD, 1);
    missed = left(area, NC_PAINT_EVENODD, drawn, NC_PAINT_DRAWN, 2);
    return stopped ? stop() : true;
}

CEntVectorFile::ContentKey CEntVectorFile::GetContentKey() const
{
    std::vector<Pt2d> pts;
    for (const CEntity* c = GetChildHead(); c; c = c->GetNext()) {
        const CSectChain* chain = c->GetSectChain();
        for (const CSectObject* s = chain ? chain->GetSectHead() : nullptr; s; s = s->GetNext()) {
            for (int k = 0; k < s->GetNodeCount(); ++k)
                pts.push_back(s->GetNode(k));
            if (s->GetType() == SECT_BEZIER) {
                const auto* b = static_cast<const CSectBezier2d*>(s);
                pts.insert(pts.end(), b->GetPtArray(), b->GetPtArray() + b->GetPtCount());
            }
        }
    }
    // Each distinct point once, summed in the order first met, as the key was made.
    std::vector<uint32_t> order(pts.size());
    for (uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&pts](uint32_t a, uint32_t b) {
        return pts[a].x != pts[b].x ? pts[a].x < pts[b].x : pts[a].y < pts[b].y;
    });
    std::vector<char> first(pts.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        first[order[k]] = k == 0 || !(pts[order[k]] == pts[order[k - 1]]);
    ContentKey key;
    for (size_t k = 0; k < pts.size(); ++k)
        if (first[k]) {
            key.n += 1;
            key.sx += pts[k].x;
            key.sy += pts[k].y;
        }
    return key;
}

void CEntVectorFile::OnRead()
{
    if (const std::shared_ptr<PaintSet> set = std::exchange(m_pLinkOnRead, nullptr); set && set == m_pPaint) {
        const CMatrix2d back = m_matPlace.GetInverse();
        std::vector<std::unique_ptr<CSectChain>> held;
        std::vector<const CSectChain*> curves;
        for (const CEntity* c = GetChildHead(); c; c = c->GetNext()) {
            curves.push_back(c->GetType() == ENT_CURVE ? c->GetSectChain() : nullptr);
            if (!curves.back() || m_matPlace.IsIdentity())
                continue;
            auto& copy = held.emplace_back(std::make_unique<CSectChain>(*curves.back()));
            copy->Transform(back);
            curves.back() = copy.get();
        }
        LinkOutlines(*set, curves, ContentTol());
    }
    const std::optional<ContentKey> key = std::exchange(m_readKey, std::nullopt);
    if (!key || !m_pPaint || GetContentKey() == *key)
        return;
    m_pPaint.reset();
    m_pPaintCache.reset();
    m_readNote = gf_Str("VECNOTE_OLDAREA", "The curves of the vector file %1 were edited before it was saved: its painted area no longer "
                                           "belongs to them and was left out; the curves are filled as drawn.")
                     .arg(QFileInfo(m_strFileName).fileName());
}

void CEntVectorFile::GetReadNotes(QStringList& notes) const
{
    if (!m_readNote.isEmpty())
        notes.append(m_readNote);
    CEntity::GetReadNotes(notes);
}

void CEntVectorFile::PlaceContent(std::vector<std::unique_ptr<CEntity>>& kids)
{
    const auto applyAll = [&kids](const CMatrix2d& m) {
        for (auto& k : kids)
            k->Transform(m);
    };
    const auto contentBox = [&kids]() {
        Box2d box;
        for (auto& k : kids) {
            k->UpdateBox(UPDATEBOX_SELF);
            box += k->GetBox();
        }
        return box;
    };
    // The old content's box, before the children are replaced.
    const Box2d oldBox = m_box;
    const bool hadContent = GetChildCnt() > 0 && !oldBox.IsEmpty();

    if (!m_matPlace.IsIdentity())
        applyAll(m_matPlace);
    Box2d box = contentBox();
    if (!IsDynamic())
        return;
    if ((m_nFlag & (VF_FIXSIZEX | VF_FIXSIZEY)) && !box.IsEmpty()) {
        const double sx = (m_nFlag & VF_FIXSIZEX) && m_dWidth > 0.0 && box.Width() > 1e-12 ? m_dWidth / box.Width() : 1.0;
        const double sy = (m_nFlag & VF_FIXSIZEY) && m_dHeight > 0.0 && box.Height() > 1e-12 ? m_dHeight / box.Height() : 1.0;
        if (sx != 1.0 || sy != 1.0) {
            const Pt2d d = GetDatumPoint(box, m_nDatum);
            CMatrix2d s;
            s.Scale(d.x, d.y, sx, sy);
            applyAll(s);
            m_matPlace = m_matPlace * s;
            box = contentBox();
        }
    }
    Pt2d shift(0.0, 0.0);
    if (m_nFixedCoor)
        shift = Pt2d(m_dCoorX, m_dCoorY) - m_matPlace.TransformPt(Pt2d(0.0, 0.0));
    else if (hadContent && !box.IsEmpty())
        shift = GetDatumPoint(oldBox, m_nDatum) - GetDatumPoint(box, m_nDatum);
    if (shift.x != 0.0 || shift.y != 0.0) {
        CMatrix2d mv;
        mv.Move(shift.x, shift.y);
        applyAll(mv);
        m_matPlace = m_matPlace * mv;
    }
}

int CEntVectorFile::Transform(const CMatrix2d& m, int kind)
{
    const int r = CEntity::Transform(m, kind);
    if (!r)
        return 0;
    // The painted elements follow through the placement.
    m_matPlace = m_matPlace * m;
    // A uniform scale about the origin is what a change of unit applies: lengths follow it.
    const double s = m.m[0][0];
    if (m.m[0][1] == 0.0 && m.m[1][0] == 0.0 && m.m[1][1] == s && s > 0.0 && m.m[2][0] == 0.0
        && m.m[2][1] == 0.0) {
        m_dWidth *= s;
        m_dHeight *= s;
        m_dCoorX *= s;
        m_dCoorY *= s;
    }
    return r;
}

bool CEntVectorFile::IsPlaceInRange(const CMatrix2d& place)
{
    return IsMatrixInRange(place) && IsTransformable(place);
}

bool CEntVectorFile::CanTransform(const CMatrix2d& m) const
{
    // The placement follows every transformation: one it could not keep is refused.
    return CEntity::CanTransform(m) && IsPlaceInRange(m_matPlace * m);
}

int CEntVectorFile::WriteOwn(CRecordWriter& w) const
{
    for (double v : {m_dWidth, m_dHeight, m_dCoorX, m_dCoorY})
        if (!std::isfinite(v))
            return 0;
    if (!IsPlaceInRange(m_matPlace))
        return 0;
    w.WriteString(m_strFileName);
    w.WriteU32(m_nFlag);
    w.WriteDouble(m_dWidth);
    w.WriteDouble(m_dHeight);
    w.WriteI32(m_nDatum);
    w.WriteI32(m_nFixedCoor);
    w.WriteDouble(m_dCoorX);
    w.WriteDouble(m_dCoorY);
    w.WriteMatrix(m_matPlace);
    // The painted elements: the file may be gone when the document is read again. The fields
    // before them say "no painted area" to a reader that knew only the loops once kept here.
    w.WriteU8(0);
    for (int k = 0; k < 3; ++k)
        w.WriteDouble(0.0);
    w.WriteU32(0);
    const std::shared_ptr<const PaintSet> paint = CurrentPaint();
    if (paint && !IsPaintWithin(paint->chains)) {
        w.BeginRecord(REC_PAINTBEYOND);
        w.EndRecord();
    } else if (paint) {
        w.BeginRecord(REC_PAINTSHARED);
        WritePaintSet(w, *paint);
        w.EndRecord();
        // Each element outline's child, in the order the items list them.
        if (paint->Bound()) {
            std::unordered_map<const CSectChain*, int> owner;
            for (size_t k = 0; k < paint->chains.size(); ++k)
                owner[paint->chains[k].get()] = paint->owner[k];
            w.BeginRecord(REC_PAINTOWNER);
            for (const nc_PaintItem& item : paint->items)
                for (const CSectChain* c : item.chains)
                    w.WriteI32(owner[c]);
            w.EndRecord();
        }
    }
    return 1;
}

void CEntVectorFile::WritePaintSet(CRecordWriter& w, const PaintSet& set)
{
    // An outline the elements share (a gradient's bands fill one element's) is written once.
    std::unordered_map<const CSectChain*, quint32> index;
    for (const auto& c : set.chains)
        index.emplace(c.get(), quint32(index.size()));
    w.WriteU32(quint32(set.chains.size()));
    for (const auto& c : set.chains) {
        w.BeginRecord(REC_PAINTCHAIN);
        CEntCurve2d::WriteChain(w, *c);
        w.EndRecord();
    }
    const auto chains = [&](const std::vector<const CSectChain*>& list) {
        w.WriteU32(quint32(list.size()));
        for (const CSectChain* c : list)
            w.WriteU32(index.at(c));
    };
    w.WriteU32(quint32(set.items.size()));
    for (const nc_PaintItem& item : set.items) {
        const nc_Fill& f = item.fill;
        const bool plain = f.a == 1.0 && f.r == f.g && f.g == f.b && (f.r == 0.0 || f.r == 1.0);
        w.WriteU8(quint8(item.rule) | (item.clip.empty() ? 0 : PAINT_CLIPPED) | (plain ? 0 : PAINT_COLOUR));
        w.WriteU8(f.IsWhite() ? 1 : 0);
        if (!plain)
            for (const double v : {f.r, f.g, f.b, f.a})
                w.WriteDouble(v);
        chains(item.chains);
        if (!item.clip.empty())
            chains(item.clip);
    }
}

std::shared_ptr<CEntVectorFile::PaintSet> CEntVectorFile::ReadPaintSet(CRecordReader& r, bool shared)
{
    auto set = std::make_shared<PaintSet>();
    const auto readChain = [&r, &set]() -> const CSectChain* {
        quint32 tag = 0;
        CRecordReader body;
        auto chain = std::make_unique<CSectChain>();
        // Any finite reach: elements beyond PAINT_RANGE are left out with a note once read.
        if (!r.ReadRecord(tag, body) || tag != REC_PAINTCHAIN
            || !CEntCurve2d::ReadChain(body, *chain, std::numeric_limits<double>::max()))
            return nullptr;
        return set->chains.emplace_back(std::move(chain)).get();
    };
    quint32 kept = 0;
    if (shared && (!r.ReadU32(kept) || qint64(kept) * 8 > r.GetRemain()))
        return nullptr;
    for (quint32 k = 0; k < kept; ++k)
        if (!readChain())
            return nullptr;
    // Each element's outlines: indices into those kept, else a copy of their own.
    const auto chains = [&](std::vector<const CSectChain*>& list) {
        quint32 count = 0;
        if (!r.ReadU32(count) || qint64(count) * 4 > r.GetRemain())
            return false;
        for (quint32 k = 0; k < count; ++k) {
            quint32 at = 0;
            const CSectChain* c = !shared ? readChain() : r.ReadU32(at) && at < kept ? set->chains[at].get() : nullptr;
            if (!c)
                return false;
            list.push_back(c);
        }
        return true;
    };
    quint32 items = 0;
    if (!r.ReadU32(items) || qint64(items) * 6 > r.GetRemain())
        return nullptr;
    set->items.resize(items);
    for (nc_PaintItem& item : set->items) {
        quint8 rule = 0, clear = 0;
        if (!r.ReadU8(rule) || !r.ReadU8(clear))
            return nullptr;
        const bool clipped = (rule & PAINT_CLIPPED) != 0;
        item.fill = nc_Fill(clear != 0);
        if ((rule & PAINT_COLOUR) != 0) {
            double v[4];
            for (double& x : v)
                if (!r.ReadDouble(x) || !(x >= 0.0 && x <= 1.0))
                    return nullptr;
            item.fill = nc_Fill(v[0], v[1], v[2], v[3]);
        }
        rule &= quint8(~(PAINT_CLIPPED | PAINT_COLOUR));
        const bool bound = rule == NC_PAINT_GROUP || rule == NC_PAINT_GROUP_END;
        if (rule > NC_PAINT_GROUP_END || (clipped && (bound || rule == NC_PAINT_DRAWN)) || !chains(item.chains)
            || (clipped && !chains(item.clip)) || (bound && !item.chains.empty()))
            return nullptr;
        item.rule = rule;
    }
    set->owner.assign(set->chains.size(), -1);
    return set;
}

int CEntVectorFile::ReadOwn(CRecordReader& r)
{
    QString name;
    quint32 flag = 0;
    double w = 0, h = 0, x = 0, y = 0;
    qint32 datum = 0, fixed = 0;
    CMatrix2d place;
    if (!r.ReadString(name, 4096) || !r.ReadU32(flag) || !r.ReadDouble(w) || !r.ReadDouble(h)
        || !r.ReadI32(datum) || !r.ReadI32(fixed) || !r.ReadDouble(x) || !r.ReadDouble(y) || !r.ReadMatrix(place))
        return 0;
    if (!IsPlaceInRange(place))
        return 0;
    for (double v : {w, h, x, y})
        if (!std::isfinite(v))
            return 0;
    m_strFileName = name;
    m_nFlag = flag;
    m_dWidth = w;
    m_dHeight = h;
    m_nDatum = datum;
    m_nFixedCoor = fixed;
    m_dCoorX = x;
    m_dCoorY = y;
    m_matPlace = place;
    // Documents written before files kept their painted area have none: filled as drawn.
    m_pPaint.reset();
    m_pPaintCache.reset();
    m_edited.clear();
    m_readKey.reset();
    m_pLinkOnRead.reset();
    m_readNote.clear();
    if (r.IsAtEnd())
        return 1;
    // Records written before the painted elements were kept hold the painted area as loops in
    // place (with a key of the curves, no longer used); later ones say none here.
    quint8 painted = 0;
    quint32 count = 0;
    ContentKey key;
    if (!r.ReadU8(painted) || !r.ReadDouble(key.n) || !r.ReadDouble(key.sx) || !r.ReadDouble(key.sy)
        || !r.ReadU32(count) || qint64(count) * 4 > r.GetRemain())
        return 0;
    std::vector<std::vector<Pt2d>> loops(count);
    for (auto& loop : loops) {
        quint32 n = 0;
        if (!r.ReadU32(n) || qint64(n) * 16 > r.GetRemain())
            return 0;
        loop.resize(n);
        for (Pt2d& p : loop)
            if (!r.ReadPt(p) || !std::isfinite(p.x) || !std::isfinite(p.y))
                return 0;
    }
    std::shared_ptr<const PaintSet> paint = painted ? LoopsPaintSet(loops) : nullptr;
    // Only the loops of an older document carry a key to check once the children are read.
    if (paint)
        m_readKey = key;
    std::shared_ptr<PaintSet> elements;
    bool beyond = false;
    while (!r.IsAtEnd()) {
        quint32 tag = 0;
        CRecordReader body;
        if (!r.ReadRecord(tag, body))
            return 0;
        if (tag == REC_PAINT || tag == REC_PAINTSHARED) {
            m_readKey.reset();
            if (!(elements = ReadPaintSet(body, tag == REC_PAINTSHARED)))
                return 0;
        } else if (tag == REC_PAINTOWNER && elements) {
            if (!(elements = WithOwners(*elements, body)))
                return 0;
        } else if (tag == REC_PAINTBEYOND) {
            m_readKey.reset();
            beyond = true;
        }
    }
    // Documents saved before the writer held the range keep such elements: the rest of the
    // document opens all the same.
    if (elements && !IsPaintWithin(elements->chains)) {
        elements.reset();
        beyond = true;
    }
    if (beyond) {
        paint.reset();
        m_readNote = FarAreaNote(name);
    }
    // The element outlines find their children (and where joined curves hold them) once those
    // are read: documents written before the outlines knew them say none.
    m_pLinkOnRead = elements;
    m_pPaint = elements ? std::move(elements) : std::move(paint);
    return 1;
}

std::shared_ptr<CEntVectorFile::PaintSet> CEntVectorFile::WithOwners(const PaintSet& set, CRecordReader& r)
{
    std::unordered_map<const CSectChain*, size_t> index;
    for (size_t k = 0; k < set.chains.size(); ++k)
        index[set.chains[k].get()] = k;
    std::vector<int> owner(set.chains.size(), -1);
    for (const nc_PaintItem& item : set.items)
        for (const CSectChain* c : item.chains) {
            qint32 o = -1;
            if (!r.ReadI32(o) || o < 0)
                return nullptr;
            owner[index[c]] = o;
        }
    if (!r.IsAtEnd())
        return nullptr;
    // Rebuilt takes the chains in order.
    size_t k = 0;
    return set.Rebuilt([&](int, std::unique_ptr<CSectChain>&) { return owner[k++]; });
}
