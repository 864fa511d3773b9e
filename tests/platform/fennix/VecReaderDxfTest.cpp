// The DXF reader against exact geometry: splines held against de Boor's evaluation, outlines of
// filled kinds, what layers and paper space leave out, and texts through the font manager.

#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "tests/platform/fennix/FontconfigMatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QByteArray Dxf(const QByteArray& tables, const QByteArray& ents, const QByteArray& blocks = "")
{
    QByteArray d = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n";
    d += "0\nSECTION\n2\nTABLES\n" + tables + "0\nENDSEC\n";
    d += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    d += "0\nSECTION\n2\nENTITIES\n" + ents + "0\nENDSEC\n0\nEOF\n";
    return d;
}

QByteArray Num(double v)
{
    return QByteArray::number(v, 'g', 17);
}

QByteArray Xy(int code, const Pt2d& p)
{
    return QByteArray::number(code) + "\n" + Num(p.x) + "\n" + QByteArray::number(code + 10) + "\n" + Num(p.y) + "\n";
}

QByteArray Spline(int degree, const std::vector<double>& knots, const std::vector<Pt2d>& ctrl, int flags = 8)
{
    QByteArray s = "0\nSPLINE\n8\n0\n70\n" + QByteArray::number(flags) + "\n71\n" + QByteArray::number(degree)
                   + "\n72\n" + QByteArray::number(knots.size()) + "\n73\n" + QByteArray::number(ctrl.size())
                   + "\n74\n0\n";
    for (double k : knots)
        s += "40\n" + Num(k) + "\n";
    for (const Pt2d& p : ctrl)
        s += Xy(10, p);
    return s;
}

VecReadResult Read(const QByteArray& data, int& ok)
{
    VecReadResult r;
    ok = CVecImport::ReadData(VECFMT_DXF, data, VecReadOptions(), r);
    return r;
}

Box2d BoxOf(const VecReadResult& r)
{
    Box2d b;
    for (const auto& c : r.m_chains)
        b += c->GetBox();
    return b;
}

double DistanceToChains(const VecReadResult& r, const Pt2d& p)
{
    double best = 1e300;
    for (const auto& c : r.m_chains) {
        CSectObject* sect = nullptr;
        int seg = 0;
        double t = 0.0, dist = 0.0;
        Pt2d near;
        if (c->GetNearPt(p, sect, seg, t, near, dist))
            best = std::min(best, dist);
    }
    return best;
}

// de Boor's algorithm at u in [U[p], U[n]].
Pt2d DeBoor(int p, const std::vector<double>& U, const std::vector<Pt2d>& P, double u)
{
    size_t s = size_t(p);
    while (s + 1 < P.size() && u >= U[s + 1])
        ++s;
    std::vector<Pt2d> d(P.begin() + std::ptrdiff_t(s) - p, P.begin() + std::ptrdiff_t(s) + 1);
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const size_t i = s - size_t(p) + size_t(j);
            const double a = (u - U[i]) / (U[i + size_t(p) + 1 - size_t(r)] - U[i]);
            d[size_t(j)] = d[size_t(j) - 1] * (1.0 - a) + d[size_t(j)] * a;
        }
    return d[size_t(p)];
}

// Every imported point lies on the spline and the spline's samples lie on the import.
void ExpectSplineImported(int p, const std::vector<double>& U, const std::vector<Pt2d>& P)
{
    int ok = 0;
    const VecReadResult r = Read(Dxf("", Spline(p, U, P)), ok);
    ASSERT_EQ(ok, 1) << r.m_nError;
    ASSERT_EQ(r.m_chains.size(), 1u);
    const double lo = U[size_t(p)], hi = U[P.size()];
    EXPECT_LT(r.m_chains[0]->GetStart().Distance(DeBoor(p, U, P, lo)), 1e-9);
    EXPECT_LT(r.m_chains[0]->GetEnd().Distance(DeBoor(p, U, P, hi)), 1e-9);
    for (int k = 0; k <= 64; ++k) {
        const double u = lo + (hi - lo) * k / 64.0;
        EXPECT_LT(DistanceToChains(r, DeBoor(p, U, P, std::min(u, std::nextafter(hi, lo)))), 1e-6) << "u " << u;
    }
}

