/*
 * Checks the polylines that become the drawn curves, as plain numbers without a window. The exact
 * tracer is held against fixed rows and against the shape its point list must have. The fast
 * tracer is then held against the exact one over the scroll bars' ranges, so its results are only
 * as well founded as the tests of the exact one.
 */
#include "CurveTracer.h"
#include "Intensity.h"
#include "ScrollBarRanges.h"
#include "Units.h"

#include <QtTest>

// The vertices of the traced curves.
class TestTracer : public QObject
{
    Q_OBJECT

private slots:
    void tracedRows_data();
    void tracedRows();
    void tracedPolylineShape();
    void fastCurveMatchesExact_data();
    void fastCurveMatchesExact();
};

// The columns in xs sit at the centre, on both flanks and around the first zeros. For the slit at
// start-up, column 250 is 70 columns from the centre at 320, where the sine is about 0.007. That
// gives a phase of 0.7 pi and an intensity of 0.135, and 620 - 600 * 0.135 rounds to row 539.
void TestTracer::tracedRows_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");

    const QList<int> xs = { 0, 100, 198, 200, 220, 250, 300, 319, 320, 321, 333, 400, 420, 440, 442, 639, 640 };
    // Rows from 50-digit arithmetic; none of them lies near a rounding tie.
    QTest::newRow("slit at start-up") << false << 5e-5 << 5e-7 << xs
                                      << QList<int> { 618, 616, 603, 605, 620, 539, 95, 20, 20, 20, 53, 587, 620, 605,
                                             603, 618, 618 };
    QTest::newRow("circle at start-up") << true << 5e-5 << 5e-7 << xs
                                        << QList<int> { 620, 620, 620, 620, 600, 467, 77, 20, 20, 20, 45, 527, 600, 620,
                                               620, 620, 620 };
    // The first zero is at a sine of 4e-7 / 3e-4 = 0.00133, about 13 columns from the centre, so
    // column 333 is already on the baseline and column 319 has dropped to row 31.
    QTest::newRow("slit, widest and bluest")
        << false << 3e-4 << 4e-7 << xs
        << QList<int> { 620, 620, 620, 620, 619, 619, 593, 31, 20, 31, 620, 620, 619, 620, 620, 620, 620 };
    QTest::newRow("circle, widest and bluest")
        << true << 3e-4 << 4e-7 << xs
        << QList<int> { 620, 620, 620, 620, 620, 620, 611, 28, 20, 28, 595, 620, 620, 620, 620, 620, 620 };
    QTest::newRow("slit, narrowest and reddest")
        << false << 2e-5 << 6.5e-7 << xs
        << QList<int> { 620, 524, 251, 245, 185, 106, 27, 20, 20, 20, 23, 130, 185, 245, 251, 620, 620 };
    QTest::newRow("circle, narrowest and reddest")
        << true << 2e-5 << 6.5e-7 << xs
        << QList<int> { 597, 450, 201, 196, 147, 85, 26, 20, 20, 20, 22, 104, 147, 196, 201, 596, 597 };
}

void TestTracer::tracedRows()
{
    QFETCH(bool, circle);
    QFETCH(double, diameter);
    QFETCH(double, wavelength);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    const CurvePolyline p = computeCurveExact(circle ? CircleIntensity : SlitIntensity, diameter, wavelength);
    for (int i = 0; i < columns.size(); ++i) {
        // Element 0 is the lead-in point left of the chart, so column x is element x + 1.
        const QPoint vertex = p[static_cast<std::size_t>(columns[i] + 1)];
        QCOMPARE(vertex.x(), columns[i]);
        QCOMPARE(vertex.y(), rows[i]);
    }
}

void TestTracer::tracedPolylineShape()
{
    const CurvePolyline p = computeCurveExact(SlitIntensity, 5e-5L, 5e-7L);
    QCOMPARE(p.size(), std::size_t(642));
    QCOMPARE(p.front(), QPoint(-20, 600));
    QCOMPARE(p.back().x(), 640);
    // The slit's first zeros at sin(theta) = +-0.01 lie on columns 220 and 420;
    // between them the main peak never touches the baseline.
    for (int x = 0; x <= 640; ++x) {
        // Rows round to the baseline slightly before the zero itself: at column 222 the curve is
        // 0.25 of a row above 620 and rounds to it, at column 223 it is 0.57 above and gives 619.
        // Hence the limits 222 and 418 instead of 220 and 420.
        const int y = p[static_cast<std::size_t>(x + 1)].y();
        QVERIFY(y >= 20 && y <= 620);
        if (y == 620)
            QVERIFY2(x <= 222 || x >= 418, qPrintable(QString::number(x)));
    }
}

void TestTracer::fastCurveMatchesExact_data()
{
    QTest::addColumn<int>("curve");
    QTest::newRow("slit") << int(Curve::Slit);
    QTest::newRow("circle") << int(Curve::Circle);
}

void TestTracer::fastCurveMatchesExact()
{
    // The traced curve must have exactly the rows of the extended-precision
    // operation, column by column: every aperture at three wavelengths and
    // every wavelength at three apertures.
    QFETCH(int, curve);
    const Curve c = Curve(curve);
    // Compares whole polylines, lead-in point included, and passes the same extended-precision
    // values to both tracers, so a difference can come only from the tracing.
    auto check = [c](int micrometres, int nanometres) {
        const long double d = Units::fromMicrometres(micrometres);
        const long double l = Units::fromNanometres(nanometres);
        return computeCurveFast(c, d, l) == computeCurveExact(curveKind(c).intensity, d, l);
    };
    using namespace ScrollBarRanges;
    for (int um = ApertureMinimum; um <= ApertureMaximum; ++um)
        for (int nm : { WavelengthMinimum, 537, WavelengthMaximum })
            QVERIFY2(check(um, nm), qPrintable(QString("D = %1 um, lambda = %2 nm").arg(um).arg(nm)));
    for (int nm = WavelengthMinimum; nm <= WavelengthMaximum; ++nm)
        for (int um : { ApertureMinimum, 50, ApertureMaximum })
            QVERIFY2(check(um, nm), qPrintable(QString("D = %1 um, lambda = %2 nm").arg(um).arg(nm)));
}

QTEST_APPLESS_MAIN(TestTracer)
#include "tst_tracer.moc"
