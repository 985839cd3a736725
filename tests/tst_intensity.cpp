#include "ChartMapping.h"
#include "CurveTracer.h"
#include "Intensity.h"
#include "Units.h"

#include <QtTest>

#include <cmath>

// Reference intensities were computed independently with 50-digit
// arithmetic (mpmath: sin, besselj) from the formulas with their guard
// constants, (sin v / (v + 1e-12))^2 and (2 J1(v) / (v + 1e-11))^2, for the
// binary values of the doubles in the table.
class TestIntensity : public QObject
{
    Q_OBJECT

private slots:
    void centreIsExactlyOne_data();
    void centreIsExactlyOne();
    void matchesReference_data();
    void matchesReference();
    void zerosAtStartUp_data();
    void zerosAtStartUp();
    void boundedAndNearlySymmetric();
    void firstSideMaxima();
    void roundHalfEven_data();
    void roundHalfEven();
    void intensityToRow_data();
    void intensityToRow();
    void backwardMapping_data();
    void backwardMapping();
    void tracedRows_data();
    void tracedRows();
    void tracedPolylineShape();
    void fastCurveMatchesExact_data();
    void fastCurveMatchesExact();
};

void TestIntensity::centreIsExactlyOne_data()
{
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wavelength");
    QTest::newRow("start-up") << 5e-5 << 5e-7;
    QTest::newRow("narrowest, reddest") << 2e-5 << 6.5e-7;
    QTest::newRow("widest, bluest") << 3e-4 << 4e-7;
}

void TestIntensity::centreIsExactlyOne()
{
    QFETCH(double, diameter);
    QFETCH(double, wavelength);
    QCOMPARE(SlitIntensity(0.0L, diameter, wavelength), 1.0L);
    QCOMPARE(CircleIntensity(0.0L, diameter, wavelength), 1.0L);
    QCOMPARE(SlitIntensity(-0.0L, diameter, wavelength), 1.0L);
}

void TestIntensity::matchesReference_data()
{
    QTest::addColumn<double>("theta");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<double>("slit");
    QTest::addColumn<double>("circle");
    QTest::newRow("start-up, main peak") << 0.003 << 5e-5 << 5e-7 << 0.73684042618584126681 << 0.79745167256443098171;
    QTest::newRow("start-up, left flank")
        << -0.0042 << 5e-5 << 5e-7 << 0.53886154432148352656 << 0.63617031489304355796;
    QTest::newRow("start-up, side maxima")
        << 0.0151 << 5e-5 << 5e-7 << 0.044397199122995945917 << 0.014738368850624706428;
    QTest::newRow("narrow, red") << 0.001 << 2e-5 << 6.5e-7 << 0.99688921083342267018 << 0.99766627199886102769;
    QTest::newRow("wide, blue, far out") << 0.0315 << 3e-4 << 4e-7 << 0.00015655623267455055929
                                         << 5.2872076652404385481e-6;
    QTest::newRow("odd values") << 0.0005 << 1.23e-4 << 5.55e-7 << 0.96025072251013802697 << 0.97008247390134103423;
}

void TestIntensity::matchesReference()
{
    QFETCH(double, theta);
    QFETCH(double, diameter);
    QFETCH(double, wavelength);
    QFETCH(double, slit);
    QFETCH(double, circle);
    // The inputs are the doubles nearest the decimal values; that shift is
    // far below these tolerances. J1 is evaluated in double precision.
    QVERIFY2(std::fabs(static_cast<double>(SlitIntensity(theta, diameter, wavelength)) - slit) < 1e-13,
        qPrintable(QString::number(static_cast<double>(SlitIntensity(theta, diameter, wavelength)), 'g', 17)));
    QVERIFY2(std::fabs(static_cast<double>(CircleIntensity(theta, diameter, wavelength)) - circle) < 1e-13,
        qPrintable(QString::number(static_cast<double>(CircleIntensity(theta, diameter, wavelength)), 'g', 17)));
}

