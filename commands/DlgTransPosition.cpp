#include "commands/DlgTransPosition.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QGridLayout>

CDlgTransPosition::CDlgTransPosition(QWidget* parent) : CRefPointPage(IDD, parent)
{
    Top()->addWidget(AddStatic(IDC_TITLE, QStringLiteral("Position")), 0, 0, 1, 3);
    AddPointRows(1, QStringLiteral("Relatively position"));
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

Pt2d CDlgTransPosition::GetReference(const Box2d& box) const
{
    const Pt2d o = RefOffset(m_nRefPoint);
    if (m_bRelative)
        return Pt2d(o.x * box.Width(), o.y * box.Height());
    return RefPoint(box, m_nRefPoint);
}

bool CDlgTransPosition::Apply(bool copy)
{
    if (!CanEdit() || PickCount() < 1)
        return false;
    UpdateData(true);
    const Pt2d t = TypedPoint();
    CMatrix2d m;
    if (m_bRelative) {
        m.Move(t.x, t.y);
    } else {
        const Pt2d r = RefPoint(PickBox(), m_nRefPoint);
        m.Move(t.x - r.x, t.y - r.y);
    }
    return ApplyMatrix(m, TRANS_MOVE, copy);
}
