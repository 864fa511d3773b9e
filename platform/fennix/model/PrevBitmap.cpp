#include "platform/fennix/model/PrevBitmap.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"

#include <algorithm>

namespace {

// Pictures have no curves: they are drawn as they are, at every array position of their
// containers.
void DrawPreviewBitmaps(CDrawDC* dc, const CEntity* e, const CMatrix2d* m)
{
    if (e->IsHide())
        return;
    if ((e->GetType() & 0xffff) == ENT_BITMAP) {
        const_cast<CEntity*>(e)->Draw(dc, 0, m, 0);
        return;
    }
    if (!e->GetChildHead())
        return;
    std::vector<Pt2d> storage;
    for (const Pt2d& o : e->GetCopyOffsets(storage)) {
        CMatrix2d mm;
        mm.Move(o.x, o.y);
        if (m)
            mm = mm * *m;
        for (const CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            DrawPreviewBitmaps(dc, c, &mm);
    }
}

} // namespace

QImage gf_DrawPrevBitmap(const std::vector<const CEntity*>& ents, int width, int height)
{
    constexpr int MAX_SIDE = 4096;
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return QImage();
    CDrawDC dc;
    dc.SetWndSize(width, height);
    dc.SetCurBuffer(2);
    dc.ClearBuffer(2, qRgb(255, 255, 255));
    Box2d box;
    for (const CEntity* e : ents)
        if (e && !e->IsHide())
            box += e->GetArrayBox();
    if (!box.IsEmpty() && CEntity::IsBoxInRange(box)) {
        const double margin = 6.0;
        const double wScale = (width - 2 * margin) / std::max(box.Width(), 1e-9);
        const double hScale = (height - 2 * margin) / std::max(box.Height(), 1e-9);
        double scale = std::min(wScale, hScale);
        if (!(scale > 0.0))
            scale = 1.0;
        dc.SetScale(1.0 / scale);
        dc.SetCenter(box.GetCenterPt());
        const double tol = 0.5 / scale;
        CEntityDrawScope walk(&dc);
        std::vector<MarkCurve> curves;
        std::vector<Pt2d> pts;
        // One top-level entity at a time keeps the copies of the curves small.
        for (const CEntity* e : ents) {
            if (!e)
                continue;
            curves.clear();
            e->GetMarkCurves(curves, nullptr);
            for (const MarkCurve& mc : curves) {
                if (!mc.m_pChain)
                    continue;
                dc.SetColor(CEntity::GetPenColor(mc.m_nPen));
                for (const CSectObject* s = mc.m_pChain->GetSectHead(); s; s = s->GetNext()) {
                    pts.clear();
                    s->GetPolyline(tol, pts);
                    if (!pts.empty())
                        dc.DrawPolyline(pts.data(), int(pts.size()));
                }
            }
            DrawPreviewBitmaps(&dc, e, nullptr);
        }
    }
    const QImage* img = dc.GetBuffer(2);
    return img ? img->copy() : QImage();
}
