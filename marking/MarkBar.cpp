#include "marking/MarkBar.h"

#include "core/ShellLink.h"
#include "marking/DlgPenParam.h"
#include "marking/DlgMarkRun.h"
#include "marking/DlgMarkWait.h"
#include "marking/IoMonitor.h"
#include "marking/MarkBarKeyFilter.h"
#include "marking/MarkBarPoller.h"
#include "marking/MarkRun.h"
#include "marking/PartSaves.h"
#include "marking/WrapLabel.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/zel1/DlgSetCfg.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/PartDocSave.h"
#include "platform/zel1/StartMarkDlg.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <climits>

namespace {

// The pen factors' longest jump, in either unit.
constexpr double PENM_MAX_JUMP_MM = 0.01;

// The laser-ready lamp: green when ready, red when not.
QPixmap LampPixmap(bool ready)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ready ? QColor(0, 190, 0) : QColor(210, 0, 0));
    p.setPen(Qt::darkGray);
    p.drawEllipse(2, 2, 20, 20);
    return pm;
}

int ReadIniInt(const CQIniFile& ini, const QString& section, const QString& key, int def)
{
    return ini.GetValue(section, key).isEmpty() ? def : ini.GetValueI(section, key);
}

double ReadIniDouble(const CQIniFile& ini, const QString& section, const QString& key, double def)
{
    return ini.GetValue(section, key).isEmpty() ? def : ini.GetValueF(section, key);
}

const QString MARK = QStringLiteral("MARK");

} // namespace

