#include "properties/DlgPropRect.h"

#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/config/Language.h"
#include "platform/ui/UpDownEdit.h"

#include <QFrame>
#include <QGridLayout>

#include <algorithm>

namespace {

constexpr double ROUND_MIN = 0.0;
constexpr double ROUND_MAX = 100.0;

double ClampRound(double v)
{
    return std::clamp(v, ROUND_MIN, ROUND_MAX);
}

} // namespace

const CDlgPropRect::Corner CDlgPropRect::CORNERS[4] = {
    {IDC_ROUND_BL, CEntRect2d::CORNER_LL, &CDlgPropRect::m_dRoundBottomLeft},
    {IDC_ROUND_BR, CEntRect2d::CORNER_LR, &CDlgPropRect::m_dRoundBottomRight},
    {IDC_ROUND_TR, CEntRect2d::CORNER_UR, &CDlgPropRect::m_dRoundTopRight},
    {IDC_ROUND_TL, CEntRect2d::CORNER_UL, &CDlgPropRect::m_dRoundTopLeft},
};

CDlgPropRect::CDlgPropRect() : CGeomPage(IDD, ENT_RECT)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_ROUND_CAPTION, QString()), 0, 0, 1, 3);
    // Each edit sits at its corner of the frame.
    const int cells[4][2] = {{3, 0}, {3, 2}, {1, 2}, {1, 0}};
    for (int c = 0; c < 4; ++c) {
        auto* edit = new CUpDownEdit(this);
        Bind(CORNERS[c].editId, edit);
        grid->addWidget(edit, cells[c][0], cells[c][1]);
        connect(edit, &CUpDownEdit::Stepped, this, [this, c](int step) { OnCornerSpin(c, step); });
        HandleControl(CORNERS[c].editId, EN_KILLFOCUS, [this, c]() { OnCornerKillFocus(c); });
        HandleControl(CORNERS[c].editId, EN_CHANGE, [this]() { NotifyModified(PAGE_CHANGED); });
    }
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setMinimumSize(40, 30);
    grid->addWidget(frame, 2, 1);
    grid->addWidget(AddCheck(IDC_ALLROUND, QString()), 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    HandleClick(IDC_ALLROUND, [this]() { OnAllRound(); });
}

void CDlgPropRect::SetTexts()
{
    SetDlgItemText(IDC_ROUND_CAPTION, gf_Str("ROUND", "Round"));
    SetDlgItemText(IDC_ALLROUND, gf_Str("ALLROUND", "All Corner Round"));
}

bool CDlgPropRect::OnInitDialog()
{
    CGeomPage::OnInitDialog();
    SetTexts();
    ShowCorners();
    return true;
}

void CDlgPropRect::LoadFromEntity(CEntity* ent)
{
    const auto* rect = static_cast<const CEntRect2d*>(ent);
    for (const Corner& c : CORNERS)
        this->*c.member = rect->m_dRound[c.entCorner];
    ShowCorners();
}

void CDlgPropRect::ShowCorners()
{
    for (const Corner& c : CORNERS)
        ShowNumber(c.editId, this->*c.member, 3, true);
}

bool CDlgPropRect::ReadCorners(bool restore)
{
    for (const Corner& c : CORNERS) {
        if (ReadNumber(c.editId, this->*c.member))
            continue;
        if (restore)
            ShowNumber(c.editId, this->*c.member, 3, true);
        return false;
    }
    return true;
}

void CDlgPropRect::ChangeCorner(int c, double d)
{
    for (int i = 0; i < 4; ++i) {
        double& v = this->*CORNERS[i].member;
        if (i == c || m_bAllRound)
            v = ClampRound(v + d);
    }
}

void CDlgPropRect::OnCornerKillFocus(int c)
{
    double& v = this->*CORNERS[c].member;
    const double old = v;
    if (!ReadCorners(true))
        return;
    const double typed = v;
    v = old;
    ChangeCorner(c, typed - old);
    ShowCorners();
}

void CDlgPropRect::OnCornerSpin(int c, int step)
{
    if (!ReadCorners(true))
        return;
    ChangeCorner(c, step);
    NotifyModified(PAGE_CHANGED);
    ShowCorners();
}

void CDlgPropRect::OnAllRound()
{
    m_bAllRound = m_bAllRound == 0 ? 1 : 0;
}

bool CDlgPropRect::ReadFields()
{
    return ReadCorners(false);
}

bool CDlgPropRect::WriteToCopy(CEntity* copy)
{
    auto* rect = static_cast<CEntRect2d*>(copy);
    for (const Corner& c : CORNERS)
        rect->m_dRound[c.entCorner] = ClampRound(this->*c.member);
    return true;
}
