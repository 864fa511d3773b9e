#pragma once

// Collects the curves a vector-file reader finds. A reader walks its file and calls MoveTo,
// LineTo, CubicTo ... in the file's own coordinates; the builder's matrix (unit scale, SVG
// transforms, DXF block inserts) takes them to millimetres when the chain ends, so arcs and
// circles stay exact under any affine matrix (they become beziers or ellipses where the matrix
// distorts them).
//
// Guarantees for every reader: only finite numbers enter a chain; every finished chain lies
// within +-VEC_MAX_COORD mm; the counts of sections and points stay below the limits. A call
// that would break one of the first two returns false and sets the failed flag; the reader then
// stops, and the import gives no entity.
//
// Import limits: a file that passes one (the builder's counts, or a reader's own limit told by
// PassLimit) gives no entity either, and LimitText names the limit and by how much it is passed.
// From then on nothing more is kept, but the read goes on counting, up to LIMIT_COUNT_FACTOR
// times the limit, so that the text can say what the file needs.

#include "platform/fennix/vector/VecGradient.h"
#include "platform/fennix/vector/VecImport.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class CSectChain;
class CSectObject;

inline constexpr double VEC_MAX_COORD = 1e7;       // mm, well inside the contour range
inline constexpr long long VEC_MAX_SECTS = 2'000'000;
inline constexpr long long VEC_MAX_POINTS = 8'000'000;
inline constexpr int VEC_MAX_NESTING = 64;         // SVG groups, DXF block inserts
// A file past a limit is counted on up to this many times the limit, then told as more.
inline constexpr double LIMIT_COUNT_FACTOR = 10;

class CVecBuilder
{
public:
    CVecBuilder();
    ~CVecBuilder();

    // Applies to the points of chains started after the call.
    void SetMatrix(const CMatrix2d& m) { m_matrix = m; }
    const CMatrix2d& GetMatrix() const { return m_matrix; }

    // Starts a new chain at p (the current one ends).
    bool MoveTo(const Pt2d& p);
    // Lines and curves from the current point; without a current point they start at the origin.
    bool LineTo(const Pt2d& p);
    bool CubicTo(const Pt2d& c1, const Pt2d& c2, const Pt2d& p);
    // A quadratic, raised exactly to a cubic.
    bool QuadTo(const Pt2d& c, const Pt2d& p);
    // Arc around centre from the current point's angle ... given as centre, radius and angles
    // (radians, end < start turns clockwise); joins the chain with a line when it does not start
    // at the current point.
    bool ArcTo(const Pt2d& centre, double radius, double startAngle, double endAngle);
    // The arc of the given sweep (radians, positive counter-clockwise) from the current point to p.
    bool ArcSweepTo(const Pt2d& p, double sweep);
    // Elliptic arc centre + u cos t + v sin t, as its own section.
    bool EllipseTo(const Pt2d& centre, const Pt2d& u, const Pt2d& v, double t0, double t1);
    // Closes the current chain (a line back to its start when needed) and ends it.
    bool Close();
    // Ends the current chain, open.
    bool EndChain();
    // Whole closed shapes, each its own chain.
    bool AddCircle(const Pt2d& centre, double radius);
    bool AddEllipse(const Pt2d& centre, const Pt2d& u, const Pt2d& v);
    // One point (a chain holding one point section).
    bool AddPoint(const Pt2d& p);
    // How the chains ended after the call are painted; NextElement starts a new element (the
    // chains of one element are filled together, by its rule).
    void SetPaint(int kind, nc_Fill fill)
    {
        m_paint.kind = kind;
        m_paint.fill = fill;
        m_paint.bands = -1;
    }
    // A gradient for SetGradientPaint; the chains painted with one number share its box (the
    // glyphs of a text).
    int AddGradient(VecGradient g)
    {
        m_gradients.push_back(std::move(g));
        return int(m_gradients.size()) - 1;
    }
    // The chains ended after the call are filled (kind VECPAINT_NONZERO or VECPAINT_EVENODD) by
    // the gradient: each part of the element takes the effect its colours have there.
    void SetGradientPaint(int kind, int gradient)
    {
        SetPaint(kind, false);
        m_paint.bands = gradient;   // resolved into bands when the chains are taken
    }
    void NextElement() { ++m_paint.element; }
    // The chains ended from BeginGroup to its EndGroup are one group, painted as one picture and
    // laid over what lies beneath at opacity (0..1). Groups nest; TakeChains ends those left open.
    void BeginGroup(double opacity);
    void EndGroup();

