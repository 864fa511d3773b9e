#pragma once

// Lengths carried between millimetres and inches. A product with 25.4 or 1/25.4 is off in its
// last bits, and trips there and back would add the errors up; so a converted length becomes the
// shortest decimal within a few units in the last place of the product. A length typed with up
// to 14 significant digits in millimetres, or 12 in inches, comes back bit for bit from any
// number of trips; any other moves by a few units in the last place at most, and no further.

constexpr double GB_MM_PER_INCH = 25.4;

// v times f; when f is 25.4 or 1/25.4 (the factors of a change of unit), the product is kept
// as such a decimal. A per-length value (pulses per unit) takes the factor of the other way.
double gb_ScaleLength(double v, double f);

// The factor of a change of unit into unit (0 millimetres, other inches): 25.4 or 1/25.4.
inline double gb_UnitFactor(int unit)
{
    return unit == 0 ? GB_MM_PER_INCH : 1.0 / GB_MM_PER_INCH;
}
