#include "properties/TextPageModel.h"

#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/EntText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoScope.h"
#include "platform/gometa/SectObject.h"
#include "properties/PosSizeFields.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

double Finite(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Plain, circle and path texts (not texts with elements).
bool IsTextKind(const CEntSuperText& t)
{
    return t.GetType() != ENT_SUPERTEXT;
}

tagFontSet SetOf(int id, double height, double width, double space, double angle, double empty)
{
    tagFontSet s;
    s.m_nFontID = id;
    s.m_dHeight = height;
    s.m_dWidth = width;
    s.m_dCharSpace = space;
    s.m_dCharAngle = angle;
    s.m_dSpaceWidth = empty;
    return s;
}

} // namespace

int CTextPageModel::KindOfAttrib(int attrib)
{
    for (int i = 0; i < KIND_COUNT; ++i)
        if (attrib & KIND_BITS[i])
            return i;
    return -1;
}

QStringList CTextPageModel::FontNames(const CFontMgr* fm, int kind)
{
    QStringList names;
    if (fm && kind >= 0 && kind < KIND_COUNT)
        for (int id = 0; id < fm->GetFontNumber(); ++id)
            if (fm->GetFontAttrib(id) & KIND_BITS[kind])
                names << fm->GetFontName(id);
    return names;
}

int CTextPageModel::CheckBarcode(const CFontMgr* fm, const QString& chosen, const QString& text)
{
    if (!fm)
        return -1;
    m_barCode.SetFontName(fm->GetFontName(fm->GetFontID(chosen)));
    const CBarCodeFont* coder = fm->GetBarCodeFont(m_barCode.GetFontName());
    if (!coder)
        return -1;
    std::unique_ptr<CBarCodeFont> test = coder->Copy();
    const QString type = test->GetFontName();
    *test = m_barCode;
    test->SetFontName(type);
    return test->IsValid(text) != 0 ? 1 : 0;
}

int CTextPageModel::FontRow(const CFontMgr* fm, int kind, int fontId)
{
    if (!fm || kind < 0 || kind >= KIND_COUNT || fontId < 0 || fontId >= fm->GetFontNumber()
        || !(fm->GetFontAttrib(fontId) & KIND_BITS[kind]))
        return -1;
    int row = 0;
    for (int id = 0; id < fontId; ++id)
        if (fm->GetFontAttrib(id) & KIND_BITS[kind])
            ++row;
    return row;
}

void CTextPageModel::TransformPick(CFennix* dm, const CMatrix2d& m)
{
    if (!dm || dm->GetPickCount() < 1)
        return;
    const std::vector<CEntity*> picks = dm->GetPickList();
    CApplyStep step(dm, QStringLiteral("Modify"));
    for (CEntity* e : picks) {
        e->Pick(0);
        std::unique_ptr<CEntity> copy(e->GetTreeCopy());
        if (!copy)
            continue;
        copy->Transform(m, TRANS_MOVE);
        copy->UpdateBox(UPDATEBOX_SELF);
        CEntity* placed = e->UD_Replace(copy.get()) ? copy.release() : e;
        placed->Pick(0);
        dm->PickEntity(placed, 1);
    }
}

void CTextPageModel::MovePickToOrigin(CFennix* dm, int originNum)
{
    if (!dm || dm->GetPickCount() < 1)
        return;
    const Pt2d p = OriginPoint(dm->GetPickBox(), originNum);
    TransformPick(dm, CMatrix2d().Move(-p.x, -p.y));
}

bool CTextPageModel::SetHatch(CFennix* dm, CEntSuperText* text, const HatchValues& v) const
{
    if (!dm || !text)
        return false;
    CUndoScope step(dm, gf_Str("HATCH", "Hatch"));
    CEntHatchGroup* hatch = text->GetHatch();
    const bool made = !hatch;
    if (hatch) {
        hatch->UD_Modify(0);
    } else {
        auto fresh = std::make_unique<CEntHatchGroup>();
        fresh->SetPen(text->GetPen());
        if (m_rules.hatchWithZ)
            fresh->SetZ(text->GetZ());
        if (!fresh->UD_AddToChildHead(text))
            return false;
        hatch = fresh.release();
        // The text's former children go, in order, under the new hatch.
        std::vector<CEntity*> former;
        for (CEntity* c = hatch->GetNext(); c; c = c->GetNext())
            former.push_back(c);
        for (CEntity* c : former)
            c->UD_MoveToChildTail(hatch);
    }
    hatch->m_nMarkContour = v.markContour;
    // Without both settings the second one of a hatch that exists stays as it was.
    if (m_rules.hatchBothSettings || made)
        hatch->m_nToggleFlag = v.toggle;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        hatch->m_hatchParam[k] = v.blocks[k];
    hatch->UpdateBox(UPDATEBOX_SELF);
    hatch->ReHatchFill();
    text->UpdateBox(UPDATEBOX_UP);
    dm->UpdataBoundBox(0);
    return true;
}

