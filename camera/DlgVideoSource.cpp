#include "camera/DlgVideoSource.h"

#include <QVBoxLayout>

CDlgVideoSource::CDlgVideoSource(const QStringList& inputs, QWidget* parent)
    : CDialog(IDD, parent), m_inputs(inputs)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(AddList(IDC_INPUTS));
    box->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
    SetWindowText(QStringLiteral("Video Source"));
}

bool CDlgVideoSource::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const QString& name : m_inputs)
        AddString(IDC_INPUTS, name);
    SetCurSel(IDC_INPUTS, m_nInput);
    return true;
}

void CDlgVideoSource::OnOK()
{
    const int sel = GetCurSel(IDC_INPUTS);
    if (sel >= 0)
        m_nInput = sel;
    CDialog::OnOK();
}

int CDlgVideoSource::ChooseInput(const QStringList& inputs, QWidget* parent)
{
    if (inputs.isEmpty())
        return 0;
    CDlgVideoSource dlg(inputs, parent);
    return dlg.DoModal() == IDOK ? dlg.m_nInput : 0;
}
