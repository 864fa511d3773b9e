#include "platform/fennix/DrawDC.h"

#include <cmath>

void CDrawDC::SetScale(double unitsPerPixel)
{
    // A zero, negative or non-finite scale would turn every mapping into NaN.
    if (std::isfinite(unitsPerPixel) && unitsPerPixel > 0.0)
        m_dScale = unitsPerPixel;
}

void CDrawDC::SetWndSize(int width, int height)
{
    m_nWidth = width > 0 ? width : 0;
    m_nHeight = height > 0 ? height : 0;
}

Pt2d CDrawDC::DPtoLP(const QPointF& device) const
{
    return Pt2d(m_center.x + (device.x() - m_nWidth / 2.0) * m_dScale,
                m_center.y - (device.y() - m_nHeight / 2.0) * m_dScale);
}

QPointF CDrawDC::LPtoDP(const Pt2d& logical) const
{
    return QPointF(m_nWidth / 2.0 + (logical.x - m_center.x) / m_dScale,
                   m_nHeight / 2.0 - (logical.y - m_center.y) / m_dScale);
}

Box2d CDrawDC::GetLogWndBox() const
{
    return Box2d(DPtoLP(QPointF(0, m_nHeight)), DPtoLP(QPointF(m_nWidth, 0)));
}