CEntSuperText* CTextPageModel::DeleteHatch(CFennix* dm, CEntSuperText* text) const
{
    if (!dm || !text)
        return text;
    CEntSuperText* placed = text;
    CApplyStep step(dm, gf_Str("DELHATCH", "Delete Hatch"));
    std::unique_ptr<CEntSuperText> copy(static_cast<CEntSuperText*>(text->GetTreeCopy()));
    copy->DestroyAllChild();
    copy->RebuildAllStrCurve(0, m_rules.deleteHatchRebuild);
    copy->UpdateBox(UPDATEBOX_SELF);
    text->Pick(0);
    if (text->UD_Replace(copy.get()))
        placed = copy.release();
    placed->Pick(0);
    dm->PickEntity(placed, 1);
    return placed;
}

int CTextPageModel::FontIdByCount(const CFontMgr* fm, int kind, int sel)
{
    if (!fm || kind < 0 || kind >= KIND_COUNT || sel < 0)
        return 0;
    int count = 0;
    for (int id = 0; id < fm->GetFontNumber(); ++id) {
        if (!(fm->GetFontAttrib(id) & KIND_BITS[kind]))
            continue;
        if (count == sel)
            return id;
        ++count;
    }
    return 0;
}

Pt2d CTextPageModel::OriginPoint(const Box2d& box, int originNum)
{
    const Pt2d c = box.GetCenterPt();
    switch (originNum) {
    case 1: return Pt2d(box.x1, box.y1);
    case 2: return Pt2d(c.x, box.y1);
    case 3: return Pt2d(box.x2, box.y1);
    case 4: return Pt2d(box.x2, c.y);
    case 5: return Pt2d(box.x2, box.y2);
    case 6: return Pt2d(c.x, box.y2);
    case 7: return Pt2d(box.x1, box.y2);
    case 8: return Pt2d(box.x1, c.y);
    default: return c;
    }
}

void CTextPageModel::MatrixScale(const CMatrix2d& m, double& sx, double& sy)
{
    const Pt2d o = m.TransformPt(Pt2d(0, 0));
    sx = o.Distance(m.TransformPt(Pt2d(1, 0)));
    sy = o.Distance(m.TransformPt(Pt2d(0, 1)));
}

void CTextPageModel::ScaleBarcode(CBarCodeFont& rec, const CMatrix2d& m, bool multiply)
{
    double sx = 1.0, sy = 1.0;
    MatrixScale(m, sx, sy);
    // A collapsed matrix would turn every length into zero or infinity: leave them.
    auto apply = [multiply](double& v, double f) {
        if (f > 0.0 && std::isfinite(f))
            v = multiply ? v * f : v / f;
    };
    // Quiet zones top, left, middle, right, bottom are m_dParam[9..13], the module height or
    // dot diameter [14].
    for (double* v : {&rec.m_dHeight, &rec.m_dTextHeight, &rec.m_dTextY, &rec.m_dParam[9], &rec.m_dParam[13],
                      &rec.m_dExtra[2], &rec.m_dTextFixedH})
        apply(*v, sy);
    // A rectangle module's height is a height; otherwise the value is a dot's diameter, which
    // follows the x scale like the module width.
    apply(rec.m_dParam[14], rec.Flag(BCF_RECTMODE) ? sy : sx);
    // The beam, compensation and fill distance are the laser's: they stay as they are whatever
    // the placement's scale.
    for (double* v : {&rec.m_dWidth, &rec.m_dTextWidth, &rec.m_dTextX, &rec.m_dParam[10], &rec.m_dParam[11],
                      &rec.m_dParam[12], &rec.m_dExtra[1], &rec.m_dTextSpace, &rec.m_dTextFixedW})
        apply(*v, sx);
}

