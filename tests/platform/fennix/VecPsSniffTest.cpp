// Which reader a file of the PostScript family goes to: the tokens of its text, what the sniff
// makes of them, and files of the common converters and printer drivers read whole.

#include "platform/fennix/vector/VecImport.h"
#include "platform/fennix/vector/VecPsLexer.h"
#include "platform/gometa/SectChain.h"
#include "tests/support/CraftedVectorFiles.h"
#include "tests/support/PostScriptPicture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

constexpr double POINT_MM = 25.4 / 72.0;   // one point in millimetres

std::vector<std::string> Tokens(std::string_view s)
{
    std::vector<std::string> out;
    for (VecPs::Token t = VecPs::NextToken(s, 0); t.kind != VecPs::TOKEN_NONE; t = VecPs::NextToken(s, t.end))
        out.emplace_back(t.text);
    return out;
}

const char* KindName(int kind)
{
    return kind == VECPS_AI ? "AI" : kind == VECPS_PROGRAM ? "program" : "PDF";
}

int KindOf(const QByteArray& data)
{
    return CVecImport::SniffPostScript(data).kind;
}

Box2d ArtBox(const VecReadResult& r)
{
    Box2d box;
    for (const auto& c : r.m_chains)
        box += c->GetBox();
    return box;
}

QString Notes(const VecReadResult& r)
{
    return r.m_notes.join(QLatin1Char('|'));
}

bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An 80 x 40 mm logo: a frame filled even-odd and a bar inside it, three outlines.
const QByteArray LOGO = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 227 114\n%%EndComments\n"
                        "0 0 moveto 226.7717 0 lineto 226.7717 113.3858 lineto 0 113.3858 lineto closepath\n"
                        "20 20 moveto 20 93.3858 lineto 206.7717 93.3858 lineto 206.7717 20 lineto closepath eofill\n"
                        "40 40 146.7717 33.3858 rectfill\nshowpage\n%%EOF\n";

// An EPS of the common shape: a prolog of procedures, then a body that runs them.
QByteArray Eps(const QByteArray& prolog, const QByteArray& body)
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n%%EndComments\n%%BeginProlog\n" + prolog
           + "%%EndProlog\n" + body + "\nshowpage\n%%EOF\n";
}

// The words of a PDF page as procedures, and a picture procedure near a filter's name before
// them with "~>" in a string after them; n is never defined.
const QByteArray PDF_WORDS = "/A85 /ASCII85Decode def\n/pic {{imagemask} {image} ifelse} bind def\n"
                             "/re {4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} def\n"
                             "/W {clip newpath} def\n/f /fill load def\n/eod (~>) def\n";

// A translucent group drawn as a picture through a procedure of the file's own between two
// squares, its data ASCII85 after it: 00 00 00 34, a lone U among them.
const QByteArray GROUP_PICTURE =
    Eps("/group_flush {} def\n/group_image {image group_flush} def\n",
        "0 0 36 36 rectfill\ngsave 36 0 translate 36 36 scale\n/group_file currentfile /ASCII85Decode filter def\n"
        "<< /ImageType 1 /Width 2 /Height 2 /BitsPerComponent 8 /Decode [0 1] /ImageMatrix [2 0 0 -2 0 2]\n"
        "/DataSource group_file >> group_image\n!!!!\nU\n~>\ngrestore\n36 36 36 36 rectfill");

// A raw picture of size bytes as an EPS beside a square: one row of bytes, data after image.
QByteArray RawPictureEps(unsigned seed, int size)
{
    std::mt19937 random(seed);
    QByteArray data(size, '\0');
    for (char& c : data)
        c = char(random() & 0xFF);
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n%%EndComments\n0 0 36 36 rectfill\ngsave 72 72 scale\n/row "
           + QByteArray::number(size) + " string def\n" + QByteArray::number(size) + " 1 8 [" + QByteArray::number(size)
           + " 0 0 1 0 0] {currentfile row readstring pop} image\n" + data + "\ngrestore\nshowpage\n%%EOF\n";
}

} // namespace

