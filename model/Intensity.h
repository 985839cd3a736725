#pragma once

/**
 * Relative Fraunhofer intensity behind a single slit of width @p diameter,
 * seen at angle @p theta (radians) for light of wavelength @p wavelength
 * (metres). 1 at the centre of the pattern, 0 at the minima.
 */
long double SlitIntensity(long double theta, long double diameter, long double wavelength);

/**
 * Relative Fraunhofer intensity behind a circular hole of diameter
 * @p diameter, seen at angle @p theta (radians) for light of wavelength
 * @p wavelength (metres). 1 at the centre of the pattern, 0 at the minima.
 */
long double CircleIntensity(long double theta, long double diameter, long double wavelength);
