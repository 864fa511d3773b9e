#include "plugins/halotype/DlgHalotype.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingDlgUi.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingLight.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingScan.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The ring's values: a button that asks for the value, the value, its unit.
struct GeometryRow
{
    int button;
    int id;
    int unit;
    const char* key;
    const char* english;
    double CRingParam::*member;
    bool hidden;   // the whole row is never shown
};

constexpr GeometryRow GEOMETRY[] = {
    {IDC_RING_DIAMETER_BTN, CDlgHalotype::IDC_RING_DIAMETER, CDlgHalotype::IDC_RING_DIAMETER_UNIT,
     "RINGDIAMETER", "Ring Diameter", &CRingParam::m_dRingDiameter, false},
    {IDC_RING_HEIGHT_BTN, CDlgHalotype::IDC_RING_HEIGHT, CDlgHalotype::IDC_RING_HEIGHT_UNIT,
     "RINGHEIGHT", "Ring Height", &CRingParam::m_dRingHeight, false},
    {IDC_RING_L_BTN, CDlgHalotype::IDC_RING_L, CDlgHalotype::IDC_RING_L_UNIT, nullptr, "L",
     &CRingParam::m_dRingL, false},
    {IDC_RING_ANGLE_BTN, CDlgHalotype::IDC_RING_ANGLE, CDlgHalotype::IDC_RING_ANGLE_UNIT, "ANGLE",
     "Angle", &CRingParam::m_dRingAngle, false},
    {CDlgHalotype::IDC_FOCUS_LENGTH_BTN, CDlgHalotype::IDC_FOCUS_LENGTH, CDlgHalotype::IDC_FOCUS_LENGTH_UNIT,
     nullptr, "Focus Length", &CRingParam::m_dFocusLength, true},
    {CDlgHalotype::IDC_BASE_HEIGHT_BTN, CDlgHalotype::IDC_BASE_HEIGHT, CDlgHalotype::IDC_BASE_HEIGHT_UNIT,
     nullptr, "Base Height", &CRingParam::m_dBaseHeight, true},
};

struct DistRow
{
    int label;   // 0: none
    int button;
    int value;
    const char* key;
    const char* english;
    double CRingParam::*member;
};

constexpr DistRow DISTORTION[] = {
    {CDlgHalotype::IDC_DISTX_LABEL, CDlgHalotype::IDC_DISTRX, CDlgHalotype::IDC_DISTRX_VALUE, "INPUTDISTRCOFF",
     "Please input distortion coefficient", &CRingParam::m_dDistRX},
    {CDlgHalotype::IDC_DISTY_LABEL, CDlgHalotype::IDC_DISTRY, CDlgHalotype::IDC_DISTRY_VALUE, "INPUTDISTRCOFF",
     "Please input distortion coefficient", &CRingParam::m_dDistRY},
    {0, CDlgHalotype::IDC_TRAPEX, CDlgHalotype::IDC_TRAPEX_VALUE, "INPUTTRAPECOFF",
     "Please input trapezia coefficient", &CRingParam::m_dTrapeX},
};

// The jog step selected at start: 1 degree or 5 mm.
constexpr int STEP_ANGLE_DEFAULT = 4;
constexpr int STEP_LENGTH_DEFAULT = 6;

