// The vector-file readers: hand-written fixtures in, sections, counts and boxes in millimetres out.

#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/fennix/vector/VecReaderDst.h"
#include "platform/fennix/vector/VecReaderPdf.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "tests/platform/fennix/FontconfigMatch.h"
#include "tests/support/CraftedVectorFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace {

struct Summary
{
    int ok = 0;
    int error = 0;
    int chains = 0;
    int sects[5] = {};   // point, arc, polyline, bezier, circle or ellipse
    int closed = 0;
    Box2d box;
    QStringList notes;
};

Summary Read(VecFormat f, const QByteArray& data, bool dxfInch = false, bool interpret = true)
{
    VecReadOptions opt;
    opt.m_bDxfUnitInch = dxfInch;
    opt.m_bRunPostScript = interpret;
    VecReadResult r;
    Summary s;
    s.ok = CVecImport::ReadData(f, data, opt, r);
    s.error = r.m_nError;
    s.chains = int(r.m_chains.size());
    s.notes = r.m_notes;
    for (const auto& c : r.m_chains) {
        s.box += c->GetBox();
        s.closed += c->IsClosed();
        for (const CSectObject* o = c->GetSectHead(); o; o = o->GetNext()) {
            switch (o->GetType()) {
            case SECT_POINT: ++s.sects[0]; break;
            case SECT_ARC: ++s.sects[1]; break;
            case SECT_POLYLINE: ++s.sects[2]; break;
            case SECT_BEZIER: ++s.sects[3]; break;
            default: ++s.sects[4]; break;
            }
        }
    }
    return s;
}

void ExpectBox(const Box2d& b, double x1, double y1, double x2, double y2, double tol = 1e-6)
{
    EXPECT_NEAR(b.x1, x1, tol);
    EXPECT_NEAR(b.y1, y1, tol);
    EXPECT_NEAR(b.x2, x2, tol);
    EXPECT_NEAR(b.y2, y2, tol);
}

QByteArray Dxf(const QByteArray& header, const QByteArray& blocks, const QByteArray& ents)
{
    QByteArray d = "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n";
    d += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    d += "0\nSECTION\n2\nENTITIES\n" + ents + "0\nENDSEC\n0\nEOF\n";
    return d;
}

const QByteArray LINE_0_1 = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";

struct BoxCase
{
    const char* name;
    VecFormat format;
    QByteArray data;
    bool dxfInch;
    int chains;
    int arcs;       // arc sections expected (-1: not checked)
    int beziers;
    int closed;
    double x1, y1, x2, y2;
};

void ExpectBoxCase(const BoxCase& c)
{
    SCOPED_TRACE(c.name);
    const Summary s = Read(c.format, c.data, c.dxfInch);
    ASSERT_EQ(s.ok, 1) << "error " << s.error;
    EXPECT_EQ(s.chains, c.chains);
    if (c.arcs >= 0)
        EXPECT_EQ(s.sects[1], c.arcs);
    if (c.beziers >= 0)
        EXPECT_EQ(s.sects[3], c.beziers);
    EXPECT_EQ(s.closed, c.closed);
    ExpectBox(s.box, c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(s.notes.isEmpty()) << s.notes.join('|').toStdString();
}

// Each fixture draws one known shape; its box in mm shows the units, directions and transforms.
TEST(VecImportTest, FixturesGiveTheirSectionsAndBoxesInMillimetres)
{
    const BoxCase cases[] = {
        {"dxf bulge is a counter-clockwise half circle", VECFMT_DXF,
         Dxf("", "", "0\nLWPOLYLINE\n90\n2\n70\n0\n10\n0\n20\n0\n42\n1\n10\n10\n20\n0\n"), false, 1, 1, 0, 0,
         0, -5, 10, 0},
        {"dxf closed lwpolyline", VECFMT_DXF,
         Dxf("", "", "0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n"), false, 1, 0, 0, 1,
         0, 0, 4, 3},
        {"dxf old polyline with a bulge on its second vertex", VECFMT_DXF,
         Dxf("", "", "0\nPOLYLINE\n66\n1\n70\n0\n0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n2\n20\n0\n42\n-1\n"
                     "0\nVERTEX\n10\n4\n20\n0\n0\nSEQEND\n"), false, 1, 1, 0, 0, 0, 0, 4, 1},
        {"dxf insert turns by 90 and scales by 2 about the block base", VECFMT_DXF,
         Dxf("", "0\nBLOCK\n2\nB1\n10\n1\n20\n0\n" + QByteArray("0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n") + "0\nENDBLK\n",
             "0\nINSERT\n2\nB1\n10\n10\n20\n10\n41\n2\n42\n2\n50\n90\n"), false, 1, 0, 0, 0, 10, 10, 10, 12},
        {"dxf $INSUNITS inch", VECFMT_DXF, Dxf("9\n$INSUNITS\n70\n1\n", "", LINE_0_1), false, 1, 0, 0, 0, 0, 0, 25.4, 25.4},
        {"dxf $INSUNITS mm beats the inch box", VECFMT_DXF, Dxf("9\n$INSUNITS\n70\n4\n", "", LINE_0_1), true, 1, 0, 0, 0, 0, 0, 1, 1},
        {"dxf without a unit takes the inch box", VECFMT_DXF, Dxf("", "", LINE_0_1), true, 1, 0, 0, 0, 0, 0, 25.4, 25.4},
        {"dxf arc and circle", VECFMT_DXF,
         Dxf("", "", "0\nARC\n10\n0\n20\n0\n40\n2\n50\n0\n51\n90\n0\nCIRCLE\n10\n10\n20\n0\n40\n1\n"), false, 2, 1, 0, 1,
         0, -1, 11, 2},
        {"dxf arc seen from below is mirrored in X", VECFMT_DXF,
         Dxf("", "", "0\nARC\n10\n5\n20\n0\n40\n1\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n"), false, 1, 1, 0, 0,
         -6, 0, -5, 1},
        {"dxf clamped cubic spline is one bezier", VECFMT_DXF,
         Dxf("", "", "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
                     "10\n0\n20\n0\n10\n0\n20\n3\n10\n3\n20\n3\n10\n3\n20\n0\n"), false, 1, 0, 1, 0, 0, 0, 3, 2.25},
        {"dxf two-span quadratic spline: the inner knot is raised", VECFMT_DXF,
         Dxf("", "", "0\nSPLINE\n71\n2\n40\n0\n40\n0\n40\n0\n40\n0.5\n40\n1\n40\n1\n40\n1\n"
                     "10\n0\n20\n0\n10\n2\n20\n2\n10\n4\n20\n2\n10\n6\n20\n0\n"), false, 1, 0, 2, 0, 0, 0, 6, 2},
        {"svg arc with the sweep flag bows up after the Y flip", VECFMT_SVG,
         "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>"
         "<path d='M0 0 A10 10 0 0 1 20 0'/></svg>", false, 1, -1, -1, 0, 0, 0, 20, 10},
        {"svg nested transforms on a rect", VECFMT_SVG,
         "<svg width='100mm' height='100mm' viewBox='0 0 100 100'><g transform='translate(10,20)'>"
         "<g transform='scale(2)'><rect width='5' height='5'/></g></g></svg>", false, 1, 0, 0, 1, 10, -30, 20, -20},
        {"svg viewBox scales to the width", VECFMT_SVG,
         "<svg width='50mm' height='50mm' viewBox='0 0 100 100'><line x1='0' y1='0' x2='100' y2='0'/></svg>", false, 1, 0,
         0, 0, 0, 0, 50, 0},
        {"svg user units are 96 per inch", VECFMT_SVG, "<svg><line x1='0' y1='0' x2='96' y2='0'/></svg>", false, 1, 0, 0, 0,
         0, 0, 25.4, 0},
        {"svg relative and smooth path commands", VECFMT_SVG,
         "<svg width='10mm' height='10mm' viewBox='0 0 10 10'><path d='m1 1h4v4H1zM0 0q1 0 1 1t1 1'/></svg>", false, 2, 0, 2,
         1, 0, -5, 5, 0},
        {"svg hidden and defs are left out", VECFMT_SVG,
         "<svg><defs><circle r='5'/></defs><circle r='5' display='none'/><circle cx='96' cy='0' r='96'/></svg>", false, 1,
         -1, -1, 1, 0, -25.4, 50.8, 25.4},
        {"hpgl absolute then relative pen moves", VECFMT_HPGL, "IN;PU0,0;PD400,0,400,400;PR;PD-400,0;", false, 1, 0, 0, 0,
         0, 0, 10, 10},
        {"hpgl circle at the pen", VECFMT_HPGL, "IN;PU200,200;CI40;", false, 1, -1, -1, 1, 4, 4, 6, 6},
        {"hpgl arc absolute", VECFMT_HPGL, "IN;PU400,0;PD;AA0,0,90;", false, 1, 1, 0, 0, 0, 0, 10, 10},
        {"gcode G2 with I and J turns clockwise", VECFMT_GCODE, "G21 G90\nG0 X0 Y0\nG2 X10 Y0 I5 J0\n", false, 1, 1, 0, 0,
         0, 0, 10, 5},
        {"gcode G3 with R turns counter-clockwise", VECFMT_GCODE, "G0 X0 Y0\nG3 X10 Y0 R5\n", false, 1, 1, 0, 0, 0, -5, 10, 0},
        {"gcode inches, relative moves, G0 breaks the curve", VECFMT_GCODE,
         "G20 G91\nG1 X1 Y0\nG1 X0 Y1\nG0 X1\nG1 Y-1 ; back down\n(comment X99)\n", false, 2, 0, 0, 0, 0, 0, 50.8, 25.4},
        {"gerber flash of a circle aperture", VECFMT_GERBER, "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*\nX0Y0D03*\nM02*\n",
         false, 1, -1, -1, 1, -0.5, -0.5, 0.5, 0.5},
        {"gerber region outline", VECFMT_GERBER,
         "%FSLAX24Y24*%%MOMM*%G36*X0Y0D02*X100000Y0D01*X100000Y100000D01*X0Y100000D01*X0Y0D01*G37*M02*", false, 1, 0, 0, 1,
         0, 0, 10, 10},
        {"gerber inches and a centre line", VECFMT_GERBER,
         "%FSLAX24Y24*%%MOIN*%%ADD11R,0.1X0.1*%D11*X0Y0D02*X10000Y0D01*M02*", false, 1, 0, 0, 0, 0, 0, 25.4, 0},
        {"gerber obround flash", VECFMT_GERBER, "%FSLAX24Y24*%%MOMM*%%ADD12O,4X2*%D12*X0Y0D03*M02*", false, 1, 2, 0, 1, -2, -1, 2,
         1},
        {"ai operators: m l c v y h and the unpainted n path", VECFMT_AI,
         "%!PS\n%%comment 1 2 l\n0 0 m\n72 0 l\n72 72 72 72 72 72 c\n0 72 0 72 v\n0 0 0 0 y\nh\nf\n"
         "(a string 5 5 m) pop\n10 10 m 500 500 l n\n",
         false, 1, 0, 3, 1, 0, 0, 25.4, 25.4},
        {"ai re is a closed rectangle", VECFMT_AI, "%!PS\n0 0 72 36 re\nS\n", false, 1, 0, 0, 1, 0, 0, 25.4, 12.7},
        {"qpc points", VECFMT_QPC, "# cloud\n1 2\n\n3.5 -4\n", false, 2, 0, 0, 0, 1, -4, 3.5, 2},
    };
    for (const BoxCase& c : cases)
        ExpectBoxCase(c);
}

// A Tajima header: the fields each end with CR, then the end-of-text byte and blanks to 512.
QByteArray DstFile(const QByteArray& records)
{
    QByteArray d = "LA:test            \rST:      5\rCO:  1\r+X:   50\r-X:    0\r+Y:    0\r-Y:    0\r"
                   "AX:+   50\rAY:+    0\rMX:+    0\rMY:+    0\rPD:******\r\x1a";
    d.append(QByteArray(512 - d.size(), ' '));
    return d + records;
}

TEST(VecImportTest, DstStitchesJumpsAndColourChanges)
{
    // +10 in X is 0x05 (1 + 9) in byte 0; byte 2 carries the record kind (0x03 stitch, 0x83
    // jump, 0xC3 colour change, 0xF3 end).
    const QByteArray stitchX10("\x05\x00\x03", 3);
    const QByteArray jumpX10("\x05\x00\x83", 3);
    const QByteArray colour("\x00\x00\xC3", 3);
    const QByteArray end("\x00\x00\xF3", 3);
    const Summary s = Read(VECFMT_DST, DstFile(stitchX10 + stitchX10 + jumpX10 + stitchX10 + colour + stitchX10 + end
                                               + stitchX10));
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.chains, 3);   // the jump and the colour change each start a new curve
    ExpectBox(s.box, 0, 0, 5, 0);   // 5 steps of 1 mm; what follows the end record is not read

    // The Y bits and the large X step of byte 2.
    int dx = 0, dy = 0;
    CVecReaderDst::DecodeStep(0xA0, 0x00, 0x04, dx, dy);
    EXPECT_EQ(dx, 81);
    EXPECT_EQ(dy, 10);
}

TEST(VecImportTest, RefusedFilesSayWhy)
{
    EXPECT_EQ(Read(VECFMT_AI, "%PDF-1.5\n%stuff\n").error, VECERR_DAMAGED);
    QByteArray binary("\x30\x0d\x0a\x1a\x00binary", 11);
    EXPECT_EQ(Read(VECFMT_DXF, binary).error, VECERR_BINARYDXF);
    EXPECT_EQ(Read(VECFMT_SVG,
                   "<!DOCTYPE svg [<!ENTITY a \"<circle r='5'/>\">]><svg>&a;&a;</svg>").error,
              VECERR_DAMAGED);
    EXPECT_EQ(Read(VECFMT_SVG, "<svg></svg>").error, VECERR_EMPTY);
}

