#pragma once

// The pen panel (template 2045) inside the mark parameter bar. So far an empty page: it takes
// the notifications and the texts, and shows nothing yet.

#include "core/DockPanel.h"

class CDlgPenParam : public CDockPanel
{
    Q_OBJECT

public:
    static constexpr int IDD = 2045;

    CDlgPenParam();
    ~CDlgPenParam() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;
    void SetTexts() override;
};