QLabel* Sunken(QLabel* label)
{
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QPushButton* WithIcon(QPushButton* button, QStyle::StandardPixmap icon)
{
    button->setIcon(QApplication::style()->standardIcon(icon));
    return button;
}

// The custom.ini integer under section/key, or fallback when the text is empty.
int ReadIniInt(const CQIniFile& ini, const char* section, const char* key, int fallback)
{
    const QString text = ini.GetValue(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed();
    return text.isEmpty() ? fallback : gf_RingAtoi(text);
}

} // namespace

CDlgHalotype::CDlgHalotype(QWidget* parent)
    : CDialog(IDD, parent)
{
    auto* top = new QVBoxLayout(this);

    // Run: buttons, parts, times, status.
    auto* run = new QGridLayout;
    run->addWidget(AddButton(IDC_MARK, gf_RingStr("BTNMARK", "Mark(F2)")), 0, 0);
    run->addWidget(AddButton(IDC_LIGHT, gf_RingStr("BTNLIGHT", "Light(F1)")), 0, 1);
    run->addWidget(AddButton(IDC_PARAM, gf_RingStr("BTNPARAM", "Param(F3)")), 0, 2);
    run->addWidget(AddButton(IDC_QUIT, gf_RingStr("BTNQUIT", "Quit(F5)")), 0, 3);
    run->addWidget(AddStatic(IDC_PART_LABEL, gf_RingStr("PART", "Part")), 1, 0);
    QLineEdit* part = AddEdit(IDC_PART);
    part->setReadOnly(true);
    run->addWidget(part, 1, 1);
    run->addWidget(AddButton(IDC_RESETPART, QStringLiteral("R")), 1, 2);
    run->addWidget(AddStatic(IDC_TOTALPART_LABEL, gf_RingStr("TOTALNUM", "Total num")), 2, 0);
    run->addWidget(AddEdit(IDC_TOTALPART), 2, 1);
    run->addWidget(AddStatic(IDC_PARTTIME_LABEL, gf_RingStr("CURTIME", "Time part")), 3, 0);
    run->addWidget(Sunken(AddStatic(IDC_PARTTIME, QStringLiteral("00:00:00"))), 3, 1);
    run->addWidget(AddStatic(IDC_TOTALTIME_LABEL, gf_RingStr("TOTALTIME", "Time Total")), 4, 0);
    run->addWidget(Sunken(AddStatic(IDC_TOTALTIME, QStringLiteral("00:00:00"))), 4, 1);
    run->addWidget(AddCheck(IDC_SELECTED, gf_RingStr("MARKSELECT", "Mark Selected")), 1, 3);
    top->addLayout(run);

    // Axes: positions, jogs, homing, step.
    auto* axes = new QGroupBox(this);
    auto* ag = new QGridLayout(axes);
    ag->addWidget(AddStatic(IDC_ROTARY_LABEL, QStringLiteral("X")), 0, 0);
    ag->addWidget(Sunken(AddStatic(IDC_ROTARY_POS, QStringLiteral("0"))), 0, 1);
    ag->addWidget(WithIcon(AddButton(IDC_LEFT, QString()), QStyle::SP_ArrowLeft), 0, 2);
    ag->addWidget(WithIcon(AddButton(IDC_RIGHT, QString()), QStyle::SP_ArrowRight), 0, 3);
    ag->addWidget(AddButton(IDC_ROTARYHOME, gf_RingStr("X", "X") + QLatin1Char(' ') + gf_RingStr("ORIGIN", "Origin")), 0, 4);
    ag->addWidget(AddStatic(IDC_Z_LABEL, QStringLiteral("Z")), 1, 0);
    ag->addWidget(Sunken(AddStatic(IDC_Z_POS, QStringLiteral("0"))), 1, 1);
    ag->addWidget(WithIcon(AddButton(IDC_ZUP, QString()), QStyle::SP_ArrowUp), 1, 2);
    ag->addWidget(WithIcon(AddButton(IDC_ZDOWN, QString()), QStyle::SP_ArrowDown), 1, 3);
    ag->addWidget(AddButton(IDC_ZHOME, gf_RingStr("Z", "Z") + QLatin1Char(' ') + gf_RingStr("ORIGIN", "Origin")), 1, 4);
    ag->addWidget(AddStatic(IDC_AXISSTEP_LABEL, gf_RingStr("AXISSTEP", "Axis step")), 2, 0);
    ag->addWidget(AddCombo(IDC_AXISSTEP), 2, 1);
    ag->addWidget(AddStatic(IDC_AXISSTEP_UNIT, QStringLiteral("mm")), 2, 2);
    ag->addWidget(AddCheck(IDC_RINGINSIDE, gf_RingStr("RINGINSIDE", "Ring Inside")), 2, 3, 1, 2);
    top->addWidget(axes);

    // Ring geometry.
    auto* ring = new QGroupBox(this);
    auto* rg = new QGridLayout(ring);
    int r = 0;
    for (const GeometryRow& row : GEOMETRY) {
        // Captions without a key keep their fixed text.
        QPushButton* button =
            AddButton(row.button, row.key ? gf_RingStr(row.key, row.english) : QString::fromLatin1(row.english));
        QLineEdit* edit = AddEdit(row.id);
        QLabel* unit = AddStatic(row.unit, QStringLiteral("mm"));
        edit->setEnabled(false);
        const int id = row.id;
        HandleClick(row.button, [this, id] { m_pRing->m_pKeys->OnEdit(CRingKeys::EditOfCtrl(id)); });
        if (row.hidden) {
            button->hide();
            edit->hide();
            unit->hide();
            continue;
        }
        rg->addWidget(button, r, 0);
        rg->addWidget(edit, r, 1);
        rg->addWidget(unit, r, 2);
        ++r;
    }
    auto* letters = new QHBoxLayout;
    QPushButton* setStd = AddButton(IDC_SETASSTD, QStringLiteral("Set As Std"));
    setStd->hide();
    letters->addWidget(setStd);
    letters->addWidget(AddButton(IDC_REFRESH, gf_RingStr("REFRESH", "Refresh")));
    QPushButton* scan = AddButton(IDC_SCANIMAGE, QStringLiteral("Scan image"));
    scan->hide();
    letters->addWidget(scan);
    rg->addLayout(letters, r, 0, 1, 3);
    top->addWidget(ring);

    // The ring's own distortion and trapezium.
    auto* dist = new QGroupBox(this);
    auto* dg = new QGridLayout(dist);
    r = 0;
    for (const DistRow& row : DISTORTION) {
        if (row.label)
            dg->addWidget(AddStatic(row.label, r == 0 ? QStringLiteral("X") : QStringLiteral("Y")), r, 0);
        dg->addWidget(WithIcon(AddButton(row.button, QString()),
                               row.label ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileDialogListView),
                      r, 1);
        dg->addWidget(Sunken(AddStatic(row.value, QString())), r, 2);
        const int which = r;
        HandleClick(row.button, [this, which] { OnDistortion(which); });
        ++r;
    }
    top->addWidget(dist);

    top->addWidget(Sunken(AddStatic(IDC_STATUS, QString())));

    m_pRingUi = std::make_unique<CRingDlgUi>(this);
    m_pRing = std::make_unique<CRingMark>(m_pDev, m_pRingUi.get(), &m_param);
    m_pRingUi->m_pRing = m_pRing.get();
    m_pRingUi->m_applyBoardSetup = [this] { ApplyBoardSetup(); };
    m_pRingUi->m_saveRingParam = [this] { SaveRingParam(); };
    m_pRingUi->m_runLetterLight = [this] { RunLetterLight(); };
    CRingKeys& keys = *m_pRing->m_pKeys;
    keys.m_onParam = [this] { OnParam(); };
    keys.m_onQuit = [this] { OnOK(); };

    HandleClick(IDC_PARAM, [this] { OnParam(); });
    HandleClick(IDC_MARK, [this] { OnMark(); });
    HandleClick(IDC_LIGHT, [this] { OnLight(); });
    HandleClick(IDC_RESETPART, [this] { OnResetPart(); });
    HandleClick(IDC_LEFT, [&keys] { keys.OnJog(CRingKeys::JOG_LEFT); });
    HandleClick(IDC_RIGHT, [&keys] { keys.OnJog(CRingKeys::JOG_RIGHT); });
    HandleClick(IDC_ZUP, [&keys] { keys.OnJog(CRingKeys::JOG_ZUP); });
    HandleClick(IDC_ZDOWN, [&keys] { keys.OnJog(CRingKeys::JOG_ZDOWN); });
    HandleClick(IDC_ROTARYHOME, [&keys] { keys.OnRotaryHome(); });
    HandleClick(IDC_ZHOME, [&keys] { keys.OnZHome(); });
    HandleClick(IDC_RINGINSIDE, [this, &keys] { keys.OnRingInside(GetCheck(IDC_RINGINSIDE)); });
    HandleClick(IDC_SETASSTD, [this] { m_pRing->OnSetAsStd(); });
    HandleClick(IDC_REFRESH, [this] { m_pRing->OnRefresh(); });
    HandleClick(IDC_SELECTED, [this] { m_pRing->OnMarkSelected(); });
    HandleClick(IDC_SCANIMAGE, [this] { m_pRing->m_pScan->OnScanImage(); });
}

CDlgHalotype::~CDlgHalotype() = default;

void CDlgHalotype::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_TOTALPART, m_pRing->m_nTotalPart);
    DDX_Text(pDX, IDC_PART, m_pRing->m_nPart);
    DDX_Check(pDX, IDC_SELECTED, m_pRing->m_bSelectedOnly);
}

