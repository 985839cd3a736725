/*
 * Holds the two diffraction intensities, slit and circle, against fixed numbers and general laws.
 * Qt Test runs each function with a _data partner once for each row of that partner's table, and
 * QFETCH picks the row's values up by column name. Angles are in radians, diameters and
 * wavelengths in metres, and results are relative to the central peak. The tests share no state,
 * so their order is free. All the zeros and side maxima are taken at 50 µm and 500 nm, where v =
 * pi * diameter * sin(theta) / wavelength becomes 100 pi sin(theta).
 */
#include "Intensity.h"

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
};

void TestIntensity::centreIsExactlyOne_data()
{
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wavelength");
    // Diameter over wavelength is 100 here, about 31 in the next row and 750 in the last, so the
    // centre is tried over a wide span of curve widths.
    QTest::newRow("start-up") << 5e-5 << 5e-7;
    QTest::newRow("narrowest, reddest") << 2e-5 << 6.5e-7;
    QTest::newRow("widest, bluest") << 3e-4 << 4e-7;
}

void TestIntensity::centreIsExactlyOne()
{
    QFETCH(double, diameter);
    QFETCH(double, wavelength);
    // At v = 0 the guarded quotient would be 0 / 1e-12 = 0, not 1, so the centre needs a case of
    // its own in the functions. The values are compared as long double, without a tolerance.
    QCOMPARE(SlitIntensity(0.0L, diameter, wavelength), 1.0L);
    QCOMPARE(CircleIntensity(0.0L, diameter, wavelength), 1.0L);
    // Negative zero compares equal to zero and has to take the same path as the centre.
    QCOMPARE(SlitIntensity(-0.0L, diameter, wavelength), 1.0L);
}

void TestIntensity::matchesReference_data()
{
    QTest::addColumn<double>("theta");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wavelength");
    QTest::addColumn<double>("slit");
    QTest::addColumn<double>("circle");
    // By hand for the slit: v = 100 pi * 0.003 = 0.9425, sin v = 0.8090, the quotient is 0.8584
    // and its square 0.7368.
    QTest::newRow("start-up, main peak") << 0.003 << 5e-5 << 5e-7 << 0.73684042618584126681 << 0.79745167256443098171;
    QTest::newRow("start-up, left flank")
        << -0.0042 << 5e-5 << 5e-7 << 0.53886154432148352656 << 0.63617031489304355796;
    QTest::newRow("start-up, side maxima")
        << 0.0151 << 5e-5 << 5e-7 << 0.044397199122995945917 << 0.014738368850624706428;
    QTest::newRow("narrow, red") << 0.001 << 2e-5 << 6.5e-7 << 0.99688921083342267018 << 0.99766627199886102769;
    // Here v is about 74, far beyond the first zeros, so a small relative error in v would shift
    // the phase of the sine and of J1 noticeably.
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
    // The tolerance is absolute. For the far-out row, with its circle value of 5.3e-6, it still
    // demands agreement to about 2 parts in 10^8.
    QVERIFY2(std::fabs(static_cast<double>(CircleIntensity(theta, diameter, wavelength)) - circle) < 1e-13,
        qPrintable(QString::number(static_cast<double>(CircleIntensity(theta, diameter, wavelength)), 'g', 17)));
}

void TestIntensity::zerosAtStartUp_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<double>("sinTheta");
    // sin(theta) = 0.01 gives v = pi, the slit's first zero, and 0.02 gives 2 pi, the second.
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
    // The tables give sin(theta) but the functions take the angle. The arcsine is taken in long
    // double so that v falls back onto the zero with hardly any added error.
    const long double theta = std::asin(static_cast<long double>(sinTheta));
    const long double i = circle ? CircleIntensity(theta, 5e-5L, 5e-7L) : SlitIntensity(theta, 5e-5L, 5e-7L);
    // An intensity is a squared amplitude, so 1e-24 allows an amplitude of 1e-12. That leaves room
    // for the rounding of the table's doubles and of J1, while a misplaced zero would stand out.
    QVERIFY2(i < 1e-24L, qPrintable(QString::number(static_cast<double>(i), 'g', 6)));
    // 3.8317 / (100 pi) = 0.0121967, the familiar 1.22 * wavelength / diameter of a circular
    // aperture. This ties the table's own expression to a known number.
    if (circle)
        QVERIFY(qAbs(sinTheta) > 0.0121966 && qAbs(sinTheta) < 0.0121968);
    // A little beside the zero there is light again.
    const long double beside = theta * 1.05L;
    // This keeps a function that returns zero everywhere from passing. Five percent past the first
    // slit zero, v = 1.05 pi gives about 2.2e-3, well above the bound.
    QVERIFY((circle ? CircleIntensity(beside, 5e-5L, 5e-7L) : SlitIntensity(beside, 5e-5L, 5e-7L)) > 1e-5L);
}

void TestIntensity::boundedAndNearlySymmetric()
{
    const long double diameters[] = { 2e-5L, 5e-5L, 1.23e-4L, 3e-4L };
    const long double wavelengths[] = { 4e-7L, 5e-7L, 6.5e-7L };
    for (long double d : diameters) {
        for (long double l : wavelengths) {
            // Steps of 1e-4 rad from -0.032 to 0.032 are the angles of the chart's columns plus
            // one more on the right. k = 0 takes in the centre as well.
            for (int k = -320; k <= 320; ++k) {
                const long double theta = k * 1e-4L;
                // A guard constant added to a negative v shrinks the divisor, so the left side
                // comes out slightly brighter than the right. The gap is widest near the centre:
                // at the smallest v, about 0.0097, it is roughly 4e-9 for the circle, still under
                // the 1e-8 allowed below.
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
    // The scan starts at 0.013, beyond the first zeros at 0.0100 (slit) and 0.0122 (circle),
    // because the flank of the main peak would otherwise win the maximum.
    for (int t = 1300; t < 2000; ++t) {
        const long double theta = t * 1e-5L;
        // The slit's side maximum lies near 0.0143 and the circle's near 0.0163, so the slit's
        // scan can stop earlier, before its second zero at 0.02.
        if (t < 1700)
            slitMax = std::max(slitMax, SlitIntensity(theta, 5e-5L, 5e-7L));
        circleMax = std::max(circleMax, CircleIntensity(theta, 5e-5L, 5e-7L));
    }
    // The curve is flat at its top, so a grid of 1e-5 rad misses the true maximum by only about
    // 1e-7, less than the tolerance.
    QVERIFY(std::fabs(slitMax - 0.0471904L) < 1e-6L);
    QVERIFY(std::fabs(circleMax - 0.0174979L) < 1e-6L);
}

QTEST_APPLESS_MAIN(TestIntensity)
#include "tst_intensity.moc"
