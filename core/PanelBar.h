#pragma once

#include "core/DockPanel.h"
#include "core/SizingControlBarCF.h"
#include "platform/fennix/model/EntityWnd.h"

#include <memory>

// A docking bar that hosts one docked panel: the panel fills the bar and gets every entity
// notification the bar gets, unchanged.
//
// The panel is made with the bar (with no parent) and created by the bar's creation; it goes
// before the bar. The frame registers the bar as an entity window; the bar leaves the list itself
// when it goes, so no notification reaches a deleted bar.
class CPanelBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    explicit CPanelBar(std::unique_ptr<CDockPanel> panel);
    ~CPanelBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

    CDockPanel* GetPanel() const { return m_pPanel.get(); }

protected:
    int OnCreate() override;
    QSize WholeContentSize() const override;

private:
    std::unique_ptr<CDockPanel> m_pPanel;
};
