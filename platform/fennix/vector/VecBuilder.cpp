#include "platform/fennix/vector/VecBuilder.h"

#include "platform/fennix/config/Language.h"

#include "platform/gometa/Box2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectPoint2d.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace {

// Coordinates a file may give before its matrix; the finished chain is checked again in mm.
constexpr double RAW_LIMIT = 1e12;

bool InRaw(const Pt2d& p)
{
    return std::fabs(p.x) <= RAW_LIMIT && std::fabs(p.y) <= RAW_LIMIT;
}

} // namespace

CVecBuilder::CVecBuilder()
{
    m_clock.start();
}

CVecBuilder::~CVecBuilder() = default;

bool CVecBuilder::IsFinite(const Pt2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool CVecBuilder::Count(long long sects, long long points)
{
    const long long before = m_nSects + m_nPoints;
    m_nSects += sects;
    m_nPoints += points;
    if (m_limit.kind == LIMIT_NONE && (m_nSects > VEC_MAX_SECTS || m_nPoints > VEC_MAX_POINTS)) {
        const bool pointsPassed = m_nPoints > VEC_MAX_POINTS;
        m_limit.kind = pointsPassed ? LIMIT_POINTS : LIMIT_SECTS;
        m_limit.limit = double(pointsPassed ? VEC_MAX_POINTS : VEC_MAX_SECTS);
        // What was built is of no use any more; the read goes on only counting.
        m_chains.clear();
        m_paints.clear();
        m_line.clear();
    }
    if (m_limit.kind == LIMIT_POINTS || m_limit.kind == LIMIT_SECTS) {
        m_limit.need = double(m_limit.kind == LIMIT_POINTS ? m_nPoints : m_nSects);
        if (m_limit.need > LIMIT_COUNT_FACTOR * m_limit.limit) {
            m_limit.atLeast = true;
            return Fail();
        }
    }
    if ((before >> 12) != ((m_nSects + m_nPoints) >> 12))
        return Pulse();
    return true;
}

bool CVecBuilder::PassLimit(const QString& what, double need, double limit, bool atLeast)
{
    if (m_limit.kind == LIMIT_NONE) {
        m_limit = {LIMIT_READER, what, need, limit, atLeast};
        m_chains.clear();
        m_paints.clear();
        m_line.clear();
    } else if (m_limit.kind == LIMIT_READER && m_limit.what == what) {
        m_limit.need = std::max(m_limit.need, need);
        m_limit.atLeast = m_limit.atLeast || atLeast;
    }
    if (atLeast || need > LIMIT_COUNT_FACTOR * limit) {
        m_limit.atLeast = m_limit.atLeast || need > LIMIT_COUNT_FACTOR * limit;
        return Fail();
    }
    return true;
}

QString CVecBuilder::LimitText() const
{
    if (m_limit.kind == LIMIT_NONE)
        return QString();
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    const auto number = [&numbers](double v) { return numbers.toString(qlonglong(std::ceil(v))); };
    const QString what = m_limit.kind == LIMIT_POINTS ? gf_Str("VECLIMIT_POINTS", "Points of all curves")
                         : m_limit.kind == LIMIT_SECTS ? gf_Str("VECLIMIT_SECTS", "Curve pieces (lines, arcs, beziers)")
                                                       : m_limit.what;
    if (m_limit.atLeast)
        return gf_Str("VECLIMIT_ATLEAST", "%1: the file needs more than %2; the import takes at most %3.")
            .arg(what, number(m_limit.need), number(m_limit.limit));
    return gf_Str("VECLIMIT_EXACT", "%1: the file needs %2; the import takes at most %3 (%4 more than the limit).")
        .arg(what, number(m_limit.need), number(m_limit.limit), number(m_limit.need - m_limit.limit));
}

void CVecBuilder::SetTimeBudget(int ms)
{
    m_nBudgetMs = ms;
    m_clock.start();
}

namespace {

int s_nProgressMs = CVecBuilder::PROGRESS_MS;

} // namespace

int CVecBuilder::SetProgressInterval(int ms)
{
    return std::exchange(s_nProgressMs, ms);
}

int CVecBuilder::ProgressInterval()
{
    return s_nProgressMs;
}

qint64 CVecBuilder::BudgetLeftMs() const
{
    return m_nBudgetMs > 0 ? std::max<qint64>(0, m_nBudgetMs - m_clock.elapsed()) : -1;
}

bool CVecBuilder::EndedBy(bool cancelled)
{
    (cancelled ? m_bCancelled : m_bOverBudget) = true;
    return Fail();
}

bool CVecBuilder::Pulse()
{
    if (m_bFailed)
        return false;
    if (m_nBudgetMs <= 0 && !m_progress)
        return true;
    const qint64 now = m_clock.elapsed();
    if (m_nBudgetMs > 0 && now > m_nBudgetMs) {
        m_bOverBudget = true;
        return Fail();
    }
    if (m_progress && now - m_nProgressAt >= s_nProgressMs) {
        m_nProgressAt = now;
        if (!m_progress(m_dShare)) {
            m_bCancelled = true;
            return Fail();
        }
    }
    return true;
}

bool CVecBuilder::StartIfNeeded()
{
    if (m_pCur)
        return true;
    m_pCur = std::make_unique<CSectChain>();
    m_chainMatrix = m_matrix;
    if (!m_bHasCur) {
        m_cur = Pt2d(0.0, 0.0);
        m_bHasCur = true;
    }
    m_start = m_cur;
    return true;
}

bool CVecBuilder::MoveTo(const Pt2d& p)
{
    if (m_bFailed)
        return false;
    if (!IsFinite(p) || !InRaw(p))
        return Fail();
    if (!EndChain())
        return false;
    m_cur = p;
    m_start = p;
    m_bHasCur = true;
    return true;
}

// The polyline's points were counted as LineTo added them.
bool CVecBuilder::FlushLine()
{
    if (!m_bLine)
        return true;
    m_bLine = false;
    if (m_line.size() < 2) {
        m_line.clear();
        return Count(1, 0);
    }
    auto* s = new CSectLine2d(int(m_line.size()), m_line.data());
    m_line.clear();
    return AddSect(s, 0);
}

bool CVecBuilder::AddSect(CSectObject* s, int points)
{
    std::unique_ptr<CSectObject> own(s);
    if (!Count(1, points))
        return false;
    StartIfNeeded();
    if (!IsOverLimit())
        m_pCur->AddSectToTail(own.release());
    return true;
}

bool CVecBuilder::LineTo(const Pt2d& p)
{
    if (m_bFailed)
        return false;
    if (!IsFinite(p) || !InRaw(p))
        return Fail();
    StartIfNeeded();
    const bool start = !m_bLine;
    m_bLine = true;
    if (!IsOverLimit()) {
        if (start)
            m_line.push_back(m_cur);
        m_line.push_back(p);
    }
    if (!Count(0, start ? 2 : 1))
        return false;
    m_cur = p;
    return true;
}

bool CVecBuilder::CubicTo(const Pt2d& c1, const Pt2d& c2, const Pt2d& p)
{
    if (m_bFailed)
        return false;
    for (const Pt2d& q : {c1, c2, p})
        if (!IsFinite(q) || !InRaw(q))
            return Fail();
    StartIfNeeded();
    if (!FlushLine())
        return false;
    const Pt2d pts[4] = {m_cur, c1, c2, p};
    m_cur = p;
    return AddSect(new CSectBezier2d(4, pts), 4);
}

bool CVecBuilder::QuadTo(const Pt2d& c, const Pt2d& p)
{
    if (!HasCurrent())
        StartIfNeeded();
    const Pt2d a = m_cur;
    // Degree elevation: the cubic with these handles is the same curve.
    return CubicTo(a + (c - a) * (2.0 / 3.0), p + (c - p) * (2.0 / 3.0), p);
}

bool CVecBuilder::ArcTo(const Pt2d& centre, double radius, double a0, double a1)
{
    if (m_bFailed)
        return false;
    if (!IsFinite(centre) || !InRaw(centre) || !std::isfinite(radius) || !std::isfinite(a0)
        || !std::isfinite(a1) || std::fabs(radius) > RAW_LIMIT)
        return Fail();
    auto arc = std::make_unique<CSectArc2d>();
    const Pt2d from(centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0));
    const Pt2d to(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1));
    if (!(radius > 0.0) || !arc->Create(centre, radius, a0, a1)) {
        // A degenerate arc is the straight way to its end.
        if (m_pCur && m_cur.Distance(from) > 1e-9)
            LineTo(from);
        return m_pCur ? LineTo(to) : MoveTo(to);
    }
    if (!m_pCur) {
        m_cur = from;
        m_bHasCur = true;
    }
    StartIfNeeded();
    if (m_cur.Distance(from) > 1e-7 * (1.0 + radius) && !LineTo(from))
        return false;
    if (!FlushLine())
        return false;
    m_cur = to;
    return AddSect(arc.release(), 2);
}

