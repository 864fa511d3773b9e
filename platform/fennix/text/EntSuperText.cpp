#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/drawing/DrawDC.h"

#include "platform/fennix/model/EntCombine.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntPoint2d.h"
#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectObject.h"
#include "platform/tresk/Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

REGISTER_ENTITY_KIND(CEntSuperText, ENT_SUPERTEXT)

namespace {

constexpr double SYNTH_ITALIC_DEG = 12.0;
// Strings longer than this are laid out only up to it: a pasted file must not stall the view.
constexpr int MAX_TEXT_CHARS = 100000;
// Samples per path section when the path is measured.
constexpr int PATH_SAMPLES = 64;
// 2: elements, array, export, circle and path layout and split settings after the paths.
// 3: path base codes PATHBASE_* (before, 2 meant centred on the path).
// 4: the circle diameter and base angle at the end of the extension record.
constexpr int TEXT_VERSION = 4;
constexpr qint32 MAX_ELEMENTS = 10000;
constexpr qint32 MAX_ARRAY_COPIES = 1000000;

double ScaleX(const CMatrix2d& m)
{
    return std::hypot(m.m[0][0], m.m[0][1]);
}

double ScaleY(const CMatrix2d& m)
{
    return std::hypot(m.m[1][0], m.m[1][1]);
}

bool IsBlank(const FontGlyph* g)
{
    return !g || g->IsBlank();
}

// The path as a polyline with the arc length at every point.
struct PathWalk
{
    std::vector<Pt2d> pts;
    std::vector<double> len;

    explicit PathWalk(const CSectChain* chain)
    {
        if (!chain)
            return;
        for (const CSectObject* s = chain->GetSectHead(); s; s = s->GetNext())
            for (int seg = 0; seg < s->GetSegCount(); ++seg)
                for (int k = 0; k <= PATH_SAMPLES; ++k) {
                    const Pt2d p = s->GetPoint(seg, double(k) / PATH_SAMPLES);
                    if (!pts.empty() && p == pts.back())
                        continue;
                    len.push_back(pts.empty() ? 0.0 : len.back() + p.Distance(pts.back()));
                    pts.push_back(p);
                }
    }
    double Length() const { return len.empty() ? 0.0 : len.back(); }
    // Point and direction at arc length s; beyond the ends the end segment goes on straight.
    void At(double s, Pt2d& p, double& angle) const
    {
        if (pts.size() < 2) {
            p = pts.empty() ? Pt2d() : pts[0];
            angle = 0.0;
            return;
        }
        size_t i = 1;
        while (i + 1 < pts.size() && len[i] < s)
            ++i;
        const Pt2d a = pts[i - 1], b = pts[i];
        const double seg = len[i] - len[i - 1];
        const double t = seg > 0.0 ? (s - len[i - 1]) / seg : 0.0;
        p = a + (b - a) * t;
        angle = std::atan2(b.y - a.y, b.x - a.x);
    }
};

struct PlacedChar
{
    const FontGlyph* glyph = nullptr;
    double x = 0.0;      // start of the character's advance
    double adv = 0.0;
    int line = 0;
};

std::unique_ptr<CEntity> MakeCharEntity(const FontGlyph* g, const CMatrix2d& m, int pen)
{
    auto comb = std::make_unique<CEntCombine>();
    comb->SetPen(pen);
    for (const auto& contour : g->m_contours) {
        std::vector<Pt2d> pts;
        pts.reserve(contour.size());
        for (const Pt2d& p : contour)
            pts.push_back(m.TransformPt(p));
        auto curve = std::make_unique<CEntCurve2d>();
        curve->SetPen(pen);
        curve->m_chain.AddSectToTail(new CSectBezier2d(int(pts.size()), pts.data()));
        curve->m_chain.SetCloseFlag(1);
        curve->m_chain.UpdateBox();
        if (curve->InsertToChildTail(comb.get()))
            curve.release();
    }
    for (const auto& stroke : g->m_strokes) {
        std::vector<Pt2d> pts;
        pts.reserve(stroke.size());
        for (const Pt2d& p : stroke)
            pts.push_back(m.TransformPt(p));
        auto curve = std::make_unique<CEntCurve2d>(pts.data(), int(pts.size()));
        curve->SetPen(pen);
        curve->UpdateBox();
        if (curve->InsertToChildTail(comb.get()))
            curve.release();
    }
    if (!g->m_dots.empty()) {
        auto dots = std::make_unique<CEntPoint2d>();
        dots->SetPen(pen);
        for (const Pt2d& p : g->m_dots)
            dots->AddPt(m.TransformPt(p));
        dots->UpdateBox();
        if (dots->InsertToChildTail(comb.get()))
            dots.release();
    }
    return comb;
}

} // namespace

void gf_CalcTextTrueSize(const CMatrix2d& m, tagFontSet& set)
{
    const double sx = ScaleX(m), sy = ScaleY(m);
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    set.m_dWidth *= sx;
    set.m_dHeight *= sy;
    set.m_dCharSpace *= sx;
    set.m_dSpaceWidth *= sx;
}

void gf_CalcTextFontSize(const CMatrix2d& m, tagFontSet& set)
{
    const double sx = ScaleX(m), sy = ScaleY(m);
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    set.m_dWidth /= sx;
    set.m_dHeight /= sy;
    set.m_dCharSpace /= sx;
    set.m_dSpaceWidth /= sx;
}

CEntSuperText::CEntSuperText() = default;
CEntSuperText::~CEntSuperText() = default;

CEntSuperText::CEntSuperText(const CEntSuperText& other) : CEntity(other)
{
    *this = other;
}

