#include "platform/fennix/text/FontMgr.h"

#include "platform/fennix/text/BarCode.h"
#include "platform/fennix/text/JsfFont.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/ShxFont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

namespace {

enum FaceStyle { STYLE_REGULAR = 0, STYLE_BOLD = 1, STYLE_ITALIC = 2, STYLE_BOLDITALIC = 3 };

// A glyph with more points than this is damaged, not drawn.
constexpr int MAX_GLYPH_POINTS = 100000;

int StyleOf(bool bold, bool italic)
{
    return (bold ? STYLE_BOLD : 0) | (italic ? STYLE_ITALIC : 0);
}

// Outline walk: each contour as cubic Bezier points.
struct Decomposer
{
    std::vector<std::vector<Pt2d>> contours;
    Pt2d cur;

    static Pt2d P(const FT_Vector* v) { return Pt2d(double(v->x), double(v->y)); }
    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        d->Close();
        d->cur = P(to);
        d->contours.push_back({d->cur});
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        const Pt2d b = P(to);
        d->Cubic(d->cur + (b - d->cur) / 3.0, d->cur + (b - d->cur) * (2.0 / 3.0), b);
        return 0;
    }
    static int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        auto* d = static_cast<Decomposer*>(user);
        const Pt2d q = P(c), b = P(to);
        d->Cubic(d->cur + (q - d->cur) * (2.0 / 3.0), b + (q - b) * (2.0 / 3.0), b);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        static_cast<Decomposer*>(user)->Cubic(P(c1), P(c2), P(to));
        return 0;
    }
    void Cubic(const Pt2d& c1, const Pt2d& c2, const Pt2d& b)
    {
        if (contours.empty())
            contours.push_back({cur});
        auto& c = contours.back();
        c.push_back(c1);
        c.push_back(c2);
        c.push_back(b);
        cur = b;
    }
    // Every contour ends where it began.
    void Close()
    {
        if (contours.empty())
            return;
        auto& c = contours.back();
        if (c.size() < 4) {
            contours.pop_back();
            return;
        }
        if (c.back() != c.front())
            Cubic(cur + (c.front() - cur) / 3.0, cur + (c.front() - cur) * (2.0 / 3.0), c.front());
    }
};

QString FamilyOf(FT_Face face)
{
    return face->family_name ? QString::fromUtf8(face->family_name) : QString();
}

int StyleOfFace(FT_Face face)
{
    return StyleOf((face->style_flags & FT_STYLE_FLAG_BOLD) != 0, (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
}

} // namespace

struct CFontMgr::JsfFile
{
    QByteArray data;
    JSF_FontHeader header;
};

struct CFontMgr::ShxFile
{
    CShxFont font;
};

struct CFontMgr::Face
{
    FT_Face face = nullptr;
    int style = STYLE_REGULAR;   // the style the face really has
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

CFontMgr::CFontMgr(int flags) : m_nFlags(flags)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0)
        m_pLibrary = lib;
}

bool CFontMgr::SetLegacyCodePage(const QString& name)
{
    if (!gf_SetLegacyCodePage(name))
        return false;
    // Shape glyphs looked up in the old page are stale.
    for (auto it = m_glyphs.begin(); it != m_glyphs.end();)
        it = (GetFontAttrib(std::get<0>(it->first)) & FONTATTR_SHX) ? m_glyphs.erase(it) : std::next(it);
    return true;
}

CFontMgr::~CFontMgr()
{
    m_glyphs.clear();
    m_faces.clear();
    m_jsf.clear();
    m_shx.clear();
    if (m_pLibrary)
        FT_Done_FreeType(static_cast<FT_Library>(m_pLibrary));
}

