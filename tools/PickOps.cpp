#include "tools/PickOps.h"

#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntBitmap.h"
#include <QImage>
#include "platform/fennix/model/EntGroup.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "tools/DlgPickByPen.h"
#include "platform/fennix/model/FennixBracket.h"
#include "core/PickDragEngine.h"
#include "platform/fennix/model/UndoScope.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>

namespace {

constexpr int WORKMODE_NOEDIT = 2;

bool IsNoEditMode()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    return cfg && cfg->m_nWorkMode == WORKMODE_NOEDIT;
}

// Moves a pasted entity; false when the entity refuses the move or would leave the coordinate
// range (an entity without geometry has no box to leave it).
bool MoveByPasteOffset(CEntity* e, const CMatrix2d& m)
{
    if (!e->Transform(m, TRANS_MOVE))
        return false;
    e->UpdateBox(UPDATEBOX_SELF);
    return e->GetBox().IsEmpty() || CEntity::IsBoxInRange(e->GetBox());
}

std::vector<CEntity*> TopLevel(const CFennix* dm)
{
    std::vector<CEntity*> out;
    for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
        out.push_back(e);
    return out;
}

// Picks exactly the visible, unlocked top-level entities the rule wants, in one pick bracket;
// hidden and locked ones keep their state.
template <class Want>
void RepickVisible(CFennix* dm, Want want)
{
    CPickScope picks(dm);
    for (CEntity* e : TopLevel(dm)) {
        if (e->IsHide() || e->IsLock())
            continue;
        const bool picked = want(e);
        if (picked != e->IsPicked())
            dm->PickEntity(e, picked ? 1 : 0);
    }
}

bool ClipboardHasPrivate(const QMimeData* data)
{
    const QString mime = CPickOps::GetClipboardMimeType();
    return data && !mime.isEmpty() && data->hasFormat(mime);
}

QClipboard* Clipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

CPickOps::CPickOps(CPickOpsClient* client, CPickDragEngine* engine) : m_pClient(client), m_pEngine(engine)
{
}

void CPickOps::Repaint(const Box2d& before)
{
    Box2d box = before;
    if (const CFennix* dm = m_pClient->OpsDocument())
        box += dm->GetPickArrayBox();
    m_pClient->OpsRedraw();
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(box);
}

// ---------------------------------------------------------------- picking

