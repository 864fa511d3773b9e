#include "platform/ui/DialogBar.h"

CDialogBar::CDialogBar(int idd, QWidget* parent) : QWidget(parent), CCtrlHost(this, idd)
{
}

CDialogBar::~CDialogBar() = default;

bool CDialogBar::Create(QWidget* parent)
{
    if (IsCreated())
        return false;
    if (parent != parentWidget())
        setParent(parent);
    CreateWindow();
    return true;
}