CMarkBar::CMarkBar(QWidget* parent, int idd)
    : CDialogBar(idd, parent), m_pBoard(std::make_unique<CMarkBarBoard>(*this)),
      m_pPoller(std::make_unique<CMarkBarPoller>(*this))
{
    CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    custom.ReadFile();
    m_nTotal = ReadIniInt(custom, MARK, QStringLiteral("TOTALNUM"), 0);
    m_nContinuous = ReadIniInt(custom, MARK, QStringLiteral("CONTMODE"), 0);
    m_nSelectOnly = ReadIniInt(custom, MARK, QStringLiteral("SELECTMODE"), 0);
    m_nLongText = ReadIniInt(custom, MARK, QStringLiteral("DISABLELONGTEXT"), 0);
    CQIniFile pens(gf_GetWorkFile(QStringLiteral("UsePenM.ini")));
    pens.ReadFile();
    const QString param = QStringLiteral("PARAM");
    m_nUsePenM = ReadIniInt(pens, param, QStringLiteral("ENABLE"), 0);
    m_dM1 = ReadIniDouble(pens, param, QStringLiteral("M1"), 1.0);
    m_dM2 = ReadIniDouble(pens, param, QStringLiteral("M2"), 1.0);
    m_dM3 = ReadIniDouble(pens, param, QStringLiteral("M3"), 2.0);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    auto big = [this](int id, const QString& text) {
        QPushButton* b = AddButton(id, text);
        b->setMinimumSize(64, 40);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    row->addWidget(big(IDC_LIGHT, QStringLiteral("Light(F1)")));
    row->addWidget(big(IDC_MARK, QStringLiteral("Mark(F2)")));
    auto* checks = new QVBoxLayout;
    checks->addWidget(AddCheck(IDC_CONTINUOUS, QStringLiteral("Continuous")));
    checks->addWidget(AddCheck(IDC_SELECTED, QStringLiteral("Mark Selected")));
    row->addLayout(checks);
    auto* counts = new QGridLayout;
    counts->addWidget(AddStatic(IDC_PARTLABEL, QStringLiteral("Part")), 0, 0);
    // Typed too: an operator resuming a batch enters the count reached.
    QLineEdit* part = AddEdit(IDC_PARTCOUNT);
    part->setMaximumWidth(70);
    counts->addWidget(part, 0, 1);
    QPushButton* reset = AddButton(IDC_RESETCOUNT, QStringLiteral("R"));
    reset->setMaximumWidth(24);
    counts->addWidget(reset, 0, 2);
    counts->addWidget(AddStatic(IDC_TOTALLABEL, QStringLiteral("Total num")), 1, 0);
    QLineEdit* total = AddEdit(IDC_TOTAL);
    total->setMaximumWidth(70);
    counts->addWidget(total, 1, 1);
    row->addLayout(counts);
    auto* power = new QVBoxLayout;
    power->addWidget(AddButton(IDC_POWER, QStringLiteral("Power Off")));
    power->addWidget(AddButton(IDC_PARAM, QStringLiteral("Param(F3)")));
    row->addLayout(power);
    auto* times = new QVBoxLayout;
    for (int id : {int(IDC_PARTTIME), int(IDC_TOTALTIME)}) {
        QLabel* t = AddStatic(id, QStringLiteral("00:00:00"));
        t->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        t->setMinimumWidth(90);
        times->addWidget(t);
    }
    row->addLayout(times);
    auto* red = new QVBoxLayout;
    red->addWidget(AddCheck(IDC_SHOWCONTOUR, QStringLiteral("Show contour")));
    red->addWidget(AddCheck(IDC_REDCONTINUE, QStringLiteral("Continue mode")));
    row->addLayout(red);
    // Shown whole, however long its paths: the operator reads which file was not saved.
    auto* unsaved = new CWrapLabel(this);
    Bind(IDC_SAVEERROR, unsaved);
    QPalette alarm = unsaved->palette();
    alarm.setColor(QPalette::WindowText, Qt::red);
    unsaved->setPalette(alarm);
    row->addWidget(unsaved, 1);
    row->addStretch(0);
    row->addWidget(AddStatic(IDC_DYNFOCUS, QStringLiteral("Dynamic Focus: Using")));
    QPushButton* lamp = AddButton(IDC_LAMP, QString());
    lamp->setIconSize(QSize(24, 24));
    lamp->setMinimumSize(64, 40);
    row->addWidget(lamp);
    row->addWidget(big(IDC_CAMERA, QStringLiteral("Camera\nON/OFF")));
    ShowDlgItem(IDC_POWER, false);
    ShowDlgItem(IDC_DYNFOCUS, false);
    ShowDlgItem(IDC_LAMP, false);
    ShowDlgItem(IDC_CAMERA, false);
    ShowDlgItem(IDC_SAVEERROR, false);

    HandleClick(IDC_MARK, [this] { OnMark(); });
    HandleClick(IDC_LIGHT, [this] { OnLight(); });
    HandleClick(IDC_PARAM, [this] { OnParam(); });
    HandleClick(IDC_POWER, [this] { OnPower(); });
    HandleClick(IDC_RESETCOUNT, [this] { OnResetCount(); });
    HandleClick(IDC_SHOWCONTOUR, [this] { OnShowContour(); });
    HandleClick(IDC_REDCONTINUE, [this] { OnRedContinue(); });
    HandleClick(IDC_CAMERA, [this] { OnCamera(); });
}

CMarkBar::~CMarkBar()
{
    if (m_pKeyFilter) {
        m_pKeyFilter->SetBar(nullptr);
        if (qApp)
            qApp->removeEventFilter(m_pKeyFilter.get());
        m_pKeyFilter.reset();
    }
    m_pBoard->Close(m_unsavedAtExit);
    delete m_pPartClock;
    m_pPartClock = nullptr;
    delete m_pTotalClock;
    m_pTotalClock = nullptr;
    gf_CloseUsbMonitor();
    if (gf_GetMarkWnd() == this)
        gf_SetMarkWnd(nullptr);
    if (m_pOwnMutex && gf_GetMarkMutex() == m_pOwnMutex.get())
        gf_SetMarkMutex(nullptr);
    // One message for every setting the shut-down could not keep.
    if (!m_unsavedAtExit.isEmpty())
        AfxMessageBox(gf_Str(QStringLiteral("ERR_SAVESETTINGS"), QStringLiteral("The settings could not be saved:"))
                      + QStringLiteral("\n") + m_unsavedAtExit.join(QStringLiteral("\n")));
}

bool CMarkBar::OnInitDialog()
{
    CDialogBar::OnInitDialog();
    // The board comes up once the frame's creation is over and the message loop runs.
    QMetaObject::invokeMethod(this, &CMarkBar::OnStartMessage, Qt::QueuedConnection);
    return true;
}

void CMarkBar::DoDataExchange(CDataExchange* pDX)
{
    // The part count, the one field with a range, goes last: its refusal keeps the others.
    DDX_Text(pDX, IDC_TOTAL, m_nTotal);
    DDX_Check(pDX, IDC_CONTINUOUS, m_nContinuous);
    DDX_Check(pDX, IDC_SELECTED, m_nSelectOnly);
    DDX_Text(pDX, IDC_PARTCOUNT, m_nPartCount);
    DDV_MinMaxInt(pDX, m_nPartCount, 0, INT_MAX);
}

void CMarkBar::OnStartMessage()
{
    UpdateData(false);
    Create();
}

QString CMarkBar::GetZelCfgPath() const
{
    return m_pBoard->GetZelCfgPath();
}

CZelDev* CMarkBar::GetZelDev() const
{
    return m_pBoard->GetZelDev();
}

int CMarkBar::GetPowerOffState() const
{
    return m_pPoller->GetPowerOffState();
}

int CMarkBar::Message(const QString& key, const QString& text)
{
    return MessageBox(gf_Str(key, text), QString(), MB_OK);
}

void CMarkBar::Create()
{
    auto caption = [this](int id, const char* key, const char* text, const QString& prefix = QString()) {
        SetDlgItemText(id, prefix + gf_Str(QString::fromLatin1(key), QString::fromLatin1(text)));
    };
    caption(IDC_PARTLABEL, "PART", "Part");
    caption(IDC_TOTALLABEL, "TOTALNUM", "Total num");
    caption(IDC_CONTINUOUS, "CONTINUES", "Continuous", QStringLiteral("[&C]"));
    caption(IDC_SELECTED, "MARKSELECT", "Mark Selected", QStringLiteral("[&S]"));
    caption(IDC_MARK, "BTNMARK", "Mark(F2)");
    caption(IDC_PARAM, "BTNPARAM", "Param(F3)");
    caption(IDC_LIGHT, "BTNLIGHT", "Light(F1)");
    caption(IDC_SHOWCONTOUR, "ENSHOWCONTOUR", "Show contour");
    caption(IDC_REDCONTINUE, "ENREDCONTMODE", "Continue mode");

    if (!m_pPartClock)
        m_pPartClock = new CMakeClock(0);
    if (!m_pTotalClock)
        m_pTotalClock = new CMakeClock(0);

    const CMarkBarBoard::OpenResult opened = m_pBoard->Open();
    if (opened == CMarkBarBoard::OPEN_BADVERSION) {
        UpdateControls();
        return;
    }
    CZelDev* dev = GetZelDev();
    if (PlainStartUp() && opened == CMarkBarBoard::OPEN_BOARD && dev->m_cfg.dClock > 0.1) {
        m_pPartClock->SetClockValue(dev->m_cfg.dClock);
        m_pTotalClock->SetClockValue(dev->m_cfg.dClock);
    }

    if (dev && dev->m_cfg.nPointerIdle && !dev->m_cfg.nRedContinue)
        SetRedPointer(1, 1);
    UpdatePowerButton();
    ShowPartCount();

    SetTimer(POLL_TIMER, POLL_MS);
    gf_SetMarkWnd(this);
    RefreshPenPanel();

    m_pKeyFilter = std::make_unique<CMarkBarKeyFilter>(this);
    if (qApp)
        qApp->installEventFilter(m_pKeyFilter.get());
    gf_InitUsbMonitor(this);

    SetDlgItemText(IDC_DYNFOCUS, gf_Str(QStringLiteral("DYNUSING"), QStringLiteral("Dynamic Focus: Using")));
    ShowDlgItem(IDC_DYNFOCUS, false);
    if (PlainStartUp() ? m_pBoard->InitDynFocus() : dev && dev->m_cfg.nDynFocus)
        ShowDlgItem(IDC_DYNFOCUS, true);

    EnableDlgItem(IDC_PARTCOUNT, true);
    if (dev) {
        SetCheck(IDC_SHOWCONTOUR, dev->m_cfg.nRedShowContour ? BST_CHECKED : BST_UNCHECKED);
        SetCheck(IDC_REDCONTINUE, dev->m_cfg.nRedContinue ? BST_CHECKED : BST_UNCHECKED);
    }

    m_nLampState = 1;
    if (QPushButton* lamp = GetDlgItem<QPushButton>(IDC_LAMP))
        lamp->setIcon(LampPixmap(true));
    UpdateLaserLamp();

    // The Z bar has no camera button.
    if (const CDrawDC* dc = gf_GetDrawDC(); PlainStartUp() && dc && dc->m_bShowCamera) {
        SetDlgItemText(IDC_CAMERA, gf_Str("CAMERA", "Camera") + QStringLiteral("\nON/OFF"));
        ShowDlgItem(IDC_CAMERA, true);
    }

    CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    custom.ReadFile();
    const QString freqSection = QStringLiteral("INITSETFREQ");
    if (PlainStartUp() && ReadIniInt(custom, freqSection, QStringLiteral("ENABLE"), 0) != 0 && gf_GetZelDev()) {
        const int freq = ReadIniInt(custom, freqSection, QStringLiteral("FREQ"), 10000);
        CZelDev* dev = gf_GetZelDev();
        dev->m_nStopRequest = 0;
        if (dev->StartList(ZEL_LIST_IMMEDIATE) == 0 && dev->listMarkFreq(freq) == 0)
            dev->WaitForMarkFinish();
    }
    CreateExtra();
    m_bStarted = true;
    UpdateControls();
}

// ---------------------------------------------------------------- hot-plug

void CMarkBar::OnZelUsbMessage(int msg, int)
{
    if (msg == WM_ZEL_ARRIVED)
        OnZelArrived();
    else if (msg == WM_ZEL_REMOVED)
        OnZelRemoved();
}

int CMarkBar::OnZelArrived()
{
    return m_pBoard->OnArrived(m_bBusy != 0);
}

int CMarkBar::OnZelRemoved()
{
    return m_pBoard->OnRemoved();
}

void CMarkBar::BoardArrived()
{
    m_nPowerState = 0;
    SetPowerOutput(0);
    UpdatePowerButton();
    UpdateLaserLamp();
    UpdateControls();
    RefreshPenPanel();
    update();
}

void CMarkBar::RefreshPenPanel()
{
    if (CDlgPenParam* panel = CDlgPenParam::GetPenPanel(); panel && panel->IsCreated())
        panel->RefreshForBoard();
}

void CMarkBar::BoardRemoved()
{
    m_nPowerState = 0;
    SetPowerOutput(0);
    UpdatePowerButton();
    UpdateControls();
    update();
}

// ---------------------------------------------------------------- outputs

void CMarkBar::SetPowerOutput(int state)
{
    if (CZelDev* dev = GetZelDev())
        SetZelOutputBit(dev, dev->m_cfg.nPowerOutBit, dev->m_cfg.nPowerOutLow, state != 0);
}

void CMarkBar::UpdatePowerButton()
{
    SetDlgItemText(IDC_POWER, m_nPowerState == 1
                                  ? gf_Str(QStringLiteral("POWERON"), QStringLiteral("Power On"))
                                  : gf_Str(QStringLiteral("POWEROFF"), QStringLiteral("Power Off")));
    const CZelDev* dev = GetZelDev();
    ShowDlgItem(IDC_POWER, dev && ZelBitUsable(dev->m_cfg.nPowerOutBit));
}

void CMarkBar::UpdateLaserLamp()
{
    CZelDev* dev = GetZelDev();
    if (!dev)
        return;
    const ZelCfg& cfg = dev->m_cfg;
    if (!ZelBitUsable(cfg.nLampOutBit)) {
        ShowDlgItem(IDC_LAMP, false);
        return;
    }
    ShowDlgItem(IDC_LAMP, true);
    EnableDlgItem(IDC_LAMP, true);
    int state = 1;
    if (ZelBitUsable(cfg.nPowerOutBit) && m_nPowerState == 0)
        state = 0;
    if (ZelBitUsable(cfg.nPowerOffInBit) && m_pPoller->GetPowerOffState() == 1)
        state = 0;
    if (dev->CheckLaserState(0) == 0)
        state = 0;
    m_nLampState = state;
    if (QPushButton* lamp = GetDlgItem<QPushButton>(IDC_LAMP))
        lamp->setIcon(LampPixmap(state != 0));
    SetZelOutputBit(dev, cfg.nLampOutBit, cfg.nLampOutLow, state != 0);
}

int CMarkBar::JumpToCentre(int waitMs)
{
    return m_pBoard->JumpToCentre(waitMs);
}

void CMarkBar::SetRedPointer(int on, int prepare)
{
    m_pBoard->SetRedPointer(on, prepare);
}

void CMarkBar::ApplyUsePenM(MarkParam& p, double m1, double m2, double m3)
{
    p.m_nMinJumpDelay = 0;
    p.m_nMaxJumpDelay = 0;
    p.m_dMaxJumpLength = gf_MmToCfgUnit(PENM_MAX_JUMP_MM);
    p.m_nLaserOnTC = static_cast<int>(m3);
    p.m_nLaserOffTC = 0;
    p.m_nEndTC = 50;
    p.m_nPolygonTC = 0;
    p.m_nOptimiseEnable = 1;
    const double x = p.m_nLaserOnTC * p.m_dMarkSpeed / 1000000.0 * m2;
    p.m_dEndCompensation = x * m1 / 2.0;
    p.m_dAccelerationDistance = (1.0 - m1 / 2.0) * x;
    p.m_dBreakAngle = 30.0;
}

void CMarkBar::ApplyUsePenM()
{
    if (CMarkParamLib* lib = gf_GetParamLib())
        if (MarkParam* def = lib->FindParam(QStringLiteral("Default")))
            ApplyUsePenM(*def, m_dM1, m_dM2, m_dM3);
    CFennix* dm = gf_GetFennix();
    CPenBox* box = dm ? dm->GetPenBox() : nullptr;
    if (!box)
        return;
    for (int i = 0; i < 256; ++i) {
        CMarkPen* pen = box->GetPen(i);
        if (pen && !pen->IsUseDefault() && !pen->GetSecondFlag())
            ApplyUsePenM(pen->GetParam(), m_dM1, m_dM2, m_dM3);
    }
}

// ---------------------------------------------------------------- displays

void CMarkBar::ShowSaveError(const QString& path)
{
    MessageBox(gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral("Save File Error"))
                   + QStringLiteral("\n") + path,
               QString(), MB_OK | MB_ICONEXCLAMATION);
}

