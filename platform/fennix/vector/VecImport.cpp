#include "platform/fennix/vector/VecImport.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecLeftOut.h"
#include "platform/fennix/vector/VecPostScript.h"
#include "platform/fennix/vector/VecPsLexer.h"
#include "platform/fennix/vector/VecReaderAi.h"
#include "platform/fennix/vector/VecReaderDst.h"
#include "platform/fennix/vector/VecReaderDxf.h"
#include "platform/fennix/vector/VecReaderGcode.h"
#include "platform/fennix/vector/VecReaderGerber.h"
#include "platform/fennix/vector/VecReaderHpgl.h"
#include "platform/fennix/vector/VecReaderPdf.h"
#include "platform/fennix/vector/VecReaderQpc.h"
#include "platform/fennix/vector/VecReaderSvg.h"
#include "platform/gometa/SectChain.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <string_view>

using namespace VecPs;

namespace {

constexpr double MM_PER_POINT = 25.4 / 72.0;
// The DOS EPS binary header: its mark, and its size before the sections it points at.
constexpr unsigned char DOS_EPS_MARK[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr qsizetype DOS_EPS_HEADER = 30;
// Where "%PDF-" may begin, at most, past bytes a mail or a download put before it.
constexpr qsizetype PDF_HEADER_WITHIN = 1024;
// Before an image operator, how far back the filter of its data is looked for.
constexpr size_t IMAGE_FILTERS_WITHIN = 4096;

struct ExtRow
{
    const char* ext;
    VecFormat format;
    bool shared;   // the extension also names another format: the content decides
};

const ExtRow EXTENSIONS[] = {
    {"ai", VECFMT_AI, false},      {"eps", VECFMT_AI, false},     {"plt", VECFMT_HPGL, false},
    {"hpgl", VECFMT_HPGL, false},  {"hgl", VECFMT_HPGL, false},   {"dxf", VECFMT_DXF, false},
    {"svg", VECFMT_SVG, false},    {"nc", VECFMT_GCODE, true},    {"g", VECFMT_GCODE, true},
    {"gcode", VECFMT_GCODE, false}, {"ngc", VECFMT_GCODE, false}, {"gbr", VECFMT_GERBER, true},
    {"bot", VECFMT_GERBER, true},  {"dst", VECFMT_DST, false},    {"qpc", VECFMT_QPC, false},
};

bool LooksLikeGerber(const QByteArray& head)
{
    return head.contains("%FS") || head.contains("%MO") || head.contains("%ADD")
           || (head.contains("D02*") || head.contains("D01*") || head.contains("D03*"));
}

bool LooksLikeGcode(const QByteArray& head)
{
    for (const char* w : {"G0", "G1", "G2", "G3", "G20", "G21", "G90", "G91"})
        if (head.contains(w) && !head.contains('*'))
            return true;
    return false;
}

// The drawing's own words, which PostScript does not define: a text that uses one without
// defining it is AI, not a PostScript program.
bool IsAiOnlyWord(std::string_view w)
{
    static const WordSet WORDS = WordsOf(
        "m l L c C v V y Y h H re n N f F f* F* b B b* B* s S g G k K x X Xa XA Xx XX u U *u *U q Q A O R w j J M d D i W "
        "Xy XR Xw XW Np Ln LB Lb Lg LG XT To TO Tp TP Tx TX Bd Bs BD Bg BB Bb Bm Bc Bh");
    return WORDS.count(w) != 0;
}

// Words of PostScript that paint.
bool IsPsPaintWord(std::string_view w)
{
    static const WordSet WORDS = WordsOf(
        "fill eofill stroke rectfill rectstroke ufill ueofill ustroke show ashow widthshow awidthshow kshow xshow yshow "
        "xyshow glyphshow cshow image imagemask colorimage shfill execform");
    return WORDS.count(w) != 0;
}

bool IsImageWord(std::string_view w)
{
    return w == "image" || w == "colorimage" || w == "imagemask";
}

// The comment at i begins a section of data (%%BeginData, %%BeginBinary): the mark that ends it.
std::string_view DataSectionEnd(std::string_view s, size_t i)
{
    if (s.substr(i, 11) == "%%BeginData")
        return "%%EndData";
    if (s.substr(i, 13) == "%%BeginBinary")
        return "%%EndBinary";
    return {};
}

// The end of the picture data that may follow an image operator ending at i: ASCII85 to its
// "~>" when a filter decoding it was named shortly before (at ascii85), else a run of
// hexadecimal digits; i when none follows.
size_t PictureDataEnd(std::string_view s, size_t i, size_t ascii85)
{
    if (ascii85 != std::string_view::npos && i - ascii85 <= IMAGE_FILTERS_WITHIN) {
        const size_t e = s.find("~>", i);
        return e == std::string_view::npos ? s.size() : e + 2;
    }
    size_t e = i;
    while (e < s.size() && (IsSpace(s[e]) || std::isxdigit(static_cast<unsigned char>(s[e]))))
        ++e;
    return e;
}

// A PostScript program (an EPS, a placed document) rather than AI: it paints by PostScript's
// words and uses none of the drawing's own that it does not define itself, and it has no AI
// marks. Documents placed in it are passed over; strings, comments and data are no words.
bool IsPostScriptProgram(std::string_view s)
{
    WordSet used, defined;
    bool paints = false;
    size_t ascii85 = std::string_view::npos;   // where that filter was named last
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (IsSpace(c) || c == '{' || c == '}' || c == '[' || c == ']') {
            ++i;
        } else if (c == '%') {
            if (AtLineStart(s, i) && (s.substr(i, 3) == "%AI" || s.substr(i, 4) == "%%AI"))
                return false;
            if (AtLineStart(s, i) && s.substr(i, 15) == "%%BeginDocument") {
                const size_t end = DocumentEnd(s, LineEnd(s, i));
                if (end == std::string_view::npos)
                    break;
                i = end;
            }
            if (const std::string_view end = DataSectionEnd(s, i); !end.empty()) {
                // Data read by the operator before its end mark: a picture's, as a rule.
                paints = true;
                i = std::min(s.find(end, i), s.size());
            }
            i = LineEnd(s, i);
        } else if (c == '(') {
            i = StringEnd(s, i) + 1;
        } else if (c == '<' && s.substr(i, 2) == "<~") {
            const size_t e = s.find("~>", i);
            i = e == std::string_view::npos ? s.size() : e + 2;
        } else if (c == '<' && s.substr(i, 2) != "<<") {
            const size_t e = s.find('>', i);
            i = e == std::string_view::npos ? s.size() : e + 1;
        } else {
            size_t e = i + 1;
            while (e < s.size() && !IsSpace(s[e]) && s[e] != '%' && s[e] != '(' && !IsDelimiter(s[e]) && s[e] != '/')
                ++e;
            const std::string_view word = s.substr(i, e - i);
            const bool literal = word.size() > 1 && word.front() == '/';
            const std::string_view name = literal ? word.substr(1) : word;
            paints = paints || IsPsPaintWord(name);
            if (IsAiOnlyWord(name))
                (literal ? defined : used).insert(name);
            if (name == "ASCII85Decode")
                ascii85 = i;
            i = e;
            if (!literal && IsImageWord(name))
                i = PictureDataEnd(s, i, ascii85);
        }
    }
    for (const std::string_view w : used)
        if (defined.count(w) == 0)
            return false;
    return paints;
}

// The PDF's first page drawn through toPage (its points to the drawing's), what it left out told.
int DrawPdf(const QByteArray& pdf, const CMatrix2d& toPage, CVecBuilder& b, CVecLeftOut& told, const QString& doc,
            int& error)
{
    CMatrix2d unit;
    unit.Scale(0.0, 0.0, MM_PER_POINT, MM_PER_POINT);
    b.SetMatrix(unit);
    unsigned left = 0;
    int failure = VECERR_OK;
    const int ok = CVecReaderPdf::Read(pdf, b, toPage, left, failure);
    told.TellAll(left, doc);
    if (!ok && !b.IsFailed())
        error = failure;
    return ok;
}

int Failed(CVecBuilder& b, int& error)
{
    error = VECERR_DAMAGED;
    return b.Fail();
}

// The reader the sniff picks for a file of the PostScript family.
int ReadPostScript(const QByteArray& data, bool interpret, CVecBuilder& b, int& error)
{
    const VecPsSniff sniff = CVecImport::SniffPostScript(data);
    if (sniff.damaged) {
        error = VECERR_DAMAGED;
        return 0;
    }
    const QByteArray body = sniff.from == 0 && sniff.size == data.size() ? data : data.mid(sniff.from, sniff.size);
    CVecLeftOut told(b);
    if (sniff.kind == VECPS_PDF) {
        if (!DrawPdf(body, CMatrix2d(), b, told, QString(), error))
            return b.IsFailed() ? Failed(b, error) : 0;
        return b.EndChain() ? 1 : Failed(b, error);
    }
    if (sniff.kind == VECPS_PROGRAM && interpret) {
        const int drawn = CVecImport::RunPostScript(body, CMatrix2d(), b, told, QString(), error);
        if (drawn > 0)
            return b.EndChain() ? 1 : Failed(b, error);
        if (drawn == 0)
            return Failed(b, error);
        told.Tell(OMIT_OWNREAD);
    }
    return CVecReaderAi::Read(body, interpret, b, told, error);
}

} // namespace