void CTextPageModel::Load(const CEntSuperText& t, const CFontMgr* fm)
{
    m_strText = t.m_strText;
    m_nAlign = t.m_nAlign;
    tagFontSet set = SetOf(t.m_font.m_nFontID, t.m_font.m_dHeight, t.m_font.m_dWidth, t.m_font.m_dCharSpace,
                           t.m_font.m_dCharAngle, t.m_font.m_dSpaceWidth);
    gf_CalcTextTrueSize(t.GetPlacement(), set);
    m_dHeight = set.m_dHeight;
    m_dRatio = set.m_dHeight != 0.0 ? set.m_dWidth / set.m_dHeight : 0.5;
    m_dSpaceRatio = set.m_dHeight != 0.0 ? set.m_dSpaceWidth / set.m_dHeight : 0.0;
    m_dCharAngle = set.m_dCharAngle;
    m_dCharSpace = set.m_dCharSpace;
    m_bArc = 0;

    m_dLineSpace = t.m_dLineSpace;
    m_nEntType = t.GetType();
    // A plain, circle or path text is a circle text by its kind.
    m_bCircleText = IsTextKind(t) ? (m_nEntType == ENT_CIRCLETEXT ? 1 : 0) : t.m_bCirclePath;
    m_dCircleDiameter = t.m_dCircleDiameter;
    m_dBaseAngle = t.m_dBaseAngle;
    m_bAngleLimit = t.m_bAngleLimit;
    m_dAngleRange = t.m_dAngleRange;
    m_bSameWidth = t.m_bSameWidth;
    m_bBold = t.m_font.m_bBold;
    m_bItalic = t.m_font.m_bItalic;
    m_nOrientation = t.m_bVertical;
    m_bCircleOpt[0] = (t.m_nCircleOption & 1) ? 1 : 0;
    m_bCircleOpt[1] = (t.m_nCircleOption & 2) ? 1 : 0;
    m_bLineSpace = 1;

    m_barCode = CBarCodeFont::InCfgUnit();
    BarCodeFromText(t.m_strBarCodeFont, m_barCode);
    if (fm) {
        const QString name = fm->GetFontName(t.m_font.m_nFontID);
        if (!name.isEmpty() && name != m_barCode.GetFontName())
            m_barCode.SetFontName(name);
    }
    m_bVarText = t.m_bVarElements;

    m_nSpaceMode = t.m_nSpaceMode;
    tagFontSet spacing = SetOf(t.m_font.m_nFontID, t.m_font.m_dHeight, t.m_font.m_dWidth, t.m_dSpaceDist,
                               t.m_font.m_dCharAngle, t.m_font.m_dSpaceWidth);
    gf_CalcTextTrueSize(t.GetPlacement(), spacing);
    m_dSpaceValue = spacing.m_dCharSpace;

    if (IsTextKind(t)) {
        // Plain texts keep their export with their variable-text values, where marking reads it.
        const auto& v = static_cast<const CEntText&>(t);
        m_bExportText = v.m_bExport ? 1 : 0;
        m_bExportTime = v.m_bExportTime ? 1 : 0;
        m_bCheckMarked = v.m_bCheckMarked ? 1 : 0;
        m_strExportFile = v.m_strExportFile;
    } else {
        m_bExportText = (t.m_nExportFlag & TEXTEXPORT_TEXT) ? 1 : 0;
        m_bExportTime = (t.m_nExportFlag & TEXTEXPORT_TIME) ? 1 : 0;
        m_bCheckMarked = (t.m_nExportFlag & TEXTEXPORT_CHECKMARKED) ? 1 : 0;
        m_strExportFile = t.m_strExportPath;
    }

    const CSectChain* path = t.GetPath();
    m_bPath = path ? 1 : 0;
    if (IsTextKind(t)) {
        // The path layout of a circle or path text, whatever its curve is.
        m_bPath = m_nEntType == ENT_TEXT ? 0 : 1;
        m_nPathTransMode = t.m_nPathTransMode;
        m_nPathBase = t.m_nPathBase;
        m_bPathFlip = t.m_bPathFlip;
        m_dPathBaseLen = t.m_dPathBaseLen;
        m_dPathOffsetLen = t.m_dPathOffsetLen;
    } else if (path) {
        m_nPathTransMode = t.m_nPathTransMode;
        m_nPathBase = t.m_nPathBase;
        m_bPathFlip = t.m_bPathFlip;
        m_dPathBaseLen = t.m_dPathBaseLen;
        m_dPathOffsetLen = t.m_dPathOffsetLen;
        m_dPathBaseAngle = m_dBaseAngle;
        m_dPathAngleRange = t.m_dAngleRange;
        m_bPathAngleLimit = t.m_bAngleLimit;
        const CSectObject* head = path->GetSectHead();
        m_bArc = head && (head->GetType() == SECT_ARC || head->GetType() == SECT_CIRCLE) ? 1 : 0;
        if (m_bArc)
            m_dPathDiameter = path->GetBox().Width();
    }
}

