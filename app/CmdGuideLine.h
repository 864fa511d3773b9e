#pragma once

#include "platform/fennix/command/Command.h"

class CDrawDC;

#include <QPoint>

// "GUILDLINE": drags a new guide line out of a ruler and drops it into the document. Run with
// sub-command 0 and value 0 for a horizontal line, any other value for a vertical one. Guide
// lines are not part of the undo history.
class CCmdGuideLine : public CCommand
{
public:
    explicit CCmdGuideLine(CCmdMgr* mgr = nullptr);
    ~CCmdGuideLine() override;

    QString GetSubCmdName(int nSubCmd) const override;
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    void StopByOther() override;
    int OnLButtonUp(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;

    // Draws the preview line through the mouse point in XOR: a second call at the same point
    // erases it.
    void DrawXorLine();
    // 'H' or 'V'.
    quint16 GetOrient() const { return m_nOrient; }
    // View pixels.
    QPoint GetMousePoint() const { return m_ptMouse; }

private:
    void ShowPreview(bool bShow);
    // Takes the preview off the screen and gives the mouse back.
    void CancelDrag();

    quint16 m_nOrient = 'H';
    QPoint m_ptMouse;
    bool m_bShown = false;   // the preview is on the screen
};
