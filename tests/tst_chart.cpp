/*
 * Checks the chart's fixed background picture and the curves drawn over it, pixel by pixel. The
 * background is rendered once before the first test into a shared image; the background tests read
 * it, and tests that paint work on a copy, so their order does not matter. The curve tests trace
 * onto a white image or such a copy, then compare the result with the separately computed polyline
 * and with the colours from curveKind(). The last test renders the background again at twice the
 * density.
 */
#include "ChartBackground.h"
#include "ChartMapping.h"
#include "CurveTracer.h"
#include "Intensity.h"
#include "TestPictures.h"

#include <QPainter>
#include <QtTest>

using namespace ChartMapping;

namespace {

// Opaque alpha is part of the value: QImage::pixel() returns it in the top byte, and the
// comparisons take all 32 bits.
constexpr QRgb White = 0xffffffff;

// The box that holds the non-white pixels of @p image inside @p area.
QRect inkBox(const QImage &image, const QRect &area)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. An area
    // without ink therefore returns QRect(), which backgroundNothingElse() compares against.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != White)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backgroundAxes();
    void backgroundOnlyWhiteAndGrey();
    void backgroundLabelBoxes_data();
    void backgroundLabelBoxes();
    void backgroundNothingElse();
    void curveKinds_data();
    void curveKinds();
    void traceColoursAndVertices_data();
    void traceColoursAndVertices();
    void traceDrawsOverWhatIsThere();
    void highResolutionBackground();

private:
    // Set by initTestCase() and only read afterwards; take a copy() before painting on it.
    QImage m_background;
};

void TestChart::initTestCase()
{
    // Qt Test runs this function first and skips the test functions if it fails, so they can rely
    // on the size.
    m_background = renderChartBackground();
    QCOMPARE(m_background.size(), QSize(640, 680));
}

void TestChart::backgroundAxes()
{
    const QImage &b = m_background;
    for (int y = AxisTop; y <= TickBottom; ++y)
        QVERIFY2(isAxisGrey(b.pixel(AxisColumn, y)), qPrintable(QString("axis row %1").arg(y)));
    QCOMPARE(b.pixel(AxisColumn, 0), White);
    QCOMPARE(b.pixel(AxisColumn, TickBottom + 1), White);
    for (int x = 0; x < Width; ++x) {
        QVERIFY2(isAxisGrey(b.pixel(x, BaselineRow)), qPrintable(QString("baseline column %1").arg(x)));
        // The vertical axis crosses this row, so its column is compared with itself and drops out
        // of the check.
        QCOMPARE(b.pixel(x, BaselineRow - 1), x == AxisColumn ? b.pixel(x, BaselineRow - 1) : White);
    }
    for (int x : TickColumns) {
        for (int y = TickTop; y <= TickBottom; ++y)
            QVERIFY(isAxisGrey(b.pixel(x, y)));
        // White on both sides at the tick's top row shows that it is one column wide there.
        QCOMPARE(b.pixel(x - 1, TickTop), White);
        QCOMPARE(b.pixel(x + 1, TickTop), White);
        QCOMPARE(b.pixel(x, TickBottom + 1), White);
    }
    // Ticks stand at -1.5 ... +1.5 degrees, within a column of the exact angle.
    const double columnsPerHalfDegree = 0.5 / 57.29577951308232 / 1e-4;
    // Half-degree steps in the order of TickColumns, without 0, where the axis itself stands. One
    // column is 1e-4 radians, so half a degree is about 87.27 columns and step 3 lies about 261.8
    // columns from the axis.
    const int steps[] = { -3, -2, -1, 1, 2, 3 };
    for (int i = 0; i < 6; ++i)
        QVERIFY(qAbs(TickColumns[static_cast<std::size_t>(i)] - (AxisColumn + steps[i] * columnsPerHalfDegree)) < 1.0);
}

