#include "commands/DlgTransScale.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <cmath>

namespace {

constexpr double SCALE_STEP = 5.0;
constexpr double MIN_PERCENT = 0.001;
// Any second point on the mirror line.
constexpr double MIRROR_ARM = 10.0;

} // namespace

CDlgTransScale::CDlgTransScale(QWidget* parent) : CTransPage(IDD, 8, parent)
{
    Top()->addWidget(AddStatic(IDC_TITLE_SCALE, QStringLiteral("Scale")), 0, 0, 1, 3);
    AddLinkedPair(1, new QLabel(QStringLiteral("%"), this), new QLabel(QStringLiteral("%"), this));
    Top()->addWidget(AddIconCheck(IDC_PROPORTIONAL, 185), 1, 3, 2, 1);
    Top()->addWidget(AddStatic(IDC_MIRRORLABEL, QStringLiteral("Mirror")), 3, 0, 1, 3);
    auto* mirrors = new QHBoxLayout;
    mirrors->addWidget(AddIconCheck(IDC_MIRRORH, 209));
    mirrors->addWidget(AddIconCheck(IDC_MIRRORV, 283));
    mirrors->addStretch();
    Top()->addLayout(mirrors, 4, 0, 1, 4);
    for (int id : {IDC_PROPORTIONAL, IDC_MIRRORH, IDC_MIRRORV})
        HandleClick(id, [this] { UpdateData(true); });
}

bool CDlgTransScale::OnInitDialog()
{
    CTransPage::OnInitDialog();
    SetDlgItemText(IDC_TITLE_SCALE, gf_Str(QStringLiteral("SCALE"), QStringLiteral("Scale")));
    SetDlgItemText(IDC_MIRRORLABEL, gf_Str(QStringLiteral("MIRROR"), QStringLiteral("Mirror")));
    SetDlgItemText(IDC_EDITX, QStringLiteral("100"));
    SetDlgItemText(IDC_EDITY, QStringLiteral("100"));
    m_dScaleX = m_dScaleY = 100;
    Refresh();
    return true;
}

void CDlgTransScale::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_PROPORTIONAL, m_bProportional);
    DDX_Check(pDX, IDC_MIRRORH, m_bMirrorH);
    DDX_Check(pDX, IDC_MIRRORV, m_bMirrorV);
}

void CDlgTransScale::OnSpin(int id, int delta)
{
    const int other = id == IDC_EDITX ? IDC_EDITY : IDC_EDITX;
    double& value = id == IDC_EDITX ? m_dScaleX : m_dScaleY;
    value = GetDlgItemNumber(id) + (delta > 0 ? SCALE_STEP : -SCALE_STEP);
    SetDlgItemDouble(id, value, 3);
    if (m_bProportional) {
        (id == IDC_EDITX ? m_dScaleY : m_dScaleX) = value;
        SetDlgItemDouble(other, value, 3);
    }
}

void CDlgTransScale::OnKillFocus(int id)
{
    const QString text = GetDlgItemText(id);
    if (!m_bProportional || text.isEmpty())
        return;
    m_dScaleX = m_dScaleY = GetDlgItemNumber(id);
    SetDlgItemExact(id == IDC_EDITX ? IDC_EDITY : IDC_EDITX, text, m_dScaleX);
}

bool CDlgTransScale::Apply(bool copy)
{
    if (!CanEdit())
        return false;
    UpdateData(true);
    const double px = GetDlgItemNumber(IDC_EDITX);
    const double py = GetDlgItemNumber(IDC_EDITY);
    if (std::fabs(px) < MIN_PERCENT || std::fabs(py) < MIN_PERCENT)
        return Refuse(gf_Str(QStringLiteral("SCALE_TOOSMALL"), QStringLiteral("A scale must be at least 0.001 %.")));
    if (PickCount() <= 0)
        return false;
    const Pt2d r = RefPoint(PickBox(), m_nRefPoint);
    CMatrix2d m;
    m.Scale(r.x, r.y, px * 0.01, py * 0.01);
    int kind = TRANS_SCALE;
    if (m_bMirrorH) {
        m = m * CMatrix2d().Mirror(r.x, r.y, r.x, r.y + MIRROR_ARM);
        kind = TRANS_GENERAL;
    }
    if (m_bMirrorV) {
        m = m * CMatrix2d().Mirror(r.x, r.y, r.x + MIRROR_ARM, r.y);
        kind = TRANS_GENERAL;
    }
    return ApplyMatrix(m, kind, copy);
}
