#include "commands/DlgTransShear.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/gometa/Angle.h"

#include <QGridLayout>

#include <cmath>

namespace {

// A shear whose cosine is this small has no usable matrix.
constexpr double MIN_COS = 1e-9;

} // namespace

CDlgTransShear::CDlgTransShear(QWidget* parent) : CTransPage(IDD, 8, parent)
{
    Top()->addWidget(AddStatic(IDC_TITLE_SHEAR, QStringLiteral("Shear")), 0, 0, 1, 3);
    AddValueRow(1, QStringLiteral("X"), IDC_EDITX, IDC_DEGX, QStringLiteral("Deg"), 5.0, 3);
    AddValueRow(2, QStringLiteral("Y"), IDC_EDITY, IDC_DEGY, QStringLiteral("Deg"), 5.0, 3);
}

bool CDlgTransShear::OnInitDialog()
{
    CTransPage::OnInitDialog();
    SetDlgItemText(IDC_TITLE_SHEAR, gf_Str(QStringLiteral("SHEAR"), QStringLiteral("Shear")));
    const QString deg = gf_Str(QStringLiteral("DEGREE"), QStringLiteral("Deg"));
    SetDlgItemText(IDC_DEGX, deg);
    SetDlgItemText(IDC_DEGY, deg);
    SetDlgItemText(IDC_EDITX, QStringLiteral("0"));
    SetDlgItemText(IDC_EDITY, QStringLiteral("0"));
    Refresh();
    return true;
}

bool CDlgTransShear::Apply(bool copy)
{
    if (!CanEdit() || PickCount() < 1)
        return false;
    const double ax = GetDlgItemNumber(IDC_EDITX) * GM_DEG_TO_RAD;
    const double ay = GetDlgItemNumber(IDC_EDITY) * GM_DEG_TO_RAD;
    if (std::fabs(std::cos(ax)) < MIN_COS || std::fabs(std::cos(ay)) < MIN_COS)
        return Refuse(gf_Str(QStringLiteral("SHEAR_90"), QStringLiteral("A shear of 90 degrees cannot be applied.")));
    const Pt2d r = RefPoint(PickBox(), m_nRefPoint);
    CMatrix2d mx, my;
    mx.ShearX(r.x, r.y, ax);
    my.ShearY(r.x, r.y, ay);
    return ApplyMatrix(mx * my, TRANS_SHEAR, copy);
}
