#include "platform/fennix/vector/VecGradient.h"

#include "platform/fennix/vector/VecBuilder.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Samples per stretch between two stops when looking for where the effect changes; a change
// found between two samples is placed by halving.
constexpr int RAMP_SAMPLES = 48;
constexpr int HALVINGS = 40;
// More bands than this (a repeated ramp over many periods) and the element takes the effect of
// the largest share.
constexpr size_t MAX_BANDS = 256;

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

int EffectAt(const VecGradient& g, double s)
{
    const Rgba c = ColourAt(g.stops, s);
    return VecFillOf(c.r, c.g, c.b, c.a * g.opacity);
}

double Spread(int spread, double t);

// The mean colour of [t0, t1] along the gradient: how a band is laid over paint.
nc_Fill MeanFill(const VecGradient& g, double t0, double t1)
{
    constexpr int SAMPLES = 16;
    Rgba sum{0, 0, 0, 0};
    for (int i = 0; i < SAMPLES; ++i) {
        const Rgba c = ColourAt(g.stops, Spread(g.spread, t0 + (t1 - t0) * (i + 0.5) / SAMPLES));
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
    return VecFill(sum.r / SAMPLES, sum.g / SAMPLES, sum.b / SAMPLES, sum.a / SAMPLES * g.opacity);
}

// Where along the ramp (0..1) each effect starts, in order.
struct Run
{
    double from;
    int effect;
};

std::vector<Run> RampRuns(const VecGradient& g)
{
    std::vector<double> at{0.0, 1.0};
    for (const VecStop& p : g.stops)
        at.push_back(std::clamp(p.offset, 0.0, 1.0));
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<Run> runs{{0.0, EffectAt(g, 0.0)}};
    double last = 0.0;
    for (size_t k = 0; k + 1 < at.size(); ++k)
        for (int i = 1; i <= RAMP_SAMPLES; ++i) {
            const double s = at[k] + (at[k + 1] - at[k]) * i / RAMP_SAMPLES;
            const int effect = EffectAt(g, s);
            if (effect != runs.back().effect) {
                double lo = last, hi = s;
                for (int h = 0; h < HALVINGS; ++h) {
                    const double mid = 0.5 * (lo + hi);
                    (EffectAt(g, mid) == effect ? hi : lo) = mid;
                }
                runs.push_back({hi, effect});
            }
            last = s;
        }
    return runs;
}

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

struct Interval
{
    double t0, t1;
    int effect;
};

// The stretches of [tmin, tmax] of one effect each; empty when there would be too many.
std::vector<Interval> Intervals(const VecGradient& g, double tmin, double tmax)
{
    const std::vector<Run> runs = RampRuns(g);
    std::vector<double> cuts;
    const auto add = [&](double t) {
        if (t > tmin && t < tmax)
            cuts.push_back(t);
    };
    if (g.spread == VECSPREAD_PAD) {
        for (size_t k = 1; k < runs.size(); ++k)
            add(runs[k].from);
    } else {
        const double first = std::floor(tmin), periods = std::floor(tmax) - first;
        if (!(periods < double(MAX_BANDS)))
            return {};
        for (double p = first; p <= first + periods; ++p) {
            add(p);
            const bool back = g.spread == VECSPREAD_REFLECT && std::fmod(std::fabs(p), 2.0) == 1.0;
            for (size_t k = 1; k < runs.size(); ++k)
                add(back ? p + 1.0 - runs[k].from : p + runs[k].from);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.insert(cuts.begin(), tmin);
    cuts.push_back(tmax);
    std::vector<Interval> out;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (!(cuts[k + 1] > cuts[k]))
            continue;
        const int effect = EffectAt(g, Spread(g.spread, 0.5 * (cuts[k] + cuts[k + 1])));
        if (!out.empty() && out.back().effect == effect)
            out.back().t1 = cuts[k + 1];
        else
            out.push_back({cuts[k], cuts[k + 1], effect});
        if (out.size() > MAX_BANDS)
            return {};
    }
    return out;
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
    if (g.stops.empty())
        return VECFILL_NOTHING;
    constexpr int SAMPLES = 64;
    double share[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < SAMPLES; ++i) {
        const double t = (i + 0.5) / SAMPLES;
        share[EffectAt(g, t)] += g.radial ? t : 1.0;
    }
    if (share[VECFILL_MARKS] >= share[VECFILL_CUTS] && share[VECFILL_MARKS] >= share[VECFILL_NOTHING])
        return VECFILL_MARKS;
    return share[VECFILL_CUTS] >= share[VECFILL_NOTHING] ? VECFILL_CUTS : VECFILL_NOTHING;
}

nc_Fill VecRampFill(const VecGradient& g)
{
    return g.stops.empty() ? nc_Fill(0, 0, 0, 0) : MeanFill(g, 0.0, 1.0);
}

int VecRampAnyEffect(const VecGradient& g)
{
    if (g.stops.empty())
        return VECFILL_NOTHING;
    int out = VECFILL_NOTHING;
    for (const Run& r : RampRuns(g))
        out = std::max(out, r.effect);
    return out;
}

std::vector<VecBand> VecGradientBands(const VecGradient& g, const std::vector<const CSectChain*>& element)
{
    if (g.stops.empty())
        return Whole(VECFILL_NOTHING, nc_Fill(0, 0, 0, 0));
    const int last = EffectAt(g, 1.0);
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
        parts = Intervals(g, tmin - grow, tmax + grow);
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
        parts = Intervals(g, 0.0, tmax * 1.01 + 1e-9);
        const Pt2d e = g.from - focal;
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
    if (parts.empty())
        return Whole(VecRampShareEffect(g), VecRampFill(g));
    if (parts.size() == 1)
        return Whole(parts.front().effect, MeanFill(g, parts.front().t0, parts.front().t1));
    std::vector<VecBand> out;
    for (const Interval& v : parts) {
        if (v.effect == VECFILL_NOTHING)
            continue;
        if (!outline(v) || !b.EndChain())
            return Whole(VecRampShareEffect(g), VecRampFill(g));
        VecBand& band = out.emplace_back();
        band.effect = v.effect;
        band.fill = MeanFill(g, v.t0, v.t1);
        band.area = b.TakeChains();
    }
    if (out.empty())
        return Whole(VECFILL_NOTHING, nc_Fill(0, 0, 0, 0));
    return out;
}
