#include "properties/DlgTextSplitParam.h"

#include "platform/fennix/config/Language.h"
#include "platform/ui/DataExchange.h"

#include <QGridLayout>

CDlgTextSplitParam::CDlgTextSplitParam(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LFIRST, gf_Str("INDEXFIRSTCHARSTR", "Index of the first character in string ")), 0, 0);
    grid->addWidget(AddEdit(IDC_FIRST), 0, 1);
    grid->addWidget(AddStatic(IDC_LCOUNT, gf_Str("NUMCHAREXTRACTSTR", "The number of characters to extract from string ")), 1, 0);
    grid->addWidget(AddEdit(IDC_COUNT), 1, 1);
    grid->addWidget(AddStatic(IDC_LNAME, gf_Str("NAMETEXTTOCHANGE", "The name of text entity which you want to change")), 2, 0);
    grid->addWidget(AddEdit(IDC_NAME), 2, 1);
    grid->addWidget(AddCheck(IDC_ADDCHAR, QStringLiteral("Add Char Mode")), 3, 0, 1, 2);
    grid->addLayout(AddOkCancelRow(gf_Str("IDOK", "&OK"), gf_Str("IDCANCEL", "&Cancel")), 4, 0, 1, 2);
}

bool CDlgTextSplitParam::OnInitDialog()
{
    SetWindowText(gf_Str("PARAM", "Parameter"));
    return CDialog::OnInitDialog();
}

void CDlgTextSplitParam::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_ADDCHAR, m_bAddChar);
    DDX_Text(pDX, IDC_FIRST, m_nFirst);
    DDV_MinMaxInt(pDX, m_nFirst, 1, MAX_CHARS);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, MAX_CHARS);
    DDX_Text(pDX, IDC_NAME, m_strName);
}