bool CDlgHalotype::OnInitDialog()
{
    CDialog::OnInitDialog();
    ReadCustomIni();
    if (!m_bEnableDistortion)
        for (int id : DISTORTION_CTRLS)
            ShowDlgItem(id, false);

    SetWindowText(gf_RingStr("MARK", "Mark"));
    // Every ring length is in the configuration's unit: the board's, ring.par's and the shown.
    const int unit = CRingParam::CfgUnit();
    for (const GeometryRow& row : GEOMETRY)
        if (row.member != &CRingParam::m_dRingAngle)
            SetDlgItemText(row.unit, gf_GetUnitStr());
    SetDlgItemText(IDC_RING_ANGLE_UNIT, gf_RingStr("DEGREE", "Degree"));

    EnableDlgItem(IDC_TOTALPART, true);

    // Values refused by the readers keep their last good ones; the operator learns which, once.
    QStringList refused;
    CRingBoard::LoadZelCfg(m_pDev, unit, &refused);
    m_param.ChangeUnitTo(unit);
    ShowTotalTime();
    ShowPartTime();

    m_pRing->SetDev(m_pDev);
    if (m_pDev) {
        m_pPrevOwner = m_pDev->GetOwen();
        m_pDev->SetOwen(this);
        m_pDev->m_pStatusCtrl = GetDlgItem(IDC_STATUS);
        m_pDev->m_nRunParam = 0;
        // The positions shown at start are the axes' own, not what the board last remembered.
        m_pDev->UpdateCurAxisCoor(0);
        m_pDev->UpdateCurAxisCoor(1);
    }
    // The operator's additions stored in ring.par must reach the first set-up already: no later
    // step before marking sets the board up again.
    m_param.m_dDistRX = m_param.m_dDistRY = m_param.m_dTrapeX = 0;
    m_param.LoadDistortion(CRingParam::FileName(), &refused);
    ApplyBoardSetup();

    if (CFennix* dm = gf_GetFennix(); dm && dm->GetPickCount() > 0)
        m_pRing->m_bSelectedOnly = 1;
    ReadRotaryParam();
    FillStepCombo();
    LoadRingParam(&refused);
    ShowDistortion();
    m_pRing->BuildLetterList(0);
    SetTimer(TIMER_POLL, 100);
    UpdateData(false);

    EnableDlgItem(IDC_PARAM, gf_HasRight(QUser::WORD_DEVPARAM));
    EnableDlgItem(IDC_MARK, gf_HasRight(QUser::WORD_MARK));
    ShowDlgItem(IDC_SCANIMAGE, CRingScan::EnableFromIni());
    if (!refused.isEmpty())
        MessageBox(refused.join(QLatin1Char('\n')));
    return true;
}