void CMarkBar::SaveFailed(const QString& path, bool changedOnDisk)
{
    if (m_failingSaves.contains(path) && m_changedSaves.contains(path) == changedOnDisk)
        return;
    if (!m_failingSaves.contains(path))
        m_failingSaves << path;
    m_changedSaves.removeAll(path);
    if (changedOnDisk)
        m_changedSaves << path;
    ShowFailingSaves();
}

void CMarkBar::SaveWorked(const QString& path)
{
    m_changedSaves.removeAll(path);
    if (m_failingSaves.removeAll(path))
        ShowFailingSaves();
}

void CMarkBar::ShowFailingSaves()
{
    const QString text = m_failingSaves.isEmpty()
                             ? QString()
                             : gf_Str(QStringLiteral("ERR_SAVEFILE"), QStringLiteral("Save File Error"))
                                   + QStringLiteral(": ") + m_failingSaves.join(QStringLiteral(", "))
                                   + (m_changedSaves.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" - ")
                                                + gf_Str(QStringLiteral("ERR_SAVECHANGED"),
                                                         QStringLiteral("%1 was changed on disk by another program and "
                                                                        "is not written over: open it again, or save "
                                                                        "it as another file."))
                                                      .arg(m_changedSaves.join(QStringLiteral(", "))));
    if (auto* label = static_cast<CWrapLabel*>(GetDlgItem(IDC_SAVEERROR)))
        label->SetWholeText(text);
    ShowDlgItem(IDC_SAVEERROR, !text.isEmpty());
    // A note, not the message pane: the pick tool writes its line there at every repaint.
    if (CShellLink* shell = gf_GetShellLink())
        shell->ShowNote(text);
}