void CPickOps::PickByClickOrBox(unsigned flags, const Pt2d& start, const Pt2d& end)
{
    CFennix* dm = m_pClient->OpsDocument();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc)
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool ctrl = !shift && (flags & MK_CONTROL) != 0;
    const QPointF ds = dc->LPtoDP(start), de = dc->LPtoDP(end);
    const bool click = std::fabs(ds.x() - de.x()) <= PICK_CLICK_PIXELS && std::fabs(ds.y() - de.y()) <= PICK_CLICK_PIXELS;
    const std::vector<CEntity*> tops = TopLevel(dm);

    if (click) {
        if (!shift && !ctrl) {
            const std::vector<CEntity*> picked = dm->GetPickList();
            dm->BeginPick();
            for (CEntity* e : picked)
                dm->PickEntity(e, 0);
            dm->EndPick();
            if (dm->GetPickLockCount())
                dm->ResetPickLockParam();
        }
        CPickParam param(dm->GetPickTol(), 3);
        if (dm->GetPickParam(end, param) && param.GetHead() && param.GetHead()->m_pEnt) {
            CEntity* t = param.GetHead()->m_pEnt->GetTopEntity();
            dm->BeginPick();
            for (CEntity* e : tops) {
                if (e->IsHide() || e->IsLock())
                    continue;
                if (shift) {
                    if (e == t && !e->IsPicked())
                        dm->PickEntity(e, 1);
                } else if (ctrl) {
                    if (e == t)
                        dm->PickEntity(e, e->IsPicked() ? 0 : 1);
                } else if (e->IsPicked() && e != t) {
                    dm->PickEntity(e, 0);
                } else if (e == t && !e->IsPicked()) {
                    dm->PickEntity(e, 1);
                }
            }
            dm->EndPick();
            m_pEngine->SetState(PDS_SCALE);
        } else {
            if (!shift && dm->GetPickLockCount())
                dm->ResetPickLockParam();
            CPickParam lockParam(dm->GetPickTol(), 3);
            if (dm->GetLockPickParam(end, lockParam) && lockParam.GetHead() && lockParam.GetHead()->m_pEnt) {
                CEntity* t = lockParam.GetHead()->m_pEnt->GetTopEntity();
                dm->BeginPick();
                dm->BeginLock();
                for (CEntity* e : tops) {
                    if (e->IsHide())
                        continue;
                    if (e->IsPicked())
                        dm->PickEntity(e, 0);
                    if (e->IsLock() && e == t)
                        dm->AddToPickLockArray(e);
                }
                dm->EndPick();
                dm->EndLock();
                m_pEngine->SetState(PDS_LOCKED);
                m_pClient->OpsRedraw();
                return;
            }
            m_pEngine->SetState(PDS_SCALE);
        }
    } else {
        // Dragged from right to left: entities that merely cross the band count too.
        const bool crossing = ds.x() > de.x();
        Box2d band(start, end);
        band.Adjust();
        const double tol = dm->GetPickTol();
        bool open = false;
        const auto change = [&](CEntity* e, int pick) {
            if (!open) {
                dm->BeginPick();
                open = true;
            }
            dm->PickEntity(e, pick);
        };
        for (CEntity* e : tops) {
            if (e->IsHide() || e->IsLock())
                continue;
            const Box2d eb = e->GetBox();
            const bool empty = eb.IsEmpty();
            const bool inside = !empty && band.IsInclude(eb);
            const bool crosses = crossing && !empty && e->IntersectWithBox(band, tol);
            const bool match = inside || crosses;
            if (shift) {
                if (!e->IsPicked() && !empty && match)
                    change(e, 1);
            } else if (ctrl) {
                if (e->IsPicked() && !empty && match)
                    change(e, 0);
            } else if (e->IsPicked()) {
                if (empty || !match)
                    change(e, 0);
            } else if (!empty && match) {
                change(e, 1);
            }
        }
        if (open)
            dm->EndPick();
        m_pEngine->SetState(PDS_SCALE);
    }
    m_pClient->OpsRedraw();
}

template <class Want>
bool CPickOps::RepickShown(Want want)
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm || !gf_GetDrawDC())
        return false;
    RepickVisible(dm, want);
    m_pClient->OpsRedraw();
    return true;
}

void CPickOps::PickAll()
{
    if (RepickShown([](const CEntity*) { return true; }))
        m_pClient->OpsShowPrompt();
}

void CPickOps::UnpickAll()
{
    if (!RepickShown([](const CEntity*) { return false; }))
        return;
    // Hidden and locked picks go as well.
    m_pClient->OpsDocument()->ResetPickParam();
    m_pClient->OpsShowPrompt();
}

void CPickOps::InvertPick()
{
    if (RepickShown([](const CEntity* e) { return !e->IsPicked(); }))
        m_pClient->OpsShowPrompt();
}

void CPickOps::PickByPen()
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm)
        return;
    CDlgPickByPen dlg(m_pClient->OpsOwner());
    if (dlg.DoModal() != IDOK)
        return;
    const int pen = dlg.m_nChosenPen;
    RepickVisible(dm, [pen](const CEntity* e) { return e->GetPen() == pen; });
    m_pClient->OpsRedraw();
    m_pClient->OpsShowPrompt();
}

// ---------------------------------------------------------------- locks

