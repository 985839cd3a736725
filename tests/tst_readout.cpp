/*
 * Drives the real window with a simulated mouse and checks the two cursor fields, the copied
 * picture and both ways of closing. init() prepares the window before each test and each data row.
 * The readout tests move the cursor and then wait for the field texts, because mouse events arrive
 * through the event loop. The clipboard tests operate the controls, press Button1 and compare the
 * image pixel by pixel with a computed chart. The closing tests run the application's event loop
 * themselves and judge by its exit code.
 */
#include "Units.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);
// The fields are blanked with eight spaces, not emptied, so comparing with an empty string would
// fail.
const QString Blank(8, QLatin1Char(' '));

} // namespace

class TestReadout : public WindowTestCase
{
    Q_OBJECT

private slots:
    void init();

    void readout_data();
    void readout();
    void leavingTheChart_data();
    void leavingTheChart();
    void infoPanelKeepsTheReadout();
    void clipboard_data();
    void clipboard();
    void secondCopyReplacesFirst();
    void endeClosesTheWindow();
    void frameCloseEndsTheProgram();

private:
    void moveOntoChart();
};

// Qt Test calls init() before each test function and each of its data rows. This slot hides the
// one of the base class, which therefore has to be called by hand, and first, as the next line
// already uses f. Closing the info panel leaves the chart and the controls free for the mouse.
void TestReadout::init()
{
    WindowTestCase::init();
    f->closeInfo();
}

void TestReadout::moveOntoChart()
{
    // Two moves: a move to where the cursor already is counts for nothing.
    QTest::mouseMove(f->chart(), QPoint(99, 299));
    // Column 100 is (100 - 320) * 0.0057296 = -1.26 degrees, and row 300 is (620 - 300) / 6 =
    // 53.33 percent.
    QTest::mouseMove(f->chart(), QPoint(100, 300));
    // Only the angle is waited for. The percent is compared at once, so the test counts on both
    // fields being written together.
    QTRY_COMPARE(f->edit("Winkel")->text(), QStringLiteral("-1,26"));
    QCOMPARE(f->edit("Intensitaet")->text(), QStringLiteral("53,33"));
}

void TestReadout::readout_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QString>("angle");
    QTest::addColumn<QString>("percent");
    QTest::newRow("axis on the baseline") << German << QPoint(320, 620) << "0,00"
                                          << "0,00";
    QTest::newRow("left edge at 100 %") << German << QPoint(0, 20) << "-1,83"
                                        << "100,00";
    QTest::newRow("right edge, top row") << German << QPoint(639, 0) << "1,83"
                                         << "103,30";
    QTest::newRow("+0.5 degree tick, bottom row") << German << QPoint(407, 679) << "0,50"
                                                  << "-9,83";
    QTest::newRow("inner point") << German << QPoint(500, 500) << "1,03"
                                 << "20,00";
    // 13 columns right of the axis are 0.0745 degrees, shown as 0,07, and three rows above the
    // baseline are 3 / 6 = 0,50 percent.
    QTest::newRow("just right of the axis") << German << QPoint(333, 617) << "0,07"
                                            << "0,50";
    // One pixel off in both directions gives the smallest negative values, -0.0057 and -1 / 6.
    // Both keep their minus because they do not round to zero.
    QTest::newRow("just left of the axis, below the baseline") << German << QPoint(319, 621) << "-0,01"
                                                               << "-0,17";
    // 619 / 6 = 103.1667 shows as 103.20: from 100 on, the value is rounded to one decimal and a
    // zero is added.
    QTest::newRow("english, left edge") << English << QPoint(0, 1) << "-1.83"
                                        << "103.20";
    QTest::newRow("english, inner point") << English << QPoint(100, 300) << "-1.26"
                                          << "53.33";
    QTest::newRow("english, below the baseline") << English << QPoint(600, 650) << "1.60"
                                                 << "-5.00";
}

void TestReadout::readout()
{
    QFETCH(QLocale, locale);
    QFETCH(QPoint, cursor);
    QFETCH(QString, angle);
    QFETCH(QString, percent);
    // The window already exists, as init() has used it, so the locale must be picked up when the
    // values are written and not when the window is built.
    QLocale::setDefault(locale);
    // Come from elsewhere on the chart so that the move is a real one.
    QTest::mouseMove(f->chart(), QPoint(10, 10));
    QTest::mouseMove(f->chart(), cursor);
    QTRY_COMPARE(f->edit("Winkel")->text(), angle);
    QCOMPARE(f->edit("Intensitaet")->text(), percent);
}