TEST(VecReaderDxfSpline, ControlPointSplinesFollowDeBoor)
{
    const std::vector<Pt2d> five = {{0, 0}, {2, 5}, {5, -1}, {8, 4}, {10, 0}};
    // Uniform, unclamped: the domain [3, 5] ends inside the knot vector.
    ExpectSplineImported(3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, five);
    // Clamped with a double inner knot.
    ExpectSplineImported(3, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2},
                         {{0, 0}, {1, 3}, {3, 4}, {5, 1}, {7, 2}, {9, 0}});
    // Quadratic, uneven and unclamped.
    ExpectSplineImported(2, {0, 0.5, 2, 3, 3.5, 6, 7, 9}, five);
}

QByteArray FitSpline(const std::vector<Pt2d>& fit, const QByteArray& tangents)
{
    QByteArray s = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n0\n73\n0\n74\n" + QByteArray::number(fit.size()) + "\n" + tangents;
    for (const Pt2d& p : fit)
        s += Xy(11, p);
    return s;
}

// Fit points on a circle of radius 10: the interpolating curve meets each of them and keeps to
// the circle between them, where straight lines would cut the chords (0.19 mm inside).
TEST(VecReaderDxfSpline, FitPointSplinesInterpolateTheirPoints)
{
    std::vector<Pt2d> fit;
    for (int k = 0; k <= 8; ++k) {
        const double a = std::numbers::pi * k / 8.0;
        fit.emplace_back(10.0 * std::cos(a), 10.0 * std::sin(a));
    }
    const struct { const char* name; QByteArray tangents; double tol; } cases[] = {
        {"circle's tangents at the ends", "12\n0\n22\n1\n13\n0\n23\n-1\n", 0.005},
        {"free ends", "", 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ok = 0;
        const VecReadResult r = Read(Dxf("", FitSpline(fit, c.tangents)), ok);
        ASSERT_EQ(ok, 1) << r.m_nError;
        ASSERT_EQ(r.m_chains.size(), 1u);
        EXPECT_EQ(r.m_chains[0]->GetSectHead()->GetType(), SECT_BEZIER);
        for (const Pt2d& f : fit)
            EXPECT_LT(DistanceToChains(r, f), 1e-9);
        for (const CSectObject* o = r.m_chains[0]->GetSectHead(); o; o = o->GetNext()) {
            std::vector<Pt2d> pts;
            o->GetPolyline(1e-4, pts);
            for (const Pt2d& q : pts)
                EXPECT_NEAR(q.Length(), 10.0, c.tol);
        }
    }
    // With tangents the curve leaves along them.
    int ok = 0;
    const VecReadResult r = Read(Dxf("", FitSpline(fit, cases[0].tangents)), ok);
    ASSERT_EQ(ok, 1);
    const Pt2d t = r.m_chains[0]->GetSectHead()->GetTangent(0, 0.0);
    EXPECT_NEAR(std::atan2(t.y, t.x), std::numbers::pi / 2.0, 1e-9);
}

// The cubic B-spline on the knots U (clamped, one inner knot per inner fit point) through the
// fit points, leaving and reaching the ends with the derivatives d0 and d1: the global
// interpolation, solved here as one dense system.
std::vector<Pt2d> InterpolateFit(const std::vector<double>& U, const std::vector<Pt2d>& fit, const Pt2d& d0, const Pt2d& d1)
{
    const size_t n = fit.size() + 2;
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 2, 0.0));
    const auto basis = [&](size_t j, double u) {
        std::vector<Pt2d> unit(n);
        unit[j] = Pt2d(1, 0);
        return DeBoor(3, U, unit, u).x;
    };
    size_t row = 0;
    const auto equation = [&](const std::vector<double>& coef, const Pt2d& rhs) {
        for (size_t j = 0; j < n; ++j)
            m[row][j] = coef[j];
        m[row][n] = rhs.x;
        m[row][n + 1] = rhs.y;
        ++row;
    };
    for (size_t k = 0; k < fit.size(); ++k) {
        const double u = U[3 + k];
        std::vector<double> coef(n);
        for (size_t j = 0; j < n; ++j)
            coef[j] = basis(j, k + 1 == fit.size() ? std::nextafter(u, U[0]) : u);
        equation(coef, fit[k]);
        if (k == 0 || k + 1 == fit.size()) {
            // The derivative at a clamped end: 3 (P1 - P0) / (u1 - u0).
            std::vector<double> d(n, 0.0);
            const double f = k == 0 ? 3.0 / (U[4] - U[3]) : 3.0 / (U[n] - U[n - 1]);
            d[k == 0 ? 0 : n - 2] = -f;
            d[k == 0 ? 1 : n - 1] = f;
            equation(d, k == 0 ? d0 : d1);
        }
    }
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        std::swap(m[c], m[pivot]);
        for (size_t r = 0; r < n; ++r) {
            if (r == c)
                continue;
            const double f = m[r][c] / m[c][c];
            for (size_t k = c; k < n + 2; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    std::vector<Pt2d> ctrl(n);
    for (size_t j = 0; j < n; ++j)
        ctrl[j] = Pt2d(m[j][n] / m[j][j], m[j][n + 1] / m[j][j]);
    return ctrl;
}

// A fit-point spline that brings its own knots is the curve those knots and its end tangents
// give: the tangents' length is the fit points' chord length over the knot span.
TEST(VecReaderDxfSpline, FitPointSplinesFollowTheirKnotsAndTangents)
{
    const std::vector<Pt2d> fit = {{0, 0}, {10, 8}, {12, -3}, {30, 5}, {40, 0}};
    double chords = 0.0;
    for (size_t k = 1; k < fit.size(); ++k)
        chords += fit[k].Distance(fit[k - 1]);
    const Pt2d t0(0.6, 0.8), t1(1, 0);
    const struct { const char* name; std::vector<double> knots; } cases[] = {
        {"uniform knots", {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}},
        {"uneven knots from 2", {2, 2, 2, 2, 3, 5, 6, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double>& U = c.knots;
        const double scale = chords / (U.back() - U.front());
        const std::vector<Pt2d> ctrl = InterpolateFit(U, fit, t0 * scale, t1 * scale);
        QByteArray s = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n" + QByteArray::number(U.size()) + "\n73\n0\n74\n"
                       + QByteArray::number(fit.size()) + "\n" + Xy(12, t0 * 3.0) + Xy(13, t1);
        for (double k : U)
            s += "40\n" + Num(k) + "\n";
        for (const Pt2d& p : fit)
            s += Xy(11, p);
        int ok = 0;
        const VecReadResult r = Read(Dxf("", s), ok);
        ASSERT_EQ(ok, 1) << r.m_nError;
        ASSERT_EQ(r.m_chains.size(), 1u);
        for (int k = 0; k <= 64; ++k) {
            const double u = U.front() + (U.back() - U.front()) * k / 64.0;
            EXPECT_LT(DistanceToChains(r, DeBoor(3, U, ctrl, std::min(u, std::nextafter(U.back(), U.front())))), 1e-6)
                << "u " << u;
        }
    }
}

// 50,000 control points in one clamped spline: read whole, one Bezier per span.
TEST(VecReaderDxfSpline, LargeSplineImportsWhole)
{
    constexpr int N = 50000;
    QByteArray s = "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n" + QByteArray::number(N + 4) + "\n73\n" + QByteArray::number(N)
                   + "\n";
    for (int k = 0; k < N + 4; ++k)
        s += "40\n" + QByteArray::number(std::clamp(k - 3, 0, N - 3)) + "\n";
    for (int k = 0; k < N; ++k)
        s += "10\n" + QByteArray::number(k * 0.01) + "\n20\n" + QByteArray::number(k % 2) + "\n";
    int ok = 0;
    const VecReadResult r = Read(Dxf("", s), ok);
    ASSERT_EQ(ok, 1) << r.m_nError;
    ASSERT_EQ(r.m_chains.size(), 1u);
    EXPECT_EQ(r.m_chains[0]->GetSectCount(), N - 3);
    EXPECT_NEAR(r.m_chains[0]->GetEnd().x, (N - 1) * 0.01, 1e-9);
}

QByteArray Line(const QByteArray& layer, const Pt2d& a, const Pt2d& b, const QByteArray& extra = "")
{
    return "0\nLINE\n8\n" + layer + "\n" + extra + Xy(10, a) + Xy(11, b);
}

// Only what lies in model space on a visible layer is imported: a layer is hidden when off
// (negative colour) or frozen (flag 1), whatever case the entities spell its name in.
TEST(VecReaderDxfLayers, HiddenLayersAndPaperSpaceAreLeftOut)
{
    const QByteArray tables = "0\nTABLE\n2\nLAYER\n70\n3\n"
                              "0\nLAYER\n2\nShown\n70\n0\n62\n7\n"
                              "0\nLAYER\n2\nOff\n70\n0\n62\n-7\n"
                              "0\nLAYER\n2\nFrozen\n70\n1\n62\n7\n0\nENDTAB\n";
    const QByteArray blocks = "0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + Line("0", {0, 0}, {1, 0}) + "0\nENDBLK\n";
    const QByteArray ents = Line("SHOWN", {0, 0}, {10, 5}) + Line("Off", {0, 0}, {50, 0})
                            + Line("frozen", {0, 0}, {60, 0}) + Line("Shown", {0, 0}, {70, 0}, "67\n1\n")
                            + "0\nINSERT\n8\nOff\n2\nB\n10\n-20\n20\n0\n" + "0\nINSERT\n8\nShown\n2\nB\n10\n-5\n20\n0\n";
    int ok = 0;
    const VecReadResult r = Read(Dxf(tables, ents, blocks), ok);
    ASSERT_EQ(ok, 1) << r.m_nError;
    EXPECT_EQ(r.m_chains.size(), 2u);
    const Box2d box = BoxOf(r);
    EXPECT_NEAR(box.x1, -5, 1e-9);
    EXPECT_NEAR(box.y1, 0, 1e-9);
    EXPECT_NEAR(box.x2, 10, 1e-9);
    EXPECT_NEAR(box.y2, 5, 1e-9);
}

// Filled kinds come in as their outlines: one closed chain each, of the length of the border.
TEST(VecReaderDxfOutlines, FilledKindsGiveTheirBorders)
{
    const QByteArray corners = Xy(10, {0, 0}) + Xy(11, {10, 0}) + Xy(12, {0, 5}) + Xy(13, {10, 5});
    const double pi = std::numbers::pi;
    const struct { const char* name; QByteArray ent; int chains; bool closed; double length; double x1, y1, x2, y2; } cases[] = {
        // Corners 1, 2, 4, 3: a rectangle, not a bow tie.
        {"solid", "0\nSOLID\n8\n0\n" + corners, 1, true, 30, 0, 0, 10, 5},
        {"trace", "0\nTRACE\n8\n0\n" + corners, 1, true, 30, 0, 0, 10, 5},
        {"solid triangle", "0\nSOLID\n8\n0\n" + Xy(10, {0, 0}) + Xy(11, {4, 0}) + Xy(12, {0, 3}) + Xy(13, {0, 3}), 1, true, 12,
         0, 0, 4, 3},
        {"3dface in order", "0\n3DFACE\n8\n0\n" + Xy(10, {0, 0}) + Xy(11, {10, 0}) + Xy(12, {10, 5}) + Xy(13, {0, 5}), 1,
         true, 30, 0, 0, 10, 5},
        {"3dface with its first and third edges hidden",
         "0\n3DFACE\n8\n0\n" + Xy(10, {0, 0}) + Xy(11, {10, 0}) + Xy(12, {10, 5}) + Xy(13, {0, 5}) + "70\n5\n", 2, false, 10, 0,
         0, 10, 5},
        // A polyline path with a bulge of 1 (a half circle) on its last edge, and an edge path:
        // a line, a counter-clockwise half circle of radius 5 and a line back.
        {"hatch paths",
         "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n2\n"
         "92\n2\n72\n1\n73\n1\n93\n4\n10\n0\n20\n0\n42\n0\n10\n10\n20\n0\n42\n0\n10\n10\n20\n10\n42\n0\n"
         "10\n0\n20\n10\n42\n1\n97\n0\n"
         "92\n1\n93\n3\n72\n1\n10\n20\n20\n0\n11\n30\n21\n0\n"
         "72\n2\n10\n30\n20\n5\n40\n5\n50\n270\n51\n90\n73\n1\n"
         "72\n1\n10\n30\n20\n10\n11\n20\n21\n10\n97\n1\n330\n1F\n"
         "75\n0\n76\n1\n98\n0\n",
         2, true, 60 + 10 * pi, -5, 0, 35, 10},
        // Clockwise edges give their angles as seen from below: clockwise from -90 to -270, the
        // left half.
        {"hatch clockwise arc edge",
         "0\nHATCH\n8\n0\n91\n1\n92\n1\n93\n2\n72\n2\n10\n0\n20\n0\n40\n5\n50\n90\n51\n270\n73\n0\n"
         "72\n1\n10\n0\n20\n5\n11\n0\n21\n-5\n97\n0\n",
         1, true, 5 * pi + 10, -5, -5, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ok = 0;
        const VecReadResult r = Read(Dxf("", c.ent), ok);
        ASSERT_EQ(ok, 1) << r.m_nError;
        ASSERT_EQ(int(r.m_chains.size()), c.chains);
        double length = 0.0;
        for (const auto& chain : r.m_chains) {
            length += chain->GetLength();
            EXPECT_EQ(chain->IsClosed() != 0, c.closed);
        }
        EXPECT_NEAR(length, c.length, 1e-6);
        const Box2d box = BoxOf(r);
        EXPECT_NEAR(box.x1, c.x1, 1e-6);
        EXPECT_NEAR(box.y1, c.y1, 1e-6);
        EXPECT_NEAR(box.x2, c.x2, 1e-6);
        EXPECT_NEAR(box.y2, c.y2, 1e-6);
    }
}

// Texts through the font manager, over a font folder holding one face.
class VecReaderDxfText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                dir.filePath(QStringLiteral("DejaVuSans.ttf"))));
        ASSERT_EQ(fm.Create(dir.path(), false), 1);
        gf_SetFontMgr(&fm);
    }
    void TearDown() override { gf_SetFontMgr(nullptr); }

    QTemporaryDir dir;
    CFontMgr fm;
};

