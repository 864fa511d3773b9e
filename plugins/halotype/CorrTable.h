#pragma once

// The ring's own galvo correction table: 65 x 65 points, row r (Y) then column c (X), each an
// (X, Y) pair of sign-magnitude words (bit 15 the sign). Point (r, c) stands for the command
// ((c - 32), (r - 32)) x 65535 / 64.

#include <QtGlobal>

#include <array>

struct CorrCoefs
{
    // 1.0 = no correction
    double dBarrel1 = 1, dParallel1 = 1, dTrape1 = 1;   // first galvo
    double dBarrel2 = 1, dParallel2 = 1, dTrape2 = 1;   // second galvo
};

constexpr int CORR_POINTS = 65;
using CorrTable = std::array<quint16, CORR_POINTS * CORR_POINTS * 2>;

// The operator's additions go to the first galvo's barrel (x) and trapezium and the second's
// barrel (y); with the galvos swapped, the other way round.
CorrCoefs AddDistortion(CorrCoefs c, double distRX, double distRY, double trapeX, bool swap);
// Fills the table; returns the flag written with it: 0 (all zeros) when every coefficient is
// within 0.001 of 1.
int BuildCorrTable(const CorrCoefs& c, CorrTable& table);
// Sign-magnitude word of a sum.
quint16 PackCorr(qint32 value);