void TestIntensity::zerosAtStartUp_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<double>("sinTheta");
    QTest::newRow("slit, right") << false << 0.01;
    QTest::newRow("slit, left") << false << -0.01;
    QTest::newRow("slit, second") << false << 0.02;
    // First zero of J1: 3.8317059702075123156, v = 100 pi sin(theta).
    QTest::newRow("circle, right") << true << 3.8317059702075123156 / (100 * static_cast<double>(Pi));
    QTest::newRow("circle, left") << true << -3.8317059702075123156 / (100 * static_cast<double>(Pi));
}

void TestIntensity::zerosAtStartUp()
{
    QFETCH(bool, circle);
    QFETCH(double, sinTheta);
    const long double theta = std::asin(static_cast<long double>(sinTheta));
    const long double i = circle ? CircleIntensity(theta, 5e-5L, 5e-7L) : SlitIntensity(theta, 5e-5L, 5e-7L);
    QVERIFY2(i < 1e-24L, qPrintable(QString::number(static_cast<double>(i), 'g', 6)));
    if (circle)
        QVERIFY(qAbs(sinTheta) > 0.0121966 && qAbs(sinTheta) < 0.0121968);
    // A little beside the zero there is light again.
    const long double beside = theta * 1.05L;
    QVERIFY((circle ? CircleIntensity(beside, 5e-5L, 5e-7L) : SlitIntensity(beside, 5e-5L, 5e-7L)) > 1e-5L);
}

void TestIntensity::boundedAndNearlySymmetric()
{
    const long double diameters[] = { 2e-5L, 5e-5L, 1.23e-4L, 3e-4L };
    const long double wavelengths[] = { 4e-7L, 5e-7L, 6.5e-7L };
    for (long double d : diameters) {
        for (long double l : wavelengths) {
            for (int k = -320; k <= 320; ++k) {
                const long double theta = k * 1e-4L;
                for (IntensityFunction f : { SlitIntensity, CircleIntensity }) {
                    const long double i = f(theta, d, l);
                    QVERIFY(i >= 0.0L && i <= 1.0L);
                    // Only the guard constants break the symmetry.
                    QVERIFY(std::fabs(i - f(-theta, d, l)) < 1e-8L);
                }
            }
        }
    }
}

void TestIntensity::firstSideMaxima()
{
    long double slitMax = 0, circleMax = 0;
    for (int t = 1300; t < 2000; ++t) {
        const long double theta = t * 1e-5L;
        if (t < 1700)
            slitMax = std::max(slitMax, SlitIntensity(theta, 5e-5L, 5e-7L));
        circleMax = std::max(circleMax, CircleIntensity(theta, 5e-5L, 5e-7L));
    }
    QVERIFY(std::fabs(slitMax - 0.0471904L) < 1e-6L);
    QVERIFY(std::fabs(circleMax - 0.0174979L) < 1e-6L);
}

void TestIntensity::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-0.5") << -0.5 << -0.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    QTest::newRow("2.5001") << 2.5001 << 3.0;
    QTest::newRow("599.5") << 599.5 << 600.0;
}

void TestIntensity::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(static_cast<double>(ChartMapping::roundHalfEven(value)), rounded);
}

void TestIntensity::intensityToRow_data()
{
    QTest::addColumn<double>("intensity");
    QTest::addColumn<int>("row");
    QTest::newRow("zero on the baseline") << 0.0 << 620;
    QTest::newRow("one at the top") << 1.0 << 20;
    QTest::newRow("a half") << 0.5 << 320;
    QTest::newRow("a quarter") << 0.25 << 470;
    // Intensities whose 600-fold is an exact tie.
    QTest::newRow("37.5 goes to even 38") << 0.0625 << 582;
    QTest::newRow("112.5 goes to even 112") << 0.1875 << 508;
    QTest::newRow("187.5 goes to even 188") << 0.3125 << 432;
    QTest::newRow("just under one percent") << 0.0099 << 614;
}

void TestIntensity::intensityToRow()
{
    QFETCH(double, intensity);
    QFETCH(int, row);
    QCOMPARE(ChartMapping::intensityToRow(intensity), row);
}