// A pipe or a folder picked by mistake is refused at once instead of blocking the import; a preview
// budget below the file's size says so.
TEST(VecImportTest, OnlyRegularFilesAreReadWithinTheBudget)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.plt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plt = dir.filePath(QStringLiteral("rect.plt"));
    {
        QFile f(plt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("IN;PU0,0;PD400,0,400,400,0,400,0,0;");
    }
    VecReadOptions small;
    small.m_nMaxBytes = 8;
    const struct { const char* name; QString path; VecReadOptions opt; int error; } cases[] = {
        {"pipe", fifo, VecReadOptions(), VECERR_OPEN},
        {"folder", dir.path(), VecReadOptions(), VECERR_OPEN},
        {"over the preview budget", plt, small, VECERR_BUDGET},
        {"regular file", plt, VecReadOptions(), VECERR_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecReadResult result;
        EXPECT_EQ(CVecImport::ReadFile(c.path, c.opt, result), c.error == VECERR_OK ? 1 : 0);
        EXPECT_EQ(result.m_nError, c.error);
    }
}

TEST(VecImportTest, DamagedInputsGiveNothing)
{
    const struct { const char* name; VecFormat f; QByteArray data; } cases[] = {
        {"dxf coordinate no number", VECFMT_DXF, Dxf("", "", "0\nLINE\n10\nabc\n20\n0\n11\n1\n21\n1\n")},
        {"dxf odd pair count", VECFMT_DXF, "0\nSECTION\n2"},
        {"dxf block inserting itself", VECFMT_DXF,
         Dxf("", "0\nBLOCK\n2\nA\n0\nINSERT\n2\nA\n0\nENDBLK\n", "0\nINSERT\n2\nA\n")},
        {"dxf coordinate out of range", VECFMT_DXF, Dxf("", "", "0\nLINE\n10\n1e20\n20\n0\n11\n1\n21\n1\n")},
        {"dxf knots out of order", VECFMT_DXF,
         Dxf("", "", "0\nSPLINE\n71\n1\n40\n0\n40\n1\n40\n0\n40\n1\n10\n0\n20\n0\n10\n1\n20\n0\n")},
        {"svg bad path", VECFMT_SVG, "<svg><path d='M 0 0 L 1'/></svg>"},
        {"svg nan", VECFMT_SVG, "<svg><line x1='nan' x2='1'/></svg>"},
        {"svg bad transform", VECFMT_SVG, "<svg><g transform='spin(3)'><line x2='1'/></g></svg>"},
        {"svg broken xml", VECFMT_SVG, "<svg><line x2='1'></svg>"},
        {"hpgl bad number", VECFMT_HPGL, "IN;PD1x,2;"},
        {"hpgl scaling onto no width", VECFMT_HPGL, "IN;SC0,0,0,10;PD1,1;"},
        {"hpgl point factor zero", VECFMT_HPGL, "IN;SC0,0,0,1,2;PD1,1;"},
        {"gcode out of range", VECFMT_GCODE, "G1 X99999999999 Y0\n"},
        {"gerber bad coordinate", VECFMT_GERBER, "%FSLAX24Y24*%X1Q2D01*"},
        {"qpc one number", VECFMT_QPC, "1 2\n3\n"},
        {"dst short header", VECFMT_DST, "LA:x"},
        {"ai huge", VECFMT_AI, "%!PS\n0 0 m 1e300 0 l S\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Read(c.f, c.data);
        EXPECT_EQ(s.ok, 0);
        EXPECT_EQ(s.chains, 0);
        EXPECT_NE(s.error, VECERR_OK);
    }
}

// Blocks inserting ten copies of the block below, seven deep: ten million lines. The reader
// stops at its limit instead of running out of time and memory.
TEST(VecImportTest, NestedBlockCopiesAreBounded)
{
    QByteArray blocks = "0\nBLOCK\n2\nB0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n";
    for (int level = 1; level <= 7; ++level)
        blocks += "0\nBLOCK\n2\nB" + QByteArray::number(level) + "\n0\nINSERT\n2\nB" + QByteArray::number(level - 1)
                  + "\n70\n10\n44\n1\n0\nENDBLK\n";
    const Summary s = Read(VECFMT_DXF, Dxf("", blocks, "0\nINSERT\n2\nB7\n"));
    EXPECT_EQ(s.ok, 0);
    EXPECT_EQ(s.error, VECERR_DAMAGED);
}

TEST(VecImportTest, SharedExtensionsAreDecidedByContent)
{
    const struct { const char* path; QByteArray head; VecFormat f; } cases[] = {
        {"a.gbr", "G21\nG1 X1 Y1\n", VECFMT_GCODE},
        {"a.g", "%FSLAX24Y24*%\n", VECFMT_GERBER},
        {"a.nc", "G0 X0\n", VECFMT_GCODE},
        {"a.bot", "%MOMM*%", VECFMT_GERBER},
        {"a.DXF", "", VECFMT_DXF},
        {"a.txt", "<?xml version='1.0'?><svg/>", VECFMT_SVG},
        {"a.dat", "%PDF-1.4", VECFMT_PDF},
        {"a.pdf", "mail header\r\n%PDF-1.4", VECFMT_PDF},
        {"a.ai", "%PDF-1.5", VECFMT_PDF},
        {"a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%PDF- in a comment", VECFMT_AI},
        {"a.ps", "\xC5\xD0\xD3\xC6 a DOS EPS header", VECFMT_AI},
        {"a.ps", "\x04%!PS-Adobe-3.0\n", VECFMT_AI},
        {"a.prn", "\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n", VECFMT_AI},
        {"a.dat", "hello", VECFMT_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CVecImport::DetectFormat(QString::fromLatin1(c.path), c.head), c.f);
    }
}

// SVG drawings as their authors drew them: one fixture per rule, each chain's box (and length
// where a shape could be drawn the wrong way round) against values worked out by hand.

struct ChainCase
{
    double x1, y1, x2, y2;   // mm, Y up
    double length;           // < 0: not checked
};

VecReadResult ReadSvg(const QByteArray& svg)
{
    VecReadResult r;
    CVecImport::ReadData(VECFMT_SVG, svg, VecReadOptions(), r);
    return r;
}

void ExpectChains(const VecReadResult& r, std::initializer_list<ChainCase> want, double tol = 1e-6)
{
    ASSERT_EQ(r.m_nError, VECERR_OK);
    ASSERT_EQ(r.m_chains.size(), want.size());
    size_t i = 0;
    for (const ChainCase& c : want) {
        SCOPED_TRACE(i);
        const CSectChain& chain = *r.m_chains[i++];
        const Box2d b = chain.GetBox();
        EXPECT_NEAR(b.x1, c.x1, tol);
        EXPECT_NEAR(b.y1, c.y1, tol);
        EXPECT_NEAR(b.x2, c.x2, tol);
        EXPECT_NEAR(b.y2, c.y2, tol);
        if (c.length >= 0)
            EXPECT_NEAR(chain.GetLength(), c.length, tol);
    }
}

// 1 user unit = 1 mm, Y flipped: (x, y) in the file is (x, -y) in the result.
QByteArray SvgMm(const QByteArray& body)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
           " width='100mm' height='100mm' viewBox='0 0 100 100'>" + body + "</svg>";
}

TEST(VecImportSvgTest, EachPathsFirstRelativeMoveIsAbsolute)
{
    // Inkscape's way: every path in relative data, one closed and one open.
    ExpectChains(ReadSvg(SvgMm("<path d='m10 10h5v5z'/><path d='m20 20 5 0'/>"
                               "<g transform='translate(1,1)'><path d='m30 30h5m1 0h1'/></g>")),
                 {{10, -15, 15, -10, 10 + 5 * std::sqrt(2.0)}, {20, -20, 25, -20, 5}, {31, -31, 36, -31, 5},
                  {37, -31, 38, -31, 1}});
}

TEST(VecImportSvgTest, UseDrawsTheElementGroupOrSymbolItNames)
{
    const QByteArray defs =
        "<defs><path id='p' d='M0 0h10'/>"
        "<g id='g' transform='translate(0,50)'><path d='M0 0h4'/><circle r='2'/></g>"
        "<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
        "<g id='two'><use xlink:href='#p'/><use xlink:href='#p' y='2'/></g></defs>";
    // The use's x and y move the copy before its transform turns it: (0,0) goes to (0,-20) and
    // then to (20,0).
    ExpectChains(ReadSvg(SvgMm(defs + "<use xlink:href='#p' x='5' y='5'/>"
                                      "<use href='#p' x='0' y='-20' transform='rotate(90)'/>"
                                      "<use xlink:href='#g' x='30'/>"
                                      "<use xlink:href='#s' x='60' y='60' width='20' height='20'/>"
                                      "<use xlink:href='#two' x='80' y='90'/>")),
                 {{5, -5, 15, -5, 10}, {20, -10, 20, 0, 10}, {30, -50, 34, -50, 4},
                  {28, -52, 32, -48, 4 * std::numbers::pi}, {60, -80, 80, -60, 80}, {80, -90, 90, -90, 10},
                  {80, -92, 90, -92, 10}});
}

TEST(VecImportSvgTest, UseCyclesAreRefusedAndCopyBombsStopAtTheLimit)
{
    const QByteArray cycles[] = {
        SvgMm("<line x2='1'/><g id='a'><use href='#b'/></g><g id='b'><use href='#a'/></g>"),
        SvgMm("<line x2='1'/><use id='u' href='#u'/>"),
        SvgMm("<line x2='1'/><g id='a'><g><use href='#a'/></g></g>"),
    };
    for (const QByteArray& svg : cycles) {
        const VecReadResult r = ReadSvg(svg);
        EXPECT_EQ(r.m_nError, VECERR_DAMAGED);
        EXPECT_TRUE(r.m_chains.empty());
    }
    // Ten copies of ten copies ... of an empty group, nine deep: 10^9 copies of nothing.
    QByteArray defs = "<g id='l0'/>";
    for (int level = 1; level <= 9; ++level) {
        defs += "<g id='l" + QByteArray::number(level) + "'>";
        for (int i = 0; i < 10; ++i)
            defs += "<use href='#l" + QByteArray::number(level - 1) + "'/>";
        defs += "</g>";
    }
    const VecReadResult bomb = ReadSvg(SvgMm("<line x2='1'/><defs>" + defs + "</defs><use href='#l9'/>"));
    EXPECT_EQ(bomb.m_nError, VECERR_DAMAGED);

    // A name that is not in the file: that copy is left out and the operator is told.
    const VecReadResult missing = ReadSvg(SvgMm("<line x2='1'/><use href='#nothing'/>"));
    ExpectChains(missing, {{0, 0, 1, 0, 1}});
    EXPECT_EQ(missing.m_notes.size(), 1);
}

// What the author hid is not marked: a switch draws only its first child whose conditions hold,
// and visibility, inherited, can be turned back on by a child.
TEST(VecImportSvgTest, SwitchAndVisibilityDrawOnlyWhatIsShown)
{
    const struct { const char* name; QByteArray body; ChainCase box; } cases[] = {
        {"switch: the first child whose conditions hold",
         "<switch><line systemLanguage='zz' x2='50'/><line requiredExtensions='http://example.org/none' x2='40'/>"
         "<line x1='1' x2='3'/><line x2='30'/></switch>",
         {1, 0, 3, 0, 2}},
        {"switch: conditions on a group", "<switch><g systemLanguage='zz'><line x2='50'/></g><g><line x1='1' x2='3'/></g></switch>",
         {1, 0, 3, 0, 2}},
        {"visibility attribute", "<line visibility='hidden' x2='50'/><line x1='1' x2='3'/>", {1, 0, 3, 0, 2}},
        {"visibility in the style", "<line style='visibility:hidden' x2='50'/><line x1='1' x2='3'/>", {1, 0, 3, 0, 2}},
        {"collapse hides too", "<line visibility='collapse' x2='50'/><line x1='1' x2='3'/>", {1, 0, 3, 0, 2}},
        {"inherited, and shown again by a child",
         "<g visibility='hidden'><line x2='50'/><line visibility='visible' x1='1' x2='3'/></g>", {1, 0, 3, 0, 2}},
        {"a hidden copy", "<defs><line id='l' x2='50'/></defs><use href='#l' visibility='hidden'/><line x1='1' x2='3'/>",
         {1, 0, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectChains(ReadSvg(SvgMm(c.body)), {c.box});
    }
}

namespace {

// How the last element of an SVG body paints, after a small black square: 'M' its fill marks,
// 'C' it cuts (the material's colour), 'B' it is split into bands that differ, 'D' only its
// outline is drawn, '-' it is not imported.
char PaintOfLast(const QByteArray& body)
{
    const VecReadResult r = ReadSvg(SvgMm("<rect width='1' height='1'/>" + body));
    EXPECT_EQ(r.m_nError, VECERR_OK);
    if (r.m_paints.size() < 2)
        return '-';
    const VecPaint& p = r.m_paints.back();
    if (p.bands >= 0)
        return size_t(p.bands) < r.m_bands.size() ? 'B' : '?';
    return p.kind == VECPAINT_DRAWN ? 'D' : p.kind == VECPAINT_NONE ? 'N' : VecFillOf(p.fill.r, p.fill.g, p.fill.b, p.fill.a) == VECFILL_CUTS ? 'C' : 'M';
}

struct PaintCase
{
    const char* name;
    QByteArray body;
    char paint;
};

void ExpectPaints(std::initializer_list<PaintCase> cases)
{
    for (const PaintCase& c : cases)
        EXPECT_EQ(PaintOfLast(c.body), c.paint) << c.name;
}

QByteArray Square(const QByteArray& attrs)
{
    return "<rect x='2' y='2' width='5' height='5' " + attrs + "/>";
}

QByteArray Gradient(const char* kind, const QByteArray& stops, const QByteArray& rectAttrs = "")
{
    return QByteArray("<defs><") + kind + " id='g'>" + stops + "</" + kind + "></defs>"
           + Square("fill='url(#g)' " + rectAttrs);
}

} // namespace

// The material is white: a fill cuts only when it is white or nearly so once its opacity is
// laid over white (every channel at least 0.94 of full); every other colour marks.
TEST(VecImportSvgTest, OnlyFillsNearlyWhiteCut)
{
    ExpectPaints({
        {"sky blue", Square("fill='#87ceeb'"), 'M'},
        {"orange", Square("fill='#ffa500'"), 'M'},
        {"yellow", Square("fill='#ffff00'"), 'M'},
        {"grey", Square("fill='#aaaaaa'"), 'M'},
        {"light red", Square("fill='#ff8080'"), 'M'},
        {"pale yellow: one channel below", Square("fill='#ffffe0'"), 'M'},
        {"light grey just below", Square("fill='#eeeeee'"), 'M'},
        {"white", Square("fill='#fff'"), 'C'},
        {"white by name", Square("fill='white'"), 'C'},
        {"nearly white", Square("fill='#f0f0f0'"), 'C'},
        {"white half transparent", Square("fill='white' fill-opacity='0.5'"), 'C'},
        {"black at opacity 0.05 is nearly white", Square("fill='black' fill-opacity='0.05'"), 'C'},
        {"black at alpha 0.04", Square("fill='rgba(0,0,0,0.04)'"), 'C'},
        // A group's opacity is laid on its picture as a whole (HatchSvgTest), an element's on its paint.
        {"black at an element opacity of 0.05", Square("opacity='0.05'"), 'C'},
        {"black at opacity 0.3", Square("fill='black' fill-opacity='0.3'"), 'M'},
        {"grey at opacity 0.1: 0.967", Square("fill='#aaaaaa' opacity='0.1'"), 'C'},
        {"a white stroke without fill", Square("fill='none' stroke='#fff'"), 'D'},
    });
}

// Every colour form of CSS Color 3 is read as the colour it names, in any case (and the alpha
// forms of hex that files carry), as a fill, a stroke's colour or a stop's, and nothing is said.
TEST(VecImportSvgTest, EveryCssColourFormIsRead)
{
    const struct
    {
        const char* colour;
        double r, g, b, a;
    } cases[] = {
        {"hsl(0, 0%, 97%)", 0.97, 0.97, 0.97, 1},
        {"HSL(120, 100%, 25%)", 0, 0.5, 0, 1},
        {"hsl(-120, 100%, 50%)", 0, 0, 1, 1},
        {"hsl(0.5turn 100% 50%)", 0, 1, 1, 1},
        {"hsl(30, 100%, 75%)", 1, 0.75, 0.5, 1},
        {"hsla(240, 100%, 50%, 0.5)", 0, 0, 1, 0.5},
        {"hsla(0, 100%, 50%, 25%)", 1, 0, 0, 0.25},
        {"rgb(100%, 50%, 0%)", 1, 0.5, 0, 1},
        {"rgb( 0 , 128 , 255 )", 0, 128 / 255.0, 1, 1},
        {"rgb(300, -5, 128)", 1, 0, 128 / 255.0, 1},
        {"rgba(255, 0, 0, 0.3)", 1, 0, 0, 0.3},
        {"RGBA(0,0,255,50%)", 0, 0, 1, 0.5},
        {"#abc", 0xaa / 255.0, 0xbb / 255.0, 0xcc / 255.0, 1},
        {"#A0B1C2", 0xa0 / 255.0, 0xb1 / 255.0, 0xc2 / 255.0, 1},
        {"#0000ff80", 0, 0, 1, 0x80 / 255.0},
        {"#00f8", 0, 0, 1, 0x88 / 255.0},
        {"black", 0, 0, 0, 1},
        {"LightGoldenrodYellow", 250 / 255.0, 250 / 255.0, 210 / 255.0, 1},
        {"darkslategrey", 47 / 255.0, 79 / 255.0, 79 / 255.0, 1},
        {"DarkSlateGray", 47 / 255.0, 79 / 255.0, 79 / 255.0, 1},
        {"mediumaquamarine", 102 / 255.0, 205 / 255.0, 170 / 255.0, 1},
        {"papayawhip", 1, 239 / 255.0, 213 / 255.0, 1},
        {"grey", 128 / 255.0, 128 / 255.0, 128 / 255.0, 1},
    };
    const auto expectFill = [](const nc_Fill& f, const auto& c) {
        EXPECT_NEAR(f.r, c.r, 0.003);
        EXPECT_NEAR(f.g, c.g, 0.003);
        EXPECT_NEAR(f.b, c.b, 0.003);
        EXPECT_NEAR(f.a, c.a, 0.003);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        const QByteArray colour(c.colour);
        const VecReadResult fill = ReadSvg(SvgMm("<rect width='10' height='10' fill='" + colour + "'/>"));
        const VecReadResult current = ReadSvg(SvgMm("<g color='" + colour + "'><rect width='10' height='10' fill='currentColor'/></g>"));
        const VecReadResult styled = ReadSvg(SvgMm("<rect width='10' height='10' style='fill: " + colour + "'/>"));
        for (const VecReadResult* r : {&fill, &current, &styled}) {
            ASSERT_EQ(r->m_nError, VECERR_OK);
            ASSERT_EQ(r->m_paints.size(), 1u);
            expectFill(r->m_paints[0].fill, c);
            EXPECT_TRUE(r->m_notes.isEmpty()) << r->m_notes.join('|').toStdString();
        }
    }
    // transparent paints nothing, and none of its keyword's forms is said.
    for (const char* none : {"transparent", "Transparent", "none"}) {
        SCOPED_TRACE(none);
        const VecReadResult r = ReadSvg(SvgMm("<line x2='10'/><rect width='5' height='5' fill='" + QByteArray(none) + "'/>"));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        EXPECT_EQ(r.m_chains.size(), 1u);
        EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('|').toStdString();
    }
}

// A colour that is not understood is painted as the initial black, and the import names it.
TEST(VecImportSvgTest, ColoursNotUnderstoodAreSaid)
{
    for (const char* colour : {"blurple", "hsl(0, 0, 97)", "#12345", "rgb(1, 2)", "rgb(1, 2, 3", "light grey", "hsl(0%, 50%, 50%)"}) {
        SCOPED_TRACE(colour);
        for (const QByteArray& svg : {SvgMm("<rect width='10' height='10' fill='" + QByteArray(colour) + "'/>"),
                                      SvgMm("<defs><linearGradient id='g'><stop stop-color='" + QByteArray(colour)
                                            + "'/></linearGradient></defs><rect width='10' height='10' fill='url(#g)'/>")}) {
            const VecReadResult r = ReadSvg(svg);
            ASSERT_EQ(r.m_nError, VECERR_OK);
            ASSERT_EQ(r.m_paints.size(), 1u);
            EXPECT_FALSE(r.m_paints[0].fill.IsWhite());
            ASSERT_EQ(r.m_notes.size(), 1);
            EXPECT_TRUE(r.m_notes[0].contains(QString::fromUtf8(colour))) << r.m_notes[0].toStdString();
        }
    }
}

// A gradient paints what its stops paint, by the same rule; where its colours differ in what
// they do, the element is split where that changes (the bands' places: HatchSvgTest).
TEST(VecImportSvgTest, GradientsPaintWhatTheirStopsPaint)
{
    const QByteArray half = "<stop offset='0' stop-color='#000'/><stop offset='0.5' stop-color='#000'/>"
                            "<stop offset='0.5' stop-color='#fff'/><stop offset='1' stop-color='#fff'/>";
    ExpectPaints({
        {"white to a white-ish grey", Gradient("linearGradient", "<stop stop-color='#fff'/><stop offset='1' stop-color='#f8f8f8'/>"), 'C'},
        {"white to light grey", Gradient("linearGradient", "<stop stop-color='#fff'/><stop offset='1' stop-color='#d3d3d3'/>"), 'B'},
        {"white to sky blue", Gradient("linearGradient", "<stop stop-color='#fff'/><stop offset='1' stop-color='#87ceeb'/>"), 'B'},
        {"light grey to sky blue", Gradient("linearGradient", "<stop stop-color='#d3d3d3'/><stop offset='1' stop-color='#87ceeb'/>"), 'M'},
        {"transparent stops: nothing",
         Gradient("radialGradient", "<stop stop-color='#000' stop-opacity='0'/><stop offset='1' stop-color='#333' stop-opacity='0'/>"), '-'},
        {"transparent stops, stroked: the outline", Gradient("radialGradient",
                                                           "<stop stop-color='#000' stop-opacity='0'/>", "stroke='#000'"), 'D'},
        {"no stops: nothing", "<defs><linearGradient id='g'/></defs>" + Square("fill='url(#g)'"), '-'},
        {"white, black only at its last fifth", Gradient("linearGradient",
             "<stop offset='0' stop-color='#fff'/><stop offset='0.8' stop-color='#fff'/><stop offset='1' stop-color='#000'/>"), 'B'},
        {"black to transparent: a shadow", Gradient("radialGradient",
             "<stop stop-color='#000' stop-opacity='0.5'/><stop offset='1' stop-color='#000' stop-opacity='0'/>"), 'B'},
        {"half black, half white along a line", Gradient("linearGradient", half), 'B'},
        {"black centre, white outside", Gradient("radialGradient", half), 'B'},
        {"half black, half white, the element wholly in the black half",
         "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' x2='40'>" + half + "</linearGradient></defs>"
             + Square("fill='url(#g)'"), 'M'},
        {"black stops at opacity 0.05", Gradient("linearGradient", "<stop stop-color='#000'/>", "fill-opacity='0.05'"), 'C'},
        {"stops of the gradient referred to",
         "<defs><linearGradient id='w'><stop stop-color='#fff'/></linearGradient><linearGradient id='g' xlink:href='#w'/>"
         "</defs>" + Square("fill='url(#g)'"), 'C'},
        {"stop colours by a style sheet and a style",
         "<style>.w{stop-color:#fff}</style>" + Gradient("linearGradient", "<stop class='w'/><stop offset='1' style='stop-color:#fff'/>"), 'C'},
        {"stops in currentColor: the gradient's colour", "<defs><linearGradient id='g' color='#000'>"
         "<stop stop-color='currentColor'/></linearGradient></defs>" + Square("fill='url(#g)'"), 'M'},
        {"stops in currentColor: the colour its group gives the gradient", "<defs color='#fff'><linearGradient id='g'>"
         "<stop stop-color='currentColor'/></linearGradient></defs>" + Square("fill='url(#g)'"), 'C'},
        {"stops in currentColor: the stop's own colour first", "<defs><linearGradient id='g' color='#000'>"
         "<stop stop-color='currentColor' color='#fff'/></linearGradient></defs>" + Square("fill='url(#g)'"), 'C'},
        {"stops in currentColor: not the colour of the element it fills", "<defs><linearGradient id='g'>"
         "<stop stop-color='currentColor'/></linearGradient></defs>" + Square("fill='url(#g)' color='#fff'"), 'M'},
        {"a pattern: its fallback", "<defs><pattern id='p'/></defs>" + Square("fill='url(#p) #fff'"), 'C'},
        {"a name not in the file: its fallback", Square("fill='url(#none) #000'"), 'M'},
    });
}

// Band outlines past the import's limit: the gradient is not split but filled as most of its
// colours paint, and the import says so (a plate of 300 m striped every 0.6 mm).
TEST(VecImportSvgTest, GradientsPastTheLimitOfBandsAreFilledWholeAndSaid)
{
    const QByteArray svg = SvgMm("<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x2='0.0002' spreadMethod='repeat'>"
                                 "<stop offset='0.6' stop-color='#000'/><stop offset='0.6' stop-color='#fff'/></linearGradient></defs>"
                                 "<rect width='100' height='1' fill='url(#g)' transform='scale(3000 1)'/>");
    const VecReadResult r = ReadSvg(svg);
    ASSERT_EQ(r.m_nError, VECERR_OK);
    ASSERT_EQ(r.m_paints.size(), 1u);
    EXPECT_EQ(r.m_paints[0].bands, -1);
    EXPECT_FALSE(r.m_paints[0].fill.IsWhite());
    EXPECT_EQ(r.m_notes.size(), 1) << r.m_notes.join('|').toStdString();
}

// Far out along a repeated ramp, where a period is finer than the numbers can tell apart, the
// element takes the effect of the ramp's largest share instead of walking periods for ever.
TEST(VecImportSvgTest, RepeatedRampsBeyondTheNumbersResolutionEnd)
{
    for (const char* spread : {"reflect", "repeat"}) {
        SCOPED_TRACE(spread);
        const VecReadResult r = ReadSvg(FineReflectedSvg().replace("reflect", spread));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        ASSERT_EQ(r.m_paints.size(), 1u);
        EXPECT_LT(r.m_paints[0].bands, 0);
    }
}

// A colour of no width on the ramp (two stops at one place) paints nothing: a reflected ring
// gradient black and white both at its start is white all over, not a ring of no width at
// every second period.
TEST(VecImportSvgTest, AColourOfNoWidthPaintsNothing)
{
    const VecReadResult r = ReadSvg(SkewedRingsSvg());
    ASSERT_EQ(r.m_nError, VECERR_OK);
    ASSERT_EQ(r.m_paints.size(), 1u);
    EXPECT_LT(r.m_paints[0].bands, 0);
    EXPECT_TRUE(r.m_paints[0].fill.IsWhite());
}

// The style cascade: the last declaration of a property wins, an important one over any other,
// the style attribute over the style sheet, the sheet over the attribute.
TEST(VecImportSvgTest, StyleCascadeFollowsTheCssRules)
{
    const QByteArray sheetWhite = "<style>rect{fill:#fff !important}</style>";
    ExpectPaints({
        {"the last of a style attribute", Square("style='fill:black; fill:white'"), 'C'},
        {"the last of a style attribute, the other way", Square("style='fill:white;fill:black'"), 'M'},
        {"an important one of a style attribute", Square("style='fill:white !important; fill:black'"), 'C'},
        {"the sheet's important over the style attribute", sheetWhite + Square("style='fill:#000'"), 'C'},
        {"the style attribute's important over the sheet's", sheetWhite + Square("style='fill:#000 ! important'"), 'M'},
        {"important over a later, more specific rule", "<style>rect{fill:#fff!important} #x{fill:#000}</style>" + Square("id='x'"),
         'C'},
        {"a block at its most specific selector", "<style>#x, .a, rect{fill:#fff} .b{fill:#000}</style>" + Square("id='x' class='a b'"),
         'C'},
        {"the later of equal rules", "<style>.a{fill:#fff} .b{fill:#000}</style>" + Square("class='b a'"), 'M'},
        {"the sheet over the attribute", "<style>.a{fill:#fff}</style>" + Square("class='a' fill='#000'"), 'C'},
        {"a rule after @charset", "<style>@charset \"UTF-8\"; .a{fill:#fff}</style>" + Square("class='a'"), 'C'},
        {"a rule of many classes", "<style>.a.b.c{fill:#fff}</style>" + Square("class='c b a'"), 'C'},
        {"a rule of many classes, one missing", "<style>.a.b.c{fill:#fff}</style>" + Square("class='c a'"), 'M'},
    });
}

// An @media block is left out, and said only where it would change what an element paints.
TEST(VecImportSvgTest, StyleSheetNotesOnlyWhatChangesThePainting)
{
    const struct
    {
        const char* name;
        QByteArray sheet;
        bool said;
    } cases[] = {
        {"@media giving the same fill", ".a{fill:#000} @media print { .a { fill: #000 } }", false},
        {"@media for no element here", ".a{fill:#000} @media print { .zz { fill: #fff } }", false},
        {"@media changing the fill", ".a{fill:#000} @media print { .a { fill: #fff } }", true},
        {"@import", "@import url(more.css); .a{fill:#000}", true},
        {"at-rules without blocks", "@a;@b c; .a{fill:#000}", true},
        {"a child selector", ".a{fill:#000} g > .a{fill:#fff}", true},
    };
    for (const auto& c : cases) {
        const VecReadResult r = ReadSvg(SvgMm("<style>" + c.sheet + "</style>" + Square("class='a'")));
        ASSERT_EQ(r.m_nError, VECERR_OK) << c.name;
        EXPECT_EQ(r.m_notes.size(), c.said ? 1 : 0) << c.name << ": " << r.m_notes.join('|').toStdString();
        ASSERT_EQ(r.m_paints.size(), 1u);
        EXPECT_FALSE(r.m_paints[0].fill.IsWhite()) << c.name;
    }
}

// A long style sheet is read with progress, and Cancel ends the read inside it.
TEST(VecImportSvgTest, StyleSheetsReportProgressAndSeeCancel)
{
    QByteArray sheet;
    for (int k = 0; k < 20000; ++k)
        sheet += ".c" + QByteArray::number(k) + "{fill:#fff}";
    const QByteArray svg = SvgMm("<style>" + sheet + "</style>" + Square("class='c7'"));
    const int interval = CVecBuilder::SetProgressInterval(0);
    for (const bool cancel : {false, true}) {
        int calls = 0;
        VecReadOptions opt;
        opt.m_progress = [&](double) { return ++calls < 2 || !cancel; };
        VecReadResult r;
        CVecImport::ReadData(VECFMT_SVG, svg, opt, r);
        EXPECT_EQ(r.m_nError, cancel ? VECERR_CANCELLED : VECERR_OK);
        EXPECT_GE(calls, 2);
        if (!cancel)
            EXPECT_TRUE(r.m_paints.at(0).fill.IsWhite());
    }
    CVecBuilder::SetProgressInterval(interval);
}

TEST(VecImportSvgTest, SizeViewBoxAndAspectFollowTheSvgRules)
{
    const double px = 25.4 / 96;
    const struct { const char* name; QByteArray svg; ChainCase box; } cases[] = {
        // A percentage of the unknown viewport is one of the viewBox: 200 x 100 px.
        {"100% of the viewBox", "<svg width='100%' height='100%' viewBox='0 0 200 100'><rect width='200' height='100'/></svg>",
         {0, -100 * px, 200 * px, 0, -1}},
        {"50%, height from the aspect", "<svg width='50%' viewBox='0 0 200 100'><rect width='200' height='100'/></svg>",
         {0, -50 * px, 100 * px, 0, -1}},
        {"width only, height from the aspect", "<svg width='20mm' viewBox='0 0 200 100'><rect width='200' height='100'/></svg>",
         {0, -10, 20, 0, -1}},
        {"default xMidYMid meet", "<svg width='100mm' height='50mm' viewBox='0 0 10 10'><rect width='10' height='10'/></svg>",
         {25, -50, 75, 0, -1}},
        {"xMinYMin meet", "<svg width='100mm' height='50mm' viewBox='0 0 10 10' preserveAspectRatio='xMinYMin meet'>"
                          "<rect width='10' height='10'/></svg>", {0, -50, 50, 0, -1}},
        {"none stretches", "<svg width='100mm' height='50mm' viewBox='0 0 10 10' preserveAspectRatio='none'>"
                           "<rect width='10' height='10'/></svg>", {0, -50, 100, 0, -1}},
        {"xMinYMax slice", "<svg width='100mm' height='50mm' viewBox='0 0 10 10' preserveAspectRatio='xMinYMax slice'>"
                           "<rect width='10' height='10'/></svg>", {0, -50, 100, 50, -1}},
        {"nested svg with its own viewBox", "<svg width='100mm' height='100mm' viewBox='0 0 100 100'>"
                                            "<svg x='10' y='10' width='20' height='40' viewBox='0 0 1 1'>"
                                            "<rect width='1' height='1'/></svg></svg>", {10, -40, 30, -20, -1}},
        // The frame of an SVG 1.2 flowed text is never drawn.
        {"flowRegion", "<svg width='100mm' height='100mm' viewBox='0 0 100 100'><flowRoot><flowRegion>"
                       "<rect width='50' height='50'/></flowRegion><flowPara>a</flowPara></flowRoot>"
                       "<line x1='1' y1='2' x2='3' y2='2'/></svg>", {1, -2, 3, -2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectChains(ReadSvg(c.svg), {c.box});
    }
}

// Texts become the outlines of their font. Qt's own reading of the same font file gives the
// expected boxes.
class VecImportSvgTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                                dir.filePath(QStringLiteral("DejaVuSans.ttf"))));
        ASSERT_GT(fm.Create(dir.path(), false), 0);
        gf_SetFontMgr(&fm);
        // Qt rounds outlines to 1/64 pixel: read at 1000 pixels, scaled down to 10.
        raw.loadFromFile(dir.filePath(QStringLiteral("DejaVuSans.ttf")), 1000.0, QFont::PreferNoHinting);
        ASSERT_TRUE(raw.isValid());
    }
    void TearDown() override { gf_SetFontMgr(nullptr); }

    // The ink box of a string set at (x, y) in the file with a 10 unit font (one unit a mm),
    // moved left by the share of its advance the anchor takes.
    ChainCase Expected(const QString& text, double x, double y, double anchor) const
    {
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        double width = 0;
        for (const QPointF& a : adv)
            width += a.x() / 100;
        QRectF ink;
        double pen = x - anchor * width;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF r = raw.pathForGlyph(glyphs[i]).boundingRect();
            ink |= QRectF(r.topLeft() / 100, r.size() / 100).translated(pen, y);
            pen += adv[i].x() / 100;
        }
        return {ink.left(), -ink.bottom(), ink.right(), -ink.top(), -1};
    }
    static Box2d Ink(const VecReadResult& r)
    {
        Box2d b;
        for (const auto& c : r.m_chains)
            b += c->GetBox();
        return b;
    }
    static void ExpectBox(const Box2d& b, const ChainCase& c)
    {
        EXPECT_NEAR(b.x1, c.x1, 1e-3);
        EXPECT_NEAR(b.y1, c.y1, 1e-3);
        EXPECT_NEAR(b.x2, c.x2, 1e-3);
        EXPECT_NEAR(b.y2, c.y2, 1e-3);
    }

    QTemporaryDir dir;
    CFontMgr fm;
    QRawFont raw;
};

