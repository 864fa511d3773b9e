#pragma once

// HPGL at 40 plotter units per millimetre: IN, SP, PU, PD, PA, PR, CI, AA, AR. Other
// instructions are passed over (LB up to its end-of-label character).

#include "platform/fennix/VecImport.h"

class CVecBuilder;

class CVecReaderHpgl
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
