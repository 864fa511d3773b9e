#include "commands/DlgTransSize.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>

#include <cmath>

namespace {

constexpr double SIZE_STEP = 1.0;
constexpr double MIN_ASPECT = 0.0001;
constexpr double MIN_HEIGHT = 0.0001;
// Below this a box dimension counts as none.
constexpr double FLAT = 0.000001;

} // namespace

CDlgTransSize::CDlgTransSize(QWidget* parent) : CTransPage(IDD, 8, parent)
{
    Top()->addWidget(AddStatic(IDC_TITLE, QStringLiteral("Size")), 0, 0, 1, 3);
    AddLinkedPair(1, AddStatic(IDC_UNITX, QStringLiteral("mm")), AddStatic(IDC_UNITY, QStringLiteral("mm")));
    Top()->addWidget(AddIconCheck(IDC_PROPORTIONAL, 185), 1, 3, 2, 1);
    HandleClick(IDC_PROPORTIONAL, [this] { UpdateData(true); });
}

bool CDlgTransSize::OnInitDialog()
{
    CTransPage::OnInitDialog();
    SetDlgItemText(IDC_TITLE, gf_Str(QStringLiteral("SIZE"), QStringLiteral("Size")));
    SetDlgItemText(IDC_EDITX, QStringLiteral("100"));
    SetDlgItemText(IDC_EDITY, QStringLiteral("100"));
    OnUnitChanged();
    Refresh();
    return true;
}

void CDlgTransSize::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_PROPORTIONAL, m_bProportional);
}

void CDlgTransSize::OnUnitChanged()
{
    SetDlgItemText(IDC_UNITX, gf_GetUnitStr());
    SetDlgItemText(IDC_UNITY, gf_GetUnitStr());
}

void CDlgTransSize::ShowValues(bool pickChanged)
{
    if (pickChanged) {
        const Box2d b = PickBox();
        SetDlgItemDouble(IDC_EDITX, b.Width(), 3);
        SetDlgItemDouble(IDC_EDITY, b.Height(), 3);
        m_dAspect = b.Height() >= MIN_HEIGHT ? b.Width() / b.Height() : 0.0;
    }
    UpdateData(true);
}

void CDlgTransSize::Link(int id, double value)
{
    if (!m_bProportional || std::fabs(m_dAspect) <= MIN_ASPECT)
        return;
    if (id == IDC_EDITX)
        SetDlgItemDouble(IDC_EDITY, value / m_dAspect, 3);
    else
        SetDlgItemDouble(IDC_EDITX, value * m_dAspect, 3);
}

void CDlgTransSize::OnSpin(int id, int delta)
{
    const double v = GetDlgItemNumber(id) + (delta > 0 ? SIZE_STEP : -SIZE_STEP);
    SetDlgItemDouble(id, v, 3);
    Link(id, v);
}

void CDlgTransSize::OnKillFocus(int id)
{
    Link(id, GetDlgItemNumber(id));
}

bool CDlgTransSize::Apply(bool copy)
{
    if (!CanEdit() || PickCount() <= 0)
        return false;
    UpdateData(true);
    const double want[2] = {GetDlgItemNumber(IDC_EDITX), GetDlgItemNumber(IDC_EDITY)};
    const Box2d b = PickBox();
    const double have[2] = {b.Width(), b.Height()};
    double factor[2] = {1.0, 1.0};
    for (int i = 0; i < 2; ++i) {
        if (have[i] > FLAT) {
            if (std::fabs(want[i]) < MIN_SIZE)
                return Refuse(gf_Str(QStringLiteral("SIZE_TOOSMALL"), QStringLiteral("A size must be at least 0.001.")));
            factor[i] = want[i] / have[i];
        } else if (std::fabs(want[i]) >= MIN_SIZE) {
            // A flat pick has nothing to stretch in that direction.
            return Refuse(i == 0 ? gf_Str(QStringLiteral("SIZE_NOWIDTH"),
                                          QStringLiteral("The picked entities have no width: the width cannot be set."))
                                 : gf_Str(QStringLiteral("SIZE_NOHEIGHT"),
                                          QStringLiteral("The picked entities have no height: the height cannot be set.")));
        }
    }
    const Pt2d r = RefPoint(b, m_nRefPoint);
    CMatrix2d m;
    m.Scale(r.x, r.y, factor[0], factor[1]);
    return ApplyMatrix(m, TRANS_SCALE, copy);
}