TEST_F(VecImportSvgTextTest, TextsComeInAsOutlinesOfTheirFont)
{
    const struct { const char* name; QByteArray body; QString text; double x, y, anchor; int notes; } cases[] = {
        {"attributes", "<text x='10' y='20' font-family='DejaVu Sans' font-size='10'>HE</text>", "HE", 10, 20, 0, 0},
        {"style and a tspan line (Inkscape)",
         "<text style='font-size:10px;font-family:sans-serif' x='0' y='0'><tspan x='30' y='40'>HE</tspan></text>", "HE", 30, 40,
         0, 0},
        {"inherited size, anchor middle", "<g font-size='10'><text x='50' y='20' text-anchor='middle'>HEH</text></g>", "HEH", 50,
         20, 0.5, 0},
        {"anchor end, blanks collapsed", "<text x='50' y='20' style='font-size:10px;text-anchor:end'>\n  H  E\n </text>", "H E",
         50, 20, 1, 0},
        {"a font that is not installed", "<text x='10' y='20' font-family='No Such Font' font-size='10'>E</text>", "E", 10, 20, 0,
         1},
        {"tref: the characters of the text it names",
         "<defs><text id='t'>H<tspan>E</tspan></text></defs><text x='10' y='20' font-size='10'><tref xlink:href='#t'/></text>",
         "HE", 10, 20, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VecReadResult r = ReadSvg(SvgMm(c.body));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        EXPECT_EQ(r.m_chains.size(), size_t(c.text.size() - c.text.count(QLatin1Char(' '))));   // one outline a letter
        ExpectBox(Ink(r), Expected(c.text, c.x, c.y, c.anchor));
        ASSERT_EQ(r.m_notes.size(), c.notes);
        if (c.notes)
            EXPECT_TRUE(r.m_notes[0].contains(QLatin1String("No Such Font"))) << r.m_notes[0].toStdString();
    }
    {
        // Hidden characters keep their place: H stands where it stands in "EH".
        SCOPED_TRACE("hidden characters");
        const VecReadResult hidden =
            ReadSvg(SvgMm("<text x='10' y='20' font-size='10'><tspan visibility='hidden'>E</tspan>H</text>"));
        const double advanceE = raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QStringLiteral("E")),
                                                            QRawFont::UseDesignMetrics)[0].x() / 100;
        ASSERT_EQ(hidden.m_chains.size(), 1u);
        ExpectBox(Ink(hidden), Expected(QStringLiteral("H"), 10 + advanceE, 20, 0));
    }
    // Without a text engine the texts are left out, said in a note.
    gf_SetFontMgr(nullptr);
    const VecReadResult r = ReadSvg(SvgMm("<line x2='1'/><text x='1' y='1'>H</text>"));
    ExpectChains(r, {{0, 0, 1, 0, 1}});
    EXPECT_EQ(r.m_notes.size(), 1);
}

