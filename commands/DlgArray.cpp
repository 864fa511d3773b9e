#include "commands/DlgArray.h"

#include "platform/fennix/config/Language.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgArray::CDlgArray(const ArraySettings& s, QWidget* parent)
    : CDialog(IDD, parent), m_settings(s), m_pFrame(new QWidget(this)), m_pageRect(s), m_pageCircle(s)
{
    QGroupBox* group = AddGroup(IDC_TYPEGROUP, QStringLiteral("Array type"));
    auto* types = new QHBoxLayout(group);
    types->addWidget(AddRadio(IDC_RECT, QStringLiteral("rectangle"), true));
    types->addWidget(AddRadio(IDC_CIRCLE, QStringLiteral("Circle")));
    // The room the smaller page leaves goes below the page, never into the type box.
    group->setSizePolicy(group->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    Bind(IDC_FRAME, m_pFrame);
    auto* inFrame = new QVBoxLayout(m_pFrame);
    inFrame->setContentsMargins(0, 0, 0, 0);
    inFrame->addWidget(&m_pageRect);
    inFrame->addWidget(&m_pageCircle);
    inFrame->addStretch(1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addWidget(m_pFrame);
    top->addWidget(AddCheck(IDC_NOSERIAL, QStringLiteral("Disable change serial no. ")));
    top->addLayout(AddOkCancelRow(QStringLiteral("&Ok"), QStringLiteral("&Cancel")));

    HandleClick(IDC_RECT, [this] { m_settings.nArrayType = ArraySettings::TYPE_GRID; ShowPage(); });
    HandleClick(IDC_CIRCLE, [this] { m_settings.nArrayType = ArraySettings::TYPE_CIRCLE; ShowPage(); });
}

bool CDlgArray::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("TOLVEXSTR_CMD_ARRAY"), QStringLiteral("Array object")));
    SetDlgItemText(IDC_TYPEGROUP, gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_TYPE"), QStringLiteral("Array type")));
    SetDlgItemText(IDC_RECT, gf_Str(QStringLiteral("RECT"), QStringLiteral("rectangle")));
    SetDlgItemText(IDC_CIRCLE, gf_Str(QStringLiteral("CIRCLE"), QStringLiteral("Circle")));
    SetDlgItemText(IDC_NOSERIAL,
                   gf_Str(QStringLiteral("ARRAYDISCHANGESN"), QStringLiteral("Disable change serial no. ")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&Ok")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    // A dialog run again starts its pages again too.
    if (m_pageRect.IsCreated())
        m_pageRect.DestroyWindow();
    if (m_pageCircle.IsCreated())
        m_pageCircle.DestroyWindow();
    m_pageRect.Create(m_pFrame, true);
    m_pageCircle.Create(m_pFrame, true);
    SetCheck(m_settings.nArrayType ? IDC_CIRCLE : IDC_RECT, BST_CHECKED);
    ShowPage();
    SetCheck(IDC_NOSERIAL, m_settings.bNoSerialChange ? BST_CHECKED : BST_UNCHECKED);
    return true;
}

void CDlgArray::ShowPage()
{
    const bool circle = m_settings.nArrayType != ArraySettings::TYPE_GRID;
    m_pageRect.ShowWindow(circle ? SW_HIDE : SW_SHOW);
    m_pageCircle.ShowWindow(circle ? SW_SHOW : SW_HIDE);
}

void CDlgArray::OnOK()
{
    m_pageRect.SaveValues(m_settings);
    m_pageCircle.SaveValues(m_settings);
    m_settings.bNoSerialChange = GetCheck(IDC_NOSERIAL) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

void CDlgArray::OnDestroy()
{
    m_pageRect.DestroyWindow();
    m_pageCircle.DestroyWindow();
    CDialog::OnDestroy();
}
