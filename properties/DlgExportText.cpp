#include "properties/DlgExportText.h"

#include "platform/fennix/config/Language.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UiScript.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

CDlgExportText::CDlgExportText(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddCheck(IDC_EXPORTTEXT, QString()), 0, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_EXPORTTIME, QString()), 1, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_CHECKMARKED, QString()), 2, 0, 1, 3);
    grid->addWidget(AddStatic(IDC_LFILENAME, QString()), 3, 0);
    grid->addWidget(AddEdit(IDC_FILENAME), 3, 1);
    grid->addWidget(AddButton(IDC_BROWSE, QStringLiteral(">>")), 3, 2);
    grid->addLayout(AddOkCancelRow(QString(), QString()), 4, 0, 1, 3);
    HandleClick(IDC_EXPORTTEXT, [this] { OnExportSwitch(); });
    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
}

bool CDlgExportText::OnInitDialog()
{
    SetWindowText(gf_Str("EXPORTTEXT", "Export text"));
    SetDlgItemText(IDC_EXPORTTEXT, gf_Str("EXPORTTEXT2FILE", "Export text to file when marking"));
    SetDlgItemText(IDC_EXPORTTIME, gf_Str("EXPORTTIME2FILE", "Export current time to file when marking"));
    SetDlgItemText(IDC_CHECKMARKED, gf_Str("CHECKISALREADYMARK", "To check whether the text has been marked"));
    SetDlgItemText(IDC_LFILENAME, gf_Str("FILENAME", "File Name"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    CDialog::OnInitDialog();
    OnExportSwitch();
    return true;
}

void CDlgExportText::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_EXPORTTEXT, m_bExportText);
    DDX_Check(pDX, IDC_EXPORTTIME, m_bExportTime);
    DDX_Check(pDX, IDC_CHECKMARKED, m_bCheckMarked);
    DDX_Text(pDX, IDC_FILENAME, m_strFileName);
}

void CDlgExportText::OnExportSwitch()
{
    UpdateData(true);
    for (int id : {IDC_EXPORTTIME, IDC_CHECKMARKED, IDC_FILENAME, IDC_BROWSE})
        EnableDlgItem(id, m_bExportText != 0);
}

void CDlgExportText::OnBrowse()
{
    UpdateData(true);
    QFileDialog dlg(this);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The file is written at marking, so a name that does not exist yet may be chosen.
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    dlg.setNameFilter(QStringLiteral("Text files(*.txt)"));
    if (!m_strFileName.isEmpty()) {
        const QFileInfo fi(m_strFileName);
        dlg.setDirectory(fi.absolutePath());
        dlg.selectFile(fi.fileName());
    }
    if (CUiScript::Exec(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    m_strFileName = dlg.selectedFiles().constFirst();
    UpdateData(false);
    OnExportSwitch();
}
