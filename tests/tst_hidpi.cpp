// The window on a screen of device pixel ratio 2 (run with QT_SCALE_FACTOR=2).
#include "ChartBackground.h"
#include "TestPictures.h"
#include "Units.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QtTest>

#include <memory>

namespace {

// Whether @p colour is one of the curves' colours.
bool isCurveColour(QRgb colour)
{
    for (std::size_t i = 0; i < CurveCount; ++i)
        if (curveKind(Curve(i)).color == colour)
            return true;
    return false;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sharpChart_data();
    void sharpChart();
    void layoutInLogicalPixels();
    void everyStepReachesTheScreen();

private:
    std::unique_ptr<WindowFixture> f;
};

void TestHiDpi::initTestCase()
{
    setUpTestApplication();
    f = std::make_unique<WindowFixture>();
    QCOMPARE(f->form()->devicePixelRatio(), 2.0);

    f->closeInfo();
}

void TestHiDpi::sharpChart_data()
{
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("wavelength");
    QTest::addColumn<bool>("circle");
    QTest::newRow("slit at start") << 50 << 500 << false;
    QTest::newRow("both, wide and red") << 170 << 640 << true;
    QTest::newRow("both, narrow and blue") << 20 << 400 << true;
}

void TestHiDpi::sharpChart()
{
    QFETCH(int, diameter);
    QFETCH(int, wavelength);
    QFETCH(bool, circle);
    f->scrollBar("ScrollBar1")->setValue(diameter);
    f->scrollBar("ScrollBar2")->setValue(wavelength);
    if (f->checkBox("CheckBox2")->isChecked() != circle)
        f->click("CheckBox2");
    f->scrollBar("ScrollBar1")->setValue(diameter + 1);
    f->scrollBar("ScrollBar1")->setValue(diameter);

    // The chart paints itself at the screen's resolution.
    const QImage screen = f->chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), QSize(1280, 1360));
    const QImage &device = f->chart()->deviceImage();
    QCOMPARE(device.size(), QSize(1280, 1360));
    QCOMPARE(screen, device.convertToFormat(QImage::Format_RGB32));
    // A scroll step copies its changes straight into the window's backing
    // store, also at the screen's resolution.
    QVERIFY(f->chart()->visibleRegion().boundingRect().width() > 300);
    const QString storeDiff = storeDifference(f->chart());
    QVERIFY2(storeDiff.isEmpty(), qPrintable(storeDiff));

    // The axis is two device pixels wide, not a scaled-up picture.
    for (int y : { 100, 500, 900, 1200 })
        if (!isCurveColour(device.pixel(640, y))) {
            QVERIFY(isAxisGrey(device.pixel(640, y)));
            QVERIFY(isAxisGrey(device.pixel(641, y)));
            QCOMPARE(device.pixel(639, y), qRgb(255, 255, 255));
            QCOMPARE(device.pixel(642, y), qRgb(255, 255, 255));
        }
    QCOMPARE(device.copy(780, 1260, 440, 90), renderChartBackground(2.0).copy(780, 1260, 440, 90));

    // Every vertex of the curves lies where the model puts it, at double resolution,
    // and the curves keep their pure colours.
    const QList<Curve> curves = circle ? QList<Curve> { Curve::Slit, Curve::Circle } : QList<Curve> { Curve::Slit };
    for (Curve c : curves) {
        const CurvePolyline p
            = computeCurveFast(c, Units::fromMicrometres(diameter), Units::fromNanometres(wavelength));
        for (int x = 0; x < 640; ++x) {
            const QPoint v = p[static_cast<std::size_t>(x + 1)] * 2;
            const QRgb colour = device.pixel(v);
            QVERIFY2(isCurveColour(colour), qPrintable(QString("vertex %1,%2").arg(v.x()).arg(v.y())));
        }
    }

    // The clipboard still gets the 640 x 680 chart with the same traces.
    f->click("Button1");
    const QString diff = firstDifference(QGuiApplication::clipboard()->image(),
        expectedChart(curves, Units::fromMicrometres(diameter), Units::fromNanometres(wavelength)));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestHiDpi::layoutInLogicalPixels()
{
    QCOMPARE(f->chart()->geometry(), QRect(8, 8, 640, 680));
    QCOMPARE(f->widget("Panel1")->geometry(), QRect(656, 8, 313, 201));
    QCOMPARE(f->widget("ScrollBar1")->geometry(), QRect(16, 148, 217, 12));
    // The curve is two logical pixels wide: four device pixels on the baseline.
    f->scrollBar("ScrollBar1")->setValue(f->scrollBar("ScrollBar1")->maximum());
    f->scrollBar("ScrollBar2")->setValue(f->scrollBar("ScrollBar2")->minimum());
    if (f->checkBox("CheckBox2")->isChecked())
        f->click("CheckBox2");
    const QImage &device = f->chart()->deviceImage();
    int thickness = 0;
    for (int y = 1200; y < 1260; ++y)
        thickness += device.pixel(40, y) == curveKind(Curve::Slit).color;
    QCOMPARE(thickness, 4);
}

void TestHiDpi::everyStepReachesTheScreen()
{
    // A drag across both bars, with one and with both curves: after each
    // step the window's backing store shows the chart's picture at the
    // screen's resolution, with nothing left over from the step before.
    for (bool circle : { false, true }) {
        if (f->checkBox("CheckBox2")->isChecked() != circle)
            f->click("CheckBox2");
        QScrollBar *aperture = f->scrollBar("ScrollBar1");
        QScrollBar *wavelength = f->scrollBar("ScrollBar2");
        for (int value = aperture->minimum(); value <= aperture->maximum(); value += 7) {
            aperture->setValue(value);
            const QString diff = storeDifference(f->chart());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("aperture %1: %2").arg(value).arg(diff)));
        }
        for (int value = wavelength->minimum(); value <= wavelength->maximum(); value += 11) {
            wavelength->setValue(value);
            const QString diff = storeDifference(f->chart());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("wavelength %1: %2").arg(value).arg(diff)));
        }
    }
}

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
