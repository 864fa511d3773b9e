#pragma once

// Base of every entity of the document. An entity sits in a tree (parent, first and last
// child, previous and next sibling); the data manager CFennix is the root, its children are
// the top-level entities. Each entity kind derives from CEntity, puts ENTITY_COPY_IMPL in its
// class body, returns its EntityType from GetType and registers itself once with
// REGISTER_ENTITY_KIND (EntityFactory.h).
//
// Geometry: a kind that holds a curve returns it from GetSectChain; the base then hit-tests,
// snaps, draws, gives nodes and marking curves from that chain and from the children. Kinds
// with other geometry override those virtuals.

#include "platform/fennix/model/PickParam.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <typeinfo>
#include <vector>

class CDrawDC;
class CFennix;
class CSectChain;
class CUndoMgr;
class CRecordWriter;
class CRecordReader;

// Entity type codes (low 16 bits of CEntity::GetType).
enum EntityType {
    ENT_CURVE = 1,
    ENT_POINT = 2,
    ENT_RECT = 3,
    ENT_CIRCLE = 4,
    ENT_ELLIPSE = 5,
    ENT_POLYGON = 6,
    ENT_CURVE3D = 10,
    ENT_GROUP = 16,
    ENT_HATCH = 32,
    ENT_COMBINE = 48,
    ENT_BITMAP = 64,
    ENT_VECTORFILE = 80,
    ENT_SPIRAL = 96,
    ENT_TEXT = 512,
    ENT_CIRCLETEXT = 1280,
    ENT_PATHTEXT = 1792,
    ENT_SUPERTEXT = 2048,
    ENT_TIMER = 0x2000,
    ENT_INPUT = 0x3000,
    ENT_OUTPUT = 0x4000,
    ENT_EXTAXIS = 0x5000,
    ENT_FLYMOVEDIST = 0x6000,
    // Guide lines live in the data manager's guide-line list, never in the document tree.
    ENT_GUIDELINE = 0x7000,
    // The data manager itself (the tree's root).
    ENT_ROOT = 0x7F00,
};

// Transform kinds (CEntity::Transform): what the caller's matrix does. Kinds that keep
// parameters (a circle's radius ...) use it to stay parametric under moves, rotations and
// uniform scales; 255 is any affine matrix (mirror included).
enum TransformKind {
    TRANS_MOVE = 1,
    TRANS_SCALE = 2,
    TRANS_ROTATE = 8,
    TRANS_SHEAR = 16,
    TRANS_GENERAL = 255,
};

// UpdateBox modes.
enum UpdateBoxMode {
    UPDATEBOX_SELF = 0,     // this entity from its geometry and its children's stored boxes
    UPDATEBOX_TREE = 1,     // the whole subtree, children first (after building)
    UPDATEBOX_UP = 2,       // as 0, then every ancestor up to the root (after insertion)
};

// Flag bits of CEntity::Draw.
enum EntityDrawFlag {
    ENTDRAW_CALLERCOLOR = 0x1,
    ENTDRAW_FILLBARCODE = 0x2,   // barcodes fill their dark areas (a printed code is scanned)
    ENTDRAW_PICTURE = 0x4,       // bitmaps show their picture also in the caller's colour (a printed page)
};

// State bits of CEntity::m_nState.
enum EntityState {
    ENTSTATE_PICKED = 0x1,
    ENTSTATE_LOCKED = 0x2,
    ENTSTATE_HIDDEN = 0x4,
};

// Array flag bits (CEntity::m_nArrayFlag); other bits are kept as they are.
enum ArrayFlag {
    ARRAYF_COLUMNFIRST = 0x1,
    ARRAYF_ZIGZAG = 0x2,
};

// One curve to mark: the pen and the geometry in document units (array copies already
// placed). The board layer walks these.
struct MarkCurve
{
    int m_nPen = 0;
    double m_dZ = 0.0;
    const CEntity* m_pEnt = nullptr;          // the entity the curve comes from
    std::unique_ptr<CSectChain> m_pChain;
};

// Body of every kind: the copy of its own data (no tree links, no children) and the
// assignment used by undo to restore an entity in place. The kind's copy constructor and copy
// assignment must copy its own data deeply.
#define ENTITY_COPY_IMPL(Class)                                                           \
    CEntity* GetSelfCopy() const override { return new Class(*this); }                    \
    int AssignFrom(const CEntity* src) override                                           \
    {                                                                                     \
        const Class* s = dynamic_cast<const Class*>(src);                                 \
        if (!s || typeid(*src) != typeid(*this))                                          \
            return 0;                                                                     \
        *this = *s;                                                                       \
        return 1;                                                                         \
    }