void CMarkBar::ShowPartCount()
{
    SetDlgItemText(IDC_PARTCOUNT, QString::number(m_nPartCount));
    if (QWidget* w = GetDlgItem(IDC_PARTCOUNT))
        w->repaint();
    const QString path = gf_PartSavePath(GetZelDev());
    if (path.isEmpty())
        return;
    // An operator relies on the saved file after each part. A failed save is told once until it
    // works again, on the bar and the status bar, also at start-up and on R: a box would hold
    // the line up, and the start input would mark nothing while it is open.
    // During a run the document is saved as it stood after the parts marked (their values
    // used), never with the values of parts written ahead of the board: those stay in the record.
    const int saved = m_pPartSaves ? m_pPartSaves->Save(path) : gf_SaveDocAfterPart(path);
    if (saved == TLXF_OK) {
        // Saved: a document name that failed before (this one or an earlier) is told no more.
        const QStringList failing = m_failingSaves;
        for (const QString& f : failing)
            if (f != GetZelCfgPath())
                SaveWorked(f);
    } else {
        SaveFailed(path, saved == TLXF_CHANGED);
    }
}

QString CMarkBar::FormatTime(int h, int m, int s, int ms)
{
    return QString::asprintf("%02d:%02d:%02d.%03d", h, m, s, ms);
}

