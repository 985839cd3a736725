// The window worked by finger, at the scales a browser's page gives it (the
// screen's scale factor, as the web edition sets it): taps scattered as a
// finger's are act on the control they aim at, a drag over the chart reads
// the point a finger's width above the finger, and the mouse works as
// before. Run with QT_SCALE_FACTOR=2 too: a tablet's screen, two device
// pixels per CSS pixel, the page's scale on top of that.
#include "ChartMapping.h"
#include "FingerInput.h"
#include "ScreenScale.h"
#include "WindowFixture.h"

#include <QBackingStore>
#include <QTouchEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QtMath>

#include <cmath>
#include <random>

namespace {

// A finger's taps scatter around where they aim: normal, 8 CSS pixels
// (1.5 mm on an iPad) in each direction.
constexpr qreal Scatter = 8.0; // CSS pixels
constexpr int Taps = 100;
constexpr int Needed = 97;

// The scales the page gives the window on an iPad (the browser's page
// width or height over the window's), in platforms' frames, and at 1.
const QList<std::pair<const char *, qreal>> &scales()
{
    static const QList<std::pair<const char *, qreal>> list {
        { "1:1", 1.0 },
        { "iPad mini upright 744", 744.0 / 969 },
        { "iPad mini across 744 high", 744.0 / 689 },
        { "iPad upright 820", 820.0 / 969 },
        { "iPad across 820 high", 820.0 / 689 },
        { "iPad Pro upright 1024", 1024.0 / 969 },
        { "frame 462 x 666", 462.0 / 969 },
        { "frame 498 x 897", 498.0 / 969 },
        { "frame 650 x 744", 650.0 / 969 },
        // The frame 498 wide on an iPad's screen of two device pixels per
        // CSS pixel: the chart begins between two device pixels.
        { "frame 498 x 897 on an iPad", 2 * 354.0 / 689 },
    };
    return list;
}

// How far two rectangles lie apart (0 where they touch or overlap).
qreal gap(const QRectF &a, const QRectF &b)
{
    const qreal dx = std::max({ a.left() - b.right(), 0.0, b.left() - a.right() });
    const qreal dy = std::max({ a.top() - b.bottom(), 0.0, b.top() - a.bottom() });
    return std::hypot(dx, dy);
}
qreal distance(QPointF p, const QRectF &r)
{
    return gap(QRectF(p, QSizeF(0, 0)), r);
}

} // namespace

class TestFinger : public WindowTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void taps_data();
    void taps();
    void reading_data();
    void reading();
    void secondFingerClicksNothing();
    void mouseAsBefore();

private:
    // The window's pixels per CSS pixel at the row's scale.
    qreal scale() const { return ScreenScale::factor(f->form()->screen()); }
    QWindow *window() const { return f->form()->windowHandle(); }
    void tap(QPointF at);
    // A control a tap may act on, and where it is drawn (in the window's pixels).
    struct Target
    {
        QString name;
        QRectF rect;
    };
    QList<Target> targets() const;
    // Where the window's backing store shows the chart's picture, pixel for
    // pixel: the device pixel of its corner, or none.
    std::optional<QPoint> pictureOrigin() const;
    // The device pixel at the centre of the mark's cross in the backing
    // store (its arms one device pixel wide, two at QT_SCALE_FACTOR=2, and
    // then the left or upper one), or none.
    std::optional<QPoint> markCentre() const;

    QPointingDevice *m_finger = nullptr;
};

void TestFinger::initTestCase()
{
    WindowTestCase::initTestCase();
    m_finger = QTest::createTouchDevice();
}

void TestFinger::cleanupTestCase()
{
    // The toolkit keeps a test's touch screen until it is deleted.
    delete m_finger;
    m_finger = nullptr;
}

void TestFinger::init()
{
    qreal factor = 1.0;
    for (const auto &[name, value] : scales())
        if (QByteArray(QTest::currentDataTag()).endsWith(QByteArray(" at ") + name))
            factor = value;
    // The screen scaled before the window shows, as the page does it
    // before the program's window is first drawn.
    ScreenScale::apply(QGuiApplication::primaryScreen(), factor);
    WindowTestCase::init();
    // The ratio as the toolkit keeps it, to a few millionths: the screen's
    // own (QT_SCALE_FACTOR, 1 where unset) times the page's scale.
    const qreal screenRatio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
        ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
        : 1.0;
    QVERIFY(std::abs(f->form()->devicePixelRatio() - screenRatio * factor) < 1e-4);
    f->closeInfo();
}

void TestFinger::cleanup()
{
    WindowTestCase::cleanup();
    ScreenScale::apply(QGuiApplication::primaryScreen(), 1.0);
}

void TestFinger::tap(QPointF at)
{
    const QPoint p = at.toPoint();
    QTest::touchEvent(window(), m_finger).press(0, p, window());
    QTest::touchEvent(window(), m_finger).release(0, p, window());
}

