#pragma once

// HPGL and HP-GL/2 at 40 plotter units per millimetre: IN, DF, SP, PU, PD, PA, PR, CI, AA, AR,
// and the scaling: IP sets the corners P1 and P2 (after IN: P1 at the origin, P2 at 10000, 7200,
// or at the plot size PS gives), SC maps user units onto them (type 0 anisotropic, 1 isotropic
// placed by its left and bottom percentages, 2 a factor per user unit from P1; SC alone: plotter
// units). Other instructions are passed over (texts in quotes, LB up to its end-of-label
// character, a label said in a note). HP-GL/2 inside a print job is read: PJL lines and PCL escapes with their data
// bytes are passed over, a PCL reset is read as IN. A file cut inside its last instruction or
// inside an escape gives what was drawn and the remark that it is incomplete.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderHpgl
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
