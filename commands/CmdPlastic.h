#pragma once

// PLASTIC: shows the weld panel (created on the first run, centred and shown on every run) and
// ends at once. While the panel waits for the target, this command holds the command manager's
// mouse capture: the next left click in the view goes to the panel, moves show the mode's
// cursor, and Escape or a right click end the wait. The panel lives as long as the command.

#include "platform/fennix/command/Command.h"

#include <memory>

class CDlgPlastic;

class CCmdPlastic : public CCommand
{
public:
    CCmdPlastic();
    ~CCmdPlastic() override;

    // The edit right and the framework's gate.
    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    int OnLButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnMouseMove(unsigned nFlags, const Pt2d& point) override;
    int OnRButtonDown(unsigned nFlags, const Pt2d& point) override;
    int OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;

    // Null until the first run.
    CDlgPlastic* GetPanel() const { return m_pPanel.get(); }

private:
    std::unique_ptr<CDlgPlastic> m_pPanel;
};
