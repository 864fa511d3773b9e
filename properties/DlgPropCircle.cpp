#include "properties/DlgPropCircle.h"

#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/config/Language.h"
#include "platform/gometa/Angle.h"

#include <QGridLayout>

#include <algorithm>

CDlgPropCircle::CDlgPropCircle() : CGeomPage(IDD, ENT_CIRCLE)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_DIAMETER_CAPTION, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_DIAMETER), 0, 1);
    grid->addWidget(AddStatic(IDC_STARTANGLE_CAPTION, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_STARTANGLE), 1, 1);
    grid->addWidget(AddStatic(IDC_DEGREE, QString()), 1, 2);
    grid->addWidget(AddIconButton(IDC_DIRECTION), 2, 0);
    grid->setRowStretch(3, 1);
    for (int id : {IDC_DIAMETER, IDC_STARTANGLE})
        HandleControl(id, EN_CHANGE, [this]() { NotifyModified(PAGE_CHANGED); });
    HandleClick(IDC_DIRECTION, [this]() { OnDirection(); });
}

void CDlgPropCircle::SetTexts()
{
    SetDlgItemText(IDC_DIAMETER_CAPTION, gf_Str("DIAMETER", "Diameter"));
    SetDlgItemText(IDC_STARTANGLE_CAPTION, gf_Str("STARTANGLE", "Start Angle"));
    SetDlgItemText(IDC_DEGREE, gf_Str("DEGREE", "deg"));
}

bool CDlgPropCircle::OnInitDialog()
{
    CGeomPage::OnInitDialog();
    SetTexts();
    SetButtonIcon(IDC_DIRECTION, m_bClockwise ? ICON_CLOCKWISE : ICON_COUNTERCLOCKWISE);
    return true;
}

void CDlgPropCircle::LoadFromEntity(CEntity* ent)
{
    const auto* circle = static_cast<const CEntCircle2d*>(ent);
    m_bClockwise = circle->m_nDirection;
    m_dDiameter = 2.0 * circle->m_dRadius;
    m_dStartAngle = circle->m_dStartAngle * GM_RAD_TO_DEG;
    ShowNumber(IDC_DIAMETER, m_dDiameter);
    ShowNumber(IDC_STARTANGLE, m_dStartAngle);
    SetButtonIcon(IDC_DIRECTION, m_bClockwise ? ICON_CLOCKWISE : ICON_COUNTERCLOCKWISE);
}

void CDlgPropCircle::OnDirection()
{
    m_bClockwise = m_bClockwise == 0 ? 1 : 0;
    SetButtonIcon(IDC_DIRECTION, m_bClockwise ? ICON_CLOCKWISE : ICON_COUNTERCLOCKWISE);
    NotifyModified(PAGE_CHANGED);
}

bool CDlgPropCircle::ReadFields()
{
    double diameter = 0.0, angle = 0.0;
    if (!ReadNumber(IDC_DIAMETER, diameter) || !ReadNumber(IDC_STARTANGLE, angle))
        return false;
    m_dDiameter = std::clamp(diameter, DIAMETER_MIN, DIAMETER_MAX);
    m_dStartAngle = angle;
    return true;
}

bool CDlgPropCircle::WriteToCopy(CEntity* copy)
{
    auto* circle = static_cast<CEntCircle2d*>(copy);
    circle->m_nDirection = m_bClockwise ? 1 : 0;
    circle->m_dRadius = m_dDiameter / 2.0;
    circle->m_dStartAngle = m_dStartAngle * GM_DEG_TO_RAD;
    if (circle->m_bUseMatrix) {
        circle->m_ptCenter = circle->m_ptCenter * circle->m_matrix;
        circle->m_bUseMatrix = 0;
        circle->m_matrix.Identity();
    }
    return true;
}
