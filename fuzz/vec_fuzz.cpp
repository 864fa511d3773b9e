// Fuzz entry for the vector-file readers (CVecImport::ReadData), then auto connect and optimize
// on what a reader gave.
//
// Built with -fsanitize=fuzzer and VEC_FUZZ_FORMAT set to a VecFormat this is the libFuzzer
// target of that reader (vec_fuzz_dxf, vec_fuzz_svg, ...). Built with VEC_FUZZ_SMOKE it is a
// plain program (vec_fuzz_smoke) that feeds every reader a fixed corpus: its hand-written seeds,
// every cut of them, single-bit flips, mutations and random bytes from a fixed seed, and whole
// files that once hung a target (a long chain for optimize). A crash,
// a hang or a runaway allocation is the failure; result codes are not checked here.
// "vec_fuzz_smoke --write-seeds DIR" writes the seeds as start corpora (one folder per reader).

#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/SectChain.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>

namespace {

#ifdef VEC_FUZZ_FORMAT
VecFormat g_format = VecFormat(VEC_FUZZ_FORMAT);
#else
VecFormat g_format = VECFMT_DXF;
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    VecReadResult result;
    VecReadOptions opt;
    opt.m_bDxfUnitInch = (size & 1) != 0;
    // Our own readers only: no interpreter process for each input.
    opt.m_bRunPostScript = false;
    if (CVecImport::ReadData(g_format, bytes, opt, result)) {
        CEntVectorFile::MakeContent(result.m_chains, VF_AUTOCONNECT | VF_OPTIMIZE, 0.001);
    }
    return 0;
}

#ifdef VEC_FUZZ_SMOKE

#include <QDir>
#include <QFile>

#include "fuzz/SmokeWatchdog.h"
#include "tests/support/CraftedVectorFiles.h"

#include <random>

