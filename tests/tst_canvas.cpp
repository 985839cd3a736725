/*
 * Tests how ChartCanvas and DirtyBands keep track of the part of the chart that curves have
 * changed. Tracing changes the canvas picture and records, per curve and column, the topmost and
 * lowest row touched; DirtyBands gathers that record into vertical bands and gives a region to put
 * on screen, and restore brings the background back and empties the record. The first test feeds
 * hand-made records, the others trace real curves and compare pixel by pixel. Pictures and records
 * are in device pixels, regions in logical ones, and the ratio links the two.
 */
#include "ChartBackground.h"
#include "ChartCanvas.h"
#include "CurveTracer.h"
#include "ScrollBarRanges.h"
#include "Units.h"

#include <QtTest>

using Traces = QList<QPair<Curve, QPoint>>; // curve, (aperture in um, wavelength in nm)
// The alias is needed because the macro would take the comma in QPair<Curve, QPoint> for the end
// of its argument. The registration lets a test column carry the list.
Q_DECLARE_METATYPE(Traces)

namespace {

// Trace @p traces over @p canvas in order.
void traceAll(ChartCanvas &canvas, const Traces &traces)
{
    for (const auto &[curve, aperture] : traces)
        canvas.trace(
            curve, computeCurveFast(curve, Units::fromMicrometres(aperture.x()), Units::fromNanometres(aperture.y())));
}

// The chart's canvas at @p ratio with @p traces traced in order.
ChartCanvas tracedCanvas(qreal ratio, const Traces &traces)
{
    ChartCanvas canvas(renderChartBackground(ratio));
    traceAll(canvas, traces);
    return canvas;
}

// Each curve's changed pixels, given as runs: QRect(x, top, 1, rows) is
// column x from row top down. Curves not given changed nothing.
ChartCanvas::CurvePixels columnRuns(int width, const QList<QRect> &slit, const QList<QRect> &circle)
{
    ChartCanvas::CurvePixels pixels;
    for (TouchedColumns &curve : pixels)
        curve = TouchedColumns(width);
    std::array<QList<QRect>, CurveCount> runs;
    runs[curveKind(Curve::Slit).index] = slit;
    runs[curveKind(Curve::Circle).index] = circle;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (const QRect &run : runs[i]) {
            // Only x, top and bottom of a run are used, so its width has to be 1. bottom is
            // inclusive: top 100 with 2 rows ends at 101. Two runs in one column merge into a
            // single span, gap included; min and max take over the first run only if a new
            // TouchedColumns starts out empty.
            const auto x = static_cast<std::size_t>(run.x());
            pixels[i].top[x] = std::min(pixels[i].top[x], run.top());
            pixels[i].bottom[x] = std::max(pixels[i].bottom[x], run.bottom());
        }
    return pixels;
}

QList<QRect> rects(const QRegion &region)
{
    return QList<QRect>(region.begin(), region.end());
}

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    void bands_data();
    void bands();
    void restoreAndBandsCoverEveryTrace_data();
    void restoreAndBandsCoverEveryTrace();
    void keepPutsBackTheEarlierPixels_data();
    void keepPutsBackTheEarlierPixels();
};

