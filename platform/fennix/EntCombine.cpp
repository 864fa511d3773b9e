#include "platform/fennix/EntCombine.h"

#include "platform/fennix/DrawDC.h"
#include "platform/fennix/EntityFactory.h"
#include "platform/gometa/SectChain.h"

#include <cmath>

REGISTER_ENTITY_KIND(CEntCombine, ENT_COMBINE)

namespace {

void DrawTree(CDrawDC* dc, const CEntity* e, const CMatrix2d& m, double tol)
{
    if (e->IsHide())
        return;
    const std::vector<Pt2d> offs = e->IsArray() ? e->GetArrayOffsets() : std::vector<Pt2d>(1);
    std::vector<Pt2d> pts;
    for (const Pt2d& o : offs) {
        CMatrix2d mm;
        mm.Move(o.x, o.y);
        mm = mm * m;
        if (const CSectChain* chain = e->GetSectChain()) {
            for (CSectObject* s = chain->GetSectHead(); s; s = s->GetNext()) {
                pts.clear();
                s->GetPolyline(tol, pts);
                for (Pt2d& q : pts)
                    q = q * mm;
                if (pts.size() == 1)
                    dc->DrawPoint(pts[0]);
                else if (pts.size() > 1)
                    dc->DrawPolyline(pts.data(), int(pts.size()), false);
            }
        }
        for (CEntity* c = e->GetChildHead(); c; c = c->GetNext())
            DrawTree(dc, c, mm, tol);
    }
}

} // namespace

int CEntCombine::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    (void)kind;
    if (!dc || IsHide())
        return 0;
    const double s = dc->GetScale();
    const double tol = (std::isfinite(s) && s > 0.0) ? s * 0.5 : 0.01;
    if (!(flags & ENTDRAW_CALLERCOLOR))
        dc->SetColor(GetPenColor(m_nPen));
    DrawTree(dc, this, m ? *m : CMatrix2d(), tol);
    return 1;
}

int CEntCombine::GetMarkCurves(std::vector<MarkCurve>& out, const CMatrix2d* m) const
{
    const size_t before = out.size();
    const int n = CEntity::GetMarkCurves(out, m);
    for (size_t i = before; i < out.size(); ++i) {
        out[i].m_nPen = m_nPen;
        out[i].m_dZ = m_dZ;
    }
    return n;
}
