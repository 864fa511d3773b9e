#include "commands/DlgArrayCircle.h"

#include "commands/EditIcons.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MAX_COUNT = ArraySettings::MAX_COUNT;

} // namespace

CDlgArrayCircle::CDlgArrayCircle(const ArraySettings& s, QWidget* parent)
    : CDialog(IDD, parent),
      m_nItemCount(s.nItemCount),
      m_dAngleStep(s.dAngleStep),
      m_dStartAngle(s.dStartAngle),
      m_dRadius(s.dRadius),
      m_bReverse(s.bReverse)
{
    auto* grid = new QGridLayout;
    const struct { int label; const char* text; int edit; int unit; } rows[] = {
        {IDC_LABELCOUNT, "Array number", IDC_COUNT, 0},
        {IDC_LABELRADIUS, "Radius", IDC_RADIUS, 0},
        {IDC_LABELSTART, "Start Angle", IDC_STARTANGLE, IDC_DEGSTART},
        {IDC_LABELSTEP, "Angle distance", IDC_ANGLESTEP, IDC_DEGSTEP},
    };
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(AddStatic(rows[r].label, QString::fromLatin1(rows[r].text)), r, 0);
        grid->addWidget(Bind(rows[r].edit, new CUpDownEdit(this)), r, 1);
        if (rows[r].unit)
            grid->addWidget(AddStatic(rows[r].unit, QStringLiteral("Deg")), r, 2);
    }
    QPushButton* reverse = AddButton(IDC_REVERSE, QString());
    reverse->setAutoDefault(false);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(reverse, 0, Qt::AlignLeft);

    HandleClick(IDC_REVERSE, [this] {
        m_bReverse = !m_bReverse;
        gf_SetEditButtonIcon(GetDlgItem<QPushButton>(IDC_REVERSE), m_bReverse ? 156 : 270);
    });
    const auto stepper = [this](int id, auto step) {
        connect(GetDlgItem<CUpDownEdit>(id), &CUpDownEdit::Stepped, this, [step](int delta) { step(delta); });
    };
    stepper(IDC_COUNT, [this](int d) {
        if (d > 0 && m_nItemCount < MAX_COUNT)
            ++m_nItemCount;
        else if (d < 0 && m_nItemCount > 1)
            --m_nItemCount;
        SetDlgItemText(IDC_COUNT, QString::number(m_nItemCount));
    });
    stepper(IDC_ANGLESTEP, [this](int d) {
        m_dAngleStep += d > 0 ? 10.0 : -10.0;
        SetDlgItemDouble(IDC_ANGLESTEP, m_dAngleStep, 2);
    });
    stepper(IDC_STARTANGLE, [this](int d) {
        m_dStartAngle += d > 0 ? 10.0 : -10.0;
        SetDlgItemDouble(IDC_STARTANGLE, m_dStartAngle, 3);
    });
    stepper(IDC_RADIUS, [this](int d) {
        if (d > 0)
            m_dRadius += 1.0;
        else if (m_dRadius >= 2.0)
            m_dRadius -= 1.0;
        SetDlgItemDouble(IDC_RADIUS, m_dRadius, 3);
    });
}

bool CDlgArrayCircle::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_LABELCOUNT, gf_Str(QStringLiteral("ARRAY_NUM"), QStringLiteral("Array number")));
    SetDlgItemText(IDC_LABELRADIUS, gf_Str(QStringLiteral("RADIUS"), QStringLiteral("Radius")));
    SetDlgItemText(IDC_LABELSTART, gf_Str(QStringLiteral("STARTANGLE"), QStringLiteral("Start Angle")));
    SetDlgItemText(IDC_LABELSTEP, gf_Str(QStringLiteral("ANG_DIST"), QStringLiteral("Angle distance")));
    const QString deg = gf_Str(QStringLiteral("DEGREE"), QStringLiteral("Deg"));
    SetDlgItemText(IDC_DEGSTART, deg);
    SetDlgItemText(IDC_DEGSTEP, deg);
    SetDlgItemText(IDC_COUNT, QString::number(m_nItemCount));
    SetDlgItemDouble(IDC_RADIUS, m_dRadius, 3);
    SetDlgItemDouble(IDC_STARTANGLE, m_dStartAngle, 3);
    SetDlgItemDouble(IDC_ANGLESTEP, m_dAngleStep, 3);
    gf_SetEditButtonIcon(GetDlgItem<QPushButton>(IDC_REVERSE), m_bReverse ? 156 : 270);
    return true;
}

void CDlgArrayCircle::SaveValues(ArraySettings& s)
{
    m_nItemCount = CCmdArray::ReadCount(GetDlgItemText(IDC_COUNT));
    m_dAngleStep = GetDlgItemNumber(IDC_ANGLESTEP);
    m_dStartAngle = GetDlgItemNumber(IDC_STARTANGLE);
    m_dRadius = GetDlgItemNumber(IDC_RADIUS);
    if (!(m_dRadius >= MIN_RADIUS))
        m_dRadius = MIN_RADIUS;
    s.nItemCount = m_nItemCount;
    s.dAngleStep = m_dAngleStep;
    s.dStartAngle = m_dStartAngle;
    s.dRadius = m_dRadius;
    s.bReverse = m_bReverse;
}
