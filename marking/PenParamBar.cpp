#include "marking/PenParamBar.h"

CPenParamBar::CPenParamBar() = default;

CPenParamBar::~CPenParamBar() = default;

int CPenParamBar::OnCreate()
{
    SetSizingStyle(GetSizingStyle() | SIZING_SHOW_EDGES | SIZING_FIT_CHILD);
    return 0;
}

void CPenParamBar::OnEntityMessage(int, quintptr, quintptr)
{
}
