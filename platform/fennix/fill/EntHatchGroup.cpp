#include "platform/fennix/fill/EntHatchGroup.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/fill/HatchFill.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectChain.h"

#include <algorithm>
#include <cmath>

REGISTER_ENTITY_KIND(CEntHatchGroup, ENT_HATCH)

namespace {

// The share of a hatch's progress its lines take; making curves of them takes the rest.
constexpr double LINES_SHARE = 0.4;

bool AsksForFill(const CHatchParam* blocks)
{
    return std::any_of(blocks, blocks + CEntHatchGroup::HATCH_BLOCKS, [](const CHatchParam& b) { return b.m_bEnable != 0; });
}

// A block asks for a fill and the engine found only curves whose ends do not meet.
bool NoOutline(const CHatchFill& engine, const CHatchParam* blocks)
{
    return AsksForFill(blocks) && !engine.HasOutlines() && engine.GetOpenCount() > 0;
}

} // namespace

int CEntHatchGroup::ReHatchFill(const std::function<bool(double)>& progress)
{
    CHatchFill engine(FillTol());
    CollectOutlines(engine);
    std::vector<FillPath> paths;
    // The lines are the first part of the work; the curves made of them (more on a fine hatch)
    // and their dashes the rest, so the share told runs to the end.
    const auto part = [&progress](double from, double width) {
        return progress ? std::function<bool(double)>([&progress, from, width](double s) { return progress(from + width * s); })
                        : std::function<bool(double)>();
    };
    const bool dashed = IsFillDashed();
    const double curvesEnd = dashed ? (1.0 + LINES_SHARE) / 2.0 : 1.0;
    engine.SetProgress(part(0.0, LINES_SHARE));
    engine.Fill(m_hatchParam, HATCH_BLOCKS, paths);
    if (engine.IsCancelled())
        return -1;
    const int n = int(paths.size());
    // Made aside and put in place whole, so that a stop half way leaves the fill as it was.
    std::unique_ptr<CEntGroup> fill;
    if (!MakeFill(paths, fill, part(LINES_SHARE, curvesEnd - LINES_SHARE)))
        return -1;
    bool dashesCut = false;
    if (dashed) {
        std::vector<MarkCurve> outlines;
        if (m_nMarkContour)
            for (const CEntity* c = GetChildHead(); c; c = c->GetNext())
                c->GetMarkCurves(outlines);
        bool stopped = false;
        dashesCut = !Dashed(fill, m_dFillDashLen, m_dFillGapLen, CHatchFill::MAX_LINES, outlines, m_nToggleFlag != 0,
                            part(curvesEnd, 1.0 - curvesEnd), &stopped);
        if (stopped)
            return -1;
    }
    // Judged before the fill is put in place, so that Cancel here too leaves the hatch as it was.
    COpenCurves::Verdict open;
    if (AsksForFill(m_hatchParam) && engine.GetOpenCount() > 0) {
        open = engine.JudgeOpen(progress ? std::function<bool()>([&progress] { return progress(1.0); }) : std::function<bool()>());
        if (open.stopped)
            return -1;
    }
    SetFill(std::move(fill));
    m_bFillCut = engine.IsCut() || dashesCut;
    m_bNoOutline = NoOutline(engine, m_hatchParam);
    m_open = std::move(open);
    CEntity::UpdateBox(UPDATEBOX_SELF);
    return n;
}

bool CEntHatchGroup::FindsNoOutline(const std::vector<const CEntity*>& ents, const CHatchParam* blocks, QString* said)
{
    CHatchFill engine(FillTol());
    CUntilOutline probe{engine};
    int tag = 0;
    for (const CEntity* e : ents)
        CollectEntity(e, tag++, probe);
    if (!NoOutline(engine, blocks))
        return false;
    // With no outline found, every chain went to the engine.
    if (said)
        *said = OpenCurvesText(true, engine.JudgeOpen());
    return true;
}

QString CEntHatchGroup::GetFillCutText()
{
    return gf_Str("HATCHCUTSHORT",
                  "The hatch is incomplete: it would take more than %1 lines or %2 loops. "
                  "Use a larger line or loop distance, fewer loops or fewer passes.")
        .arg(CHatchFill::MAX_LINES)
        .arg(CHatchFill::MAX_OFFSETS);
}

