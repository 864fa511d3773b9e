#include "platform/fennix/drawing/DrawColors.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

QRgb gf_GetColor(int index)
{
    // Without a record, the record's own defaults.
    static const CTolvexCfg defaults;
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        cfg = &defaults;
    switch (index) {
    case 0: return cfg->m_crBackground;
    case 1: return cfg->m_crWorkSpace;
    case 2: return cfg->m_crGrid;
    case 3: return cfg->m_crGuideLine;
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