void TestCanvas::bands_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QList<QRect>>("slit");
    QTest::addColumn<QList<QRect>>("circle");
    QTest::addColumn<QList<QRect>>("region");

    QTest::newRow("nothing changed") << 1.0 << QList<QRect>() << QList<QRect>() << QList<QRect>();
    QTest::newRow("a pixel fills its band's columns")
        << 1.0 << QList<QRect> { { 5, 100, 1, 1 } } << QList<QRect>() << QList<QRect> { { 0, 100, 32, 1 } };
    // The first run starts at row 100 and the second ends at 304, so the band covers 304 - 100 + 1
    // = 205 rows, those between included.
    QTest::newRow("a band runs from the highest to the lowest row")
        << 1.0 << QList<QRect> { { 3, 100, 1, 2 }, { 20, 300, 1, 5 } } << QList<QRect>()
        << QList<QRect> { { 0, 100, 32, 205 } };
    QTest::newRow("the band's last column")
        << 1.0 << QList<QRect> { { 31, 7, 1, 1 } } << QList<QRect>() << QList<QRect> { { 0, 7, 32, 1 } };
    QTest::newRow("the next band's first column")
        << 1.0 << QList<QRect> { { 32, 7, 1, 1 } } << QList<QRect>() << QList<QRect> { { 32, 7, 32, 1 } };
    QTest::newRow("the chart's last column")
        << 1.0 << QList<QRect> { { 639, 620, 1, 2 } } << QList<QRect>() << QList<QRect> { { 608, 620, 32, 2 } };
    QTest::newRow("overlapping curves make one rectangle")
        << 1.0 << QList<QRect> { { 40, 100, 1, 10 } } << QList<QRect> { { 50, 105, 1, 10 } }
        << QList<QRect> { { 32, 100, 32, 15 } };
    QTest::newRow("curves whose rows touch make one rectangle")
        << 1.0 << QList<QRect> { { 40, 100, 1, 10 } } << QList<QRect> { { 50, 110, 1, 5 } }
        << QList<QRect> { { 32, 100, 32, 15 } };
    // Row 110 lies between the slit's last row, 109, and the circle's first, 111. It is unchanged,
    // so two rectangles remain; in the case before, the circle starts at 110 and they merge.
    QTest::newRow("a row between keeps the curves apart")
        << 1.0 << QList<QRect> { { 40, 100, 1, 10 } } << QList<QRect> { { 50, 111, 1, 5 } }
        << QList<QRect> { { 32, 100, 32, 10 }, { 32, 111, 32, 5 } };
    QTest::newRow("the circle above the slit")
        << 1.0 << QList<QRect> { { 40, 300, 1, 1 } } << QList<QRect> { { 40, 20, 1, 1 } }
        << QList<QRect> { { 32, 20, 32, 1 }, { 32, 300, 32, 1 } };
    QTest::newRow("neighbouring bands on the same rows join")
        << 1.0 << QList<QRect> { { 31, 50, 1, 1 }, { 32, 50, 1, 1 } } << QList<QRect>()
        << QList<QRect> { { 0, 50, 64, 1 } };
    QTest::newRow("twice the resolution: bands of 64 pixels")
        << 2.0 << QList<QRect> { { 70, 200, 1, 2 } } << QList<QRect>() << QList<QRect> { { 32, 100, 32, 1 } };
    QTest::newRow("twice the resolution: half a logical row counts whole")
        << 2.0 << QList<QRect> { { 70, 201, 1, 2 } } << QList<QRect>() << QList<QRect> { { 32, 100, 32, 2 } };
    // Column 41 is in the band of device columns 40 to 79, logical 32 to 63. Device row 3 spans 3
    // / 1.25 = 2.4 to 4 / 1.25 = 3.2, so logical rows 2 and 3 are both needed.
    QTest::newRow("one and a quarter: bands of 40 pixels")
        << 1.25 << QList<QRect> { { 41, 3, 1, 1 } } << QList<QRect>() << QList<QRect> { { 32, 2, 32, 2 } };
}

void TestCanvas::bands()
{
    QFETCH(qreal, ratio);
    QFETCH(QList<QRect>, slit);
    QFETCH(QList<QRect>, circle);
    QFETCH(QList<QRect>, region);
    const int width = qRound(ChartMapping::Width * ratio);
    DirtyBands bands(width);
    bands.add(columnRuns(width, slit, circle));
    QRegion expected;
    for (const QRect &rect : region)
        expected += rect;
    // Both sides go through QRegion, which brings rectangles into one normal form, so their order
    // and splitting in the table do not matter.
    QCOMPARE(rects(bands.region(ratio)), rects(expected));
    bands.clear();
    QVERIFY(bands.region(ratio).isEmpty());
}

void TestCanvas::restoreAndBandsCoverEveryTrace_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<Traces>("traces");

    const Traces both = { { Curve::Slit, { 50, 500 } }, { Curve::Circle, { 50, 500 } } };
    using namespace ScrollBarRanges;
    const QPoint narrowestReddest(ApertureMinimum, WavelengthMaximum);
    const QPoint widestBluest(ApertureMaximum, WavelengthMinimum);
    // The slit is traced twice with very different widths, so the record has to span both traces
    // and not just the latest.
    const Traces extremes
        = { { Curve::Circle, narrowestReddest }, { Curve::Slit, widestBluest }, { Curve::Slit, narrowestReddest } };
    QTest::newRow("both curves at start-up") << 1.0 << both;
    QTest::newRow("the widest and the narrowest") << 1.0 << extremes;
    QTest::newRow("both curves, device pixel ratio 2") << 2.0 << both;
    QTest::newRow("the widest and the narrowest, ratio 1.5") << 1.5 << extremes;
}

