// Where the worksheets' readings (docs/worksheets/readings.tsv) are taken on
// the chart: a row's feature ("minimum 1", "side maximum 2") on the traced
// curve of its aperture, and the pixel read there. Shared by tst_worksheets,
// which reads them from the window, and e2e_tool, which tells the browser
// tests where a finger reads them.
#pragma once

#include "CurveTracer.h"

#include <QPoint>
#include <QString>

#include <optional>

/** What a feature is: a minimum or a side maximum, and which one right of the centre. */
struct Feature
{
    bool minimum;
    int order;
};

bool parseFeature(const QString &text, Feature *feature);

/**
 * The chart column of @p feature on the traced curve: the rows are walked
 * right from the centre in runs of equal row; a run lower than both its
 * neighbours' is a minimum, higher a side maximum. A minimum often lies on
 * the baseline over a few columns: there, as within any run, the column
 * whose intensity is the run's extreme stands for it, the one nearest the
 * true minimum or maximum. -1 when the chart does not show the feature.
 */
int featureColumn(Curve curve, long double diameter, long double wavelength, Feature feature);

/**
 * The chart pixel where a row of the table is read: the feature's column,
 * on the traced row, or for "intensity upper edge" the row above it (the
 * curve is drawn two pixels thick). None when the chart does not show it.
 */
std::optional<QPoint> readingPixel(Curve curve, long double diameter, long double wavelength, Feature feature,
                                   bool upperEdge);
