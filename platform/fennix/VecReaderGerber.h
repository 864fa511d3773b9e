#pragma once

// Gerber RS-274X, the subset plotting needs: the coordinate format (FS, leading zeros left
// out), the unit (MO), apertures C, R, O and P (P as its circle), aperture selection, linear
// and circular moves (G01, G02, G03 with I and J), D01 draw, D02 move, D03 flash, regions (G36
// and G37). A draw gives its centre line, a flash the outline of its aperture, a region its
// outline. Aperture macros and polarity are passed over.

#include "platform/fennix/VecImport.h"

class CVecBuilder;

class CVecReaderGerber
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
};