TEST(VecPsLexerTest, TokensEndWherePostScriptEndsThem)
{
    const struct
    {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"/a/b c", {"/a", "/b", "c"}},
        {"<ff 0a>f", {"<ff 0a>", "f"}},
        {"<~a U {f ~>x", {"<~a U {f ~>", "x"}},
        {"<</a 1>>", {"<<", "/a", "1", ">>"}},
        {"(a (b) \\) f)d", {"(a (b) \\) f)", "d"}},
        {"a%c f\nb", {"a", "%c f", "b"}},
        {"//x{y}[1]", {"//x", "{", "y", "}", "[", "1", "]"}},
        {"a)b>c", {"a", ")", "b", ">", "c"}},
        {"(open f", {"(open f"}},
        {"<~open f", {"<~open f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
    EXPECT_EQ(VecPs::ProcedureEnd("{a <~}~> (}) % }\n{b}} c", 0), 21u);
    EXPECT_EQ(VecPs::ProcedureEnd("{a {b}", 0), std::string_view::npos);
}

// The AI reader cuts the text as the sniff does: a string's brackets end no procedure, a string
// ends where its word begins.
TEST(VecPsLexerTest, TheAiReaderReadsTheTokensThePostScriptScannerReads)
{
    const struct
    {
        const char* name;
        QByteArray body;
        size_t chains;
    } cases[] = {
        {"a brace in an ASCII85 string", "/p {<~}~> pop 0 0 m 72 0 l 72 72 l f} def\np p\n", 2},
        {"a paint right after a string", "0 0 m 72 0 l 72 72 l <00>f\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VecReadResult r;
        VecReadOptions opt;
        opt.m_bRunPostScript = false;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, "%!PS\n%AI5_FileFormat 3\n" + c.body + "%%EOF\n", opt, r), 1)
            << r.m_nError;
        EXPECT_EQ(r.m_chains.size(), c.chains);
        EXPECT_TRUE(r.m_chains.front()->IsClosed());
        EXPECT_TRUE(r.m_notes.isEmpty()) << Notes(r).toStdString();
    }
}

// What the file is decides, never the words met in its data.
TEST(VecPsSniffTest, TheReaderFollowsWhatTheFileDefinesAndRuns)
{
    const struct
    {
        const char* name;
        QByteArray data;
        int kind;
    } cases[] = {
        {"the AI body's words undefined", "%!PS\n0 0 m 72 0 l 72 72 l f\n", VECPS_AI},
        {"AI marks", "%!PS\n%AI5_FileFormat 3\n/m /moveto load def 0 0 m 72 0 lineto 0 72 lineto fill\n", VECPS_AI},
        {"a procedure running undefined words", Eps("/p {0 0 m 9 9 l S} def\n", "p"), VECPS_AI},
        {"a program defining the words it runs", Eps(PDF_WORDS, "0 0 72 72 re W 0 0 36 36 re f"), VECPS_PROGRAM},
        {"words the prolog's procedures use but the page never runs",
         Eps(PDF_WORDS + "/shade {func n array astore} def\n", "0 0 72 72 re f"), VECPS_PROGRAM},
        {"those defined in a condition", Eps(PDF_WORDS + "true {/shade {func n array astore} def} if\n", "0 0 9 9 re f"),
         VECPS_PROGRAM},
        {"those defined after a comment", Eps(PDF_WORDS + "/shade % a shading\n{func n array astore} def\n", "0 0 9 9 re f"),
         VECPS_PROGRAM},
        {"a picture through a procedure, a lone U in its ASCII85 data", GROUP_PICTURE, VECPS_PROGRAM},
        {"hexadecimal picture data", Eps("", "2 1 8 [2 0 0 1 0 0] {currentfile 2 string readhexstring pop} image\nff0f\n"
                                             "0 0 9 9 rectfill"), VECPS_PROGRAM},
        {"an AI mark in a placed document", Eps("", "0 0 9 9 rectfill\n%%BeginDocument: a.ai\n%AI5_FileFormat 3\n"
                                                    "0 0 m 9 9 l S\n%%EndDocument"), VECPS_PROGRAM},
        {"a font's encrypted part",
         Eps("/F 10 dict begin currentfile eexec\nU f\n0000\ncleartomark\n", "0 0 9 9 rectfill"), VECPS_PROGRAM},
        {"the AI body after the data of a picture",
         "%!PS\n2 1 8 [2 0 0 1 0 0] {currentfile 2 string readhexstring pop} image\nff0f\n0 0 m 9 9 l S\n", VECPS_AI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(KindName(KindOf(c.data)), KindName(c.kind));
    }
}

// The picture is named, and the art on both sides of it drawn.
TEST(VecPsSniffTest, APictureThroughTheFilesOwnProcedureIsNamed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    VecReadResult r;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, GROUP_PICTURE, VecReadOptions(), r), 1) << r.m_nError;
    EXPECT_EQ(r.m_chains.size(), 2u);
    EXPECT_NEAR(ArtBox(r).Width(), 25.4, 1e-3);
    EXPECT_NEAR(ArtBox(r).Height(), 25.4, 1e-3);
    EXPECT_EQ(r.m_notes, QStringList{QStringLiteral("Pictures (raster images) were left out.")});
}