tagFontSet CTextPageModel::WriteText(CEntSuperText& clone, int fontId, double typedSpace, int spaceMode) const
{
    clone.m_strText = m_strText;
    if (const CFontMgr* fm = gf_GetFontMgr(); fm && (fm->GetFontAttrib(fontId) & FONTATTR_BARCODE)) {
        const int id = fm->GetFontID(m_barCode.GetFontName());
        if (id >= 0)
            fontId = id;
    }
    // A record is written for barcode fonts and kept up to date where one exists.
    const CFontMgr* fmgr = gf_GetFontMgr();
    if ((fmgr && (fmgr->GetFontAttrib(fontId) & FONTATTR_BARCODE)) || !clone.m_strBarCodeFont.isEmpty())
        clone.m_strBarCodeFont = BarCodeToText(m_barCode);
    clone.m_nAlign = m_nAlign;
    clone.m_bVarElements = m_bVarText;

    const double height = std::max(Finite(m_dHeight, MIN_HEIGHT), MIN_HEIGHT);
    tagFontSet set = SetOf(fontId, height, m_dRatio * height, m_dCharSpace, m_dCharAngle, m_dSpaceRatio * height);
    tagFontSet spacing = set;
    spacing.m_dCharSpace = typedSpace;
    gf_CalcTextFontSize(clone.GetPlacement(), set);
    gf_CalcTextFontSize(clone.GetPlacement(), spacing);

    clone.m_font.m_nFontID = set.m_nFontID;
    clone.m_font.m_dHeight = set.m_dHeight;
    clone.m_font.m_dWidth = set.m_dWidth;
    clone.m_font.m_dSpaceWidth = set.m_dSpaceWidth;
    // The angle is not a length: it stays as the page has it.
    clone.m_font.m_dCharAngle = m_dCharAngle;
    clone.m_font.m_dCharSpace = set.m_dCharSpace;

    clone.m_font.m_bBold = m_bBold;
    clone.m_font.m_bItalic = m_bItalic;
    clone.m_bVertical = m_nOrientation;
    clone.m_dLineSpace = m_dLineSpace;
    if (!IsTextKind(clone))
        clone.m_bCirclePath = m_bCircleText;
    // A change below 0.001 keeps the circle as it was.
    const double diameter = std::max(Finite(m_dCircleDiameter, MIN_DIAMETER), MIN_DIAMETER);
    if (std::abs(clone.m_dCircleDiameter - diameter) > 0.001)
        clone.m_dCircleDiameter = diameter;
    clone.m_dBaseAngle = Finite(m_dBaseAngle, clone.m_dBaseAngle);
    clone.m_bAngleLimit = m_bAngleLimit;
    clone.m_dAngleRange = m_dAngleRange;
    clone.m_bSameWidth = m_bSameWidth;
    clone.m_nCircleOption = (m_bCircleOpt[0] ? 1 : 0) | (m_bCircleOpt[1] ? 2 : 0);

    clone.m_nSpaceMode = std::clamp(spaceMode, 0, 2);
    clone.m_dSpaceDist = spacing.m_dCharSpace;
    return set;
}

void CTextPageModel::WriteExportAndPath(CEntSuperText& clone) const
{
    WriteExport(clone);
    WritePath(clone);
}

void CTextPageModel::WriteExport(CEntSuperText& clone) const
{
    if (IsTextKind(clone)) {
        auto& v = static_cast<CEntText&>(clone);
        v.m_bExport = m_bExportText;
        v.m_bExportTime = m_bExportTime;
        v.m_bCheckMarked = m_bCheckMarked;
        v.m_strExportFile = m_strExportFile;
        return;
    }
    clone.m_nExportFlag = (m_bExportText ? TEXTEXPORT_TEXT : 0) | (m_bExportTime ? TEXTEXPORT_TIME : 0)
        | (m_bCheckMarked ? TEXTEXPORT_CHECKMARKED : 0);
    clone.m_strExportPath = m_strExportFile;
}