int CFontMgr::Create(const QString& fontDir, bool withSystem)
{
    m_glyphs.clear();
    m_faces.clear();
    m_jsf.clear();
    m_shx.clear();
    m_fonts.clear();
    auto addFace = [this](const QString& file, int index, const QString& family, int style) {
        if (family.isEmpty())
            return;
        auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                               [&](const FontRecord& r) { return r.m_strName.compare(family, Qt::CaseInsensitive) == 0; });
        if (it == m_fonts.end()) {
            FontRecord r;
            r.m_strName = family;
            r.m_nAttrib = FONTATTR_TRUETYPE;
            m_fonts.push_back(r);
            it = m_fonts.end() - 1;
        }
        if (it->m_strFile[style].isEmpty()) {
            it->m_strFile[style] = file;
            it->m_nFaceIndex[style] = index;
        }
    };

    if (!fontDir.isEmpty()) {
        const QStringList files = QDir(fontDir).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                                           QStringLiteral("*.ttc"), QStringLiteral("*.TTF"),
                                                           QStringLiteral("*.OTF"), QStringLiteral("*.TTC")},
                                                          QDir::Files, QDir::Name);
        // Stroke fonts first, so that font 0 of a new work directory is an engraving font; the
        // dot-matrix fonts after the folder's other fonts. JSF fonts are named by their header
        // (the file name when it has none).
        std::vector<FontRecord> dotFonts;
        const QStringList jsf = (m_nFlags & (FONTATTR_JSF | FONTATTR_DOTMATRIX))
                                    ? QDir(fontDir).entryList({QStringLiteral("*.jsf"), QStringLiteral("*.JSF")}, QDir::Files, QDir::Name)
                                    : QStringList();
        for (const QString& name : jsf) {
            const QString path = QDir(fontDir).filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || f.size() > MAX_FONT_FILE)
                continue;
            JSF_FontHeader h;
            if (!IsJsfFont(f.readAll(), h))
                continue;
            const int attrib = h.m_nKind == JSF_KIND_DOTMATRIX ? FONTATTR_DOTMATRIX : FONTATTR_JSF;
            const QString family = h.m_strName.isEmpty() ? QFileInfo(name).completeBaseName() : h.m_strName;
            if (!(m_nFlags & attrib) || GetFontID(family) >= 0)
                continue;
            FontRecord r;
            r.m_strName = family;
            r.m_nAttrib = attrib;
            for (QString& file : r.m_strFile)
                file = path;
            (attrib == FONTATTR_DOTMATRIX ? dotFonts : m_fonts).push_back(r);
        }
        for (const QString& name : QDir(fontDir).entryList({QStringLiteral("*.shx"), QStringLiteral("*.SHX")}, QDir::Files, QDir::Name)) {
            const QString path = QDir(fontDir).filePath(name);
            QFile f(path);
            CShxFont shx;
            if (!f.open(QIODevice::ReadOnly) || f.size() > MAX_FONT_FILE || !shx.Load(f.readAll()))
                continue;
            const QString family = QFileInfo(name).completeBaseName();
            if (GetFontID(family) >= 0)
                continue;
            FontRecord r;
            r.m_strName = family;
            r.m_nAttrib = FONTATTR_SHX;
            for (QString& file : r.m_strFile)
                file = path;
            m_fonts.push_back(r);
        }
        for (const QString& name : (m_nFlags & FONTATTR_TRUETYPE) && m_pLibrary ? files : QStringList()) {
            const QString path = QDir(fontDir).filePath(name);
            FT_Face face = nullptr;
            if (FT_New_Face(static_cast<FT_Library>(m_pLibrary), QFile::encodeName(path).constData(), 0, &face) != 0)
                continue;
            if (FT_IS_SCALABLE(face))
                addFace(path, 0, FamilyOf(face), StyleOfFace(face));
            FT_Done_Face(face);
        }
        for (const FontRecord& r : dotFonts)
            if (GetFontID(r.m_strName) < 0)
                m_fonts.push_back(r);
    }

    if (withSystem && (m_nFlags & FONTATTR_TRUETYPE) && m_pLibrary && FcInit()) {
        std::vector<std::tuple<QString, QString, int, int>> sys;
        FcPattern* pat = FcPatternCreate();
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_SCALABLE, nullptr);
        if (FcFontSet* set = FcFontList(nullptr, pat, os)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                FcChar8* file = nullptr;
                int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
                FcBool scalable = FcFalse;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch
                    || FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                    continue;
                FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
                if (!scalable)
                    continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
                // Only the plain four styles of a family: light or condensed faces are not its regular.
                const bool bold = weight >= FC_WEIGHT_BOLD;
                if (!bold && weight != FC_WEIGHT_REGULAR && weight != FC_WEIGHT_BOOK && weight != FC_WEIGHT_MEDIUM)
                    continue;
                sys.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(family)),
                                 QString::fromUtf8(reinterpret_cast<const char*>(file)), index,
                                 StyleOf(bold, slant != FC_SLANT_ROMAN));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        // Sorted, so ids do not depend on the order fontconfig happens to list files in.
        std::sort(sys.begin(), sys.end());
        for (const auto& [family, file, index, style] : sys)
            addFace(file, index, family, style);
    }
    // A family must have a face for its plain style.
    for (FontRecord& r : m_fonts)
        for (int s : {STYLE_REGULAR, STYLE_ITALIC, STYLE_BOLD, STYLE_BOLDITALIC})
            if (r.m_strFile[STYLE_REGULAR].isEmpty() && !r.m_strFile[s].isEmpty()) {
                r.m_strFile[STYLE_REGULAR] = r.m_strFile[s];
                r.m_nFaceIndex[STYLE_REGULAR] = r.m_nFaceIndex[s];
            }
    // The barcode types last: a coder, not a file, draws them.
    m_coders.clear();
    if (withSystem || (m_nFlags & FONTATTR_BARCODE))
        for (const BarCodeType& t : BarCodeTypes()) {
            const QString name = QString::fromLatin1(t.name);
            if (GetFontID(name) >= 0)
                continue;
            FontRecord r;
            r.m_strName = name;
            r.m_nAttrib = FONTATTR_BARCODE;
            m_fonts.push_back(r);
            auto coder = std::make_unique<CBarCodeCoder>();
            coder->SetFontName(name);
            m_coders[name] = std::move(coder);
        }
    return GetFontNumber();
}