namespace {

QString ConnectText()
{
    return gf_Str("HATCHCONNECT", "Connect them with Modify > Curve edit > %1, or for an imported vector file with "
                                  "\"%2\" on its page, then hatch again.")
        .arg(gf_Str("MENU_AUTOCONNECT", "Auto Connect"), gf_Str("AUTOCONNECT", "Auto connect curve"));
}

QString At(const Pt2d& p)
{
    return QStringLiteral("(%1, %2)").arg(QString::number(p.x, 'f', 2), QString::number(p.y, 'f', 2));
}

QString NoOutlineSentence()
{
    return gf_Str("HATCHNOOUTLINE", "The hatch found no closed outline to fill: the ends of its curves do not meet.");
}

} // namespace

QString CEntHatchGroup::GetNoOutlineText()
{
    return NoOutlineSentence() + ' ' + ConnectText();
}

QString CEntHatchGroup::OpenCurvesText(bool noOutline, const COpenCurves::Verdict& v)
{
    QString text;
    if (noOutline)
        text = NoOutlineSentence();
    else if (v.told > 0)
        text = gf_Str("HATCHOPENLEFT", "The hatch left out %1 curves whose ends do not meet, between %2 and %3, "
                                       "and filled only the closed outlines.")
                   .arg(QString::number(v.told), At(Pt2d(v.box.x1, v.box.y1)), At(Pt2d(v.box.x2, v.box.y2)));
    else
        return QString();
    // Connecting helps only the curves that joining closes; of the others, say where they nearly
    // meet or stay open.
    if (v.joinable > 0)
        text += ' ' + ConnectText();
    if (v.nearly > 0) {
        QStringList gaps;
        for (const Pt2d& p : v.gapsAt)
            gaps.append(At(p));
        if (v.gaps > int(v.gapsAt.size()))
            gaps.append(gf_Str("HATCHOPENMORE", "and %1 more").arg(v.gaps - int(v.gapsAt.size())));
        text += ' ' + gf_Str("HATCHNEARLY", "%1 curves nearly meet: their ends lie up to %2 apart, farther than the %3 within "
                                            "which the fill and \"%4\" join ends; close the gaps by editing their nodes: at %5.")
                          .arg(QString::number(v.nearly), QString::number(v.widest, 'f', 3), QString::number(FillTol(), 'f', 3),
                               gf_Str("AUTOCONNECT", "Auto connect curve"), gaps.join(QStringLiteral("; ")));
    }
    if (v.open > 0) {
        QStringList runs;
        for (const auto& [from, to] : v.named)
            runs.append(gf_Str("HATCHOPENRUN", "from %1 to %2").arg(At(from), At(to)));
        if (v.runs > int(v.named.size()))
            runs.append(gf_Str("HATCHOPENMORE", "and %1 more").arg(v.runs - int(v.named.size())));
        text += ' ' + gf_Str("HATCHSTAYOPEN", "%1 curves stay open even when joined end to end, as no other end meets theirs "
                                              "(pieces that overlap or cross are not joined); close them by editing their nodes: %2.")
                          .arg(QString::number(v.open), runs.join(QStringLiteral("; ")));
    }
    return text;
}

QString CEntHatchGroup::GetOpenCurvesText() const
{
    return m_bNoOutline || m_open.told > 0 ? OpenCurvesText(m_bNoOutline, m_open) : QString();
}

void CEntHatchGroup::CopyFromCfg(const CTolvexCfg& cfg)
{
    m_nMarkContour = cfg.m_nHatchMarkContour;
    m_nToggleFlag = cfg.m_nHatchToggleFlag;
    for (int i = 0; i < HATCH_BLOCKS; ++i)
        m_hatchParam[i] = cfg.m_hatchParam[i];
}

void CEntHatchGroup::CopyToCfg(CTolvexCfg& cfg) const
{
    cfg.m_nHatchMarkContour = m_nMarkContour;
    cfg.m_nHatchToggleFlag = m_nToggleFlag;
    for (int i = 0; i < HATCH_BLOCKS; ++i)
        cfg.m_hatchParam[i] = m_hatchParam[i];
}

