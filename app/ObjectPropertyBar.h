#pragma once

#include "core/SizingControlBarCF.h"
#include "platform/fennix/EntityWnd.h"

// The docked object property bar: hosts the entity property panel and passes it every entity
// notification.
class CObjectPropertyBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    CObjectPropertyBar();
    ~CObjectPropertyBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

protected:
    int OnCreate() override;
};
