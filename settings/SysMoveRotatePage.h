#pragma once

// Move-and-rotate page: the pick tool's keyboard steps and its move-to-origin point.

#include "settings/SysPage.h"

class CSysMoveRotatePage : public CSysPage
{
public:
    enum {
        IDD = 2018, IDC_KEYBOARD = 1391, IDC_NUDGE_LABEL = 1386, IDC_NUDGE = 1384, IDC_UNIT1 = 1251,
        IDC_BIG_LABEL = 1215, IDC_BIG = 1065, IDC_ROTATE_LABEL = 1388, IDC_ROTATE = 1390, IDC_DEGREE = 1392,
        IDC_ORIGIN_GROUP = 2048, IDC_PTNUM_LABEL = 2069, IDC_PTNUM = 2068, IDC_TOX = 1066, IDC_TOY = 1081,
    };
    CSysMoveRotatePage();
    void Apply() override;

protected:
    bool OnInitDialog() override;
};
