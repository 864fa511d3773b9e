#include "plugins/halotype/RingDlgUi.h"

#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingLight.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingScan.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QThread>

namespace {

// Drops key presses while the ring pumps events itself, remembering that one came.
class CKeyCatcher : public QObject
{
public:
    explicit CKeyCatcher(bool& caught) : m_caught(caught) { qApp->installEventFilter(this); }
    ~CKeyCatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            m_caught = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool& m_caught;
};

// Waits for the marking lock another program holds; Cancel gives up.
class CDlgRingMarkWait : public CDialog
{
public:
    enum { IDC_TEXT = 1001, POLL_TIMER = 1, POLL_MS = 50 };

    CDlgRingMarkWait(CMarkMutex* mutex, QWidget* parent) : CDialog(0, parent), m_pMutex(mutex)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddStatic(IDC_TEXT, QString()));
        layout->addWidget(AddButton(IDCANCEL, gf_RingStr("CANCEL", "Cancel")), 0, Qt::AlignRight);
    }

    void OnTimer(int id) override
    {
        if (id == POLL_TIMER && m_pMutex && m_pMutex->TryLock()) {
            KillTimer(POLL_TIMER);
            EndDialog(IDOK);
        }
    }

protected:
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText(gf_RingStr("PROMPT", "Prompt"));
        SetDlgItemText(IDC_TEXT, gf_RingStr("WAITMARKMUTEX", "Another program is marking. Waiting for it to finish..."));
        SetTimer(POLL_TIMER, POLL_MS);
        return true;
    }

private:
    CMarkMutex* m_pMutex;
};

} // namespace

void CRingDlgUi::SetText(int id, const QString& text)
{
    if (m_pDlg)
        m_pDlg->SetDlgItemText(id, text);
}

int CRingDlgUi::GetCheck(int id)
{
    return m_pDlg ? m_pDlg->GetCheck(id) : 0;
}

int CRingDlgUi::GetCurSel(int id)
{
    return m_pDlg ? m_pDlg->GetCurSel(id) : -1;
}

int CRingDlgUi::GetCount(int id)
{
    return m_pDlg ? m_pDlg->GetCount(id) : 0;
}

void CRingDlgUi::SetCurSel(int id, int index)
{
    if (m_pDlg)
        m_pDlg->SetCurSel(id, index);
}

int CRingDlgUi::Box(const QString& text, const QString& caption, unsigned type)
{
    return m_pDlg ? m_pDlg->MessageBox(text, caption, type) : AfxMessageBox(text, type);
}

int CRingDlgUi::Input(QString& value, const QString& caption, const QString& label, const QString& note)
{
    QWidget* previous = gf_GetActiveWnd();
    gf_SetActiveWnd(m_pDlg);
    const int r = gf_DlgInputOne(value, caption, label, note);
    gf_SetActiveWnd(previous);
    return r;
}

void CRingDlgUi::ApplyBoardSetup()
{
    if (m_applyBoardSetup) {
        m_applyBoardSetup();
        return;
    }
    if (m_pRing && m_pRing->m_pDev) {
        m_pRing->m_pDev->InitZel(0, 0);
        m_pRing->m_axes.DeriveRoles();
        const int a = m_pRing->m_axes.m_nRotaryAxis;
        if (m_pDlg && m_pRing->m_axes.IsValidAxis(a)) {
            const int inside = m_pRing->m_pDev->m_cfg.axis[a].nDir ? 1 : 0;
            m_pDlg->SetCheck(IDC_RING_INSIDE, m_pRing->m_axes.m_nRotationDirection ? !inside : inside);
        }
    }
}

void CRingDlgUi::SaveBoardCfg()
{
    if (!m_pRing || !m_pRing->m_pDev)
        return;
    CZelDev* dev = m_pRing->m_pDev;
    const QString path = gf_GetZelCfgFileName(dev->GetCardSN());
    if (!gf_SaveZelCfg(dev->m_cfg, path))
        Box(gf_RingStr("ERR_SAVEFILE", "Cannot write %1").arg(path), QString(), MB_OK | MB_ICONHAND);
}

void CRingDlgUi::SaveRingParam()
{
    if (m_saveRingParam)
        m_saveRingParam();
}