void TestCanvas::restoreAndBandsCoverEveryTrace()
{
    // The traces' changes, as recorded, reach every pixel they changed: the
    // region put on screen covers them, and a restore removes them all.
    QFETCH(qreal, ratio);
    QFETCH(Traces, traces);
    ChartCanvas canvas = tracedCanvas(ratio, traces);
    const QImage &picture = canvas.image();
    const QImage &background = canvas.background();
    DirtyBands bands(picture.width());
    bands.add(canvas.touched());
    const QRegion region = bands.region(ratio);

    int changed = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == background.pixel(x, y))
                continue;
            ++changed;
            // The logical pixels this pixel lies in.
            const QRect logical(QPoint(qFloor(x / ratio), qFloor(y / ratio)),
                QPoint(qCeil((x + 1) / ratio) - 1, qCeil((y + 1) / ratio) - 1));
            // QRegion::contains with a rectangle is already true for a partial overlap, so the
            // intersection is compared instead. At ratio 1.5 device pixel 1 spans 0.67 to 1.33 and
            // lies in logical pixels 0 and 1; both have to be in the region.
            QVERIFY2(region.intersected(logical) == QRegion(logical),
                qPrintable(QStringLiteral("pixel (%1, %2) outside the region").arg(x).arg(y)));
        }
    // Without these two lower limits the loop would pass with nothing to check if the traces had
    // drawn little or nothing.
    QVERIFY(changed > 1000);
    QVERIFY(region.boundingRect().height() > 500);

    canvas.restore();
    QCOMPARE(canvas.image(), background);
    DirtyBands after(picture.width());
    after.add(canvas.touched());
    QVERIFY(after.region(ratio).isEmpty());
}

void TestCanvas::keepPutsBackTheEarlierPixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QList<QRect>>("area");

    const QList<QRect> leftHalf = { { 0, 0, 320, 680 } };
    const QList<QRect> strips = { { 0, 300, 640, 40 }, { 100, 0, 20, 680 } };
    QTest::newRow("the left half") << 1.0 << leftHalf;
    QTest::newRow("two crossing strips") << 1.0 << strips;
    QTest::newRow("the left half, device pixel ratio 2") << 2.0 << leftHalf;
    QTest::newRow("two crossing strips, ratio 1.5") << 1.5 << strips;
    QTest::newRow("nothing") << 1.0 << QList<QRect>();
}

void TestCanvas::keepPutsBackTheEarlierPixels()
{
    // As after a partial expose: the canvas is drawn afresh, then takes the
    // earlier pixels back where the screen kept them.
    QFETCH(qreal, ratio);
    QFETCH(QList<QRect>, area);
    QRegion kept;
    for (const QRect &rect : area)
        kept += rect;
    const Traces before = { { Curve::Slit, { 50, 500 } } };
    const Traces now = { { Curve::Circle, { 80, 600 } } };

    ChartCanvas canvas = tracedCanvas(ratio, before);
    const ChartCanvas earlier = canvas;
    canvas.restore();
    traceAll(canvas, now);
    canvas.keep(earlier, kept);

    // The reference pictures come from new canvases traced once, without restore or keep, so an
    // error in those two cannot slip into both sides of the comparison.
    const QImage beforePicture = tracedCanvas(ratio, before).image();
    const QImage nowPicture = tracedCanvas(ratio, now).image();
    QCOMPARE(earlier.image(), beforePicture); // the copy is the earlier picture still
    const QImage &picture = canvas.image();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // A device pixel counts as kept when the logical pixel holding its top left corner is.
            // At ratio 1.5 the strip of logical columns 100 to 119 becomes device columns 150 to
            // 179: 179 / 1.5 = 119.3 is inside, 180 / 1.5 = 120 is not.
            const bool inKept = kept.contains(QPoint(qFloor(x / ratio), qFloor(y / ratio)));
            const QImage &expected = inKept ? beforePicture : nowPicture;
            QVERIFY2(picture.pixel(x, y) == expected.pixel(x, y),
                qPrintable(QStringLiteral("pixel (%1, %2), %3").arg(x).arg(y).arg(inKept ? "kept" : "new")));
        }

    // A restore covers the kept traces as well as the new ones.
    canvas.restore();
    QCOMPARE(canvas.image(), canvas.background());
}

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