CEntSuperText& CEntSuperText::operator=(const CEntSuperText& other)
{
    if (this == &other)
        return *this;
    CEntity::operator=(other);
    m_strText = other.m_strText;
    m_font = other.m_font;
    m_nAlign = other.m_nAlign;
    m_bSameWidth = other.m_bSameWidth;
    m_ptPos = other.m_ptPos;
    m_dLineSpace = other.m_dLineSpace;
    m_nSpaceMode = other.m_nSpaceMode;
    m_dSpaceDist = other.m_dSpaceDist;
    m_bVertical = other.m_bVertical;
    m_nPathBase = other.m_nPathBase;
    m_bCirclePath = other.m_bCirclePath;
    m_strBarCodeFont = other.m_strBarCodeFont;
    auto copy = [](const std::unique_ptr<CSectChain>& c) {
        return c ? std::make_unique<CSectChain>(*c) : std::unique_ptr<CSectChain>();
    };
    m_pPath = copy(other.m_pPath);
    m_pOffsetPath = copy(other.m_pOffsetPath);
    m_pPathCopy = copy(other.m_pPathCopy);
    m_pNodePath = copy(other.m_pNodePath);
    m_matPlace = other.m_matPlace;
    m_barFrame = other.m_barFrame;
    m_bVarElements = other.m_bVarElements;
    m_elements.clear();
    for (const auto& e : other.m_elements)
        if (e)
            m_elements.push_back(e->GetCopy());
    m_nTextArray = other.m_nTextArray;
    m_matArrayCommon = other.m_matArrayCommon;
    m_arrayCopyMats = other.m_arrayCopyMats;
    m_nExportFlag = other.m_nExportFlag;
    m_strExportPath = other.m_strExportPath;
    m_dCircleDiameter = other.m_dCircleDiameter;
    m_dBaseAngle = other.m_dBaseAngle;
    m_nCircleOption = other.m_nCircleOption;
    m_bAngleLimit = other.m_bAngleLimit;
    m_dAngleRange = other.m_dAngleRange;
    m_nPathTransMode = other.m_nPathTransMode;
    m_bPathFlip = other.m_bPathFlip;
    m_dPathBaseLen = other.m_dPathBaseLen;
    m_dPathOffsetLen = other.m_dPathOffsetLen;
    m_bSplit = other.m_bSplit;
    m_bMarkSelf = other.m_bMarkSelf;
    m_splits = other.m_splits;
    m_bFixedWidth = other.m_bFixedWidth;
    m_dFixedWidth = other.m_dFixedWidth;
    return *this;
}

void CEntSuperText::SetPath(const CSectChain* chain)
{
    m_pNodePath.reset();
    if (!chain) {
        m_pPath.reset();
        m_pOffsetPath.reset();
        m_pPathCopy.reset();
        return;
    }
    m_pPath = std::make_unique<CSectChain>(*chain);
    m_pPathCopy = std::make_unique<CSectChain>(*chain);
    m_pOffsetPath = std::make_unique<CSectChain>(*chain);
    m_pPath->UpdateBox();
    m_pPathCopy->UpdateBox();
    m_pOffsetPath->UpdateBox();
}

void CEntSuperText::UpdateTextPath()
{
    if (!m_pPathCopy)
        return;
    m_pPath = std::make_unique<CSectChain>(*m_pPathCopy);
    m_pOffsetPath = std::make_unique<CSectChain>(*m_pPathCopy);
    m_pPath->UpdateBox();
    m_pOffsetPath->UpdateBox();
}

CSectChain* CEntSuperText::GetNodeChain()
{
    if (GetType() != ENT_PATHTEXT || !m_pPath)
        return nullptr;
    if (!m_pNodePath) {
        m_pNodePath = std::make_unique<CSectChain>(*m_pPath);
        m_pNodePath->Transform(m_matPlace);
        m_pNodePath->InitAllNodeFlag(0);
        m_pNodePath->UpdateBox();
    }
    return m_pNodePath.get();
}

int CEntSuperText::PathFromNodeChain()
{
    CMatrix2d inv;
    if (!GetNodeChain() || !m_matPlace.GetInverse(inv))
        return 0;
    m_pPathCopy.reset(m_pNodePath->GetChainCopy());
    m_pPathCopy->Transform(inv);
    // The operator's picks belong to the node tool, not to the stored path.
    m_pPathCopy->InitAllNodeFlag(0);
    m_pPathCopy->UpdateBox();
    m_pNodePath->UpdateBox();
    UpdateTextPath();
    return 1;
}

int CEntSuperText::IsPointOnTextPath(const Pt2d& p, CPickParam& param)
{
    return AddChainHit(GetNodeChain(), p, Pt2d(0.0, 0.0), param);
}

CEntity* CEntSuperText::GetFirstCopyGroup() const
{
    CEntity* first = GetChildHead();
    if (first && (first->GetType() & 0xFFFF) == ENT_HATCH)
        return first->GetChildHead();
    return first;
}

namespace {

// The closed outlines of a character (strokes and dots enclose nothing).
void GlyphChains(const CEntity* e, std::vector<const CSectChain*>& out)
{
    if (e->IsHide())
        return;
    if (const CSectChain* c = e->GetSectChain(); c && c->IsClosed())
        out.push_back(c);
    for (const CEntity* k = e->GetChildHead(); k; k = k->GetNext())
        GlyphChains(k, out);
}

} // namespace

bool CEntSuperText::GetPaintedArea(std::vector<std::vector<Pt2d>>& loops, const CEntity* part) const
{
    const CFontMgr* fm = gf_GetFontMgr();
    const int font = m_font.m_nFontID;
    if (!fm || !(fm->GetFontAttrib(font) & FONTATTR_TRUETYPE) || fm->IsBarCodeFont(font))
        return false;
    const CEntHatchGroup* hatch = GetHatch();
    if (part && (!hatch || part->GetParent() != hatch))
        return false;
    // Every character of the copy groups asked for is an element of its own.
    std::vector<nc_PaintItem> items;
    const auto addGroup = [&items](const CEntity* group) {
        if (group->IsHide())
            return;
        for (const CEntity* ch = group->GetChildHead(); ch; ch = ch->GetNext()) {
            nc_PaintItem item;
            GlyphChains(ch, item.chains);
            if (!item.chains.empty())
                items.push_back(std::move(item));
        }
    };
    if (part)
        addGroup(part);
    else
        for (const CEntity* g = GetFirstCopyGroup(); g; g = g->GetNext())
            addGroup(g);
    if (items.empty())
        return false;
    return nc_PaintArea(items, CEntFillGroup::FillTol(), loops);
}

CEntHatchGroup* CEntSuperText::GetHatch() const
{
    CEntity* first = GetChildHead();
    return first && (first->GetType() & 0xFFFF) == ENT_HATCH ? static_cast<CEntHatchGroup*>(first) : nullptr;
}

