#include "app/ObjectPropertyBar.h"

CObjectPropertyBar::CObjectPropertyBar() = default;

CObjectPropertyBar::~CObjectPropertyBar() = default;

int CObjectPropertyBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    return 0;
}

void CObjectPropertyBar::OnEntityMessage(int, quintptr, quintptr)
{
}
