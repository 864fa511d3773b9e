#include "properties/PosSizeFields.h"

#include "core/AppIcons.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/fill/EntFillGroup.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/CtrlHost.h"
#include "properties/DlgPosDatum.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <cmath>

namespace {
constexpr double MIN_SIZE = 0.001;
constexpr double FLAT = 1e-6;
const int DATUM_ICONS[9] = {221, 288, 289, 290, 291, 292, 293, 294, 295};
} // namespace

Pt2d GetDatumPoint(const Box2d& b, int datum)
{
    const Pt2d c = b.GetCenterPt();
    switch (datum) {
    case 0: return Pt2d(b.x1, b.y1);
    case 1: return Pt2d(c.x, b.y1);
    case 2: return Pt2d(b.x2, b.y1);
    case 3: return Pt2d(b.x2, c.y);
    case 4: return Pt2d(b.x2, b.y2);
    case 5: return Pt2d(c.x, b.y2);
    case 6: return Pt2d(b.x1, b.y2);
    case 7: return Pt2d(b.x1, c.y);
    default: return c;
    }
}

int GetDatumIcon(int datum)
{
    return DATUM_ICONS[datum >= 0 && datum < 8 ? datum : 8];
}

BoxTransform ComputeBoxTransform(const Box2d& b, int datum, double x, double y, double w, double h)
{
    BoxTransform t;
    const Pt2d d = GetDatumPoint(b, datum);
    t.sx = b.Width() > FLAT ? w / b.Width() : 1.0;
    t.sy = b.Height() > FLAT ? h / b.Height() : 1.0;
    t.m.Move(x - d.x, y - d.y);
    t.kind = TRANS_MOVE;
    if (std::fabs(t.sx - 1.0) > FLAT || std::fabs(t.sy - 1.0) > FLAT) {
        CMatrix2d s;
        s.Scale(x, y, t.sx, t.sy);
        t.m *= s;
        t.kind = TRANS_GENERAL;
    }
    return t;
}

void ClampSize(PosSizeValues& v)
{
    v.w = std::max(v.w, MIN_SIZE);
    v.h = std::max(v.h, MIN_SIZE);
}

bool TakesAnySize(int type)
{
    return type == ENT_CURVE || type == ENT_RECT || type == ENT_CIRCLE || type == ENT_ELLIPSE
        || type == ENT_POLYGON;
}

void ApplyToSeveralPicks(CFennix* dm, int datum, PosSizeValues v)
{
    ClampSize(v);
    Box2d old = dm->GetPickArrayBox();
    const BoxTransform t = ComputeBoxTransform(dm->GetPickBox(), datum, v.x, v.y, v.w, v.h);
    dm->TransformPickEnt(gf_Str("MODIFY", "Modify"), t.m, t.kind, 0);
    old += dm->GetPickArrayBox();
    ShowAfterApply(old);
}

CEntity* ApplyGeometryToEntity(CEntity* e, const BoxTransform& t)
{
    e->Pick(0);
    CEntity* c = e->GetTreeCopy();
    if (!c)
        return e;
    c->Transform(t.m, t.kind);
    c->UpdateBox(UPDATEBOX_SELF);
    if (!e->UD_Replace(c)) {
        delete c;
        return e;
    }
    c->Pick(0);
    return c;
}

void ApplyZToChildren(CEntity* e, double z)
{
    if (!e)
        return;
    e->m_dZ = z;
    for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
        ApplyZToChildren(c, z);
    // The fill is marked at its own curves' Z and is made again only when its outlines change.
    ApplyZToChildren(CEntFillGroup::GetFillOf(e), z);
}

void ShowAfterApply(const Box2d& oldBox)
{
    if (CDrawDC* dc = gf_GetDrawDC()) {
        dc->Show(2);
        dc->InvalidateRect(oldBox);
    }
    if (QWidget* list = gf_GetEntityListWnd())
        list->update();
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}

CApplyStep::CApplyStep(CFennix* dm, const QString& name) : m_pDM(dm)
{
    m_pDM->BeginUndo(name);
    m_pDM->BeginPick();
    m_pDM->ResetPickParam();
}

CApplyStep::~CApplyStep()
{
    m_pDM->UpdataBoundBox(0);
    m_pDM->UpdatePickBox();
    m_pDM->EndPick();
    m_pDM->EndUndo();
}