void CTextPageModel::WritePath(CEntSuperText& clone) const
{
    const CSectChain* path = clone.GetPath();
    if (IsTextKind(clone) ? clone.GetType() == ENT_TEXT : !path)
        return;
    clone.m_nPathTransMode = m_nPathTransMode;
    clone.m_nPathBase = std::clamp(m_nPathBase, int(PATHBASE_BASE), int(PATHBASE_FREE));
    clone.m_bPathFlip = m_bPathFlip;
    clone.m_dPathBaseLen = m_dPathBaseLen;
    clone.m_dPathOffsetLen = m_dPathOffsetLen;
    // A circle text's own circle is written with the character values.
    if (m_rules.circleTool || !m_bArc || !path)
        return;
    clone.m_dAngleRange = m_dPathAngleRange;
    clone.m_bAngleLimit = m_bPathAngleLimit;
    const Box2d box = path->GetBox();
    const double width = box.Width();
    if (width > 0.0 && std::abs(width - m_dPathDiameter) > 0.001) {
        const Pt2d c = box.GetCenterPt();
        const double f = m_dPathDiameter / width;
        CSectChain scaled(*path);
        scaled.Transform(CMatrix2d().Scale(c.x, c.y, f, f), 2);
        // The path, its second copy and the offset path all follow the new circle.
        clone.SetPath(&scaled);
    }
}

void CTextPageModel::TakeCharParam(CharParam& p)
{
    // Circle values only from a dialog that showed them; a plain, circle or path text is a
    // circle text by its kind, not by a switch.
    if (!p.path) {
        if (m_nEntType == ENT_SUPERTEXT)
            m_bCircleText = p.circleText;
        m_dCircleDiameter = p.circleDiameter;
        m_dBaseAngle = p.baseAngle;
        m_bAngleLimit = p.angleLimit;
        m_dAngleRange = p.angleRange;
    }
    // The dialog's own value is corrected too, so its Apply shows what was taken.
    p.angleDegrees = Finite(p.angleDegrees, 0.0);
    if (m_rules.clampAngle)
        p.angleDegrees = std::clamp(p.angleDegrees, -MAX_ANGLE_DEG, MAX_ANGLE_DEG);
    m_dCharAngle = p.angleDegrees * DEG;
    m_dCharSpace = p.charSpace;
    m_dLineSpace = p.lineSpace;
    m_dRatio = std::clamp(Finite(p.widthPercent * 0.01, MIN_RATIO), MIN_RATIO, MAX_RATIO);
    m_dSpaceRatio = std::max(Finite(p.spaceWidthPercent * 0.01, MIN_RATIO), MIN_RATIO);
    m_nAlign = p.align == 0 ? 0 : (p.align == 1 ? 1 : 2);
    m_bCircleOpt[0] = p.circleOpt[0];
    m_bCircleOpt[1] = p.circleOpt[1];
    m_bSameWidth = p.sameWidth;
    m_bBold = p.bold;
    m_bItalic = p.italic;
    m_nOrientation = p.orientation;
}

CTextPageModel::CharParam CTextPageModel::GiveCharParam(int fontKind) const
{
    CharParam p;
    // The circle group is hidden on a path and on plain and path texts.
    p.path = m_nEntType == ENT_SUPERTEXT ? m_bPath : (m_bCircleText ? 0 : 1);
    p.align = m_nAlign == 0 ? 0 : (m_nAlign == 1 ? 1 : 2);
    p.widthPercent = m_dRatio * 100.0;
    p.angleDegrees = m_dCharAngle * RAD;
    p.charSpace = m_dCharSpace;
    p.lineSpace = m_dLineSpace;
    p.lineSpaceSwitch = m_bLineSpace;
    p.spaceWidthPercent = m_dSpaceRatio * 100.0;
    p.circleText = m_bCircleText;
    p.circleDiameter = m_dCircleDiameter;
    p.baseAngle = m_dBaseAngle;
    p.angleLimit = m_bAngleLimit;
    p.angleRange = m_dAngleRange;
    p.circleOpt[0] = m_bCircleOpt[0];
    p.circleOpt[1] = m_bCircleOpt[1];
    p.sameWidth = m_bSameWidth;
    p.notTrueType = fontKind != KIND_TTF ? 1 : 0;
    p.bold = m_bBold;
    p.italic = m_bItalic;
    p.orientation = m_nOrientation;
    return p;
}