void CDlgHalotype::ReadCustomIni()
{
    CQIniFile ini(gf_GetWorkPath() + QStringLiteral("custom.ini"));
    ini.ReadFile();
    m_bEnableDistortion = ReadIniInt(ini, "HALOTYPE", "ENABLEDISTOR", m_bEnableDistortion);
    CRingAxes& axes = m_pRing->m_axes;
    axes.m_nRotationDirection = ReadIniInt(ini, "HALOTYPE", "ROTATION_DIRECTION", axes.m_nRotationDirection);
}

void CDlgHalotype::ReadRotaryParam()
{
    CQIniFile ini(gf_GetWorkPath() + QStringLiteral("custom.ini"));
    ini.ReadFile();
    CRingAxes& axes = m_pRing->m_axes;
    axes.m_bMoveUseAngle = ReadIniInt(ini, "ROTARYPARAM", "MOVEUSEANGLG", axes.m_bMoveUseAngle);
}

void CDlgHalotype::FillStepCombo()
{
    const bool angle = m_pRing->m_axes.m_bMoveUseAngle != 0;
    ResetContent(IDC_AXISSTEP);
    if (angle)
        SetDlgItemText(IDC_AXISSTEP_LABEL, gf_RingStr("MOVEANGLE", "Move Angle"));
    // The steps are millimetres (or degrees) whatever the unit the positions are shown in.
    SetDlgItemText(IDC_AXISSTEP_UNIT, angle ? gf_RingStr("DEGREE", "Degree") : gf_RingStr("MM", "mm"));
    for (int i = 0; i < RING_STEP_COUNT; ++i)
        AddString(IDC_AXISSTEP, QString::asprintf("%.2f", angle ? gf_RingStepDeg(i) : gf_RingStepMm(i)));
    SetCurSel(IDC_AXISSTEP, angle ? STEP_ANGLE_DEFAULT : STEP_LENGTH_DEFAULT);
}