CPosSizeFields::CPosSizeFields(CCtrlHost* host, std::function<void()> onModified)
    : m_pHost(host), m_onModified(std::move(onModified))
{
    for (int id : {IDC_X, IDC_Y, IDC_Z})
        host->HandleControl(id, EN_CHANGE, [this] { m_onModified(); });
    host->HandleControl(IDC_W, EN_CHANGE, [this] { OnWidthChanged(); });
    host->HandleControl(IDC_H, EN_CHANGE, [this] { OnHeightChanged(); });
    host->HandleClick(IDC_LOCKRATIO, [this] { OnLockRatio(); });
}

void CPosSizeFields::SetRatioFrom(double w, double h)
{
    m_dRatio = h != 0.0 ? w / h : 1.0;
}

void CPosSizeFields::EnableFields(bool xywh, bool z)
{
    for (int id : {IDC_X, IDC_Y, IDC_W, IDC_H})
        m_pHost->EnableDlgItem(id, xywh);
    m_pHost->EnableDlgItem(IDC_Z, z);
}

void CPosSizeFields::UpdateLockIcon()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    gf_SetButtonIcon(m_pHost->GetDlgItem<QAbstractButton>(IDC_LOCKRATIO),
                     cfg && cfg->m_bKeepRatio ? ICON_LOCKED : ICON_UNLOCKED);
}

void CPosSizeFields::OnLockRatio()
{
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_bKeepRatio = !cfg->m_bKeepRatio;
    UpdateLockIcon();
}

void CPosSizeFields::WriteSize(double w, double h, const double* z)
{
    m_bGuard = false;
    if (z)
        WriteValue(IDC_Z, *z);
    WriteValue(IDC_W, w);
    WriteValue(IDC_H, h);
    m_bGuard = true;
}

void CPosSizeFields::UpdateDatumButton(const Box2d* box)
{
    gf_SetButtonIcon(m_pHost->GetDlgItem<QAbstractButton>(IDC_DATUM), GetDatumIcon(m_nDatum));
    if (!box || box->IsEmpty())
        return;
    const Pt2d p = GetDatumPoint(*box, m_nDatum);
    WriteValue(IDC_X, p.x);
    WriteValue(IDC_Y, p.y);
}

void CPosSizeFields::ClearValue(int id)
{
    m_bGuard = false;
    // A blank field left alone reads as 0.
    m_pHost->SetDlgItemExact(id, QString(), 0.0);
    m_bGuard = true;
}

void CPosSizeFields::WriteValue(int id, double value)
{
    m_pHost->SetDlgItemDouble(id, value, 3);
}

bool CPosSizeFields::ReadValue(int id, double& value) const
{
    bool ok = false;
    const double v = m_pHost->GetDlgItemDouble(id, &ok);
    if (ok)
        value = v;
    return ok;
}

bool CPosSizeFields::ReadValues(PosSizeValues& v, bool withZ)
{
    const std::pair<int, double*> fields[] = {
        {IDC_X, &v.x}, {IDC_Y, &v.y}, {IDC_Z, &v.z}, {IDC_W, &v.w}, {IDC_H, &v.h}};
    for (const auto& [id, value] : fields) {
        if ((id == IDC_Z && !withZ) || ReadValue(id, *value))
            continue;
        m_pHost->MessageBox(gf_Str("ENTERNUMBER", "Please enter a number."), QString(), MB_ICONEXCLAMATION);
        if (QWidget* w = m_pHost->GetDlgItem(id)) {
            w->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->selectAll();
        }
        return false;
    }
    return true;
}

void CPosSizeFields::OnWidthChanged()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_bKeepRatio && m_bGuard) {
        m_bGuard = false;
        double w = 0.0;
        // A ratio of 0 (a vertical line) has no height for a width: H stays.
        if (m_dRatio != 0.0 && ReadValue(IDC_W, w))
            WriteValue(IDC_H, w / m_dRatio);
        m_bGuard = true;
    }
    m_onModified();
}

void CPosSizeFields::OnHeightChanged()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_bKeepRatio && m_bGuard) {
        m_bGuard = false;
        double h = 0.0;
        if (ReadValue(IDC_H, h))
            WriteValue(IDC_W, h * m_dRatio);
        m_bGuard = true;
    }
    m_onModified();
}

bool CPosSizeFields::ChooseDatum(QWidget* parent)
{
    CDlgPosDatum dlg(parent);
    dlg.m_nDatum = m_nDatum;
    if (dlg.DoModal() != IDOK)
        return false;
    m_nDatum = dlg.m_nDatum;
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_nPosDatum = dlg.m_nDatum;
    return true;
}