bool CVecBuilder::ArcSweepTo(const Pt2d& p, double sweep)
{
    if (m_bFailed)
        return false;
    if (!IsFinite(p) || !InRaw(p) || !std::isfinite(sweep))
        return Fail();
    StartIfNeeded();
    auto arc = std::make_unique<CSectArc2d>();
    if (std::fabs(sweep) < 1e-12 || std::fabs(sweep) >= 2.0 * std::numbers::pi
        || !arc->Create(sweep, m_cur, p))
        return LineTo(p);
    if (!FlushLine())
        return false;
    m_cur = p;
    return AddSect(arc.release(), 2);
}

bool CVecBuilder::EllipseTo(const Pt2d& centre, const Pt2d& u, const Pt2d& v, double t0, double t1)
{
    if (m_bFailed)
        return false;
    for (const Pt2d& q : {centre, u, v})
        if (!IsFinite(q) || !InRaw(q))
            return Fail();
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return Fail();
    const Pt2d from = centre + u * std::cos(t0) + v * std::sin(t0);
    const Pt2d to = centre + u * std::cos(t1) + v * std::sin(t1);
    auto e = std::make_unique<CSectEllipse2d>();
    if (!e->Create(centre, u, v, t0, t1))
        return m_pCur ? LineTo(to) : MoveTo(to);
    if (!m_pCur) {
        m_cur = from;
        m_bHasCur = true;
    }
    StartIfNeeded();
    if (m_cur.Distance(from) > 1e-7 * (1.0 + u.Length()) && !LineTo(from))
        return false;
    if (!FlushLine())
        return false;
    m_cur = to;
    return AddSect(e.release(), 1);
}