VecPsSniff CVecImport::SniffPostScript(const QByteArray& data)
{
    VecPsSniff sniff;
    sniff.size = data.size();
    if (data.size() >= DOS_EPS_HEADER && std::equal(std::begin(DOS_EPS_MARK), std::end(DOS_EPS_MARK), data.constData(),
                                                    [](unsigned char m, char c) { return m == static_cast<unsigned char>(c); })) {
        const auto* head = reinterpret_cast<const uchar*>(data.constData());
        const qint64 from = qFromLittleEndian<quint32>(head + 4), size = qFromLittleEndian<quint32>(head + 8);
        if (from < DOS_EPS_HEADER || from > data.size() || size > data.size() - from) {
            sniff.damaged = true;
            return sniff;
        }
        sniff.from = qsizetype(from);
        sniff.size = qsizetype(size);
    }
    const std::string_view s(data.constData() + sniff.from, size_t(sniff.size));
    size_t lead = 0;
    while (lead < s.size() && (IsSpace(s[lead]) || s[lead] == '\0'))
        ++lead;
    if (s.substr(lead, 3) == "\xEF\xBB\xBF")
        lead += 3;
    if (s.substr(lead, 2) != "%!") {
        const size_t pdf = s.substr(0, size_t(PDF_HEADER_WITHIN) + 5).find("%PDF-");
        if (pdf != std::string_view::npos) {
            sniff.kind = VECPS_PDF;
            lead = pdf;
        }
    }
    sniff.from += qsizetype(lead);
    sniff.size -= qsizetype(lead);
    if (sniff.kind != VECPS_PDF && IsPostScriptProgram(s.substr(lead)))
        sniff.kind = VECPS_PROGRAM;
    return sniff;
}

