#pragma once

// Auto-save page: the switch and the interval in minutes (at least 1).

#include "settings/SysPage.h"

class CSysAutoSavePage : public CSysPage
{
public:
    enum { IDD = 2017, IDC_EVERY = 1377, IDC_INTERVAL = 1379, IDC_MINUTES = 1380, IDC_EXPLAIN = 1382 };
    CSysAutoSavePage();
    void Apply() override;

protected:
    bool OnInitDialog() override;
};
