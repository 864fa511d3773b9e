#include "commands/NavOffsetDlg.h"

#include "commands/EditNumbers.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <QHBoxLayout>

CNavOffsetDlg::CNavOffsetDlg(QWidget* parent) : CNavCmdDlg(IDD, parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->addWidget(AddStatic(IDC_DIST_LABEL, QStringLiteral("Offset dist.")));
    QLineEdit* dist = AddEdit(IDC_DIST);
    dist->setMaximumWidth(80);
    row->addWidget(dist);
    row->addWidget(AddStatic(IDC_UNIT, QString()));
    row->addSpacing(8);
    row->addWidget(AddStatic(IDC_COUNT_LABEL, QStringLiteral("Count")));
    QLineEdit* count = AddEdit(IDC_COUNT);
    count->setMaximumWidth(50);
    row->addWidget(count);
    row->addSpacing(8);
    row->addWidget(AddCheck(IDC_DELOLD, QStringLiteral("Delete old curve")));
    row->addStretch(1);
    HandleClick(IDC_DELOLD, [this] { OnDelOldCurve(); });
}

void CNavOffsetDlg::InitNavCtrls()
{
    SetDlgItemText(IDC_DIST_LABEL, gf_Str(QStringLiteral("OFFSET_DIST"), QStringLiteral("Offset dist.")));
    SetDlgItemText(IDC_COUNT_LABEL, gf_Str(QStringLiteral("COUNT"), QStringLiteral("Count")));
    SetDlgItemText(IDC_DELOLD, gf_Str(QStringLiteral("DELOLDCURVE"), QStringLiteral("Delete old curve")));
    UpdateUnitText();
    SetCheck(IDC_DELOLD, m_bDelOldCurve);
    SetDlgItemText(IDC_COUNT, QString::asprintf("%d", m_nOffsetCount));
}

void CNavOffsetDlg::UpdateUnitText()
{
    SetDlgItemText(IDC_UNIT, gf_GetUnitStr());
}

void CNavOffsetDlg::ScaleLengths(double f)
{
    gf_ScaleShownLength(this, IDC_DIST, m_dOffsetDist, f);
    UpdateUnitText();
}

void CNavOffsetDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_StrictText(pDX, IDC_DIST, GetDlgItemText(IDC_DIST_LABEL), m_dOffsetDist);
    DDX_StrictText(pDX, IDC_COUNT, GetDlgItemText(IDC_COUNT_LABEL), m_nOffsetCount);
}

void CNavOffsetDlg::OnDelOldCurve()
{
    m_bDelOldCurve = GetCheck(IDC_DELOLD);
    if (CCmdMgr* cmds = gf_GetCmdMgr())
        cmds->OnCtrlMessage(CTRLMSG_NAV_FIRST, nullptr);
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}