void CPickOps::LockPicked()
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm || dm->GetPickCount() == 0)
        return;
    dm->ResetPickLockParam();
    const std::vector<CEntity*> picked = dm->GetPickList();
    {
        CPickScope picks(dm);
        CLockScope locks(dm);
        for (CEntity* e : picked) {
            dm->PickEntity(e, 0);
            dm->LockEntity(e, 1);
            dm->AddToPickLockArray(e);
        }
    }
    m_pEngine->SetState(PDS_LOCKED);
    m_pClient->OpsRedraw();
}

void CPickOps::UnlockPicked()
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm || dm->GetPickLockCount() == 0)
        return;
    const std::vector<CEntity*> locked = dm->GetLockPickList();
    {
        CPickScope picks(dm);
        CLockScope locks(dm);
        for (CEntity* e : locked) {
            dm->PickEntity(e, 1);
            dm->LockEntity(e, 0);
            e->Lock(0);
        }
    }
    dm->ResetPickLockParam();
    m_pEngine->SetState(PDS_SCALE);
    m_pClient->OpsRedraw();
}

void CPickOps::UnlockAll()
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm || dm->GetLockCount() == 0)
        return;
    dm->ResetPickLockParam();
    dm->ResetLockParam();
    m_pEngine->SetState(PDS_IDLE);
    m_pClient->OpsRedraw();
}

// ---------------------------------------------------------------- changes

void CPickOps::TransformPicked(const CMatrix2d& m, int kind, bool copy)
{
    CFennix* dm = m_pClient->OpsDocument();
    if (IsNoEditMode() || !dm || kind == PICKTRANS_NONE || dm->GetPickCount() == 0)
        return;
    const std::vector<CEntity*> picked = dm->GetPickList();
    // Every copy is made and checked first: a matrix one entity refuses changes nothing at all.
    std::vector<std::unique_ptr<CEntity>> copies;
    for (CEntity* e : picked) {
        std::unique_ptr<CEntity> t(e->CanTransform(m) ? e->GetTreeCopy() : nullptr);
        if (!t || !t->Transform(m, kind))
            return;
        t->UpdateBox(UPDATEBOX_SELF);
        if (!CEntity::IsBoxInRange(t->GetArrayBox()) && !t->GetArrayBox().IsEmpty())
            return;
        copies.push_back(std::move(t));
    }
    dm->ResetPickParam();
    {
        CPickScope picks(dm);
        CUndoScope step(dm, m_pClient->OpsStepName());
        for (size_t i = 0; i < picked.size(); ++i) {
            CEntity* e = picked[i];
            CEntity* t = copies[i].get();
            e->Pick(0);
            const int linked = copy ? t->UD_AddAfter(e) : e->UD_Replace(t);
            if (!linked) {
                copies[i].reset();
                continue;
            }
            copies[i].release();   // the document holds it now
            t->Pick(0);
            dm->PickEntity(t, 1);
        }
        dm->UpdataBoundBox(0);
        dm->UpdatePickBox();
    }
    m_pEngine->SetRotateCentreFromPick();
}

void CPickOps::DeletePicked()
{
    CFennix* dm = m_pClient->OpsDocument();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc || dm->GetPickCount() == 0)
        return;
    const Box2d before = dm->GetPickArrayBox();
    const std::vector<CEntity*> picked = dm->GetPickList();
    dm->ResetPickParam();
    m_pClient->OpsRedraw();
    {
        // The windows that show the pick (the property panel) learn that it is gone.
        CPickScope picks(dm);
        CUndoScope step(dm, gf_Str("DELETE", "Delete"));
        for (CEntity* e : picked)
            e->UD_Delete();
        dm->UpdataBoundBox(0);
    }
    dc->InvalidateRect(before);
}

