#include "plugins/halotype/DlgLetterLight.h"

#include "platform/zel1/ZelDev.h"

#include <QGridLayout>
#include <QKeyEvent>

CDlgLetterLight::CDlgLetterLight(QWidget* parent)
    : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Light"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(0, QStringLiteral("Current Letter Index")), 0, 0);
    QLineEdit* index = AddEdit(IDC_INDEX);
    index->setEnabled(false);
    grid->addWidget(index, 0, 1, 1, 2);
    grid->addWidget(AddButton(IDC_PREV, QStringLiteral("Prev")), 1, 0);
    grid->addWidget(AddButton(IDC_NEXT, QStringLiteral("Next")), 1, 1);
    grid->addWidget(AddButton(IDCANCEL, QStringLiteral("Cancel")), 1, 2);
    HandleClick(IDC_PREV, [this] { OnPrev(); });
    HandleClick(IDC_NEXT, [this] { OnNext(); });
}

bool CDlgLetterLight::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bStop = 0;
    ShowIndex();
    if (CZelDev* dev = m_pHost ? m_pHost->GetLightDev() : nullptr) {
        dev->SetOwen(this);
        dev->m_nStopRequest = 0;
    }
    SetTimer(TIMER_LIGHT, 100);
    return true;
}

void CDlgLetterLight::OnTimer(int id)
{
    if (id != TIMER_LIGHT)
        return;
    KillTimer(TIMER_LIGHT);
    LightCurrentLetter();
}

void CDlgLetterLight::LightCurrentLetter()
{
    KillTimer(TIMER_LIGHT);
    CZelDev* dev = m_pHost ? m_pHost->GetLightDev() : nullptr;
    const int count = m_pHost ? m_pHost->GetLetterCount() : 0;
    while (!m_bStop && m_nCurLetter >= 0 && m_nCurLetter < count) {
        const int lit = m_nCurLetter;
        if (dev)
            dev->m_nStopRequest = 0;
        m_bLighting = true;
        m_pHost->LightLetter(lit);
        m_bLighting = false;
        // Only a Prev or Next that reached another letter goes on; with a single letter they
        // end the light, and a light that ended by itself (a lost board) closes too.
        if (m_nCurLetter == lit)
            break;
    }
    if (dev)
        dev->m_nStopRequest = 0;
    EndDialog(IDCANCEL);
}

void CDlgLetterLight::OnPrev()
{
    const int count = m_pHost ? m_pHost->GetLetterCount() : 0;
    m_nCurLetter = (m_nCurLetter >= 1 ? m_nCurLetter : count) - 1;
    ShowIndex();
    StopLight();
}

void CDlgLetterLight::OnNext()
{
    const int count = m_pHost ? m_pHost->GetLetterCount() : 0;
    m_nCurLetter = m_nCurLetter + 1 < count ? m_nCurLetter + 1 : 0;
    ShowIndex();
    StopLight();
}

void CDlgLetterLight::OnOK()
{
}

void CDlgLetterLight::OnCancel()
{
    m_bStop = 1;
    StopLight();
    // Without a light running nobody else would close the dialog.
    if (!m_bLighting)
        EndDialog(IDCANCEL);
}

bool CDlgLetterLight::PreTranslateMessage(int id, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Left) {
        OnPrev();
        return true;
    }
    if (key->key() == Qt::Key_Right) {
        OnNext();
        return true;
    }
    return CDialog::PreTranslateMessage(id, key);
}

void CDlgLetterLight::ShowIndex()
{
    SetDlgItemText(IDC_INDEX, QString::asprintf("%d", m_nCurLetter));
}

void CDlgLetterLight::StopLight()
{
    if (CZelDev* dev = m_pHost ? m_pHost->GetLightDev() : nullptr)
        dev->m_nStopRequest = 1;
}
