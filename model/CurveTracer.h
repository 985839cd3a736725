#pragma once

#include "ChartMapping.h"
#include "Intensity.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>

struct TouchedColumns;

/**
 * The vertices of one traced curve: the pen's start at (-20, 600), then one
 * point for each of the 641 columns 0..640.
 */
using CurvePolyline = std::array<QPoint, ChartMapping::ColumnCount + 1>;

/** The two curves the chart can show, with their trace colours. */
enum class Curve { Slit, Circle };

/** The colour a curve is traced in: black for the slit, pure red for the hole. */
QColor curveColor(Curve curve);

/** The intensity operation a curve is computed with. */
IntensityFunction curveIntensity(Curve curve);

/**
 * Compute the vertices of a curve for aperture size @p diameter and
 * wavelength @p wavelength (both in metres) with @p intensity in extended
 * precision at every column: the definition of the chart's pixels. The
 * centre column is always at row 20.
 */
CurvePolyline computeCurveExact(IntensityFunction intensity, long double diameter, long double wavelength);

/**
 * Draw a computed curve over whatever @p surface shows, erasing nothing: a
 * pen of width 2 in @p color moves to the first vertex and draws a line to
 * each of the others. @p touched, if given, learns which pixels it covered.
 */
void drawCurve(QImage &surface, const CurvePolyline &polyline, const QColor &color, TouchedColumns *touched = nullptr);

/**
 * The vertices of one of the chart's two curves: the same as
 * computeCurveExact() with the curve's intensity operation, computed faster
 * from the double-precision estimate (see the source).
 */
CurvePolyline computeCurveFast(Curve curve, long double diameter, long double wavelength);

/** computeCurveFast() and drawCurve() for one of the chart's two curves. */
void traceCurve(QImage &surface, Curve curve, long double diameter, long double wavelength);
