#pragma once

// Tajima stitch files: a 512-byte header of "LA:", "ST:", "CO:" ... fields, then 3-byte records
// of 0.1 mm steps. Stitches draw, jumps break the curve, a colour change starts a new one, the
// end record (00 00 F3) ends the file. A file without that header is refused; one that ends
// before its end record gives the stitches read and the remark that it is incomplete.

#include "platform/fennix/vector/VecImport.h"

class CVecBuilder;

class CVecReaderDst
{
public:
    static int Read(const QByteArray& data, CVecBuilder& out, int& error);
    // The step of one record in 0.1 mm (balanced ternary over the three bytes).
    static void DecodeStep(unsigned char b0, unsigned char b1, unsigned char b2, int& dx, int& dy);
};
