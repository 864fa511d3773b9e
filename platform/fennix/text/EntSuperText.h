#pragma once

// A text with elements: a string laid out in one of the font manager's fonts.
//
// Children, the one structure every tool reads: one group per array copy (one when the text
// is not arrayed), each holding one curve entity per drawn character in string order (blank
// characters give none). A hatch, when the text has one, is the first child and holds those
// groups. RebuildAllStrCurve replaces the children from the fields; nothing else writes them.
//
// Layout, in the text's own frame, then mapped by the placement matrix:
// - m_font.m_dHeight is the capital height; m_font.m_dWidth is the nominal character width,
//   and a width of half the height keeps the font's proportions (5 on 10).
// - Lines are split at '\n'. The first line's baseline passes through m_ptPos; each further
//   line lies one font line height (scaled) plus m_dLineSpace lower. Alignment 0 puts the
//   line's start at m_ptPos.x, 1 its middle, 2 its end.
// - Spacing mode 0: the next character starts at this one's advance plus m_font.m_dCharSpace;
//   1: the next character's ink starts m_dSpaceDist after this one's ink ends; 2: characters
//   start every m_dSpaceDist (fixed pitch; the advance when that is not above 0). With
//   m_bSameWidth every advance is m_font.m_dWidth. A space advances m_font.m_dSpaceWidth
//   when that is above 0, else its own advance.
// - m_font.m_dCharAngle slants every character (X += Y * tan(angle)); italic without an
//   italic face slants by 12 degrees more; bold without a bold face widens the outline.
// - m_bVertical: characters go down one under the other, one capital height plus the
//   character space apart, each centred on the line's X; lines go right.
// - On a path (m_pPath set): the characters' baselines follow the path from its start plus
//   m_dPathBaseLen (alignment 1 centres the string on the path, 2 ends it at the path's end),
//   each turned to the path's direction at its middle (upright with PATHTRANS_PROJECT).
//   m_nPathBase says which line lies on the path (PATHBASE_*); "free" lifts the baseline by
//   m_dPathOffsetLen. m_bPathFlip turns the text over: it walks the path from its end, on the
//   other side. A circle text with m_bAngleLimit spreads or squeezes its spacing (not its
//   characters) so that the string spans m_dAngleRange of the circle.
//
// Placement: Transform multiplies m_matPlace and moves the children; the fields keep the
// entity sizes. The shown size of a length is the entity size times the matrix's scale
// (gf_CalcTextTrueSize); unit change and the pick tool scale texts through the matrix.

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/SectChain.h"

#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class CBarCodeFont;
struct BarCodeGeometry;
class CMatrix2d;
class CEntSuperText;

// The run's view of a text with elements (gf_GetVarText finds it): variable while the text is
// built from its elements. Before each part NextValue asks the host elements (network, serial
// port, database: Connect, SendAskCmd, then up to the element's time-out for IsAnswered, events
// pumped, the marking's stop ending the wait) and the keyboard element (the operator); a file
// element's source must be readable. After a marked part every element steps on (StepNext).
class CSuperTextVar : public CVarText
{
public:
    explicit CSuperTextVar(CEntSuperText* t) : m_pText(t) {}
    CSuperTextVar(const CSuperTextVar&) = delete;
    CSuperTextVar& operator=(const CSuperTextVar&) = delete;

    bool IsVariableText() const override;
    // Any element other than a fixed text (dates and times move on by themselves).
    bool WillChange() const override;
    bool TakesOwnValues() const override;
    int NextValue() override;
    // The element that could not give its value, by kind, with its reason.
    QString GetLastError() const override { return m_strError; }
    QString GetLastMessage() const override { return m_strMessage; }
    QString GetCurString() const override;
    int GetArrayColumns() const override;
    int GetArrayRows() const override;
    std::vector<CTextElement*> GetElements() const override;
    bool ExportsText() const override;
    bool ExportsTime() const override;
    bool ChecksMarked() const override;
    QString GetExportFile() const override;
    void RebuildAllStrCurve(int mode, int flag) override;
    void SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const override;
    int StepValue() override;
    int StepValueBack() override;
    bool IsBarCodeText() const override;
    bool IsBarCodePointMode() const override;

private:
    // 0, VARTEXT_USERSTOP or 1 with m_strError (or m_strMessage) set.
    int TakeElementValue(CTextElement& e);

