#include "commands/DlgTransPosition.h"

#include "platform/fennix/Entity.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/TextHelpers.h"

#include <QGridLayout>

CDlgTransPosition::CDlgTransPosition(QWidget* parent) : CTransPage(IDD, 0, parent)
{
    Top()->addWidget(AddStatic(IDC_TITLE, QStringLiteral("Position")), 0, 0, 1, 3);
    AddValueRow(1, QStringLiteral("X"), IDC_EDITX, IDC_UNITX, QStringLiteral("mm"), 1.0, 3);
    AddValueRow(2, QStringLiteral("Y"), IDC_EDITY, IDC_UNITY, QStringLiteral("mm"), 1.0, 3);
    Top()->addWidget(AddCheck(IDC_RELATIVE, QStringLiteral("Relatively position")), 3, 0, 1, 3);
    HandleClick(IDC_RELATIVE, [this] { ShowReference(true); });
}

bool CDlgTransPosition::OnInitDialog()
{
    CTransPage::OnInitDialog();
    SetDlgItemText(IDC_TITLE, gf_Str(QStringLiteral("POSITION"), QStringLiteral("Position")));
    SetDlgItemText(IDC_RELATIVE, gf_Str(QStringLiteral("RELATPOSITION"), QStringLiteral("Relatively position")));
    OnUnitChanged();
    Refresh();
    return true;
}

void CDlgTransPosition::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_RELATIVE, m_bRelative);
}

void CDlgTransPosition::OnUnitChanged()
{
    SetDlgItemText(IDC_UNITX, gf_GetUnitStr());
    SetDlgItemText(IDC_UNITY, gf_GetUnitStr());
}

void CDlgTransPosition::ShowValues(bool pickChanged)
{
    UpdateData(true);
    // A typed displacement survives a pick change.
    ShowReference(!pickChanged || !m_bRelative);
}

Pt2d CDlgTransPosition::GetReference(const Box2d& box) const
{
    const Pt2d o = RefOffset(m_nRefPoint);
    if (m_bRelative)
        return Pt2d(o.x * box.Width(), o.y * box.Height());
    return RefPoint(box, m_nRefPoint);
}

void CDlgTransPosition::ShowReference(bool write)
{
    UpdateData(true);
    if (!write || PickCount() < 1)
        return;
    const Pt2d p = GetReference(PickBox());
    SetDlgItemText(IDC_EDITX, gf_GetFloatStr(p.x, 3));
    SetDlgItemText(IDC_EDITY, gf_GetFloatStr(p.y, 3));
}

bool CDlgTransPosition::Apply(bool copy)
{
    if (!CanEdit() || PickCount() < 1)
        return false;
    UpdateData(true);
    const double x = ATOF(GetDlgItemText(IDC_EDITX));
    const double y = ATOF(GetDlgItemText(IDC_EDITY));
    CMatrix2d m;
    if (m_bRelative) {
        m.Move(x, y);
    } else {
        const Pt2d r = RefPoint(PickBox(), m_nRefPoint);
        m.Move(x - r.x, y - r.y);
    }
    return ApplyMatrix(m, TRANS_MOVE, copy);
}
