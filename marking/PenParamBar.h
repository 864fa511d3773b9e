#pragma once

#include "core/DockPanel.h"
#include "core/SizingControlBarCF.h"
#include "platform/fennix/EntityWnd.h"

#include <memory>

// The docked mark parameter bar (bar id 2056, caption "Mark parameter"): hosts the pen panel,
// which fills the bar, and passes it every entity notification unchanged.
//
// The panel is made with the bar (with no parent) and created by the bar's creation; it goes
// before the bar. The frame registers the bar as an entity window; the bar leaves the list
// itself when it goes. A user without the pen-parameter right finds the panel disabled.
class CPenParamBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    // With its pen panel (CDlgPenParam).
    CPenParamBar();
    // With another panel in its place (null: the pen panel).
    explicit CPenParamBar(std::unique_ptr<CDockPanel> panel);
    ~CPenParamBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    CDockPanel* GetPanel() const { return m_dlgPenParam.get(); }

    // Enables the bar's child windows when the current user holds the pen-parameter right,
    // disables them otherwise. The bar's creation does it; call it again after a new login.
    void EnableForCurrentUser();

protected:
    int OnCreate() override;

private:
    std::unique_ptr<CDockPanel> m_dlgPenParam;
};