class CEntity
{
public:
    CEntity();
    // Deletes the children; the entity must already be out of any tree (Remove).
    virtual ~CEntity();

    // ---- kind ----
    virtual int GetType() const = 0;
    // A new copy of this entity's own data: common parameters and kind data, not linked and
    // without children. Made by ENTITY_COPY_IMPL.
    virtual CEntity* GetSelfCopy() const = 0;
    // Takes over src's own data (src must be of the same class); links and children stay.
    // 0 for another class. Made by ENTITY_COPY_IMPL.
    virtual int AssignFrom(const CEntity* src) = 0;
    // AssignFrom, the entity staying picked and locked as it is: src's data is put back (undo,
    // a run's record), the operator's pick and lock are of now.
    int AssignDataFrom(const CEntity* src);
    // The data manager when this entity is the root, else null.
    virtual CFennix* AsFennix() { return nullptr; }

    // ---- tree ----
    CEntity* GetParent() const { return m_pParent; }
    CEntity* GetChildHead() const { return m_pChildHead; }
    CEntity* GetChildTail() const { return m_pChildTail; }
    CEntity* GetNext() const { return m_pNext; }
    CEntity* GetPrev() const { return m_pPrev; }
    int GetChildCnt() const { return m_nChildCnt; }
    // The highest ancestor below the root (this one when it is top-level or stands alone);
    // null for the root itself.
    CEntity* GetTopEntity() const;
    // The root of the tree this entity sits in (itself when it has no parent).
    CEntity* GetRoot() const;
    // The data manager of the tree this entity sits in, or null.
    CFennix* GetFennix() const;
    // True when anc is this entity or one of its ancestors.
    bool IsDescendantOf(const CEntity* anc) const;

    // Plain (not undoable) links, for building entities outside the document. Each returns 0
    // when this entity is still linked, is the parent itself or an ancestor of it, or the
    // anchor is not in a tree.
    int InsertToChildTail(CEntity* parent);
    int InsertToChildHead(CEntity* parent);
    int InsertAfter(CEntity* anchor);
    int InsertBefore(CEntity* anchor);
    // Unlinks the entity from its parent and siblings (its children stay with it).
    void Remove();
    // Deletes every child (and their subtrees).
    void DestroyAllChild();
    // Hands over the list of children without deleting them (they are unlinked).
    std::vector<CEntity*> DetachAllChild();
    // Deep copy: own data and all children; the caller's until it is inserted.
    CEntity* GetTreeCopy() const;

    // ---- undoable tree operations (inside CFennix::BeginUndo / EndUndo) ----
    // Each returns 0 and changes nothing when no undo step is open in the tree's data manager
    // or the arguments do not fit (see the notes). Top-level changes notify the entity windows
    // at once: WM_ENT_ADDED after a link, WM_ENT_REMOVED after an unlink, WM_ENT_REPLACED
    // after a replace.
    //
    // Records this entity before an in-place change. mode 0: its own data; 1: its own data
    // and that of every descendant. Undo restores the same objects in place.
    int UD_Modify(int mode = 0);
    // Puts newEnt (unlinked, usually a GetTreeCopy) in this entity's place; this entity and
    // its children leave the tree and are kept by the step. The pick mark goes over to newEnt.
    int UD_Replace(CEntity* newEnt);
    // Takes this entity out of the tree; the step keeps it (freed when the step is dropped).
    int UD_Delete();
    // Takes this entity out of the tree, to be linked elsewhere in the same step. The step
    // keeps it when it is not linked again; never delete it yourself.
    int UD_Remove();
    // Links this unlinked entity into the document.
    int UD_AddToChildTail(CEntity* parent);
    int UD_AddToChildHead(CEntity* parent);
    int UD_InsertToChildTail(CEntity* parent) { return UD_AddToChildTail(parent); }
    int UD_AddAfter(CEntity* anchor);
    int UD_AddBefore(CEntity* anchor);
    // Moves this linked entity to another place of the same document.
    int UD_MoveToChildTail(CEntity* parent);
    int UD_MoveToChildHead(CEntity* parent);
    int UD_MoveToAfter(CEntity* anchor);
    int UD_MoveToBefore(CEntity* anchor);
    // What an edit does to the child of an ancestor it reaches through (OnDescendantEdited).
    enum ChildEdit {
        CHILDEDIT_CURVES = 0,   // its curves change, or another entity takes its place
        CHILDEDIT_LEAVES = 1,   // it is about to be taken out
        CHILDEDIT_JOINS = 2,    // it has just been linked in
    };
    // Called on every ancestor of an entity whose curves an edit changes, nearest first, with the
    // ancestor's child the edit comes through: the entity recorded for an in-place change of its
    // own data (UD_Modify mode 0), linked in, moved or taken out by the calls above, or a node of
    // it moved (MoveNode). Before the change, except for a child that joins and a node moved. A
    // change of a whole subtree (a transform, a pen) records it with mode 1 and calls nothing.
    virtual void OnDescendantEdited(const CEntity* child, int edit)
    {
        Q_UNUSED(child);
        Q_UNUSED(edit);
    }
    // Called once the entity's record has been read, children and all.
    virtual void OnRead() {}
    // What reading the entity and its children changed or left out, for the operator.
    virtual void GetReadNotes(QStringList& notes) const;