int CVecImport::RunPostScript(const QByteArray& ps, const CMatrix2d& ctm, CVecBuilder& b, CVecLeftOut& told,
                              const QString& doc, int& error)
{
    const VecPsRun run = CVecPostScript::ToPdf(ps, b);
    if (run.m_nStatus == PSRUN_ENDED)
        return 0;
    if (run.m_nStatus != PSRUN_OK && run.m_nStatus != PSRUN_STOPPED)
        return -1;
    CMatrix2d origin;
    origin.Move(-PS_ORIGIN, -PS_ORIGIN);
    if (!DrawPdf(run.m_pdf, origin * ctm, b, told, doc, error))
        return b.IsFailed() ? 0 : -1;
    if (run.m_nStatus == PSRUN_STOPPED)
        told.Stopped(run.m_strWord, run.m_strError, doc);
    return 1;
}

VecFormat CVecImport::SniffFormat(const QByteArray& head)
{
    const QByteArray t = head.trimmed();
    if (t.startsWith("%PDF") || t.startsWith("%!PS") || head.startsWith(QByteArrayView(reinterpret_cast<const char*>(DOS_EPS_MARK), 4)))
        return VECFMT_AI;
    if (t.startsWith("<?xml") || t.startsWith("<svg") || head.contains("<svg"))
        return VECFMT_SVG;
    if (t.startsWith("0") && head.contains("SECTION"))
        return VECFMT_DXF;
    if (head.size() >= 512 && head.startsWith("LA:"))
        return VECFMT_DST;
    if (LooksLikeGerber(head))
        return VECFMT_GERBER;
    if (LooksLikeGcode(head))
        return VECFMT_GCODE;
    if (t.startsWith("IN;") || t.startsWith("IN ") || t.startsWith("PU") || t.startsWith("PD"))
        return VECFMT_HPGL;
    // Bytes a mail or a download put before a PDF.
    if (head.left(PDF_HEADER_WITHIN + 5).contains("%PDF-"))
        return VECFMT_AI;
    return VECFMT_UNKNOWN;
}

VecFormat CVecImport::DetectFormat(const QString& path, const QByteArray& head)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    for (const ExtRow& row : EXTENSIONS) {
        if (ext != QLatin1String(row.ext))
            continue;
        if (!row.shared)
            return row.format;
        const VecFormat sniffed = SniffFormat(head);
        return sniffed == VECFMT_GERBER || sniffed == VECFMT_GCODE ? sniffed : row.format;
    }
    return SniffFormat(head);
}

