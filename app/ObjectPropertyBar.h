#pragma once

#include "core/PanelBar.h"

// The docked object property bar (bar id 2051): hosts the entity property panel and shows in its
// caption the type name of the single picked entity, or "Object property" when none or several
// are picked.
class CObjectPropertyBar : public CPanelBar
{
    Q_OBJECT

public:
    // With its entity property panel (CDlgEntProp).
    CObjectPropertyBar();
    // With another panel in its place (null: the entity property panel).
    explicit CObjectPropertyBar(std::unique_ptr<CDockPanel> panel);

    // The panel first, then the caption on a pick change.
    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;
};
