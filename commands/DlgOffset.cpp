#include "commands/DlgOffset.h"

#include "commands/EditNumbers.h"
#include "platform/fennix/config/Language.h"
#include "platform/gometa/UnitScale.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

struct OffsetValues
{
    int deleteOld = 1;
    int inside = 1;
    int arcCorner = 0;
    double distance = 0.1;
};

OffsetValues& Last()
{
    static OffsetValues s_last;
    return s_last;
}

} // namespace

void CDlgOffset::ResetStatics()
{
    Last() = OffsetValues();
}

void CDlgOffset::ScaleStatics(double f)
{
    Last().distance = gb_ScaleLength(Last().distance, f);
}

CDlgOffset::CDlgOffset(QWidget* parent)
    : CDialog(IDD, parent), m_bDeleteOld(Last().deleteOld), m_bOffsetInside(Last().inside),
      m_bArcCorner(Last().arcCorner), m_dDistance(Last().distance)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(AddCheck(IDC_DELOLD, QStringLiteral("Delete old curve")));
    box->addWidget(AddCheck(IDC_INSIDE, QStringLiteral("Offset inside")));
    box->addWidget(AddCheck(IDC_ARCCORNER, QStringLiteral("Arc corner")));
    auto* row = new QHBoxLayout;
    row->addWidget(AddStatic(IDC_DIST_LABEL, QStringLiteral("Offset dist.")));
    row->addWidget(AddEdit(IDC_DIST));
    row->addWidget(AddStatic(IDC_UNIT, QString()));
    box->addLayout(row);
    box->addLayout(AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel")));
}

bool CDlgOffset::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("OFFSET"), QStringLiteral("Offset")));
    SetDlgItemText(IDC_DELOLD, gf_Str(QStringLiteral("DELOLDCURVE"), QStringLiteral("Delete old curve")));
    SetDlgItemText(IDC_INSIDE, gf_Str(QStringLiteral("OFFSETINSIDE"), QStringLiteral("Offset inside")));
    SetDlgItemText(IDC_ARCCORNER, gf_Str(QStringLiteral("ARCOCRNER"), QStringLiteral("Arc corner")));
    SetDlgItemText(IDC_DIST_LABEL, gf_Str(QStringLiteral("OFFSET_DIST"), QStringLiteral("Offset dist.")));
    SetDlgItemText(IDC_UNIT, gf_GetUnitStr());
    SetDlgItemDouble(IDC_DIST, m_dDistance, 3);
    SetCheck(IDC_DELOLD, m_bDeleteOld);
    SetCheck(IDC_INSIDE, m_bOffsetInside);
    SetCheck(IDC_ARCCORNER, m_bArcCorner);
    return true;
}

void CDlgOffset::OnOK()
{
    m_bDeleteOld = GetCheck(IDC_DELOLD);
    m_bOffsetInside = GetCheck(IDC_INSIDE);
    m_bArcCorner = GetCheck(IDC_ARCCORNER);
    m_dDistance = gf_NumberAtLeast(this, IDC_DIST, MIN_DISTANCE);
    Last() = {m_bDeleteOld, m_bOffsetInside, m_bArcCorner, m_dDistance};
    CDialog::OnOK();
}
