#include "platform/fennix/vector/VecGradient.h"

#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Samples per stretch between two stops when looking for where the effect changes; a change
// found between two samples is placed by halving.
constexpr int RAMP_SAMPLES = 48;
constexpr int HALVINGS = 40;
// More cuts of the ramp than this over one element (a repeated ramp over very many periods) and
// it is not split.
constexpr double MAX_CUTS = 1e6;
// Stretches narrower than this across merge with their neighbours (MergeNarrow).
constexpr double LEAST_MM = CEntFillGroup::FILL_TOL_MM;
// Each piece of a band (a stripe, a ring) is cut from the element on its own: the work grows
// with the pieces times the element's nodes (plus a cost of its own for each piece) and with
// the points of the bands' outlines. More work than this over one element would take it more
// than a moment to paint, and the element is not split.
constexpr double MAX_WORK = 1e6;
constexpr double PIECE_WORK = 16.0;

// A colour narrower than this share of the ramp paints nothing (VecRamp::GetRuns).
constexpr double MIN_RUN = 1e-9;

struct Rgba
{
    double r, g, b, a;
};

Rgba ColourAt(const std::vector<VecStop>& stops, double s)
{
    const auto of = [](const VecStop& p) { return Rgba{p.r, p.g, p.b, p.a}; };
    if (s <= stops.front().offset)
        return of(stops.front());
    if (s >= stops.back().offset)
        return of(stops.back());
    const auto next = std::upper_bound(stops.begin(), stops.end(), s,
                                       [](double v, const VecStop& p) { return v < p.offset; });
    const VecStop& a = *(next - 1);
    const VecStop& b = *next;
    double u = (s - a.offset) / std::max(b.offset - a.offset, 1e-12);
    const double m = std::clamp(a.mid, 0.01, 0.99);
    u = u < m ? 0.5 * u / m : 0.5 + 0.5 * (u - m) / (1.0 - m);
    const auto mix = [u](double x, double y) { return x + (y - x) * u; };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

} // namespace

VecRamp::VecRamp(std::vector<VecStop> stops, double opacity, double groups, bool under)
    : m_stops(std::move(stops)), m_dOpacity(opacity), m_dGroups(std::clamp(groups, 0.0, 1.0)), m_dLaid(opacity * m_dGroups),
      m_bUnder(under)
{
    if (m_stops.empty())
        return;
    std::vector<double> at{0.0, 1.0};
    for (const VecStop& p : m_stops)
        at.push_back(std::clamp(p.offset, 0.0, 1.0));
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    // A translucent stretch steps through its colours: more samples than steps.
    std::vector<char> clear(at.size(), 1);
    long long translucent = 0;
    for (size_t k = 0; k + 1 < at.size(); ++k) {
        const Rgba a = ColourAt(m_stops, at[k]), b = ColourAt(m_stops, at[k + 1]);
        const bool opaque = a.a * m_dLaid >= 1.0 && b.a * m_dLaid >= 1.0, none = a.a <= 0.0 && b.a <= 0.0;
        m_bTranslucent = m_bTranslucent || !(opaque || none);
        clear[k] = (opaque && !m_bUnder) || none;
        translucent += !clear[k];
    }
    m_bSteps = translucent > 0 && translucent * RAMP_STEPS <= MAX_STEP_RUNS;
    const auto samples = [&](size_t k) { return clear[k] || !m_bSteps ? RAMP_SAMPLES : 2 * RAMP_STEPS; };
    m_runs.push_back({0.0, EffectAt(0.0), StepAt(0.0)});
    double last = 0.0;
    for (size_t k = 0; k + 1 < at.size(); ++k)
        for (int i = 1, n = samples(k); i <= n; ++i) {
            const double s = at[k] + (at[k + 1] - at[k]) * i / n;
            const int effect = EffectAt(s);
            const long long step = StepAt(s);
            if (effect != m_runs.back().effect || step != m_runs.back().step) {
                const auto same = [&](double t) { return EffectAt(t) == effect && StepAt(t) == step; };
                double lo = last, hi = s;
                for (int h = 0; h < HALVINGS; ++h) {
                    const double mid = 0.5 * (lo + hi);
                    (same(mid) ? hi : lo) = mid;
                }
                // The run before had no width to speak of: this one starts in its place.
                if (hi - m_runs.back().from < MIN_RUN) {
                    hi = m_runs.back().from;
                    m_runs.pop_back();
                }
                if (m_runs.empty() || m_runs.back().effect != effect || m_runs.back().step != step)
                    m_runs.push_back({hi, effect, step});
            }
            last = s;
        }
    if (m_runs.size() > 1 && 1.0 - m_runs.back().from < MIN_RUN)
        m_runs.pop_back();
    for (const Run& r : m_runs)
        m_nAny = std::max(m_nAny, r.effect);
}

