#pragma once

#include "core/SizingControlBarCF.h"
#include "platform/fennix/EntityWnd.h"

// The docked object list: the document's top-level entities as rows, following the entity
// notifications.
class CObjectListBar : public CSizingControlBarCF, public CEntityWnd
{
    Q_OBJECT

public:
    CObjectListBar();
    ~CObjectListBar() override;

    void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) override;

protected:
    int OnCreate() override;
};
