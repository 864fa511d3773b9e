#include "marking/DlgZWarning.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"

#include <QVBoxLayout>

CDlgZWarning::CDlgZWarning(QWidget* parent) : CDialog(IDD, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddStatic(IDC_TEXT, QStringLiteral("It will change all objects Z values")));
    layout->addWidget(AddCheck(IDC_DONTSHOW, QStringLiteral("Don,t show this message")));
    layout->addLayout(AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel")));
}

QString CDlgZWarning::GetRingParPath()
{
    return gf_GetPlugPath() + QStringLiteral("ring.par");
}

bool CDlgZWarning::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("ZWARN_CAPTION"), QStringLiteral("Warnning")));
    SetDlgItemText(IDC_TEXT, gf_Str(QStringLiteral("ZWARN_TEXT"), QStringLiteral("It will change all objects Z values")));
    SetDlgItemText(IDC_DONTSHOW, gf_Str(QStringLiteral("ZWARN_DONTSHOW"), QStringLiteral("Don,t show this message")));
    SetCheck(IDC_DONTSHOW, BST_UNCHECKED);
    return true;
}

void CDlgZWarning::OnOK()
{
    CQIniFile ini(GetRingParPath());
    ini.ReadFile();
    ini.SetValueI(QStringLiteral("RINGPARAM"), QStringLiteral("DONNTSHOWAGAIN"),
                  GetCheck(IDC_DONTSHOW) == BST_CHECKED ? 1 : 0);
    // The operator's choice is lost when the file cannot be written: say so, and close anyway.
    if (!ini.WriteFile())
        MessageBox(gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral("Save File Error")) + QStringLiteral("\n")
                       + ini.GetPath(),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
    CDialog::OnOK();
}