void CMarkBar::ShowPartTime()
{
    if (!m_pPartClock || !m_pPartClock->IsStarted())
        return;
    int h = 0, m = 0, s = 0, ms = 0;
    m_pPartClock->GetUseTime(h, m, s, ms);
    CZelDev* dev = GetZelDev();
    if (h == 0 && m == 0 && s < 10 && dev && dev->IsBoardSupportFun(ZEL_FUN_MARKTIME))
        if (dev->GetMarkTime(h, m, s, ms) != 0)
            return;
    SetDlgItemText(IDC_PARTTIME, FormatTime(h, m, s, ms));
}

void CMarkBar::ShowTotalTime()
{
    if (!m_pTotalClock || !m_pTotalClock->IsStarted())
        return;
    int h = 0, m = 0, s = 0, ms = 0;
    m_pTotalClock->GetUseTime(h, m, s, ms);
    SetDlgItemText(IDC_TOTALTIME, FormatTime(h, m, s, ms));
}

void CMarkBar::RepaintView()
{
    // The view shows a cached picture: the texts the run changed are drawn anew.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    if (QWidget* view = gf_GetActiveWnd())
        view->update();
}

// ---------------------------------------------------------------- commands

bool CMarkBar::UserHasMarkRight() const
{
    return gf_HasRight(QUser::WORD_MARK);
}

bool CMarkBar::UserHasDevParamRight() const
{
    return gf_HasRight(QUser::WORD_DEVPARAM);
}

bool CMarkBar::IsCommandEnabled(int id) const
{
    CZelDev* dev = GetZelDev();
    const bool valid = dev && dev->IsValidDev();
    switch (id) {
    case IDC_MARK: return UserHasMarkRight() && CanRun() && valid;
    case IDC_LIGHT: return CanRun() && valid;
    case IDC_PARAM: return UserHasDevParamRight() && valid;
    case IDC_RESETCOUNT: return dev != nullptr;
    case IDC_CAMERA: return dev != nullptr && GetCameraCalib() != nullptr && !m_bBusy;
    case IDC_LAMP: return valid && !m_bBusy;
    case IDC_CTRLUP: case IDC_CTRLDOWN: return valid;
    default: return true;
    }
}

