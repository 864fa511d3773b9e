#include "properties/DlgEntProp.h"

CDlgEntProp::CDlgEntProp() : CDockPanel(IDD)
{
}

CDlgEntProp::~CDlgEntProp() = default;

void CDlgEntProp::OnEntityMessage(int, quintptr, quintptr)
{
}

void CDlgEntProp::SetTexts()
{
}
