#include "camera/CameraMvcF.h"

void CCameraMvcF::SetMirror(int mirrorX, int mirrorY)
{
    if (!m_nDevice)
        return;
    m_nMirrorMode = (mirrorX ? 1 : 0) + (mirrorY ? 2 : 0);
    m_nMirrorX = mirrorX;
    m_nMirrorY = mirrorY;
}

void CCameraMvcF::SetExposure(int exposure)
{
    if (!m_nDevice)
        return;
    m_nExposure = exposure;
    m_info.exposure = exposure;
}