QList<TestFinger::Target> TestFinger::targets() const
{
    QList<Target> list;
    const auto in = [this](QWidget *w, const QRect &r) {
        return QRectF(w->mapTo(f->form(), r.topLeft()), QSizeF(r.size()));
    };
    for (const char *bar : { "ScrollBar1", "ScrollBar2" }) {
        QScrollBar *b = f->scrollBar(bar);
        list.append({ QStringLiteral("%1 left arrow").arg(bar), in(b, scrollBarRect(b, QStyle::SC_ScrollBarSubLine)) });
        list.append({ QStringLiteral("%1 right arrow").arg(bar), in(b, scrollBarRect(b, QStyle::SC_ScrollBarAddLine)) });
    }
    for (const char *name : { "CheckBox1", "CheckBox2", "Button1", "Button2", "Ende" }) {
        QWidget *w = f->widget(name);
        list.append({ QString::fromLatin1(name), in(w, w->rect()) });
    }
    return list;
}

std::optional<QPoint> TestFinger::pictureOrigin() const
{
    const auto *store = static_cast<const QImage *>(f->form()->backingStore()->paintDevice());
    const QImage &picture = f->chart()->deviceImage();
    // Around where the chart begins, which in a window scaled by a
    // fractional factor lies between device pixels; compared on a band of
    // rows near the picture's bottom, away from the mark, but for its last
    // column, which may lie beyond the device pixels of the chart's area.
    const QPointF begins = QPointF(f->chart()->mapTo(f->form(), QPoint())) * f->form()->devicePixelRatio();
    const int top = picture.height() - 40;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint at(qFloor(begins.x()) + dx, qFloor(begins.y()) + dy);
            bool same = at.x() >= 0 && at.x() + picture.width() <= store->width() && at.y() >= 0;
            for (int y = top; same && y < top + 20; ++y)
                for (int x = 0; same && x < picture.width() - 1; ++x)
                    same = (store->pixel(at.x() + x, at.y() + y) | 0xff000000u) == (picture.pixel(x, y) | 0xff000000u);
            if (same)
                return at;
        }
    }
    return std::nullopt;
}

std::optional<QPoint> TestFinger::markCentre() const
{
    const auto *store = static_cast<const QImage *>(f->form()->backingStore()->paintDevice());
    const QRgb mark = QColor::fromRgb(ChartView::MarkColour).rgb();
    // The vertical arms lie in the column with the most of the mark's
    // pixels, the horizontal ones in the row with the most (the first of
    // two, where the arms are two device pixels wide).
    QMap<int, int> columns;
    QMap<int, int> rows;
    for (int y = 0; y < store->height(); ++y) {
        for (int x = 0; x < store->width(); ++x) {
            if ((store->pixel(x, y) | 0xff000000u) == mark) {
                ++columns[x];
                ++rows[y];
            }
        }
    }
    if (columns.isEmpty())
        return std::nullopt;
    const auto most = [](const QMap<int, int> &counts) {
        return std::max_element(counts.constKeyValueBegin(), counts.constKeyValueEnd(),
            [](const auto &a, const auto &b) { return a.second < b.second; })->first;
    };
    return QPoint(most(columns), most(rows));
}

void TestFinger::taps_data()
{
    QTest::addColumn<QString>("aim");
    for (const char *aim : { "ScrollBar1 right arrow", "ScrollBar1 left arrow", "ScrollBar2 right arrow",
             "ScrollBar2 left arrow", "CheckBox1", "CheckBox2", "Button1", "Button2", "Ende" }) {
        for (const auto &[name, factor] : scales())
            QTest::newRow((QByteArray(aim) + " at " + name).constData()) << QString::fromLatin1(aim);
    }
}