    // ---- common parameters ----
    int GetPen() const { return m_nPen; }
    void SetPen(int pen) { m_nPen = pen < 0 ? 0 : (pen > 255 ? 255 : pen); }
    QString GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    double GetZ() const { return m_dZ; }
    void SetZ(double z) { m_dZ = z; }
    // Z range of this entity and its children: has is 0 when no entity has a Z.
    void GetMinMaxZ(int& has, double& low, double& high) const;
    bool IsPicked() const { return (m_nState & ENTSTATE_PICKED) != 0; }
    void Pick(int b) { SetStateBit(ENTSTATE_PICKED, b); }
    bool IsLock() const { return (m_nState & ENTSTATE_LOCKED) != 0; }
    void Lock(int b) { SetStateBit(ENTSTATE_LOCKED, b); }
    bool IsHide() const { return (m_nState & ENTSTATE_HIDDEN) != 0; }
    void Hide(int b) { SetStateBit(ENTSTATE_HIDDEN, b); }
    int GetState() const { return m_nState; }
    // Copies pen, name, Z, array settings, input masks and rotation centre (not the marks).
    void CopyEntComParam(const CEntity* src);
    // The identity under which runs record the values they used of the entity (CRunValues): 0
    // until the first is recorded. Copies keep it, so an edit that puts a changed copy in the
    // entity's place (a page, a change of unit, undo) keeps one record; the record tells a copy
    // that stands beside its original apart. Assignment keeps the entity's own. Not saved.
    quint64 GetValueKey() const { return m_nValueKey; }
    void SetValueKey(quint64 key) const { m_nValueKey = key; }

    // Array: counts (>= 1) and spacings between copies; copy (i, j) sits at
    // i * m_dArrayDistX * m_ptArrayAxisX + j * m_dArrayDistY * m_ptArrayAxisY from the
    // original, which is (i * m_dArrayDistX, j * m_dArrayDistY) while the axes are X and Y.
    // An entity that lays its copies out itself, as children, has no generic copies: its offsets
    // are the origin alone and its array box is its box.
    bool IsArray() const { return (m_nArrayCntX > 1 || m_nArrayCntY > 1) && !HasOwnArrayLayout(); }
    virtual bool HasOwnArrayLayout() const { return false; }
    int GetArrayCount() const;
    // Offsets of every array copy (the original first), in marking order.
    std::vector<Pt2d> GetArrayOffsets() const;
    // The offsets to draw, hit-test or mark at: GetArrayOffsets, or the origin alone for an entity
    // without copies (held in a shared constant, so the common case allocates nothing).
    const std::vector<Pt2d>& GetCopyOffsets(std::vector<Pt2d>& storage) const;