    CEntSuperText* m_pText;
    QString m_strError;
    QString m_strMessage;
};

// A piece of a text with elements that another text (by name) receives at marking.
struct CTextSplitElement
{
    quint16 m_nType = 1;
    quint16 m_nFlags = 0;       // TEXTSPLIT_ADDCHAR: the characters are added, not replacing
    qint32 m_nPos = 0;          // first character taken, from 0
    qint32 m_nLen = 1;
    QString m_strName;
};
enum { TEXTSPLIT_ADDCHAR = 0x10 };

// The line of a path text that lies on the path (m_nPathBase).
enum {
    PATHBASE_BASE = 0,     // the baseline
    PATHBASE_TOP = 1,      // the capitals' tops: the characters hang below the path
    PATHBASE_BOTTOM = 2,   // the descender line
    PATHBASE_CENTER = 3,   // half the capital height
    PATHBASE_FREE = 4,     // the baseline, lifted by m_dPathOffsetLen
};
// How path characters turn (m_nPathTransMode): with the path, or staying upright.
enum { PATHTRANS_NORMAL = 0, PATHTRANS_PROJECT = 1 };

// The text's own array switches (m_nTextArray).
enum { TEXTARRAY_ON = 1, TEXTARRAY_SECOND = 2 };
// Export switches (m_nExportFlag).
enum { TEXTEXPORT_TEXT = 1, TEXTEXPORT_TIME = 2, TEXTEXPORT_CHECKMARKED = 4 };

// The text's font record.
struct CFontAttrib
{
    int m_nFontID = 0;
    double m_dHeight = 10.0;
    double m_dWidth = 5.0;
    double m_dCharSpace = 0.0;
    double m_dCharAngle = 0.0;     // radians
    double m_dSpaceWidth = 0.0;
    int m_bBold = 0;
    int m_bItalic = 0;
    bool operator==(const CFontAttrib&) const = default;
};

// The font set the size conversions exchange.
struct tagFontSet
{
    int m_nFontID = 0;
    double m_dWidth = 5.0;
    double m_dHeight = 10.0;
    double m_dCharSpace = 0.0;
    double m_dCharAngle = 0.0;
    double m_dSpaceWidth = 0.0;
};

// Entity sizes to shown sizes: widths and spaces scale with the matrix's X scale, the height
// with its Y scale. A matrix with a zero scale leaves the sizes as they are.
void gf_CalcTextTrueSize(const CMatrix2d& m, tagFontSet& set);
// Shown sizes to entity sizes (the inverse of gf_CalcTextTrueSize).
void gf_CalcTextFontSize(const CMatrix2d& m, tagFontSet& set);

class CEntSuperText : public CEntity
{
public:
    CEntSuperText();
    CEntSuperText(const CEntSuperText& other);
    CEntSuperText& operator=(const CEntSuperText& other);
    ~CEntSuperText() override;

    int GetType() const override { return ENT_SUPERTEXT; }
    // The text's own array is on with more than one copy: the children are the copies.
    bool HasOwnArrayLayout() const override;
    ENTITY_COPY_IMPL(CEntSuperText)
    bool WritesAllOwnData() const override { return true; }
    // Its split switch is on with pieces to hand on (CTextSplitter).
    bool SplitsAtMark() const { return m_bSplit && !m_splits.empty(); }
    // A text that hands its string on with mark-self off is never marked.
    bool MarksItself() const override { return !SplitsAtMark() || m_bMarkSelf; }

