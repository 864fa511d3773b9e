#pragma once

// Small vector files crafted to make a reader or the painting work far beyond their size; the
// tests, the benchmarks and the fuzz smoke run share them.

#include <QByteArray>

// A reflected linear gradient scaled by 1e-16 over a path of no extent along it: its periods
// lie past where the numbers tell them apart.
inline QByteArray FineReflectedSvg()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>\n"
           "<defs><linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='1' y2='0' spreadMethod='reflect'"
           " gradientTransform='scale(1e-16)'>\n<stop offset='0' stop-color='#000'/><stop offset='1' stop-color='#fff'/>"
           "</linearGradient></defs>\n<path d='M50 10 L50 90 L50 10 Z' fill='url(#g)'/>\n</svg>\n";
}

// A reflected radial gradient, black and white both at its start, under skewX(89): a ring of
// no width at every second period, each a long thin ellipse.
inline QByteArray SkewedRingsSvg()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>\n"
           "<defs><radialGradient id='g' spreadMethod='reflect' r='0.0065'><stop offset='0' stop-color='#000'/>"
           "<stop offset='0' stop-color='#fff'/></radialGradient></defs>\n"
           "<rect x='1' y='1' width='2' height='90' fill='url(#g)' transform='skewX(89)'/>\n</svg>\n";
}