// A text filled by a gradient lays it over the text's box, not each glyph's: the glyphs share
// one split, the left letter in the black half marking whole, the right one in the white half
// cutting whole.
TEST_F(VecImportSvgTextTest, AGradientSpansTheWholeText)
{
    const QByteArray half = "<stop offset='0' stop-color='#000'/><stop offset='0.5' stop-color='#000'/>"
                            "<stop offset='0.5' stop-color='#fff'/><stop offset='1' stop-color='#fff'/>";
    const VecReadResult r = ReadSvg(SvgMm("<defs><linearGradient id='g'>" + half + "</linearGradient></defs>"
                                          "<text x='10' y='20' font-size='10' fill='url(#g)'>HHH</text>"));
    ASSERT_EQ(r.m_nError, VECERR_OK);
    ASSERT_EQ(r.m_paints.size(), 3u);
    ASSERT_GE(r.m_paints[0].bands, 0);
    ASSERT_LT(size_t(r.m_paints[0].bands), r.m_bands.size());
    for (const VecPaint& p : r.m_paints)
        EXPECT_EQ(p.bands, r.m_paints[0].bands);
    const std::vector<VecBand>& bands = r.m_bands[size_t(r.m_paints[0].bands)];
    ASSERT_EQ(bands.size(), 2u);
    // Each band lies on its side of the text's middle.
    const double middle = Ink(r).GetCenterPt().x;
    for (const VecBand& b : bands) {
        Box2d box;
        for (const auto& c : b.area)
            box += c->GetBox();
        EXPECT_NEAR(b.effect == VECFILL_MARKS ? box.x2 : box.x1, middle, 0.05);
    }
}

