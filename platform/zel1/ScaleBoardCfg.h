#pragma once

// Lengths of a board configuration in another unit: every length-valued field (and speed in
// length per second) is multiplied by factor (1/25.4 from millimetres to inches). The list lives
// beside the record, so that the program and its plug-ins convert the same fields.

struct ZelCfg;

void ScaleBoardCfgLengths(ZelCfg& cfg, double factor);