    // ---- geometry ----
    // Box of the entity itself (children included, array copies not); empty when it has no
    // geometry.
    Box2d GetBox() const { return m_box; }
    // Box with the array copies.
    Box2d GetArrayBox() const { return m_arrayBox; }
    // Recomputes the boxes (UpdateBoxMode).
    virtual void UpdateBox(int mode = UPDATEBOX_SELF);
    // Transforms every length of the entity (kind: TransformKind). Kinds transform their own
    // data and then call CEntity::Transform, which does the rotation centre, the children
    // (their arrays included: they are part of this entity's shape, so their copies land where
    // the matrix puts them) and the boxes.
    // The entity's own array spacings say where its copies are marked and stay as they are
    // (a change of unit scales them itself). 0 (entity unchanged) for a matrix that is not
    // finite or cannot be inverted.
    virtual int Transform(const CMatrix2d& m, int kind = TRANS_GENERAL);
    // True when Transform accepts the matrix (finite and invertible). Kinds check it before
    // touching their own data.
    static bool IsTransformable(const CMatrix2d& m);
    // True when every entity of the subtree accepts the matrix. A container checks this
    // before touching a child, so a refused matrix leaves the whole container unchanged.
    virtual bool CanTransform(const CMatrix2d& m) const;
    // Ranges beyond which coordinates come only from a broken transformation (a shear at
    // 90 degrees), never from a drawing: coordinates within 1e12, matrix factors within 1e9.
    static constexpr double MAX_DOC_COORD = 1e12;
    static bool IsPtInRange(const Pt2d& p);
    static bool IsBoxInRange(const Box2d& b);
    static bool IsMatrixInRange(const CMatrix2d& m);
    // Only a move and a scale along the axes (mirrors included).
    static bool IsAxisAligned(const CMatrix2d& m);
    // Rebuilds derived geometry (a parametric kind's chain) from the parameters.
    virtual int ReCalcCurve() { return 1; }
    // The serial numbers of an array copy: advances every serial-number element by nSteps of
    // its steps, then multiplies each element's increment by nTotal, and rebuilds the entity; a
    // container does so for every text it holds, at any depth. 0 (and nothing changes) for an
    // entity without serial-number elements; (0, 1) thus asks whether an entity has any.
    virtual int StepArraySerial(int nSteps, int nTotal);
    // The entity's own curve, or null (containers, bitmaps ...).
    virtual CSectChain* GetSectChain() { return nullptr; }
    const CSectChain* GetSectChain() const { return const_cast<CEntity*>(this)->GetSectChain(); }
    // The chain whose nodes the node tool edits, in document coordinates: the own curve, or a
    // path text's path (which is not drawn or marked itself). Null when there is none.
    virtual CSectChain* GetNodeChain() { return GetSectChain(); }
    const CSectChain* GetNodeChain() const { return const_cast<CEntity*>(this)->GetNodeChain(); }
    // False when the children's nodes are not the entity's (a path text's characters).
    virtual bool HasChildNodes() const { return true; }
    // The area an entity that says how it is painted fills (an imported file, a text's glyphs),
    // as clean loops in document coordinates; part, when given, asks for one of its children
    // alone. False when its outlines are filled as drawn (the fill engines then take them).
    virtual bool GetPaintedArea(std::vector<std::vector<Pt2d>>& loops, const CEntity* part = nullptr) const
    {
        Q_UNUSED(loops);
        Q_UNUSED(part);
        return false;
    }

    // ---- hit tests, nodes, snapping ----
    // Adds the hits of the point on this entity and its children to param (hidden entities
    // are not hit). Returns the number of hits added.
    virtual int HitTest(const Pt2d& p, CPickParam& param);
    // True when any curve of the entity comes within tol of the box or lies in it.
    virtual bool IntersectWithBox(const Box2d& box, double tol = 0.0) const;
    // Nearest node of the node chain (and the children's) within param.m_dTol; fills
    // param.m_result. 0 when none.
    virtual int HitTestNode(const Pt2d& p, NodePickParam& param);
    // Moves a node found by HitTestNode. 0 when the node is gone or cannot move alone.
    virtual int MoveNode(const NodePosParam& node, const Pt2d& p);
    // Sets every node flag of the entity's curves to flag.
    virtual void InitAllNodeFlag(int flag = 0);
    // Nearest snap point of the kinds in mask (SNAP_NODE ... SNAP_CROSSING) within best;
    // updates best, pt and kind and returns 1 when it found a nearer one.
    virtual int GetSnapPoint(const Pt2d& p, int mask, double& best, Pt2d& pt, int& kind) const;

    // ---- drawing ----
    // Draws the entity (array copies included) in its pen's colour, or with flag
    // ENTDRAW_CALLERCOLOR in the colour the caller has set (previews, dragged copies).
    // m: extra transformation applied before drawing, or null. flags and kind are passed on to
    // children. Hidden entities are not drawn. Returns 1.
    virtual int Draw(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0);
    // Draws the node marks of the entity's curves with the current pen: picked nodes filled, the
    // first node of each chain with the head mark, a node two sections share once.
    virtual int DrawNode(CDrawDC* dc, int flags = 0, const CMatrix2d* m = nullptr, int kind = 0);
    // Colour of a pen for drawing.
    static unsigned int GetPenColor(int pen);

