#include "platform/gometa/UnitScale.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The double nearest v rounded to digits significant decimal digits.
double RoundSignificant(double v, int digits)
{
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, digits - 1);
    double rounded = v;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, rounded);
    return rounded;
}

// The decimal with the fewest significant digits within ulps units in the last place of v.
// More digits never round farther from v, so the fewest are found by halving.
double ShortestNear(double v, int ulps)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    const double a = std::fabs(v);
    const double tol = ulps * (std::nextafter(a, std::numeric_limits<double>::infinity()) - a);
    int lo = 1, hi = std::numeric_limits<double>::max_digits10;   // 17 digits give v itself
    double best = v;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const double r = RoundSignificant(v, mid);
        if (std::fabs(r - v) <= tol) {
            best = r;
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo == std::numeric_limits<double>::max_digits10 ? v : best;
}

// How far a conversion may move the product. Towards inches it stays within what a length
// typed in inches needs (its way back to inches errs by at most 2.5 units); towards
// millimetres it also takes in those units of the inch value.
constexpr int INCH_ULPS = 3;
constexpr int MM_ULPS = 10;

} // namespace

double gb_ScaleLength(double v, double f)
{
    if (f == GB_MM_PER_INCH)
        return ShortestNear(v * GB_MM_PER_INCH, MM_ULPS);
    if (f == 1.0 / GB_MM_PER_INCH)
        return ShortestNear(v / GB_MM_PER_INCH, INCH_ULPS);
    return v * f;
}