void TestIntensity::backwardMapping_data()
{
    QTest::addColumn<bool>("isColumn");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<double>("value");
    QTest::newRow("X = 0") << true << 0 << -1.83346494441863;
    QTest::newRow("X = 320") << true << 320 << 0.0;
    QTest::newRow("X = 407, the +0.5 degree tick") << true << 407 << 0.498473281763813;
    QTest::newRow("X = 639") << true << 639 << 1.82773536646732;
    QTest::newRow("Y = 620") << false << 620 << 0.0;
    QTest::newRow("Y = 20") << false << 20 << 100.0;
    QTest::newRow("Y = 0") << false << 0 << 103.333333333333;
    QTest::newRow("Y = 679") << false << 679 << -9.83333333333333;
}

void TestIntensity::backwardMapping()
{
    QFETCH(bool, isColumn);
    QFETCH(int, pixel);
    QFETCH(double, value);
    const long double v = isColumn ? ChartMapping::columnToDegrees(pixel) : ChartMapping::rowToPercent(pixel);
    QVERIFY2(std::fabs(static_cast<double>(v) - value) < 1e-12, qPrintable(QString::number(double(v), 'g', 15)));
}

void TestIntensity::tracedRows_data()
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

void TestIntensity::tracedRows()
{
    QFETCH(bool, circle);
    QFETCH(double, diameter);
    QFETCH(double, wavelength);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    const CurvePolyline p = computeCurveExact(circle ? CircleIntensity : SlitIntensity, diameter, wavelength);
    for (int i = 0; i < columns.size(); ++i) {
        const QPoint vertex = p[static_cast<std::size_t>(columns[i] + 1)];
        QCOMPARE(vertex.x(), columns[i]);
        QCOMPARE(vertex.y(), rows[i]);
    }
}

void TestIntensity::tracedPolylineShape()
{
    const CurvePolyline p = computeCurveExact(SlitIntensity, 5e-5L, 5e-7L);
    QCOMPARE(p.size(), std::size_t(642));
    QCOMPARE(p.front(), QPoint(-20, 600));
    QCOMPARE(p.back().x(), 640);
    // The slit's first zeros at sin(theta) = +-0.01 lie on columns 220 and 420;
    // between them the main peak never touches the baseline.
    for (int x = 0; x <= 640; ++x) {
        const int y = p[static_cast<std::size_t>(x + 1)].y();
        QVERIFY(y >= 20 && y <= 620);
        if (y == 620)
            QVERIFY2(x <= 222 || x >= 418, qPrintable(QString::number(x)));
    }
}

void TestIntensity::fastCurveMatchesExact_data()
{
    QTest::addColumn<int>("curve");
    QTest::newRow("slit") << int(Curve::Slit);
    QTest::newRow("circle") << int(Curve::Circle);
}

void TestIntensity::fastCurveMatchesExact()
{
    // The traced curve must have exactly the rows of the extended-precision
    // operation, column by column: every aperture at three wavelengths and
    // every wavelength at three apertures.
    QFETCH(int, curve);
    const Curve c = Curve(curve);
    auto check = [c](int micrometres, int nanometres) {
        const long double d = Units::fromMicrometres(micrometres);
        const long double l = Units::fromNanometres(nanometres);
        return computeCurveFast(c, d, l) == computeCurveExact(curveIntensity(c), d, l);
    };
    for (int um = 20; um <= 300; ++um)
        for (int nm : { 400, 537, 650 })
            QVERIFY2(check(um, nm), qPrintable(QString("D = %1 um, lambda = %2 nm").arg(um).arg(nm)));
    for (int nm = 400; nm <= 650; ++nm)
        for (int um : { 20, 50, 300 })
            QVERIFY2(check(um, nm), qPrintable(QString("D = %1 um, lambda = %2 nm").arg(um).arg(nm)));
}

QTEST_APPLESS_MAIN(TestIntensity)
#include "tst_intensity.moc"
