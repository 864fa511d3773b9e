#include "commands/DlgDistribution.h"

#include "commands/EditIcons.h"
#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

struct Box
{
    int id;
    const char* key;
    const char* text;
};

const Box BOXES[] = {
    {CDlgDistribution::IDC_TOP, "D_TOP", "Top(&T)"},
    {CDlgDistribution::IDC_VCEN, "D_VCEN", "Center(&E)"},
    {CDlgDistribution::IDC_VSPACE, "D_VSPACE", "Space(&S)"},
    {CDlgDistribution::IDC_BOTTOM, "D_BOTTOM", "Bottom(&B)"},
    {CDlgDistribution::IDC_LEFT, "D_LEFT", "Left(&L)"},
    {CDlgDistribution::IDC_HCEN, "D_HCEN", "Center(&C)"},
    {CDlgDistribution::IDC_HSPACE, "D_HSPACE", "Space(&P)"},
    {CDlgDistribution::IDC_RIGHT, "D_RIGHT", "Right(&R)"},
};

// The pictures 359 to 366 stand beside the boxes 1130 to 1137.
constexpr int ICON_TOP = 359;

bool IsVertical(int id) { return id < CDlgDistribution::IDC_LEFT; }
int ModeOf(int id) { return (id - CDlgDistribution::IDC_TOP) % 4 + 1; }

} // namespace

CDlgDistribution::CDlgDistribution(const DistributionSettings& s, QWidget* parent)
    : CDialog(IDD, parent), m_settings(s)
{
    auto* grid = new QGridLayout;
    for (const Box& b : BOXES) {
        const int col = IsVertical(b.id) ? 0 : 2;
        auto* picture = new QLabel(this);
        picture->setPixmap(gf_LoadEditIcon(ICON_TOP + b.id - IDC_TOP).pixmap(16, 16));
        grid->addWidget(picture, ModeOf(b.id) - 1, col);
        grid->addWidget(AddCheck(b.id, QString::fromLatin1(b.text)), ModeOf(b.id) - 1, col + 1);
        HandleClick(b.id, [this, id = b.id] { OnBox(id); });
    }
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(AddOkCancelRow(QStringLiteral("&Ok"), QStringLiteral("&Cancel")));
}

bool CDlgDistribution::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("DISTRIBUTION"), QStringLiteral("Distribution")));
    for (const Box& b : BOXES)
        SetDlgItemText(b.id, gf_Str(QString::fromLatin1(b.key), QString::fromLatin1(b.text)));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&Ok")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    UpdateChecks();
    return true;
}

void CDlgDistribution::OnBox(int id)
{
    int& mode = IsVertical(id) ? m_settings.nVertMode : m_settings.nHorzMode;
    mode = GetCheck(id) == BST_CHECKED ? ModeOf(id) : 0;
    UpdateChecks();
}

void CDlgDistribution::UpdateChecks()
{
    for (const Box& b : BOXES) {
        const int mode = IsVertical(b.id) ? m_settings.nVertMode : m_settings.nHorzMode;
        SetCheck(b.id, mode == ModeOf(b.id) ? BST_CHECKED : BST_UNCHECKED);
    }
}

void CDlgDistribution::OnOK()
{
    m_settings = DistributionSettings();
    for (const Box& b : BOXES) {
        int& mode = IsVertical(b.id) ? m_settings.nVertMode : m_settings.nHorzMode;
        if (mode == 0 && GetCheck(b.id) == BST_CHECKED)
            mode = ModeOf(b.id);
    }
    EndDialog(IDOK);
}
