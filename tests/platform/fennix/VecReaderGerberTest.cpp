// The Gerber reader on small hand-written files: aperture macros, arc modes, modal draws, units,
// step and repeat, the number format, and damaged parts. Each fixture is checked against the shape
// it draws by the format's rules: its box, its path length and its closed outlines in mm.

#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "tests/support/LongGerber.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const double PI = std::numbers::pi;
const double SQRT2 = std::numbers::sqrt2;
const double SQRT3 = std::numbers::sqrt3;

struct Result
{
    int ok = 0;
    int error = 0;
    int chains = 0;
    int closed = 0;
    double length = 0.0;
    Box2d box;
    QStringList notes;
};

Result Read(const QByteArray& data)
{
    VecReadResult r;
    Result s;
    s.ok = CVecImport::ReadData(VECFMT_GERBER, data, VecReadOptions(), r);
    s.error = r.m_nError;
    s.notes = r.m_notes;
    s.chains = int(r.m_chains.size());
    for (const auto& c : r.m_chains) {
        s.box += c->GetBox();
        s.closed += c->IsClosed();
        s.length += c->GetLength();
    }
    return s;
}

// Millimetres, two integer and four decimal digits, leading zeros left out.
const QByteArray MM = "%FSLAX24Y24*%%MOMM*%";

struct ShapeCase
{
    const char* name;
    QByteArray data;
    int chains;
    int closed;
    double length;
    double x1, y1, x2, y2;
};

void ExpectShape(const ShapeCase& c)
{
    SCOPED_TRACE(c.name);
    const Result s = Read(c.data);
    ASSERT_EQ(s.ok, 1) << "error " << s.error;
    EXPECT_EQ(s.chains, c.chains);
    EXPECT_EQ(s.closed, c.closed);
    EXPECT_NEAR(s.length, c.length, 1e-6);
    EXPECT_NEAR(s.box.x1, c.x1, 1e-6);
    EXPECT_NEAR(s.box.y1, c.y1, 1e-6);
    EXPECT_NEAR(s.box.x2, c.x2, 1e-6);
    EXPECT_NEAR(s.box.y2, c.y2, 1e-6);
    EXPECT_TRUE(s.notes.isEmpty()) << s.notes.join(QLatin1Char('|')).toStdString();
}

// The moire of rings without width that once kept the reader busy for minutes, as it came.
QByteArray MoireFile()
{
    return "G04 Target pad from a panel drawing*\n%FSLAX24Y24*%\n%MOIN*%\n%AMMO*6,0,0,510.,0,0,510.5,0.5,3,0.1*%\n"
           "%ADD10MO*%\nG54D10*\nX0Y0D03*\nM02*\n";
}

// A macro flashed once at (x, y) given in the file's integer form.
QByteArray Flash(const QByteArray& macro, const QByteArray& ad, const QByteArray& at = "X0Y0")
{
    return MM + "%AM" + macro + "%" + "%ADD10" + ad + "*%D10*" + at + "D03*M02*";
}

// A thermal's piece: outer arc, inner arc (or the corner where the gap sides meet), two gap sides.
double ThermalLength(double outerR, double innerR, double gap)
{
    const double h = gap / 2;
    const double outer = outerR * (PI / 2 - 2 * std::asin(h / outerR));
    const double inner = innerR * (PI / 2 - 2 * std::asin(h / innerR));
    const double side = std::sqrt(outerR * outerR - h * h) - std::sqrt(innerR * innerR - h * h);
    return 4 * (outer + inner + 2 * side);
}