void CMarkBar::UpdateControls()
{
    for (int id : {int(IDC_MARK), int(IDC_LIGHT), int(IDC_PARAM), int(IDC_RESETCOUNT), int(IDC_CAMERA)})
        EnableDlgItem(id, IsCommandEnabled(id));
}

void CMarkBar::PostCommand(int id)
{
    QMetaObject::invokeMethod(this, [this, id] { OnCommandId(id); }, Qt::QueuedConnection);
}

void CMarkBar::OnCommandId(int id)
{
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case IDC_MARK: OnMark(); break;
    case IDC_LIGHT: OnLight(); break;
    case IDC_PARAM: OnParam(); break;
    case IDC_POWER: OnPower(); break;
    case IDC_RESETCOUNT: OnResetCount(); break;
    case IDC_SHOWCONTOUR: OnShowContour(); break;
    case IDC_REDCONTINUE: OnRedContinue(); break;
    case IDC_CAMERA: OnCamera(); break;
    default: break;
    }
}

bool CMarkBar::LockMarkMutex()
{
    CMarkMutex* mutex = gf_GetMarkMutex();
    if (!mutex) {
        m_pOwnMutex = std::make_unique<CMarkMutex>();
        mutex = m_pOwnMutex.get();
        gf_SetMarkMutex(mutex);
    }
    if (mutex->TryLock())
        return true;
    if (mutex->IsBroken()) {
        // Without its lock file the run cannot be kept apart from the others: say so.
        MessageBox(gf_Str(QStringLiteral("ERR_MARKLOCK"), QStringLiteral("Cannot open the marking lock"))
                       + QStringLiteral("\n") + mutex->GetPath(),
                   QString(), MB_OK | MB_ICONHAND);
        return false;
    }
    // Another program marks: wait where the operator can see it and give up.
    CDlgMarkWait wait(mutex, this);
    return wait.DoModal() == IDOK && mutex->IsLocked();
}

void CMarkBar::UnlockMarkMutex()
{
    if (CMarkMutex* mutex = gf_GetMarkMutex())
        mutex->Unlock();
}

void CMarkBar::EndBusy()
{
    m_bBusy = 0;
    if (m_pBoard->IsArrivalPending())
        QMetaObject::invokeMethod(this, &CMarkBar::OnZelArrived, Qt::QueuedConnection);
}

void CMarkBar::ForgetStepsAfterRun(CZelDev* dev)
{
    // A run changes texts in place, and its values are outside the undo history: a step kept
    // over it would give used values back, or hold curves the run has replaced.
    if (!dev->m_bDocChanged || !gf_GetUndoMgr())
        return;
    if (CFennix* dm = gf_GetFennix())
        dm->SetModifyFlag(1);
    gf_SetDocumentModified();
    dev->m_bDocChanged = 0;
    gf_GetUndoMgr()->Destory();
}

