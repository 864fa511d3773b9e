#include "properties/PosSizeBar.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/ChildWnd.h"
#include "properties/PropPage.h"

#include <QHBoxLayout>
#include <QKeyEvent>

CPosSizeBar::CPosSizeBar() : CDialogBar(IDD), m_fields(this, [this] { OnPositionChanged(); })
{
    auto* row = new QHBoxLayout(this);
    row->addWidget(AddStatic(CPosSizeFields::IDC_POSCAPTION, QStringLiteral("Position")));
    const std::pair<const char*, int> edits[] = {
        {"X", CPosSizeFields::IDC_X}, {"Y", CPosSizeFields::IDC_Y}, {nullptr, CPosSizeFields::IDC_SIZECAPTION},
        {"X", CPosSizeFields::IDC_W}, {"Y", CPosSizeFields::IDC_H}};
    for (const auto& [label, id] : edits) {
        if (!label) {
            row->addWidget(AddStatic(id, QStringLiteral("Size")));
            continue;
        }
        row->addWidget(new QLabel(QString::fromLatin1(label), this));
        row->addWidget(AddEdit(id));
    }
    row->addWidget(AddButton(CPosSizeFields::IDC_LOCKRATIO, QString()));
    row->addWidget(AddButton(IDC_APPLY, QStringLiteral("Apply")));
    row->addWidget(AddStatic(1040, QStringLiteral("Z")));
    row->addWidget(AddEdit(CPosSizeFields::IDC_Z));
    row->addWidget(AddButton(CPosSizeFields::IDC_DATUM, QString()));
    HandleClick(IDC_APPLY, [this] { OnApply(); });
    HandleClick(CPosSizeFields::IDC_DATUM, [this] { OnPosDatum(); });
}

CPosSizeBar::~CPosSizeBar() = default;

bool CPosSizeBar::OnInitDialog()
{
    CDialogBar::OnInitDialog();
    // Set-up follows creation, as the posted initial update does.
    QMetaObject::invokeMethod(this, [this] { InitBar(); }, Qt::QueuedConnection);
    return true;
}

bool CPosSizeBar::InitBar()
{
    if (const CTolvexCfg* cfg = gf_GetCfg())
        m_fields.SetDatum(cfg->m_nPosDatum);
    SetTexts();
    UpdateFromPick();
    DisableIfLocked();
    return true;
}

void CPosSizeBar::SetTexts()
{
    SetDlgItemText(CPosSizeFields::IDC_POSCAPTION, gf_Str("POSITION", "Position"));
    SetDlgItemText(CPosSizeFields::IDC_SIZECAPTION, gf_Str("SIZE", "Size"));
    SetDlgItemText(IDC_APPLY, gf_Str("APPLY", "&Apply"));
}

void CPosSizeBar::OnEntityMessage(int msg, quintptr, quintptr)
{
    switch (msg) {
    case WM_ENT_UNITCHANGED:
        SetTexts();
        [[fallthrough]];
    case WM_ENT_PICKCHANGED:
        UpdateFromPick();
        [[fallthrough]];
    case WM_ENT_LOCKCHANGED:
    case WM_ENT_ADDED:
    case WM_ENT_REMOVED:
    case WM_ENT_REPLACED:
        DisableIfLocked();
        break;
    default:
        break;
    }
}

void CPosSizeBar::EnableApply(bool enable)
{
    EnableDlgItem(IDC_APPLY, enable);
    m_bApplyEnabled = enable;
}

void CPosSizeBar::OnPositionChanged()
{
    m_bGeoModified = true;
    EnableApply(true);
}

void CPosSizeBar::OnPageModified(int code)
{
    if (code == CPropPage::PAGE_CHANGED || code == CPropPage::PAGE_APPLY) {
        EnableApply(true);
        if (code == CPropPage::PAGE_APPLY)
            OnApply();
    } else if (code == CPropPage::PAGE_CLEAN) {
        EnableApply(false);
    }
}

void CPosSizeBar::DisableIfLocked()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_nWorkMode == 2)
        gf_EnableAllChildWnd(this, false);
}

void CPosSizeBar::UpdateFromPick()
{
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    for (int id : {int(CPosSizeFields::IDC_DATUM), int(CPosSizeFields::IDC_LOCKRATIO)})
        EnableDlgItem(id, true);
    const int count = dm->GetPickCount();
    Box2d box;
    if (count == 0) {
        m_fields.EnableFields(false, false);
        m_fields.SetRatioFrom(1.0, 1.0);
    } else if (count == 1) {
        const CEntity* e = dm->GetPickHead();
        box = e->GetBox();
        m_fields.EnableFields(true, true);
        const double z = e->m_dZ;
        m_fields.SetRatioFrom(box.Width(), box.Height());
        m_fields.WriteSize(box.Width(), box.Height(), &z);
    } else {
        box = dm->GetPickBox();
        m_fields.EnableFields(true, false);
        m_fields.SetRatioFrom(box.Width(), box.Height());
        m_fields.WriteSize(box.Width(), box.Height(), nullptr);
    }
    m_fields.UpdateLockIcon();
    const Box2d pickBox = dm->GetPickBox();
    m_fields.UpdateDatumButton(count > 0 ? &pickBox : nullptr);
    m_bGeoModified = false;
    EnableApply(false);
    // Moving needs the right to move picked entities, as the panel's fields do.
    if (!gf_HasRight(QUser::WORD_PICKMOVE))
        m_fields.EnableFields(false, false);
}

bool CPosSizeBar::PreTranslateMessage(int id, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool inField = id == CPosSizeFields::IDC_X || id == CPosSizeFields::IDC_Y || id == CPosSizeFields::IDC_Z
        || id == CPosSizeFields::IDC_W || id == CPosSizeFields::IDC_H;
    if (enter && inField) {
        OnApply();
        return true;
    }
    return CDialogBar::PreTranslateMessage(id, key);
}

void CPosSizeBar::OnApply()
{
    if (!m_bGeoModified) {
        EnableApply(false);
        return;
    }
    CFennix* dm = gf_GetFennix();
    if (!dm || dm->GetPickCount() == 0 || !gf_HasRight(QUser::WORD_PICKMOVE))
        return;
    PosSizeValues v;
    if (!m_fields.ReadValues(v, dm->GetPickCount() == 1))
        return;
    if (dm->GetPickCount() > 1) {
        ApplyToSeveralPicks(dm, m_fields.GetDatum(), v);
    } else {
        CEntity* e = dm->GetPickHead();
        if (!TakesAnySize(e->GetType()))
            ClampSize(v);
        Box2d old = dm->GetPickArrayBox();
        {
            CApplyStep step(dm, gf_Str("MODIFY", "Modify"));
            e = ApplyGeometryToEntity(e, ComputeBoxTransform(e->GetBox(), m_fields.GetDatum(), v.x, v.y, v.w, v.h));
            ApplyZToChildren(e, v.z);
            dm->PickEntity(e, 1);
        }
        old += e->GetArrayBox();
        ShowAfterApply(old);
    }
    m_bGeoModified = false;
    EnableApply(false);
}

void CPosSizeBar::OnPosDatum()
{
    if (!m_fields.ChooseDatum(this))
        return;
    const CFennix* dm = gf_GetFennix();
    const Box2d box = dm ? dm->GetPickBox() : Box2d();
    m_fields.UpdateDatumButton(dm && dm->GetPickCount() > 0 ? &box : nullptr);
    OnApply();
}
