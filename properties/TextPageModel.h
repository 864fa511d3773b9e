#pragma once

// The values a text page shows for one text, without widgets: what is read from a text, what is
// written back into a tree copy of it, the defaults an apply stores for new texts, the clamps of
// the page's tools and the point that F5 moves to the origin. Both text pages can hold one.
//
// Sizes on a page are shown sizes: Load takes the placement matrix's scale in
// (gf_CalcTextTrueSize) and Write takes it out again (gf_CalcTextFontSize), so a text stretched
// by its matrix shows the size it is drawn with. Width and empty width are held as ratios to
// the height. Angles are radians.
//
// Writing (WriteText): text, alignment, variable switch, barcode record (for barcode fonts and
// where one exists), the font record, the character and circle values and the spacing; the
// export switches (WriteExport: the page's own Modify only) and the path layout (WritePath:
// Modify, and the panel's Apply where the rules say so). A plain, circle or path text keeps its
// export with its variable-text values and is a circle text by its kind.
//
// Clamps: height at least 0.01; width ratio 0.01..100; empty-width ratio at least 0.01;
// character angle -89..89 degrees (texts with elements); path diameter at least 0.01.
//
// The text page (plain, circle and path texts) and the page of texts with elements differ only
// in the Rules a model is made with; both also share the font lists, the hatch tool, the F5
// move and the once-only report of a failed save.

#include "platform/fennix/text/BarCodeFont.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"

#include <QString>
#include <QStringList>

class CFennix;
class CFontMgr;

class CTextPageModel
{
public:
    // What the two pages do differently.
    struct Rules
    {
        bool clampAngle;         // the character angle kept within +-89 degrees
        bool circleTool;         // the path tool edits the circle text's own circle (not the path's copies)
        bool pathOnApply;        // the panel's Apply writes the path layout too (not only Modify)
        bool applyFontByCount;   // Apply finds the font by its place in the list, Modify by its name
        bool storeStyleOnModify; // Modify stores same width, bold, italic and orientation as defaults
        bool storeSpacing;       // "default.ini" [TEXT] spacing is stored with the defaults
        bool hatchWithZ;         // a new hatch lies at the text's Z
        bool hatchBothSettings;  // the hatch takes the dialog's second setting too
        int deleteHatchRebuild;  // second argument of the rebuild after "Delete Hatch"
    };
    static constexpr Rules TEXT_PAGE{false, true, true, false, false, false, false, false, 1};
    static constexpr Rules SUPERTEXT_PAGE{true, false, false, true, true, true, true, true, 0};

    explicit CTextPageModel(const Rules& rules = SUPERTEXT_PAGE) : m_rules(rules) {}
    const Rules& GetRules() const { return m_rules; }

    // Font kind list index to font attribute bit.
    enum FontKind { KIND_TTF = 0, KIND_JSF, KIND_DMF, KIND_BCF, KIND_SHX, KIND_COUNT };
    static constexpr int KIND_BITS[KIND_COUNT] = {2, 1, 4, 8, 16};
    static constexpr double MIN_HEIGHT = 0.01;
    static constexpr double MIN_RATIO = 0.01;
    static constexpr double MAX_RATIO = 100.0;
    static constexpr double MAX_ANGLE_DEG = 89.0;
    static constexpr double MIN_DIAMETER = 0.01;
    static constexpr double DEG = 0.0174532925199433;
    static constexpr double RAD = 57.2957795130823;

    // What the character-format dialog shows and hands back (its own units: percent, degrees).
    struct CharParam
    {
        int align = 0;               // 0 left, 1 centre, 2 right
        double widthPercent = 50.0;
        double spaceWidthPercent = 0.0;
        double angleDegrees = 0.0;
        double charSpace = 0.0;
        double lineSpace = 0.0;
        int lineSpaceSwitch = 1;
        int circleText = 0;
        double circleDiameter = 10.0;
        double baseAngle = 0.0;      // radians
        int angleLimit = 0;
        double angleRange = 0.0;     // radians
        int circleOpt[2] = {0, 0};
        int sameWidth = 0;
        int notTrueType = 0;
        int bold = 0, italic = 0, orientation = 0;
        int path = 0;
    };
    // What the path dialog shows and hands back.
    struct PathParam
    {
        int transMode = 0, baseMode = 0, flip = 0;
        double baseLen = 0.0, offsetLen = 0.0;
        int circle = 0;              // shown only: the path starts with an arc
        double diameter = 10.0;
        double baseAngle = 0.0, angleRange = 0.0;
        int angleLimit = 0;
    };

    // The kind index of a font's attribute bits: the first of 2, 1, 4, 8, 16 that is set; -1.
    static int KindOfAttrib(int attrib);
    // The font id of the sel-th font of a kind, counting the font manager's fonts in order; 0
    // when there is no such font (the panel's Apply picks the font by its place in the list).
    static int FontIdByCount(const CFontMgr* fm, int kind, int sel);
    // The point of box that the configuration's origin number names (1..8 round the box from
    // the lower left, anything else the centre).
    static Pt2d OriginPoint(const Box2d& box, int originNum);
    // Scale of a matrix along x and y: the lengths of the images of the unit vectors.
    static void MatrixScale(const CMatrix2d& m, double& sx, double& sy);
    // The lengths of a barcode's symbol (sizes, quiet zones, fixed sizes, readable text) times
    // (multiply) or divided by the matrix's scale, as the placement marks them; a zero factor
    // leaves its lengths as they are. The beam, compensation and fill distance are the laser's
    // and stay.
    static void ScaleBarcode(CBarCodeFont& rec, const CMatrix2d& m, bool multiply);