void CEntHatchGroup::WriteHatchParam(CRecordWriter& w, const CHatchParam& p)
{
    w.WriteI32(p.m_bEnable);
    w.WriteI32(p.m_nPen);
    w.WriteI32(p.m_nFlags);
    w.WriteDouble(p.m_dEdgeOffset);
    w.WriteDouble(p.m_dLineDist);
    w.WriteDouble(p.m_dStartOffset);
    w.WriteDouble(p.m_dEndOffset);
    w.WriteDouble(p.m_dAngle);
    w.WriteDouble(p.m_dAutoRotateAngle);
    w.WriteDouble(p.m_dLineReduction);
    w.WriteDouble(p.m_dLoopDist);
    w.WriteDouble(p.m_dBoardStep);
    w.WriteI32(p.m_nLoopNum);
    w.WriteI32(p.m_nCount);
    w.WriteI32(p.m_bIncFill);
    w.WriteDouble(p.m_dIncLineDist);
    w.WriteDouble(p.m_dIncLoopDist);
}

int CEntHatchGroup::ReadHatchParam(CRecordReader& r, CHatchParam& p)
{
    CHatchParam t;
    qint32 en, pen, flags, loops, count, inc;
    if (!r.ReadI32(en) || !r.ReadI32(pen) || !r.ReadI32(flags) || !r.ReadDouble(t.m_dEdgeOffset) ||
        !r.ReadDouble(t.m_dLineDist) || !r.ReadDouble(t.m_dStartOffset) || !r.ReadDouble(t.m_dEndOffset) ||
        !r.ReadDouble(t.m_dAngle) || !r.ReadDouble(t.m_dAutoRotateAngle) ||
        !r.ReadDouble(t.m_dLineReduction) || !r.ReadDouble(t.m_dLoopDist) || !r.ReadDouble(t.m_dBoardStep) ||
        !r.ReadI32(loops) || !r.ReadI32(count) || !r.ReadI32(inc) || !r.ReadDouble(t.m_dIncLineDist) ||
        !r.ReadDouble(t.m_dIncLoopDist))
        return 0;
    t.m_bEnable = en;
    t.m_nPen = std::clamp(int(pen), 0, 255);
    t.m_nFlags = flags;
    t.m_nLoopNum = loops;
    t.m_nCount = count;
    t.m_bIncFill = inc;
    p = t;
    return 1;
}

static bool IsBlockFinite(const CHatchParam& p)
{
    const double d[] = {p.m_dEdgeOffset, p.m_dLineDist, p.m_dStartOffset, p.m_dEndOffset,
                        p.m_dAngle, p.m_dAutoRotateAngle, p.m_dLineReduction, p.m_dLoopDist,
                        p.m_dBoardStep, p.m_dIncLineDist, p.m_dIncLoopDist};
    for (double v : d)
        if (!std::isfinite(v))
            return false;
    return true;
}

int CEntHatchGroup::WriteOwn(CRecordWriter& w) const
{
    for (const CHatchParam& p : m_hatchParam)
        if (!IsBlockFinite(p))
            return 0;
    w.WriteI32(m_nMarkContour);
    w.WriteI32(m_nToggleFlag);
    for (const CHatchParam& p : m_hatchParam)
        WriteHatchParam(w, p);
    return WriteFillDash(w) ? 1 : 0;
}

int CEntHatchGroup::ReadOwn(CRecordReader& r)
{
    qint32 contour, toggle;
    CHatchParam blocks[HATCH_BLOCKS];
    if (!r.ReadI32(contour) || !r.ReadI32(toggle))
        return 0;
    for (CHatchParam& p : blocks)
        if (!ReadHatchParam(r, p))
            return 0;
    if (!ReadFillDash(r))
        return 0;
    m_nMarkContour = contour;
    m_nToggleFlag = toggle;
    for (int i = 0; i < HATCH_BLOCKS; ++i)
        m_hatchParam[i] = blocks[i];
    // The fill is not in the file: made again once the children are read.
    SetFillStale();
    return 1;
}
