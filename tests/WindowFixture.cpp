/*
 * Opens the window for a test, works its controls by name and compares what it shows with a chart
 * drawn afresh by the model's functions. WindowTestCase sets the application up once and gives
 * each test function its own WindowFixture, through which the test clicks, tabs and waits. The
 * picture comparisons return a text that describes the first difference and is empty when there is
 * none, so a check can print the reason it failed.
 */
#include "WindowFixture.h"

#include "Application.h"
#include "ChartBackground.h"
#include "FingerInput.h"
#include "Units.h"

#include <QBackingStore>
#include <QScreen>
#include <QtTest>

#include <cstring>

namespace {

const QLocale German(QLocale::German, QLocale::Germany);

// The offscreen platform says for every window with a minimum size that it
// cannot pass size hints on; that says nothing about the program.
QtMessageHandler defaultHandler = nullptr;

// Drops a message only when its whole text matches; everything else goes on to the handler that
// WindowFixture's constructor replaced.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    defaultHandler(type, context, message);
}

} // namespace

void setUpTestApplication()
{
    Application::setUp();
    // Set after Application::setUp(), so that German is the default whatever that call sets.
    QLocale::setDefault(German);
}

QImage expectedChart(const QList<Curve> &traces, long double diameter, long double wavelength)
{
    // Drawn once: its text makes it the costliest part of a soak's check.
    static const QImage background = renderChartBackground();
    // The curves go onto a deep copy, so the static background stays without them for the next
    // call.
    QImage image = background.copy();
    // A later curve paints over an earlier one, so the order of the list decides the colour where
    // they cross.
    for (Curve curve : traces)
        traceCurve(image, curve, diameter, wavelength);
    return image;
}

QString firstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // Both pictures get the same 32-bit format, so that the loops below can read their rows as
    // QRgb values.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    if (a == e)
        return {};
    // Goes from the top row down and from left to right, so the pixel named is the leftmost one in
    // the topmost row that differs. Colours are written in hexadecimal with alpha first: the
    // circle's pure red reads ffff0000.
    for (int y = 0; y < a.height(); ++y) {
        const auto *al = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *el = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (al[x] != el[x])
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(al[x], 8, 16)
                    .arg(el[x], 8, 16);
    }
    return {};
}

