#include "platform/zel1/ZelCfgUnit.h"

#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/ScaleBoardCfg.h"
#include "platform/zel1/ZelCfg.h"
#include "platform/gometa/UnitScale.h"

#include <QFileInfo>

int gf_ReadZelCfgInUnit(ZelCfg& cfg, const QString& path, int unit, QStringList* refused)
{
    unit = unit ? 1 : 0;
    const int read = gf_ReadZelCfg(cfg, path, refused);
    if (!read) {
        if (QFileInfo::exists(path))
            gf_SetFileAside(path);
        gf_InitZelCfg(cfg);
        if (unit)
            ScaleBoardCfgLengths(cfg, gb_UnitFactor(1));
    } else if (cfg.nUnitType == unit) {
        return read;
    } else if (cfg.nUnitType >= 0) {
        ScaleBoardCfgLengths(cfg, gb_UnitFactor(unit));
    }
    cfg.nUnitType = unit;
    gf_SaveZelCfg(cfg, path);
    return read;
}