int CVecImport::ReadData(VecFormat format, const QByteArray& data, const VecReadOptions& opt,
                         VecReadResult& result)
{
    result.m_chains.clear();
    result.m_paints.clear();
    result.m_bands.clear();
    result.m_notes.clear();
    result.m_bPoints = format == VECFMT_QPC;
    result.m_nError = VECERR_OK;
    if (data.size() > std::min(VEC_MAX_FILE_SIZE, opt.m_nMaxBytes)) {
        result.m_nError = opt.m_nMaxBytes < VEC_MAX_FILE_SIZE ? VECERR_BUDGET : VECERR_OPEN;
        return 0;
    }
    CVecBuilder b;
    if (opt.m_nTimeBudgetMs > 0)
        b.SetTimeBudget(opt.m_nTimeBudgetMs);
    b.SetProgress(opt.m_progress);
    int error = VECERR_OK;
    int ok = 0;
    switch (format) {
    case VECFMT_AI: ok = ReadPostScript(data, opt.m_bRunPostScript, b, error); break;
    case VECFMT_HPGL: ok = CVecReaderHpgl::Read(data, b, error); break;
    case VECFMT_DXF: ok = CVecReaderDxf::Read(data, opt, b, error); break;
    case VECFMT_SVG: ok = CVecReaderSvg::Read(data, b, error); break;
    case VECFMT_GCODE: ok = CVecReaderGcode::Read(data, b, error); break;
    case VECFMT_GERBER: ok = CVecReaderGerber::Read(data, b, error); break;
    case VECFMT_DST: ok = CVecReaderDst::Read(data, b, error); break;
    case VECFMT_QPC: ok = CVecReaderQpc::Read(data, b, error); break;
    default: error = VECERR_FORMAT; break;
    }
    if (ok && b.IsFailed())
        ok = 0;
    if (b.IsOverLimit() && !b.IsCancelled() && !b.IsOverBudget()) {
        result.m_nError = VECERR_LIMIT;
        result.m_strLimit = b.LimitText();
        return 0;
    }
    // The caller's Cancel or budget is told before what the reader saw.
    const auto failure = [&b](int other) {
        return b.IsCancelled() ? VECERR_CANCELLED : b.IsOverBudget() ? VECERR_BUDGET : other;
    };
    if (!ok) {
        result.m_nError = failure(error != VECERR_OK ? error : VECERR_DAMAGED);
        return 0;
    }
    result.m_chains = b.TakeChains();
    result.m_paints = b.TakePaints();
    result.m_bands = b.TakeBands();
    result.m_groups = b.TakeGroups();
    result.m_notes = b.GetNotes();
    if (b.IsFailed()) {
        result.m_chains.clear();
        result.m_paints.clear();
        result.m_bands.clear();
        result.m_notes.clear();
        result.m_nError = failure(VECERR_DAMAGED);
        return 0;
    }
    if (result.m_chains.empty()) {
        result.m_nError = VECERR_EMPTY;
        return 0;
    }
    return 1;
}

int CVecImport::ReadFile(const QString& path, const VecReadOptions& opt, VecReadResult& result)
{
    result = VecReadResult();
    // Regular files only: a pipe chosen by mistake would block the import.
    QByteArray data;
    const int read = gf_ReadRegularFile(path, data, std::min(VEC_MAX_FILE_SIZE, opt.m_nMaxBytes));
    if (read != FILEREAD_OK) {
        const bool budget = read == FILEREAD_TOOLARGE && opt.m_nMaxBytes < VEC_MAX_FILE_SIZE;
        result.m_nError = budget ? VECERR_BUDGET : VECERR_OPEN;
        return 0;
    }
    return ReadData(DetectFormat(path, data.left(4096)), data, opt, result);
}

QString CVecImport::ErrorText(int error)
{
    switch (error) {
    case VECERR_OK: return QString();
    case VECERR_OPEN: return gf_Str("VECERR_OPEN", "The file cannot be read or is too large.");
    case VECERR_FORMAT: return gf_Str("VECERR_FORMAT", "The file is of no vector format this program reads.");
    case VECERR_EMPTY: return gf_Str("VECERR_EMPTY", "The file holds nothing to draw.");
    case VECERR_PDFAI:
        return gf_Str("VECERR_PDFAI",
                      "This AI file is PDF-based and holds no path text. Save it as an older AI version or as SVG.");
    case VECERR_BUDGET: return gf_Str("VECERR_BUDGET", "The file is too large to preview.");
    case VECERR_CANCELLED: return gf_Str("VECERR_CANCELLED", "The import was cancelled.");
    case VECERR_BINARYDXF:
        return gf_Str("VECERR_BINARYDXF", "Binary DXF is not read. Save the drawing as text DXF.");
    case VECERR_LIMIT: return gf_Str("VECERR_LIMIT", "The file exceeds an import limit.");
    default: return gf_Str("VECERR_DAMAGED", "The file is damaged or exceeds the import limits.");
    }
}

QString CVecImport::ErrorText(const VecReadResult& result)
{
    QString text = ErrorText(result.m_nError);
    if (!result.m_strLimit.isEmpty())
        text += QLatin1Char('\n') + result.m_strLimit;
    // Nothing to draw because all it paints was left out (pictures only): what, is said.
    if (result.m_nError == VECERR_EMPTY && !result.m_notes.isEmpty())
        text += QLatin1Char('\n') + result.m_notes.join(QLatin1Char('\n'));
    return text;
}