// Whatever bytes a raw picture holds, the program goes to Ghostscript, which draws it.
TEST(VecPsSniffTest, RawPictureDataNeverMakeAFileAi)
{
    for (const int size : {1024, 4096, 16384}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << size << " bytes, seed " << seed);
            EXPECT_STREQ(KindName(KindOf(RawPictureEps(seed, size))), "program");
        }
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    VecReadResult r;
    ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, RawPictureEps(3, 16384), VecReadOptions(), r), 1)
        << r.m_nError << ' ' << Notes(r).toStdString();
    EXPECT_EQ(r.m_chains.size(), 1u);
    EXPECT_EQ(r.m_notes.filter(QStringLiteral("Pictures")).size(), 1) << Notes(r).toStdString();
}

// A driver's job: ^D or a job header before "%!" is passed over, whatever the file is named; an
// AI saved as PDF reaches the PDF reader by its content.
TEST(VecPsSniffTest, FilesOfTheFamilyAreReadWhateverTheirName)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        GTEST_SKIP() << "no Ghostscript";
    const QByteArray square = "%!PS-Adobe-3.0\n0 0 moveto 72 0 lineto 72 36 lineto 0 36 lineto closepath fill\nshowpage\n";
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"job.ps", "\x04" + square + "\x04"},
        {"job.prn", "\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n" + square + "\x1B%-12345X@PJL EOJ\r\n"},
        {"job.eps", "\x04" + square},
        {"logo.ai", "mail header\r\n" + OnePagePdf("/MediaBox[0 0 72 36]", "0 0 72 36 re f")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteFile(path, c.data));
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadFile(path, VecReadOptions(), r), 1) << r.m_nError;
        EXPECT_NEAR(ArtBox(r).Width(), 25.4, 1e-3);
        EXPECT_NEAR(ArtBox(r).Height(), 12.7, 1e-3);
    }
}

// The converters' PostScript of a logo, made here from a PDF of it: each file, and each placed in
// an AI at a tenth, gives the logo's three outlines at its size.
TEST(VecPsSniffTest, TheCommonConvertersPostScriptIsDrawnAsTheLogo)
{
    for (const char* tool : {"gs", "pdf2ps", "eps2eps", "pdftops"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "no " << tool;
    QTemporaryDir dir;
    const QString eps = dir.filePath(QStringLiteral("logo.eps")), pdf = dir.filePath(QStringLiteral("logo.pdf"));
    ASSERT_TRUE(WriteFile(eps, LOGO));
    ASSERT_TRUE(RunGs({QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dEPSCrop"), QStringLiteral("-sOutputFile=") + pdf, eps}));
    const auto out = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const struct
    {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"pdf2ps.ps", [&] { return RunTool(QStringLiteral("pdf2ps"), {pdf, out("pdf2ps.ps")}); }},
        {"eps2eps.eps", [&] { return RunTool(QStringLiteral("eps2eps"), {eps, out("eps2eps.eps")}); }},
        {"eps2write.eps",
         [&] { return RunGs({QStringLiteral("-sDEVICE=eps2write"), QStringLiteral("-sOutputFile=") + out("eps2write.eps"), eps}); }},
        {"ps2write.ps",
         [&] { return RunGs({QStringLiteral("-sDEVICE=ps2write"), QStringLiteral("-sOutputFile=") + out("ps2write.ps"), pdf}); }},
        {"pdftops.ps", [&] { return RunTool(QStringLiteral("pdftops"), {pdf, out("pdftops.ps")}); }},
        {"pdftops.eps", [&] { return RunTool(QStringLiteral("pdftops"), {QStringLiteral("-eps"), pdf, out("pdftops.eps")}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const QByteArray ps = ReadBytes(out(c.name));
        EXPECT_STREQ(KindName(KindOf(ps)), "program");
        VecReadResult r;
        ASSERT_EQ(CVecImport::ReadFile(out(c.name), VecReadOptions(), r), 1) << r.m_nError;
        EXPECT_EQ(r.m_chains.size(), 3u) << Notes(r).toStdString();
        EXPECT_NEAR(ArtBox(r).Width(), 80.0, 0.02);
        EXPECT_NEAR(ArtBox(r).Height(), 40.0, 0.02);
        EXPECT_TRUE(r.m_notes.isEmpty()) << Notes(r).toStdString();

        const QByteArray ai = "%!PS-Adobe-3.0\n%AI5_FileFormat 3\n%%EndComments\n0 0 m 72 0 l 72 72 l f\n"
                              "gsave [0.1 0 0 0.1 100 0] concat\n%%BeginDocument: logo\n" + ps
                              + "\n%%EndDocument\ngrestore\n%%EOF\n";
        VecReadResult placed;
        ASSERT_EQ(CVecImport::ReadData(VECFMT_AI, ai, VecReadOptions(), placed), 1) << placed.m_nError;
        EXPECT_EQ(placed.m_chains.size(), 4u) << Notes(placed).toStdString();
        EXPECT_NEAR(ArtBox(placed).Width(), 100 * POINT_MM + 8.0, 0.02);
        EXPECT_NEAR(ArtBox(placed).Height(), 72 * POINT_MM, 0.02);
    }
}
