#include "Intensity.h"

#include <specialfunctions.h>

#include <cmath>

namespace {

// v = sin(theta) * (D * pi / lambda), evaluated in exactly this order.
long double reducedArgument(long double theta, long double diameter, long double wavelength)
{
    const long double scale = (diameter * Pi) / wavelength;
    return std::sin(theta) * scale;
}

double reducedArgument(double theta, double diameter, double wavelength)
{
    return std::sin(theta) * ((diameter * static_cast<double>(Pi)) / wavelength);
}

} // namespace

long double SlitIntensity(long double theta, long double diameter, long double wavelength)
{
    // The guarded quotient is 0 at v = 0, the centre is 1 by definition.
    if (theta == 0.0L)
        return 1.0L;
    const long double v = reducedArgument(theta, diameter, wavelength);
    const long double q = std::sin(v) / (v + SlitGuard);
    return q * q;
}

double SlitIntensityEstimate(double theta, double diameter, double wavelength)
{
    const double v = reducedArgument(theta, diameter, wavelength);
    const double q = std::sin(v) / (v + static_cast<double>(SlitGuard));
    return q * q;
}

long double CircleIntensity(long double theta, long double diameter, long double wavelength)
{
    if (theta == 0.0L)
        return 1.0L;
    const long double v = reducedArgument(theta, diameter, wavelength);
    // ALGLIB works in double: J1 gets v rounded, its result is carried on in long double.
    const long double j1 = alglib::besselj1(static_cast<double>(v));
    const long double q = 2.0L * j1 / (v + CircleGuard);
    return q * q;
}

double CircleIntensityEstimate(double theta, double diameter, double wavelength)
{
    const double v = reducedArgument(theta, diameter, wavelength);
    const double q = 2.0 * alglib::besselj1(v) / (v + static_cast<double>(CircleGuard));
    return q * q;
}
