#include "platform/fennix/vector/VecImport.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/vector/VecBuilder.h"
#include "platform/fennix/vector/VecReaderAi.h"
#include "platform/fennix/vector/VecReaderDst.h"
#include "platform/fennix/vector/VecReaderDxf.h"
#include "platform/fennix/vector/VecReaderGcode.h"
#include "platform/fennix/vector/VecReaderGerber.h"
#include "platform/fennix/vector/VecReaderHpgl.h"
#include "platform/fennix/vector/VecReaderQpc.h"
#include "platform/fennix/vector/VecReaderSvg.h"
#include "platform/gometa/SectChain.h"

#include <QFileInfo>

#include <algorithm>

namespace {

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

} // namespace

VecFormat CVecImport::SniffFormat(const QByteArray& head)
{
    const QByteArray t = head.trimmed();
    if (t.startsWith("%PDF") || t.startsWith("%!PS"))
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
    case VECFMT_AI: ok = CVecReaderAi::Read(data, opt.m_bRunPostScript, b, error); break;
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
    return text;
}
