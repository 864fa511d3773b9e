#include "core/DlgTextArray.h"

#include "core/AppIcons.h"
#include "platform/fennix/config/Language.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgTextArray::CDlgTextArray(QWidget* parent) : CDialog(IDD, parent)
{
    auto* group = AddGroup(IDC_GROUP, QStringLiteral("Array"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(AddStatic(IDC_COUNTLABEL, QStringLiteral("Count")), 0, 1);
    grid->addWidget(AddStatic(IDC_INCLABEL, QStringLiteral("Inc")), 0, 2);
    const int rows[2][2] = {{IDC_COUNTX, IDC_DISTX}, {IDC_COUNTY, IDC_DISTY}};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(r == 0 ? QStringLiteral("X") : QStringLiteral("Y"), group), r + 1, 0);
        for (int c = 0; c < 2; ++c) {
            auto* edit = new CUpDownEdit(group);
            edit->setAlignment(Qt::AlignRight);
            Bind(rows[r][c], edit);
            grid->addWidget(edit, r + 1, c + 1);
        }
    }
    auto* flags = new QHBoxLayout;
    for (int id : {IDC_COLUMNFIRST, IDC_ZIGZAG}) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        flags->addWidget(b);
    }
    grid->addLayout(flags, 3, 1, 1, 2);

    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);

    HandleClick(IDC_COLUMNFIRST, [this] { m_bColumnFirst = !m_bColumnFirst; UpdateIcons(); });
    HandleClick(IDC_ZIGZAG, [this] { m_bZigzag = !m_bZigzag; UpdateIcons(); });
    const auto stepper = [this](int id, auto step) {
        connect(GetDlgItem<CUpDownEdit>(id), &CUpDownEdit::Stepped, this, [this, step](int delta) {
            // Each step reads the fields, changes the member and writes the fields again.
            if (!UpdateData(true))
                return;
            step(delta);
            UpdateData(false);
        });
    };
    stepper(IDC_COUNTX, [this](int d) { StepCount(m_nCountX, d); });
    stepper(IDC_COUNTY, [this](int d) { StepCount(m_nCountY, d); });
    stepper(IDC_DISTX, [this](int d) { StepDist(m_dDistX, d); });
    stepper(IDC_DISTY, [this](int d) { StepDist(m_dDistY, d); });
}

bool CDlgTextArray::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QString array = gf_Str("ARRAY", "Array");
    SetWindowText(array);
    SetDlgItemText(IDC_GROUP, array);
    SetDlgItemText(IDC_INCLABEL, gf_Str("INC", "Inc") + "[" + gf_GetUnitStr() + "]");
    SetDlgItemText(IDC_COUNTLABEL, gf_Str("COUNT", "Count"));
    UpdateIcons();
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    return true;
}

void CDlgTextArray::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_COUNTX, m_nCountX);
    DDV_MinMaxInt(pDX, m_nCountX, 1, 1000);
    DDX_Length(pDX, IDC_DISTX, m_dDistX);
    DDX_Text(pDX, IDC_COUNTY, m_nCountY);
    DDV_MinMaxInt(pDX, m_nCountY, 1, 1000);
    DDX_Length(pDX, IDC_DISTY, m_dDistY);
}

int CDlgTextArray::GetButtonIcon(int id) const
{
    return gf_GetButtonIconId(GetDlgItem<QAbstractButton>(id));
}

void CDlgTextArray::UpdateIcons()
{
    gf_SetButtonIcon(GetDlgItem<QAbstractButton>(IDC_COLUMNFIRST), m_bColumnFirst ? ICON_COLUMNFIRST : ICON_ROWFIRST);
    gf_SetButtonIcon(GetDlgItem<QAbstractButton>(IDC_ZIGZAG), m_bZigzag ? ICON_ZIGZAG : ICON_ONEWAY);
}

void CDlgTextArray::StepCount(int& count, int delta)
{
    if (delta > 0)
        ++count;
    else if (count > 1)
        --count;
}

void CDlgTextArray::StepDist(double& dist, int delta)
{
    dist += delta > 0 ? 10.0 : -10.0;
}
