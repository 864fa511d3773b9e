#pragma once

#include "commands/DrawCmd.h"

#include <vector>

class CEntity;
class CNavPointDlg;
class CSectChain;

// DRAWPOINT: point entities in the mode chosen on the point panel. Single points: one entity per
// left press at the snapped position; the command stays until the right button is released.
// By count or by distance: a press on a curve, rectangle, circle, ellipse or polygon (inside a
// group too) makes one entity of points spread along its outline, and the command ends.
// Each entity is one undo step "Point", picked alone; a press that makes nothing leaves no step.
class CCmdDrawPoint : public CDrawCmd
{
public:
    // Sub-commands: the mode in force.
    enum { SUB_SINGLE = 1, SUB_COUNT = 2, SUB_DISTANCE = 3 };
    // At most this many points by count, and a little more than this by distance.
    static constexpr int MAX_COUNT_POINTS = 2000;
    static constexpr int MAX_DISTANCE_POINTS = 10000;

    CCmdDrawPoint();

    QString GetSubCmdName(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnCtrlMessage(quint16 nCode, void* pData) override;
    int OnUpdateCtrlMessage(quint16 nCode, CCmdUI* pCmdUI) override;
    void ShowPromptMsg() override;
    // A change of unit converts the remembered distances, the panel's too.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;

    void SetSinglePointMode();
    void SetCountMode();
    void SetDistanceMode();

    // The entity whose outline is under p (a curve or basic shape, not its group), or null.
    CEntity* HitTestCurve(const Pt2d& p) const;

    // The point at arc length d along the chain; d wraps around the chain's length either way.
    static Pt2d PointAtDistance(const CSectChain& chain, double d);
    // count points (at most MAX_COUNT_POINTS) from offset, dist apart (signed); none for a count
    // below 1.
    static std::vector<Pt2d> PointsByCount(const CSectChain& chain, int count, double offset, double dist);
    // Points |dist| apart (at least 0.001) from offset up to, not at, the chain's end.
    static std::vector<Pt2d> PointsAlongCurve(const CSectChain& chain, double offset, double dist);

private:
    CNavPointDlg* GetPanel() const;
    // Reads the panel into the values below; false when a field was refused.
    bool ReadPanel();
    // The new entity of the mode for the picked curve (null in single-point mode), or null.
    CEntity* MakePoints(const CEntity* curve) const;

    Pt2d m_ptSnapped;
    double m_dPointDist = 1.0;
    int m_nPointCount = 1;
    double m_dStartOffset = 0.0;
};
