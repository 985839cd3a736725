/*
 * Finds the pixel at which a worksheet's feature is read from the chart. The parsed text gives a
 * kind and an order, featureColumn() searches the exact curve for them, and readingPixel() adds
 * the row. A feature that is not on the chart comes back as -1 and then as an empty optional.
 */
#include "WorksheetFeature.h"

#include "ChartMapping.h"

#include <QRegularExpression>

bool parseFeature(const QString &text, Feature *feature)
{
    // Only orders 1 and 2 are accepted: "minimum 3" returns false and leaves the feature
    // unchanged.
    static const QRegularExpression pattern(QStringLiteral("^(minimum|side maximum) ([12])$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    *feature = { match.captured(1) == QLatin1String("minimum"), match.captured(2).toInt() };
    return true;
}

int featureColumn(Curve curve, long double diameter, long double wavelength, Feature feature)
{
    using namespace ChartMapping;
    const CurveKind &kind = curveKind(curve);
    const CurvePolyline polyline = computeCurveExact(kind.intensity, diameter, wavelength);
    // Vertex 0 is where the pen starts, so FirstColumn has index 1.
    const auto row = [&](int x) { return polyline[x - FirstColumn + 1].y(); };
    const auto intensity = [&](int x) { return kind.intensity(columnToAngle(x), diameter, wavelength); };
    int found = 0;
    int previousRow = row(AxisColumn);
    for (int start = AxisColumn + 1; start < Width;) {
        int end = start;
        while (end + 1 < Width && row(end + 1) == row(start))
            ++end;
        if (end + 1 >= Width)
            break; // the run goes on beyond the chart's edge
        const int nextRow = row(end + 1);
        // Rows grow downward: a minimum of intensity is a run lower on the chart.
        const bool isMinimum = row(start) > previousRow && row(start) > nextRow;
        // Rows 310, 300, 300, 305 make the run at 300 a side maximum. A first run level with the
        // centre passes neither test, as both comparisons are strict.
        const bool isMaximum = row(start) < previousRow && row(start) < nextRow;
        if ((feature.minimum && isMinimum) || (!feature.minimum && isMaximum)) {
            if (++found == feature.order) {
                int best = start;
                // On equal intensities the leftmost column is kept.
                for (int x = start + 1; x <= end; ++x)
                    if (feature.minimum ? intensity(x) < intensity(best) : intensity(x) > intensity(best))
                        best = x;
                return best;
            }
        }
        previousRow = row(start);
        start = end + 1;
    }
    return -1;
}

std::optional<QPoint> readingPixel(Curve curve, long double diameter, long double wavelength, Feature feature,
                                   bool upperEdge)
{
    using ChartMapping::FirstColumn;
    const int x = featureColumn(curve, diameter, wavelength, feature);
    if (x < 0)
        return std::nullopt;
    const int traced = computeCurveExact(curveKind(curve).intensity, diameter, wavelength)[x - FirstColumn + 1].y();
    return QPoint(x, upperEdge ? traced - 1 : traced);
}
