#pragma once

// A Gerber file that keeps the reader busy for a while within its limits: each aperture is a
// macro of n concentric circles 0.01 mm apart, alternately exposed and cleared; the first is
// flashed the given number of times, 50 mm apart.

#include <QByteArray>

inline QByteArray LongGerber(int n, int apertures = 1, int flashes = 1)
{
    QByteArray data = "%FSLAX24Y24*%%MOMM*%%AMALT*";
    for (int k = 0; k < n; ++k)
        data += "1," + QByteArray::number(k % 2 ? 0 : 1) + "," + QByteArray::number(0.01 * (n - k), 'f', 2) + ",0,0*";
    data += "%";
    for (int a = 0; a < apertures; ++a)
        data += "%ADD" + QByteArray::number(10 + a) + "ALT*%";
    data += "D10*";
    for (int f = 0; f < flashes; ++f)
        data += "X" + QByteArray::number(f * 500000) + "Y0D03*";
    return data + "M02*";
}

// A pad of crossing bars, flashed once: n horizontal bars exposed and n vertical bars cleared,
// 0.04 mm wide and 0.05 mm apart, all horizontal ones first or the two kinds in turn.
inline QByteArray BarGridGerber(int n, bool inTurn)
{
    const QByteArray length = QByteArray::number(n * 0.05, 'f', 2), middle = QByteArray::number(n * 0.025, 'f', 3);
    QByteArray across, down;
    for (int k = 0; k < n; ++k) {
        const QByteArray at = QByteArray::number(k * 0.05, 'f', 2);
        const QByteArray h = "21,1," + length + ",0.04," + middle + "," + at + ",0*";
        const QByteArray v = "21,0,0.04," + length + "," + at + "," + middle + ",0*";
        across += inTurn ? h + v : h;
        down += inTurn ? QByteArray() : v;
    }
    return "%FSLAX24Y24*%%MOMM*%%AMGRID*" + across + down + "%%ADD10GRID*%D10*X0Y0D03*M02*";
}