CEntHatchGroup* CEntSuperText::AttachHatch(std::unique_ptr<CEntHatchGroup> h)
{
    if (!h)
        return nullptr;
    DropHatch();
    for (CEntity* g : DetachAllChild())
        if (!g->InsertToChildTail(h.get()))
            delete g;
    CEntHatchGroup* placed = h.get();
    if (!placed->InsertToChildTail(this))
        return nullptr;
    h.release();
    placed->ReHatchFill();
    UpdateBox(UPDATEBOX_TREE);
    return placed;
}

int CEntSuperText::DropHatch()
{
    CEntHatchGroup* hatch = GetHatch();
    if (!hatch)
        return 0;
    hatch->Remove();
    std::unique_ptr<CEntity> own(hatch);
    for (CEntity* g : hatch->DetachAllChild()) {
        if ((g->GetType() & 0xFFFF) != ENT_GROUP || !g->InsertToChildTail(this))
            delete g;
    }
    UpdateBox(UPDATEBOX_TREE);
    return 1;
}

std::vector<bool> CEntSuperText::GetVariableCharMask() const
{
    std::vector<bool> mask;
    if (!m_bVarElements || m_elements.empty())
        return mask;
    QString joined;
    for (const auto& e : m_elements) {
        const QString str = e->GetStr();
        joined += str;
        mask.insert(mask.end(), str.toStdU32String().size(), e->GetType() != TEXTELEM_FIXED);
    }
    if (joined != m_strText)
        mask.clear();
    return mask;
}

std::unique_ptr<CSectChain> CEntSuperText::MakeCirclePath(const Pt2d& centre, double diameter, double baseAngle,
                                                          int align, bool counterClockwise)
{
    constexpr int CIRCLE_POINTS = 360;
    const double r = diameter / 2.0;
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(baseAngle))
        return nullptr;
    // From the angle that puts the chosen point of the string at the base angle: the layout
    // places the start, middle or end of the string at the path's start, middle or end.
    const double dir = counterClockwise ? 1.0 : -1.0;
    const double start = baseAngle - dir * (align == 1 ? std::numbers::pi : align == 2 ? 2.0 * std::numbers::pi : 0.0);
    std::vector<Pt2d> pts;
    pts.reserve(CIRCLE_POINTS + 1);
    for (int k = 0; k <= CIRCLE_POINTS; ++k) {
        const double a = start + dir * 2.0 * std::numbers::pi * k / CIRCLE_POINTS;
        pts.emplace_back(centre.x + r * std::cos(a), centre.y + r * std::sin(a));
    }
    auto circle = std::make_unique<CSectChain>();
    circle->AddSectToTail(new CSectLine2d(int(pts.size()), pts.data()));
    circle->SetCloseFlag(1);
    circle->UpdateBox();
    return circle;
}