void TestFinger::taps()
{
    QFETCH(QString, aim);
    // What each tap did is told by the controls' own signals; the buttons'
    // handlers are taken off, so that the window stays as it is (no info
    // panel over the controls, no end) while the taps are counted.
    for (const char *button : { "Button1", "Button2", "Ende" })
        QObject::disconnect(f->button(button), &QPushButton::clicked, f->form(), nullptr);
    // Away from the ends, so that a step either way shows.
    f->scrollBar("ScrollBar1")->setValue(150);
    f->scrollBar("ScrollBar2")->setValue(520);

    const QList<Target> all = targets();
    const Target aimed = *std::find_if(all.begin(), all.end(), [&](const Target &t) { return t.name == aim; });
    // Where another control lies nearer than this, a scattered finger lands
    // nearer to it more often than 3 times in 100 (the normal distribution's
    // 97th percentile is 1.88 sigma): there the nearer control wins.
    const qreal tooClose = 2 * 1.881 * Scatter / scale(); // the window's pixels
    qreal nearestOther = 1e9;
    for (const Target &t : all)
        if (t.name != aim)
            nearestOther = std::min(nearestOther, gap(aimed.rect, t.rect));
    const bool alone = nearestOther >= tooClose;

    const quint32 seed = qHash(QString::fromLatin1(QTest::currentDataTag()));
    qInfo("seed %u; the nearest other control %.1f CSS pixels away (too close below %.1f)", seed,
        nearestOther * scale(), tooClose * scale());
    std::mt19937 random(seed);
    std::normal_distribution<double> scatter(0.0, Scatter / scale());

    int asAimed = 0;
    for (int i = 0; i < Taps; ++i) {
        const QPointF at = aimed.rect.center() + QPointF(scatter(random), scatter(random));
        const int before1 = f->scrollBar("ScrollBar1")->value();
        const int before2 = f->scrollBar("ScrollBar2")->value();
        QMap<QString, int> clicks;
        QList<QMetaObject::Connection> spies;
        for (const char *name : { "CheckBox1", "CheckBox2", "Button1", "Button2", "Ende" })
            spies << connect(f->child<QAbstractButton>(name), &QAbstractButton::clicked, this,
                [&clicks, name] { ++clicks[QString::fromLatin1(name)]; });
        tap(at);
        for (const auto &spy : spies)
            disconnect(spy);
        QMap<QString, int> acted = clicks;
        const int step1 = f->scrollBar("ScrollBar1")->value() - before1;
        const int step2 = f->scrollBar("ScrollBar2")->value() - before2;
        for (const auto &[bar, step] : { std::pair { QStringLiteral("ScrollBar1"), step1 }, { QStringLiteral("ScrollBar2"), step2 } }) {
            if (step == 0)
                continue;
            const QString what = QStringLiteral("tap %1 at (%2, %3): %4 moved by %5")
                                     .arg(i)
                                     .arg(at.x(), 0, 'f', 1)
                                     .arg(at.y(), 0, 'f', 1)
                                     .arg(bar)
                                     .arg(step);
            QVERIFY2(std::abs(step) == 1, qPrintable(what)); // never ten steps
            acted[bar + (step > 0 ? QStringLiteral(" right arrow") : QStringLiteral(" left arrow"))] = 1;
        }
        const QString where = QStringLiteral("tap %1 at (%2, %3) acted on: %4")
                                  .arg(i)
                                  .arg(at.x(), 0, 'f', 1)
                                  .arg(at.y(), 0, 'f', 1)
                                  .arg(QStringList(acted.keys()).join(QStringLiteral(", ")));
        QVERIFY2(acted.size() <= 1, qPrintable(where));
        for (auto it = acted.cbegin(); it != acted.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(where));
        if (acted.contains(aim)) {
            ++asAimed;
        } else if (!acted.isEmpty()) {
            // Only a control nearer to the finger than the one aimed at.
            const Target other = *std::find_if(
                all.begin(), all.end(), [&](const Target &t) { return t.name == acted.firstKey(); });
            QVERIFY2(!alone, qPrintable(where));
            QVERIFY2(distance(at, other.rect) <= distance(at, aimed.rect), qPrintable(where));
        }
        // The check boxes back as they were.
        for (const char *name : { "CheckBox1", "CheckBox2" })
            if (clicks.value(QString::fromLatin1(name)) % 2)
                f->checkBox(name)->toggle();
    }
    qInfo("%d of %d taps acted on %s as aimed", asAimed, Taps, qPrintable(aim));
    if (alone)
        QVERIFY2(asAimed >= Needed, qPrintable(QStringLiteral("%1 of %2 taps").arg(asAimed).arg(Taps)));
}

void TestFinger::reading_data()
{
    QTest::addColumn<QPoint>("start"); // where the finger lands, on the chart
    QTest::addColumn<bool>("below"); // the point read lies below the finger
    for (const auto &[name, factor] : scales()) {
        QTest::newRow((QByteArray("middle at ") + name).constData()) << QPoint(320, 400) << false;
        QTest::newRow((QByteArray("near the top at ") + name).constData()) << QPoint(200, 30) << true;
    }
}

