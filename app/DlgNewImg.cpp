#include "app/DlgNewImg.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QLineEdit>

namespace {
constexpr int IDC_PROMPT = 1438;
constexpr int IDC_NAME = 1121;
} // namespace

CDlgNewImg::CDlgNewImg(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_PROMPT, QStringLiteral("Please input name of image")), 0, 0);
    grid->addWidget(AddEdit(IDC_NAME), 1, 0);
    grid->addWidget(AddButton(IDOK, QStringLiteral("&OK")), 0, 1);
    grid->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")), 1, 1);
}

bool CDlgNewImg::OnInitDialog()
{
    // Every run starts with an empty name.
    m_strName.clear();
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PROMPT, gf_Str(QStringLiteral("TOLVEXSTR_IDC_STATIC_NEWIMG"), QStringLiteral("Please input name of image")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    SetWindowText(gf_Str(QStringLiteral("TOLVEXSTR_IMGDLG_NEWIMG"), QStringLiteral("New Image")));
    if (QWidget* w = GetDlgItem<QWidget>(IDC_NAME))
        w->setFocus();
    return false;
}

void CDlgNewImg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
}

void CDlgNewImg::OnOK()
{
    UpdateData(true);
    if (m_strName.isEmpty()) {
        MessageBox(gf_Str(QStringLiteral("TOLVEXSTR_IDC_STATIC_NEWIMG"), QStringLiteral("Please input name of image ")) + QLatin1Char('!'));
        return;
    }
    EndDialog(IDOK);
}