int CEntSuperText::RebuildAllStrCurve(int flags, int reserved)
{
    Q_UNUSED(flags);
    Q_UNUSED(reserved);
    CFontMgr* fm = gf_GetFontMgr();
    FontMetrics met;
    // A barcode font: its coder builds the children, not this layout.
    if (fm && fm->IsBarCodeFont(m_font.m_nFontID))
        return RebuildBarCode(fm->GetFontName(m_font.m_nFontID));
    if (!fm || !fm->GetMetrics(m_font.m_nFontID, met))
        return 0;
    const double height = m_font.m_dHeight;
    if (!(height > 0.0) || !std::isfinite(height) || !std::isfinite(m_font.m_dWidth))
        return 0;
    const double sy = height / met.m_dCapHeight;
    const double sx = 2.0 * m_font.m_dWidth / met.m_dCapHeight;
    const double lineStep = met.m_dLineHeight * sy + m_dLineSpace;
    // A text with elements and its circle switch on lies on its own circle unless it has a path.
    std::unique_ptr<CSectChain> ownCircle;
    if (GetType() == ENT_SUPERTEXT && m_bCirclePath && !(m_pOffsetPath && !m_pOffsetPath->IsEmpty()))
        ownCircle = MakeCirclePath(m_ptPos, m_dCircleDiameter, m_dBaseAngle, m_nAlign, (m_nCircleOption & 1) != 0);
    const CSectChain* pathChain = ownCircle ? ownCircle.get() : m_pOffsetPath.get();
    const bool onPath = pathChain && !pathChain->IsEmpty();
    const bool turnLetters = ownCircle && (m_nCircleOption & 2);
    const bool bold = m_font.m_bBold != 0, italic = m_font.m_bItalic != 0;

    // Advances along each line (down a column when vertical).
    const std::u32string text = GetLayoutText().left(MAX_TEXT_CHARS).toStdU32String();
    std::vector<PlacedChar> chars;
    std::vector<double> lineWidth(1, 0.0);
    double pen = 0.0;
    int line = 0;
    const std::vector<bool> cells = m_bFixedWidth && m_dFixedWidth > 0.0 ? GetVariableCharMask() : std::vector<bool>();
    size_t index = 0;
    for (char32_t c : text) {
        const bool inCell = index < cells.size() && cells[index];
        ++index;
        if (c == U'\r')
            continue;
        if (c == U'\n' && !onPath) {
            ++line;
            lineWidth.push_back(0.0);
            pen = 0.0;
            continue;
        }
        const FontGlyph* g = fm->GetGlyph(m_font.m_nFontID, c, bold, italic);
        if (!g)
            return 0;
        PlacedChar pc;
        pc.glyph = g;
        pc.line = line;
        double adv = m_bSameWidth ? m_font.m_dWidth : g->m_dAdvance * sx;
        if (c == U' ' && m_font.m_dSpaceWidth > 0.0)
            adv = m_font.m_dSpaceWidth;
        pc.adv = adv;
        if (m_bVertical && !onPath) {
            pc.x = pen;
            pen += height + m_font.m_dCharSpace;
        } else if (inCell) {
            pc.x = pen + (m_dFixedWidth - adv) / 2.0;
            pen += m_dFixedWidth;
        } else if (m_nSpaceMode == 1 && !IsBlank(g)) {
            pc.x = pen - g->m_dMinX * sx;
            pen = pc.x + g->m_dMaxX * sx + m_dSpaceDist;
        } else if (m_nSpaceMode == 2) {
            pc.x = pen;
            pen += m_dSpaceDist > 0.0 ? m_dSpaceDist : adv;
        } else {
            pc.x = pen;
            pen += adv + (m_nSpaceMode == 0 ? m_font.m_dCharSpace : m_dSpaceDist);
        }
        const double end = inCell && !m_bVertical ? pen : pc.x + (m_bVertical ? height : adv);
        lineWidth[size_t(line)] = std::max(lineWidth[size_t(line)], end);
        chars.push_back(pc);
    }

    double slant = std::tan(m_font.m_dCharAngle);
    const PathWalk walk(onPath ? pathChain : nullptr);
    auto group = std::make_unique<CEntGroup>();
    int made = 0;
    for (const PlacedChar& pc : chars) {
        if (IsBlank(pc.glyph))
            continue;
        double shear = slant;
        if (italic && !pc.glyph->m_bItalicFace)
            shear += std::tan(SYNTH_ITALIC_DEG * std::numbers::pi / 180.0);
        // Glyph units to the character's own frame: baseline at y 0, advance start at x 0.
        CMatrix2d glyph;
        glyph.m[0][0] = sx;
        glyph.m[1][1] = sy;
        glyph.m[1][0] = sy * shear;
        CMatrix2d place;
        if (onPath) {
            const double length = walk.Length();
            // A range-limited circle text spreads or squeezes its spacing over the range.
            double fit = 1.0;
            if (m_bCirclePath && m_bAngleLimit && m_dAngleRange > 0.0 && lineWidth[0] > 0.0)
                fit = length * std::min(m_dAngleRange, 2.0 * std::numbers::pi) / (2.0 * std::numbers::pi) / lineWidth[0];
            const double used = lineWidth[0] * fit;
            const double align = (m_nAlign == 1 ? (length - used) / 2.0 : m_nAlign == 2 ? length - used : 0.0)
                                 + m_dPathBaseLen;
            const double along = align + (pc.x + pc.adv / 2.0) * fit;
            Pt2d p;
            double angle = 0.0;
            if (m_bPathFlip) {
                walk.At(length - along, p, angle);
                angle += std::numbers::pi;
            } else {
                walk.At(along, p, angle);
            }
            if (m_nPathTransMode == PATHTRANS_PROJECT)
                angle = 0.0;
            double base = 0.0;
            switch (m_nPathBase) {
            case PATHBASE_TOP: base = -height; break;
            case PATHBASE_BOTTOM: base = met.m_dDescent * sy; break;
            case PATHBASE_CENTER: base = -height / 2.0; break;
            case PATHBASE_FREE: base = m_dPathOffsetLen; break;
            default: break;
            }
            place = CMatrix2d().Move(-pc.adv / 2.0, base);
            if (turnLetters)
                place = place * CMatrix2d().Rotate(0, 0, std::numbers::pi);
            place = place * CMatrix2d().Rotate(0, 0, angle) * CMatrix2d().Move(p.x, p.y);
        } else if (m_bVertical) {
            const double centre = (pc.glyph->m_dMinX + pc.glyph->m_dMaxX) * sx / 2.0;
            place = CMatrix2d().Move(m_ptPos.x + pc.line * lineStep - centre, m_ptPos.y - height - pc.x);
        } else {
            const double w = lineWidth[size_t(pc.line)];
            const double align = m_nAlign == 1 ? -w / 2.0 : m_nAlign == 2 ? -w : 0.0;
            place = CMatrix2d().Move(m_ptPos.x + align + pc.x, m_ptPos.y - pc.line * lineStep);
        }
        std::unique_ptr<CEntity> ent = MakeCharEntity(pc.glyph, glyph * place * m_matPlace, GetPen());
        if (ent->InsertToChildTail(group.get())) {
            ent.release();
            ++made;
        }
    }
    return InstallGroup(std::move(group), made);
}

namespace {

// How much the placement stretches the symbol along its own x and y (1 for a factor that is no
// positive number).
void PlacementScale(const CMatrix2d& place, double& sx, double& sy)
{
    const Pt2d o = place.TransformPt(Pt2d(0, 0));
    sx = o.Distance(place.TransformPt(Pt2d(1, 0)));
    sy = o.Distance(place.TransformPt(Pt2d(0, 1)));
    if (!(sx > 0.0) || !std::isfinite(sx))
        sx = 1.0;
    if (!(sy > 0.0) || !std::isfinite(sy))
        sy = 1.0;
}

// The barcode record a text keeps as text, with its type.
CBarCodeFont RecordOf(const QString& text, const QString& type)
{
    CBarCodeFont rec;
    BarCodeFromText(text, rec);
    rec.SetFontName(type);
    return rec;
}

} // namespace

int CEntSuperText::RebuildBarCode(const QString& type)
{
    const CBarCodeFont rec = RecordOf(m_strBarCodeFont, type);
    BarCodeGeometry g;
    // The symbol is built at the scale it is placed at, so its fill keeps the fill distance and
    // its inset the beam's; the placement then only turns, mirrors or shears it.
    double sx = 1.0, sy = 1.0;
    PlacementScale(m_matPlace, sx, sy);
    // A text the type refuses keeps the children it had.
    if (!BuildBarCode(rec, GetLayoutText(), g, sx, sy))
        return 0;
    m_barFrame = g.frame.IsEmpty() ? Box2d() : Box2d(g.frame.x1 / sx, g.frame.y1 / sy, g.frame.x2 / sx, g.frame.y2 / sy);
    const CMatrix2d m = CMatrix2d().Scale(0.0, 0.0, 1.0 / sx, 1.0 / sy) * CMatrix2d().Move(m_ptPos.x, m_ptPos.y) * m_matPlace;
    auto group = std::make_unique<CEntGroup>();
    const int pen = GetPen();
    int made = 0;
    auto add = [&](std::unique_ptr<CEntity> e) {
        if (e->InsertToChildTail(group.get())) {
            e.release();
            ++made;
        }
    };
    auto curve = [&](const auto& run, bool closed) {
        std::vector<Pt2d> pts;
        pts.reserve(run.size());
        for (const Pt2d& p : run)
            pts.push_back(m.TransformPt(p));
        auto c = std::make_unique<CEntCurve2d>(pts.data(), int(pts.size()));
        c->SetPen(pen);
        if (closed)
            c->m_chain.SetCloseFlag(1);
        c->UpdateBox();
        add(std::move(c));
    };
    for (const auto& run : g.outlines)
        curve(run, true);
    for (const auto& run : g.lines)
        curve(run, false);
    if (!g.points.empty()) {
        auto dots = std::make_unique<CEntPoint2d>();
        dots->SetPen(pen);
        for (const Pt2d& p : g.points)
            dots->AddPt(m.TransformPt(p));
        dots->UpdateBox();
        add(std::move(dots));
    }
    if (std::unique_ptr<CEntity> readable = BuildReadableText(rec, g, m))
        add(std::move(readable));
    return InstallGroup(std::move(group), made);
}

