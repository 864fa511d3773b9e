#pragma once

// "TRIM": cuts pieces out of curves where other curves cross them. Moving over a top-level
// curve-like entity highlights the piece between the two crossings around the pointer (or
// between a crossing and an end); a click removes it: the parts before and after stay as new
// open curves with the entity's pen, in one undo step. When a part that should stay cannot be
// built, nothing is cut.
//
// The hovered entity's crossings with the other top-level curve-like entities (cutters whose
// boxes miss it are skipped) are kept until the pointer leaves it or the document changes, so
// moving along one curve costs no new search.

#include "commands/DrawCmd.h"
#include "platform/fennix/model/EntityWnd.h"
#include "platform/gometa/TagPtList.h"

#include <memory>

class CEntity;
class CSectObject;
class CTagPoint;
struct CPickPoint;

class CCmdTrim : public CDrawCmd, public CEntityWnd
{
public:
    CCmdTrim();
    ~CCmdTrim() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopBySelf() override;
    void StopByOther() override;
    void BreakByOther() override;
    void Continue() override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    void ShowPromptMsg() override;
    int Draw(CDrawDC* pDC, int full) override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    // Finds the piece under p and keeps it; false when there is none.
    bool FindPiece(const Pt2d& p);
    // The kept piece: the entity, its first section (a copy), and the crossings around it
    // (null: the entity's start / end).
    CEntity* GetPieceEntity() const { return m_pEnt; }
    const CSectObject* GetPiece() const { return m_pPiece; }
    const CTagPoint* GetPointA() const { return m_pA.get(); }
    const CTagPoint* GetPointB() const { return m_pB.get(); }
    // Cuts the kept piece out; false when nothing was cut.
    bool CutPiece();

private:
    void ClearPiece();
    void Listen(bool on);
    bool HitTestCurve(const Pt2d& p, CPickPoint& hit) const;
    void CollectCuts(CEntity* hovered, CEntity* other, CTagPtList& list) const;
    // The sorted, thinned crossings of the entity, from the cache when it still holds.
    const CTagPtList& CrossingsOf(CEntity* ent);

    CEntity* m_pEnt = nullptr;
    CSectObject* m_pPiece = nullptr;     // owned list
    std::unique_ptr<CTagPoint> m_pA;
    std::unique_ptr<CTagPoint> m_pB;

    CEntity* m_pCacheEnt = nullptr;
    CTagPtList m_cuts;
    bool m_bListening = false;
};