std::shared_ptr<const VecRamp> VecRamp::Under() const
{
    return std::make_shared<const VecRamp>(m_stops, m_dOpacity, m_dGroups, true);
}

long long VecRamp::StepAt(double s) const
{
    if (m_stops.empty() || !m_bSteps)
        return -1;
    const Rgba c = ColourAt(m_stops, s);
    const double a = std::clamp(c.a * m_dLaid, 0.0, 1.0);
    if (!(a > 0.0) || (a >= 1.0 && !m_bUnder))
        return -1;
    const auto q = [](double v) { return (long long)std::floor(std::clamp(v, 0.0, 1.0) * (RAMP_STEPS - 1e-9)); };
    const long long n = RAMP_STEPS;
    return ((q(a) * n + q(c.r * a)) * n + q(c.g * a)) * n + q(c.b * a);
}

int VecRamp::EffectAt(double s) const
{
    if (m_stops.empty())
        return VECFILL_NOTHING;
    const Rgba c = ColourAt(m_stops, s);
    return VecFillOf(c.r, c.g, c.b, c.a * m_dLaid);
}

nc_Fill VecRamp::FillAt(double s) const
{
    if (m_stops.empty())
        return nc_Fill(0, 0, 0, 0);
    const Rgba c = ColourAt(m_stops, s);
    return VecFill(c.r, c.g, c.b, c.a * m_dOpacity);
}

int VecRamp::ShareEffect(bool radial) const
{
    if (m_stops.empty())
        return VECFILL_NOTHING;
    constexpr int SAMPLES = 64;
    double share[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < SAMPLES; ++i) {
        const double t = (i + 0.5) / SAMPLES;
        share[EffectAt(t)] += radial ? t : 1.0;
    }
    if (share[VECFILL_MARKS] >= share[VECFILL_CUTS] && share[VECFILL_MARKS] >= share[VECFILL_NOTHING])
        return VECFILL_MARKS;
    return share[VECFILL_CUTS] >= share[VECFILL_NOTHING] ? VECFILL_CUTS : VECFILL_NOTHING;
}