void CDlgHalotype::OnDestroy()
{
    UpdateData(true);
    KillTimer(TIMER_POLL);
    m_pRing->m_listLetters.clear();
    if (m_pDev) {
        m_pDev->m_pStatusCtrl = nullptr;
        // The closed dialog must not stay the board's owner.
        if (m_pDev->GetOwen() == this)
            m_pDev->SetOwen(m_pPrevOwner);
    }
    m_pPrevOwner = nullptr;
    m_pDev = nullptr;
    m_pRing->SetDev(nullptr);
}

void CDlgHalotype::RedrawWorkArea()
{
    // The work area is part of the view's cached picture: it must be drawn again, not just shown.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    if (QWidget* view = gf_GetActiveWnd())
        view->update();
}

void CDlgHalotype::OnTimer(int id)
{
    if (id == TIMER_POLL)
        Poll();
}

void CDlgHalotype::OnCancel()
{
    // Escape and the close box leave the ring dialog open: only Quit ends it.
}

bool CDlgHalotype::PreTranslateMessage(int id, QKeyEvent* key)
{
    if (m_pRing->m_pKeys->OnKey(key))
        return true;
    return CDialog::PreTranslateMessage(id, key);
}

bool CDlgHalotype::IsMarkWindow() const
{
    return gf_GetMarkWnd() == this;
}

bool CDlgHalotype::IsRunBusy() const
{
    return m_pRing->m_bBusy != 0;
}

void CDlgHalotype::OnMark()
{
    m_pRing->OnMark();
}

void CDlgHalotype::OnLight()
{
    m_pRing->m_pLight->OnLight();
}

void CDlgHalotype::RunLetterLight()
{
    CDlgLetterLight dlg(this);
    dlg.m_pHost = this;
    dlg.DoModal();
}

int CDlgHalotype::GetLetterCount()
{
    return static_cast<int>(m_pRing->m_listLetters.size());
}

int CDlgHalotype::LightLetter(int i)
{
    if (i < 0 || i >= GetLetterCount())
        return 0;
    return m_pRing->MarkLetter(m_pRing->m_listLetters[static_cast<size_t>(i)].get(), 1);
}

void CDlgHalotype::OnResetPart()
{
    m_pRing->m_nPart = 0;
    UpdateData(false);
}

void CDlgHalotype::ShowStatus(const QString& text)
{
    SetDlgItemText(IDC_STATUS, text);
}

void CDlgHalotype::ShowPartTime()
{
    m_pRing->ShowPartTime();
}

void CDlgHalotype::ShowTotalTime()
{
    m_pRing->ShowTotalTime();
}

