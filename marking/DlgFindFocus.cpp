#include "marking/DlgFindFocus.h"

#include "marking/MarkOwner.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/ZelDev.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>
#include <system_error>

std::atomic<int> CDlgFindFocus::s_nWorkersRunning{0};
std::atomic<int> CDlgFindFocus::s_nWorkersPeak{0};
std::atomic<int> CDlgFindFocus::s_nMoving{0};
std::atomic<int> CDlgFindFocus::s_nWorkerStarts{0};
CDlgFindFocus::ThreadStarter CDlgFindFocus::s_threadStarter;

void CDlgFindFocus::SetThreadStarter(ThreadStarter starter)
{
    s_threadStarter = std::move(starter);
}

CDlgFindFocus::CDlgFindFocus(CMarkOwner* owner, QWidget* parent) : CDialog(IDD, parent), m_pOwner(owner)
{
    setWindowTitle(QStringLiteral("Focus"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(AddButton(IDC_ZUP, QStringLiteral("Z+")), 0, 0);
    grid->addWidget(AddButton(IDC_ZDOWN, QStringLiteral("Z-")), 1, 0);
    grid->addWidget(AddStatic(IDC_STEPLABEL, QStringLiteral("Step Dist")), 0, 1);
    grid->addWidget(AddEdit(IDC_STEP), 1, 1);
    grid->addWidget(AddButton(IDC_LASER, QStringLiteral("Laser On")), 0, 2, 2, 1);
    layout->addLayout(grid);
    layout->addLayout(AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel")));
    for (int id : {int(IDC_ZUP), int(IDC_ZDOWN), int(IDC_LASER)})
        if (QPushButton* b = GetDlgItem<QPushButton>(id))
            b->setAutoDefault(false);
    HandleClick(IDC_ZUP, [this] { OnZUp(); });
    HandleClick(IDC_ZDOWN, [this] { OnZDown(); });
    HandleClick(IDC_LASER, [this] { OnLaserOnOff(); });
}

CDlgFindFocus::~CDlgFindFocus()
{
    StopLaserThread();
}

bool CDlgFindFocus::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("FINDFOCUS"), QStringLiteral("Find focus")));
    SetDlgItemText(IDC_STEPLABEL, gf_Str(QStringLiteral("AXISSTEP"), QStringLiteral("Axis step")));
    SetDlgItemDouble(IDC_STEP, m_dStep, 3);
    SetDlgItemText(IDC_LASER, gf_Str(QStringLiteral("LASERON"), QStringLiteral("Laser On")));
    m_nLaserOn = 0;
    if (m_pZelDev && (m_nZAxis == 0 || m_nZAxis == 1)) {
        m_pZelDev->SetOwen(this);
        m_dStartPos = m_pZelDev->GetCoor(m_nZAxis);
    }
    return true;
}

void CDlgFindFocus::OnDestroy()
{
    StopLaserThread();
    // The board must not keep a window that is gone.
    if (m_pZelDev && m_pZelDev->GetOwen() == this)
        m_pZelDev->SetOwen(nullptr);
}

bool CDlgFindFocus::PreTranslateMessage(int id, QKeyEvent* key)
{
    if (key && key->type() == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Up) {
            OnZUp();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            OnZDown();
            return true;
        }
    }
    return CDialog::PreTranslateMessage(id, key);
}

void CDlgFindFocus::OnZUp()
{
    m_dStep = GetDlgItemNumber(IDC_STEP);
    MoveZ(-m_dStep);
}

void CDlgFindFocus::OnZDown()
{
    m_dStep = GetDlgItemNumber(IDC_STEP);
    MoveZ(m_dStep);
}