const CBarCodeFont* CFontMgr::GetBarCodeFont(const QString& name) const
{
    const auto it = m_coders.find(name);
    return it == m_coders.end() ? nullptr : it->second.get();
}

int CFontMgr::GetFontAttrib(int id) const
{
    return id >= 0 && id < GetFontNumber() ? m_fonts[size_t(id)].m_nAttrib : 0;
}

QString CFontMgr::GetFontName(int id) const
{
    return id >= 0 && id < GetFontNumber() ? m_fonts[size_t(id)].m_strName : QString();
}

int CFontMgr::GetFontID(const QString& name) const
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].m_strName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int CFontMgr::MatchFont(const QString& family) const
{
    if (family.isEmpty() || !FcInit())
        return -1;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    int id = -1;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        id = GetFontID(QString::fromUtf8(reinterpret_cast<const char*>(name)));
        if (!(GetFontAttrib(id) & FONTATTR_TRUETYPE))
            id = -1;
    }
    if (match)
        FcPatternDestroy(match);
    return id;
}

const FontRecord* CFontMgr::GetFontRecord(int id) const
{
    return id >= 0 && id < GetFontNumber() ? &m_fonts[size_t(id)] : nullptr;
}

int CFontMgr::GetFontCount(int attrib) const
{
    return int(std::count_if(m_fonts.begin(), m_fonts.end(), [&](const FontRecord& r) { return (r.m_nAttrib & attrib) != 0; }));
}

CFontMgr::Face* CFontMgr::OpenFace(int id, int style)
{
    const FontRecord* rec = GetFontRecord(id);
    if (!rec || !m_pLibrary)
        return nullptr;
    // The nearest style the family has: the style asked, else without bold, else without
    // italic, else the plain face.
    int have = style;
    for (int s : {style, style & STYLE_ITALIC, style & STYLE_BOLD, int(STYLE_REGULAR)})
        if (!rec->m_strFile[s].isEmpty()) {
            have = s;
            break;
        }
    auto key = std::make_pair(id, have);
    auto it = m_faces.find(key);
    if (it != m_faces.end())
        return it->second.get();
    auto face = std::make_unique<Face>();
    face->style = have;
    if (rec->m_strFile[have].isEmpty()
        || FT_New_Face(static_cast<FT_Library>(m_pLibrary), QFile::encodeName(rec->m_strFile[have]).constData(),
                       rec->m_nFaceIndex[have], &face->face) != 0) {
        face->face = nullptr;
        m_faces.emplace(key, nullptr);
        return nullptr;
    }
    FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
    return m_faces.emplace(key, std::move(face)).first->second.get();
}