int CEntSuperText::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (dc && !IsHide() && (flags & ENTDRAW_FILLBARCODE) && m_var.IsBarCodeText()) {
        if (!(flags & ENTDRAW_CALLERCOLOR))
            dc->SetColor(GetPenColor(GetPen()));
        const CEntity* first = GetFirstCopyGroup();
        std::vector<Pt2d> storage, pts, part;
        for (const Pt2d& o : GetCopyOffsets(storage)) {
            CMatrix2d mm;
            mm.Move(o.x, o.y);
            if (m)
                mm = mm * (*m);
            for (const CEntity* group = first; group; group = group->GetNext())
                for (const CEntity* c = group->GetChildHead(); c; c = c->GetNext()) {
                    const CSectChain* chain = c->GetSectChain();
                    if (c->IsHide() || !chain || !chain->IsClosed())
                        continue;
                    pts.clear();
                    for (const CSectObject* sect = chain->GetSectHead(); sect; sect = sect->GetNext()) {
                        part.clear();
                        sect->GetPolyline(dc->GetScale() / 4.0, part);
                        pts.insert(pts.end(), part.begin(), part.end());
                    }
                    for (Pt2d& q : pts)
                        q = q * mm;
                    dc->FillPolygon(pts.data(), int(pts.size()));
                }
        }
    }
    return CEntity::Draw(dc, flags, m, kind);
}

std::unique_ptr<CEntity> CEntSuperText::BuildReadableText(const CBarCodeFont& rec, const BarCodeGeometry& g,
                                                          const CMatrix2d& m) const
{
    CFontMgr* fm = gf_GetFontMgr();
    if (!fm || g.text.isEmpty())
        return nullptr;
    // The record's text font, or the first outline font when it names none there is.
    int font = fm->GetFontID(rec.GetTextFontName());
    if (font >= 0 && fm->IsBarCodeFont(font))
        font = -1;
    for (int id = 0; font < 0 && id < fm->GetFontNumber(); ++id)
        if (!fm->IsBarCodeFont(id))
            font = id;
    FontMetrics met;
    if (font < 0 || !fm->GetMetrics(font, met) || !(met.m_dCapHeight > 0.0))
        return nullptr;
    const int pen = std::clamp(rec.m_nTextPen, 0, 255);
    auto chars = std::make_unique<CEntGroup>();
    chars->SetPen(pen);
    const double sy = g.cellHeight / met.m_dCapHeight;
    int i = 0, made = 0;
    for (char32_t c : g.text.toStdU32String()) {
        const double x = g.textOrigin.x + i++ * g.cellStep;
        const FontGlyph* glyph = fm->GetGlyph(font, c, false, false);
        if (IsBlank(glyph))
            continue;
        // Each character fills its cell: its advance is the cell width, its capitals the height.
        CMatrix2d scale;
        scale.m[0][0] = glyph->m_dAdvance > 0.0 ? g.cellWidth / glyph->m_dAdvance : sy;
        scale.m[1][1] = sy;
        std::unique_ptr<CEntity> ent = MakeCharEntity(glyph, scale * CMatrix2d().Move(x, g.textOrigin.y) * m, pen);
        if (ent->InsertToChildTail(chars.get())) {
            ent.release();
            ++made;
        }
    }
    if (made == 0)
        return nullptr;
    chars->UpdateBox(UPDATEBOX_TREE);
    if (!rec.Flag(BCF_HATCHTEXT))
        return chars;
    auto hatch = std::make_unique<CEntHatchGroup>();
    hatch->SetPen(pen);
    hatch->m_nMarkContour = rec.m_nContour;
    for (int k = 0; k < CEntHatchGroup::HATCH_BLOCKS; ++k)
        hatch->m_hatchParam[k] = rec.m_hatch[k];
    if (!chars->InsertToChildTail(hatch.get()))
        return chars;
    chars.release();
    hatch->ReHatchFill();
    hatch->UpdateBox(UPDATEBOX_TREE);
    return hatch;
}

bool CEntSuperText::HasOwnArrayLayout() const
{
    return (m_nTextArray & TEXTARRAY_ON) && GetArrayCount() > 1;
}

std::vector<std::unique_ptr<CEntity>> CEntSuperText::LayOutArrayCopies(std::unique_ptr<CEntGroup> group) const
{
    std::vector<std::unique_ptr<CEntity>> out;
    if (!HasOwnArrayLayout()) {
        out.push_back(std::move(group));
        return out;
    }
    const std::vector<CMatrix2d> mats = ArrayCopyMatrices();
    out.reserve(mats.size());
    for (const CMatrix2d& m : mats) {
        std::unique_ptr<CEntity> copy(group->GetTreeCopy());
        if (!copy)
            return {};
        if (!m.IsIdentity())
            copy->Transform(m);
        out.push_back(std::move(copy));
    }
    return out;
}

