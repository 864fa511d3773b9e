#include "properties/DlgPropFlyDist.h"

#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

CDlgPropFlyDist::CDlgPropFlyDist() : CPropPage(IDD, {ENT_FLYMOVEDIST}, PAGEKEY_ENTER)
{
    auto* box = new QVBoxLayout(this);
    auto* row = new QGridLayout;
    row->addWidget(AddStatic(IDC_CAP_DIST, QString()), 0, 0, 1, 2);
    row->addWidget(AddEdit(IDC_DIST), 1, 0);
    row->addWidget(AddStatic(IDC_UNIT, QString()), 1, 1);
    box->addLayout(row);
    box->addStretch(1);

    HandleControl(IDC_DIST, EN_CHANGE, [this] {
        if (!m_bLoading)
            NotifyModified(PAGE_CHANGED);
    });
}

bool CDlgPropFlyDist::OnInitDialog()
{
    m_bLoading = true;
    CPropPage::OnInitDialog();
    m_bLoading = false;
    SetTexts();
    return true;
}

void CDlgPropFlyDist::SetTexts()
{
    SetDlgItemText(IDC_CAP_DIST, gf_Str("ENCODERDIST", "Encoder distance"));
    SetDlgItemText(IDC_UNIT, gf_GetUnitStr());
}

void CDlgPropFlyDist::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate)
        DDX_Length(pDX, IDC_DIST, m_dDist);
    else
        SetDlgItemDouble(IDC_DIST, m_dDist, 3);
}

void CDlgPropFlyDist::LoadFromEntity(CEntity* ent)
{
    m_dDist = static_cast<CEntFlyMoveDist*>(ent)->m_dDist;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
}

CEntity* CDlgPropFlyDist::ApplyToEntity(CEntity* ent)
{
    if (!ent || !HandlesType(ent->GetType()))
        return ent;
    if (!UpdateData(true))
        return ent;
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    auto* dist = static_cast<CEntFlyMoveDist*>(copy.get());
    dist->m_dDist = m_dDist;
    dist->UpdateName();
    if (!ent->UD_Replace(copy.get()))
        return ent;
    return copy.release();
}