void TestReadout::leavingTheChart_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("blanks");
    // Positions are relative to the named target. The chart ends at x = 648 and the panels begin
    // at 656, so 652 falls into the gap between them.
    QTest::newRow("gap between chart and panels") << "ClientArea" << QPoint(652, 300) << true;
    QTest::newRow("window background below the chart") << "ClientArea" << QPoint(300, 694) << true;
    QTest::newRow("window background right of the panels") << "ClientArea" << QPoint(990, 100) << true;
    // Bare Panel1 and Panel2 blank the fields, while bare Panel3 and Panel4 do not.
    QTest::newRow("Panel1, bare") << "Panel1" << QPoint(290, 20) << true;
    QTest::newRow("Panel2, bare") << "Panel2" << QPoint(10, 10) << true;
    QTest::newRow("Panel3, bare") << "Panel3" << QPoint(10, 10) << false;
    QTest::newRow("Panel4, bare") << "Panel4" << QPoint(10, 10) << false;
    // The controls lying on a panel leave the readout as it is, even on Panel1 and Panel2, whose
    // bare faces blank it. A move over a child must therefore not count as a move over its panel.
    QTest::newRow("Label1 on Panel1") << "Label1" << QPoint(5, 5) << false;
    QTest::newRow("Label5 on Panel1") << "Label5" << QPoint(5, 5) << false;
    QTest::newRow("ScrollBar1 on Panel1") << "ScrollBar1" << QPoint(100, 6) << false;
    QTest::newRow("Durchmesser on Panel1") << "Durchmesser" << QPoint(10, 10) << false;
    QTest::newRow("CheckBox1 on Panel1") << "CheckBox1" << QPoint(40, 8) << false;
    QTest::newRow("CheckBox2 on Panel1") << "CheckBox2" << QPoint(40, 8) << false;
    QTest::newRow("Button1 on Panel2") << "Button1" << QPoint(20, 10) << false;
    QTest::newRow("Ende on Panel2") << "Ende" << QPoint(20, 10) << false;
    QTest::newRow("Button2 on Panel2") << "Button2" << QPoint(20, 10) << false;
    QTest::newRow("Winkel on Panel3") << "Winkel" << QPoint(10, 10) << false;
    QTest::newRow("ScrollBar2 on Panel4") << "ScrollBar2" << QPoint(100, 6) << false;
    QTest::newRow("Edit1 on Panel4") << "Edit1" << QPoint(10, 10) << false;
}

// Starts from known values on the chart, moves onto the target and checks for one of two outcomes.
// Blanking can simply be waited for. That nothing happens cannot, so that branch records the
// changes up to a later move whose effect is known.
void TestReadout::leavingTheChart()
{
    QFETCH(QString, target);
    QFETCH(QPoint, position);
    QFETCH(bool, blanks);
    moveOntoChart();
    // The Latin-1 copy of the name is a temporary that lives until the end of this statement, so
    // the pointer must not be kept for later.
    QWidget *w = f->widget(target.toLatin1().constData());
    QTest::mouseMove(w, position);
    if (blanks) {
        QTRY_COMPARE(f->edit("Winkel")->text(), Blank);
        QCOMPARE(f->edit("Intensitaet")->text(), Blank);
        // Back onto the chart, the values return.
        moveOntoChart();
    } else {
        // A blanking move would have arrived by now: send one to the chart
        // after it and see that the fields went straight from the first
        // position to the second.
        QStringList seen;
        // Connected only after moveOntoChart(), so its own changes are not recorded.
        connect(f->edit("Winkel"), &QLineEdit::textChanged, this, [&](const QString &t) { seen << t; });
        QTest::mouseMove(f->chart(), QPoint(400, 300));
        QTRY_COMPARE(f->edit("Winkel")->text(), QStringLiteral("0,46"));
        // Column 400 is 80 * 0.0057296 = 0.46 degrees. Had the target blanked the field, the list
        // would hold the eight spaces first.
        QCOMPARE(seen, QStringList { QStringLiteral("0,46") });
    }
}

void TestReadout::infoPanelKeepsTheReadout()
{
    // The readout is filled before the info panel opens, so there is a value that the moves over
    // the panel could wrongly change.
    moveOntoChart();
    f->click("Button2");
    QVERIFY(f->widget("Panel5")->isVisible());
    QStringList seen;
    connect(f->edit("Winkel"), &QLineEdit::textChanged, this, [&](const QString &t) { seen << t; });
    QTest::mouseMove(f->widget("Panel5"), QPoint(300, 300)); // over the info text, above the chart
    QTest::mouseMove(f->widget("Panel5"), QPoint(5, 660)); // the info panel's own face
    QTest::mouseMove(f->widget("Panel6"), QPoint(100, 100)); // over where Panel1 lies
    QTest::mouseMove(f->widget("Panel6"), QPoint(100, 550)); // over where Panel2 lies
    // The one move expected to blank the field. Waiting for its effect also ensures that the
    // earlier moves have been handled, so the recorded list is complete.
    QTest::mouseMove(f->widget("ClientArea"), QPoint(652, 300));
    QTRY_COMPARE(f->edit("Winkel")->text(), Blank);
    // Only the last move, onto the window's background, changed anything.
    QCOMPARE(seen, QStringList { Blank });
}