void TestChart::backgroundOnlyWhiteAndGrey()
{
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const QRgb c = m_background.pixel(x, y);
            QVERIFY2(c == White || isAxisGrey(c), qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestChart::backgroundLabelBoxes_data()
{
    QTest::addColumn<QRect>("area"); // where to look
    QTest::addColumn<QRect>("expected"); // the ink's box as drawn by hand
    QTest::addColumn<int>("slack");
    // The expected box is given by its corner pixels, both included: 397 to 417 is 21 columns, 636
    // to 649 is 14 rows. The search area is wider, so that ink shifted beyond the slack is still
    // measured.
    QTest::newRow("0,5") << QRect(380, 630, 54, 25) << QRect(QPoint(397, 636), QPoint(417, 649)) << 4;
    QTest::newRow("1,0") << QRect(468, 630, 54, 25) << QRect(QPoint(485, 636), QPoint(505, 649)) << 4;
    QTest::newRow("1,5") << QRect(556, 630, 54, 25) << QRect(QPoint(573, 636), QPoint(593, 649)) << 4;
    // This area ends at column 511 and the arrow's begins at 512, so neither box takes in the
    // other's ink.
    QTest::newRow("caption") << QRect(420, 654, 92, 20) << QRect(QPoint(436, 657), QPoint(506, 669)) << 4;
    QTest::newRow("arrow") << QRect(512, 654, 80, 20) << QRect(QPoint(515, 657), QPoint(578, 669)) << 3;
}

void TestChart::backgroundLabelBoxes()
{
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    QFETCH(int, slack);
    const QRect box = inkBox(m_background, area);
    QVERIFY(!box.isEmpty());
    // Each edge is held on its own, so a box of the right centre but the wrong width fails too.
    QVERIFY2(qAbs(box.left() - expected.left()) <= slack && qAbs(box.right() - expected.right()) <= slack,
        qPrintable(QString("columns %1..%2").arg(box.left()).arg(box.right())));
    QVERIFY2(qAbs(box.top() - expected.top()) <= slack && qAbs(box.bottom() - expected.bottom()) <= slack,
        qPrintable(QString("rows %1..%2").arg(box.top()).arg(box.bottom())));
    // Labels are centred under their ticks.
    if (expected.height() > 13)
        QVERIFY(qAbs((box.left() + box.right()) / 2.0 - (expected.left() + expected.right()) / 2.0) <= 1.5);
}

void TestChart::backgroundNothingElse()
{
    // Outside the axes, ticks, labels, caption and arrow everything is white:
    // no grid, nothing on the vertical axis, nothing under the left ticks.
    QImage rest = m_background.copy();
    QPainter p(&rest);
    p.fillRect(QRect(AxisColumn, AxisTop, 1, TickBottom), Qt::white);
    // Clears the baseline and the ticks below it in one band; the + 1 takes in the row TickBottom
    // itself.
    p.fillRect(QRect(0, BaselineRow, Width, TickBottom - BaselineRow + 1), Qt::white);
    // One strip for all three labels, from 7 columns left of the first expected box to 7 right of
    // the last.
    p.fillRect(QRect(QPoint(390, 632), QPoint(600, 652)), Qt::white);
    p.fillRect(QRect(QPoint(430, 654), QPoint(582, 672)), Qt::white);
    p.end();
    QCOMPARE(inkBox(rest, rest.rect()), QRect());
}

void TestChart::curveKinds_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("index");
    // The enum travels through the table as an int and is cast back in the test.
    QTest::newRow("slit: black, first") << int(Curve::Slit) << qRgb(0, 0, 0) << 0;
    QTest::newRow("circle: pure red, second") << int(Curve::Circle) << qRgb(255, 0, 0) << 1;
}

void TestChart::curveKinds()
{
    // The one place the tests name the curves' colours; the others take
    // them from curveKind().
    QFETCH(int, curve);
    QFETCH(QRgb, colour);
    QFETCH(int, index);
    QCOMPARE(curveKind(Curve(curve)).color, colour);
    QCOMPARE(curveKind(Curve(curve)).index, std::size_t(index));
}

void TestChart::traceColoursAndVertices_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("wavelength");
    QTest::newRow("slit at start-up") << int(Curve::Slit) << 5e-5 << 5e-7;
    QTest::newRow("circle at start-up") << int(Curve::Circle) << 5e-5 << 5e-7;
    QTest::newRow("slit, wide and blue") << int(Curve::Slit) << 3e-4 << 4e-7;
    QTest::newRow("circle, narrow and red") << int(Curve::Circle) << 2e-5 << 6.5e-7;
}