CFontMgr::JsfFile* CFontMgr::OpenJsf(int id)
{
    const FontRecord* rec = GetFontRecord(id);
    if (!rec || !(rec->m_nAttrib & (FONTATTR_JSF | FONTATTR_DOTMATRIX)))
        return nullptr;
    if (auto it = m_jsf.find(id); it != m_jsf.end())
        return it->second.get();
    auto file = std::make_unique<JsfFile>();
    QFile f(rec->m_strFile[STYLE_REGULAR]);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MAX_FONT_FILE)
        return m_jsf.emplace(id, nullptr).first->second.get();
    file->data = f.readAll();
    if (!IsJsfFont(file->data, file->header))
        return m_jsf.emplace(id, nullptr).first->second.get();
    return m_jsf.emplace(id, std::move(file)).first->second.get();
}

const FontGlyph* CFontMgr::GetJsfGlyph(int id, char32_t code)
{
    JsfFile* f = OpenJsf(id);
    if (!f)
        return nullptr;
    auto g = std::make_unique<FontGlyph>();
    JsfGlyph jg;
    const bool has = ReadJsfGlyph(f->data, f->header, quint32(code), jg);
    bool first = true;
    for (const JsfStroke& st : jg.m_strokes) {
        for (const Pt2d& p : st.m_pts) {
            g->m_dMinX = first ? p.x : std::min(g->m_dMinX, p.x);
            g->m_dMaxX = first ? p.x : std::max(g->m_dMaxX, p.x);
            first = false;
        }
        if (st.m_nKind == JSF_POINTS || st.m_pts.size() < 2)
            g->m_dots.insert(g->m_dots.end(), st.m_pts.begin(), st.m_pts.end());
        else
            g->m_strokes.push_back(st.m_pts);
    }
    // Without its own advance a glyph takes its ink and a fifth of the space; a code without a
    // glyph takes the space.
    const double space = f->header.m_fNarrowAdvance;
    g->m_dAdvance = jg.m_dAdvance > 0.0 ? jg.m_dAdvance : (has && !first ? g->m_dMaxX + space / 5.0 : space);
    return m_glyphs.emplace(std::make_tuple(id, code, 0), std::move(g)).first->second.get();
}

CFontMgr::ShxFile* CFontMgr::OpenShx(int id)
{
    const FontRecord* rec = GetFontRecord(id);
    if (!rec || !(rec->m_nAttrib & FONTATTR_SHX))
        return nullptr;
    if (auto it = m_shx.find(id); it != m_shx.end())
        return it->second.get();
    auto file = std::make_unique<ShxFile>();
    QFile f(rec->m_strFile[STYLE_REGULAR]);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MAX_FONT_FILE || !file->font.Load(f.readAll()))
        return m_shx.emplace(id, nullptr).first->second.get();
    return m_shx.emplace(id, std::move(file)).first->second.get();
}

const FontGlyph* CFontMgr::GetShxGlyph(int id, char32_t code)
{
    ShxFile* f = OpenShx(id);
    if (!f)
        return nullptr;
    auto g = std::make_unique<FontGlyph>();
    double advance = 0.0;
    std::vector<std::vector<Pt2d>> strokes;
    // Unicode shape fonts index by the character; the others by its code in the legacy page.
    const quint32 shape = f->font.GetForm() == SHX_UNIFONT ? quint32(code) : gf_LegacyCode(code);
    const bool has = f->font.DecodeShape(shape, strokes, advance);
    bool first = true;
    for (auto& st : strokes) {
        for (const Pt2d& p : st) {
            g->m_dMinX = first ? p.x : std::min(g->m_dMinX, p.x);
            g->m_dMaxX = first ? p.x : std::max(g->m_dMaxX, p.x);
            first = false;
        }
        if (st.size() < 2)
            g->m_dots.insert(g->m_dots.end(), st.begin(), st.end());
        else
            g->m_strokes.push_back(std::move(st));
    }
    const double above = f->font.GetAbove();
    g->m_dAdvance = advance > 0.0 ? advance : (has && !first ? g->m_dMaxX + above / 5.0 : above * 0.6);
    return m_glyphs.emplace(std::make_tuple(id, code, 0), std::move(g)).first->second.get();
}