void TestFinger::reading()
{
    QFETCH(QPoint, start);
    QFETCH(bool, below);
    if (f->form()->devicePixelRatio() < 1.0) {
        // Below one device pixel per pixel the painter must scale down too,
        // as the browser's Qt does; Debian 12's desktop Qt paints unscaled there.
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDevicePixelRatio(0.5);
        if (QPainter(&probe).deviceTransform().m11() != 0.5)
            QSKIP("this Qt's painter does not scale below one device pixel per pixel");
    }
    ChartView *chart = f->chart();
    QLineEdit *angle = f->edit("Winkel");
    QLineEdit *intensity = f->edit("Intensitaet");
    const QImage picture = chart->shownImage();
    const qreal finger_ = FingerInput::FingerWidth * 96 / scale(); // a finger's width in the window's pixels
    const auto finger = [this](QEvent::Type type, QPointF at) {
        const auto state = type == QEvent::TouchBegin ? QEventPoint::State::Pressed
            : type == QEvent::TouchEnd                ? QEventPoint::State::Released
                                                      : QEventPoint::State::Updated;
        const QPointF global = f->form()->mapToGlobal(at);
        QTouchEvent touch(type, m_finger, Qt::NoModifier, { QEventPoint(0, state, global, global) });
        QCoreApplication::sendEvent(f->form(), &touch);
    };
    const QPoint origin = chart->mapTo(f->form(), QPoint());

    // A slow drag to the right, a window pixel at a time, the finger in
    // the middle of a pixel (given to the window as the platform gives a
    // finger, fractions kept): the mark moves a chart pixel at a time, and
    // the fields read where it stands.
    const QPointF first = QPointF(origin + start) + QPointF(0.5, 0.5);
    for (int dx = 0; dx <= 12; ++dx) {
        finger(dx ? QEvent::TouchUpdate : QEvent::TouchBegin, first + QPointF(dx, 0));
        const int y = int(std::floor(start.y() + 0.5 + (below ? finger_ : -finger_)));
        const QPoint expected(start.x() + dx, std::clamp(y, 0, ChartMapping::Height - 1));
        QTRY_COMPARE(chart->mark(), std::optional<QPoint>(expected));
        const QString shownAngle = angle->text();
        const QString shownIntensity = intensity->text();
        QVERIFY(!shownAngle.trimmed().isEmpty());
        // The same as the mouse on that pixel gives.
        QMouseEvent mouse(QEvent::MouseMove, QPointF(expected) + QPointF(0.5, 0.5), chart->mapToGlobal(QPointF(expected)),
            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &mouse);
        QTRY_COMPARE(angle->text(), shownAngle);
        QCOMPARE(intensity->text(), shownIntensity);
        // The mark is on the screen only, in its own colour, centred on the
        // device pixel of the chart's picture under the middle of the pixel
        // read: not one beside it, also where the chart begins between two
        // device pixels.
        const std::optional<QPoint> pictureAt = pictureOrigin();
        QVERIFY2(pictureAt, "the chart's picture is not on the screen pixel for pixel");
        const qreal ratio = f->chart()->deviceImage().devicePixelRatio();
        const QPoint centre = *pictureAt
            + QPoint(qFloor((expected.x() + 0.5) * ratio), qFloor((expected.y() + 0.5) * ratio));
        QTRY_COMPARE(markCentre(), std::optional<QPoint>(centre));
        QCOMPARE(chart->shownImage(), picture);
    }
    // Lifting the finger: the mark goes, the values stay.
    const QString lastAngle = angle->text();
    const QString lastIntensity = intensity->text();
    finger(QEvent::TouchEnd, first + QPointF(12, 0));
    QTRY_VERIFY(!chart->mark());
    QCOMPARE(angle->text(), lastAngle);
    QCOMPARE(intensity->text(), lastIntensity);
    // The copy has no mark: it is the chart's own picture.
    QCOMPARE(chart->shownImage(), picture);
}

void TestFinger::secondFingerClicksNothing()
{
    // Two fingers are the browser's, to zoom: a finger on "Kreisblende",
    // then a second one, and both lifted: nothing ticked, nothing read.
    QCheckBox *box = f->checkBox("CheckBox2");
    const QPoint at = box->mapTo(f->form(), box->rect().center());
    QTest::touchEvent(window(), m_finger).press(0, at, window());
    QTest::touchEvent(window(), m_finger).stationary(0).press(1, at + QPoint(200, 100), window());
    QTest::touchEvent(window(), m_finger).release(0, at, window()).release(1, at + QPoint(200, 100), window());
    QVERIFY(!box->isChecked());
    QVERIFY(!f->chart()->mark());
    // One finger again: a tap ticks it.
    tap(at);
    QTRY_VERIFY(box->isChecked());
}

void TestFinger::mouseAsBefore()
{
    // A click in the trough beside an arrow is the trough's (ten steps),
    // and the mouse over the chart shows no mark.
    QScrollBar *bar = f->scrollBar("ScrollBar1");
    bar->setValue(150);
    const QRect arrow = scrollBarRect(bar, QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, arrow.center() - QPoint(arrow.width() / 2 + 4, 0));
    QCOMPARE(bar->value(), 150 + bar->pageStep());
    QTest::mouseMove(f->chart(), QPoint(300, 300));
    QTRY_COMPARE(f->edit("Winkel")->text().isEmpty(), false);
    QVERIFY(!f->chart()->mark());
}

QTEST_MAIN(TestFinger)
#include "tst_finger.moc"