    // The barcode check of both pages: the record's type becomes the chosen barcode font (by
    // its name in the list), and its coder tests text. 1 valid, 0 not valid, -1 no coder for
    // the type (the record's type is set all the same).
    int CheckBarcode(const CFontMgr* fm, const QString& chosen, const QString& text);

    // The names of the font manager's fonts of a kind, in the manager's order.
    static QStringList FontNames(const CFontMgr* fm, int kind);
    // The row of fontId among FontNames(kind); -1 when it is not there.
    static int FontRow(const CFontMgr* fm, int kind, int fontId);
    // Replaces every picked entity by a copy moved by m, one undo step "Modify".
    static void TransformPick(CFennix* dm, const CMatrix2d& m);
    // F5: moves the chosen point of the pick box (the configuration's origin number) to the origin.
    static void MovePickToOrigin(CFennix* dm, int originNum);

    // The hatch dialog's values.
    struct HatchValues
    {
        int markContour = 1, toggle = 0;
        CHatchParam blocks[CEntHatchGroup::HATCH_BLOCKS];
    };
    // Creates the hatch of text (holding the text's former children) or edits it in place, as
    // one undo step "Hatch". False when the hatch could not be added.
    bool SetHatch(CFennix* dm, CEntSuperText* text, const HatchValues& v) const;
    // Replaces text by a copy without children, rebuilt, as one undo step "Delete Hatch"; returns
    // the text now in the document, picked.
    CEntSuperText* DeleteHatch(CFennix* dm, CEntSuperText* text) const;

    // Fills every value from t (shown sizes through t's matrix); the barcode record's font name
    // becomes the name of t's font.
    void Load(const CEntSuperText& t, const CFontMgr* fm);
    // Writes into clone; fontId as the caller found it, typedSpace and spaceMode as the page's
    // spacing controls show them. Returns the converted font set (the new texts' default).
    tagFontSet WriteText(CEntSuperText& clone, int fontId, double typedSpace, int spaceMode) const;
    // The export switches and file, and the path layout (scaling a circle path to its diameter).
    void WriteExportAndPath(CEntSuperText& clone) const;
    void WriteExport(CEntSuperText& clone) const;
    void WritePath(CEntSuperText& clone) const;

    // The tools' results, clamped into the model.
    void TakeCharParam(CharParam& p);
    CharParam GiveCharParam(int fontKind) const;
    void TakePathParam(const PathParam& p);
    PathParam GivePathParam() const;

    // Stores set and alignment as the defaults of new texts (and, withStyle, same width, bold,
    // italic and orientation of clone) and saves the configuration. False when it cannot save.
    bool StoreTextDefaults(const tagFontSet& set, const CEntSuperText& clone, bool withStyle) const;
    // After a write: the defaults as the rules say (withStyle on Modify). True when a failed save
    // is to be reported now: once, until a save succeeds again.
    bool StoreAfterWrite(const tagFontSet& set, const CEntSuperText& clone, bool modify);
    // "default.ini" [TEXT] SPACEMODE and SPACEDIST from clone. False when it cannot be written.
    static bool StoreSpacingDefaults(const CEntSuperText& clone);

    // The text (LF breaks) and its size.
    QString m_strText;
    double m_dHeight = 10.0;
    // Character values.
    int m_nAlign = 0;
    double m_dRatio = 0.5;
    double m_dSpaceRatio = 0.0;
    double m_dCharAngle = 0.0;
    double m_dCharSpace = 0.0;
    double m_dLineSpace = 0.0;
    int m_bLineSpace = 1;
    int m_bBold = 0, m_bItalic = 0, m_nOrientation = 0, m_bSameWidth = 0;
    int m_bCircleOpt[2] = {0, 0};
    int m_bCircleText = 0;
    double m_dCircleDiameter = 10.0;
    double m_dBaseAngle = 0.0;
    int m_bAngleLimit = 0;
    double m_dAngleRange = 0.0;
    // Spacing as loaded: mode and shown value.
    int m_nSpaceMode = 0;
    double m_dSpaceValue = 0.0;
    int m_bVarText = 0;
    int m_nEntType = ENT_SUPERTEXT;    // the loaded text's type
    // Path layout.
    int m_bPath = 0;
    int m_nPathTransMode = 0, m_nPathBase = 0, m_bPathFlip = 0;
    double m_dPathBaseLen = 0.0, m_dPathOffsetLen = 0.0;
    int m_bArc = 0;
    double m_dPathDiameter = 0.0;
    double m_dPathBaseAngle = 0.0, m_dPathAngleRange = 0.0;
    int m_bPathAngleLimit = 0;
    // Export.
    QString m_strExportFile;
    int m_bExportText = 0, m_bExportTime = 0, m_bCheckMarked = 0;
    CBarCodeFont m_barCode;

private:
    Rules m_rules;
    bool m_bSaveFailReported = false;
};
