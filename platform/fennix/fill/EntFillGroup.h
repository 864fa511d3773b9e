#pragma once

// Base of the containers that fill their children's closed outlines (hatch and spiral groups).
// Besides its children the container holds one fill entity: a group of curves, each with the pen
// it is marked with, which the container generates (ReFill) and which is not one of its children.
//
// The fill is derived data: it is not written to document or clipboard files and is generated
// again when the container is read, copied whole with the container, moved with it by a
// translation and generated again after any other transformation. It is drawn with the children
// and marked in the order MarksContours says.

#include "platform/fennix/model/EntGroup.h"

#include <functional>
#include <memory>
#include <vector>

class CHatchFill;
class CRecordReader;
class CRecordWriter;
class CSectChain;
struct FillPath;

class CEntFillGroup : public CEntity
{
public:
    CEntFillGroup() = default;
    CEntFillGroup(const CEntFillGroup& other);
    CEntFillGroup& operator=(const CEntFillGroup& other);
    ~CEntFillGroup() override;

    // The generated fill (curves by pen), or null when the fill is empty.
    CEntity* GetFillEntity() const { return m_pFill.get(); }
    // The generated fill of a hatch group or a spiral; null for any other entity or no fill.
    static CEntity* GetFillOf(const CEntity* e)
    {
        const int type = e ? e->GetType() & 0xffff : 0;
        return type == ENT_HATCH || type == ENT_SPIRAL ? static_cast<const CEntFillGroup*>(e)->GetFillEntity() : nullptr;
    }
    // Generates the fill from the children and the container's parameters; the number of fill
    // curves.
    virtual int ReFill() = 0;
    // Chord tolerance of the outlines a fill follows, on the workpiece, and the same in the
    // configuration's unit: a fill follows its outlines equally close in either unit.
    static constexpr double FILL_TOL_MM = 0.01;
    static double FillTol();

    void UpdateBox(int mode = UPDATEBOX_SELF) override;
    int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL) override;
    int Draw(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0) override;
    int GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m = nullptr) const override;

    // The fill lines (and the outlines a hatch marks) are marked as dashes of these lengths, each
    // line from its start; they last through every fill made again (a text's layout, a
    // transformation, a read). 0: whole lines.
    double m_dFillDashLen = 0.0;
    double m_dFillGapLen = 0.0;
    bool IsFillDashed() const { return m_dFillDashLen > 0.0 && m_dFillGapLen > 0.0; }

protected:
    // Marking order: 0 the fill alone, 1 the children's contours before the fill, 2 after it.
    virtual int MarksContours() const { return 0; }
    Box2d CalcOwnBox() const override;
    // The closed outlines of the children at any depth (hidden ones and fills left out), array
    // copies placed, each tagged with the index of the child it belongs to.
    template <class Engine>
    void CollectOutlines(Engine& engine) const;
    // The same of one entity (and its children), tagged tag.
    template <class Engine>
    static void CollectEntity(const CEntity* ent, int tag, Engine& engine);
    // Passes chains on to a hatch engine only until it holds an outline: enough to tell whether
    // it finds none, without flattening the rest.
    struct CUntilOutline
    {
        CHatchFill& engine;
        void AddChain(const CSectChain& chain, int tag);
        void AddPaintedArea(const std::vector<std::vector<Pt2d>>& loops, int tag);
    };
    // Makes the fill entity from the paths (none for no path). tell, when given, is told the
    // share of the curves made (up to 1 once all are); false there stops it: false, and the fill
    // stays as it was.
    bool SetFillPaths(std::vector<FillPath>& paths, const std::function<bool(double)>& tell = {});
    // The same in steps: the fill entity made from the paths into out (null for no path; out
    // untouched when stopped), then put in place of the fill.
    bool MakeFill(std::vector<FillPath>& paths, std::unique_ptr<CEntGroup>& out,
                  const std::function<bool(double)>& tell = {}) const;
    void SetFill(std::unique_ptr<CEntGroup> fill);
    // Each fill curve gives way to its dashes (gb_DashSpans), with its pen and Z, at most
    // maxDashes in all; false when the limit left dashes out. The dashes of the outlines are
    // taken into the fill too, before its lines when outlinesFirst, else after them.
    bool DashFill(double dash, double gap, long long maxDashes, const std::vector<MarkCurve>& outlines,
                  bool outlinesFirst);
    // The same of a fill entity not in place (null for none): tell, when given, is told the share
    // of the curves dashed; false there stops it (*stopped set, when given), fill untouched.
    bool Dashed(std::unique_ptr<CEntGroup>& fill, double dash, double gap, long long maxDashes,
                const std::vector<MarkCurve>& outlines, bool outlinesFirst, const std::function<bool(double)>& tell = {},
                bool* stopped = nullptr) const;
    // The dash lengths at the end of the container's own record, only when dashed, so a fill of
    // whole lines reads as it always did; false for lengths that are no lengths.
    bool WriteFillDash(CRecordWriter& w) const;
    bool ReadFillDash(CRecordReader& r);
    // Whether the children are drawn (not when the fill holds what is marked of them).
    virtual bool DrawsChildren() const { return true; }
    // The fill is to be generated again at the next box update (after reading, a transformation).
    void SetFillStale() { m_bStale = true; }

private:
    std::unique_ptr<CEntGroup> m_pFill;
    bool m_bStale = false;
};