std::vector<CMatrix2d> CEntSuperText::ArrayCopyMatrices() const
{
    if (!HasOwnArrayLayout())
        return {CMatrix2d()};
    const std::vector<Pt2d> offsets = GetArrayOffsets();
    // A list that does not match the copies belongs to other counts: it places nothing.
    const bool own = m_arrayCopyMats.size() == offsets.size();
    std::vector<CMatrix2d> mats;
    mats.reserve(offsets.size());
    for (size_t j = 0; j < offsets.size(); ++j) {
        CMatrix2d m = CMatrix2d().Move(offsets[j].x, offsets[j].y) * m_matArrayCommon;
        if (own)
            m = m * m_arrayCopyMats[j];
        mats.push_back(m);
    }
    return mats;
}

bool CEntSuperText::BarCodeRecord(CBarCodeFont& rec) const
{
    if (!m_var.IsBarCodeText())
        return false;
    rec = RecordOf(m_strBarCodeFont, gf_GetFontMgr()->GetFontName(m_font.m_nFontID));
    return true;
}

bool CEntSuperText::BarCodeNarrowestAt(double kx, double ky, double& narrowest, double& beam) const
{
    CBarCodeFont rec;
    if (!BarCodeRecord(rec))
        return false;
    double sx = 1.0, sy = 1.0;
    PlacementScale(m_matPlace, sx, sy);
    BarCodeGeometry g;
    if (!BuildBarCode(rec, GetLayoutText(), g, sx * kx, sy * ky))
        return false;
    narrowest = g.narrowest;
    beam = std::max(0.0, rec.m_dExtra[0]);
    return true;
}

Box2d CEntSuperText::CalcOwnBox() const
{
    Box2d box = CEntity::CalcOwnBox();
    if (!m_var.IsBarCodeText())
        return box;
    if (!m_barFrame) {
        CBarCodeFont rec;
        BarCodeGeometry g;
        m_barFrame = BarCodeRecord(rec) && BuildBarCode(rec, GetLayoutText(), g) ? g.frame : Box2d();
    }
    const Box2d& f = *m_barFrame;
    if (f.IsEmpty())
        return box;
    const CMatrix2d place = CMatrix2d().Move(m_ptPos.x, m_ptPos.y) * m_matPlace;
    for (const CMatrix2d& copy : ArrayCopyMatrices()) {
        const CMatrix2d m = place * copy;
        for (const Pt2d& corner : {f.GetMinPt(), Pt2d(f.x2, f.y1), f.GetMaxPt(), Pt2d(f.x1, f.y2)})
            box += m.TransformPt(corner);
    }
    return box;
}

int CEntSuperText::InstallGroup(std::unique_ptr<CEntGroup> group, int made)
{
    group->SetPen(GetPen());
    std::vector<std::unique_ptr<CEntity>> copies = LayOutArrayCopies(std::move(group));
    if (copies.empty())
        return 0;
    InstallCopies(std::move(copies));
    return made;
}

void CEntSuperText::InstallCopies(std::vector<std::unique_ptr<CEntity>> copies)
{
    // A hatch keeps its place as first child and takes the new groups.
    CEntity* hatch = GetChildHead();
    if (hatch && (hatch->GetType() & 0xFFFF) != ENT_HATCH)
        hatch = nullptr;
    CEntity* holder = hatch ? hatch : this;
    for (CEntity* old = holder->GetChildHead(); old;) {
        CEntity* next = old->GetNext();
        if (old != hatch) {
            old->Remove();
            delete old;
        }
        old = next;
    }
    for (std::unique_ptr<CEntity>& copy : copies)
        if (copy->InsertToChildTail(holder))
            copy.release();
    if (hatch)
        static_cast<CEntHatchGroup*>(hatch)->ReHatchFill();
    UpdateBox(UPDATEBOX_TREE);
}

int CEntSuperText::Transform(const CMatrix2d& m, int kind)
{
    if (!CanTransform(m))
        return 0;
    double sx = 1.0, sy = 1.0;
    PlacementScale(m_matPlace, sx, sy);
    const int r = CEntity::Transform(m, kind);
    if (r) {
        m_matPlace = m_matPlace * m;
        if (m_pNodePath) {
            m_pNodePath->Transform(m);
            m_pNodePath->UpdateBox();
        }
        // The copies are children and went with the text as one piece: the steps between
        // them turn with it, and the copies' matrices, which act in document space, are
        // conjugated, so the next layout puts every copy where it is now.
        CMatrix2d inv;
        if (HasOwnArrayLayout() && m.GetInverse(inv)) {
            TurnArraySteps(m);
            m_matArrayCommon = inv * m_matArrayCommon * m;
            for (CMatrix2d& c : m_arrayCopyMats)
                c = inv * c * m;
        }
        // A barcode whose size changed is built again at its new scale (see RebuildBarCode).
        double nx = 1.0, ny = 1.0;
        PlacementScale(m_matPlace, nx, ny);
        if (m_var.IsBarCodeText() && (std::fabs(nx - sx) > 1e-9 * sx || std::fabs(ny - sy) > 1e-9 * sy))
            RebuildAllStrCurve();
        // The frame follows the placement, which changed after the children's boxes were made.
        if (m_var.IsBarCodeText())
            UpdateBox(UPDATEBOX_SELF);
    }
    return r;
}

int CEntSuperText::ScaleBarCodeUnit(double f)
{
    if (!m_var.IsBarCodeText())
        return 0;
    CBarCodeFont rec;
    BarCodeFromText(m_strBarCodeFont, rec);
    ScaleBarCodeLaserLengths(rec, f);
    m_strBarCodeFont = BarCodeToText(rec);
    RebuildAllStrCurve();
    return 1;
}

int CEntSuperText::ScaleCharHeight(double k)
{
    if (!(k > 0.0) || !std::isfinite(k) || k == 1.0 || m_var.IsBarCodeText())
        return 0;
    const CSectChain* path = m_pOffsetPath.get();
    if ((path && !path->IsEmpty()) || m_bCirclePath)
        return 0;
    const CFontAttrib font = m_font;
    const CMatrix2d place = m_matPlace;
    m_font.m_dHeight *= k;
    m_matPlace = CMatrix2d().Scale(0.0, m_ptPos.y, 1.0, 1.0 / k) * m_matPlace;
    const int made = RebuildAllStrCurve();
    if (made <= 0) {
        m_font = font;
        m_matPlace = place;
    }
    return made;
}

