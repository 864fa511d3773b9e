#include "marking/DlgMarkWait.h"

#include "platform/fennix/config/Language.h"
#include "platform/zel1/MarkMutex.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgMarkWait::CDlgMarkWait(CMarkMutex* mutex, QWidget* parent) : CDialog(0, parent), m_pMutex(mutex)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddStatic(IDC_TEXT, QString()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton(IDCANCEL, QStringLiteral("Cancel")));
    layout->addLayout(buttons);
}

bool CDlgMarkWait::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("PROMPT"), QStringLiteral("Prompt")));
    SetDlgItemText(IDC_TEXT,
                   gf_Str(QStringLiteral("WAITMARKMUTEX"),
                          QStringLiteral("Another program is marking. Waiting for it to finish...")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("CANCEL"), QStringLiteral("Cancel")));
    SetTimer(POLL_TIMER, POLL_MS);
    return true;
}

void CDlgMarkWait::OnTimer(int id)
{
    if (id == POLL_TIMER && m_pMutex && m_pMutex->TryLock()) {
        KillTimer(POLL_TIMER);
        EndDialog(IDOK);
    }
}