void TestReadout::clipboard_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<Curve>>("traces");
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("wavelength");
    using C = QList<Curve>;
    // The starting state: slit curve only, 50 µm and 500 nm. The actions run from left to right,
    // either a bare control name or a scroll bar with its new value.
    QTest::newRow("slit at start") << QStringList {} << C { Curve::Slit } << 50 << 500;
    QTest::newRow("neither: bare background") << QStringList { "CheckBox1" } << C {} << 50 << 500;
    // The traces are listed in drawing order. Switching the circle on leaves the slit on top,
    // which is written as drawing it a second time.
    QTest::newRow("both, black on top") << QStringList { "CheckBox2" } << C { Curve::Slit, Curve::Circle, Curve::Slit }
                                        << 50 << 500;
    // After a scroll step the circle is drawn last and lies on top, so the list differs from the
    // row before although the same two curves are shown.
    QTest::newRow("both after a step") << QStringList { "CheckBox2", "ScrollBar1=210", "ScrollBar2=444" }
                                       << C { Curve::Slit, Curve::Circle } << 210 << 444;
    // The circle is switched on before the slit is switched off, and the step to 21 then has to
    // redraw the circle alone.
    QTest::newRow("circle alone") << QStringList { "CheckBox2", "CheckBox1", "ScrollBar1=21" } << C { Curve::Circle }
                                  << 21 << 500;
}

void TestReadout::clipboard()
{
    QFETCH(QStringList, actions);
    QFETCH(QList<Curve>, traces);
    QFETCH(int, diameter);
    QFETCH(int, wavelength);
    // Puts text on the clipboard first. The checks below then prove that the copy replaced the old
    // content, and an image left by an earlier row cannot pass for a new one.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    for (const QString &action : actions)
        f->act(action);
    f->click("Button1");
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasImage());
    QVERIFY(!data->hasText());
    // If the data cannot be converted to an image, the cast yields a null one, which fails the
    // size check.
    const QImage copied = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(copied.size(), QSize(640, 680));
    const QImage expected = expectedChart(traces, Units::fromMicrometres(diameter), Units::fromNanometres(wavelength));
    // An empty text means that no pixel differs. Otherwise the text becomes the failure message.
    QString diff = firstDifference(copied, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The same pixels as the screen.
    diff = firstDifference(copied, screenPixels(f->chart()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestReadout::secondCopyReplacesFirst()
{
    f->click("Button1");
    // Changes the picture between the two copies. The expected chart has 120 µm with the
    // wavelength still at its starting 500 nm, so an image kept from the first click would be
    // found out.
    f->scrollBar("ScrollBar1")->setValue(120);
    f->click("Button1");
    const QImage copied = QGuiApplication::clipboard()->image();
    const QString diff = firstDifference(copied, expectedChart({ Curve::Slit }, 120e-6L, 500e-9L));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestReadout::endeClosesTheWindow()
{
    // As in the program: closing the only window ends the application's
    // event loop. The guard only keeps a broken build from hanging here.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The click is queued so that it happens inside exec(). A quit requested before the loop runs
    // would be lost, and exec() would then wait for the guard.
    QTimer::singleShot(0, this, [this] { f->click("Ende"); });
    QTimer guard;
    // Ending with 1 instead of 0 makes the comparison after exec() fail, so a timeout shows up as
    // a failed test.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(lastWindowClosed.count(), 1);
    // The form is hidden but still exists, so it can be asked after the loop has ended.
    QVERIFY(!f->form()->isVisible());
}

void TestReadout::frameCloseEndsTheProgram()
{
    // The close button of the frame: the window system asks the window to close.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, this, [this] {
        // The event can live on the stack, because sendEvent() delivers it before returning and
        // does not take ownership.
        QCloseEvent close;
        // Sent to the native window's QWindow and not to the widget, so that closing runs the way
        // a request from the window system would.
        QApplication::sendEvent(f->form()->windowHandle(), &close);
    });
    QTimer guard;
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    // A return value of 0 means the loop ended because the window closed. The guard would have
    // made it 1.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!f->form()->isVisible());
}

// Widgets and the clipboard need a full application object, which this macro creates before the
// tests run.
QTEST_MAIN(TestReadout)
#include "tst_readout.moc"