// A family the file names that is not installed is replaced by the one fontconfig's own match
// gives (its substitutions keep the widths of common families), not by a fixed fallback.
TEST(VecImportSvgTest, MissingFontIsReplacedByFontconfigsMatch)
{
    PinnedFontconfig pinned;
    ASSERT_TRUE(pinned.IsPinned());
    CFontMgr fm;
    ASSERT_GT(fm.Create(QString(), true), 0);
    gf_SetFontMgr(&fm);
    struct Case { const char* family; const char* replacement; };
    for (const Case& c : {Case{"Times", "DejaVu Serif"}, Case{"Courier", "DejaVu Sans Mono"},
                          Case{"Helvetica", "DejaVu Sans"}, Case{"serif", "DejaVu Serif"}}) {
        const char* family = c.family;
        SCOPED_TRACE(family);
        const FontconfigMatch fc = MatchOfFontconfig(family);
        ASSERT_EQ(fc.family, QLatin1String(c.replacement));
        const QString& matched = fc.family;
        QRawFont raw;
        raw.loadFromFile(fc.file, 1000.0, QFont::PreferNoHinting);
        ASSERT_TRUE(raw.isValid());
        ASSERT_LT(fm.GetFontID(QString::fromLatin1(family)), 0);
        // The ink box of "W" at 10 units, as the matched font draws it.
        const QRectF ink = raw.pathForGlyph(raw.glyphIndexesForString(QStringLiteral("W"))[0]).boundingRect();
        const VecReadResult r =
            ReadSvg(SvgMm("<text x='10' y='20' font-size='10' font-family='" + QByteArray(family) + "'>W</text>"));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        Box2d b;
        for (const auto& c : r.m_chains)
            b += c->GetBox();
        EXPECT_NEAR(b.x1, 10 + ink.left() / 100, 1e-3);
        EXPECT_NEAR(b.x2, 10 + ink.right() / 100, 1e-3);
        EXPECT_NEAR(b.y1, -20 - ink.bottom() / 100, 1e-3);
        if (QByteArray(family) != "serif") {
            ASSERT_EQ(r.m_notes.size(), 1);
            EXPECT_TRUE(r.m_notes[0].contains(matched)) << r.m_notes[0].toStdString();
        }
    }
    gf_SetFontMgr(nullptr);
}

// G words are numbers with a decimal part: G91.1 and G90.1 set the arc centre mode, not the
// coordinate mode; an arc by its centre without an end point is a whole turn.
TEST(VecImportTest, GcodeDecimalWordsAndFullCircles)
{
    const BoxCase cases[] = {
        {"20 x 20 job behind a G91.1 safety line", VECFMT_GCODE,
         "%\nG90 G94 G17 G91.1\nG21\nG0 X0 Y0\nG1 X20 Y0 F500\nX20 Y20\nX0 Y20\nX0 Y0\nM30\n%\n", false, 1, 0, 0, 0,
         0, 0, 20, 20},
        {"G90.1 arc centres are absolute", VECFMT_GCODE, "G21 G90 G90.1\nG0 X20 Y10\nG3 X10 Y20 I10 J10\n", false, 1, 1,
         0, 0, 10, 10, 20, 20},
        {"G91.1 makes them relative again", VECFMT_GCODE, "G90.1\nG91.1\nG0 X20 Y10\nG3 X10 Y20 I-10 J0\n", false, 1, 1,
         0, 0, 10, 10, 20, 20},
        {"G2 I-10 J0 without an end point is a whole circle", VECFMT_GCODE, "G21 G90\nG0 X10 Y0\nG2 I-10 J0\n", false, 1,
         1, 0, 0, -10, -10, 10, 10},
        {"modal G3 in relative mode with J only", VECFMT_GCODE, "G21 G91\nG0 X10 Y10\nG3 X0 Y0 J5\nJ5\n", false, 1, 2, 0,
         0, 5, 10, 15, 20},
    };
    for (const BoxCase& c : cases)
        ExpectBoxCase(c);
}

// Numbered parameters and bracketed expressions, as a converter's G code scales every point by
// them: a line's settings take effect after the line, an unset parameter reads 0, and a value
// that cannot be worked out fails the file instead of drawing somewhere else.
TEST(VecImportTest, GcodeParametersAndExpressions)
{
    const BoxCase cases[] = {
        {"points to inches by parameters (a converter's scaling)", VECFMT_GCODE,
         "G20 G90\n#1000 = 0.100  ( safe Z )\n#1003 = 0.0139 ( X scale )\n#1004 = 0.0139\nG01 Z#1000 F#1001\n"
         "G00 X[#1003*294.52] Y[#1004*335.305]\nG01 Z#1002\nG01 X[#1003*368.219] Y[#1004*333]\n"
         "G01 X[#1003*363.613] Y[#1004*423.973]\n",
         false, 1, 0, 0, 0, 0.0139 * 294.52 * 25.4, 0.0139 * 333 * 25.4, 0.0139 * 368.219 * 25.4,
         0.0139 * 423.973 * 25.4},
        {"precedence, nesting, signs and an unset parameter", VECFMT_GCODE,
         "G21 G90\n#1=2 #2=3\nG0 X0 Y0\nG1 X[1+#1*#2] Y-[[#1+#2]/[#7+5]]\n", false, 1, 0, 0, 0, 0, -1, 7, 0},
        {"settings of a line take effect after it", VECFMT_GCODE,
         "G21 G90\n#1=4\n#1=10 #2=#1\nG0 X0 Y0\nG1 X#1 Y#2\n", false, 1, 0, 0, 0, 0, 0, 10, 4},
        {"a parameter numbered by another", VECFMT_GCODE, "G21\n#5=6 #6=9\nG0 X0 Y0\nG1 X##5 Y#[#5]\n", false, 1, 0,
         0, 0, 0, 0, 9, 9},
        {"settings it cannot read, never used, draw nothing else", VECFMT_GCODE,
         "G21\n#<_depth> = 5\n#2=\n#3=SIN[1]\nG0 X0 Y0\nG1 X1 Y1\n", false, 1, 0, 0, 0, 0, 0, 1, 1},
        {"a feed it cannot work out draws as before", VECFMT_GCODE, "G21\nG0 X0 Y0\nG1 X1 Y1 F[1/0]\n", false, 1, 0, 0,
         0, 0, 0, 1, 1},
    };
    for (const BoxCase& c : cases)
        ExpectBoxCase(c);

    const std::pair<const char*, QByteArray> damaged[] = {
        {"bracket never closed", "G0 X0 Y0\nG1 X[1+2 Y0\n"},
        {"division by zero", "G0 X0 Y0\nG1 X[1/0] Y0\n"},
        {"a parameter set without a value, then used", "#1=\nG1 X#1 Y1\n"},
        {"a parameter set by a function, then used", "#1=SIN[30]\nG1 X[#1*2] Y1\n"},
        {"a word inside an expression", "G1 X[SIN[30]] Y0\n"},
        {"brackets nested past any program's", "G1 X" + QByteArray(100000, '[') + "1" + QByteArray(100000, ']') + "\n"},
        {"a parameter numbered out of range, used", "G1 X#100000000 Y1\n"},
    };
    for (const auto& [name, data] : damaged) {
        SCOPED_TRACE(name);
        const Summary s = Read(VECFMT_GCODE, data, false);
        EXPECT_EQ(s.ok, 0);
        EXPECT_EQ(s.error, VECERR_DAMAGED);
    }
}

// IP sets the plotter-unit corners P1 and P2, SC the user units mapped onto them (0 anisotropic,
// 1 isotropic placed by left and bottom percentages, 2 a factor per user unit from P1).
TEST(VecImportTest, HpglScalingMapsUserUnits)
{
    const BoxCase cases[] = {
        {"anisotropic: 100 user units across 100 mm", VECFMT_HPGL, "IN;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD100,0,100,50;",
         false, 1, 0, 0, 0, 0, 0, 100, 50},
        {"anisotropic with unequal axes", VECFMT_HPGL, "IN;IP0,0,4000,2000;SC0,10,0,10,0;PU0,0;PD10,10;", false, 1, 0, 0,
         0, 0, 0, 100, 50},
        {"isotropic is centred by default", VECFMT_HPGL, "IN;IP0,0,4000,2000;SC0,10,0,10,1;PU0,0;PD10,10;", false, 1, 0,
         0, 0, 25, 0, 75, 50},
        {"isotropic at the left", VECFMT_HPGL, "IN;IP0,0,4000,2000;SC0,10,0,10,1,0,0;PU0,0;PD10,10;", false, 1, 0, 0, 0, 0,
         0, 50, 50},
        {"reversed user range mirrors", VECFMT_HPGL, "IN;IP0,0,4000,4000;SC100,0,0,100;PU0,0;PD100,100;", false, 1, 0, 0,
         0, 0, 0, 100, 100},
        {"point factor from P1", VECFMT_HPGL, "IN;IP400,400,8000,8000;SC0,40,0,80,2;PU0,0;PD1,1;", false, 1, 0, 0, 0, 10,
         10, 11, 12},
        {"point factor with the default P1", VECFMT_HPGL, "IN;SC0,40,0,40,2;PU0,0;PD10,10;", false, 1, 0, 0, 0, 0, 0, 10,
         10},
        {"relative moves and the circle radius are user units", VECFMT_HPGL,
         "IN;IP0,0,4000,4000;SC0,100,0,100;PU10,10;PR;PD10,0;CI5;", false, 2, -1, -1, 1, 10, 5, 25, 15},
        {"arc centre in user units", VECFMT_HPGL, "IN;IP0,0,4000,4000;SC0,100,0,100;PU20,0;PD;AA0,0,90;", false, 1, 1, 0,
         0, 0, 0, 20, 20},
        {"IP after SC rescales", VECFMT_HPGL, "IN;SC0,100,0,100;IP0,0,4000,4000;PU0,0;PD100,100;", false, 1, 0, 0, 0, 0, 0,
         100, 100},
        {"IP with P1 only keeps the span", VECFMT_HPGL, "IN;IP0,0,4000,4000;IP4000,4000;SC0,100,0,100;PU0,0;PD100,100;",
         false, 1, 0, 0, 0, 100, 100, 200, 200},
        {"SC without numbers is plotter units again", VECFMT_HPGL, "IN;IP0,0,4000,4000;SC0,100,0,100;SC;PU0,0;PD400,0;",
         false, 1, 0, 0, 0, 0, 0, 10, 0},
        {"IN ends the scaling", VECFMT_HPGL, "IN;IP0,0,4000,4000;SC0,100,0,100;IN;PU0,0;PD400,400;", false, 1, 0, 0, 0, 0,
         0, 10, 10},
    };
    for (const BoxCase& c : cases)
        ExpectBoxCase(c);
}

// HP-GL/2 inside a print job: the PJL lines and the PCL escapes around it (with their data
// bytes) are passed over; BP, PS and IN inside are read.
TEST(VecImportTest, HpglInsidePclAndPjlIsRead)
{
    const QByteArray square = "PU0,0;PD400,0,400,400;PU;";
    const BoxCase cases[] = {
        {"UEL, PJL, PCL reset, raster data, then HP-GL/2", VECFMT_HPGL,
         "\x1b%-12345X@PJL JOB NAME=\"t\"\r\n@PJL ENTER LANGUAGE=PCL\r\n\x1b" "E\x1b&l1O\x1b*c7200x5040Y"
         "\x1b*b9W\x1b%1BPD99;\x1b%1BBP1,\"job A;B\",5,1;IN;PS8000,4000;SP1;" + square + "\x1b%0A\x1b" "E"
         "\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X", false, 1, 0, 0, 0, 0, 0, 10, 10},
        {"PCL reset and HP-GL/2 mode only", VECFMT_HPGL, "\x1b" "E\x1b%0BIN;SP1;" + square + "SP0;\x1b%0A\x1b" "E", false,
         1, 0, 0, 0, 0, 0, 10, 10},
        {"PJL enters HP-GL/2 directly", VECFMT_HPGL,
         "\x1b%-12345X@PJL ENTER LANGUAGE = HPGL2\r\nBP;IN;" + square + "\x1b%-12345X", false, 1, 0, 0, 0, 0, 0, 10, 10},
        {"two HP-GL/2 parts, the second after a reset", VECFMT_HPGL,
         "\x1b" "E\x1b%1BIN;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD10,0;\x1b%0A\x1b" "E\x1b%1BPU400,0;PD800,0;\x1b%0A",
         false, 2, 0, 0, 0, 0, 0, 20, 0},
    };
    for (const BoxCase& c : cases)
        ExpectBoxCase(c);
}

// A DST file starts with its Tajima header; one cut short gives the stitches read and says so.
TEST(VecImportTest, DstHeaderIsCheckedAndACutFileIsIncomplete)
{
    const QByteArray stitchX10("\x05\x00\x03", 3);
    const QByteArray end("\x00\x00\xF3", 3);
    QByteArray noHeader(512, '\0');
    const struct
    {
        const char* name;
        QByteArray data;
        int ok;
        bool incomplete;
    } cases[] = {
        {"whole file", DstFile(stitchX10 + stitchX10 + end), 1, false},
        {"no end record", DstFile(stitchX10 + stitchX10), 1, true},
        {"last record cut", DstFile(stitchX10 + stitchX10 + QByteArray("\x05\x00", 2)), 1, true},
        {"no Tajima header", noHeader + stitchX10 + stitchX10 + end, 0, false},
        {"header cut", DstFile(QByteArray()).left(300), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Read(VECFMT_DST, c.data);
        ASSERT_EQ(s.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(s.error, VECERR_DAMAGED);
            continue;
        }
        ExpectBox(s.box, 0, 0, 2, 0);
        EXPECT_EQ(s.notes, c.incomplete ? QStringList{CVecBuilder::IncompleteText()} : QStringList());
    }
}

// An HPGL file cut inside an instruction or inside the data of a PCL escape keeps what was drawn.
TEST(VecImportTest, HpglCutShortIsIncomplete)
{
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"cut inside a coordinate pair", "IN;PU0,0;PD400,0,400"},
        {"cut inside PCL raster data", "\x1b%1BIN;PU0,0;PD400,0;\x1b%0A\x1b*b99W\x01\x02"},
        {"cut inside an escape", "\x1b%1BIN;PU0,0;PD400,0;\x1b%0A\x1b*b9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Read(VECFMT_HPGL, c.data);
        ASSERT_EQ(s.ok, 1) << "error " << s.error;
        ExpectBox(s.box, 0, 0, 10, 0);
        EXPECT_EQ(s.notes, QStringList{CVecBuilder::IncompleteText()});
    }
}

