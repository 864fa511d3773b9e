#include "core/FontAttr.h"

void ConvertFontAttr(const tagFontSet& src, CFontAttrib& dst)
{
    dst.m_nFontID = src.m_nFontID;
    dst.m_dHeight = src.m_dHeight;
    dst.m_dWidth = src.m_dWidth;
    dst.m_dCharSpace = src.m_dCharSpace;
    dst.m_dCharAngle = src.m_dCharAngle;
    dst.m_dSpaceWidth = src.m_dSpaceWidth;
}