void CRingDlgUi::UpdateData(bool save)
{
    if (!m_pDlg || !m_pRing)
        return;
    if (save) {
        bool ok = false;
        const int total = m_pDlg->GetDlgItemInt(IDC_RING_TOTAL, &ok);
        if (ok)
            m_pRing->m_nTotalPart = total;
        const int part = m_pDlg->GetDlgItemInt(IDC_RING_PART, &ok);
        if (ok)
            m_pRing->m_nPart = part;
        m_pRing->m_bSelectedOnly = m_pDlg->GetCheck(IDC_RING_SELECTED) ? 1 : 0;
    } else {
        m_pDlg->SetDlgItemInt(IDC_RING_TOTAL, m_pRing->m_nTotalPart);
        m_pDlg->SetDlgItemInt(IDC_RING_PART, m_pRing->m_nPart);
        m_pDlg->SetCheck(IDC_RING_SELECTED, m_pRing->m_bSelectedOnly ? 1 : 0);
    }
}

void CRingDlgUi::Sleep(int ms)
{
    CKeyCatcher catcher(m_bKeyPending);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 left = ms - t.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(left < 10 ? left : 10));
    }
}

bool CRingDlgUi::PumpMessages()
{
    {
        CKeyCatcher catcher(m_bKeyPending);
        QCoreApplication::processEvents();
    }
    const bool key = m_bKeyPending;
    m_bKeyPending = false;
    return key;
}

bool CRingDlgUi::WaitMarkMutex(CMarkMutex* mutex)
{
    CDlgRingMarkWait wait(mutex, m_pDlg);
    return wait.DoModal() == IDOK;
}

void CRingDlgUi::RunLetterLightDialog()
{
    if (m_runLetterLight) {
        m_runLetterLight();
    } else if (m_pRing && !m_pRing->m_listLetters.empty()) {
        // Without the letter light dialog: the first letter until the board stops (Escape).
        m_pRing->MarkLetter(m_pRing->m_listLetters.front().get(), 1);
    }
    if (m_pRing && m_pRing->m_pDev)
        m_pRing->m_pDev->SetOwen(m_pDlg);
}

