/*
 * Checks the texts written for numbers: the short general form, whole numbers, and the fixed form
 * with two decimals used for the cursor readout. Hand-picked tables cover locales, ties, carries
 * and signs. Two sweeps then go over all 640 columns and 680 rows of the chart, comparing the text
 * with one worked out in pure integer arithmetic by expectedFixed(), so that no floating-point
 * error can enter the expected side. Locales are passed in explicitly, except where integer() has
 * to ignore the default one.
 */
#include "ChartMapping.h"
#include "NumberFormat.h"
#include "Units.h"

#include <QtTest>

namespace {

// 128 bits are needed because the column sweep forms products up to about 3.7e24, beyond any
// 64-bit integer. The __extension__ prefix keeps pedantic warnings about the non-standard type
// quiet.
__extension__ typedef __int128 Int128;

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale French(QLocale::French, QLocale::France);
const QLocale Arabic(QLocale::Arabic, QLocale::Egypt);

// The readout rule done in integers: |value| = numerator / 10^scale exactly,
// rounded once (halves away from zero) to two decimals below 100 and to one
// decimal from 100 on, then written with two decimals.
QString expectedFixed(bool negative, Int128 numerator, Int128 scale, const QString &separator)
{
    // Doubling, cutting off, adding one and halving rounds to the nearest with halves going up. As
    // the input is a magnitude, that means away from zero. For 1/6: 200 / 6 = 33, (33 + 1) / 2 =
    // 17, so 0.17.
    Int128 hundredths = (200 * numerator / scale + 1) / 2;
    // The limit is tested on the rounded value, so 99.996, which becomes 10000 hundredths, already
    // counts as 100.
    if (hundredths >= 10000) {
        // Starts again from the numerator, because rounding the hundredths once more would round
        // twice. For 620 / 6: 20 * 620 / 6 = 2066, (2066 + 1) / 2 = 1033 tenths, written as
        // 103.30.
        const Int128 tenths = (20 * numerator / scale + 1) / 2;
        hundredths = tenths * 10;
    }
    // QString::number has no overload for the 128-bit type, and the rounded value is small enough
    // for long long.
    const long long h = static_cast<long long>(hundredths);
    // The remainder is padded to two digits. Without that, 7 hundredths would read 0,7 instead of
    // 0,07.
    const QString text
        = QString::number(h / 100) + separator + QStringLiteral("%1").arg(h % 100, 2, 10, QLatin1Char('0'));
    // The sign is dropped when the value has rounded to zero, so -0.004 gives 0,00 and not -0,00.
    return negative && h != 0 ? QLatin1Char('-') + text : text;
}

} // namespace

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void general_data();
    void general();
    void integer();
    void fixed_data();
    void fixed();
    void everyCursorColumn();
    void everyCursorRow();
};

void TestNumberFormat::general_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // The field shows Diameter x 1000 with Diameter = position x 1e-6.
    QTest::newRow("de 20") << German << 20 << "0,02";
    QTest::newRow("de 50") << German << 50 << "0,05";
    QTest::newRow("de 123") << German << 123 << "0,123";
    // The general form leaves off trailing zeros: 0,3 here, but three decimals for 299.
    QTest::newRow("de 300") << German << 300 << "0,3";
    QTest::newRow("de 299") << German << 299 << "0,299";
    QTest::newRow("de 100") << German << 100 << "0,1";
    QTest::newRow("en 20") << English << 20 << "0.02";
    QTest::newRow("en 123") << English << 123 << "0.123";
    QTest::newRow("en 300") << English << 300 << "0.3";
    QTest::newRow("c 77") << QLocale::c() << 77 << "0.077";
    QTest::newRow("fr 123") << French << 123 << "0,123";
    // Arabic separates decimals with U+066B; the digits stay 0-9.
    QTest::newRow("ar 123") << Arabic << 123 << QStringLiteral("0\u066B123");
    QTest::newRow("ar 300") << Arabic << 300 << QStringLiteral("0\u066B3");
}

void TestNumberFormat::general()
{
    QFETCH(QLocale, locale);
    QFETCH(int, position);
    QFETCH(QString, text);
    const long double diameter = Units::fromMicrometres(position);
    // The position goes through metres and back to millimetres, so the rounding of both
    // conversions must not show, for example as 0,12299999 for 123.
    QCOMPARE(NumberFormat::general(Units::toMillimetres(diameter), locale), text);
}