// Every format alike: a file cut short gives what it held before the cut and says it is
// incomplete; a record cut in two is left out, not drawn from half its values.
TEST(VecImportTest, CutShortFilesKeepWhatWasReadAndSaySo)
{
    const QByteArray line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n";
    const QByteArray dxfHead = "0\nSECTION\n2\nENTITIES\n" + line;
    const struct { const char* name; VecFormat f; QByteArray data; } cases[] = {
        {"dxf without ENDSEC and EOF", VECFMT_DXF, dxfHead},
        {"dxf without EOF", VECFMT_DXF, dxfHead + "0\nENDSEC\n"},
        {"dxf cut inside an entity's pair", VECFMT_DXF, dxfHead + "0\nLINE\n8\n0\n10\n5\n20"},
        {"svg cut after a complete element", VECFMT_SVG,
         "<svg width='100mm' height='100mm' viewBox='0 0 100 100'><line x2='10'/><g><line x1='5' x2='8' y1='9"},
        {"ai cut inside a path", VECFMT_AI, "%!PS\n0 0 m\n28.3464567 0 l\n28.3464567 28.3464567 l\n0 28.3"},
        {"ai cut inside a placed document", VECFMT_AI,
         "%!PS\n%%BeginDocument: a.eps\n0 0 m\n28.3464567 0 l\n28.3464567 28.3464567 l\nf\n%%EOF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Read(c.f, c.data);
        ASSERT_EQ(s.ok, 1) << "error " << s.error;
        EXPECT_EQ(s.chains, 1);
        EXPECT_NEAR(s.box.x1, 0, 1e-6);
        EXPECT_NEAR(s.box.x2, 10, 1e-6);
        EXPECT_NEAR(s.box.y1, 0, 1e-6);
        EXPECT_EQ(s.notes, QStringList{CVecBuilder::IncompleteText()});
    }
}

// What a reader passes over is named in the import's message.
TEST(VecImportTest, OmissionsAreNamedInTheNotes)
{
    const QByteArray LINE_10 = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n";
    const QByteArray AI_LINE_10 = "%!PS\n0 0 m 28.3464567 0 l S\n";
    // interpret: PostScript run by the interpreter; without it, read by the reader's own words.
    const struct { const char* name; VecFormat f; QByteArray data; const char* said; bool interpret = false; } cases[] = {
        {"gcode coordinate offset: no move, no line", VECFMT_GCODE, "G21 G90\nG1 X10 Y0\nG92 X0 Y0\n", "G92"},
        {"gcode plane choice", VECFMT_GCODE, "G21 G90 G18\nG1 X10 Y0\n", "G18"},
        {"hpgl label", VECFMT_HPGL, "IN;PU0,0;PD400,0;LBhello\x03;", "label"},
        {"gerber incremental coordinates", VECFMT_GERBER, "%FSLIX24Y24*%%MOMM*%X0Y0D02*X100000Y0D01*M02*",
         "ncremental"},
        {"gerber clear polarity", VECFMT_GERBER, "%FSLAX24Y24*%%MOMM*%%LPC*%X0Y0D02*X100000Y0D01*M02*", "LP"},
        {"gerber image command", VECFMT_GERBER, "%FSLAX24Y24*%%MOMM*%%IPNEG*%X0Y0D02*X100000Y0D01*M02*", "IP"},
        {"gerber hole in a standard aperture", VECFMT_GERBER,
         "%FSLAX24Y24*%%MOMM*%%ADD10C,0.5X0.2*%X0Y0D02*X100000Y0D01*M02*", "Holes"},
        {"svg style sheet rule beyond names, classes and ids", VECFMT_SVG,
         SvgMm("<style>line{stroke:red} g > line{stroke:red}</style><line x2='10'/>"), "Style"},
        {"svg picture", VECFMT_SVG, SvgMm("<image href='a.png' width='5' height='5'/><line x2='10'/>"), "image"},
        {"svg font", VECFMT_SVG, SvgMm("<defs><font><glyph unicode='a' d='M0 0h1'/></font></defs><line x2='10'/>"), "SVG fonts"},
        {"svg clip path", VECFMT_SVG, SvgMm("<line x2='10' clip-path='url(#c)'/>"), "Clip"},
        {"svg filter", VECFMT_SVG, SvgMm("<line x2='10' style='filter:url(#erode)'/>"), "Filters"},
        {"dxf paper space", VECFMT_DXF, Dxf("", "", LINE_10 + "0\nLINE\n67\n1\n10\n0\n20\n0\n11\n99\n21\n0\n"),
         "Paper"},
        {"dxf attribute", VECFMT_DXF, Dxf("", "", LINE_10 + "0\nATTRIB\n10\n0\n20\n0\n1\nx\n"), "Attributes"},
        {"dxf image", VECFMT_DXF, Dxf("", "", LINE_10 + "0\nIMAGE\n10\n0\n20\n0\n"), "Images"},
        {"ai text object", VECFMT_AI, AI_LINE_10 + "0 To\n1 0 0 1 0 0 0 Tp\nTP\n(Hello) Tx\nTO\n", "Texts"},
        {"ai raster image", VECFMT_AI, AI_LINE_10 + "%AI5_BeginRaster\n[1 0 0 1 0 0] 0 0 2 2 2 2 8 1 0 0 0 0 XI\n", "Pictures"},
        {"ai placed document's text", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: logo.eps\n/Helvetica findfont 12 scalefont setfont (Hi) show\n%%EndDocument\n",
         "Texts of the placed document \"logo.eps\""},
        {"ai placed document's picture", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: photo.eps\n8 8 8 [1 0 0 1 0 0] {currentfile} image\n%%EndDocument\n",
         "Pictures of the placed document \"photo.eps\""},
        {"ai placed document's shading", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: logo.eps\n<< /ShadingType 2 >> shfill\n%%EndDocument\n", "shadings of the placed document"},
        {"ai placed document's own procedure", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: logo.eps\n/sq {0 0 moveto 9 0 lineto 9 9 lineto fill} bind def\n3 {sq} repeat\n%%EndDocument\n",
         "placed document \"logo.eps\" draws by procedures"},
        {"ai colour space it does not read", VECFMT_AI,
         AI_LINE_10 + "[/Separation (Gold) /DeviceCMYK {dup 0.2 mul exch 0 exch 0}] setcolorspace 1 setcolor\n", "olour spaces"},
        {"ai pattern", VECFMT_AI, AI_LINE_10 + "P1 setpattern\n", "olour spaces"},
        {"ai transfer function", VECFMT_AI, AI_LINE_10 + "{1 exch sub} settransfer\n", "Transfer functions"},
        {"ai matrix it cannot follow", VECFMT_AI, AI_LINE_10 + "mtx setmatrix\n", "could not follow"},
        {"ai arc of no finite sweep", VECFMT_AI, AI_LINE_10 + "0 0 10 1e308 -1e308 arc S\n", "Arcs"},
        {"ai arc of angles past telling apart", VECFMT_AI, AI_LINE_10 + "0 0 10 0 1e300 arc S\n", "Arcs"},
        {"ai procedures that call themselves", VECFMT_AI, AI_LINE_10 + "/a {a a} def\na\n", "procedures of its own"},
        {"ai clipping mask", VECFMT_AI, AI_LINE_10 + "0 0 m 10 0 l 10 10 l h W n\n", "Clipping masks"},
        {"ai placed document's word of the drawing defined as show", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: logo.eps\n/S {show} def\n0 0 moveto (Hi) S\nnewpath\n%%EndDocument\n",
         "Texts of the placed document \"logo.eps\""},
        {"ai linked placed document", VECFMT_AI, AI_LINE_10 + "%%IncludeDocument: logo.eps\n", "\"logo.eps\" is not in the file"},
        // Run by the interpreter.
        {"ai placed document's picture, run", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: photo.eps\n2 2 8 [1 0 0 1 0 0] {<00ff00ff>} image\n%%EndDocument\n",
         "Pictures of the placed document \"photo.eps\"", true},
        {"ai placed document stopped by an error, run", VECFMT_AI,
         AI_LINE_10 + "%%BeginDocument: logo.eps\n<< /ShadingType 2 >> shfill\n%%EndDocument\n",
         "\"logo.eps\" stopped at the word \"shfill\" (undefined)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Read(c.f, c.data, false, c.interpret);
        ASSERT_EQ(s.ok, 1) << "error " << s.error;
        ExpectBox(s.box, 0, 0, 10, 0);
        ASSERT_EQ(s.notes.size(), 1);
        EXPECT_TRUE(s.notes[0].contains(QLatin1String(c.said))) << s.notes[0].toStdString();
    }
}

// Filling closes every subpath of the path; stroking closes only what s or h closes.
TEST(VecImportTest, AiFillClosesThePath)
{
    const QByteArray two = "%!PS\n0 0 m 72 0 l 72 72 l 144 0 m 216 0 l 216 72 l\n";
    const BoxCase cases[] = {
        {"F fills", VECFMT_AI, "%!PS\n0 0 m 72 0 l 72 72 l F\n", false, 1, 0, 0, 1, 0, 0, 25.4, 25.4},
        {"B fills and strokes", VECFMT_AI, "%!PS\n0 0 m 72 0 l 72 72 l B\n", false, 1, 0, 0, 1, 0, 0, 25.4, 25.4},
        {"f closes both subpaths", VECFMT_AI, two + "f\n", false, 2, 0, 0, 2, 0, 0, 76.2, 25.4},
        {"F closes both subpaths", VECFMT_AI, two + "F\n", false, 2, 0, 0, 2, 0, 0, 76.2, 25.4},
        {"s closes the last", VECFMT_AI, two + "s\n", false, 2, 0, 0, 1, 0, 0, 76.2, 25.4},
        {"S leaves them open", VECFMT_AI, two + "S\n", false, 2, 0, 0, 0, 0, 0, 76.2, 25.4},
    };
    for (const BoxCase& c : cases)
        ExpectBoxCase(c);
}

// AI fill colours by the material's rule: white or nearly so cuts, every other colour marks,
// whichever way the colour is given (grey, CMYK, RGB, a custom colour at a tint given as grey:
// 0 the full colour).
TEST(VecImportTest, AiOnlyFillsNearlyWhiteCut)
{
    const struct
    {
        const char* colour;
        bool cuts;
    } cases[] = {
        {"1 g", true}, {"0.95 g", true}, {"0.9 g", false}, {"0 0 0 0 k", true}, {"0 0.35 1 0 k", false},
        {"0 0 1 0 k", false}, {"0 0 0 0.5 k", false}, {"0 0.35 1 0 (Orange) 0 x", false},
        {"0 0.35 1 0 (Orange) 1 x", true}, {"0 0.35 1 0 (Orange) 0.95 x", true}, {"1 1 1 Xa", true},
        {"0.53 0.81 0.92 Xa", false}, {"0.53 0.81 0.92 (Sky) 0 1 Xx", false}, {"0.53 0.81 0.92 (Sky) 1 1 Xx", true},
        {"0 0 0 0.5 (Grey) 0 0 Xx", false},
    };
    for (const auto& c : cases) {
        const QByteArray ai = "%!PS\n0 g\n0 0 72 72 re f\n" + QByteArray(c.colour) + "\n10 10 20 20 re f\n";
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, ai, VecReadOptions(), r), 1) << c.colour;
        ASSERT_EQ(r.m_paints.size(), 2u);
        EXPECT_FALSE(r.m_paints[0].fill.IsWhite());
        EXPECT_EQ(r.m_paints[1].fill.IsWhite(), c.cuts) << c.colour;
    }
}

// A gradient stop says its colour's kind by number (grey, CMYK, custom CMYK, RGB, custom RGB); a
// stop of any other number, however large or not whole, is left out and the import says so.
TEST(VecImportTest, AiGradientStopsOfNoKnownColourKindAreLeftOut)
{
    const struct
    {
        const char* kind;
        bool known;
    } cases[] = {{"0", true}, {"-3e9", false}, {"3e9", false}, {"5", false}, {"-1", false}, {"1.5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Black at the start, then a white stop of the kind given.
        const QByteArray ai = "%!PS\n%AI5_BeginGradient: (G)\n(G) 0 2 Bd\n[\n0 0 50 0 %_Bs\n1 " + QByteArray(c.kind)
                              + " 50 100 %_Bs\nBD\n%AI5_EndGradient\nBb\n2 (G) 0 0 0 72 1 0 0 1 0 0 Bg\n0 0 72 72 re f\n0 BB\n";
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, ai, VecReadOptions(), r), 1);
        ASSERT_EQ(r.m_paints.size(), 1u);
        // Without the white stop the gradient is black all over: a plain fill that marks.
        EXPECT_EQ(r.m_paints[0].bands >= 0, c.known);
        EXPECT_EQ(r.m_notes.size(), c.known ? 0 : 1) << r.m_notes.join('|').toStdString();
    }
}

