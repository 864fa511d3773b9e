#include "plugins/halotype/RingDlgUi.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/Dialog.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/zel1/ZelDev.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingMark.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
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

int CRingDlgUi::InputNumber(double& value, const QString& text, const QString& caption, const QString& label,
                            const QString& note)
{
    QWidget* previous = gf_GetActiveWnd();
    gf_SetActiveWnd(m_pDlg);
    QString typed = text;
    const int r = gf_DlgInputNumber(value, typed, caption, label, note);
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
    }
}

void CRingDlgUi::SaveBoardCfg()
{
    if (!m_pRing || !m_pRing->m_pDev)
        return;
    CZelDev* dev = m_pRing->m_pDev;
    const QString path = CRingBoard::GetZelCfgPath(dev);
    if (!gf_SaveZelCfg(dev->m_cfg, path))
        Box(gf_RingStr("ZELCFG_WRITEFAIL", "Cannot write the board parameters to %1").arg(path), QString(),
            MB_OK | MB_ICONHAND);
}

void CRingDlgUi::SaveRingParam()
{
    if (m_saveRingParam)
        m_saveRingParam();
}

void CRingDlgUi::UpdateData(bool save)
{
    // The dialog's data exchange binds the part counters and "Mark Selected" to the ring.
    if (m_pDlg)
        m_pDlg->UpdateData(save);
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
