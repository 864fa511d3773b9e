#pragma once

// The entity property panel (template 2052) inside the object property bar. So far an empty
// page: it takes the notifications and the texts, and shows nothing yet.

#include "core/DockPanel.h"

class CDlgEntProp : public CDockPanel
{
    Q_OBJECT

public:
    static constexpr int IDD = 2052;

    CDlgEntProp();
    ~CDlgEntProp() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;
    void SetTexts() override;
};