// A whole file, its end mark read, is not incomplete: the procedures of its prolog are no
// drawing, a path left unpainted at its end paints nothing, and the end mark of a document
// placed in it (nested in turn) ends only that document.
TEST(VecImportTest, AiWholeFileWithItsEndMarkIsComplete)
{
    const QByteArray prolog = "%%BeginProlog\n%%BeginResource: procset shapes 1.0 0\n"
                              "/re { 4 2 roll m 1 index 0 rlineto 0 exch rlineto neg 0 rlineto h } bind def\n"
                              "/sq { 0 0 m 720 0 l 720 720 l F } bind def\n%%EndResource\n%%EndProlog\n";
    const QByteArray body = "%%BeginSetup\n%%EndSetup\n0 A\n0 O\n0 0.35 1 0 (Orange) 0 x\n"
                            "0 0 m\n72 0 L\n72 72 L\n0 72 L\n0 0 L\nf\n";
    const QByteArray trailer = "%%PageTrailer\ngsave annotatepage grestore showpage\n%%Trailer\n%%EOF\n";
    const auto placed = [](const QByteArray& inside) {
        return "%%BeginDocument: placed.eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n" + inside
               + "0 0 m 72 0 l 72 72 l 0 72 l f\n%%EOF\n%%EndDocument\n";
    };
    const struct
    {
        const char* name;
        QByteArray ai;
        int chains;
    } cases[] = {
        {"prolog, body, trailer", "%!PS-Adobe-3.0\n%%Creator: a drawing program 5.5\n%%EndComments\n" + prolog + body + trailer, 1},
        {"a path left unpainted before the end mark", "%!PS-Adobe-3.0\n" + body + "5 5 m 9 9 l\n" + trailer, 1},
        {"bytes after the end mark", "%!PS-Adobe-3.0\n" + body + trailer + "\x01\x02 1 1 m 300 300 l S", 1},
        {"a placed document before the drawing", "%!PS-Adobe-3.0\n" + placed("") + body + trailer, 2},
        {"a placed document placed in a placed one", "%!PS-Adobe-3.0\n" + placed(placed("")) + body + trailer, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Summary s = Read(VECFMT_AI, c.ai);
        ASSERT_EQ(s.ok, 1) << "error " << s.error;
        EXPECT_EQ(s.chains, c.chains);
        ExpectBox(s.box, 0, 0, 25.4, 25.4);
        EXPECT_TRUE(s.notes.isEmpty()) << s.notes.join('|').toStdString();
    }
}

// A matrix the file sets itself, before a placed document or after it, inside or outside the
// gsave around it, holds for the art after the document: a 10 mm line 25.4 mm to the right.
// The same whether the document was run by the interpreter or read by this reader.
TEST(VecImportTest, AiMatrixOfTheFileHoldsAfterAPlacedDocument)
{
    const QByteArray doc = "%%BeginDocument: square.eps\n%!PS-Adobe-3.0 EPSF-3.0\nnewpath 0 0 moveto 9 0 lineto 9 9 lineto "
                           "closepath fill\n%%EOF\n%%EndDocument\n";
    const QByteArray line = "0 0 m 28.3464567 0 l S\n";
    const struct
    {
        const char* name;
        QByteArray ai;
    } cases[] = {
        {"set before it, outside a gsave", "72 0 translate\n" + doc + line},
        {"set before it, inside its gsave", "gsave\n72 0 translate\n" + doc + line + "grestore\n"},
        {"set after it, inside its gsave", "gsave\n" + doc + "72 0 translate\n" + line + "grestore\n"},
        {"set after it, outside a gsave", doc + "72 0 translate\n" + line},
    };
    for (const auto& c : cases)
        for (const bool interpret : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (interpret ? ", run" : ", read"));
            VecReadOptions opt;
            opt.m_bRunPostScript = interpret;
            VecReadResult r;
            ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, "%!PS-Adobe-3.0\n" + c.ai + "%%EOF\n", opt, r), 1);
            ASSERT_GE(r.m_chains.size(), 2u);
            ExpectBox(r.m_chains.back()->GetBox(), 25.4, 0, 35.4, 0);
            EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('|').toStdString();
        }
}

// A PDF-based AI hands every paint to the builder: each path by its fill rule, colour and
// opacity, a stroke as drawn, a fade over the clip it fills, a text as its glyphs' outlines.
TEST(VecImportTest, PdfBasedAiHandsEveryPaintToTheBuilder)
{
    VecReadResult r;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, SmallPdfAi(), VecReadOptions(), r), 1) << r.m_nError;
    EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('|').toStdString();
    ASSERT_EQ(r.m_chains.size(), r.m_paints.size());
    int evenOdd = 0, translucent = 0, drawn = 0, fades = 0, glyphs = 0;
    for (size_t k = 0; k < r.m_chains.size(); ++k) {
        const VecPaint& p = r.m_paints[k];
        evenOdd += p.kind == VECPAINT_EVENODD;
        translucent += p.kind == VECPAINT_NONZERO && std::fabs(p.fill.a - 0.5) < 1e-6 && p.fill.b > 0.99;
        drawn += p.kind == VECPAINT_DRAWN;
        fades += p.bands >= 0;
        // The glyphs of "Hi" lie 150 pt up, 12 pt tall.
        glyphs += r.m_chains[k]->GetBox().y1 > 150 * 25.4 / 72 - 0.5;
    }
    EXPECT_EQ(evenOdd, 1);
    EXPECT_EQ(translucent, 1);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(fades, 1);
    EXPECT_GE(glyphs, 3);   // H, the i's stem and dot
    ExpectBox(r.m_chains[0]->GetBox(), 0, 0, 25.4, 25.4);
}

// An EPS the interpreter stops in keeps what it drew before, and the word it stopped at is named.
TEST(VecImportTest, EpsStoppedByAnErrorKeepsWhatItDrewAndNamesTheWord)
{
    const Summary s = Read(VECFMT_AI, "%!PS\nnewpath 0 0 moveto 72 0 lineto stroke\nfoo\n0 0 72 72 rectfill\n");
    ASSERT_EQ(s.ok, 1) << "error " << s.error;
    EXPECT_NEAR(s.box.x1, 0, 1e-3);
    EXPECT_NEAR(s.box.x2, 25.4, 1e-3);
    EXPECT_NEAR(s.box.y2, 0, 1e-3);
    EXPECT_EQ(s.notes.filter("stopped at the word \"foo\" (undefined)").size(), 1) << s.notes.join('|').toStdString();
}

// Words past the most a file may define are named, not dropped untold.
TEST(VecImportTest, AiWordsPastTheDefinedBoundAreNamed)
{
    QByteArray ai = "%!PS\n";
    for (int k = 0; k < 4200; ++k)
        ai += "/w" + QByteArray::number(k) + " {0 0 m 72 0 l 72 72 l f} def\n";
    const Summary s = Read(VECFMT_AI, ai + "w4100\n0 0 m 72 0 l S\n%%EOF\n");
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.notes.filter("4096").size(), 1) << s.notes.join('|').toStdString();
}

// Thousands of placed documents that each leave something out are named a few times, and the
// rest is still said, so that the message stays short; so is the most the interpreter runs.
TEST(VecImportTest, AiManyPlacedDocumentsLeavingThingsOutAreNamedAFewTimes)
{
    QByteArray ai = "%!PS\n0 0 72 72 re f\n";
    for (int k = 0; k < 20000; ++k)
        ai += "%%BeginDocument: p" + QByteArray::number(k) + ".eps\n(a) show\n%%EndDocument\n";
    const Summary s = Read(VECFMT_AI, ai + "%%EOF\n");
    ASSERT_EQ(s.ok, 1);
    EXPECT_LE(s.notes.size(), 40);
    EXPECT_EQ(s.notes.filter("Texts were left out").size(), 1) << s.notes.join('|').toStdString();
    // Past the first documents the interpreter ran, the rest were read by the reader's words: told.
    EXPECT_EQ(s.notes.filter("Only the first 8 placed documents were run").size(), 1) << s.notes.join('|').toStdString();
}

} // namespace

// The AI reader tells its progress and sees Cancel also where it adds no curves (sections of
// procedures that never end, placed documents that never end), and finds each section's and
// each document's end once.
TEST(VecImportTest, AiReaderReportsProgressAndSeesCancel)
{
    QByteArray prologs = "%!PS\n", placed = "%!PS-Adobe-3.0\n";
    for (int k = 0; k < 20000; ++k)
        prologs += "%%BeginProlog\n";
    for (int k = 0; k < 100000; ++k)
        placed += "%%BeginDocument: a.eps\n";
    const int interval = CVecBuilder::SetProgressInterval(0);
    for (const QByteArray& ai : {prologs, placed})
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(ai.mid(5, 20).toStdString() + (cancel ? ", cancelled" : ""));
            int calls = 0;
            VecReadOptions opt;
            opt.m_progress = [&](double) { return ++calls < 2 || !cancel; };
            VecReadResult r;
            CVecImport::ReadData(VECFMT_AI, ai + "0 0 72 72 re f\n%%EOF\n", opt, r);
            EXPECT_EQ(r.m_nError, cancel ? VECERR_CANCELLED : VECERR_OK);
            EXPECT_GE(calls, 2);
        }
    CVecBuilder::SetProgressInterval(interval);
}

namespace {

VecReadResult ReadAi(const QByteArray& data, const VecReadOptions& opt = VecReadOptions())
{
    VecReadResult r;
    CVecImport::ReadData(VECFMT_AI, data, opt, r);
    return r;
}

Box2d BoxOf(const VecReadResult& r)
{
    Box2d box;
    for (const auto& c : r.m_chains)
        box += c->GetBox();
    return box;
}

constexpr double PT = 25.4 / 72;

// An EPS whose prolog defines a procedure that paints a square of 72 points: only the
// interpreter draws it.
const QByteArray EPS_SQUARE = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n%%BeginProlog\n"
                              "/sq {0 0 moveto 72 0 lineto 72 72 lineto 0 72 lineto closepath fill} def\n%%EndProlog\n";

// Whatever letters its picture data holds, an EPS is run by the interpreter; a DOS header and the
// bytes before "%PDF" are passed, so the reader is picked on what the file holds.
TEST(VecImportTest, EveryPostScriptFileIsReadByTheReaderItsOneSniffPicks)
{
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"hexadecimal picture data", EPS_SQUARE + "sq\ngsave 72 72 scale 2 2 8 [2 0 0 2 0 0] {currentfile 2 string "
                                                  "readhexstring pop} image\nff00 f\nc 0 0\ngrestore\n%%EOF\n"},
        {"ASCII85 picture data", EPS_SQUARE + "sq\ngsave 72 72 scale 2 2 8 [2 0 0 2 0 0] currentfile /ASCII85Decode "
                                              "filter image\nf\n!!!!~>\ngrestore\n%%EOF\n"},
        {"an ASCII85 string", EPS_SQUARE + "sq\n<~!>\nf\n!!~> pop\n%%EOF\n"},
        {"a DOS EPS header", DosEps(EPS_SQUARE + "sq\n%%EOF\n")},
        {"a newline before %PDF", "\n" + OnePagePdf("/MediaBox[0 0 200 200]", "2 0 0 2 0 0 cm 0 0 36 36 re f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VecReadResult r = ReadAi(c.data);
        EXPECT_EQ(r.m_nError, VECERR_OK) << r.m_notes.join('|').toStdString();
        // The interpreter's page keeps points to a few ten-thousandths.
        ExpectBox(BoxOf(r), 0, 0, 25.4, 25.4, 1e-3);
        EXPECT_EQ(r.m_notes.filter("incomplete").size(), 0) << r.m_notes.join('|').toStdString();
    }
}

// An EPS of the AI body's words that paints also by a procedure of its own prolog: the
// interpreter cannot run it, and the word reader names what the procedure draws.
TEST(VecImportTest, APrologProcedureTheWordReaderPassesOverIsNamed)
{
    const VecReadResult r = ReadAi(EPS_SQUARE + "0 0 m 72 0 l 72 72 l f\nsq\n%%EOF\n");
    ASSERT_EQ(r.m_nError, VECERR_OK);
    EXPECT_EQ(r.m_notes.filter("procedures of its own").size(), 1) << r.m_notes.join('|').toStdString();
}

// The 4 byte length qCompress puts before a zlib stream, taken off.
QByteArray Zlib(const QByteArray& data)
{
    return qCompress(data).mid(4);
}

// The PDF with each offset of its cross-reference table moved by.
QByteArray XrefMoved(const QByteArray& pdf, int by)
{
    QByteArray d = pdf;
    for (qsizetype at = d.indexOf(" 00000 n \n"); at >= 0; at = d.indexOf(" 00000 n \n", at + 1))
        d.replace(at - 10, 10, QByteArray::number(d.mid(at - 10, 10).toLongLong() + by).rightJustified(10, '0'));
    return d;
}

// A PDF whose page is cut (a cut download, a cut compressed stream, a syntax error) gives what
// it holds up to the cut and says it is incomplete; a file whose art is all read says nothing,
// or that it was repaired where its cross-reference table was rebuilt.
TEST(VecImportTest, APdfSaysIncompleteOnlyWhereArtMayBeMissing)
{
    QByteArray lines;
    for (int k = 0; k < 100; ++k)
        lines += "0 " + QByteArray::number(k) + " m 100 " + QByteArray::number(k) + " l S\n";
    const QByteArray whole = OnePagePdf("/MediaBox[0 0 200 200]", lines);
    const QByteArray packed = Zlib(lines);
    const auto compressed = [](const QByteArray& data) {
        return PdfOf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>",
                      PdfStream("/Filter/FlateDecode", data)});
    };
    QByteArray shortLength = whole;
    const QByteArray length = "/Length " + QByteArray::number(lines.size());
    shortLength.replace(length, "/Length " + QByteArray::number(lines.size() - 6));
    const QString repaired = "repaired", incomplete = CVecBuilder::IncompleteText();
    const struct
    {
        const char* name;
        QByteArray data;
        size_t chains;
        QString note;   // the one note, empty for none
    } cases[] = {
        {"whole", whole, 100, {}},
        {"whole, compressed", compressed(packed), 100, {}},
        {"xref offsets 2 bytes on", XrefMoved(whole, 2), 100, repaired},
        {"xref offsets 2 bytes back", XrefMoved(whole, -2), 100, repaired},
        {"cut before its xref table", whole.left(whole.indexOf("xref")), 100, repaired},
        {"an unknown operator after the art", OnePagePdf("/MediaBox[0 0 200 200]", lines + "zz\n"), 100, {}},
        {"an unknown operator amid the art", OnePagePdf("/MediaBox[0 0 200 200]", "zz " + lines), 100, {}},
        {"a content /Length 6 bytes short", shortLength, 100, {}},
        {"a cut download", whole.left(whole.size() * 6 / 10), 61, incomplete},
        {"a cut compressed stream", compressed(packed.left(packed.size() / 2)), 0, incomplete},
        {"a syntax error amid the art", OnePagePdf("/MediaBox[0 0 200 200]", lines.left(lines.size() / 2) + "] "
                                                                                 + lines.mid(lines.size() / 2)), 0, incomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VecReadResult r = ReadAi(c.data);
        ASSERT_EQ(r.m_nError, VECERR_OK);
        if (c.chains > 0)
            EXPECT_EQ(r.m_chains.size(), c.chains);
        else
            EXPECT_GT(r.m_chains.size(), 0u);
        ASSERT_EQ(r.m_notes.size(), c.note.isEmpty() ? 0 : 1) << r.m_notes.join('|').toStdString();
        if (!c.note.isEmpty())
            EXPECT_TRUE(r.m_notes[0].contains(c.note)) << r.m_notes[0].toStdString();
    }
}

