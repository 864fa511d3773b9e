#pragma once

// Picture bombs: small files whose headers declare a huge picture, every pixel black. The pixel
// data is really there, deflated, so a reader that trusts the header decodes all of it.

#include <QByteArray>

// An 8-bit grey PNG of width x height pixels.
QByteArray ZeroPng(int width, int height);
// An 8-bit grey TIFF of width x height pixels, one deflated strip.
QByteArray ZeroTiff(int width, int height);