    bool HasCurrent() const { return m_bHasCur; }
    Pt2d GetCurrent() const { return m_cur; }
    Pt2d GetChainStart() const { return m_start; }
    bool IsFailed() const { return m_bFailed; }
    // A build running longer than ms fails (checked every few thousand sections and points, and
    // at each Pulse).
    void SetTimeBudget(int ms);
    bool IsOverBudget() const { return m_bOverBudget; }
    // The time the outside programs a read runs (PostScript interpreters) took so far: their
    // bound holds for the whole file, however many parts it runs.
    qint64 GetProgramTime() const { return m_nProgramMs; }
    void AddProgramTime(qint64 ms) { m_nProgramMs += ms; }
    // The bytes those programs wrote so far, bounded for the whole file as their time is.
    qint64 GetProgramOutput() const { return m_nProgramBytes; }
    void AddProgramOutput(qint64 bytes) { m_nProgramBytes += bytes; }
    // Progress of a long read: fn is called at the first pulse, then at most every PROGRESS_MS,
    // with the share done (0 to 1 as the reader last set it, -1 while it has set none); when it
    // returns false the read ends and gives nothing (IsCancelled).
    static constexpr int PROGRESS_MS = 50;
    // The least time between two progress calls (PROGRESS_MS unless set); tests set 0, so that
    // every pulse reports and the shares told do not hang on the machine's speed. Gives the
    // value it replaces.
    static int SetProgressInterval(int ms);
    void SetProgress(std::function<bool(double)> fn) { m_progress = std::move(fn); }
    void SetShare(double share) { m_dShare = share; }
    // A point where a long read may end, for work that adds no sections (a reader's own
    // computing): checks the time budget and reports progress when due. False when the read is
    // to end; the builder has then failed.
    bool Pulse();
    bool IsCancelled() const { return m_bCancelled; }
    // For a reader that runs its work in another thread and watches it from this one: the time
    // left of the budget (-1 with none), the least time between two progress calls, the
    // progress function taken out for the run (SetProgress puts it back; the other thread's
    // Pulse then checks only the budget), and the end the watch saw, told as Pulse tells it.
    qint64 BudgetLeftMs() const;
    static int ProgressInterval();
    std::function<bool(double)> TakeProgress() { return std::exchange(m_progress, {}); }
    bool EndedBy(bool cancelled);
    // Marks the import failed (a reader's own check).
    bool Fail() { m_bFailed = true; return false; }
    // A reader's own limit passed: what it counts (the operator's words), what the file needs so
    // far and the limit; atLeast when the reader cannot count on and the need is only a floor.
    // The first limit passed is the one told; later calls for it raise its need. Returns true
    // (the read may go on counting) unless atLeast or the need has passed LIMIT_COUNT_FACTOR
    // times the limit, when the builder fails.
    bool PassLimit(const QString& what, double need, double limit, bool atLeast = false);
    // A limit has been passed: nothing more is kept (IsFailed may still be false).
    bool IsOverLimit() const { return m_limit.kind != LIMIT_NONE; }
    // The limit passed and by how much, for the operator; empty when none was.
    QString LimitText() const;
    // What the operator should know of a read that succeeded: what was left out, replaced or cut
    // short. Each text is kept once, in the order first said.
    void AddNote(const QString& text);
    // The one remark for a file that ends before its own end mark: every reader says it alike.
    static QString IncompleteText();
    void NoteIncomplete() { AddNote(IncompleteText()); }
    const QStringList& GetNotes() const { return m_notes; }

    // Ends the current chain and hands over every chain built, in file order.
    std::vector<std::unique_ptr<CSectChain>> TakeChains();
    // How each chain TakeChains handed over is painted, in the same order, and the bands its
    // gradients were split into.
    std::vector<VecPaint> TakePaints() { return std::exchange(m_paints, {}); }
    std::vector<std::vector<VecBand>> TakeBands();
    std::vector<VecGroup> TakeGroups() { return std::exchange(m_groups, {}); }
    long long GetSectCount() const { return m_nSects; }

    static bool IsFinite(const Pt2d& p);
    // A whole field as a finite number (blanks around it and a leading '+' allowed).
    static bool ToNumber(std::string_view text, double& value);

private:
    enum LimitKind {
        LIMIT_NONE = 0,
        LIMIT_POINTS,   // VEC_MAX_POINTS
        LIMIT_SECTS,    // VEC_MAX_SECTS
        LIMIT_READER,   // PassLimit
    };
    struct Limit
    {
        LimitKind kind = LIMIT_NONE;
        QString what;
        double need = 0, limit = 0;
        bool atLeast = false;
    };

    bool FlushLine();
    bool AddSect(CSectObject* s, int points);
    bool Count(long long sects, long long points);
    bool StartIfNeeded();
    void ResolveGradients();

    CMatrix2d m_matrix;
    std::vector<std::unique_ptr<CSectChain>> m_chains;
    std::vector<VecPaint> m_paints;   // one for each chain
    std::vector<VecGradient> m_gradients;
    std::vector<std::vector<VecBand>> m_bands;
    std::vector<VecGroup> m_groups;
    std::vector<size_t> m_openGroups;   // indices into m_groups
    long long m_nBandChains = 0;
    VecPaint m_paint;
    std::unique_ptr<CSectChain> m_pCur;
    std::vector<Pt2d> m_line;     // the polyline being extended (empty while over a limit)
    bool m_bLine = false;         // a polyline is being extended
    Pt2d m_cur;
    Pt2d m_start;
    CMatrix2d m_chainMatrix;
    bool m_bHasCur = false;
    bool m_bFailed = false;
    bool m_bOverBudget = false;
    bool m_bCancelled = false;
    QStringList m_notes;
    int m_nBudgetMs = 0;
    qint64 m_nProgramMs = 0;
    qint64 m_nProgramBytes = 0;
    QElapsedTimer m_clock;       // runs from the builder's start
    std::function<bool(double)> m_progress;
    double m_dShare = -1.0;
    qint64 m_nProgressAt = -PROGRESS_MS;   // m_clock's time of the last progress call
    long long m_nSects = 0;
    long long m_nPoints = 0;
    Limit m_limit;
};
