#include "commands/DlgTransRotate.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/gometa/Angle.h"

#include <QGridLayout>

CDlgTransRotate::CDlgTransRotate(QWidget* parent) : CRefPointPage(IDD, parent)
{
    Top()->addWidget(AddStatic(IDC_ANGLELABEL, QStringLiteral("Angle")), 0, 0, 1, 3);
    AddValueRow(1, QString(), IDC_ANGLE, IDC_DEGREE, QStringLiteral("Deg"), 5.0, 2);
    Top()->addWidget(AddStatic(IDC_TITLE, QStringLiteral("Center")), 2, 0, 1, 3);
    AddPointRows(3, QStringLiteral("Relatively center"));
}

bool CDlgTransRotate::OnInitDialog()
{
    CTransPage::OnInitDialog();
    SetDlgItemText(IDC_TITLE, gf_Str(QStringLiteral("CENTER"), QStringLiteral("Center")));
    SetDlgItemText(IDC_RELATIVE, gf_Str(QStringLiteral("RELATCENTER"), QStringLiteral("Relatively center")));
    SetDlgItemText(IDC_ANGLELABEL, gf_Str(QStringLiteral("ANGLE"), QStringLiteral("Angle")));
    SetDlgItemText(IDC_DEGREE, gf_Str(QStringLiteral("DEGREE"), QStringLiteral("Deg")));
    OnUnitChanged();
    SetDlgItemText(IDC_ANGLE, QStringLiteral("45"));
    Refresh();
    return true;
}

Pt2d CDlgTransRotate::GetReference(const Box2d& box) const
{
    if (m_bRelative) {
        const Pt2d o = RefOffset(m_nRefPoint);
        return Pt2d(o.x * box.Width() / 2, o.y * box.Height() / 2);
    }
    return RefPoint(box, m_nRefPoint);
}

bool CDlgTransRotate::Apply(bool copy)
{
    if (!CanEdit() || PickCount() < 1)
        return false;
    UpdateData(true);
    Pt2d centre = TypedPoint();
    const double angle = GetDlgItemNumber(IDC_ANGLE) * GM_DEG_TO_RAD;
    if (m_bRelative)
        centre += PickBox().GetCenterPt();
    CMatrix2d m;
    m.Rotate(centre.x, centre.y, angle);
    return ApplyMatrix(m, TRANS_ROTATE, copy, &centre);
}
