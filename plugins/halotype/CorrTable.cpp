#include "plugins/halotype/CorrTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double STEP = 1023.984375;   // 65535 / 64
constexpr double HALF = 32767.5;

bool Active(double coef)
{
    return std::fabs(coef - 1.0) > 0.001;
}

// One term: truncated towards zero, each limited to 4095 on its own.
qint32 Term(double v)
{
    const double m = std::min(std::floor(std::fabs(v)), 4095.0);
    return v < 0 ? -qint32(m) : qint32(m);
}

// The barrel's scale for one row (or column) at offset i: D on the middle line, 1 at the edge,
// along a circular arc.
double BarrelScale(double D, int i)
{
    const double d = std::fabs(D - 1.0);
    const double R = (d * d + 1.0) / (2.0 * d);
    const double t = i / 32.0;
    const double h = R - std::sqrt(std::max(0.0, R * R - t * t));
    return D > 1.0 ? D - h : D + h;
}

} // namespace

CorrCoefs AddDistortion(CorrCoefs c, double distRX, double distRY, double trapeX, bool swap)
{
    if (!swap) {
        c.dBarrel1 += distRX;
        c.dBarrel2 += distRY;
        c.dTrape1 += trapeX;
    } else {
        c.dBarrel2 += distRX;
        c.dBarrel1 += distRY;
        c.dTrape2 += trapeX;
    }
    return c;
}

quint16 PackCorr(qint32 value)
{
    if (value >= 0)
        return quint16(value);
    return quint16(0x8000 | (quint32(-qint64(value)) & 0x7FFF));
}

int BuildCorrTable(const CorrCoefs& c, CorrTable& table)
{
    table.fill(0);
    const double coefs[] = {c.dBarrel1, c.dParallel1, c.dTrape1, c.dBarrel2, c.dParallel2, c.dTrape2};
    if (std::none_of(std::begin(coefs), std::end(coefs), Active))
        return 0;
    // The circular term depends only on the row (X barrel) or the column (Y barrel).
    std::vector<double> kx(CORR_POINTS, 1.0), ky(CORR_POINTS, 1.0);
    for (int n = 0; n < CORR_POINTS; ++n) {
        if (Active(c.dBarrel1))
            kx[size_t(n)] = BarrelScale(c.dBarrel1, n - 32);
        if (Active(c.dBarrel2))
            ky[size_t(n)] = BarrelScale(c.dBarrel2, n - 32);
    }
    for (int r = 0; r < CORR_POINTS; ++r) {
        const int i = r - 32;
        for (int col = 0; col < CORR_POINTS; ++col) {
            const int j = col - 32;
            qint32 x = 0, y = 0;
            if (Active(c.dBarrel1))
                x += Term((kx[size_t(r)] - 1.0) * j * STEP);
            if (Active(c.dBarrel2))
                y += Term((ky[size_t(col)] - 1.0) * i * STEP);
            if (Active(c.dParallel1))
                x += Term((c.dParallel1 - 1.0) * HALF * i / 64.0);
            if (Active(c.dParallel2))
                y += Term((c.dParallel2 - 1.0) * HALF * j / 64.0);
            if (Active(c.dTrape1))
                x += Term((c.dTrape1 - 1.0) * HALF * i * j / 1024.0);
            if (Active(c.dTrape2))
                y += Term((c.dTrape2 - 1.0) * HALF * i * j / 1024.0);
            const size_t at = size_t(r * CORR_POINTS + col) * 2;
            table[at] = PackCorr(x);
            table[at + 1] = PackCorr(y);
        }
    }
    return 1;
}