void CMarkBar::OnMark()
{
    // A board that was unplugged is refused here too, whatever path the command came by.
    CZelDev* dev = GetZelDev();
    if (!UserHasMarkRight() || !CanRun() || !dev || !dev->IsValidDev() || m_bBusy)
        return;
    if (!BeforeMark() || GetZelDev() != dev)
        return;
    // Busy before anything is asked: a key, a poll or the start input while a question stands
    // would start a second Mark over it.
    m_bBusy = 1;
    CJobLock job;
    const auto box = [this](const QString& text, unsigned type) { return MessageBox(text, QString(), type); };
    gf_FollowDocumentFile();
    if (!gf_TakeJob(job, gf_GetCurFileName(), box, true) || GetZelDev() != dev) {
        EndBusy();
        return;
    }
    if (!UpdateData(true)) {
        EndBusy();
        return;
    }
    ZelCfg& zc = dev->m_cfg;
    if (m_nUsePenM)
        ApplyUsePenM();
    if (!m_nContinuous && zc.nOnePartPerStart && m_nPartCount >= m_nTotal) {
        Message(QStringLiteral("CURNUMGREATETOTALNUM"),
                QStringLiteral("Current mark count already great total count!"));
        EndBusy();
        return;
    }
    if (zc.nConfirmMark
        && gf_StartMarkDlg(gf_Str(QStringLiteral("ISREALYMARK"), QStringLiteral("Is Realy start marking?")),
                           gf_Str(QStringLiteral("PROMPT"), QStringLiteral("Prompt")), this)
               == IDCANCEL) {
        EndBusy();
        return;
    }
    CTolvexCfg* appCfg = gf_GetCfg();
    const bool useMutex = appCfg && appCfg->m_bMarkMutex;
    if (useMutex && !LockMarkMutex()) {
        EndBusy();
        return;
    }
    if (zc.nPointerIdle && !zc.nRedContinue)
        SetRedPointer(0, 1);
    if (m_nPowerState == 0 && ZelBitUsable(zc.nPowerOutBit)) {
        m_nPowerState = 1;
        SetPowerOutput(1);
        UpdatePowerButton();
        UpdateLaserLamp();
    } else if (m_nLampState == 0 && ZelBitUsable(zc.nLampOutBit)) {
        UpdateLaserLamp();
    }

    int marked = 0;
    {
        CDlgMarkRun dlg(this, this);
        CMarkRun& run = dlg.m_run;
        InitRun(run, CMarkRun::MODE_MARK, dev);
        run.m_nLongText = m_nLongText;
        dev->m_nRunSwitch = zc.nRunSwitch;
        dev->m_dRunValue = 0.0;
        const int autoSave = appCfg ? appCfg->m_bAutoSave : 0;
        if (appCfg)
            appCfg->m_bAutoSave = 0;
        dlg.DoModal();
        if (appCfg)
            appCfg->m_bAutoSave = autoSave;
        marked = run.GetPartsMarked();
    }
    if (useMutex)
        UnlockMarkMutex();
    // The values used are the document's whatever became of the board.
    ForgetStepsAfterRun(dev);
    // The board may have gone during the run.
    if (GetZelDev() != dev) {
        EndBusy();
        return;
    }
    if (zc.nPointerIdle && !zc.nRedContinue)
        SetRedPointer(1, 1);
    EndBusy();
    if (CFennix* dm = gf_GetFennix()) {
        dm->BeginPick();
        dm->EndPick();
    }
    RepaintView();
    if (zc.nRedContinue)
        PostCommand(IDC_LIGHT);
    // Counted from the parts really marked (a count reset at the total would hide them), and
    // saved at once so that a crash does not lose them.
    if (marked > 0) {
        zc.nTotalMarked += marked;
        if (gf_SaveZelCfg(zc, GetZelCfgPath()))
            SaveWorked(GetZelCfgPath());
        else
            SaveFailed(GetZelCfgPath());
    }
    UpdateControls();
}

void CMarkBar::InitRun(CMarkRun& run, int mode, CZelDev* dev) const
{
    run.m_pPartClock = m_pPartClock;
    run.m_pTotalClock = m_pTotalClock;
    run.m_nPartCount = m_nPartCount;
    run.m_nTotalCount = m_nTotal;
    run.m_nContinuous = m_nContinuous;
    run.m_nMode = mode;
    run.m_nSelectOnly = m_nSelectOnly;
    run.m_pZelDev = dev;
    InitRunAxis(run);
}

void CMarkBar::OnLight()
{
    CZelDev* dev = GetZelDev();
    if (!dev || !dev->IsValidDev() || m_bBusy || !CanRun())
        return;
    m_bBusy = 1;
    if (!UpdateData(true)) {
        EndBusy();
        return;
    }
    ZelCfg& zc = dev->m_cfg;
    const bool idlePointer = zc.nPointerIdle && !zc.nRedContinue;
    if (!idlePointer)
        SetRedPointer(1, 1);
    zc.nRedShowContour = GetCheck(IDC_SHOWCONTOUR) == BST_CHECKED ? 1 : 0;
    zc.nRedContinue = GetCheck(IDC_REDCONTINUE) == BST_CHECKED ? 1 : 0;
    int markRequested = 0, askMark = 0;
    {
        CDlgMarkRun dlg(this, this);
        CMarkRun& run = dlg.m_run;
        InitRun(run, CMarkRun::MODE_LIGHT, dev);
        dev->m_nRunSwitch = 0;
        dev->m_dRunValue = 0.0;
        dlg.DoModal();
        markRequested = run.m_nMarkRequested;
        askMark = run.m_nPreviewAskMark;
    }
    ForgetStepsAfterRun(dev);
    if (GetZelDev() != dev) {
        EndBusy();
        return;
    }
    if (!(zc.nPointerIdle && !zc.nRedContinue))
        SetRedPointer(0, 1);
    EndBusy();
    if ((zc.nRedContinue && markRequested) || askMark)
        PostCommand(IDC_MARK);
}

