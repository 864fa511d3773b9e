#include "platform/fennix/model/EntCombine.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntityFactory.h"

REGISTER_ENTITY_KIND(CEntCombine, ENT_COMBINE)

int CEntCombine::Draw(CDrawDC* dc, int flags, const CMatrix2d* m, int kind)
{
    if (!dc || IsHide())
        return 0;
    // Every child in the combine's pen: set it once and let the children keep it.
    if (!(flags & ENTDRAW_CALLERCOLOR))
        dc->SetColor(GetPenColor(m_nPen));
    return CEntity::Draw(dc, flags | ENTDRAW_CALLERCOLOR, m, kind);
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
