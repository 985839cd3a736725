#include "Intensity.h"

#include <specialfunctions.h>

#include <cmath>

namespace {

constexpr long double Pi = 3.1415926535897932385L;

// v = sin(theta) * (D * pi / lambda), evaluated in exactly this order.
long double reducedArgument(long double theta, long double diameter, long double wavelength)
{
    const long double scale = (diameter * Pi) / wavelength;
    return std::sin(theta) * scale;
}

} // namespace

long double SlitIntensity(long double theta, long double diameter, long double wavelength)
{
    // The guarded quotient is 0 at v = 0, the centre is 1 by definition.
    if (theta == 0.0L)
        return 1.0L;
    const long double v = reducedArgument(theta, diameter, wavelength);
    const long double q = std::sin(v) / (v + 1e-12L);
    return q * q;
}

long double CircleIntensity(long double theta, long double diameter, long double wavelength)
{
    if (theta == 0.0L)
        return 1.0L;
    const long double v = reducedArgument(theta, diameter, wavelength);
    // ALGLIB works in double: J1 gets v rounded, its result is carried on in long double.
    const long double j1 = alglib::besselj1(static_cast<double>(v));
    const long double q = 2.0L * j1 / (v + 1e-11L);
    return q * q;
}