void TestNumberFormat::integer()
{
    // Plain digits whatever the locale, even where it has digits of its own.
    QLocale::setDefault(Arabic);
    QCOMPARE(NumberFormat::integer(400), QStringLiteral("400"));
    QCOMPARE(NumberFormat::integer(650), QStringLiteral("650"));
    // The minus has to be the plain ASCII one too, whatever sign the default locale would use.
    QCOMPARE(NumberFormat::integer(-7), QStringLiteral("-7"));
    // The default locale belongs to the whole process, so it is put back before other tests run.
    QLocale::setDefault(QLocale::c());
}

void TestNumberFormat::fixed_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << German << 0.0 << "0,00";
    // Rounding first to four significant digits would give 1.805, and a second rounding then 1,81.
    QTest::newRow("one rounding: 1.8048 -> 1,80") << German << 1.8048 << "1,80";
    // 0.125 is exact in binary and therefore a true tie. Rounding halves to even would give 0,12.
    QTest::newRow("half away from zero") << German << 0.125 << "0,13";
    QTest::newRow("negative half away from zero") << German << -0.125 << "-0,13";
    QTest::newRow("rounds to zero: no minus") << German << -0.004 << "0,00";
    QTest::newRow("tiny positive") << German << 0.0049 << "0,00";
    // Four significant digits leave one decimal from 100 on: 103.3, filled up with a zero to two
    // places.
    QTest::newRow("four significant digits") << German << 103.333333 << "103,30";
    QTest::newRow("carry into a new digit") << German << 99.996 << "100,00";
    QTest::newRow("negative below one") << German << -0.5 << "-0,50";
    QTest::newRow("english") << English << -9.8333333 << "-9.83";
    QTest::newRow("english 100") << English << 100.0 << "100.00";
    QTest::newRow("french") << French << -1.8335 << "-1,83";
    QTest::newRow("arabic") << Arabic << -1.8335 << QStringLiteral("-1\u066B83");
    QTest::newRow("arabic 103") << Arabic << 103.3333 << QStringLiteral("103\u066B30");
    QTest::newRow("c") << QLocale::c() << 53.3333 << "53.33";
}

void TestNumberFormat::fixed()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::fixed(value, locale), text);
}

void TestNumberFormat::everyCursorColumn()
{
    // degrees = (X - 320) x 57.295779513082320877 x 1e-4, exactly 10^-22 scaled.
    const Int128 factor = static_cast<Int128>(5729577951308232087ULL) * 10 + 7;
    // 10^22 does not fit a 64-bit literal, so it is built from 10^19, which still fits unsigned,
    // times 1000. With the factor holding 18 decimals and the 1e-4 adding four, factor * k / scale
    // is the angle in degrees.
    const Int128 scale = static_cast<Int128>(10000000000000000000ULL) * 1000;
    for (int x = 0; x < 640; ++x) {
        const int k = x - 320;
        const QString expected = expectedFixed(k < 0, factor * qAbs(k), scale, QStringLiteral(","));
        QCOMPARE(NumberFormat::fixed(ChartMapping::columnToDegrees(x), German), expected);
    }
    // Literal texts for the edges and a tick, so that a mistake shared by the code and
    // expectedFixed() would still show.
    QCOMPARE(NumberFormat::fixed(ChartMapping::columnToDegrees(0), German), QStringLiteral("-1,83"));
    QCOMPARE(NumberFormat::fixed(ChartMapping::columnToDegrees(639), German), QStringLiteral("1,83"));
    QCOMPARE(NumberFormat::fixed(ChartMapping::columnToDegrees(407), German), QStringLiteral("0,50"));
}

void TestNumberFormat::everyCursorRow()
{
    for (int y = 0; y < 680; ++y) {
        const int n = 620 - y; // percent = n / 6
        // The sign is passed separately, since expectedFixed() takes a magnitude. Rows below 620
        // have a negative n, and row 620 itself gives 0,00 without a minus.
        QCOMPARE(NumberFormat::fixed(ChartMapping::rowToPercent(y), German),
            expectedFixed(n < 0, qAbs(n), 6, QStringLiteral(",")));
    }
    QCOMPARE(NumberFormat::fixed(ChartMapping::rowToPercent(0), German), QStringLiteral("103,30"));
    QCOMPARE(NumberFormat::fixed(ChartMapping::rowToPercent(679), German), QStringLiteral("-9,83"));
    QCOMPARE(NumberFormat::fixed(ChartMapping::rowToPercent(20), German), QStringLiteral("100,00"));
}

QTEST_APPLESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