int CEntSuperText::WriteOwn(CRecordWriter& w) const
{
    for (double v : {m_font.m_dHeight, m_font.m_dWidth, m_font.m_dCharSpace, m_font.m_dCharAngle,
                     m_font.m_dSpaceWidth, m_ptPos.x, m_ptPos.y, m_dLineSpace, m_dSpaceDist})
        if (!std::isfinite(v))
            return 0;
    w.WriteI32(TEXT_VERSION);
    w.WriteString(m_strText);
    w.WriteI32(m_font.m_nFontID);
    w.WriteDouble(m_font.m_dHeight);
    w.WriteDouble(m_font.m_dWidth);
    w.WriteDouble(m_font.m_dCharSpace);
    w.WriteDouble(m_font.m_dCharAngle);
    w.WriteDouble(m_font.m_dSpaceWidth);
    w.WriteI32(m_font.m_bBold);
    w.WriteI32(m_font.m_bItalic);
    w.WriteI32(m_nAlign);
    w.WriteI32(m_bSameWidth);
    w.WritePt(m_ptPos);
    w.WriteDouble(m_dLineSpace);
    w.WriteI32(m_nSpaceMode);
    w.WriteDouble(m_dSpaceDist);
    w.WriteI32(m_bVertical);
    w.WriteI32(m_nPathBase);
    w.WriteI32(m_bCirclePath);
    w.WriteString(m_strBarCodeFont);
    w.WriteMatrix(m_matPlace);
    // Each path in a record of its own: a chain reads to the end of its record.
    for (const auto* c : {m_pPath.get(), m_pOffsetPath.get(), m_pPathCopy.get()}) {
        w.WriteI32(c ? 1 : 0);
        if (!c)
            continue;
        w.BeginRecord(1);
        const int ok = CEntCurve2d::WriteChain(w, *c);
        w.EndRecord();
        if (!ok)
            return 0;
    }
    return WriteExtension(w);
}

int CEntSuperText::WriteExtension(CRecordWriter& w) const
{
    for (double v : {m_dAngleRange, m_dPathBaseLen, m_dPathOffsetLen, m_dFixedWidth, m_dCircleDiameter, m_dBaseAngle})
        if (!std::isfinite(v))
            return 0;
    w.BeginRecord(2);
    w.WriteI32(m_bVarElements);
    w.WriteI32(qint32(m_elements.size()));
    for (const auto& e : m_elements) {
        w.WriteU16(quint16(e->GetType()));
        w.BeginRecord(3);
        const int ok = e->Write(w);
        w.EndRecord();
        if (!ok)
            return 0;
    }
    w.WriteI32(m_nTextArray);
    w.WriteMatrix(m_matArrayCommon);
    w.WriteI32(qint32(m_arrayCopyMats.size()));
    for (const CMatrix2d& m : m_arrayCopyMats)
        w.WriteMatrix(m);
    w.WriteI32(m_nExportFlag);
    w.WriteString(m_strExportPath);
    w.WriteI32(m_nCircleOption);
    w.WriteI32(m_bAngleLimit);
    w.WriteDouble(m_dAngleRange);
    w.WriteI32(m_nPathTransMode);
    w.WriteI32(m_bPathFlip);
    w.WriteDouble(m_dPathBaseLen);
    w.WriteDouble(m_dPathOffsetLen);
    w.WriteI32(m_bSplit);
    w.WriteI32(m_bMarkSelf);
    w.WriteI32(m_bFixedWidth);
    w.WriteDouble(m_dFixedWidth);
    w.WriteI32(qint32(m_splits.size()));
    for (const CTextSplitElement& e : m_splits) {
        w.WriteU16(e.m_nType);
        w.WriteU16(e.m_nFlags);
        w.WriteI32(e.m_nPos);
        w.WriteI32(e.m_nLen);
        w.WriteString(e.m_strName);
    }
    w.WriteDouble(m_dCircleDiameter);
    w.WriteDouble(m_dBaseAngle);
    return w.EndRecord();
}

int CEntSuperText::ReadExtension(CRecordReader& r, int version)
{
    quint32 tag = 0;
    CRecordReader b;
    if (!r.ReadRecord(tag, b) || tag != 2)
        return 0;
    CEntSuperText t;
    qint32 n = 0;
    if (!b.ReadI32(n) || (t.m_bVarElements = n, !b.ReadI32(n)) || n < 0 || n > MAX_ELEMENTS)
        return 0;
    for (qint32 i = 0; i < n; ++i) {
        quint16 kind = 0;
        CRecordReader body;
        if (!b.ReadU16(kind) || !b.ReadRecord(tag, body))
            return 0;
        std::unique_ptr<CTextElement> e = DynamicCreateTextElement(kind);
        if (!e || !e->Read(body))
            return 0;
        t.m_elements.push_back(std::move(e));
    }
    if (!b.ReadI32(t.m_nTextArray) || !b.ReadMatrix(t.m_matArrayCommon) || !b.ReadI32(n) || n < 0 || n > MAX_ARRAY_COPIES)
        return 0;
    t.m_arrayCopyMats.resize(size_t(n));
    for (CMatrix2d& m : t.m_arrayCopyMats)
        if (!b.ReadMatrix(m) || !IsMatrixInRange(m))
            return 0;
    if (!b.ReadI32(t.m_nExportFlag) || !b.ReadString(t.m_strExportPath, 1 << 16) || !b.ReadI32(t.m_nCircleOption)
        || !b.ReadI32(t.m_bAngleLimit) || !b.ReadDouble(t.m_dAngleRange) || !b.ReadI32(t.m_nPathTransMode)
        || !b.ReadI32(t.m_bPathFlip) || !b.ReadDouble(t.m_dPathBaseLen) || !b.ReadDouble(t.m_dPathOffsetLen)
        || !b.ReadI32(t.m_bSplit) || !b.ReadI32(t.m_bMarkSelf) || !b.ReadI32(t.m_bFixedWidth)
        || !b.ReadDouble(t.m_dFixedWidth) || !b.ReadI32(n) || n < 0 || n > MAX_ELEMENTS)
        return 0;
    for (qint32 i = 0; i < n; ++i) {
        CTextSplitElement e;
        if (!b.ReadU16(e.m_nType) || !b.ReadU16(e.m_nFlags) || !b.ReadI32(e.m_nPos) || !b.ReadI32(e.m_nLen)
            || !b.ReadString(e.m_strName, 1 << 16))
            return 0;
        t.m_splits.push_back(e);
    }
    // Older records have no circle of their own: the defaults stay.
    if (version >= 4 && (!b.ReadDouble(t.m_dCircleDiameter) || !b.ReadDouble(t.m_dBaseAngle)))
        return 0;
    for (double v : {t.m_dAngleRange, t.m_dPathBaseLen, t.m_dPathOffsetLen, t.m_dFixedWidth, t.m_dCircleDiameter,
                     t.m_dBaseAngle})
        if (!std::isfinite(v))
            return 0;
    if (!IsMatrixInRange(t.m_matArrayCommon))
        return 0;
    m_bVarElements = t.m_bVarElements;
    m_elements = std::move(t.m_elements);
    m_nTextArray = t.m_nTextArray;
    m_matArrayCommon = t.m_matArrayCommon;
    m_arrayCopyMats = std::move(t.m_arrayCopyMats);
    m_nExportFlag = t.m_nExportFlag;
    m_strExportPath = t.m_strExportPath;
    m_dCircleDiameter = t.m_dCircleDiameter;
    m_dBaseAngle = t.m_dBaseAngle;
    m_nCircleOption = t.m_nCircleOption;
    m_bAngleLimit = t.m_bAngleLimit;
    m_dAngleRange = t.m_dAngleRange;
    m_nPathTransMode = t.m_nPathTransMode;
    m_bPathFlip = t.m_bPathFlip;
    m_dPathBaseLen = t.m_dPathBaseLen;
    m_dPathOffsetLen = t.m_dPathOffsetLen;
    m_bSplit = t.m_bSplit;
    m_bMarkSelf = t.m_bMarkSelf;
    m_bFixedWidth = t.m_bFixedWidth;
    m_dFixedWidth = t.m_dFixedWidth;
    m_splits = std::move(t.m_splits);
    return 1;
}

