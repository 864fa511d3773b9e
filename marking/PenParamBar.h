#pragma once

#include "core/PanelBar.h"

// The docked mark parameter bar (bar id 2056, caption "Mark parameter"): hosts the pen panel. A
// user without the pen-parameter right finds the panel disabled.
class CPenParamBar : public CPanelBar
{
    Q_OBJECT

public:
    // With its pen panel (CDlgPenParam).
    CPenParamBar();
    // With another panel in its place (null: the pen panel).
    explicit CPenParamBar(std::unique_ptr<CDockPanel> panel);

    // Enables the bar's child windows when the current user holds the pen-parameter right,
    // disables them otherwise. The bar's creation does it; call it again after a new login.
    void EnableForCurrentUser();

protected:
    int OnCreate() override;
};