QImage screenPixels(QWidget *widget)
{
    QWidget *window = widget->window();
    // grabWindow() counts from the window's corner, so the widget's own corner is mapped to the
    // window first.
    const QPoint origin = widget->mapTo(window, QPoint(0, 0));
    const QPixmap shot
        = window->screen()->grabWindow(window->winId(), origin.x(), origin.y(), widget->width(), widget->height());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

QString storeDifference(ChartView *chart)
{
    QWidget *window = chart->window();
    QBackingStore *store = window->backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return QStringLiteral("the window has no picture as its backing store");
    // The cast relies on the devType() check above, which lets only a QImage through.
    const QImage &stored = *static_cast<const QImage *>(store->paintDevice());
    const QImage &device = chart->deviceImage();
    const qreal ratio = device.devicePixelRatio();
    const QRect visible = chart->visibleRegion().boundingRect();
    // A chart that is wholly covered or hidden has nothing to compare, which counts as no
    // difference.
    if (visible.isEmpty())
        return QString();
    // Turns logical coordinates into device pixels: at a ratio of 1.5, a part at (10, 20) of size
    // 100 x 50 becomes one at (15, 30) of size 150 x 75.
    const auto scaled = [ratio](const QRect &r) {
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };
    // The same part has two positions, because the store spans the whole window and the device
    // picture only the chart.
    const QRect inStore = scaled(QRect(chart->mapTo(window, visible.topLeft()), visible.size()));
    const QRect inDevice = scaled(visible);
    // Opaque pixels have the same bytes in the 32-bit formats: compare rows
    // as they stand, and make pictures only to describe a difference.
    const auto rowBytes = static_cast<std::size_t>(inDevice.width()) * sizeof(QRgb);
    // The row comparison needs 32-bit pixels and a part that lies within the store, or it would
    // read outside the rows. Otherwise it is skipped and the converted pictures below decide.
    bool same = stored.depth() == 32 && stored.rect().contains(inStore);
    for (int y = 0; same && y < inDevice.height(); ++y)
        same = std::memcmp(stored.constScanLine(inStore.y() + y) + inStore.x() * sizeof(QRgb),
                   device.constScanLine(inDevice.y() + y) + inDevice.x() * sizeof(QRgb), rowBytes)
            == 0;
    if (same)
        return QString();
    const QString diff = firstDifference(stored.copy(inStore).convertToFormat(QImage::Format_RGB32),
        device.copy(inDevice).convertToFormat(QImage::Format_RGB32));
    // An empty text here means that the bytes differed but the colours did not. The pixel in the
    // text counts in device pixels from the part's corner, while the part itself is given in the
    // chart's logical coordinates.
    return diff.isEmpty() ? diff
                          : QStringLiteral("in the part at (%1, %2) of size %3 x %4: %5")
                                .arg(visible.x())
                                .arg(visible.y())
                                .arg(visible.width())
                                .arg(visible.height())
                                .arg(diff);
}

QPoint scrollBarPart(QScrollBar *bar, QStyle::SubControl part)
{
    return scrollBarRect(bar, part).center();
}

QRect scrollBarRect(QScrollBar *bar, QStyle::SubControl part)
{
    // Asks FingerInput for the rectangle, so the tests aim at the same geometry and keep no
    // calculation of their own.
    return FingerInput::scrollBarPart(bar, part);
}

const QStringList &WindowFixture::tabOrder()
{
    static const QStringList order = { QStringLiteral("ScrollBar1"), QStringLiteral("Durchmesser"),
        QStringLiteral("CheckBox1"), QStringLiteral("CheckBox2"), QStringLiteral("Button1"), QStringLiteral("Ende"),
        QStringLiteral("Button2"), QStringLiteral("Winkel"), QStringLiteral("Intensitaet"),
        QStringLiteral("ScrollBar2"), QStringLiteral("Edit1") };
    return order;
}

WindowFixture::WindowFixture()
{
    // After the test framework's own handler, which it installs when the tests start.
    static const bool quiet = [] {
        // Installed once for the whole run. A second installation would return quietHandler itself
        // as the previous handler, and it would then call itself without end.
        defaultHandler = qInstallMessageHandler(quietHandler);
        return true;
    }();
    Q_UNUSED(quiet);
    m_form = std::make_unique<TForm1>();
    m_form->move(0, 0);
    m_form->show();
    // Tests need a window that is on the screen, so the run ends here if it does not appear.
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qFatal("the window did not show");
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::click(const char *name)
{
    QWidget *w = widget(name);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void WindowFixture::act(const QString &action)
{
    // "ScrollBar1=64" splits into a name and a value; a name without "=" stays in one piece and is
    // clicked. Button3 goes through closeInfo(), which also waits for the uncovered chart.
    const QStringList parts = action.split(QLatin1Char('='));
    if (parts.size() == 2)
        scrollBar(parts[0].toLatin1().constData())->setValue(parts[1].toInt());
    else if (action == QLatin1String("Button3"))
        closeInfo();
    else
        click(action.toLatin1().constData());
}

void WindowFixture::expectTabCycle()
{
    const QStringList &order = tabOrder();
    scrollBar("ScrollBar1")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget("ScrollBar1"));
    // Runs up to and including order.size(): with 11 names the last press gives 11 % 11 = 0, which
    // checks the step back to ScrollBar1.
    for (int i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i % order.size()]);
    }
}

void WindowFixture::tabTo(const char *name)
{
    QWidget *target = widget(name);
    QVERIFY2(target, name);
    // Needs no press if the target already has the keyboard. The limit of one round ends the loop
    // when Tab never reaches it, and the comparison below then fails.
    for (qsizetype presses = 0; presses < tabOrder().size() && QApplication::focusWidget() != target; ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
}

QList<Curve> WindowFixture::tickedCurves() const
{
    QList<Curve> ticked;
    if (checkBox("CheckBox1")->isChecked())
        ticked << Curve::Slit;
    if (checkBox("CheckBox2")->isChecked())
        ticked << Curve::Circle;
    return ticked;
}

// The panel has to be gone right after the click, while the chart is given time: the condition is
// tested again as events are processed, until it holds or the wait runs out.
void WindowFixture::closeInfo()
{
    click("Button3");
    QVERIFY(!widget("Panel5")->isVisible());
    // The uncovered chart reaches the screen with the next paint.
    const bool shown = QTest::qWaitFor([this] {
        // At other ratios the offscreen screen cannot be grabbed whole: there
        // the chart has been painted once it holds a picture at the screen's ratio.
        if (chart()->devicePixelRatio() != 1.0)
            return chart()->deviceImage().devicePixelRatio() == chart()->devicePixelRatio();
        // Drawn afresh and on the screen.
        const QImage fresh = expectedChart(tickedCurves(), Units::fromMicrometres(scrollBar("ScrollBar1")->value()),
            Units::fromNanometres(scrollBar("ScrollBar2")->value()));
        // Both parts are needed: the first shows that the chart holds the right picture, the
        // second that this picture has reached the window's backing store.
        return chart()->shownImage() == fresh && storeDifference(chart()).isEmpty();
    });
    QVERIFY(shown);
}

void WindowTestCase::initTestCase()
{
    setUpTestApplication();
}

void WindowTestCase::init()
{
    // Set again for each test, so that a locale changed by one does not carry over, and before the
    // window is made, because NumberFormat falls back on the default locale.
    QLocale::setDefault(German);
    f = std::make_unique<WindowFixture>();
}

void WindowTestCase::cleanup()
{
    // Without this the old window would still be open while init() builds the next one.
    f.reset();
}
