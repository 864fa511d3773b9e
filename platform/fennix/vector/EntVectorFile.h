#pragma once

// A vector-file entity: the curves of an imported vector file (points for a point cloud) as
// children, with the file they came from. It is a container like a group: ungroup, curve edit
// and marking see its children.
//
// Placement: the entity keeps the transformation applied to it since the import (moves,
// scales, a unit change ...) and applies it again to what a re-read brings, so a re-read of an
// unchanged file leaves every curve where it was. For a dynamic file (VF_DYNAMIC) a re-read
// then, in this order: scales the content to the fixed width and height (VF_FIXSIZEX,
// VF_FIXSIZEY) about its datum point; puts the file's origin at the fixed coordinate when that
// is on, else puts the datum point of the new content where that of the old content was.
//
// ImportFile never leaves a half-read entity: on failure the entity is unchanged and
// GetLastError says why. A uniform scale about the origin (what a unit change does) scales the
// fixed width, height and coordinate with the curves.

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/tresk/Paint.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Bits of the flag word; the other bits are kept as they are.
enum VectorFileFlag : unsigned {
    VF_AUTOCONNECT = 1u << 8,    // join curves whose ends meet within the fill's tolerance
    VF_OPTIMIZE = 1u << 9,       // drop empty and repeated sections, merge collinear lines
    VF_DYNAMIC = 1u << 12,       // read again before each part and at an apply
    VF_FIXSIZEX = 1u << 13,
    VF_FIXSIZEY = 1u << 14,
};

// Datum points of the box: 0 bottom left, counter-clockwise round the box to 7 middle left;
// 8 (and any other value) the centre.
enum VectorFileDatum { VFDATUM_CENTRE = 8 };

class CEntVectorFile : public CEntity
{
public:
    CEntVectorFile() = default;
    CEntVectorFile(const CEntVectorFile& other) = default;
    CEntVectorFile& operator=(const CEntVectorFile& other) = default;

    int GetType() const override { return ENT_VECTORFILE; }
    ENTITY_COPY_IMPL(CEntVectorFile)
    bool WritesAllOwnData() const override { return true; }

    // Reads the file (format by extension, by content where that is not enough) and makes its
    // curves the entity's children, placed as the header says. 1 on success; 0 leaves the
    // entity as it was.
    int ImportFile(const QString& path);
    // The same with the caller's options (previews: the dialog's inch box, a size and time
    // budget whose breach gives VECERR_BUDGET).
    int ImportFile(const QString& path, const VecReadOptions& opt);
    // The options ImportFile(path) reads with: the configuration's inch box, no budget.
    static VecReadOptions GetDefaultOptions();
    // The last failure of ImportFile (VecReadError), VECERR_OK after a success.
    int GetLastError() const { return m_nLastError; }
    // The operator's text for the last failure: the error's, and the import limit the file
    // passed and by how much (CVecImport::ErrorText).
    QString GetLastErrorText() const { return m_strLastError; }
    // What the last successful import left out or replaced, for the operator; empty when nothing.
    const QStringList& GetLastNotes() const { return m_lastNotes; }
    QString GetFileName() const { return m_strFileName; }
    void SetFileName(const QString& path) { m_strFileName = path; }

    bool IsDynamic() const { return (m_nFlag & VF_DYNAMIC) != 0; }
    unsigned GetFlag() const { return m_nFlag; }
    void SetFlag(unsigned flag) { m_nFlag = flag; }
    void SetFlagBit(unsigned bit, bool on) { m_nFlag = on ? (m_nFlag | bit) : (m_nFlag & ~bit); }
    const CMatrix2d& GetPlacement() const { return m_matPlace; }

    // The datum point of a box (VectorFileDatum); the centre for an index out of 0..7.
    static Pt2d GetDatumPoint(const Box2d& box, int datum);
    // The chains as the entity's children would be: curves (points gathered into one point
    // entity), joined where their ends meet within the fill's tolerance (VF_AUTOCONNECT) and
    // cleaned within tol (VF_OPTIMIZE); of curves that repeat each other within the fill's
    // tolerance only the first stays (repeats, when given, gets how many went). chainKid, when
    // given, gets for each chain the child that holds it (joined with others or not), -1 for
    // points. goOn, when given, is asked now and then; false there ends the work with no
    // content (stopped, when given, says so). The cost grows about as the chains' points.
    static std::vector<std::unique_ptr<CEntity>> MakeContent(std::vector<std::unique_ptr<class CSectChain>>& chains, unsigned flag, double tol,
                                                             std::vector<int>* chainKid = nullptr, int* repeats = nullptr,
                                                             const std::function<bool()>& goOn = {}, bool* stopped = nullptr);
    // Drops zero-length and repeated sections and repeated points, merges collinear lines.
    static void Optimize(CSectChain& chain, double tol);