namespace {

double Spread(int spread, double t)
{
    if (spread == VECSPREAD_REPEAT)
        return t - std::floor(t);
    if (spread == VECSPREAD_REFLECT) {
        const double m = t - 2.0 * std::floor(0.5 * t);
        return m > 1.0 ? 2.0 - m : m;
    }
    return std::clamp(t, 0.0, 1.0);
}

// The mean colour of [t0, t1] along the gradient: how a band is laid over paint.
nc_Fill MeanFill(const VecGradient& g, double t0, double t1)
{
    constexpr int SAMPLES = 16;
    nc_Fill sum(0, 0, 0, 0);
    for (int i = 0; i < SAMPLES; ++i) {
        const nc_Fill c = g.ramp->FillAt(Spread(g.spread, t0 + (t1 - t0) * (i + 0.5) / SAMPLES));
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
    return VecFill(sum.r / SAMPLES, sum.g / SAMPLES, sum.b / SAMPLES, sum.a / SAMPLES);
}

// Fills no picture tells apart: stripes of one phase of a period, sampled at other places.
bool SameFill(const nc_Fill& a, const nc_Fill& b)
{
    constexpr double STEP = 1.0 / 1024;
    return std::fabs(a.r - b.r) < STEP && std::fabs(a.g - b.g) < STEP && std::fabs(a.b - b.b) < STEP
           && std::fabs(a.a - b.a) < STEP;
}

struct Interval
{
    double t0, t1;
    int effect;
    long long step = -1;   // VecRamp::StepAt; -2 for narrow stretches merged
};

// The effect of the largest share of lengths by effect: marking before cutting before nothing
// on a tie.
int LargestShare(const double (&share)[3])
{
    if (share[VECFILL_MARKS] >= share[VECFILL_CUTS] && share[VECFILL_MARKS] >= share[VECFILL_NOTHING])
        return VECFILL_MARKS;
    return share[VECFILL_CUTS] >= share[VECFILL_NOTHING] ? VECFILL_CUTS : VECFILL_NOTHING;
}

// Appends a stretch, joined to the one before when of the same effect and step.
void Append(std::vector<Interval>& out, const Interval& v)
{
    if (!out.empty() && out.back().effect == v.effect && out.back().step == v.step)
        out.back().t1 = v.t1;
    else
        out.push_back(v);
}

// Stretches narrower than least go to their neighbours: a run of them is taken in pieces at
// least that wide, each with the effect of its largest share, and a piece left narrower between
// wider stretches joins the one before it. The first and last stretch are cut by the element's
// extent, not by the ramp, and stay as they are.
std::vector<Interval> MergeNarrow(const std::vector<Interval>& in, double least, bool& merged)
{
    std::vector<Interval> out;
    double share[3] = {0.0, 0.0, 0.0};
    double from = 0.0;
    bool open = false;   // a piece of narrow stretches is being gathered from 'from'
    const auto close = [&](double to) {
        if (!open)
            return;
        open = false;
        Append(out, {from, to, to - from < least ? out.back().effect : LargestShare(share), -2});
    };
    for (size_t k = 0; k < in.size(); ++k) {
        const Interval& v = in[k];
        if (!(v.t1 - v.t0 < least) || k == 0 || k + 1 == in.size()) {
            close(v.t0);
            Append(out, v);
            continue;
        }
        merged = true;
        if (!open) {
            open = true;
            from = v.t0;
            std::fill(std::begin(share), std::end(share), 0.0);
        }
        share[v.effect] += v.t1 - v.t0;
        if (!(v.t1 - from < least))
            close(v.t1);
    }
    return out;
}

// The stretches of [tmin, tmax] of one effect each, none narrower than least but at its ends
// (MergeNarrow); empty, with budget.cut set, when there would be too many cuts to walk.
std::vector<Interval> Intervals(const VecGradient& g, double tmin, double tmax, double least, VecBandBudget& budget)
{
    // A whole period finer than the fill: the shares of its colours along it.
    if (g.spread != VECSPREAD_PAD && !(least < 1.0)) {
        budget.merged = true;
        return {{tmin, tmax, g.ramp->ShareEffect(false)}};
    }
    const VecRamp& ramp = *g.ramp;
    const std::vector<VecRamp::Run>& runs = ramp.GetRuns();
    std::vector<double> cuts;
    const auto add = [&](double t) {
        if (t > tmin && t < tmax)
            cuts.push_back(t);
        return double(cuts.size()) <= MAX_CUTS;
    };
    const auto tooMany = [&] {
        budget.cut = true;
        return std::vector<Interval>();
    };
    const auto byFrom = [](double t, const VecRamp::Run& r) { return t < r.from; };
    std::vector<Interval> out;
    if (g.spread == VECSPREAD_PAD) {
        // Each run where the element reaches it; beyond the ramp's ends its end colours spread.
        const auto first = std::upper_bound(runs.begin(), runs.end(), std::max(tmin, 0.0), byFrom) - 1;
        for (auto r = first; r != runs.end() && (r == first || r->from < tmax); ++r) {
            const double t0 = r == first ? tmin : r->from;
            const double t1 = r + 1 == runs.end() ? tmax : std::min(tmax, (r + 1)->from);
            if (t1 > t0)
                Append(out, {t0, t1, r->effect, r->step});
            if (double(out.size()) > MAX_CUTS)
                return tooMany();
        }
        return MergeNarrow(out, least, budget.merged);
    }
    {
        const double first = std::floor(tmin), periods = std::floor(tmax) - first;
        // Far out along the ramp a period is finer than the numbers can tell apart.
        if (!((periods + 1.0) * double(runs.size()) <= MAX_CUTS) || !(std::fabs(first) < 0x1p52))
            return tooMany();
        // Periods are counted: far out a step of one no longer moves a double.
        for (long long i = 0; i <= (long long)periods; ++i) {
            const double p = first + double(i);
            add(p);
            const bool back = g.spread == VECSPREAD_REFLECT && std::fmod(std::fabs(p), 2.0) == 1.0;
            for (size_t k = 1; k < runs.size(); ++k)
                if (!add(back ? p + 1.0 - runs[k].from : p + runs[k].from))
                    return tooMany();
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.insert(cuts.begin(), tmin);
    cuts.push_back(tmax);
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
        if (cuts[k + 1] > cuts[k]) {
            const double at = Spread(g.spread, 0.5 * (cuts[k] + cuts[k + 1]));
            Append(out, {cuts[k], cuts[k + 1], ramp.EffectAt(at), ramp.StepAt(at)});
        }
    return MergeNarrow(out, least, budget.merged);
}

// The box of the chains seen through m.
Box2d BoxThrough(const std::vector<const CSectChain*>& chains, const CMatrix2d& m)
{
    Box2d box;
    for (const CSectChain* c : chains) {
        CSectChain copy(*c);
        copy.Transform(m);
        copy.UpdateBox();
        const Box2d b = copy.GetBox();
        if (b.IsEmpty())
            continue;
        if (box.IsEmpty())
            box = b;
        else
            box.SetBox(std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2), std::max(box.y2, b.y2));
    }
    return box;
}

std::vector<VecBand> Whole(int effect, const nc_Fill& fill)
{
    std::vector<VecBand> out(1);
    out[0].effect = effect;
    out[0].fill = fill;
    return out;
}

// The least and the most a matrix stretches a length: its linear part's singular values.
struct Stretch
{
    double least, most;
};

Stretch StretchOf(const CMatrix2d& m)
{
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
    const double most = std::sqrt(0.5 * (sum + std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det))));
    return {most > 0.0 ? std::fabs(det) / most : 0.0, most};
}

// Points of a circle of radius r (millimetres) flattened within the fill's tolerance.
double CirclePoints(double r)
{
    const double tol = CEntFillGroup::FILL_TOL_MM;
    return r > tol ? std::numbers::pi / std::acos(1.0 - tol / r) : 4.0;
}

// Where a focal point on or outside the circle would turn the rings inside out, it is drawn in
// just inside.
Pt2d FocalWithin(const Pt2d& centre, const Pt2d& focal, double radius)
{
    const Pt2d d = focal - centre;
    const double len = std::sqrt(d.x * d.x + d.y * d.y);
    const double most = 0.999 * radius;
    return len > most ? centre + d * (most / len) : focal;
}

// The ramp position of q on a radial gradient: q lies on the circle around f + t (c - f) of
// radius t r.
double RadialT(const Pt2d& c, const Pt2d& f, double r, const Pt2d& q)
{
    const Pt2d e = c - f, p = q - f;
    const double a = e.x * e.x + e.y * e.y - r * r;   // < 0: the focal point lies inside
    const double pe = p.x * e.x + p.y * e.y, pp = p.x * p.x + p.y * p.y;
    return (pe - std::sqrt(std::max(0.0, pe * pe - a * pp))) / a;
}

} // namespace

