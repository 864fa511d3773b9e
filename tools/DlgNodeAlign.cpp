#include "tools/DlgNodeAlign.h"

#include "platform/fennix/config/Language.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The radio buttons in direction order.
constexpr int DIR_IDS[4] = {CDlgNodeAlign::IDC_TOP, CDlgNodeAlign::IDC_RIGHT, CDlgNodeAlign::IDC_BOTTOM,
                            CDlgNodeAlign::IDC_LEFT};

} // namespace

CDlgNodeAlign::CDlgNodeAlign(QWidget* parent) : CDialog(IDD, parent)
{
    auto* check = AddCheck(IDC_ALIGN_CTRL, QStringLiteral("Algin node ctrl"));
    auto* group = new QGroupBox(this);
    auto* compass = new QGridLayout(group);
    compass->addWidget(AddRadio(IDC_TOP, QStringLiteral("Top"), true), 0, 1, Qt::AlignCenter);
    compass->addWidget(AddRadio(IDC_LEFT, QStringLiteral("Left")), 1, 0, Qt::AlignLeft);
    compass->addWidget(AddRadio(IDC_RIGHT, QStringLiteral("Right")), 1, 2, Qt::AlignRight);
    compass->addWidget(AddRadio(IDC_BOTTOM, QStringLiteral("Bottom")), 2, 1, Qt::AlignCenter);

    auto* left = new QVBoxLayout;
    left->addWidget(check);
    left->addWidget(group);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddButton(IDOK, QStringLiteral("&OK")));
    buttons->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")));
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);

    HandleClick(IDC_TOP, [this] { OnTop(); });
    HandleClick(IDC_RIGHT, [this] { OnRight(); });
    HandleClick(IDC_BOTTOM, [this] { OnBottom(); });
    HandleClick(IDC_LEFT, [this] { OnLeft(); });
    HandleClick(IDC_ALIGN_CTRL, [this] { OnAlignCtrl(); });
}

CDlgNodeAlign::~CDlgNodeAlign() = default;

bool CDlgNodeAlign::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("NODE_ALIGN"), QStringLiteral("Node align")));
    SetDlgItemText(IDC_TOP, gf_Str(QStringLiteral("TOP"), QStringLiteral("Top")));
    SetDlgItemText(IDC_RIGHT, gf_Str(QStringLiteral("RIGHT"), QStringLiteral("Right")));
    SetDlgItemText(IDC_BOTTOM, gf_Str(QStringLiteral("BOTTOM"), QStringLiteral("Bottom")));
    SetDlgItemText(IDC_LEFT, gf_Str(QStringLiteral("LEFT"), QStringLiteral("Left")));
    SetDlgItemText(IDC_ALIGN_CTRL, gf_Str(QStringLiteral("ALIGN_NODECTRL"), QStringLiteral("Align node control point")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    m_nAlignCtrl = 1;
    SetCheck(IDC_ALIGN_CTRL, m_nAlignCtrl);
    OnTop();
    return true;
}

void CDlgNodeAlign::SetDirection(int dir)
{
    m_nDirection = dir;
    for (int i = 0; i < 4; ++i)
        SetCheck(DIR_IDS[i], i == dir ? 1 : 0);
}

void CDlgNodeAlign::OnAlignCtrl()
{
    m_nAlignCtrl = m_nAlignCtrl ? 0 : 1;
    SetCheck(IDC_ALIGN_CTRL, m_nAlignCtrl);
}
