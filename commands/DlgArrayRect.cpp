#include "commands/DlgArrayRect.h"

#include "commands/EditIcons.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MAX_COUNT = ArraySettings::MAX_COUNT;

QString CountText(int n) { return QString::number(n); }

} // namespace

CDlgArrayRect::CDlgArrayRect(const ArraySettings& s, QWidget* parent)
    : CDialog(IDD, parent),
      m_bColumnFirst(s.bColumnFirst),
      m_bZigzag(s.bZigzag),
      m_nCountX(s.nCountX),
      m_nCountY(s.nCountY),
      m_fDistX(s.fDistX),
      m_fDistY(s.fDistY),
      m_nDistMode(s.nDistMode)
{
    auto* grid = new QGridLayout;
    const struct { int label; const char* text; int edit; } rows[] = {
        {IDC_LABELX, "Array x num", IDC_COUNTX},
        {IDC_LABELY, "Array y num", IDC_COUNTY},
        {IDC_LABELDISTX, "Array x distance", IDC_DISTX},
        {IDC_LABELDISTY, "Array y distance", IDC_DISTY},
    };
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(AddStatic(rows[r].label, QString::fromLatin1(rows[r].text)), r, 0);
        grid->addWidget(Bind(rows[r].edit, new CUpDownEdit(this)), r, 1);
    }
    QGroupBox* group = AddGroup(IDC_DISTGROUP, QStringLiteral("Calculate method of distance"));
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(AddRadio(IDC_OFFSETDIST, QStringLiteral("Calculate by offset distance"), true));
    inGroup->addWidget(AddRadio(IDC_ENTSPACE, QStringLiteral("Calculate by graph distance")));
    auto* flags = new QHBoxLayout;
    for (int id : {IDC_COLUMNFIRST, IDC_ZIGZAG}) {
        QPushButton* b = AddButton(id, QString());
        b->setAutoDefault(false);
        flags->addWidget(b);
    }
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(group);
    top->addLayout(flags);

    HandleClick(IDC_COLUMNFIRST, [this] { m_bColumnFirst = !m_bColumnFirst; UpdateIcons(); });
    HandleClick(IDC_ZIGZAG, [this] { m_bZigzag = !m_bZigzag; UpdateIcons(); });
    const auto countStep = [this](int id, int& member) {
        connect(GetDlgItem<CUpDownEdit>(id), &CUpDownEdit::Stepped, this, [this, id, &member](int delta) {
            if (delta > 0 && member < MAX_COUNT)
                ++member;
            else if (delta < 0 && member > 1)
                --member;
            SetDlgItemText(id, CountText(member));
        });
    };
    countStep(IDC_COUNTX, m_nCountX);
    countStep(IDC_COUNTY, m_nCountY);
    const auto distStep = [this](int id, float& member) {
        connect(GetDlgItem<CUpDownEdit>(id), &CUpDownEdit::Stepped, this, [this, id, &member](int delta) {
            member += delta > 0 ? 1.0f : -1.0f;
            SetDlgItemDouble(id, member, 2);
        });
    };
    distStep(IDC_DISTX, m_fDistX);
    distStep(IDC_DISTY, m_fDistY);
}

bool CDlgArrayRect::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_LABELX, gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_X_NUM"), QStringLiteral("Array x num")));
    SetDlgItemText(IDC_LABELY, gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_Y_NUM"), QStringLiteral("Array y num")));
    SetDlgItemText(IDC_LABELDISTX, gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_X_DIST"), QStringLiteral("Array x distance")));
    SetDlgItemText(IDC_LABELDISTY, gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_Y_DIST"), QStringLiteral("Array y distance")));
    SetDlgItemText(IDC_DISTGROUP,
                   gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_DIST_CALC"), QStringLiteral("Calculate method of distance")));
    SetDlgItemText(IDC_OFFSETDIST,
                   gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_OFFSETDIST"), QStringLiteral("Calculate by offset distance")));
    SetDlgItemText(IDC_ENTSPACE,
                   gf_Str(QStringLiteral("TOLVEXSTR_ARRAY_ENTSPACE"), QStringLiteral("Calculate by graph distance")));
    SetDlgItemText(IDC_COUNTX, CountText(m_nCountX));
    SetDlgItemText(IDC_COUNTY, CountText(m_nCountY));
    SetDlgItemDouble(IDC_DISTX, m_fDistX, 2);
    SetDlgItemDouble(IDC_DISTY, m_fDistY, 2);
    SetCheck(m_nDistMode ? IDC_ENTSPACE : IDC_OFFSETDIST, BST_CHECKED);
    UpdateIcons();
    return true;
}

void CDlgArrayRect::UpdateIcons()
{
    gf_SetEditButtonIcon(GetDlgItem<QPushButton>(IDC_COLUMNFIRST), m_bColumnFirst ? 187 : 179);
    gf_SetEditButtonIcon(GetDlgItem<QPushButton>(IDC_ZIGZAG), m_bZigzag ? 190 : 189);
}

void CDlgArrayRect::SaveValues(ArraySettings& s)
{
    m_nCountX = CCmdArray::ReadCount(GetDlgItemText(IDC_COUNTX));
    m_nCountY = CCmdArray::ReadCount(GetDlgItemText(IDC_COUNTY));
    m_fDistX = float(GetDlgItemNumber(IDC_DISTX));
    m_fDistY = float(GetDlgItemNumber(IDC_DISTY));
    m_nDistMode = GetCheck(IDC_OFFSETDIST) == BST_CHECKED ? ArraySettings::DIST_OFFSET : ArraySettings::DIST_GAP;
    s.bColumnFirst = m_bColumnFirst;
    s.bZigzag = m_bZigzag;
    s.nCountX = m_nCountX;
    s.nCountY = m_nCountY;
    s.fDistX = m_fDistX;
    s.fDistY = m_fDistY;
    s.nDistMode = m_nDistMode;
}
