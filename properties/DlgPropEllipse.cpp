#include "properties/DlgPropEllipse.h"

#include "platform/fennix/model/EntEllpise2d.h"
#include "platform/fennix/config/Language.h"
#include "platform/gometa/Angle.h"

#include <QGridLayout>

CDlgPropEllipse::CDlgPropEllipse() : CGeomPage(IDD, ENT_ELLIPSE)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_STARTANGLE_CAPTION, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_STARTANGLE), 0, 1);
    grid->addWidget(AddStatic(IDC_START_DEGREE, QString()), 0, 2);
    grid->addWidget(AddStatic(IDC_ENDANGLE_CAPTION, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_ENDANGLE), 1, 1);
    grid->addWidget(AddStatic(IDC_END_DEGREE, QString()), 1, 2);
    grid->addWidget(AddIconButton(IDC_DIRECTION), 2, 0);
    grid->setRowStretch(3, 1);
    for (int id : {IDC_STARTANGLE, IDC_ENDANGLE})
        HandleControl(id, EN_CHANGE, [this]() { NotifyModified(PAGE_CHANGED); });
    HandleClick(IDC_DIRECTION, [this]() { OnDirection(); });
}

void CDlgPropEllipse::SetTexts()
{
    SetDlgItemText(IDC_STARTANGLE_CAPTION, gf_Str("STARTANGLE", "Start Angle"));
    SetDlgItemText(IDC_ENDANGLE_CAPTION, gf_Str("ENDANGLE", "End Angle"));
    SetDlgItemText(IDC_START_DEGREE, gf_Str("DEGREE", "deg"));
    SetDlgItemText(IDC_END_DEGREE, gf_Str("DEGREE", "deg"));
}

bool CDlgPropEllipse::OnInitDialog()
{
    CGeomPage::OnInitDialog();
    SetTexts();
    SetButtonIcon(IDC_DIRECTION, m_bClockwise ? ICON_CLOCKWISE : ICON_COUNTERCLOCKWISE);
    return true;
}

void CDlgPropEllipse::LoadFromEntity(CEntity* ent)
{
    const auto* ellipse = static_cast<const CEntEllpise2d*>(ent);
    m_bClockwise = ellipse->IsClockwise() ? 1 : 0;
    SetButtonIcon(IDC_DIRECTION, m_bClockwise ? ICON_CLOCKWISE : ICON_COUNTERCLOCKWISE);
    m_dStartAngle = ellipse->m_dStartAngle * GM_RAD_TO_DEG;
    m_dEndAngle = ellipse->m_dEndAngle * GM_RAD_TO_DEG;
    ShowNumber(IDC_STARTANGLE, m_dStartAngle);
    ShowNumber(IDC_ENDANGLE, m_dEndAngle);
}

void CDlgPropEllipse::OnDirection()
{
    m_bClockwise = m_bClockwise == 0 ? 1 : 0;
    SetButtonIcon(IDC_DIRECTION, m_bClockwise ? ICON_CLOCKWISE : ICON_COUNTERCLOCKWISE);
    NotifyModified(PAGE_CHANGED);
}

bool CDlgPropEllipse::ReadFields()
{
    double end = 0.0, start = 0.0;
    if (!ReadNumber(IDC_ENDANGLE, end) || !ReadNumber(IDC_STARTANGLE, start))
        return false;
    m_dEndAngle = end;
    m_dStartAngle = start;
    return true;
}

bool CDlgPropEllipse::WriteToCopy(CEntity* copy)
{
    return static_cast<CEntEllpise2d*>(copy)->SetAngles(m_dStartAngle * GM_DEG_TO_RAD,
                                                        m_dEndAngle * GM_DEG_TO_RAD, m_bClockwise) != 0;
}
