#include "platform/fennix/command/NavCmdDlg.h"

CNavCmdDlg::CNavCmdDlg(int idd, QWidget* parent) : CDialogBar(idd, parent)
{
}

CNavCmdDlg::~CNavCmdDlg() = default;

bool CNavCmdDlg::Create(QWidget* parent, int nIDTemplate, unsigned nStyle, int nBarId)
{
    Q_UNUSED(nIDTemplate);
    Q_UNUSED(nStyle);
    if (!CDialogBar::Create(parent))
        return false;
    m_nBarId = nBarId;
    InitNavCtrls();
    return true;
}