TEST(VecReaderGerberTest, MacroPrimitivesGiveTheirOutlines)
{
    const double thermalX = std::sqrt(4 - 0.25 * 0.25);
    const ShapeCase cases[] = {
        {"circle, moved by the flash point", Flash("M1*1,1,2,3,0*", "M1", "X100000Y50000"), 1, 1, 2 * PI, 12, 4, 14, 6},
        {"variables, precedence, brackets, division, unary minus; a name starting with C",
         Flash("CIRC*$3=($1+$2)x2-$2*1,1,$3,$3/4,-$2*", "CIRC,0.5X1"), 1, 1, 2 * PI, -0.5, -2, 1.5, 0},
        {"vector line", Flash("VL*20,1,0.5,0,0,4,3,0*", "VL"), 1, 1, 11, -0.15, -0.2, 4.15, 3.2},
        {"vector line turned about the macro origin; a name starting with R", Flash("RLINE*20,1,1,0,0,2,0,90*", "RLINE"),
         1, 1, 6, -0.5, 0, 0.5, 2},
        {"centre line turned about the macro origin; a name starting with O", Flash("OCL*21,1,4,2,1,0,90*", "OCL"), 1, 1,
         12, -1, -1, 1, 3},
        {"outline; a name starting with P", Flash("POUT*4,1,3,0,0,4,0,4,3,0,0,0*", "POUT", "X10000Y10000"), 1, 1, 12, 1,
         1, 5, 4},
        {"outline with a parameter for its size", Flash("TRI*4,1,3,0,0,$1,0,$1,$1,0,0,0*", "TRI,2"), 1, 1, 4 + 2 * SQRT2,
         0, 0, 2, 2},
        {"polygon", Flash("HEX*5,1,6,0,0,2,0*", "HEX"), 1, 1, 6, -1, -SQRT3 / 2, 1, SQRT3 / 2},
        {"thermal: four pieces", Flash("TH*7,0,0,4,2,0.5,0*", "TH"), 4, 4, ThermalLength(2, 1, 0.5), -thermalX, -thermalX,
         thermalX, thermalX},
        {"comment and inch unit", "%FSLAX24Y24*%%MOIN*%%AMM1*0 a note 1,1,1*1,1,1,0,0*%%ADD10M1*%D10*X0Y0D03*M02*", 1, 1,
         25.4 * PI, -12.7, -12.7, 12.7, 12.7},
        {"standard polygon aperture", MM + "%ADD10P,2X4*%D10*X0Y0D03*M02*", 1, 1, 4 * SQRT2, -1, -1, 1, 1},
    };
    for (const ShapeCase& c : cases)
        ExpectShape(c);
}

// Macro flashes against Clipper: the primitives, exact polygons of many corners, united in the
// macro's order and the cleared ones cut out. The flash must mark that area's outline, with no
// edge inside it.
constexpr double CLIP_SCALE = 1e6;

ClipperLib::Path ClipPath(const std::vector<Pt2d>& pts)
{
    ClipperLib::Path path;
    for (const Pt2d& p : pts)
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * CLIP_SCALE)), ClipperLib::cInt(std::llround(p.y * CLIP_SCALE)));
    return path;
}

// A circle as a polygon 1e-7 mm from it; reversed: wound the other way, a hole.
ClipperLib::Path Circle(const Pt2d& c, double r, bool reversed = false)
{
    std::vector<Pt2d> pts;
    const int n = 4000;
    for (int k = 0; k < n; ++k) {
        const double a = (reversed ? -2 : 2) * PI * k / n;
        pts.push_back(c + Pt2d(std::cos(a), std::sin(a)) * r);
    }
    return ClipPath(pts);
}