const QByteArray STYLES = "0\nTABLE\n2\nSTYLE\n70\n2\n0\nSTYLE\n2\nSans\n70\n0\n40\n0\n41\n1\n3\nDejaVuSans.ttf\n"
                          "0\nSTYLE\n2\nGone\n70\n0\n40\n0\n41\n1\n3\nNoSuchFont.ttf\n0\nENDTAB\n";

// Capital H is as tall as the text height; its box shows where each placement puts the line.
TEST_F(VecReaderDxfText, TextsComeInAsOutlinesWherePlaced)
{
    FontMetrics met;
    ASSERT_TRUE(fm.GetMetrics(0, met));
    const FontGlyph* h = fm.GetGlyph(0, U'H', false, false);
    ASSERT_TRUE(h);
    // Advance and ink of an H 10 high.
    const double s = 10.0 / met.m_dCapHeight, A = h->m_dAdvance * s, L = h->m_dMinX * s, R = h->m_dMaxX * s;
    const double f = 30.0 / (2 * A), step = 50.0 / 3.0;
    const struct { const char* name; QByteArray ent; double x1, y1, x2, y2; const char* note; } cases[] = {
        {"text at its first point", "0\nTEXT\n8\n0\n7\nSans\n10\n5\n20\n5\n40\n10\n1\nHH\n", 5 + L, 5, 5 + A + R, 15, ""},
        {"right-justified at its second point", "0\nTEXT\n8\n0\n7\nSans\n10\n0\n20\n0\n11\n100\n21\n0\n40\n10\n72\n2\n1\nHH\n",
         100 - 2 * A + L, 0, 100 - A + R, 10, ""},
        {"turned by 90 degrees", "0\nTEXT\n8\n0\n7\nSans\n10\n0\n20\n0\n40\n10\n50\n90\n1\nH\n", -10, L, 0, R, ""},
        {"aligned between its points keeps its proportions",
         "0\nTEXT\n8\n0\n7\nSans\n10\n0\n20\n0\n11\n30\n21\n0\n40\n10\n72\n3\n1\nHH\n", L * f, 0, (A + R) * f, 10 * f, ""},
        {"a missing font is replaced and said", "0\nTEXT\n8\n0\n7\nGone\n10\n5\n20\n5\n40\n10\n1\nHH\n", 5 + L, 5,
         5 + A + R, 15, "NoSuchFont.ttf is not installed; DejaVu Sans is used"},
        {"mtext lines from its top left corner, format codes dropped",
         "0\nMTEXT\n8\n0\n7\nSans\n10\n0\n20\n0\n40\n10\n71\n1\n1\n{\\fArial|b0;\\H1.0x;H}\\PH\n", L, -10 - step, R, 0, ""},
        {"mtext wraps at its width, centred on the bottom",
         "0\nMTEXT\n8\n0\n7\nSans\n10\n0\n20\n0\n40\n10\n41\n12\n71\n8\n1\nH H\n", L - A / 2, 0, R - A / 2, 10 + step, ""},
        {"dimensions are left out and said",
         "0\nDIMENSION\n8\n0\n2\n*D1\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n", 0, 0, 1, 1,
         "Dimensions are left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ok = 0;
        const VecReadResult r = Read(Dxf(STYLES, c.ent), ok);
        ASSERT_EQ(ok, 1) << r.m_nError;
        const Box2d box = BoxOf(r);
        EXPECT_NEAR(box.x1, c.x1, 1e-6);
        EXPECT_NEAR(box.y1, c.y1, 1e-6);
        EXPECT_NEAR(box.x2, c.x2, 1e-6);
        EXPECT_NEAR(box.y2, c.y2, 1e-6);
        if (*c.note)
            EXPECT_TRUE(r.m_notes.join('\n').contains(QLatin1String(c.note))) << r.m_notes.join('\n').toStdString();
        else
            EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('\n').toStdString();
    }
}

// A style whose font file is not installed takes fontconfig's own match for it (the same
// reference the font manager lists), not the first outline font (DejaVu Sans here).
TEST(VecReaderDxfFont, MissingFontIsReplacedByFontconfigsMatch)
{
    PinnedFontconfig pinned;
    ASSERT_TRUE(pinned.IsPinned());
    CFontMgr fm;
    ASSERT_GT(fm.Create(QString(), true), 0);
    gf_SetFontMgr(&fm);
    struct Case { const char* family; const char* replacement; };
    for (const Case& c : {Case{"times", "DejaVu Serif"}, Case{"courier", "DejaVu Sans Mono"}}) {
        const char* family = c.family;
        SCOPED_TRACE(family);
        const QString matched = MatchOfFontconfig(family).family;
        ASSERT_EQ(matched, QLatin1String(c.replacement));
        const int id = fm.GetFontID(matched);
        ASSERT_GE(id, 0);
        FontMetrics met;
        ASSERT_TRUE(fm.GetMetrics(id, met));
        const FontGlyph* w = fm.GetGlyph(id, U'W', false, false);
        ASSERT_TRUE(w);
        const QByteArray styles = "0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nS\n70\n0\n40\n0\n41\n1\n3\n"
                                  + QByteArray(family) + ".ttf\n0\nENDTAB\n";
        int ok = 0;
        const VecReadResult r = Read(Dxf(styles, "0\nTEXT\n8\n0\n7\nS\n10\n0\n20\n0\n40\n10\n1\nW\n"), ok);
        ASSERT_EQ(ok, 1) << r.m_nError;
        const Box2d box = BoxOf(r);
        EXPECT_NEAR(box.x2 - box.x1, (w->m_dMaxX - w->m_dMinX) * 10.0 / met.m_dCapHeight, 1e-6);
        EXPECT_TRUE(r.m_notes.join('\n').contains(matched)) << r.m_notes.join('\n').toStdString();
    }
    gf_SetFontMgr(nullptr);
}

} // namespace
