#pragma once

#include "core/DockPanel.h"
#include "core/SizingControlBarCF.h"
#include "platform/fennix/EntityWnd.h"

#include <memory>

// The docked object property bar (bar id 2051): hosts the entity property panel, which fills the
// bar, passes it every entity notification unchanged, and shows in its caption the type name of
// the single picked entity, or "Object property" when none or several are picked.
//
// The panel is made with the bar (with no parent) and created by the bar's creation; it goes
// before the bar. The frame registers the bar as an entity window; the bar leaves the list
// itself when it goes, so no notification reaches a deleted bar.
class CObjectPropertyBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    // With its entity property panel (CDlgEntProp).
    CObjectPropertyBar();
    // With another panel in its place (null: the entity property panel).
    explicit CObjectPropertyBar(std::unique_ptr<CDockPanel> panel);
    ~CObjectPropertyBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    CDockPanel* GetPanel() const { return m_dlgProp.get(); }

protected:
    int OnCreate() override;
    // Passes the pick change on, then captions the bar with what is being edited.
    void OnPickChanged(quintptr wParam, quintptr lParam);

private:
    std::unique_ptr<CDockPanel> m_dlgProp;
};