void CTextPageModel::TakePathParam(const PathParam& p)
{
    m_nPathTransMode = p.transMode;
    m_nPathBase = std::clamp(p.baseMode, int(PATHBASE_BASE), int(PATHBASE_FREE));
    m_bPathFlip = p.flip;
    m_dPathBaseLen = Finite(p.baseLen, 0.0);
    m_dPathOffsetLen = Finite(p.offsetLen, 0.0);
    const double diameter = std::max(Finite(p.diameter, MIN_DIAMETER), MIN_DIAMETER);
    if (m_rules.circleTool) {
        // A path text has no circle: the dialog's circle values are not its own.
        if (!m_bCircleText)
            return;
        m_dCircleDiameter = diameter;
        m_dBaseAngle = Finite(p.baseAngle, m_dBaseAngle);
        m_dAngleRange = Finite(p.angleRange, m_dAngleRange);
        m_bAngleLimit = p.angleLimit;
        return;
    }
    m_dPathDiameter = diameter;
    m_dPathBaseAngle = p.baseAngle;
    m_dPathAngleRange = p.angleRange;
    m_bPathAngleLimit = p.angleLimit;
}

CTextPageModel::PathParam CTextPageModel::GivePathParam() const
{
    PathParam p;
    p.transMode = m_nPathTransMode;
    p.baseMode = m_nPathBase;
    p.flip = m_bPathFlip;
    p.baseLen = m_dPathBaseLen;
    p.offsetLen = m_dPathOffsetLen;
    if (m_rules.circleTool) {
        p.circle = m_bCircleText;
        p.diameter = m_dCircleDiameter;
        p.baseAngle = m_dBaseAngle;
        p.angleRange = m_dAngleRange;
        p.angleLimit = m_bAngleLimit;
        return p;
    }
    p.circle = m_bArc;
    p.diameter = m_dPathDiameter;
    p.baseAngle = m_dPathBaseAngle;
    p.angleRange = m_dPathAngleRange;
    p.angleLimit = m_bPathAngleLimit;
    return p;
}

bool CTextPageModel::StoreTextDefaults(const tagFontSet& set, const CEntSuperText& clone, bool withStyle) const
{
    CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        return true;
    CTolvexCfg::TextParam& t = cfg->m_textParam;
    t.m_nFontId = set.m_nFontID;
    t.m_dWidth = set.m_dWidth;
    t.m_dHeight = set.m_dHeight;
    t.m_dCharSpace = set.m_dCharSpace;
    t.m_dCharAngle = set.m_dCharAngle;
    t.m_dSpaceWidth = set.m_dSpaceWidth;
    t.m_nAlign = m_nAlign;
    if (withStyle) {
        cfg->m_bTextSameWidth = clone.m_bSameWidth;
        cfg->m_bTextBold = clone.m_font.m_bBold;
        cfg->m_bTextItalic = clone.m_font.m_bItalic;
        cfg->m_nTextOrientation = clone.m_bVertical;
    }
    return SaveTolvexCfg(gf_GetWorkPath() + gf_GetCfgFileName(), cfg) != 0;
}

bool CTextPageModel::StoreSpacingDefaults(const CEntSuperText& clone)
{
    CQIniFile ini;
    ini.SetPath(QDir(gf_GetWorkPath()).filePath(QStringLiteral("default.ini")));
    // A missing file is made; only a failed write counts.
    ini.ReadFile();
    const QString sec = QStringLiteral("TEXT");
    ini.SetValueI(sec, QStringLiteral("SPACEMODE"), clone.m_nSpaceMode);
    ini.SetValueF(sec, QStringLiteral("SPACEDIST"), clone.m_dSpaceDist);
    return ini.WriteFile() != 0;
}

bool CTextPageModel::StoreAfterWrite(const tagFontSet& set, const CEntSuperText& clone, bool modify)
{
    bool saved = StoreTextDefaults(set, clone, modify && m_rules.storeStyleOnModify);
    if (m_rules.storeSpacing)
        saved = StoreSpacingDefaults(clone) && saved;
    if (saved) {
        m_bSaveFailReported = false;
        return false;
    }
    // Every apply saves: a folder that stays unwritable is told once, not on each apply.
    if (m_bSaveFailReported)
        return false;
    m_bSaveFailReported = true;
    return true;
}
