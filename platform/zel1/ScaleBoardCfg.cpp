#include "platform/zel1/ScaleBoardCfg.h"

#include "platform/zel1/ZelCfg.h"

void ScaleBoardCfgLengths(ZelCfg& cfg, double factor)
{
    for (double* v : {&cfg.dFieldSize, &cfg.dFieldOffsetX, &cfg.dFieldOffsetY, &cfg.dEndX, &cfg.dEndY,
                      &cfg.dRedSpeed, &cfg.dRedOffsetX, &cfg.dRedOffsetY, &cfg.dEncoderScale,
                      &cfg.dFlyJumpSpeed})
        *v *= factor;
    for (ZelAxisCfg& a : cfg.axis) {
        a.dLeadPerRev *= factor;
        a.dDiameter *= factor;
        // A turning axis counts in degrees.
        if (!a.nRotary) {
            a.dMin *= factor;
            a.dMax *= factor;
            a.dRefCoor *= factor;
        }
    }
}
