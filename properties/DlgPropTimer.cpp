#include "properties/DlgPropTimer.h"

#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

CDlgPropTimer::CDlgPropTimer() : CPropPage(IDD, {ENT_TIMER}, PAGEKEY_ENTER | PAGEKEY_ALTA)
{
    auto* box = new QVBoxLayout(this);
    auto* row = new QGridLayout;
    row->addWidget(AddStatic(IDC_CAP_WAITTIME, QString()), 0, 0, 1, 2);
    row->addWidget(AddEdit(IDC_WAITTIME), 1, 0);
    row->addWidget(AddStatic(0, QStringLiteral("ms")), 1, 1);
    box->addLayout(row);
    box->addStretch(1);

    HandleControl(IDC_WAITTIME, EN_CHANGE, [this] {
        if (!m_bLoading)
            NotifyModified(PAGE_CHANGED);
    });
}

bool CDlgPropTimer::OnInitDialog()
{
    m_bLoading = true;
    CPropPage::OnInitDialog();
    m_bLoading = false;
    SetTexts();
    return true;
}

void CDlgPropTimer::SetTexts()
{
    SetDlgItemText(IDC_CAP_WAITTIME, gf_Str("WAITTIME", "Wait Time:"));
}

void CDlgPropTimer::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_WAITTIME, m_dWaitTime);
    // A negative wait has no meaning for the run.
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && m_dWaitTime < 0)
        pDX->Fail(IDC_WAITTIME, gf_Str("NOTNEGATIVE", "Please enter a number not below 0."));
}

void CDlgPropTimer::LoadFromEntity(CEntity* ent)
{
    m_dWaitTime = static_cast<CEntTimer*>(ent)->GetWaitTime();
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
}

CEntity* CDlgPropTimer::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    const double shown = m_dWaitTime;
    if (!UpdateData(true)) {
        m_dWaitTime = shown;
        return ent;
    }
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    if (!static_cast<CEntTimer*>(copy.get())->SetWaitTime(m_dWaitTime) || !ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}
