#pragma once

// A Gerber file that keeps the reader busy for a while within its limits: each aperture is a
// macro of n concentric circles 0.01 mm apart, alternately exposed and cleared, flashed once.

#include <QByteArray>

inline QByteArray LongGerber(int n, int apertures = 1)
{
    QByteArray data = "%FSLAX24Y24*%%MOMM*%%AMALT*";
    for (int k = 0; k < n; ++k)
        data += "1," + QByteArray::number(k % 2 ? 0 : 1) + "," + QByteArray::number(0.01 * (n - k), 'f', 2) + ",0,0*";
    data += "%";
    for (int a = 0; a < apertures; ++a)
        data += "%ADD" + QByteArray::number(10 + a) + "ALT*%";
    return data + "D10*X0Y0D03*M02*";
}