    // What the file paints dark, when it says how it is painted (SVG and AI fills): clean loops
    // (outers counter-clockwise, holes clockwise) of where its picture is not white: its elements
    // laid in paint order, each filled by its own rule in its colour at its opacity; the elements
    // drawn only as outlines count together by the drawn outlines' rule, at the place of the
    // first of them. The elements are kept as read, curves and all, and the area follows them
    // within the fill's tolerance at the size and shape the entity now has. The outlines as
    // drawn stay the children, for marking; each element knows the child that draws it. False
    // for a file of outlines only: its children are then filled as drawn.
    bool GetPaintedArea(std::vector<std::vector<Pt2d>>& loops, const CEntity* part = nullptr) const override;
    // What the children alone mark when filled as drawn (as they are once the file is
    // ungrouped), against its painted area: the painted area, the area marked beyond it and the
    // area of it missed, in square document units. False for a file of outlines only (it is
    // filled as drawn already), and when progress cancels (then cancelled, when given, says so).
    bool CompareDrawnFill(double& painted, double& extra, double& missed, const std::function<bool(double)>& progress = {},
                          bool* cancelled = nullptr) const;
    // An edit of the children's curves (an open undo step records the painted elements first,
    // so undo brings them back with the curves): the elements a changed child draws take its
    // outline as it now lies and keep their paint, those of a child that leaves go from the
    // picture, and a child that joins is filled as a drawn outline. Outlines a child joined at
    // the import each take their part of it while its nodes are as many as they were; else the
    // first takes it all and the others go. Where the elements do not know their children (kept
    // by a document of loops, or outlines no child draws), the painted area goes and the
    // children are filled as drawn.
    void OnDescendantEdited(const CEntity* child, int edit) override;
    // A painted area kept as loops by an older document, with the key of the curves it was made
    // from: when the curves were edited before that save it goes, and the file fills as drawn.
    void OnRead() override;
    void GetReadNotes(QStringList& notes) const override;

    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    // Also refused where the placement since the import would pass what a document keeps.
    bool CanTransform(const CMatrix2d& m) const override;
    // The painted elements edited out of the range they are kept in are written as left out, and
    // read so with a note (as are such elements of older documents): the file is then filled as
    // drawn, as it was while they lay there.
    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    int m_nDatum = 0;
    int m_nFixedCoor = 0;
    double m_dCoorX = 0.0;
    double m_dCoorY = 0.0;

private:
    // The placement is one a document keeps (written and read alike).
    static bool IsPlaceInRange(const CMatrix2d& place);
    // The chains as curve entities (points gathered into one point entity).
    static std::vector<std::unique_ptr<CEntity>> MakeChildren(std::vector<std::unique_ptr<class CSectChain>>& chains);
    // New content to its place: the placement since the import, then for a dynamic file the
    // fixed size and the fixed coordinate or datum point (see the header's model).
    void PlaceContent(std::vector<std::unique_ptr<CEntity>>& kids);
    // What a file paints: its painted elements' outlines in paint order, each element with its
    // rule and colour, in the content's coordinates (m_matPlace places them as the children).
    // Never changed once made: copies and undo records share it.
    struct PaintSet
    {
        std::vector<std::unique_ptr<CSectChain>> chains;
        // For each chain, the child (by its place among the children) that draws it; -1 for
        // a band's clip outlines and where it is not known.
        std::vector<int> owner;
        // Where an outline lies in a child that joined (or cleaned) it: the whole child, the
        // part from node (s0, n0) to node (s1, n1), run the other way when reversed, while the
        // child has as many sections and nodes as it had; or somewhere in it. Empty when every
        // outline is a whole child.
        struct Piece
        {
            enum { WHOLE, SPAN, SOMEWHERE } kind = WHOLE;
            int s0 = 0, n0 = 0, s1 = 0, n1 = 0;
            int sects = 0, nodes = 0;
            bool reversed = false;
        };
        std::vector<Piece> piece;
        std::vector<nc_PaintItem> items;   // over chains
        // Every element's outline knows its child.
        bool Bound() const;
        Piece PieceOf(size_t k) const { return piece.empty() ? Piece{} : piece[k]; }
        // A copy whose chains go through take: given a chain's copy and owner, it keeps, changes
        // or (emptying the pointer) drops the chain and returns its new owner.
        std::shared_ptr<PaintSet> Rebuilt(const std::function<int(int owner, std::unique_ptr<CSectChain>& chain)>& take) const;
    };
    // The painted area in the content's coordinates, flattened within tol there, for the edited
    // children's outlines that give key.
    struct PaintLoops
    {
        double tol = 0.0;
        size_t key = 0;
        bool ok = false;
        std::vector<std::vector<Pt2d>> loops;
    };
    // The key of a document written before the painted elements were kept: the count and sums
    // of the children's distinct nodes and handles.
    struct ContentKey
    {
        double n = 0, sx = 0, sy = 0;
        bool operator==(const ContentKey&) const = default;
    };
    ContentKey GetContentKey() const;
    // The painted elements with the outlines of the edited children as they now lie (key: of
    // those outlines, 0 when none was edited); keyOnly gives just the key.
    std::shared_ptr<const PaintSet> CurrentPaint(size_t* key = nullptr, bool keyOnly = false) const;
    // What a read gave paints (chains in document units); none when the file paints no fill.
    static std::shared_ptr<PaintSet> MakePaintSet(const struct VecReadResult& res);
    // The painted area as placed now, painted again when the file was stretched past what the
    // kept loops hold; null when the file paints nothing or progress cancelled (then said).
    const PaintLoops* PaintCache(const std::function<bool(double)>& progress = {}, bool* cancelled = nullptr) const;
    // GetPaintedArea, showing the painting's progress (see PaintCache).
    bool PlacedPaintedArea(std::vector<std::vector<Pt2d>>& loops, const std::function<bool(double)>& progress, bool* cancelled) const;
    static void WritePaintSet(CRecordWriter& w, const PaintSet& set);
    // shared: the elements refer to a list of outlines kept once; else each holds its own copies.
    static std::shared_ptr<PaintSet> ReadPaintSet(CRecordReader& r, bool shared);
    // The set with the children of its element outlines as the record lists them.
    static std::shared_ptr<PaintSet> WithOwners(const PaintSet& set, CRecordReader& r);
    // Links each element outline of the set to the child that draws it, found by shape where
    // not known (the same sections within tol, in the content's coordinates; kids: the
    // children's curves there, null for others), and finds where it lies in a child that joined
    // it with others. An outline no child draws stays unlinked. goOn, when given, is asked now
    // and then; false there ends the work, and so does LinkOutlines, with false.
    static bool LinkOutlines(PaintSet& set, const std::vector<const CSectChain*>& kids, double tol, const std::function<bool()>& goOn = {});
    // The fill's tolerance in the content's coordinates.
    double ContentTol() const;
    // A painted area kept as loops in the document, by records written before the elements were
    // kept: the loops, taken back to the content's coordinates.
    std::shared_ptr<const PaintSet> LoopsPaintSet(const std::vector<std::vector<Pt2d>>& loops) const;

    QString m_strFileName;
    unsigned m_nFlag = 0;
    CMatrix2d m_matPlace;   // file content (document units) to its place in the document
    std::shared_ptr<const PaintSet> m_pPaint;
    // Children (by place) edited since m_pPaint was made: their elements take their outlines
    // when painted, ascending.
    std::vector<int> m_edited;
    // Of an older document, until its children are read.
    std::optional<ContentKey> m_readKey;
    // The painted elements a document gave, until its children are read and linked to them.
    std::shared_ptr<PaintSet> m_pLinkOnRead;
    QString m_readNote;
    // Made when first asked for and again when the placement stretches it beyond the fill's
    // tolerance; shared by copies like the set it comes from.
    mutable std::shared_ptr<const PaintLoops> m_pPaintCache;
    int m_nLastError = 0;
    QString m_strLastError;
    QStringList m_lastNotes;
};