int CEntSuperText::ReadOwn(CRecordReader& r)
{
    qint32 version = 0;
    CEntSuperText t;
    qint32 font = 0, bold = 0, italic = 0, align = 0, same = 0, mode = 0, vert = 0, base = 0, circle = 0;
    if (!r.ReadI32(version) || version < 1 || !r.ReadString(t.m_strText, 1 << 20) || !r.ReadI32(font)
        || !r.ReadDouble(t.m_font.m_dHeight) || !r.ReadDouble(t.m_font.m_dWidth) || !r.ReadDouble(t.m_font.m_dCharSpace)
        || !r.ReadDouble(t.m_font.m_dCharAngle) || !r.ReadDouble(t.m_font.m_dSpaceWidth) || !r.ReadI32(bold)
        || !r.ReadI32(italic) || !r.ReadI32(align) || !r.ReadI32(same) || !r.ReadPt(t.m_ptPos)
        || !r.ReadDouble(t.m_dLineSpace) || !r.ReadI32(mode) || !r.ReadDouble(t.m_dSpaceDist) || !r.ReadI32(vert)
        || !r.ReadI32(base) || !r.ReadI32(circle) || !r.ReadString(t.m_strBarCodeFont, 4096)
        || !r.ReadMatrix(t.m_matPlace))
        return 0;
    if (!IsMatrixInRange(t.m_matPlace) || !IsTransformable(t.m_matPlace) || font < 0)
        return 0;
    for (double v : {t.m_font.m_dHeight, t.m_font.m_dWidth, t.m_font.m_dCharSpace, t.m_font.m_dCharAngle,
                     t.m_font.m_dSpaceWidth, t.m_ptPos.x, t.m_ptPos.y, t.m_dLineSpace, t.m_dSpaceDist})
        if (!std::isfinite(v))
            return 0;
    std::unique_ptr<CSectChain>* chains[] = {&m_pPath, &m_pOffsetPath, &m_pPathCopy};
    std::unique_ptr<CSectChain> read[3];
    for (auto& c : read) {
        qint32 has = 0;
        if (!r.ReadI32(has))
            return 0;
        if (has) {
            quint32 tag = 0;
            CRecordReader body;
            c = std::make_unique<CSectChain>();
            if (!r.ReadRecord(tag, body) || !CEntCurve2d::ReadChain(body, *c))
                return 0;
            c->UpdateBox();
        }
    }
    m_strText = t.m_strText;
    m_font = t.m_font;
    m_font.m_nFontID = font;
    m_font.m_bBold = bold;
    m_font.m_bItalic = italic;
    m_nAlign = std::clamp(int(align), 0, 2);
    m_bSameWidth = same;
    m_ptPos = t.m_ptPos;
    m_dLineSpace = t.m_dLineSpace;
    m_nSpaceMode = std::clamp(int(mode), 0, 2);
    m_dSpaceDist = t.m_dSpaceDist;
    m_bVertical = vert;
    if (version < 3 && base == 2)
        base = PATHBASE_CENTER;
    m_nPathBase = std::clamp(int(base), int(PATHBASE_BASE), int(PATHBASE_FREE));
    m_bCirclePath = circle;
    m_strBarCodeFont = t.m_strBarCodeFont;
    m_matPlace = t.m_matPlace;
    m_barFrame.reset();
    // Texts written before elements and arrays end after their paths.
    if (version >= 2 && !ReadExtension(r, version))
        return 0;
    for (int i = 0; i < 3; ++i)
        *chains[i] = std::move(read[i]);
    m_pNodePath.reset();
    return 1;
}

QString CEntSuperText::ElementsString(const std::vector<std::unique_ptr<CTextElement>>& elements)
{
    QString s;
    for (const auto& e : elements) {
        if (!e)
            continue;
        if (e->GetFlags() & TEXTELEM_FLAG_CHANGELINE)
            s += QLatin1Char('\n');
        else if (e->GetFlags() & TEXTELEM_FLAG_USERNAME)
            s += gf_GetCurUserName();
        else
            s += e->GetStr(0, 0);
    }
    return s;
}

QString CEntSuperText::GetLayoutText() const
{
    return m_bVarElements ? ElementsString(m_elements) : m_strText;
}
