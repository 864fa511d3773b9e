#include "properties/DlgTextOther.h"

#include "platform/fennix/records/TextHelpers.h"

#include <QGridLayout>

const CDlgTextOther::Field CDlgTextOther::FIELDS[6] = {
    {IDC_HEIGHT, &CDlgTextOther::m_dCharHeight, "Char Height"},
    {IDC_WIDTHRATIO, &CDlgTextOther::m_dWidthRatio, "Char Width Ratio"},
    {IDC_FIRSTX, &CDlgTextOther::m_dFirstX, "First Char Center X"},
    {IDC_FIRSTY, &CDlgTextOther::m_dFirstY, "First Char Center Y"},
    {IDC_DISTANCE, &CDlgTextOther::m_dDistance, "First Char to Last Char Distance"},
    {IDC_CROSSLEN, &CDlgTextOther::m_dCrossLen, "Cross length"},
};

CDlgTextOther::CDlgTextOther(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(AddCheck(IDC_MONOFIXED, QStringLiteral("Enable Mono Fixed")), row++, 0, 1, 2);
    for (const Field& f : FIELDS) {
        if (f.id == IDC_CROSSLEN)
            grid->addWidget(AddCheck(IDC_BREAKCROSS, QStringLiteral("Enable Auto BreakCross Point")), row++, 0, 1, 2);
        grid->addWidget(AddStatic(0, QString::fromLatin1(f.label)), row, 0);
        grid->addWidget(AddEdit(f.id), row++, 1);
    }
    grid->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")), row, 0, 1, 2);
}

bool CDlgTextOther::OnInitDialog()
{
    SetWindowText(QStringLiteral("Other"));
    CDialog::OnInitDialog();
    SetCheck(IDC_MONOFIXED, m_bMonoFixed ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_BREAKCROSS, m_bBreakCross ? BST_CHECKED : BST_UNCHECKED);
    for (const Field& f : FIELDS)
        SetDlgItemDouble(f.id, this->*f.value, 3);
    return true;
}

void CDlgTextOther::OnOK()
{
    m_bMonoFixed = GetCheck(IDC_MONOFIXED) == BST_CHECKED;
    m_bBreakCross = GetCheck(IDC_BREAKCROSS) == BST_CHECKED;
    for (const Field& f : FIELDS)
        this->*f.value = GetDlgItemNumber(f.id);
    EndDialog(IDOK);
}
