#pragma once

// Colour page: the four colours of the drawing view, one colour bar each.

#include "settings/SysPage.h"

class CQStaticColorBar;

class CSysColorPage : public CSysPage
{
public:
    enum {
        IDD = 2016, IDC_BK_LABEL = 1359, IDC_BK = 1361, IDC_WS_LABEL = 1365, IDC_WS = 1363,
        IDC_GUIDE_LABEL = 1371, IDC_GUIDE = 1373, IDC_GRID_LABEL = 1207, IDC_GRID = 1208,
    };
    CSysColorPage();
    void Apply() override;
    CQStaticColorBar* GetBar(int id) const;

protected:
    bool OnInitDialog() override;
};