void CRingDlgUi::AddRingControls(QBoxLayout* layout)
{
    if (!m_pDlg || !m_pRing || !layout)
        return;
    CDialog& d = *m_pDlg;
    CRingMark& ring = *m_pRing;
    auto* grid = new QGridLayout;
    int row = 0;
    auto button = [&](int id, const char* key, const char* english, std::function<void()> f, int col) {
        if (d.GetDlgItem(id))
            return;
        grid->addWidget(d.AddButton(id, gf_RingStr(key, english)), row, col);
        d.HandleClick(id, std::move(f));
    };
    auto value = [&](int id, const char* key, const char* english, int col, const char* initial) {
        if (d.GetDlgItem(id))
            return;
        grid->addWidget(new QLabel(gf_RingStr(key, english), &d), row, col);
        grid->addWidget(d.AddStatic(id, QString::fromLatin1(initial)), row, col + 1);
    };
    button(IDC_RING_MARK, "MARK_F2", "Mark(F2)", [&ring] { ring.OnMark(); }, 0);
    button(IDC_RING_LIGHT, "LIGHT_F1", "Light(F1)", [&ring] { ring.m_pLight->OnLight(); }, 1);
    button(IDC_RING_REFRESH, "REFRESH", "Refresh", [&ring] { ring.OnRefresh(); }, 2);
    button(IDC_RING_SCAN, "SCANIMAGE", "Scan image", [&ring] { ring.m_pScan->OnScanImage(); }, 3);
    ++row;
    button(IDC_RING_LEFT, "LEFT", "Left", [&ring] { ring.m_pKeys->OnJog(CRingKeys::JOG_LEFT); }, 0);
    button(IDC_RING_RIGHT, "RIGHT", "Right", [&ring] { ring.m_pKeys->OnJog(CRingKeys::JOG_RIGHT); }, 1);
    button(IDC_RING_ZUP, "ZUP", "Z Up", [&ring] { ring.m_pKeys->OnJog(CRingKeys::JOG_ZUP); }, 2);
    button(IDC_RING_ZDOWN, "ZDOWN", "Z Down", [&ring] { ring.m_pKeys->OnJog(CRingKeys::JOG_ZDOWN); }, 3);
    ++row;
    button(IDC_RING_DIAMETER_BTN, "RINGDIAMETER", "Ring Diameter", [&ring] { ring.m_pKeys->OnEdit(CRingKeys::EDIT_DIAMETER); }, 0);
    button(IDC_RING_HEIGHT_BTN, "RINGHEIGHT", "Ring Height", [&ring] { ring.m_pKeys->OnEdit(CRingKeys::EDIT_HEIGHT); }, 1);
    button(IDC_RING_L_BTN, "RINGL", "L", [&ring] { ring.m_pKeys->OnEdit(CRingKeys::EDIT_L); }, 2);
    button(IDC_RING_ANGLE_BTN, "RINGANGLE", "Angle", [&ring] { ring.m_pKeys->OnEdit(CRingKeys::EDIT_ANGLE); }, 3);
    ++row;
    button(IDC_RING_XHOME, "XORIGIN", "X Origin", [&ring] { ring.m_pKeys->OnRotaryHome(); }, 0);
    button(IDC_RING_ZHOME, "ZORIGIN", "Z Origin", [&ring] { ring.m_pKeys->OnZHome(); }, 1);
    if (!d.GetDlgItem(IDC_RING_STEP)) {
        grid->addWidget(new QLabel(ring.m_axes.m_bMoveUseAngle ? gf_RingStr("MOVEANGLE", "Move Angle")
                                                                : gf_RingStr("AXISSTEP", "Axis step"),
                                   &d),
                        row, 2);
        grid->addWidget(d.AddCombo(IDC_RING_STEP), row, 3);
        for (int i = 0; i < RING_STEP_COUNT; ++i)
            d.AddString(IDC_RING_STEP, QString::asprintf("%.2f", ring.m_axes.m_bMoveUseAngle ? gf_RingStepDeg(i)
                                                                                             : gf_RingStepMm(i)));
        d.SetCurSel(IDC_RING_STEP, ring.m_axes.m_bMoveUseAngle ? 4 : 6);
    }
    ++row;
    if (!d.GetDlgItem(IDC_RING_SELECTED)) {
        grid->addWidget(d.AddCheck(IDC_RING_SELECTED, gf_RingStr("MARKSELECT", "Mark Selected")), row, 0);
        d.HandleClick(IDC_RING_SELECTED, [&ring] { ring.OnMarkSelected(); });
    }
    if (!d.GetDlgItem(IDC_RING_INSIDE)) {
        grid->addWidget(d.AddCheck(IDC_RING_INSIDE, gf_RingStr("RINGINSIDE", "Ring Inside")), row, 1);
        d.HandleClick(IDC_RING_INSIDE, [this, &ring] { ring.m_pKeys->OnRingInside(GetCheck(IDC_RING_INSIDE)); });
    }
    ++row;
    if (!d.GetDlgItem(IDC_RING_TOTAL)) {
        grid->addWidget(new QLabel(gf_RingStr("TOTALNUM", "Total num"), &d), row, 0);
        grid->addWidget(d.AddEdit(IDC_RING_TOTAL), row, 1);
    }
    if (!d.GetDlgItem(IDC_RING_PART)) {
        grid->addWidget(new QLabel(gf_RingStr("PART", "Part"), &d), row, 2);
        QLineEdit* part = d.AddEdit(IDC_RING_PART);
        part->setReadOnly(true);
        grid->addWidget(part, row, 3);
    }
    ++row;
    value(IDC_RING_PARTTIME, "CURTIME", "Time part", 0, "00:00:00");
    value(IDC_RING_TOTALTIME, "TOTALTIME", "Time Total", 2, "00:00:00");
    ++row;
    value(IDC_RING_XPOS, "AXISX", "X", 0, "0");
    value(IDC_RING_ZPOS, "AXISZ", "Z", 2, "0");
    ++row;
    if (!d.GetDlgItem(IDC_RING_STATUS)) {
        QLabel* status = d.AddStatic(IDC_RING_STATUS, QString());
        status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        grid->addWidget(status, row, 0, 1, 4);
    }
    layout->addLayout(grid);
}

void CRingDlgUi::OnInitRing()
{
    if (!m_pRing)
        return;
    m_pRing->m_axes.ReadCustomIni();
    if (m_pRing->m_pDev && m_pDlg) {
        m_pRing->m_pDev->SetOwen(m_pDlg);
        m_pRing->m_pDev->m_pStatusCtrl = m_pDlg->GetDlgItem(IDC_RING_STATUS);
    }
    ApplyBoardSetup();
    m_pRing->BuildLetterList(0);
    UpdateData(false);
    if (m_pRing->m_pDev) {
        m_pRing->m_pDev->UpdateCurAxisCoor(0);
        m_pRing->m_pDev->UpdateCurAxisCoor(1);
    }
    m_pRing->m_axes.ShowAxisPositions();
    m_pRing->ShowTotalTime();
    if (m_pDlg)
        m_pDlg->ShowDlgItem(IDC_RING_SCAN, CRingScan::EnableFromIni());
}
