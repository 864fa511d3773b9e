#include "app/ObjectListBar.h"

CObjectListBar::CObjectListBar() = default;

CObjectListBar::~CObjectListBar() = default;

int CObjectListBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    return 0;
}

void CObjectListBar::OnEntityMessage(int, quintptr, quintptr)
{
}
