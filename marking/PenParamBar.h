#pragma once

#include "core/SizingControlBarCF.h"
#include "platform/fennix/EntityWnd.h"

// The docked mark parameter bar: hosts the pen panel and follows the entity
// notifications.
class CPenParamBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    CPenParamBar();
    ~CPenParamBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

protected:
    int OnCreate() override;
};