ClipperLib::Path Box(double x1, double y1, double x2, double y2)
{
    return ClipPath({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

struct Primitive
{
    ClipperLib::Paths paths;
    bool clear;
};

ClipperLib::Paths Expose(const std::vector<Primitive>& prims)
{
    ClipperLib::Paths area;
    for (const Primitive& p : prims) {
        ClipperLib::Clipper c;
        c.AddPaths(area, ClipperLib::ptSubject, true);
        c.AddPaths(p.paths, ClipperLib::ptClip, true);
        ClipperLib::Paths next;
        c.Execute(p.clear ? ClipperLib::ctDifference : ClipperLib::ctUnion, next, ClipperLib::pftNonZero,
                  ClipperLib::pftNonZero);
        area = next;
    }
    return area;
}

double Perimeter(const ClipperLib::Paths& paths)
{
    double length = 0.0;
    for (const ClipperLib::Path& p : paths)
        for (size_t k = 0; k < p.size(); ++k) {
            const ClipperLib::IntPoint& a = p[k];
            const ClipperLib::IntPoint& b = p[(k + 1) % p.size()];
            length += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        }
    return length / CLIP_SCALE;
}

double Area(const ClipperLib::Paths& paths)
{
    double a = 0.0;
    for (const ClipperLib::Path& p : paths)
        a += ClipperLib::Area(p);
    return a / (CLIP_SCALE * CLIP_SCALE);
}

TEST(VecReaderGerberTest, MacroFlashIsTheOutlineOfItsUnion)
{
    // The rounded rectangle PCB tools write for every such pad: a body, four corner circles and
    // four edge lines as wide as the corners.
    const QByteArray roundRect = "RoundRect*0 radius, then the four corners*4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*"
                                 "1,1,$1+$1,$2,$3*1,1,$1+$1,$4,$5*1,1,$1+$1,$6,$7*1,1,$1+$1,$8,$9*"
                                 "20,1,$1+$1,$2,$3,$4,$5,0*20,1,$1+$1,$4,$5,$6,$7,0*20,1,$1+$1,$6,$7,$8,$9,0*"
                                 "20,1,$1+$1,$8,$9,$2,$3,0*";
    const double w = 0.75, h = 0.5, r = 0.25;
    std::vector<Primitive> pad = {{{Box(-w, -h, w, h)}, false}};
    for (const Pt2d c : {Pt2d(-w, -h), Pt2d(w, -h), Pt2d(w, h), Pt2d(-w, h)})
        pad.push_back({{Circle(c, r)}, false});
    pad.push_back({{Box(-w, -h - r, w, -h + r)}, false});
    pad.push_back({{Box(w - r, -h, w + r, h)}, false});
    pad.push_back({{Box(-w, h - r, w, h + r)}, false});
    pad.push_back({{Box(-w - r, -h, -w + r, h)}, false});
    // Rings of a moire are each a circle with its hole; the cross hair crosses them.
    std::vector<Primitive> moire;
    for (const double d : {5.0, 3.0, 1.0})
        moire.push_back({{Circle(Pt2d(), d / 2), Circle(Pt2d(), d / 2 - 0.5, true)}, false});
    moire.push_back({{Box(-3, -0.05, 3, 0.05)}, false});
    moire.push_back({{Box(-0.05, -3, 0.05, 3)}, false});
    // Overlapping circles along a spiral, alternately exposed and cleared: each later one over
    // the ones before, so the order of every piece counts.
    QByteArray scatter = "SCATTER*";
    std::vector<Primitive> scattered;
    for (int k = 0; k < 40; ++k) {
        const double a = 0.7 * k, d = 1 + 0.1 * (k % 7);
        const Pt2d c(std::cos(a) * 0.05 * k, std::sin(a) * 0.05 * k);
        scatter += "1," + QByteArray::number(k % 2 ? 0 : 1) + "," + QByteArray::number(d) + ","
                   + QByteArray::number(c.x, 'g', 17) + "," + QByteArray::number(c.y, 'g', 17) + "*";
        scattered.push_back({{Circle(c, d / 2)}, k % 2 == 1});
    }
    const struct { const char* name; QByteArray data; std::vector<Primitive> prims; int outlines; } cases[] = {
        {"rounded rectangle pad", Flash(roundRect, "RoundRect,0.25X-0.75X-0.5X0.75X-0.5X0.75X0.5X-0.75X0.5"), pad, 1},
        {"donut: the cleared circle is a hole", Flash("DONUT*1,1,4,0,0*1,0,2,0,0*", "DONUT"),
         {{{Circle(Pt2d(), 2)}, false}, {{Circle(Pt2d(), 1)}, true}}, 2},
        {"exposed again inside the hole, and a clearing line through all",
         Flash("T*1,1,4,0,0*1,0,2,0,0*1,1,1,0,0*20,0,0.2,-3,0,3,0,0*", "T"),
         {{{Circle(Pt2d(), 2)}, false}, {{Circle(Pt2d(), 1)}, true}, {{Circle(Pt2d(), 0.5)}, false},
          {{Box(-3, -0.1, 3, 0.1)}, true}},
         4},
        {"moire: rings and cross hair as one", Flash("MO*6,0,0,5,0.5,0.5,3,0.1,6,0*", "MO"), moire, 9},
        {"forty overlapping circles, alternately exposed and cleared", Flash(scatter, "SCATTER"), scattered, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_GERBER, c.data, VecReadOptions(), r), 1) << r.m_nError;
        ClipperLib::Paths marked;
        for (const auto& chain : r.m_chains) {
            EXPECT_TRUE(chain->IsClosed());
            std::vector<Pt2d> pts;
            for (const CSectObject* o = chain->GetSectHead(); o; o = o->GetNext())
                o->GetPolyline(0.0001, pts);
            marked.push_back(ClipPath(pts));
        }
        const ClipperLib::Paths want = Expose(c.prims);
        // -1: circles meeting at near-tangent necks, where the count follows the flattening.
        if (c.outlines >= 0) {
            EXPECT_EQ(int(r.m_chains.size()), c.outlines);
            EXPECT_EQ(want.size(), size_t(c.outlines));
        }
        // What lies in one and not the other: no more than the arcs' flattening within 0.001 mm.
        ClipperLib::Clipper x;
        x.AddPaths(marked, ClipperLib::ptSubject, true);
        x.AddPaths(want, ClipperLib::ptClip, true);
        ClipperLib::Paths diff;
        x.Execute(ClipperLib::ctXor, diff, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
        EXPECT_LT(std::fabs(Area(diff)), 0.001 * Perimeter(want));
    }
}

TEST(VecReaderGerberTest, PlottingStateFollowsTheFormat)
{
    const QByteArray c1 = "%ADD10C,1*%D10*";
    const ShapeCase cases[] = {
        {"single quadrant, clockwise: the centre below", MM + "G74*X0Y0D02*G02X20000Y0I10000J10000D01*M02*", 1, 0,
         SQRT2 * PI / 2, 0, 0, 2, SQRT2 - 1},
        {"single quadrant, counter-clockwise: the centre above", MM + "G74*X0Y0D02*G03X20000Y0I10000J10000D01*M02*", 1,
         0, SQRT2 * PI / 2, 0, 1 - SQRT2, 2, 0},
        {"single quadrant quarter circle", MM + "G74*X10000Y0D02*G03X0Y10000I10000J0D01*M02*", 1, 0, PI / 2, 0, 0, 1, 1},
        {"multi quadrant after single", MM + "G74*G75*X0Y0D02*G03X0Y0I10000J0D01*M02*", 1, 0, 2 * PI, 0, -1, 2, 1},
        {"no quadrant word: single quadrant, a circle of four quarter arcs in inches",
         "%FSLAX24Y24*%%MOIN*%X0Y10000D02*G02X10000Y20000I10000J0D01*X20000Y10000I0J10000D01*"
         "X10000Y0I10000J0D01*X0Y10000I0J10000D01*M02*",
         1, 0, 2 * PI * 25.4, 0, 0, 50.8, 50.8},
        {"coordinates without a D code keep drawing", MM + c1 + "X0Y0D02*X100000Y0D01*Y100000*X0*M02*", 1, 0, 30, 0, 0,
         10, 10},
        {"G71 is millimetres", "%FSLAX24Y24*%G71*X0Y0D02*X100000Y0D01*M02*", 1, 0, 10, 0, 0, 10, 0},
        {"G70 is inches", "%FSLAX24Y24*%G70*X0Y0D02*X10000Y0D01*M02*", 1, 0, 25.4, 0, 0, 25.4, 0},
        {"trailing zeros left out", "%FSTAX24Y24*%%MOMM*%X0Y0D02*X15Y-05D01*M02*", 1, 0, std::hypot(15, 5), 0, -5, 15,
         0},
        {"step and repeat, closed by an empty SR",
         MM + c1 + "%SRX3Y2I5.0J4.0*%X0Y0D03*X10000Y0D02*X10000Y10000D01*%SR*%X0Y-20000D03*M02*", 13, 7, 7 * PI + 6,
         -0.5, -2.5, 11, 5},
        {"step and repeat, closed by the end of the file", MM + c1 + "%SRX2Y1I5J0*%X0Y0D03*M02*", 2, 2, 2 * PI, -0.5,
         -0.5, 5.5, 0.5},
        {"step and repeat in inches", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%D10*%SRX2Y1I1J0*%X0Y0D03*%SR*%M02*", 2, 2,
         2 * PI * 2.54, -1.27, -1.27, 26.67, 1.27},
    };
    for (const ShapeCase& c : cases)
        ExpectShape(c);
}

TEST(VecReaderGerberTest, BadApertureIsLeftOutWithANote)
{
    const struct { const char* name; QByteArray def; } cases[] = {
        {"size not a number", "%ADD11C,abc*%"},
        {"unknown macro", "%ADD11NOPE,1*%"},
        {"macro with a broken expression", "%AMBAD*1,1,$1x,0,0*%%ADD11BAD,1*%"},
        {"macro with an unknown primitive", "%AMBAD*9,1,1,0,0*%%ADD11BAD*%"},
        {"polygon without its vertex count", "%ADD11P,2*%"},
        {"thermal with its inner diameter larger", "%AMTH*7,0,0,1,2,0.1,0*%%ADD11TH*%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result s = Read(MM + c.def + "%ADD10C,1*%D11*X50000Y0D03*D10*X0Y0D03*M02*");
        ASSERT_EQ(s.ok, 1) << "error " << s.error;
        EXPECT_EQ(s.chains, 1);
        EXPECT_NEAR(s.box.x2, 0.5, 1e-9);
        ASSERT_EQ(s.notes.size(), 1);
        EXPECT_TRUE(s.notes[0].contains(QLatin1String("D11"))) << s.notes[0].toStdString();
    }
}

TEST(VecReaderGerberTest, FileWithoutItsEndCodeIsReadWithANote)
{
    const QByteArray body = MM + "%ADD10C,1*%D10*X0Y0D03*";
    const Result complete = Read(body + "M02*");
    EXPECT_EQ(complete.ok, 1);
    EXPECT_TRUE(complete.notes.isEmpty());

    const Result cut = Read(body + "X50000Y0D03*X100");
    ASSERT_EQ(cut.ok, 1);
    EXPECT_EQ(cut.chains, 2);
    ASSERT_EQ(cut.notes.size(), 1);
    EXPECT_TRUE(cut.notes[0].contains(QLatin1String("incomplete"))) << cut.notes[0].toStdString();
}

// Moire rings of no width expose nothing, however many are asked for: the flash is its cross
// hair (76.2 x 12.7 mm arms in inches) at once.
TEST(VecReaderGerberTest, MoireRingsWithoutWidthExposeNothing)
{
    const struct { const char* name; QByteArray data; double half, length; } cases[] = {
        {"510 rings on one circle", "%AMMO*6,0,0,510,0,0,510,0.5,3,0*%%ADD10MO*%D10*X0Y0D03*M02*", 38.1, 4 * 76.2},
        {"510 rings, the cross hair turned by 0.1 degrees", MoireFile(), 38.1 * std::cos(PI / 1800) + 6.35 * std::sin(PI / 1800),
         4 * 76.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result s = Read(c.data);
        ASSERT_EQ(s.ok, 1) << s.error;
        EXPECT_EQ(s.chains, 1);
        EXPECT_EQ(s.closed, 1);
        EXPECT_NEAR(s.length, c.length, 1e-3);
        EXPECT_NEAR(s.box.x2, c.half, 1e-3);
        EXPECT_NEAR(s.box.y2, c.half, 1e-3);
    }
}

// Points stored in the chains of a read.
long long StoredPoints(const VecReadResult& r)
{
    long long n = 0;
    for (const auto& c : r.m_chains)
        for (const CSectObject* o = c->GetSectHead(); o; o = o->GetNext())
            n += o->GetNodeCount();
    return n;
}

// A valid file past an import limit is refused with the limit named and by how much, counted
// on where the reader can (the points of all curves, of macro pieces), or as more than the
// limit where it stops at once. The 4,000-circle macro flashed 12 times needs twelve times the
// points of one flash; four flashes import.
TEST(VecReaderGerberTest, FilePastALimitIsRefusedNamingTheLimitAndByHowMuch)
{
    VecReadResult one, four, twelve;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_GERBER, LongGerber(4000), VecReadOptions(), one), 1);
    ASSERT_EQ(CVecImport::ReadData(VECFMT_GERBER, LongGerber(4000, 1, 4), VecReadOptions(), four), 1);
    EXPECT_EQ(four.m_chains.size(), 16'000u);
    EXPECT_EQ(StoredPoints(four), 4 * StoredPoints(one));
    EXPECT_EQ(CVecImport::ReadData(VECFMT_GERBER, LongGerber(4000, 1, 12), VecReadOptions(), twelve), 0);
    EXPECT_EQ(twelve.m_nError, VECERR_LIMIT);
    EXPECT_TRUE(twelve.m_chains.empty());
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const long long need = 12 * StoredPoints(one);
    EXPECT_EQ(twelve.m_strLimit, QStringLiteral("Points of all curves: the file needs %1; the import takes at most "
                                                "8,000,000 (%2 more than the limit).")
                                     .arg(en.toString(need), en.toString(need - 8'000'000)));
    EXPECT_EQ(CVecImport::ErrorText(twelve),
              QStringLiteral("The file exceeds an import limit.\n") + twelve.m_strLimit);

    QByteArray statements = "%AMMANY*";
    for (int k = 0; k < 200'000; ++k)
        statements += "1,1,0.1," + QByteArray::number(k % 1000) + "," + QByteArray::number(k / 1000) + "*";
    statements += "%";
    const struct { const char* name; QByteArray data; QString limit; } cases[] = {
        {"a macro of more statements than a pad is ever drawn with", MM + statements + "%ADD10C,1*%D10*X0Y0D03*M02*",
         QStringLiteral("Statements of one aperture macro: the file needs more than 10,001; the import takes at most 10,000.")},
        {"a thousand touching rings of 2.5 m at 0.001 mm",
         MM + "%AMRINGS*6,0,0,5000,0.001,0,$1,0,0*%%ADD10RINGS,1000*%D10*X0Y0D03*M02*",
         QStringLiteral("Points of the pieces of pad macros: the file needs ")},
        {"1,200 bars across, then 1,200 cleared down", BarGridGerber(1200, false),
         QStringLiteral("Points where the pieces of pad macros cross: the file needs more than 500,000; the import takes at "
                        "most 500,000.")},
        {"1,200 bars of each kind in turn", BarGridGerber(1200, true),
         QStringLiteral("Points where the pieces of pad macros cross: the file needs more than 500,000")},
        {"2,000 bars of each kind in turn", BarGridGerber(2000, true),
         QStringLiteral("Points where the pieces of pad macros cross: the file needs more than 500,000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecReadResult r;
        EXPECT_EQ(CVecImport::ReadData(VECFMT_GERBER, c.data, VecReadOptions(), r), 0);
        EXPECT_EQ(r.m_nError, VECERR_LIMIT);
        EXPECT_TRUE(r.m_chains.empty());
        EXPECT_TRUE(r.m_strLimit.startsWith(c.limit)) << r.m_strLimit.toStdString();
    }
    // Within the limits a grid of crossing bars is read: 300 bars across, each cut into 300
    // pieces by the 300 down, but for the first, whose lower half passes below them as one comb.
    VecReadResult grid;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_GERBER, BarGridGerber(300, false), VecReadOptions(), grid), 1) << grid.m_nError;
    EXPECT_EQ(grid.m_chains.size(), 299u * 300u + 1u);
}

// A long flash reports its progress, and the read ends when the progress function says so.
TEST(VecReaderGerberTest, ProgressIsReportedAndCancelEndsTheRead)
{
    const QByteArray data = LongGerber(3000);
    std::vector<double> shares;
    VecReadOptions opt;
    opt.m_progress = [&](double share) {
        shares.push_back(share);
        return shares.size() < 2;
    };
    VecReadResult r;
    EXPECT_EQ(CVecImport::ReadData(VECFMT_GERBER, data, opt, r), 0);
    EXPECT_EQ(r.m_nError, VECERR_CANCELLED);
    EXPECT_TRUE(r.m_chains.empty());
    ASSERT_EQ(shares.size(), 2u);
    for (const double share : shares) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
    }
    EXPECT_FALSE(CVecImport::ErrorText(VECERR_CANCELLED).isEmpty());
}

// The share told moves with the work left: the 4,000 pieces of a macro are merged when its
// aperture is defined, after its text is read, and drawn again at each flash (past the limit
// at 12, still counted). Told at every pulse, the shares never go back, never leap by a tenth
// and end near the whole.
TEST(VecReaderGerberTest, ProgressMovesWithTheWorkLeft)
{
    const int interval = CVecBuilder::SetProgressInterval(0);
    for (const int flashes : {4, 12}) {
        SCOPED_TRACE(flashes);
        std::vector<double> shares;
        VecReadOptions opt;
        opt.m_progress = [&](double share) {
            shares.push_back(share);
            return true;
        };
        VecReadResult r;
        CVecImport::ReadData(VECFMT_GERBER, LongGerber(4000, 1, flashes), opt, r);
        ASSERT_GT(shares.size(), 100u);
        EXPECT_GE(shares.front(), 0.0);
        double leap = 0;
        for (size_t k = 1; k < shares.size(); ++k) {
            ASSERT_GE(shares[k], shares[k - 1]) << "report " << k;
            leap = std::max(leap, shares[k] - shares[k - 1]);
        }
        EXPECT_LT(leap, 0.1);
        EXPECT_GT(shares.back(), 0.9);
        EXPECT_LE(shares.back(), 1.0);
    }
    CVecBuilder::SetProgressInterval(interval);
}

TEST(VecReaderGerberTest, RunawayRepeatsAndMacrosAreRefused)
{
    QByteArray longMacro = "%AMLONG*";
    for (int k = 0; k < 50'000; ++k)
        longMacro += "0*";
    longMacro += "1,1,1,0,0*%";
    for (int k = 0; k < 80; ++k)
        longMacro += "%ADD10LONG*%";
    const struct { const char* name; QByteArray data; } cases[] = {
        {"a long macro run over and over", MM + longMacro + "D10*X0Y0D03*M02*"},
        {"a billion copies", MM + "%ADD10C,1*%D10*%SRX100000Y100000I1J1*%G04 x*X0Y0D03*%SR*%M02*"},
        {"brackets nested beyond reason", MM + "%AMDEEP*1,1," + QByteArray(5000, '(') + "1" + QByteArray(5000, ')')
                                              + ",0,0*%%ADD10DEEP*%D10*X0Y0D03*M02*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result s = Read(c.data);
        EXPECT_EQ(s.ok, 0);
        EXPECT_EQ(s.chains, 0);
    }
}

} // namespace