namespace {

struct Seed
{
    VecFormat format;
    const char* dir;
    QByteArray data;
};

QByteArray DstSeed()
{
    QByteArray d = "LA:seed            \rST:      5\rCO:  1\r+X:   20\r-X:    0\r+Y:   13\r-Y:    0\r"
                   "AX:+   20\rAY:+   13\rMX:+    0\rMY:+    0\rPD:******\r\x1a";
    d.append(QByteArray(512 - d.size(), ' '));
    d += QByteArray("\x05\x00\x03\xA0\x00\x03\x05\x00\x83\x00\x00\xC3\x0A\x21\x03\x00\x00\xF3", 18);
    return d;
}

std::vector<Seed> Seeds()
{
    return {
        {VECFMT_DXF, "dxf",
         "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n"
         "0\nCIRCLE\n10\n1\n20\n1\n40\n1\n0\nINSERT\n2\nC\n0\nENDBLK\n0\nBLOCK\n2\nC\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n42\n0.5\n10\n4\n20\n0\n"
         "10\n4\n20\n3\n0\nARC\n10\n0\n20\n0\n40\n2\n50\n0\n51\n90\n0\nELLIPSE\n10\n0\n20\n0\n11\n3\n21\n0\n40\n0.5\n41\n0\n42\n3\n"
         "0\nSPLINE\n71\n3\n40\n0\n40\n0\n40\n0\n40\n0\n40\n0.5\n40\n1\n40\n1\n40\n1\n40\n1\n41\n1\n41\n2\n41\n1\n41\n1\n41\n1\n"
         "10\n0\n20\n0\n10\n1\n20\n2\n10\n2\n20\n2\n10\n3\n20\n0\n10\n4\n20\n1\n"
         "0\nPOLYLINE\n70\n0\n0\nVERTEX\n10\n0\n20\n0\n42\n1\n0\nVERTEX\n10\n1\n20\n1\n0\nSEQEND\n"
         "0\nINSERT\n2\nB\n10\n5\n20\n5\n41\n2\n42\n-1\n50\n30\n70\n2\n71\n2\n44\n3\n45\n3\n0\nPOINT\n10\n1\n20\n1\n0\nENDSEC\n0\nEOF\n"},
        {VECFMT_SVG, "svg",
         "<svg width='100mm' height='50mm' viewBox='0 0 200 100'><g transform='translate(5 5) rotate(30 1 1) skewX(10)'>"
         "<path d='M0 0L10 0H20V10h-5v5c1 1 2 2 3 3s1 1 2 0Q5 5 6 6t1 1A5 3 20 1 0 30 30a2 2 0 0 1 3 3zm1 1l2 2z'/>"
         "<rect x='1' y='1' width='5' height='4' rx='1'/><circle cx='3' cy='3' r='2'/><ellipse cx='1' cy='1' rx='2' ry='1'/>"
         "<line x1='0' y1='0' x2='3' y2='3'/><polyline points='0,0 1,1 2,0'/><polygon points='0 0 1 1 2 0'/></g>"
         "<defs><circle r='1'/></defs></svg>"},
        {VECFMT_HPGL, "hpgl", "IN;SP1;PU0,0;PD400,0,400,400;PR;PD-400,0;PA;CI40;AA0,0,90;AR10,10,-45;LBtext\x03PU;"},
        {VECFMT_HPGL, "hpgl-pcl",
         "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\n\x1b" "E\x1b*c100x50Y\x1b*b3W\x1b%B\x1b%1BBP1,\"a;b\",5,1;IN;PS8000;"
         "IP0,0,4000,4000;SC0,100,0,100,1,0,0;PU10,10;PD20,20;CI5;SC0,40,0,40,2;PD1,1;\x1b%0A\x1b" "E\x1b%-12345X"},
        {VECFMT_GCODE, "gcode",
         "G21 G90\nG0 X0 Y0\nG1 X10 Y0 F100\nG2 X20 Y0 I5 J0\nG3 X10 Y0 R-5\nG91\nG1 X1 Y1\n(comment)\nG20 G1 X1 ; end\n"},
        {VECFMT_GCODE, "gcode-parameters",
         "G20 G90\n#1003 = 0.0139 ( scale )\n#1=2 #2=#1\nG00 X[#1003*294.52] Y-[#2/[#7+4]]\nG01 Z#1002 F#1001\n"
         "G01 X##1 Y#[#1+1] F[1/0]\n#3=SIN[1]\n"},
        {VECFMT_GERBER, "gerber",
         "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\n%ADD11R,1X2*%\n%ADD12O,3X1*%\nD10*\nX0Y0D02*\nX100000Y0D01*\n"
         "G03X100000Y100000I0J50000D01*\nD11*X5000Y5000D03*\nD12*X0Y0D03*\nG36*X0Y0D02*X10000Y0D01*X10000Y10000D01*G37*\n"
         "%AMM*$3=($1+$2)x2/4*1,1,$3,0,0*20,1,0.5,0,0,4,3,30*21,0,1,2,0,0,0*4,1,3,0,0,1,0,1,1,0,0,0*5,1,6,0,0,2,0*"
         "6,0,0,5,0.5,0.5,3,0.1,6,0*7,0,0,4,2,0.5,45*%\n%ADD13M,1X2*%\nD13*X0Y0D03*\n%SRX2Y2I5J5*%G74*G02X1Y1I1J1D01*Y2*%SR*%\n"
         "G71*%FSTAX24Y24*%X5Y5D03*\nM02*\n"},
        {VECFMT_DST, "dst", DstSeed()},
        {VECFMT_AI, "ai", "%!PS\n%%x\n0 0 m\n72 0 l\n72 72 72 72 0 72 c\n0 36 0 0 v\n1 1 2 2 y\nh\nf\n0 0 10 10 re\nS\n(s) pop\n1 1 m 2 2 l n\n"},
        {VECFMT_AI, "ai-placed",
         "%!PS\n0 0 72 72 re f\ngsave\n[0.4 0 0 0.4 100 0] concat\n%%BeginDocument: a.eps\n%%BeginProlog\n/mt /moveto load def\n"
         "/lt {lineto} bind def\n/sq {0 0 mt 9 0 lt fill} def\n%%EndProlog\n0 0 0 1 k 0 0 mt 9 0 lt 9 9 lt h f\n"
         "1 setgray newpath 5 5 moveto 2 0 rlineto 0 2 rlineto closepath eofill 2 2 translate 2 1 scale 30 rotate\n"
         "5 5 3 0 270 arc 5 5 2 90 0 arcn stroke 0 0 4 4 rectfill sq (t) show\n%%EOF\n%%EndDocument\ngrestore\n"
         "%%IncludeDocument: b.eps\n%%EOF\n"},
        {VECFMT_AI, "ai-procedures",
         "%!PS\n%%BeginProlog\n/BeginEPSF {/sv save def userdict begin} bind def\n/EndEPSF {end sv restore} bind def\n"
         "%%EndProlog\nq 0 0 m 9 0 l 9 9 l W n\nBeginEPSF 10 0 translate\n%%BeginDocument: c.eps\n/cm {6 array astore concat} def\n"
         "/re {4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} def\n/u 2 def\n"
         "q 0.5 0 0 0.5 0 0 cm 0 0 u dup 3 mul re f Q 1 2 3 4 5 3 copy 2 index pop pop 0.1 1 1 sethsbcolor\n"
         "/DeviceCMYK setcolorspace 0 0 0 1 setcolor [/Indexed /DeviceRGB 1 <00ff>] setcolorspace 0 setcolor\n"
         "matrix currentmatrix 2 1 scale 0 0 5 1e308 -1e308 arc setmatrix true {grestore} if mtx setmatrix fill\n"
         "%%EndDocument\nEndEPSF Q 0 0 m 5 5 l S\n%%EOF\n"},
        // A PDF-based AI, fed to the PDF library from memory.
        {VECFMT_PDF, "ai-pdf", SmallPdfAi()},
        // An EPS behind a DOS header, picture data after its image operator; a turned, cropped page
        // after bytes before "%PDF".
        {VECFMT_AI, "eps-dos",
         DosEps("%!PS-Adobe-3.0 EPSF-3.0\n%%BeginData: 1 Hex Lines\n0 0 72 72 rectfill 2 2 8 [2 0 0 2 0 0] "
                "{currentfile 2 string readhexstring pop} image\nff00 f\nc 0 0\n%%EndData\n<~!>\nf\n!!~> pop\n%%EOF\n")},
        // A program whose words are its own, its pictures' data read from the file itself.
        {VECFMT_AI, "eps-data",
         "\x04%!PS-Adobe-3.0 EPSF-3.0\n%%BeginProlog\n/re {4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 "
         "rlineto closepath} def\n/pic {image} def\n%%EndProlog\n0 0 9 9 re fill\n/src currentfile /ASCII85Decode "
         "filter def\n<< /ImageType 1 /Width 1 /Height 1 /BitsPerComponent 8 /Decode [0 1] /ImageMatrix [1 0 0 1 0 0] "
         "/DataSource src >> pic\nU f~>\n1 1 8 [1 0 0 1 0 0] {currentfile 1 string readstring pop} image\nf\n%%EOF\n"},
        {VECFMT_PDF, "pdf-turned",
         "\n\n" + OnePagePdf("/MediaBox[0 0 200 100]/CropBox[0 0 150 100]/Rotate 90", "0 0 100 50 re f 160 0 5 5 re f")},
        {VECFMT_SVG, "svg-colours",
         "<svg width='10mm' height='10mm' viewBox='0 0 10 10'><rect width='5' height='5' fill='hsl(120deg, 50%, 25%)'/>"
         "<rect width='2' height='2' fill='HSLA(0.25turn 10% 90% / 50%)' stroke='rgb(10%, 20, 3e1)'/>"
         "<rect width='1' height='1' fill='#abcd' color='papayawhip' stroke='currentColor'/><rect width='3' height='1' fill='blurple'/></svg>"},
        {VECFMT_QPC, "qpc", "# points\n0 0\n1.5 2\n-3 4e1\n"},
    };
}

// Whole files that once hung a target, run as they are (no cuts or mutations of them).
struct Input
{
    VecFormat format;
    const char* file;   // as --write-seeds writes it
    QByteArray data;
};

// One chain of 80,000 half turns, alternately clockwise and counter-clockwise.
QByteArray ManyTurns()
{
    QByteArray d = "G21 G90\nG0 X0 Y0\n";
    for (int k = 1; k <= 80'000; ++k)
        d += (k % 2 ? "G2 X" : "G3 X") + QByteArray::number(k) + " Y0 I0.5 J0\n";
    return d;
}

// A moire of 510 rings without width (510 inches across), flashed: its rings were once united
// one by one for minutes.
const QByteArray MOIRE_RINGS = "G04 Target pad from a panel drawing*\n%FSLAX24Y24*%\n%MOIN*%\n"
                               "%AMMO*6,0,0,510.,0,0,510.5,0.5,3,0.1*%\n%ADD10MO*%\n%ADD11MO*%\nG54D10*\n"
                               "X0Y0D03*\nX20000Y0D03*\nG54D11*\nX0Y20000D03*\nX20000Y20000D03*\nM02*\n";

std::vector<Input> Inputs()
{
    return {{VECFMT_GCODE, "gcode/gcode_many_turns.nc", ManyTurns()},
            {VECFMT_GERBER, "gerber/gerber_moire_rings.gbr", MOIRE_RINGS},
            {VECFMT_SVG, "svg/svg_fine_reflected.svg", FineReflectedSvg()},
            {VECFMT_SVG, "svg/svg_skewed_rings.svg", SkewedRingsSvg()}};
}

constexpr unsigned kHangSeconds = 20;
void Run(const QByteArray& b, long& count)
{
    smoke::Run(b, count, kHangSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Seed> seeds = Seeds();
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        const QDir out(QString::fromLocal8Bit(argv[2]));
        for (const Seed& s : seeds) {
            out.mkpath(QString::fromLatin1(s.dir));
            QFile f(out.filePath(QString::fromLatin1(s.dir) + QStringLiteral("/seed")));
            if (!f.open(QIODevice::WriteOnly) || f.write(s.data) != s.data.size())
                return 1;
        }
        for (const Input& in : Inputs()) {
            QFile f(out.filePath(QString::fromLatin1(in.file)));
            if (!f.open(QIODevice::WriteOnly) || f.write(in.data) != in.data.size())
                return 1;
        }
        return 0;
    }
    smoke::Arm("vec_fuzz");
    long count = 0;
    std::mt19937 rng(20261212);
    const auto mutate = [&](QByteArray b, int changes) {
        static const char tokens[][8] = {"0\n", "\n", "-", "e9", "1e308", "999999", "(", "<g>", "*", "%", ";", "nan"};
        for (int k = 0; k < changes && !b.isEmpty(); ++k) {
            const qsizetype at = qsizetype(rng() % quint32(b.size()));
            switch (rng() % 5) {
            case 0: b[at] = char(rng()); break;
            case 1: b.insert(at, tokens[rng() % std::size(tokens)]); break;
            case 2: b.remove(at, qsizetype(rng() % 16)); break;
            case 3: b.insert(at, b.mid(qsizetype(rng() % quint32(b.size())), qsizetype(rng() % 64))); break;
            default: b.insert(at, QByteArray(int(rng() % 16), char(rng()))); break;
            }
        }
        return b;
    };
    for (const Input& in : Inputs()) {
        g_format = in.format;
        Run(in.data, count);
    }
    int phasesLeft = int(seeds.size());
    for (const Seed& s : seeds) {
        smoke::BeginPhase(phasesLeft--);
        g_format = s.format;
        const QByteArray& seed = s.data;
        for (qsizetype n = 0; n <= seed.size(); ++n)
            Run(seed.left(n), count);
        const qsizetype bits = seed.size() * 8;
        const qsizetype step = std::max<qsizetype>(1, bits / 3000);
        for (qsizetype bit = 0; bit < bits; bit += step) {
            QByteArray b = seed;
            b[bit / 8] = char(b[bit / 8] ^ (1 << (bit % 8)));
            Run(b, count);
        }
        for (int i = 0; i < 6000; ++i)
            Run(mutate(seed, 1 + int(rng() % 8)), count);
        for (int i = 0; i < 200; ++i) {
            QByteArray b(qsizetype(rng() % 1024), '\0');
            for (char& ch : b)
                ch = char(rng());
            Run(b, count);
        }
    }
    return smoke::Finish("vec_fuzz", count);
}

#endif
