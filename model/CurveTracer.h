#pragma once

#include "ChartMapping.h"

#include <QColor>
#include <QPoint>

#include <array>

class QPainter;

/** An intensity operation: (angle in rad, aperture size in m, wavelength in m) -> 0..1. */
using IntensityFunction = long double (*)(long double, long double, long double);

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
 * wavelength @p wavelength (both in metres); the centre column is always at
 * row 20.
 */
CurvePolyline computeCurve(IntensityFunction intensity, long double diameter, long double wavelength);

/**
 * Draw a computed curve over whatever @p painter's surface shows, erasing
 * nothing: a polyline of pen width 2 in @p color, without anti-aliasing.
 */
void drawCurve(QPainter &painter, const CurvePolyline &polyline, const QColor &color);

/** computeCurve() and drawCurve() for one of the chart's two curves. */
void traceCurve(QPainter &painter, Curve curve, long double diameter, long double wavelength);
