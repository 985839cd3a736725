/*
 * Pins down how intensities become chart rows, how chart pixels are turned back into degrees and
 * percent, and how whole micrometres and nanometres become metres. Each test reads its cases from
 * the table of the same name with _data appended. The tables imply a baseline at row 620, full
 * intensity 600 rows higher at row 20, the axis at column 320 and 1e-4 rad for each column. No
 * widgets are involved, so the tests run without an application object.
 */
#include "ChartMapping.h"
#include "Units.h"

#include <QtTest>

#include <cmath>

// The chart's geometry and the units the window speaks in.
class TestMapping : public QObject
{
    Q_OBJECT

private slots:
    void roundHalfEven_data();
    void roundHalfEven();
    void intensityToRow_data();
    void intensityToRow();
    void backwardMapping_data();
    void backwardMapping();
    void units_data();
    void units();
};

void TestMapping::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // 0.5 and 2.5 are the rows that tell this rule from rounding halves away from zero, which
    // would give 1 and 3. With 1.5 and 3.5 both rules agree.
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    // QCOMPARE takes -0.0 and 0.0 as equal, so this row fixes that the tie goes to zero rather
    // than to -1.
    QTest::newRow("-0.5") << -0.5 << -0.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    QTest::newRow("2.5001") << 2.5001 << 3.0;
    // An intensity just below 1 can still reach the top row: 620 - 600 = 20.
    QTest::newRow("599.5") << 599.5 << 600.0;
}

void TestMapping::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(static_cast<double>(ChartMapping::roundHalfEven(value)), rounded);
}

void TestMapping::intensityToRow_data()
{
    QTest::addColumn<double>("intensity");
    QTest::addColumn<int>("row");
    // The row is 620 minus the rounded 600-fold of the intensity, since rows count downwards. For
    // 0.25 that is 620 - 150 = 470.
    QTest::newRow("zero on the baseline") << 0.0 << 620;
    QTest::newRow("one at the top") << 1.0 << 20;
    QTest::newRow("a half") << 0.5 << 320;
    QTest::newRow("a quarter") << 0.25 << 470;
    // Intensities whose 600-fold is an exact tie.
    QTest::newRow("37.5 goes to even 38") << 0.0625 << 582;
    // The one tie here that tells the rules apart: rounding halves up would give 113 and row 507
    // instead of 508.
    QTest::newRow("112.5 goes to even 112") << 0.1875 << 508;
    QTest::newRow("187.5 goes to even 188") << 0.3125 << 432;
    // 600 * 0.0099 = 5.94 rounds to 6, hence 614. Cutting off the fraction would give 615.
    QTest::newRow("just under one percent") << 0.0099 << 614;
}

void TestMapping::intensityToRow()
{
    QFETCH(double, intensity);
    QFETCH(int, row);
    QCOMPARE(ChartMapping::intensityToRow(intensity), row);
}

void TestMapping::backwardMapping_data()
{
    QTest::addColumn<bool>("isColumn");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<double>("value");
    // Column 0 is 320 columns left of the axis: -0.032 rad * 57.29578 = -1.83346 degrees.
    QTest::newRow("X = 0") << true << 0 << -1.83346494441863;
    QTest::newRow("X = 320") << true << 320 << 0.0;
    QTest::newRow("X = 407, the +0.5 degree tick") << true << 407 << 0.498473281763813;
    QTest::newRow("X = 639") << true << 639 << 1.82773536646732;
    QTest::newRow("Y = 620") << false << 620 << 0.0;
    QTest::newRow("Y = 20") << false << 20 << 100.0;
    // Percent is (620 - Y) / 6, so the margin above row 20 reads more than 100 and the rows below
    // the baseline read negative. Nothing is clamped: row 679 gives -59 / 6 = -9.83.
    QTest::newRow("Y = 0") << false << 0 << 103.333333333333;
    QTest::newRow("Y = 679") << false << 679 << -9.83333333333333;
}

void TestMapping::backwardMapping()
{
    QFETCH(bool, isColumn);
    QFETCH(int, pixel);
    QFETCH(double, value);
    const long double v = isColumn ? ChartMapping::columnToDegrees(pixel) : ChartMapping::rowToPercent(pixel);
    // The table's 103.333333333333 is itself 3.3e-13 short of 620 / 6, so the tolerance has to
    // stay above that.
    QVERIFY2(std::fabs(static_cast<double>(v) - value) < 1e-12, qPrintable(QString::number(double(v), 'g', 15)));
}

void TestMapping::units_data()
{
    // The bars' ends and start-up positions give the model exactly the
    // values its reference tables were computed for, and the field the
    // millimetres it writes.
    QTest::addColumn<int>("micrometres");
    QTest::addColumn<int>("nanometres");
    // These columns are long double because a double literal is off by up to about 1e-16 relative,
    // far more than the comparison in units() allows.
    QTest::addColumn<long double>("diameter");
    QTest::addColumn<long double>("wavelength");
    QTest::addColumn<long double>("millimetres");
    QTest::newRow("start-up") << 50 << 500 << 5e-5L << 5e-7L << 0.05L;
    QTest::newRow("narrowest, reddest") << 20 << 650 << 2e-5L << 6.5e-7L << 0.02L;
    QTest::newRow("widest, bluest") << 300 << 400 << 3e-4L << 4e-7L << 0.3L;
    QTest::newRow("one step right") << 51 << 501 << 5.1e-5L << 5.01e-7L << 0.051L;
}

void TestMapping::units()
{
    QFETCH(int, micrometres);
    QFETCH(int, nanometres);
    QFETCH(long double, diameter);
    QFETCH(long double, wavelength);
    QFETCH(long double, millimetres);
    // Within one unit in the last place of extended precision.
    const auto near = [](long double a, long double b) { return std::fabs(a - b) <= std::fabs(b) * 1.1e-19L; };
    QVERIFY(near(Units::fromMicrometres(micrometres), diameter));
    QVERIFY(near(Units::fromNanometres(nanometres), wavelength));
    // Takes both conversions in a row, as from 50 to 5e-5 to 0.05, so their rounding errors
    // together must stay within the limit.
    QVERIFY(near(Units::toMillimetres(Units::fromMicrometres(micrometres)), millimetres));
}

QTEST_APPLESS_MAIN(TestMapping)
#include "tst_mapping.moc"
