#pragma once

// Work-space page: whether and how the work area is drawn, and its rectangle. Each length is
// written into the record as soon as its edit changes.

#include "settings/SysPage.h"

class CSysWorkSpacePage : public CSysPage
{
public:
    enum {
        IDD = 2020, IDC_SHOW = 1200, IDC_CIRCLE = 1415, IDC_CROSS = 3038,
        IDC_CORNER_GROUP = 1401, IDC_LEFT = 1397, IDC_BOTTOM = 1399,
        IDC_SIZE_GROUP = 1342, IDC_WIDTH_LABEL = 1407, IDC_WIDTH = 1403, IDC_HEIGHT_LABEL = 309, IDC_HEIGHT = 1405,
        IDC_UNIT1 = 1251, IDC_UNIT2 = 1252, IDC_UNIT3 = 1253, IDC_UNIT4 = 1254,
    };
    CSysWorkSpacePage();
    void Apply() override;

protected:
    bool OnInitDialog() override;
};
