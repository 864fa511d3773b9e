#include "marking/DlgMarkRun.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/ZelDev.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QThread>
#include <QVBoxLayout>

CDlgMarkRun::CDlgMarkRun(CMarkOwner* owner, QWidget* parent)
    : CDialog(IDD, parent), m_run(this, owner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton(IDCANCEL, QStringLiteral("Stop")));
    buttons->addWidget(AddButton(IDC_MARK, QStringLiteral("Mark")));
    buttons->addStretch();
    QPushButton* reset = AddButton(IDC_RESET, QStringLiteral("Reset"));
    buttons->addWidget(reset);
    layout->addLayout(buttons);
    layout->addWidget(AddProgress(IDC_PROGRESS, 0, 100));
    QLabel* status = AddStatic(IDC_STATUS, QString());
    status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->setAlignment(Qt::AlignCenter);
    status->setMinimumWidth(280);
    layout->addWidget(status);
    ShowDlgItem(IDC_MARK, false);
    ShowDlgItem(IDC_RESET, false);
    for (int id : {int(IDCANCEL), int(IDC_MARK)})
        if (QPushButton* b = GetDlgItem<QPushButton>(id)) {
            b->setAutoDefault(false);
            b->setMinimumSize(90, 44);
        }
    HandleClick(IDC_MARK, [this] { m_run.RequestMark(); });
}

bool CDlgMarkRun::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("MARK"), QStringLiteral("Mark")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("STOP"), QStringLiteral("Stop")));
    SetDlgItemText(IDC_MARK, gf_Str(QStringLiteral("Mark"), QStringLiteral("Mark")));
    CZelDev* dev = m_run.m_pZelDev;
    // A run of no known mode would never end: the window closes at once.
    if (!dev || (m_run.m_nMode != CMarkRun::MODE_LIGHT && m_run.m_nMode != CMarkRun::MODE_MARK)) {
        EndDialog(IDCANCEL);
        return true;
    }
    if (dev->m_cfg.nRedContinue) {
        ShowDlgItem(IDC_MARK, true);
        ShowDlgItem(IDCANCEL, false);
    }
    dev->SetOwen(this);
    dev->m_pStatusCtrl = GetDlgItem(IDC_STATUS);
    dev->SetProgressHook([this](int percent) { SetDlgItemInt(IDC_PROGRESS, percent); });
    m_run.Begin();
    SetTimer(RUN_TIMER, 100);
    return true;
}

void CDlgMarkRun::OnTimer(int id)
{
    if (id != RUN_TIMER)
        return;
    KillTimer(RUN_TIMER);
    m_run.Run();
    EndDialog(IDCANCEL);
}

void CDlgMarkRun::OnOK()
{
    // Enter does nothing during a run.
}

void CDlgMarkRun::OnCancel()
{
    m_run.RequestStop();
}

void CDlgMarkRun::OnDestroy()
{
    if (CZelDev* dev = m_run.m_pZelDev) {
        dev->m_pStatusCtrl = nullptr;
        dev->SetProgressHook(nullptr);
        // The board must not keep a window that is gone.
        if (dev->GetOwen() == this)
            dev->SetOwen(nullptr);
    }
}

bool CDlgMarkRun::PreTranslateMessage(int id, QKeyEvent* key)
{
    if (key && key->type() == QEvent::KeyPress) {
        // Enter would press the focused Stop button: only Stop, Escape and the close box stop.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        int vk = 0;
        switch (key->key()) {
        case Qt::Key_Left: vk = CMarkRun::KEY_LEFT; break;
        case Qt::Key_Right: vk = CMarkRun::KEY_RIGHT; break;
        case Qt::Key_Up: vk = CMarkRun::KEY_UP; break;
        case Qt::Key_Down: vk = CMarkRun::KEY_DOWN; break;
        case Qt::Key_PageUp: vk = CMarkRun::KEY_PRIOR; break;
        case Qt::Key_PageDown: vk = CMarkRun::KEY_NEXT; break;
        default: break;
        }
        if (vk && m_run.OnPreviewKey(vk))
            return true;
    }
    return CDialog::PreTranslateMessage(id, key);
}

void CDlgMarkRun::SetStatusText(const QString& text)
{
    SetDlgItemText(IDC_STATUS, text);
    if (QWidget* w = GetDlgItem(IDC_STATUS))
        w->repaint();
}

int CDlgMarkRun::ShowMessage(const QString& text, const QString& caption, unsigned type)
{
    return MessageBox(text, caption, type);
}

void CDlgMarkRun::Sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void CDlgMarkRun::InvalidateView()
{
    // The view shows a cached picture: the texts the run changed are drawn anew.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    if (QWidget* view = gf_GetActiveWnd())
        view->update();
}