    // Lays the string out again and replaces the children (see the header). Returns the number
    // of character curves; 0 without a font manager or a font that does not open, and then the
    // old children stay.
    virtual int RebuildAllStrCurve(int flags = 0, int reserved = 0);
    // A closed polyline circle of the diameter about centre whose start puts the start, middle
    // or end (align 0, 1, 2) of a string at baseAngle; null for a diameter that is not positive.
    static std::unique_ptr<CSectChain> MakeCirclePath(const Pt2d& centre, double diameter, double baseAngle, int align,
                                                      bool counterClockwise);
    // The path again from the second path copy (the path the operator gave), and the offset path.
    void UpdateTextPath();
    // The path the characters follow: the path as it is (the base mode moves the characters,
    // not the path). Null without a path.
    const CSectChain* GetOffsetPath() const { return m_pOffsetPath.get(); }
    // Takes a copy of chain as path, second copy and offset path; null removes the path.
    void SetPath(const CSectChain* chain);
    const CSectChain* GetPath() const { return m_pPath.get(); }
    // A path text's path in document coordinates (the path through the placement), made on
    // first use and kept, node flags included, until the path is set, read or assigned anew;
    // a transformation of the text moves it along. Null for other texts and without a path.
    CSectChain* GetNodeChain() override;
    bool HasChildNodes() const override { return GetType() != ENT_PATHTEXT; }
    // After the node chain was edited: the path (in the text's own coordinates) and the paths
    // made from it are taken from it again; the characters are not laid out. 0 without a node
    // chain or with a placement that cannot be inverted.
    int PathFromNodeChain();
    // The nearest point of the node chain within param.m_dTol as a hit of this text (section,
    // segment, point, parameter). 0 when the path is farther or there is none.
    int IsPointOnTextPath(const Pt2d& p, CPickParam& param);

    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    // With variable elements, every serial-number element of the text as copy nSteps of an
    // array of nTotal (CTextElementSerialNo::StepArrayCopy), then the text laid out again.
    int StepArraySerial(int nSteps, int nTotal) override;
    // The character height times k (above 0), the text keeping the size it is drawn at: the
    // placement gives up as much of its scale along the text's own Y, about the first
    // baseline, and the characters are laid out again. The number of character curves; 0 (and
    // nothing changes) for another k, a barcode or a text that cannot be laid out.
    int ScaleCharHeight(double k);
    // A change of unit by f, after Transform scaled the placement: a barcode's laser lengths
    // (ScaleBarCodeLaserLengths) follow and the symbol is built again. 0 for another text.
    int ScaleBarCodeUnit(double f);
    // As every entity; with ENTDRAW_FILLBARCODE a barcode's dark areas (the closed curves of its
    // copy groups, not its readable text) are filled first, in the colour drawn with.
    int Draw(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0) override;
    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;
    // A barcode's own box is its frame (BarCodeGeometry::frame) where each copy is placed: the
    // size and place typed for it are those of what is marked, not of the path inset by the
    // beam inside it.
    Box2d CalcOwnBox() const override;
    // For a barcode: the narrowest dark area of its symbol were its placement scaled by kx and
    // ky, and the beam that marks it (the record's). False for another text or a text its type
    // refuses.
    bool BarCodeNarrowestAt(double kx, double ky, double& narrowest, double& beam) const;

    const CMatrix2d& GetPlacement() const { return m_matPlace; }
    // What is laid out: with m_bVarElements the elements' strings in list order, else m_strText.
    // An element flagged TEXTELEM_FLAG_CHANGELINE gives a line break in place of its string;
    // one flagged TEXTELEM_FLAG_USERNAME gives the current user's name.
    QString GetLayoutText() const;
    static QString ElementsString(const std::vector<std::unique_ptr<CTextElement>>& elements);
    CVarText* GetVarText() { return &m_var; }
    const CVarText* GetVarText() const { return &m_var; }
    // The groups of the characters (first child, or the hatch's children when it has one).
    CEntity* GetFirstCopyGroup() const;
    // What the characters of an outline font paint: each glyph by the font's non-zero rule, the
    // glyphs united where they touch or overlap. part: one copy group inside the text's hatch
    // (the hatch's fill asks for each), else all of them. False for barcodes and fonts that are
    // not TrueType or OpenType outlines, whose curves are filled as drawn.
    bool GetPaintedArea(std::vector<std::vector<Pt2d>>& loops, const CEntity* part = nullptr) const override;
    // The hatch (first child), or null. Attach and Drop work on a text outside the document
    // (a copy that then replaces the text in one undo step).
    class CEntHatchGroup* GetHatch() const;
    // h (the caller's until then) becomes the first child and takes the copy groups, refilled;
    // a hatch already there is replaced. Returns h.
    CEntHatchGroup* AttachHatch(std::unique_ptr<CEntHatchGroup> h);
    // The hatch goes and the copy groups come back; 0 when there was none.
    int DropHatch();

    QString m_strText = QStringLiteral("TEXT");
    CFontAttrib m_font;
    int m_nAlign = 0;            // 0 left, 1 centre, 2 right
    int m_bSameWidth = 0;
    Pt2d m_ptPos;
    double m_dLineSpace = 0.0;
    int m_nSpaceMode = 0;        // 0 advance + space, 1 gap between boxes, 2 fixed pitch
    double m_dSpaceDist = 0.0;
    int m_bVertical = 0;
    int m_nPathBase = 0;         // PATHBASE_*
    int m_bCirclePath = 0;
    // A barcode's record as text (BarCodeToText) when the font is a barcode font.
    QString m_strBarCodeFont;