void CPickOps::MoveToOrigin()
{
    CFennix* dm = m_pClient->OpsDocument();
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!dm || dm->GetPickCount() == 0)
        return;
    const Box2d b = dm->GetPickBox();
    if (b.IsEmpty())
        return;
    const Box2d before = dm->GetPickArrayBox();
    const Pt2d c = b.GetCenterPt();
    Pt2d r;
    // The configured reference point: 0 the centre, 1 to 8 round the box from the bottom left.
    switch (cfg ? cfg->m_nOriginPtNum : 0) {
    case 1: r = Pt2d(b.x1, b.y1); break;
    case 2: r = Pt2d(c.x, b.y1); break;
    case 3: r = Pt2d(b.x2, b.y1); break;
    case 4: r = Pt2d(b.x2, c.y); break;
    case 5: r = Pt2d(b.x2, b.y2); break;
    case 6: r = Pt2d(c.x, b.y2); break;
    case 7: r = Pt2d(b.x1, b.y2); break;
    case 8: r = Pt2d(b.x1, c.y); break;
    default: r = c; break;
    }
    CMatrix2d toZero, toTarget;
    toZero.Move(-r.x, -r.y);
    toTarget.Move(cfg ? cfg->m_dToOriginX : 0.0, cfg ? cfg->m_dToOriginY : 0.0);
    TransformPicked(toZero * toTarget, TRANS_MOVE, false);
    Repaint(before);
}

void CPickOps::Mirror(bool acrossVertical)
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm || dm->GetPickCount() == 0 || dm->GetPickBox().IsEmpty())
        return;
    const Pt2d c = dm->GetPickBox().GetCenterPt();
    const Box2d before = dm->GetPickArrayBox();
    CMatrix2d m;
    if (acrossVertical)
        m.Mirror(c.x, c.y, c.x, c.y + 100);
    else
        m.Mirror(c.x, c.y, c.x + 100, c.y);
    // A mirror is no move: entities that keep parameters must see the general matrix.
    TransformPicked(m, TRANS_GENERAL, false);
    Repaint(before);
}

void CPickOps::ShowHidePicked(bool hide)
{
    CFennix* dm = m_pClient->OpsDocument();
    if (!dm)
        return;
    const Box2d before = dm->GetPickArrayBox();
    if (dm->GetPickCount() > 0) {
        const std::vector<CEntity*> picked = dm->GetPickList();
        dm->ResetPickParam();
        {
            CPickScope picks(dm);
            CUndoScope step(dm, m_pClient->OpsStepName());
            for (CEntity* e : picked) {
                e->Pick(0);
                e->UD_Modify(1);
                e->Hide(hide ? 1 : 0);
                e->UpdateBox(UPDATEBOX_SELF);
                e->Pick(0);
                dm->PickEntity(e, 1);
            }
            dm->UpdataBoundBox(0);
            dm->UpdatePickBox();
        }
        m_pEngine->SetRotateCentreFromPick();
    }
    Repaint(before);
    // Hidden entities leave the cached picture.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->InvalidateRect(before);
}

// ---------------------------------------------------------------- clipboard

QString CPickOps::GetClipboardMimeType()
{
    const QString name = gf_GetClipboardFormat();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return name;
    // "Tolvex Clipboard Format 2x" -> "application/x-tolvex-clipboard-format-2x"
    QString mime = name.trimmed().toLower();
    mime.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("application/x-") + mime;
}

bool CPickOps::ClipboardHasPaste()
{
    const QClipboard* cb = Clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    return data && (ClipboardHasPrivate(data) || data->hasImage());
}

bool CPickOps::CopyToClipboard()
{
    CFennix* dm = m_pClient->OpsDocument();
    QClipboard* cb = Clipboard();
    const QString mime = GetClipboardMimeType();
    if (!dm || !cb || mime.isEmpty() || dm->GetPickCount() == 0)
        return false;
    std::vector<CEntity*> ents;
    for (int i = 0; i < dm->GetPickCount(); ++i)
        ents.push_back(dm->GetPickEntity(i));
    // A copy that fails leaves the clipboard empty, so no stale content is pasted afterwards.
    cb->clear();
    QByteArray bytes;
    QBuffer file(&bytes);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ExportTlxFile(&file, ents.data(), int(ents.size())) != TLXF_OK || bytes.isEmpty())
        return false;
    // The block carries one spare byte after the entities.
    bytes.append('\0');
    auto* data = new QMimeData;
    data->setData(mime, bytes);
    cb->setMimeData(data);
    return true;
}