    // ---- marking ----
    // Appends the curves to mark (pen, geometry) of this entity and its children, each array
    // copy placed. Hidden entities give nothing, nor do those that do not mark themselves.
    // Returns the number appended.
    virtual int GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m = nullptr) const;
    // False for an entity shown but never marked, wherever it stands (a text that hands its
    // string on to other texts with its mark-self switch off); a run uses its values all the same.
    virtual bool MarksItself() const { return true; }

    // ---- serialisation ----
    // Writes the whole entity: one record of its type code holding the common fields, the
    // kind's fields (WriteOwn) and the children. 0 on failure.
    int Write(CRecordWriter& w) const;
    // The common fields as Write puts them in the record (the pick mark left out). Writes them
    // all but returns 0 when one of them is not finite, which the reader would refuse.
    int WriteCommon(CRecordWriter& w) const;
    // Reads the body of an entity record (what Write put inside the type record): common
    // fields, kind fields and children (children of unknown kinds are skipped). 0 for damaged
    // data; what was read before the damage is kept.
    int Read(CRecordReader& body);
    // Kind fields after the common ones; the base writes nothing.
    virtual int WriteOwn(CRecordWriter& w) const;
    // True when WriteOwn writes every field of the kind. Undo then drops UD_Modify records of
    // entities that did not change; otherwise every such record is kept.
    virtual bool WritesAllOwnData() const { return false; }
    // Reads the kind fields written by WriteOwn; 0 for damaged data.
    virtual int ReadOwn(CRecordReader& r);

public:
    // Fields read and written in place by the property pages and the board layer.
    double m_dZ = 0.0;
    int m_nArrayCntX = 1;
    int m_nArrayCntY = 1;
    double m_dArrayDistX = 0.0;
    double m_dArrayDistY = 0.0;
    unsigned short m_nArrayFlag = 0;
    unsigned short m_nInputMustOn = 0;
    unsigned short m_nInputMustOff = 0;
    Pt2d m_ptRotCen;
    // Directions of the array's steps: X and Y, unless the entity sits in a container that
    // was rotated or sheared (the copies turned with it). Each keeps unit length under the
    // container's transforms; the spacings take the steps' lengths.
    Pt2d m_ptArrayAxisX = Pt2d(1.0, 0.0);
    Pt2d m_ptArrayAxisY = Pt2d(0.0, 1.0);

protected:
    // Copies only the own data (common parameters, marks, boxes), never links or children.
    CEntity(const CEntity& other);
    CEntity& operator=(const CEntity& other);

    // Box of the entity's own geometry without children; the base takes the chain's box.
    virtual Box2d CalcOwnBox() const;
    // A hit of this entity on chain when p lies within param's tolerance of it; the hit point
    // moves by shift (from the array copy p was taken into back to the picked place). 1 when near.
    int AddChainHit(const CSectChain* chain, const Pt2d& p, const Pt2d& shift, CPickParam& param);
    // Applies the array to a box.
    Box2d ApplyArray(const Box2d& box) const;
    // The offsets from one copy to the next along X and along Y (zero for a value that is
    // not finite).
    void GetArraySteps(Pt2d& stepX, Pt2d& stepY) const;
    // The array axes are not X and Y.
    bool HasTurnedArray() const;
    // Turns the array's steps as a container's matrix turns its children's copies.
    void TurnArraySteps(const CMatrix2d& m);
    void SetStateBit(int bit, int on) { m_nState = on ? (m_nState | bit) : (m_nState & ~bit); }

    int m_nPen = 0;
    QString m_strName;
    int m_nState = 0;
    mutable quint64 m_nValueKey = 0;
    Box2d m_box;
    Box2d m_arrayBox;

private:
    friend class CFennix;
    friend class CUndoMgr;
    // Raw link helpers (no checks).
    void LinkAfter(CEntity* parent, CEntity* prev);
    void Unlink();
    // Undoable move/link helper shared by the UD_* operations.
    int UD_Link(CEntity* parent, CEntity* prev, bool move);
    // Unlinks this entity as an action of mgr's open step; leaving: it leaves doc (its pick and
    // lock entries go). WM_ENT_REMOVED when it was top-level.
    void UD_Unlink(CUndoMgr* mgr, CFennix* doc, bool leaving);

    // What walks over the document, picking and undo steps read of each entity lies together,
    // the children last.
    CEntity* m_pNext = nullptr;
    CEntity* m_pParent = nullptr;
    CEntity* m_pPrev = nullptr;
    // Places in the data manager's pick, locked and locked-pick lists (-1: not listed), so that
    // the lists never search. A copy is listed nowhere.
    int m_nPickSlot = -1;
    int m_nLockSlot = -1;
    int m_nLockPickSlot = -1;
    // The open undo step that has seen this entity, and the last box pass of the data manager
    // that reached it: each is noted once per step or pass without a look-up table.
    unsigned m_nSeenStamp = 0;
    unsigned m_nBoxStamp = 0;
    int m_nChildCnt = 0;
    CEntity* m_pChildHead = nullptr;
    CEntity* m_pChildTail = nullptr;
};