void TestChart::traceColoursAndVertices()
{
    QFETCH(int, curve);
    QFETCH(double, diameter);
    QFETCH(double, wavelength);
    const Curve c = Curve(curve);
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    traceCurve(image, c, diameter, wavelength);
    const QRgb colour = curveKind(c).color;
    const CurvePolyline poly = computeCurveExact(curveKind(c).intensity, diameter, wavelength);
    for (int x = 0; x < Width; ++x) {
        // The vertex for column x is at index x + 1, so index 0 is passed over; the peak at column
        // 320 is poly[321].
        const QPoint v = poly[static_cast<std::size_t>(x + 1)];
        QCOMPARE(image.pixel(v), colour);
    }
    // Aliased: every pixel is either the curve's pure colour or untouched.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            QVERIFY(image.pixel(x, y) == colour || image.pixel(x, y) == White);
    QCOMPARE(image.pixel(poly[321]), colour);
    QCOMPARE(poly[321], QPoint(320, 20));
}

void TestChart::traceDrawsOverWhatIsThere()
{
    // Deep copies, so the traces leave m_background intact for the comparisons at the end.
    QImage blackThenRed = m_background.copy();
    QImage redThenBlack = m_background.copy();
    traceCurve(blackThenRed, Curve::Slit, 5e-5L, 5e-7L);
    traceCurve(blackThenRed, Curve::Circle, 5e-5L, 5e-7L);
    traceCurve(redThenBlack, Curve::Circle, 5e-5L, 5e-7L);
    traceCurve(redThenBlack, Curve::Slit, 5e-5L, 5e-7L);
    const QRgb slit = curveKind(Curve::Slit).color;
    const QRgb circle = curveKind(Curve::Circle).color;
    // Both curves share the peak at (320, 20): the later one lies on top.
    QCOMPARE(blackThenRed.pixel(320, 20), circle);
    QCOMPARE(redThenBlack.pixel(320, 20), slit);
    // Where they do not cross, each shows in both orders; the background stays.
    QCOMPARE(blackThenRed.pixel(220, 620), slit);
    QCOMPARE(redThenBlack.pixel(220, 620), slit);
    // One pixel on the axis and one inside the box of the label "0,5": tracing must not clear what
    // it does not cross.
    QCOMPARE(blackThenRed.pixel(AxisColumn, 400), m_background.pixel(AxisColumn, 400));
    QCOMPARE(blackThenRed.pixel(407, 640), m_background.pixel(407, 640));
}

void TestChart::highResolutionBackground()
{
    const QImage hi = renderChartBackground(2.0);
    QCOMPARE(hi.size(), QSize(1280, 1360));
    QCOMPARE(hi.devicePixelRatio(), 2.0);
    // The axis is two device pixels wide, and the picture is not a scaled copy
    // where it has text.
    for (int y = 2 * AxisTop; y < 2 * (TickBottom + 1); ++y) {
        // pixel() counts device pixels whatever the ratio, so logical column c covers columns 2c
        // and 2c + 1.
        QVERIFY(isAxisGrey(hi.pixel(2 * AxisColumn, y)));
        QVERIFY(isAxisGrey(hi.pixel(2 * AxisColumn + 1, y)));
    }
    QCOMPARE(hi.pixel(2 * AxisColumn - 1, 400), White);
    QCOMPARE(hi.pixel(2 * AxisColumn + 2, 400), White);
    const QImage scaled = m_background.scaled(1280, 1360);
    // The cut-out holds the labels, caption and arrow. Images of different formats never compare
    // equal, so without the conversion this could pass on the format alone.
    QVERIFY(hi.copy(780, 1260, 440, 90) != scaled.copy(780, 1260, 440, 90).convertToFormat(hi.format()));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"