bool CVecBuilder::Close()
{
    if (m_bFailed)
        return false;
    if (!m_pCur && !m_bLine)
        return true;
    if (m_cur.Distance(m_start) > 0.0 && !LineTo(m_start))
        return false;
    if (!FlushLine())
        return false;
    if (m_pCur)
        m_pCur->SetCloseFlag(1);
    const Pt2d start = m_start;
    if (!EndChain())
        return false;
    m_cur = start;
    return true;
}

bool CVecBuilder::EndChain()
{
    if (m_bFailed)
        return false;
    if (!FlushLine())
        return false;
    if (!m_pCur)
        return true;
    std::unique_ptr<CSectChain> chain = std::move(m_pCur);
    m_start = m_cur;
    if (chain->IsEmpty() || IsOverLimit())
        return true;
    if (!m_chainMatrix.IsIdentity())
        chain->Transform(m_chainMatrix);
    chain->UpdateBox();
    const Box2d b = chain->GetBox();
    if (!std::isfinite(b.x1) || !std::isfinite(b.y1) || !std::isfinite(b.x2) || !std::isfinite(b.y2)
        || std::fabs(b.x1) > VEC_MAX_COORD || std::fabs(b.x2) > VEC_MAX_COORD
        || std::fabs(b.y1) > VEC_MAX_COORD || std::fabs(b.y2) > VEC_MAX_COORD)
        return Fail();
    m_chains.push_back(std::move(chain));
    m_paints.push_back(m_paint);
    return true;
}

bool CVecBuilder::AddCircle(const Pt2d& centre, double radius)
{
    if (!EndChain())
        return false;
    if (!IsFinite(centre) || !InRaw(centre) || !std::isfinite(radius) || std::fabs(radius) > RAW_LIMIT)
        return Fail();
    if (!(radius > 0.0))
        return true;
    m_cur = centre + Pt2d(radius, 0.0);
    m_bHasCur = true;
    if (!AddSect(new CSectCircle2d(centre, radius), 1))
        return false;
    m_pCur->SetCloseFlag(1);
    return EndChain();
}

bool CVecBuilder::AddEllipse(const Pt2d& centre, const Pt2d& u, const Pt2d& v)
{
    if (!EndChain())
        return false;
    for (const Pt2d& q : {centre, u, v})
        if (!IsFinite(q) || !InRaw(q))
            return Fail();
    auto e = std::make_unique<CSectEllipse2d>();
    if (!e->Create(centre, u, v, 0.0, 2.0 * std::numbers::pi))
        return true;
    m_cur = centre + u;
    m_bHasCur = true;
    if (!AddSect(e.release(), 1))
        return false;
    m_pCur->SetCloseFlag(1);
    return EndChain();
}

bool CVecBuilder::AddPoint(const Pt2d& p)
{
    if (!EndChain())
        return false;
    if (!IsFinite(p) || !InRaw(p))
        return Fail();
    m_cur = p;
    m_bHasCur = true;
    if (!AddSect(new CSectPoint2d(p), 1))
        return false;
    return EndChain();
}