int CDlgHalotype::ApplyBoardSetup()
{
    CRingAxes& axes = m_pRing->m_axes;
    axes.DeriveRoles();
    if (!m_pDev) {
        ShowDlgItem(IDC_ROTARYHOME, false);
        return 0;
    }
    const RingDistortion add{m_param.m_dDistRX, m_param.m_dDistRY, m_param.m_dTrapeX};
    const int r = CRingBoard::Apply(m_pDev, add, m_bEnableDistortion != 0);
    // 2 is also a board's code for a refused parameter: the file tells the two apart.
    if (r == CRingBoard::RET_NINEPOINT && m_bEnableDistortion && m_pDev->m_bCorFileLoaded && m_pDev->m_bCorNinePoint)
        MessageBox(QStringLiteral("Halotype don't supported the 9 point correction mode!"));
    else if (r != 0)
        ShowStatus(gf_RingStr("BOARDINITFAIL", "Board set-up failed: %1").arg(GetRingErrorText(r)));

    const int rotary = axes.m_nRotaryAxis;
    if (axes.IsValidAxis(rotary)) {
        const ZelAxisCfg& ax = m_pDev->m_cfg.axis[rotary];
        const bool dir = ax.nDir != 0;
        SetCheck(IDC_RINGINSIDE, (axes.m_nRotationDirection ? !dir : dir) ? BST_CHECKED : BST_UNCHECKED);
        ShowDlgItem(IDC_ROTARYHOME, ax.nHoming != 0);
    } else {
        ShowDlgItem(IDC_ROTARYHOME, false);
    }
    ShowAxisPositions();
    return r;
}

void CDlgHalotype::ShowAxisPositions()
{
    m_pRing->m_axes.ShowAxisPositions();
}

void CDlgHalotype::OnParam()
{
    if (!gf_HasRight(QUser::WORD_DEVPARAM) || !m_pDev)
        return;
    // The board parameter dialog asks for the parameter password itself when one is set.
    ZelCfg copy = m_pDev->m_cfg;
    if (gf_DlgSetCfg(2, m_pDev, copy, this) != 1)
        return;
    m_pDev->m_cfg = copy;
    m_pRingUi->SaveBoardCfg();
    ApplyBoardSetup();
    if (const int rotary = m_pRing->m_axes.m_nRotaryAxis; rotary == 0 || rotary == 1) {
        m_param.m_dRingDiameter = m_pDev->m_cfg.axis[rotary].dDiameter;
        SaveRingParam();
        SetDlgItemText(IDC_RING_DIAMETER, QString::asprintf("%.3f", m_param.m_dRingDiameter));
    }
}

void CDlgHalotype::LoadRingParam(QStringList* refused)
{
    m_param.LoadGeometry(CRingParam::FileName(), refused);
    for (const GeometryRow& row : GEOMETRY)
        SetDlgItemText(row.id, QString::asprintf("%.3f", m_param.*row.member));
    if (const int rotary = m_pRing->m_axes.m_nRotaryAxis; m_pDev && (rotary == 0 || rotary == 1)) {
        // In memory only: the file follows when an operation saves the configuration.
        m_pDev->m_cfg.axis[rotary].dDiameter = m_param.m_dRingDiameter;
        ApplyBoardSetup();
        ShowAxisPositions();
    }
}

void CDlgHalotype::SaveRingParam()
{
    if (!m_param.Save(CRingParam::FileName()))
        MessageBox(gf_RingStr("RINGPAR_WRITEFAIL", "Cannot write the ring parameters to %1").arg(CRingParam::FileName()));
    m_param.ApplyWorkArea(gf_GetCfg());
    RedrawWorkArea();
}

void CDlgHalotype::OnDistortion(int which)
{
    if (which < 0 || which > 2)
        return;
    const DistRow& row = DISTORTION[which];
    QWidget* previous = gf_GetActiveWnd();
    gf_SetActiveWnd(this);
    double value = m_param.*row.member;
    QString text = QString::asprintf("%.2f", value);
    if (gf_DlgInputNumber(value, text, gf_RingStr(row.key, row.english), QStringLiteral("(-0.2--0.2)"), QString())
        != IDOK) {
        gf_SetActiveWnd(previous);
        return;
    }
    m_param.*row.member = CRingParam::LimitDistortion(value);
    if (!m_param.SaveDistortion(CRingParam::FileName()))
        MessageBox(gf_RingStr("RINGPAR_WRITEFAIL", "Cannot write the ring parameters to %1").arg(CRingParam::FileName()));
    ApplyBoardSetup();
    ShowDistortion();
    gf_SetActiveWnd(previous);
}

void CDlgHalotype::ShowDistortion()
{
    for (const DistRow& row : DISTORTION)
        SetDlgItemText(row.value, QString::asprintf("%.2f", m_param.*row.member));
}