// A PDF damaged before its page paints anything is damaged, not empty.
TEST(VecImportTest, APdfDamagedBeforeItsFirstPaintIsDamaged)
{
    const QByteArray content = "0 0 m 100 100 l S\n0 10 m 100 10 l S\n";
    const QByteArray packed = Zlib(content);
    const QByteArray whole = OnePagePdf("/MediaBox[0 0 200 200]", content);
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"an unended string first", OnePagePdf("/MediaBox[0 0 200 200]", "(abc " + content)},
        {"a compressed stream garbled from its start",
         PdfOf({"<</Type/Catalog/Pages 2 0 R>>", "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R>>",
                PdfStream("/Filter/FlateDecode", packed.left(2) + QByteArray(12, '\xff') + packed.mid(14))})},
        {"cut inside its first line", whole.left(whole.indexOf("stream\n") + 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VecReadResult r = ReadAi(c.data);
        EXPECT_EQ(r.m_nError, VECERR_DAMAGED) << CVecImport::ErrorText(r).toStdString();
    }
    // Nothing painted in a whole file is still nothing to draw.
    EXPECT_EQ(ReadAi(OnePagePdf("/MediaBox[0 0 200 200]", "0 0 m 10 10 l n")).m_nError, VECERR_EMPTY);
}

// An AI file saved without PDF content shows a notice in text over the private data that holds
// its art: that is said. Its art in PDF content, or a PDF without that data, says nothing.
TEST(VecImportTest, AnAiFileWithoutPdfContentSaysItsArtIsInItsPrivateData)
{
    const QByteArray font = "/Resources<</Font<</F1 5 0 R>>>>";
    const QByteArray privateData = "/PieceInfo<</Illustrator<</Private<</AIPrivateData1 6 0 R>>>>>>";
    const QList<QByteArray> more = {"<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>", PdfStream("", "%AI data")};
    const QByteArray notice = "BT /F1 12 Tf 10 150 Td (Saved without PDF content) Tj ET";
    const struct
    {
        const char* name;
        QByteArray data;
        bool told;
    } cases[] = {
        {"a notice over private data", OnePagePdf("/MediaBox[0 0 200 200]" + font + privateData, notice, more), true},
        {"art over private data",
         OnePagePdf("/MediaBox[0 0 200 200]" + font + privateData, notice + " 0 0 50 50 re f", more), false},
        {"a text without private data", OnePagePdf("/MediaBox[0 0 200 200]" + font, notice, more), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VecReadResult r = ReadAi(c.data);
        ASSERT_EQ(r.m_nError, VECERR_OK);
        EXPECT_EQ(r.m_notes.filter("private data").size(), c.told ? 1 : 0) << r.m_notes.join('|').toStdString();
    }
}

// The budget and Cancel hold whatever the page does, and progress is told meanwhile: a page
// that paints nothing for long, or a large file repaired as it opens, is stopped within a second.
TEST(VecImportTest, APdfTakingLongStopsAtTheBudgetAndAtCancel)
{
    const struct
    {
        const char* name;
        QByteArray data;
    } files[] = {
        {"a page painting nothing for long", EndlessFormsPdf()},
        {"20 MB cut before its cross-reference table", ManyObjectsCutPdf(400000)},
    };
    for (const auto& f : files)
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (cancel ? ", Cancel" : ", budget"));
            VecReadOptions opt;
            int calls = 0;
            if (cancel)
                opt.m_progress = [&calls](double) { return ++calls < 2; };
            else
                opt.m_nTimeBudgetMs = 300;
            QElapsedTimer clock;
            clock.start();
            const VecReadResult r = ReadAi(f.data, opt);
            EXPECT_EQ(r.m_nError, cancel ? VECERR_CANCELLED : VECERR_BUDGET);
            EXPECT_LT(clock.elapsed(), (cancel ? 0 : opt.m_nTimeBudgetMs) + 1000);
            if (cancel)
                EXPECT_EQ(calls, 2);
        }
}

// Cancels the open of a large damaged PDF until one is left running, and exits the program
// then. While the library reads the file it stops at once at Cancel; past that it goes on, and
// is left: the moment is sought by halves between the start and the end of the whole read.
[[noreturn]] void LeaveAPdfOpeningAndExit()
{
    // Made before the reader's own, so torn down after them: a read still running then outlived
    // the exit.
    static const struct ExitCheck
    {
        ~ExitCheck()
        {
            if (CVecReaderPdf::ReadsLeftRunning() != 0)
                std::_Exit(3);
        }
    } check;
    const QByteArray pdf = ManyObjectsCutPdf(400000);
    QElapsedTimer clock;
    qint64 early = 0, late = 0;
    for (int pass = 0; pass < 2; ++pass) {
        clock.restart();
        ReadAi(pdf);
        late = clock.elapsed();
    }
    for (int attempt = 0; attempt < 12; ++attempt) {
        VecReadOptions opt;
        const qint64 at = (early + late) / 2;
        clock.restart();
        opt.m_progress = [&clock, at](double) { return clock.elapsed() < at; };
        const int error = ReadAi(pdf, opt).m_nError;
        if (error == VECERR_CANCELLED && CVecReaderPdf::ReadsLeftRunning() != 0)
            std::exit(0);
        (error == VECERR_CANCELLED ? early : late) = at;
    }
    std::fprintf(stderr, "no read was left: nothing to show\n");
    std::exit(0);
}

// A file still opening at Cancel is left to end in its own thread; the program's exit waits for
// that thread instead of tearing the program down around it.
TEST(VecImportDeathTest, TheProgramsExitWaitsForAPdfLeftOpening)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LeaveAPdfOpeningAndExit(), ::testing::ExitedWithCode(0), "");
}

// A page is read as it shows: turned by its /Rotate, cut at its crop box (art wholly outside it
// left out, all outside it named); of a PostScript program, as of a PDF, only the first page is read and the
// later ones that paint are named.
TEST(VecImportTest, APdfPageIsReadAsItShows)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "PostScript of two pages, each ending in showpage" : "PostScript of two pages");
        const VecReadResult r = ReadAi("%!PS\n0 0 72 72 rectfill showpage\n200 200 72 72 rectfill"
                                       + QByteArray(closing ? " showpage\n" : "\n"));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        ExpectBox(BoxOf(r), 0, 0, 25.4, 25.4, 1e-3);
        EXPECT_EQ(r.m_notes.filter("Only the first page").size(), 1) << r.m_notes.join('|').toStdString();
    }
    {
        SCOPED_TRACE("one page ending in showpage");
        const VecReadResult r = ReadAi("%!PS\n0 0 72 72 rectfill showpage\n");
        ASSERT_EQ(r.m_nError, VECERR_OK);
        EXPECT_TRUE(r.m_notes.isEmpty()) << r.m_notes.join('|').toStdString();
    }
    {
        SCOPED_TRACE("turned a quarter");
        const VecReadResult r = ReadAi(OnePagePdf("/MediaBox[0 0 200 100]/Rotate 90", "0 0 100 50 re f"));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        ExpectBox(BoxOf(r), 0, 100 * PT, 50 * PT, 200 * PT);
    }
    {
        SCOPED_TRACE("a crop box");
        const VecReadResult r = ReadAi(OnePagePdf("/MediaBox[0 0 200 200]/CropBox[0 0 100 100]",
                                                  "10 10 20 20 re f 150 150 20 20 re f 90 80 20 20 re f 0 50 m 150 50 l S"));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        // Wholly outside: left out; reaching past the box: cut at it.
        ASSERT_EQ(r.m_chains.size(), 3u);
        ExpectBox(r.m_chains[1]->GetBox(), 90 * PT, 80 * PT, 100 * PT, 100 * PT, 1e-4);
        ExpectBox(r.m_chains[2]->GetBox(), 0, 50 * PT, 100 * PT, 50 * PT, 1e-4);
        EXPECT_EQ(r.m_notes.filter("outside the page").size(), 1) << r.m_notes.join('|').toStdString();
    }
}

// A fill cut at the crop box whose inside part falls into pieces gives each piece its own
// outline: none runs along the box's edge across a gap, where the laser would mark it.
TEST(VecImportTest, AFillCutAtTheCropBoxStaysInItsPieces)
{
    struct Piece
    {
        double x1, y1, x2, y2;   // points
    };
    const struct
    {
        const char* name;
        QByteArray content;
        std::vector<Piece> pieces;
        double length;   // of all the outlines, in points: no more than the pieces' edges
    } cases[] = {
        {"two legs through the top", "20 80 m 20 150 l 80 150 l 80 80 l 60 80 l 60 120 l 40 120 l 40 80 l h f",
         {{20, 80, 40, 100}, {60, 80, 80, 100}}, 160},
        {"three teeth through the left", "-50 10 m 20 10 l 20 20 l -20 20 l -20 40 l 20 40 l 20 50 l -20 50 l -20 70 l "
                                         "20 70 l 20 80 l -50 80 l h f",
         {{0, 10, 20, 20}, {0, 40, 20, 50}, {0, 70, 20, 80}}, 180},
        {"a ring over the corner, its hole turned back", "50 50 m 150 50 l 150 150 l 50 150 l h "
                                                         "70 70 m 70 130 l 130 130 l 130 70 l h f",
         {{50, 50, 100, 100}}, 200},
        {"two legs by even-odd", "20 80 m 20 150 l 80 150 l 80 80 l 60 80 l 60 120 l 40 120 l 40 80 l h f*",
         {{20, 80, 40, 100}, {60, 80, 80, 100}}, 160},
        // Both squares turn the same way: by even-odd the hole is empty, and the box's edge beside
        // it bounds nothing.
        {"a frame over the corner by even-odd", "50 50 100 100 re 70 70 60 60 re f*", {{50, 50, 100, 100}}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VecReadResult r = ReadAi(OnePagePdf("/MediaBox[0 0 200 200]/CropBox[0 0 100 100]", c.content));
        ASSERT_EQ(r.m_nError, VECERR_OK);
        ASSERT_EQ(r.m_chains.size(), c.pieces.size());
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            const Piece& p = c.pieces[k];
            // The pieces in any order: each box is one of them.
            bool found = false;
            for (const auto& chain : r.m_chains) {
                const Box2d b = chain->GetBox();
                found = found || (std::abs(b.x1 - p.x1 * PT) < 1e-4 && std::abs(b.y1 - p.y1 * PT) < 1e-4
                                  && std::abs(b.x2 - p.x2 * PT) < 1e-4 && std::abs(b.y2 - p.y2 * PT) < 1e-4);
            }
            EXPECT_TRUE(found) << "piece " << k;
        }
        double length = 0;
        for (const auto& chain : r.m_chains) {
            EXPECT_TRUE(chain->IsClosed());
            length += chain->GetLength() / PT;
        }
        EXPECT_NEAR(length, c.length, 1e-3);
    }
}

// A file whose only paint is pictures is refused naming them, not as holding nothing.
TEST(VecImportTest, AFileOfPicturesOnlyNamesThem)
{
    const VecReadResult r =
        ReadAi(OnePagePdf("/MediaBox[0 0 200 200]", QByteArray("q 50 0 0 50 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \xff EI Q")));
    EXPECT_EQ(r.m_nError, VECERR_EMPTY);
    EXPECT_TRUE(CVecImport::ErrorText(r).contains("Pictures")) << CVecImport::ErrorText(r).toStdString();
}

} // namespace