    // Variable text: the string is made from the elements, in list order (owned). The typed
    // m_strText stays as it is and comes back when variable text is switched off.
    int m_bVarElements = 0;
    std::vector<std::unique_ptr<CTextElement>> m_elements;

    // The text's own array: columns and rows are CEntity's array counts, the distances its
    // array distances. Every copy is laid out as a child group, in the order of
    // GetArrayOffsets: copy j is the text moved by offset j, then m_matArrayCommon, then
    // m_arrayCopyMats[j]. The list (copy order; empty until a copy is edited alone) is used
    // only while it holds exactly one matrix per copy. Transform carries both along, so the
    // copies keep their places relative to the text.
    int m_nTextArray = 0;
    CMatrix2d m_matArrayCommon;
    std::vector<CMatrix2d> m_arrayCopyMats;

    // Export when marking.
    int m_nExportFlag = 0;
    QString m_strExportPath;

    // Circle layout beside m_bCirclePath: options bit 0 and bit 1, the angle limit. A text with
    // elements whose circle switch is on and that has no path of its own lies on the circle of
    // m_dCircleDiameter about m_ptPos, its alignment point at m_dBaseAngle (radians,
    // counter-clockwise from +X), running clockwise; bit 0 runs it counter-clockwise (letters
    // read along the bottom), bit 1 turns each letter half a turn about its point on the
    // circle (it stands on the other side, read from the centre).
    double m_dCircleDiameter = 10.0;
    double m_dBaseAngle = 1.5707963267948966;   // the top of the circle
    int m_nCircleOption = 0;
    int m_bAngleLimit = 0;
    double m_dAngleRange = 0.0;   // radians

    // Path layout.
    int m_nPathTransMode = 0;
    int m_bPathFlip = 0;
    double m_dPathBaseLen = 0.0;
    double m_dPathOffsetLen = 0.0;

    // Split at marking: pieces of this text's string go to other texts.
    int m_bSplit = 0;
    int m_bMarkSelf = 1;
    std::vector<CTextSplitElement> m_splits;
    // With elements, each character of a changing element (not a fixed text) is laid in a cell
    // of m_dFixedWidth, centred; the fixed texts keep their spacing.
    int m_bFixedWidth = 0;
    double m_dFixedWidth = 1.0;
    // One flag per character (code point) of m_strText: true where it comes from a changing
    // element. Empty without elements or when the string is not their texts in order.
    std::vector<bool> GetVariableCharMask() const;
    // The laid-out copies become the text's children (inside its hatch when it has one).
    void InstallCopies(std::vector<std::unique_ptr<CEntity>> copies);

private:
    int RebuildBarCode(const QString& type);
    // The readable text of a barcode: its characters in the record's text font and pen,
    // hatched when the record asks; null when there is nothing to show.
    std::unique_ptr<CEntity> BuildReadableText(const CBarCodeFont& rec, const BarCodeGeometry& g,
                                               const CMatrix2d& m) const;
    int WriteExtension(CRecordWriter& w) const;
    int ReadExtension(CRecordReader& r, int version);
    int InstallGroup(std::unique_ptr<class CEntGroup> group, int made);
    std::vector<std::unique_ptr<CEntity>> LayOutArrayCopies(std::unique_ptr<class CEntGroup> group) const;
    // The text's barcode record, its type that of its barcode font; false for another font.
    bool BarCodeRecord(CBarCodeFont& rec) const;
    // Where each copy of the text's own array goes (the identity alone without one).
    std::vector<CMatrix2d> ArrayCopyMatrices() const;

    CSuperTextVar m_var{this};
    std::unique_ptr<CSectChain> m_pPath;
    std::unique_ptr<CSectChain> m_pOffsetPath;
    std::unique_ptr<CSectChain> m_pPathCopy;
    std::unique_ptr<CSectChain> m_pNodePath;
    CMatrix2d m_matPlace;
    // A barcode's frame at the placement's scale 1, before m_ptPos and the placement: made
    // with the symbol, or from the record when a text read from a file is asked its box first.
    // Empty for a text its type refuses.
    mutable std::optional<Box2d> m_barFrame;
};
