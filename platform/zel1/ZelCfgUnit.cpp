#include "platform/zel1/ZelCfgUnit.h"

#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/ScaleBoardCfg.h"
#include "platform/zel1/ZelCfg.h"

#include <QFileInfo>

namespace {
constexpr double MM_PER_INCH = 25.4;
} // namespace

int gf_ReadZelCfgInUnit(ZelCfg& cfg, const QString& path, int unit, QStringList* refused)
{
    unit = unit ? 1 : 0;
    const int read = gf_ReadZelCfg(cfg, path, refused);
    if (!read) {
        if (QFileInfo::exists(path))
            gf_SetFileAside(path);
        gf_InitZelCfg(cfg);
        if (unit)
            ScaleBoardCfgLengths(cfg, 1.0 / MM_PER_INCH);
    } else if (cfg.nUnitType == unit) {
        return read;
    } else if (cfg.nUnitType >= 0) {
        ScaleBoardCfgLengths(cfg, unit ? 1.0 / MM_PER_INCH : MM_PER_INCH);
    }
    cfg.nUnitType = unit;
    gf_SaveZelCfg(cfg, path);
    return read;
}
