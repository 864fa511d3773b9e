#include "platform/zel1/ScaleBoardCfg.h"
#include "platform/gometa/UnitScale.h"

#include "platform/zel1/ZelCfg.h"

void ScaleBoardCfgLengths(ZelCfg& cfg, double factor)
{
    for (double* v : {&cfg.dFieldSize, &cfg.dFieldOffsetX, &cfg.dFieldOffsetY, &cfg.dEndX, &cfg.dEndY,
                      &cfg.dRedSpeed, &cfg.dRedOffsetX, &cfg.dRedOffsetY, &cfg.dEncoderScale,
                      &cfg.dFlyJumpSpeed})
        *v = gb_ScaleLength(*v, factor);
    // A turning axis counts its coordinate along the workpiece's surface, so its range and
    // reference are lengths as much as those of a straight one.
    for (ZelAxisCfg& a : cfg.axis)
        for (double* v : {&a.dLeadPerRev, &a.dDiameter, &a.dMin, &a.dMax, &a.dRefCoor})
            *v = gb_ScaleLength(*v, factor);
}