bool CVecBuilder::ToNumber(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void CVecBuilder::BeginGroup(double opacity)
{
    EndChain();
    m_openGroups.push_back(m_groups.size());
    m_groups.push_back({m_chains.size(), m_chains.size(), std::clamp(opacity, 0.0, 1.0)});
}

void CVecBuilder::EndGroup()
{
    if (m_openGroups.empty())
        return;
    EndChain();
    m_groups[m_openGroups.back()].last = m_chains.size();
    m_openGroups.pop_back();
}

std::vector<std::unique_ptr<CSectChain>> CVecBuilder::TakeChains()
{
    EndChain();
    while (!m_openGroups.empty())
        EndGroup();
    // A group of no chains paints nothing.
    std::erase_if(m_groups, [](const VecGroup& g) { return g.last <= g.first; });
    ResolveGradients();
    return std::exchange(m_chains, {});
}

std::vector<std::vector<VecBand>> CVecBuilder::TakeBands()
{
    return std::exchange(m_bands, {});
}

// Band outlines of a whole file beyond this many and the later gradients are not split.
constexpr long long MAX_BAND_CHAINS = 200'000;

void CVecBuilder::ResolveGradients()
{
    if (m_gradients.empty())
        return;
    std::vector<std::vector<size_t>> chainsOf(m_gradients.size());
    for (size_t k = 0; k < m_paints.size(); ++k)
        if (m_paints[k].bands >= 0 && size_t(m_paints[k].bands) < chainsOf.size())
            chainsOf[size_t(m_paints[k].bands)].push_back(k);
    // Where translucent paint may lie over a chain: the box of all that is laid after it
    // translucent (a translucent colour or gradient, anything in a translucent group).
    std::vector<char> veil(m_chains.size(), 0);
    for (size_t k = 0; k < m_chains.size() && k < m_paints.size(); ++k) {
        const VecPaint& p = m_paints[k];
        const bool graded = p.bands >= 0 && size_t(p.bands) < m_gradients.size();
        const VecRamp* ramp = graded ? m_gradients[size_t(p.bands)].ramp.get() : nullptr;
        if (p.kind == VECPAINT_NONZERO || p.kind == VECPAINT_EVENODD)
            veil[k] = ramp ? ramp->IsTranslucent() : p.fill.a > 0.0 && p.fill.a < 1.0;
    }
    for (const VecGroup& g : m_groups)
        if (g.opacity < 1.0)
            for (size_t k = g.first; k < std::min(g.last, veil.size()); ++k)
                veil[k] = 1;
    std::vector<Box2d> veiledAfter(m_chains.size() + 1);
    for (size_t k = m_chains.size(); k-- > 0;) {
        veiledAfter[k] = veiledAfter[k + 1];
        if (veil[k]) {
            m_chains[k]->UpdateBox();
            veiledAfter[k] += m_chains[k]->GetBox();
        }
    }
    // A ramp under veils is split the same for every element it fills.
    std::map<const VecRamp*, std::shared_ptr<const VecRamp>> under;
    for (size_t gi = 0; gi < m_gradients.size(); ++gi) {
        if (chainsOf[gi].empty())
            continue;
        if (!Pulse())
            break;
        std::vector<const CSectChain*> element;
        Box2d box;
        for (const size_t k : chainsOf[gi]) {
            element.push_back(m_chains[k].get());
            m_chains[k]->UpdateBox();
            box += m_chains[k]->GetBox();
        }
        VecGradient& g = m_gradients[gi];
        if (g.ramp && veiledAfter[chainsOf[gi].back() + 1].IsIntersect(box)) {
            std::shared_ptr<const VecRamp>& split = under[g.ramp.get()];
            if (!split)
                split = g.ramp->Under();
            g.ramp = split;
        }
        VecBandBudget budget;
        budget.chains = std::max(0LL, MAX_BAND_CHAINS - m_nBandChains);
        std::vector<VecBand> bands = VecGradientBands(m_gradients[gi], element, &budget);
        if (budget.merged)
            AddNote(gf_Str("VEC_GRADIENT_MERGED", "Gradient stripes finer than a fill follows were merged: each "
                                                  "stretch of them is filled as most of its colours paint."));
        if (budget.cut)
            AddNote(gf_Str("VEC_GRADIENT_UNSPLIT", "Gradients of more stripes than the import splits were filled as "
                                                   "most of their colours paint."));
        VecPaint paint;
        paint.kind = -1;
        if (bands.size() == 1 && bands[0].area.empty()) {
            // One effect all over: a plain fill, or only the outline when it paints nothing.
            if (bands[0].effect == VECFILL_NOTHING)
                paint.kind = VECPAINT_DRAWN;
            paint.fill = bands[0].fill;
        } else {
            for (const VecBand& b : bands)
                m_nBandChains += (long long)b.area.size();
            paint.bands = int(m_bands.size());
            m_bands.push_back(std::move(bands));
        }
        for (const size_t k : chainsOf[gi]) {
            VecPaint& p = m_paints[k];
            p.bands = paint.bands;
            p.fill = paint.fill;
            if (paint.kind >= 0)
                p.kind = paint.kind;
        }
    }
    m_gradients.clear();
}

void CVecBuilder::AddNote(const QString& text)
{
    if (!text.isEmpty() && !m_notes.contains(text))
        m_notes.append(text);
}

QString CVecBuilder::IncompleteText()
{
    return gf_Str("VECFILE_INCOMPLETE", "The file is incomplete: what was read up to where it ends is imported.");
}
