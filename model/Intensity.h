#pragma once

/**
 * The relative Fraunhofer intensity behind the two apertures.
 *
 * Both see the aperture through the reduced argument
 *
 *     v = sin(theta) * (pi * D / lambda)
 *
 * with the angle of observation theta in radians, the aperture size D (the
 * slit's width, the hole's diameter) and the wavelength lambda, both in
 * metres. The results are relative to the centre of the pattern: 1 at
 * theta = 0, 0 at the minima.
 *
 *     slit:    I = (sin v / v)^2           first minimum at sin theta = lambda / D
 *     circle:  I = (2 J1(v) / v)^2         first minimum at sin theta = 1.22 lambda / D
 *
 * J1 is the Bessel function of the first kind and order one (ALGLIB's
 * besselj1, which works in double precision). The denominators are guarded,
 * v + SlitGuard and v + CircleGuard, so that no quotient divides by zero; the
 * guards shift the results by far less than a pixel of the chart.
 *
 * Each intensity comes in two evaluations of the same formula: the exact one
 * in extended precision, which the chart's pixels are defined by, and a
 * faster estimate in double precision, which the tracer uses wherever it
 * gives the same pixel (see CurveTracer.cpp).
 */

/** Pi in extended precision; its double rounding is M_PI. */
constexpr long double Pi = 3.1415926535897932385L;

/** The guard added to v in the slit's denominator. */
constexpr long double SlitGuard = 1e-12L;
/** The guard added to v in the circle's denominator. */
constexpr long double CircleGuard = 1e-11L;

/** An intensity: (angle in rad, aperture size in m, wavelength in m) -> 0..1. */
using IntensityFunction = long double (*)(long double theta, long double diameter, long double wavelength);

/** The slit's intensity at @p theta for width @p diameter and @p wavelength, in extended precision. */
long double SlitIntensity(long double theta, long double diameter, long double wavelength);

/** The circular hole's intensity at @p theta for @p diameter and @p wavelength, in extended precision. */
long double CircleIntensity(long double theta, long double diameter, long double wavelength);

/**
 * SlitIntensity() in double precision, without the special case at theta = 0:
 * it differs from the exact value by far less than 1e-12.
 */
double SlitIntensityEstimate(double theta, double diameter, double wavelength);

/** CircleIntensity() in double precision, likewise. */
double CircleIntensityEstimate(double theta, double diameter, double wavelength);

/** An intensity's double-precision estimate, with the same arguments. */
using IntensityEstimate = double (*)(double theta, double diameter, double wavelength);