void CDlgFindFocus::MoveZ(double distance)
{
    // A key repeat that arrives while the axis moves (the move lets messages through) is dropped.
    if (s_nMoving.exchange(1))
        return;
    if (m_pZelDev && (m_nZAxis == 0 || m_nZAxis == 1)) {
        if (m_nLaserOn)
            StopLaserThread();
        // The stop that ended the worker must not refuse the move.
        m_pZelDev->m_nStopRequest = 0;
        m_pZelDev->UpdateCurAxisCoor(m_nZAxis);
        m_pZelDev->AxisMoveTo(m_nZAxis, m_pZelDev->GetCoor(m_nZAxis) + distance, 0, 1);
        if (m_pOwner)
            m_pOwner->ShowZ();
        const QString caption = gf_Str(QStringLiteral("FINDFOCUS"), QStringLiteral("Find focus"));
        SetWindowText(caption + QString::asprintf("(%.3f)", m_dStartPos - m_pZelDev->GetCoor(m_nZAxis)));
    }
    if (m_nLaserOn)
        StartLaserThread();
    s_nMoving = 0;
}

void CDlgFindFocus::OnLaserOnOff()
{
    m_nLaserOn = m_nLaserOn ? 0 : 1;
    StopLaserThread();
    if (m_nLaserOn) {
        SetDlgItemText(IDC_LASER, gf_Str(QStringLiteral("LASEROFF"), QStringLiteral("Laser Off")));
        StartLaserThread();
    } else {
        SetDlgItemText(IDC_LASER, gf_Str(QStringLiteral("LASERON"), QStringLiteral("Laser On")));
    }
}

void CDlgFindFocus::StartLaserThread()
{
    StopLaserThread();
    if (!m_pZelDev)
        return;
    // The worker gets its own copy of pen 0: the document stays the user-interface thread's.
    MarkParam param = MarkParam::InCfgUnit();
    if (CFennix* dm = gf_GetFennix())
        if (CPenBox* box = dm->GetPenBox())
            if (const CMarkPen* pen = box->GetPen(0))
                param = pen->GetParam();
    // Cleared and flagged before the thread exists, so a stop right after this start waits for
    // the worker and cannot be undone by it.
    m_pZelDev->m_nStopRequest = 0;
    const int running = ++s_nWorkersRunning;
    CZelDev* dev = m_pZelDev;
    std::function<void()> job = [dev, param] { LaserCircleThreadProc(dev, param); };
    try {
        m_worker = s_threadStarter ? s_threadStarter(std::move(job)) : std::thread(std::move(job));
    } catch (const std::system_error&) {
        // No worker runs: the count goes back, the operator is told and the dialog goes on.
        --s_nWorkersRunning;
        AfxMessageBox(QStringLiteral("CreateMarkThread Failed!"));
        return;
    }
    for (int peak = s_nWorkersPeak.load(); running > peak && !s_nWorkersPeak.compare_exchange_weak(peak, running);) {
    }
    ++s_nWorkerStarts;
}

void CDlgFindFocus::StopLaserThread()
{
    if (m_pZelDev)
        m_pZelDev->m_nStopRequest = 1;
    if (!m_worker.joinable())
        return;
    m_worker.join();
    // The list calls refused after the stop leave what was queued before it on the board, and a
    // list opened on a board that still holds commands follows them: the next job would start
    // with the rest of the circle.
    if (m_pZelDev)
        m_pZelDev->StopExecute();
}

void CDlgFindFocus::LaserCircleThreadProc(CZelDev* dev, MarkParam param)
{
    constexpr double radPerDeg = std::numbers::pi / 180.0;
    dev->StartList(ZEL_LIST_MARK);
    if (dev->listSetMarkParam(param) == 0 && dev->listJumpTo(CIRCLE_RADIUS, 0.0, 0) == 0) {
        for (bool go = true; go;)
            for (int i = 0; i < 360 && go; ++i)
                go = dev->listMarkTo(CIRCLE_RADIUS * std::cos(i * radPerDeg),
                                     CIRCLE_RADIUS * std::sin(i * radPerDeg), 0)
                     == 0;
    }
    --s_nWorkersRunning;
}
