#pragma once

// The fonts a text can use, by id. Ids are indexes into one list made by Create: first the
// font files of the work directory's font folder (JSF stroke fonts, SHX fonts whatever the
// flags, TrueType/OpenType files, dot-matrix fonts; each kind sorted by file name), then the families
// installed on the system (fontconfig, sorted by name), then the barcode types; a name already
// listed is not listed again. Ids stay fixed for the manager's life.
//
// Outlines come from FreeType in font units with Y up; a face opens when it is first used and
// every glyph is read once (one cache for layout and previews). Bold and italic use the
// family's own faces when it has them; otherwise the caller synthesises them (GetGlyph says
// which it got).

#include "platform/fennix/text/BarCodeFont.h"
#include "platform/gometa/Pt2d.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

// Attribute bits of a font (GetFontAttrib).
enum FontAttribBit {
    FONTATTR_JSF = 1,        // stroke font in a JSF file
    FONTATTR_TRUETYPE = 2,   // TrueType or OpenType outlines
    FONTATTR_DOTMATRIX = 4,  // dot-matrix font (a JSF file)
    FONTATTR_BARCODE = 8,    // barcode font (its coder draws the text)
    FONTATTR_SHX = 16,       // shape font
};

struct FontRecord
{
    QString m_strName;
    int m_nAttrib = 0;
    // Face files by style: 0 regular, 1 bold, 2 italic, 3 bold italic (empty when missing).
    QString m_strFile[4];
    int m_nFaceIndex[4] = {0, 0, 0, 0};
};

// One glyph in font units. A contour is a closed run of cubic Bezier points (3k+1, the last
// equal to the first); straight edges have their control points on the edge.
struct FontGlyph
{
    std::vector<std::vector<Pt2d>> m_contours;
    // Stroke fonts: open polylines and lone dots.
    std::vector<std::vector<Pt2d>> m_strokes;
    std::vector<Pt2d> m_dots;
    double m_dAdvance = 0.0;
    double m_dMinX = 0.0, m_dMaxX = 0.0;   // ink extent (0, 0 for a blank glyph)
    bool m_bBoldFace = false;              // the family's bold face gave it
    bool m_bItalicFace = false;            // the family's italic face gave it
    bool IsBlank() const { return m_contours.empty() && m_strokes.empty() && m_dots.empty(); }
};

// Vertical metrics of a font in font units.
struct FontMetrics
{
    double m_dUnitsPerEm = 1000.0;
    double m_dCapHeight = 700.0;    // height of the capitals (the text height is measured on it)
    double m_dLineHeight = 1200.0;  // ascender - descender + line gap
    double m_dDescent = 210.0;      // depth of the descenders below the baseline (positive)
};

class CFontMgr
{
public:
    // flags: the attribute bits of the kinds to list (7, the view's: JSF, TrueType and
    // dot-matrix); shape fonts are listed whatever the flags, the barcode types with
    // FONTATTR_BARCODE or with the program's full list (Create's withSystem).
    explicit CFontMgr(int flags = 7);
    virtual ~CFontMgr();
    CFontMgr(const CFontMgr&) = delete;
    CFontMgr& operator=(const CFontMgr&) = delete;

    // Lists the fonts of fontDir (may be empty) and, with withSystem (the program's full list),
    // the installed families and the barcode types. Returns the number of fonts.
    int Create(const QString& fontDir, bool withSystem = true);

    int GetFontNumber() const { return int(m_fonts.size()); }
    // Attribute bits of font id; 0 for an id out of range.
    int GetFontAttrib(int id) const;
    // Name of font id; empty for an id out of range.
    QString GetFontName(int id) const;
    // Id of the font of that name (case-insensitive), -1 when there is none.
    int GetFontID(const QString& name) const;
    // The listed outline font fontconfig's own match gives for a family (its substitutions:
    // Times becomes a serif of the same widths where one is installed); -1 when fontconfig
    // offers none of the listed fonts.
    int MatchFont(const QString& family) const;
    const FontRecord* GetFontRecord(int id) const;
    // Number of fonts whose attribute bits hold any bit of attrib.
    int GetFontCount(int attrib) const;

    // Metrics of font id; false (metrics left as they are) when it does not open.
    bool GetMetrics(int id, FontMetrics& out);
    // The glyph of a character; null when the font does not open. A character the font lacks
    // gives the font's missing glyph.
    const FontGlyph* GetGlyph(int id, char32_t code, bool bold, bool italic);

    // A font whose text a coder draws rather than outlines: the barcode types, listed last.
    virtual bool IsBarCodeFont(int id) const { return (GetFontAttrib(id) & FONTATTR_BARCODE) != 0; }

    // The coder of a barcode font by name; null for any other name.
    const CBarCodeFont* GetBarCodeFont(const QString& name) const;

    // Sets the process's legacy code page (LegacyCodePage.h), in which shape fonts and big
    // fonts index their characters above 127, and drops the shape glyphs of the old page.
    // False, the page unchanged, for a name iconv does not know.
    bool SetLegacyCodePage(const QString& name);

    // Largest font file read.
    static constexpr qint64 MAX_FONT_FILE = 32 * 1024 * 1024;

private:
    struct Face;
    struct JsfFile;
    struct ShxFile;
    ShxFile* OpenShx(int id);
    const FontGlyph* GetShxGlyph(int id, char32_t code);
    Face* OpenFace(int id, int style);
    JsfFile* OpenJsf(int id);
    const FontGlyph* GetJsfGlyph(int id, char32_t code);

    int m_nFlags = 7;
    std::vector<FontRecord> m_fonts;
    void* m_pLibrary = nullptr;   // FT_Library
    std::map<std::pair<int, int>, std::unique_ptr<Face>> m_faces;
    std::map<int, std::unique_ptr<JsfFile>> m_jsf;
    std::map<int, std::unique_ptr<ShxFile>> m_shx;
    std::map<std::tuple<int, char32_t, int>, std::unique_ptr<FontGlyph>> m_glyphs;
    std::map<QString, std::unique_ptr<CBarCodeFont>> m_coders;
};