bool CFontMgr::GetMetrics(int id, FontMetrics& out)
{
    if (ShxFile* f = OpenShx(id)) {
        out.m_dUnitsPerEm = f->font.GetAbove();
        out.m_dCapHeight = f->font.GetAbove();
        out.m_dLineHeight = f->font.GetAbove() * 1.6;
        out.m_dDescent = f->font.GetAbove() * 0.3;   // stroke fonts keep no descent of their own
        return true;
    }
    if (JsfFile* f = OpenJsf(id)) {
        out.m_dUnitsPerEm = f->header.m_fDesignHeight;
        out.m_dCapHeight = f->header.m_fDesignHeight;
        out.m_dLineHeight = f->header.m_fDesignHeight * 1.6;
        out.m_dDescent = f->header.m_fDesignHeight * 0.3;
        return true;
    }
    Face* f = OpenFace(id, STYLE_REGULAR);
    if (!f || !f->face->units_per_EM)
        return false;
    FT_Face face = f->face;
    out.m_dUnitsPerEm = face->units_per_EM;
    out.m_dLineHeight = face->height > 0 ? face->height : face->units_per_EM * 1.2;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double cap = (os2 && os2->version >= 2 && os2->sCapHeight > 0) ? os2->sCapHeight : 0.0;
    if (cap <= 0.0)
        if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            cap = double(box.yMax);
        }
    out.m_dCapHeight = cap > 0.0 ? cap : face->units_per_EM * 0.7;
    out.m_dDescent = face->descender < 0 ? -double(face->descender) : out.m_dCapHeight * 0.3;
    return true;
}

const FontGlyph* CFontMgr::GetGlyph(int id, char32_t code, bool bold, bool italic)
{
    if (GetFontAttrib(id) & (FONTATTR_JSF | FONTATTR_DOTMATRIX | FONTATTR_SHX)) {
        // One glyph for every style: the layout slants the strokes for italic.
        if (auto it = m_glyphs.find(std::make_tuple(id, code, 0)); it != m_glyphs.end())
            return it->second.get();
        return (GetFontAttrib(id) & FONTATTR_SHX) ? GetShxGlyph(id, code) : GetJsfGlyph(id, code);
    }
    const int style = StyleOf(bold, italic);
    auto key = std::make_tuple(id, code, style);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end())
        return it->second.get();
    Face* f = OpenFace(id, style);
    if (!f)
        return nullptr;
    FT_Face face = f->face;
    auto g = std::make_unique<FontGlyph>();
    g->m_bBoldFace = (f->style & STYLE_BOLD) != 0;
    g->m_bItalicFace = (f->style & STYLE_ITALIC) != 0;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0
        && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points <= MAX_GLYPH_POINTS) {
        FT_Outline& ol = face->glyph->outline;
        // A synthesised bold: the outline grows by a fortieth of the em on each side.
        if (bold && !g->m_bBoldFace) {
            FT_Outline_Embolden(&ol, FT_Pos(face->units_per_EM / 20));
            face->glyph->metrics.horiAdvance += face->units_per_EM / 20;
        }
        g->m_dAdvance = double(face->glyph->metrics.horiAdvance);
        Decomposer d;
        FT_Outline_Funcs funcs{&Decomposer::MoveTo, &Decomposer::LineTo, &Decomposer::ConicTo, &Decomposer::CubicTo, 0, 0};
        if (FT_Outline_Decompose(&ol, &funcs, &d) == 0) {
            d.Close();
            g->m_contours = std::move(d.contours);
        }
        if (!g->m_contours.empty()) {
            FT_BBox box;
            FT_Outline_Get_CBox(&ol, &box);
            g->m_dMinX = double(box.xMin);
            g->m_dMaxX = double(box.xMax);
        }
    }
    return m_glyphs.emplace(key, std::move(g)).first->second.get();
}
