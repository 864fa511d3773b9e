#include "platform/fennix/DrawColors.h"

#include "platform/fennix/Registry.h"
#include "platform/fennix/TolvexCfg.h"

QRgb gf_GetColor(int index)
{
    const CTolvexCfg* cfg = gf_GetCfg();
    switch (index) {
    case 0: return cfg ? cfg->m_crBackground : qRgb(255, 255, 255);
    case 1: return cfg ? cfg->m_crWorkSpace : qRgb(128, 128, 128);
    case 2: return cfg ? cfg->m_crGrid : qRgb(192, 192, 192);
    case 3: return cfg ? cfg->m_crGuideLine : qRgb(0, 0, 255);
    case 4: return qRgb(0, 0, 0);
    case 5: return qRgb(255, 0, 255);
    case 6: return qRgb(0, 0, 255);
    case 7: return qRgb(255, 0, 0);
    case 8: return qRgb(0, 128, 255);
    default: return qRgb(0, 0, 0);
    }
}

QRgb gf_GetXORColor(QRgb colour)
{
    // XOR keeps no alpha: the buffers are opaque and the raster op leaves alpha alone.
    return 0xff000000u | ((colour ^ gf_GetColor(0)) & 0x00ffffffu);
}

QRgb gf_GetXORColor(int index)
{
    return gf_GetXORColor(gf_GetColor(index));
}
