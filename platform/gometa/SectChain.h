#pragma once

#include "platform/gometa/SectObject.h"

class CMatrix2d;
class CTagPoint;

// A curve: a list of sections linked in order, with a closed flag and a cached box. The chain
// owns its sections. Change the list through these operations (take a section out with
// RemoveSect before deleting it); the raw links of CSectObject are for lists outside chains.
class CSectChain
{
public:
    CSectChain() = default;
    ~CSectChain();
    // Deep copies (sections, flags, closed flag, box).
    CSectChain(const CSectChain& other);
    CSectChain& operator=(const CSectChain& other);

    CSectObject* GetSectHead() const { return m_pHead; }
    CSectObject* GetSectTail() const { return m_pTail; }
    int GetSectCount() const;
    bool IsEmpty() const { return m_pHead == nullptr; }

    int IsClosed() const { return m_nClosed; }
    void SetCloseFlag(int closed) { m_nClosed = closed ? 1 : 0; }
    // 1 when the chain's end meets its start within tol and it has length to enclose.
    int IsCanClose(double tol = 0.001) const;

    Pt2d GetStart() const;
    Pt2d GetEnd() const;
    // The box cached by the last UpdateBox.
    Box2d GetBox() const { return m_box; }
    void UpdateBox();
    double GetLength() const;

    // Nodes counted once where sections share them: node 0 of point sections, nodes 0 to
    // count - 2 of arcs, polylines and beziers, the last node of the last section when the
    // chain is open, and the node of each circle and ellipse.
    int GetNodeCount() const;
    // Picked nodes counted the same way, except circles and ellipses (callers count those).
    int GetNodePickCount() const;
    void InitAllNodeFlag(unsigned char flag = 0);

    // Each Add / Insert takes over the run of sections that starts at the given one (its
    // following sections come along). The run must start a list (no previous section) and
    // belong to no other chain (take it out with DetachAll first); 0 otherwise.
    int AddSectToHead(CSectObject* s);
    int AddSectToTail(CSectObject* s);
    int AddChainToHead(CSectObject* first) { return AddSectToHead(first); }
    int AddChainToTail(CSectObject* first) { return AddSectToTail(first); }
    // Copies of another chain's sections, in their order or (reverse != 0) reversed.
    int CopyAddChainToHead(const CSectChain* src, int reverse = 0);
    int CopyAddChainToTail(const CSectChain* src, int reverse = 0);
    // Inserts newSect before / after existing (a null existing means the head / the tail).
    // 0 when existing is not in this chain.
    int InsertBefore(CSectObject* newSect, CSectObject* existing);
    int InsertAfter(CSectObject* newSect, CSectObject* existing);
    // Takes the section out of the chain without deleting it; 0 when it is not in the chain.
    int RemoveSect(CSectObject* s);
    void DestroyAll();
    // Empties the chain without deleting the sections and hands their list over.
    CSectObject* DetachAll();
    CSectChain* GetChainCopy() const;

    void Reverse();
    // Joins neighbouring sections that can be one (polyline + polyline, bezier + bezier)
    // without changing the geometry; every node stays, the junction included. Arcs are not
    // joined, so a node set on an arc survives. Returns the number of joins.
    int MergeSection();
    // Moves the start (end) exactly onto p, adapting only the first (last) section: a polyline
    // or point moves its node, a bezier its node and that node's handle, an arc is rebuilt
    // through its middle (a straight section when that fails); before a circle or ellipse a
    // connecting straight section is added. 0 for an empty chain.
    int MoveHeadTo(const Pt2d& p);
    int MoveTailTo(const Pt2d& p);
    // Transforms every section; arcs distorted by the matrix become beziers, circles become
    // ellipses. kind is the caller's transform kind and does not change the result.
    int Transform(const CMatrix2d& m, int kind = 255);

    // A copy of the part between two tag points on this chain (null: the chain's start or
    // end), as an unlinked list of new sections, or null when the part is empty, from does
    // not lie before to, or a tag's section is not in this chain.
    CSectObject* GetSubSectChainCopy(const CTagPoint* from, const CTagPoint* to) const;
    // Nearest point over all sections; 0 for a chain without segments or points.
    int GetNearPt(const Pt2d& p, CSectObject*& sect, int& seg, double& t, Pt2d& nearPt, double& dist) const;

private:
    int MoveEndTo(bool head, const Pt2d& p);
    bool Contains(const CSectObject* s) const;
    // Takes out a section known to be in the chain, without the walk RemoveSect checks with.
    void Unlink(CSectObject* s);
    void Replace(CSectObject* oldSect, CSectObject* newSect);
    void FixEnds();

    CSectObject* m_pHead = nullptr;
    CSectObject* m_pTail = nullptr;
    int m_nClosed = 0;
    Box2d m_box;
};
