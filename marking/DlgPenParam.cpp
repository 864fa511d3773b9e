#include "marking/DlgPenParam.h"

CDlgPenParam::CDlgPenParam() : CDockPanel(IDD)
{
}

CDlgPenParam::~CDlgPenParam() = default;

void CDlgPenParam::OnEntityMessage(int, quintptr, quintptr)
{
}

void CDlgPenParam::SetTexts()
{
}