void CMarkBar::OnParam()
{
    if (!UserHasDevParamRight())
        return;
    m_bBusy = 1;
    if (CZelDev* dev = GetZelDev()) {
        ZelCfg copy = dev->m_cfg;
        for (;;) {
            if (gf_DlgSetCfg(CfgDialogFlags(), dev, copy, this) != 1) {
                EndBusy();
                return;
            }
            if (!OutputsConflict(copy))
                break;
            // One output cannot serve two signals: the edit goes back to the operator unapplied.
            Message(QStringLiteral("OUTPORTCONFLIC"),
                    QStringLiteral("Please attention the outport are conflict!"));
        }
        dev->m_cfg = copy;
        const int initArg = m_pBoard->GetInitArg();
        dev->InitZel(initArg, initArg);
        if (const QString path = GetZelCfgPath(); !gf_SaveZelCfg(dev->m_cfg, path))
            ShowSaveError(path);
        UpdatePowerButton();
        UpdateLaserLamp();
        RefreshPenPanel();
        const ZelCfg& cfg = dev->m_cfg;
        if (ZelBitUsable(cfg.nStartInBit)
            && (((cfg.wStopHighMask | cfg.wStopLowMask) >> cfg.nStartInBit) & 1u))
            Message(QStringLiteral("INPORTCONFLIC"),
                    QStringLiteral("Please attention the inport are conflict!"));
        ShowDlgItem(IDC_DYNFOCUS, cfg.nDynFocus != 0);
        if (CTolvexCfg* appCfg = gf_GetCfg(); appCfg && appCfg->m_bWorkAreaFromBoard) {
            appCfg->m_dWorkAreaWidth = cfg.dFieldSize;
            appCfg->m_dWorkAreaHeight = cfg.dFieldSize;
            appCfg->m_dWorkAreaLeft = -cfg.dFieldSize / 2.0;
            appCfg->m_dWorkAreaBottom = -cfg.dFieldSize / 2.0;
            RepaintView();
        }
        SetCheck(IDC_SHOWCONTOUR, cfg.nRedShowContour ? BST_CHECKED : BST_UNCHECKED);
        SetCheck(IDC_REDCONTINUE, cfg.nRedContinue ? BST_CHECKED : BST_UNCHECKED);
        if (cfg.nPointerIdle && !cfg.nRedContinue)
            SetRedPointer(1, 1);
        AfterParamAccepted();
    }
    EndBusy();
}

bool CMarkBar::OutputsConflict(const ZelCfg& c) const
{
    const auto on = [](int bit) { return ZelBitUsable(bit); };
    return (on(c.nRedOutBit)
            && (c.nRedOutBit == c.nBusyOutBit || c.nRedOutBit == c.nPowerOutBit
                || c.nRedOutBit == c.nFinishOutBit))
           || (on(c.nBusyOutBit) && (c.nBusyOutBit == c.nPowerOutBit || c.nBusyOutBit == c.nFinishOutBit));
}

void CMarkBar::OnPower()
{
    if (const CZelDev* dev = GetZelDev(); !dev || !ZelBitUsable(dev->m_cfg.nPowerOutBit))
        return;
    m_nPowerState = m_nPowerState ? 0 : 1;
    SetPowerOutput(m_nPowerState);
    UpdatePowerButton();
    UpdateLaserLamp();
}

void CMarkBar::OnResetCount()
{
    m_nPartCount = 0;
    ShowPartCount();
}

void CMarkBar::OnShowContour()
{
    if (CZelDev* dev = GetZelDev())
        dev->m_cfg.nRedShowContour = GetCheck(IDC_SHOWCONTOUR) == BST_CHECKED ? 1 : 0;
}

void CMarkBar::OnRedContinue()
{
    if (CZelDev* dev = GetZelDev())
        dev->m_cfg.nRedContinue = GetCheck(IDC_REDCONTINUE) == BST_CHECKED ? 1 : 0;
}

void CMarkBar::OnCamera()
{
    if (!GetCameraCalib())
        return;
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->m_bShowCamera = dc->m_bShowCamera ? 0 : 1;
        dc->Invalidate();
    }
}

void CMarkBar::ToggleCheck(int id)
{
    SetCheck(id, GetCheck(id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

// ---------------------------------------------------------------- polling

void CMarkBar::OnTimer(int id)
{
    if (id != POLL_TIMER || !GetZelDev())
        return;
    m_pPoller->Tick(*GetZelDev(), !m_bBusy && gf_GetMarkWnd() == this);
}

void CMarkBar::OnPowerOffInput()
{
    if (!ZelBitUsable(GetZelDev()->m_cfg.nPowerOutBit) || m_nPowerState != 1)
        return;
    m_nPowerState = 0;
    SetPowerOutput(0);
    UpdatePowerButton();
    UpdateLaserLamp();
}

bool CMarkBar::QueryClose()
{
    if (UpdateData(true))
        return true;
    SaveSettings();
    return false;
}

bool CMarkBar::SaveSettings() const
{
    CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
    custom.ReadFile();
    custom.SetValueI(MARK, QStringLiteral("TOTALNUM"), m_nTotal);
    custom.SetValueI(MARK, QStringLiteral("CONTMODE"), m_nContinuous);
    custom.SetValueI(MARK, QStringLiteral("SELECTMODE"), m_nSelectOnly);
    return custom.WriteFile();
}

void CMarkBar::OnDestroy()
{
    KillTimer(POLL_TIMER);
    UpdateData(true);
    if (!SaveSettings())
        m_unsavedAtExit << gf_GetWorkFile(QStringLiteral("Custom.ini"));
}
