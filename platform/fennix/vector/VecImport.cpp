#include "platform/fennix/vector/VecImport.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecLeftOut.h"
#include "platform/fennix/vector/VecPostScript.h"
#include "platform/fennix/vector/VecPsSniff.h"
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

using VecPs::IsProgram;
using VecPs::PdfStart;
using VecPs::ProgramStart;

namespace {

constexpr double MM_PER_POINT = 25.4 / 72.0;
// The DOS EPS binary header: its mark, and its size before the sections it points at.
constexpr unsigned char DOS_EPS_MARK[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr qsizetype DOS_EPS_HEADER = 30;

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

// A PDF's first page, past bytes a mail or a download put before its header.
int ReadPdf(const QByteArray& data, CVecBuilder& b, int& error)
{
    const size_t from = PdfStart(std::string_view(data.constData(), size_t(data.size())));
    const QByteArray pdf = from == 0 || from == std::string_view::npos ? data : data.mid(qsizetype(from));
    CVecLeftOut told(b);
    if (!DrawPdf(pdf, CMatrix2d(), b, told, QString(), error))
        return b.IsFailed() ? Failed(b, error) : 0;
    return b.EndChain() ? 1 : Failed(b, error);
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
    if (sniff.kind == VECPS_PDF)
        return ReadPdf(body, b, error);
    CVecLeftOut told(b);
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
    size_t lead = ProgramStart(s);
    if (lead == std::string_view::npos) {
        lead = PdfStart(s);
        if (lead != std::string_view::npos)
            sniff.kind = VECPS_PDF;
        else
            lead = 0;
    }
    sniff.from += qsizetype(lead);
    sniff.size -= qsizetype(lead);
    if (sniff.kind != VECPS_PDF && IsProgram(s.substr(lead)))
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
    const std::string_view text(head.constData(), size_t(head.size()));
    if (ProgramStart(text) != std::string_view::npos
        || head.startsWith(QByteArrayView(reinterpret_cast<const char*>(DOS_EPS_MARK), 4)))
        return VECFMT_AI;
    if (PdfStart(text) != std::string_view::npos)
        return VECFMT_PDF;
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
    return VECFMT_UNKNOWN;
}

VecFormat CVecImport::DetectFormat(const QString& path, const QByteArray& head)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    for (const ExtRow& row : EXTENSIONS) {
        if (ext != QLatin1String(row.ext))
            continue;
        const VecFormat sniffed = SniffFormat(head);
        // An AI saved as PDF keeps its extension.
        if (row.format == VECFMT_AI && sniffed == VECFMT_PDF)
            return sniffed;
        if (!row.shared)
            return row.format;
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
    case VECFMT_PDF: ok = ReadPdf(data, b, error); break;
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