void CPickOps::CutToClipboard()
{
    // Deleting after a failed copy would lose the entities.
    if (CopyToClipboard())
        DeletePicked();
}

void CPickOps::AddPasted(std::vector<std::unique_ptr<CEntity>>& ents)
{
    CFennix* dm = m_pClient->OpsDocument();
    CDrawDC* dc = gf_GetDrawDC();
    if (dc)
        dc->SetCurBuffer(2);
    dm->ResetPickParam();
    {
        CUndoScope step(dm, gf_Str("PICK_PASTE", "Paste"));
        CPickScope picks(dm);
        for (std::unique_ptr<CEntity>& own : ents) {
            CEntity* child = own.get();
            if (!child->UD_AddToChildTail(dm))
                continue;
            own.release();
            child->Pick(0);
            dm->PickEntity(child, 1);
            if (dc && dc->GetCurDC())
                child->Draw(dc, 0, nullptr, 0);
        }
        // The rubber band and handles are drawn where the operator sees them.
        if (dc)
            dc->SetCurBuffer(1);
        dm->UpdataBoundBox(0);
    }
    m_pEngine->SetState(PDS_SCALE);
    if (dc)
        m_pClient->OpsRedraw();
}

void CPickOps::PasteFromClipboard()
{
    CFennix* dm = m_pClient->OpsDocument();
    const QClipboard* cb = Clipboard();
    if (!dm || !cb)
        return;
    const QMimeData* data = cb->mimeData();
    if (!data)
        return;
    const CTolvexCfg* cfg = gf_GetCfg();
    QWidget* owner = m_pClient->OpsOwner();
    if (ClipboardHasPrivate(data)) {
        QByteArray bytes = data->data(GetClipboardMimeType());
        QBuffer file(&bytes);
        CEntGroup group;
        if (!file.open(QIODevice::ReadOnly) || ImportTlxFile(&file, &group) != TLXF_OK) {
            MessageBox(owner, gf_Str("PASTEFAIL", "The clipboard data is damaged and cannot be pasted!"));
        } else {
            std::vector<std::unique_ptr<CEntity>> ents;
            for (CEntity* child : group.DetachAllChild())
                ents.emplace_back(child);
            CMatrix2d m;
            m.Move(cfg ? cfg->m_dPasteOffsetX : 0.0, cfg ? cfg->m_dPasteOffsetY : 0.0);
            // All or nothing: a paste that left some entities behind would scatter the copy.
            bool moved = true;
            for (const std::unique_ptr<CEntity>& e : ents)
                moved = MoveByPasteOffset(e.get(), m) && moved;
            if (!moved)
                MessageBox(owner, gf_Str("PASTE_OUTOFRANGE",
                                         "The paste offset moves the objects out of range: nothing was pasted!"));
            else
                AddPasted(ents);
        }
    }
    // A picture is pasted as well, as its own step, whatever became of the private format.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        auto bmp = std::make_unique<CEntBitmap>();
        if (image.isNull() || !bmp->Create(image, Pt2d(0.0, 0.0))) {
            MessageBox(owner, gf_Str("PASTE_BADPICTURE", "The picture on the clipboard cannot be pasted!"));
        } else {
            bmp->SetPen(cfg ? cfg->m_nDefaultPen : 0);
            bmp->UpdateBox(UPDATEBOX_SELF);
            std::vector<std::unique_ptr<CEntity>> ents;
            ents.push_back(std::move(bmp));
            AddPasted(ents);
        }
    }
    m_pClient->OpsShowPrompt();
}