int VecRampShareEffect(const VecGradient& g)
{
    return g.ramp ? g.ramp->ShareEffect(g.radial) : VECFILL_NOTHING;
}

nc_Fill VecRampFill(const VecGradient& g)
{
    return g.ramp && !g.ramp->IsEmpty() ? MeanFill(g, 0.0, 1.0) : nc_Fill(0, 0, 0, 0);
}

std::vector<VecBand> VecGradientBands(const VecGradient& g, const std::vector<const CSectChain*>& element,
                                      VecBandBudget* budget)
{
    VecBandBudget any;
    VecBandBudget& spend = budget ? *budget : any;
    if (!g.ramp || g.ramp->IsEmpty())
        return Whole(VECFILL_NOTHING, nc_Fill(0, 0, 0, 0));
    const int last = g.ramp->EffectAt(1.0);
    CMatrix2d toMm = g.inner;
    if (g.boxUnits) {
        CMatrix2d back;
        if (!g.outer.GetInverse(back))
            return Whole(VecRampShareEffect(g), VecRampFill(g));
        const Box2d user = BoxThrough(element, back);
        // An element without width or height has no box to lay the gradient in.
        if (user.IsEmpty() || !(user.Width() > 1e-12) || !(user.Height() > 1e-12))
            return Whole(VecRampShareEffect(g), VecRampFill(g));
        CMatrix2d box;
        box.m[0][0] = user.Width();
        box.m[1][1] = user.Height();
        box.m[2][0] = user.x1;
        box.m[2][1] = user.y1;
        toMm = toMm * box;
    }
    toMm = toMm * g.outer;
    CMatrix2d toGradient;
    if (!toMm.GetInverse(toGradient))
        return Whole(VecRampShareEffect(g), VecRampFill(g));
    const Box2d ext = BoxThrough(element, toGradient);
    if (ext.IsEmpty())
        return Whole(last, MeanFill(g, 1.0, 1.0));
    const Pt2d corners[4] = {{ext.x1, ext.y1}, {ext.x2, ext.y1}, {ext.x2, ext.y2}, {ext.x1, ext.y2}};
    const double margin = 0.01 * std::max({ext.Width(), ext.Height(), 1e-9});
    CVecBuilder b;
    b.SetMatrix(toMm);
    std::vector<Interval> parts;
    // One band's outlines, even-odd.
    std::function<bool(const Interval&)> outline;
    Pt2d from = g.from, d = g.to - g.from, n(-d.y, d.x);
    const double len2 = d.x * d.x + d.y * d.y;
    double smin = 0.0, smax = 0.0;
    Pt2d focal;
    if (!g.radial) {
        // A ramp of no length paints its last colour.
        if (!(len2 > 1e-24))
            return Whole(last, MeanFill(g, 1.0, 1.0));
        double tmin = HUGE_VAL, tmax = -HUGE_VAL;
        smin = HUGE_VAL;
        smax = -HUGE_VAL;
        for (const Pt2d& q : corners) {
            const Pt2d p = q - from;
            const double t = (p.x * d.x + p.y * d.y) / len2, s = (p.x * n.x + p.y * n.y) / len2;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
            smin = std::min(smin, s);
            smax = std::max(smax, s);
        }
        const double grow = 0.01 * std::max(tmax - tmin, 1e-9);
        smin -= 0.01 * std::max(smax - smin, 1e-9);
        smax += 0.01 * std::max(smax - smin, 1e-9);
        // Across the stripes, millimetres per unit of the ramp.
        const Pt2d a = toMm.TransformPt(from), along = toMm.TransformPt(from + d) - a, side = toMm.TransformPt(from + n) - a;
        const double across = std::fabs(along.x * side.y - along.y * side.x) / side.Length();
        parts = Intervals(g, tmin - grow, tmax + grow, LEAST_MM / across, spend);
        outline = [&](const Interval& v) {
            const auto at = [&](double t, double s) { return from + d * t + n * s; };
            return b.MoveTo(at(v.t0, smin)) && b.LineTo(at(v.t1, smin)) && b.LineTo(at(v.t1, smax))
                   && b.LineTo(at(v.t0, smax)) && b.Close();
        };
    } else {
        if (!(g.radius > 1e-12))
            return Whole(last, MeanFill(g, 1.0, 1.0));
        focal = FocalWithin(g.from, g.to, g.radius);
        double tmax = 0.0;
        for (const Pt2d& q : corners)
            tmax = std::max(tmax, RadialT(g.from, focal, g.radius, q));
        const Pt2d e = g.from - focal;
        // The rings lie closest where the focal point is nearest the circle.
        const double across = (g.radius - e.Length()) * StretchOf(toMm).least;
        parts = Intervals(g, 0.0, tmax * 1.01 + 1e-9, LEAST_MM / across, spend);
        const double top = parts.empty() ? 0.0 : parts.back().t1;
        outline = [&, e, top](const Interval& v) {
            const auto ring = [&](double t) { return b.AddCircle(focal + e * t, g.radius * t); };
            if (v.t1 >= top) {
                // Beyond the last ring: all the element's box holds outside it.
                const bool box = b.MoveTo({ext.x1 - margin, ext.y1 - margin}) && b.LineTo({ext.x2 + margin, ext.y1 - margin})
                                 && b.LineTo({ext.x2 + margin, ext.y2 + margin})
                                 && b.LineTo({ext.x1 - margin, ext.y2 + margin}) && b.Close();
                return box && ring(v.t0);
            }
            return ring(v.t1) && (v.t0 <= 0.0 || ring(v.t0));
        };
    }
    if (parts.size() == 1)
        return Whole(parts.front().effect, MeanFill(g, parts.front().t0, parts.front().t1));
    // The outlines of the bands, their pieces and their points once flattened.
    double chains = 0.0, pieces = 0.0, points = 0.0, nodes = 0.0;
    const double most = StretchOf(toMm).most;
    for (const Interval& v : parts) {
        if (v.effect == VECFILL_NOTHING)
            continue;
        chains += g.radial && v.t0 > 0.0 ? 2.0 : 1.0;
        pieces += 1.0;
        points += !g.radial ? 4.0 : CirclePoints(g.radius * v.t0 * most) + (v.t1 >= parts.back().t1 ? 4.0 : CirclePoints(g.radius * v.t1 * most));
    }
    for (const CSectChain* c : element)
        nodes += double(c->GetNodeCount());
    if (parts.empty() || (spend.chains >= 0 && chains > double(spend.chains))
        || !(pieces * (PIECE_WORK + nodes) + points <= MAX_WORK)) {
        spend.cut = true;
        return Whole(VecRampShareEffect(g), VecRampFill(g));
    }
    // The stripes of one effect and one colour are one band: they never overlap.
    std::vector<VecBand> out;
    for (const Interval& v : parts) {
        if (v.effect == VECFILL_NOTHING)
            continue;
        if (!outline(v) || !b.EndChain())
            return Whole(VecRampShareEffect(g), VecRampFill(g));
        const nc_Fill fill = MeanFill(g, v.t0, v.t1);
        auto band = std::find_if(out.begin(), out.end(),
                                 [&](const VecBand& o) { return o.effect == v.effect && SameFill(o.fill, fill); });
        if (band == out.end()) {
            band = out.emplace(out.end());
            band->effect = v.effect;
            band->fill = fill;
        }
        for (auto& c : b.TakeChains())
            band->area.push_back(std::move(c));
    }
    if (out.empty())
        return Whole(VECFILL_NOTHING, nc_Fill(0, 0, 0, 0));
    // The bands lie apart, so their order paints the same picture: those that cut go first,
    // where they meet only what lies beneath the element, and the marking ones are laid after
    // without meeting them.
    std::stable_sort(out.begin(), out.end(), [](const VecBand& x, const VecBand& y) {
        return (x.effect == VECFILL_CUTS) > (y.effect == VECFILL_CUTS);
    });
    return out;
}
