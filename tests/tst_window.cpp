/*
 * Drives the real window with clicks, keys, drags and bar values, and compares its fields, layout
 * and chart with expected ones. The info panel covers the chart at start, so tests of the chart
 * close it first, which causes the first trace. Expected pictures are built from a list of curves
 * in drawing order, because the order decides which colour is on top where they cross. The chart
 * is looked at in two places, the picture it keeps and the pixels on the screen, and the two must
 * agree. Picture comparisons return a text that is empty when there is no difference and otherwise
 * serves as the failure message.
 */
#include "NumberFormat.h"
#include "QtTranslation.h"
#include "ScrollBarRanges.h"
#include "Units.h"
#include "WindowFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Language and territory are both given, so the separators do not depend on the machine's own
// settings.
const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

using namespace ScrollBarRanges;

} // namespace

// QtTest runs a test once for each row of the function with the same name plus _data, so the two
// names must change together. The expectations count from the start-up state: slit ticked, circle
// not, 50 micrometres and 500 nanometres.
class TestWindow : public WindowTestCase
{
    Q_OBJECT

private slots:
    void startState();
    void windowGeometryAndScrolling();
    void layout_data();
    void layout();
    void stackingAndTabOrder();
    void infoPanel();
    void fieldTexts_data();
    void fieldTexts();
    void chartAfterHandlers_data();
    void chartAfterHandlers();
    void chartIntoDeviceFormats_data();
    void chartIntoDeviceFormats();
    void toolkitRepaintUsesScrollBarWavelength();
    void keysAndTroughClicks_data();
    void keysAndTroughClicks();
    void dragUpdatesEveryPosition();
    void typedTextChangesNothing();
    void partialExposeKeepsScreenAndChartEqual_data();
    void partialExposeKeepsScreenAndChartEqual();
    void qtTextsAreGerman();
};

// The first half looks at the window with the info panel still in front, so it must run before the
// panel is closed.
void TestWindow::startState()
{
    QCOMPARE(f->form()->objectName(), QStringLiteral("Form1"));
    QCOMPARE(f->form()->windowTitle(), QStringLiteral("Ondulix"));
    QVERIFY(!f->form()->windowIcon().isNull());
    QVERIFY(f->widget("Panel5")->isVisible());
    QVERIFY(f->widget("Panel6")->isVisible());
    // The bar counts micrometres and the field shows millimetres with a German comma: 50 becomes
    // 0,05.
    QCOMPARE(f->edit("Durchmesser")->text(), QStringLiteral("0,05"));
    QCOMPARE(f->edit("Edit1")->text(), QStringLiteral("500"));
    // The readouts stay empty until the pointer gives them something to show.
    QCOMPARE(f->edit("Winkel")->text(), QString());
    QCOMPARE(f->edit("Intensitaet")->text(), QString());
    QVERIFY(f->checkBox("CheckBox1")->isChecked());
    QVERIFY(!f->checkBox("CheckBox2")->isChecked());
    QCOMPARE(f->form()->diameter(), Units::fromMicrometres(50));
    QCOMPARE(f->form()->wavelength(), Units::fromNanometres(500));

    QScrollBar *s1 = f->scrollBar("ScrollBar1");
    QScrollBar *s2 = f->scrollBar("ScrollBar2");
    // The window keeps the design's ranges and steps, as the build read them
    // for the documents and the tests' tables.
    QCOMPARE(QList<int>({ s1->minimum(), s1->maximum(), s1->value(), s1->singleStep(), s1->pageStep() }),
        QList<int>({ ApertureMinimum, ApertureMaximum, 50, ApertureSingleStep, AperturePageStep }));
    QCOMPARE(QList<int>({ s2->minimum(), s2->maximum(), s2->value(), s2->singleStep(), s2->pageStep() }),
        QList<int>({ WavelengthMinimum, WavelengthMaximum, 500, WavelengthSingleStep, WavelengthPageStep }));
    QCOMPARE(f->chart()->cursor().shape(), Qt::CrossCursor);

    // Nothing is traced until the chart is first painted, when the info
    // panel uncovers it.
    QCOMPARE(f->chart()->shownImage(), f->chart()->background());
    f->closeInfo();
    // Closing the panel causes the first paint, which traces the one ticked curve. The values are
    // in metres: 5e-5 is the bar's 50 micrometres and 5e-7 its 500 nanometres.
    const QString diff = firstDifference(screenPixels(f->chart()), expectedChart({ Curve::Slit }, 5e-5L, 5e-7L));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Builds a form of its own, because position and size are first read before it is shown at all. It
// is then maximized and restored, and the restored geometry must be the designed one, not one left
// over from the maximized state.
void TestWindow::windowGeometryAndScrolling()
{
    TForm1 form;
    QCOMPARE(form.pos(), QPoint(170, 195));
    QCOMPARE(form.size(), QSize(1010, 1000));
    form.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    form.showNormal();
    auto *area = form.findChild<QAbstractScrollArea *>(QStringLiteral("ScrollBox"));
    QVERIFY(area);
    // A frame would push the contents away from the window's corner, and the positions checked in
    // layout() would no longer hold.
    QCOMPARE(area->frameWidth(), 0);
    // Restored, the window with its frame is 1010 x 1000 at (170, 195).
    QTRY_COMPARE(form.frameGeometry(), QRect(170, 195, 1010, 1000));
    // Large enough for all controls: no scroll bars, and the rest is background.
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
    // Smaller than the 969 x 689 the controls need: the contents scroll.
    form.resize(600, 400);
    // The bars appear once the new size has been worked through, so the first check waits for it.
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    // Panel1 starts at 656 and is 313 wide, so its right edge is at 969. In a window 600 wide the
    // contents must scroll by at least 369 for that edge to come into sight.
    QVERIFY(form.findChild<QWidget *>(QStringLiteral("Panel1"))->mapTo(&form, QPoint(313, 0)).x() <= 600);
}

// Positions are relative to each control's parent, so those inside a panel count from the panel's
// corner. A size of 0 x 0 marks a label whose position alone is fixed, and an empty text means
// that the text is not compared.
void TestWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Image1 and PaintBox1 share one rectangle; which of them is on top is checked in
    // stackingAndTabOrder().
    QTest::newRow("Image1") << "Image1" << QRect(8, 8, 640, 680) << "";
    QTest::newRow("PaintBox1") << "PaintBox1" << QRect(8, 8, 640, 680) << "";
    QTest::newRow("Panel1") << "Panel1" << QRect(656, 8, 313, 201) << "";
    QTest::newRow("Label5") << "Label5" << QRect(80, 8, 0, 0) << "optische Öffnung";
    QTest::newRow("Label1") << "Label1" << QRect(16, 128, 0, 0) << "Durchmesser der Öffnung in mm";
    QTest::newRow("ScrollBar1") << "ScrollBar1" << QRect(16, 148, 217, 12) << "";
    QTest::newRow("Durchmesser") << "Durchmesser" << QRect(240, 142, 49, 22) << "";
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(24, 56, 113, 17) << "Spaltblende";
    QTest::newRow("CheckBox2") << "CheckBox2" << QRect(24, 80, 113, 17) << "Kreisblende";
    QTest::newRow("Panel2") << "Panel2" << QRect(656, 496, 313, 193) << "";
    QTest::newRow("Button1") << "Button1" << QRect(56, 80, 201, 25) << "Speichern --> Clipboard";
    QTest::newRow("Ende") << "Ende" << QRect(56, 120, 203, 25) << "Ende";
    QTest::newRow("Button2") << "Button2" << QRect(56, 40, 201, 25) << "Info";
    QTest::newRow("Panel3") << "Panel3" << QRect(656, 320, 313, 169) << "";
    QTest::newRow("Label4") << "Label4" << QRect(104, 9, 0, 0) << "Kurvenwerte";
    QTest::newRow("Label2") << "Label2" << QRect(16, 89, 0, 0) << "Winkel in Grad";
    QTest::newRow("Label3") << "Label3" << QRect(16, 121, 0, 0) << "Intensität in Prozent";
    QTest::newRow("Label6") << "Label6" << QRect(72, 33, 0, 0) << "(Cursor im Graphikfenster)";
    QTest::newRow("Winkel") << "Winkel" << QRect(168, 83, 49, 22) << "";
    QTest::newRow("Intensitaet") << "Intensitaet" << QRect(168, 115, 49, 22) << "";
    QTest::newRow("Panel4") << "Panel4" << QRect(656, 216, 313, 97) << "";
    QTest::newRow("Label7") << "Label7" << QRect(88, 8, 0, 0) << "Wellenlänge (nm)";
    QTest::newRow("ScrollBar2") << "ScrollBar2" << QRect(16, 56, 217, 12) << "";
    QTest::newRow("Edit1") << "Edit1" << QRect(240, 50, 49, 22) << "";
    // One pixel wider and taller than the chart at the same corner, so it hides the chart
    // completely.
    QTest::newRow("Panel5") << "Panel5" << QRect(8, 8, 641, 681) << "";
    QTest::newRow("Image2") << "Image2" << QRect(28, 28, 585, 579) << "";
    QTest::newRow("Label8") << "Label8" << QRect(504, 656, 0, 0) << "";
    QTest::newRow("Button3") << "Button3" << QRect(236, 628, 169, 25) << "Infobox schließen";
    // Reaches from the top of Panel1 at 8 to the bottom of Panel2 at 689, and so covers the four
    // control panels at once.
    QTest::newRow("Panel6") << "Panel6" << QRect(656, 8, 313, 681) << "";
}

void TestWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    // The Latin-1 copy of the name is a temporary that lives until the end of this statement, long
    // enough for the lookup.
    QWidget *w = f->widget(name.toLatin1().constData());
    QVERIFY(w);
    // Labels keep their place and take the size of their text.
    if (auto *label = qobject_cast<QLabel *>(w); label && geometry.isEmpty()) {
        QCOMPARE(w->pos(), geometry.topLeft());
        QCOMPARE(w->size(), label->sizeHint());
    } else {
        QCOMPARE(w->geometry(), geometry);
    }
    // Reading the text as a property works alike for labels, buttons and check boxes, without a
    // cast for each type.
    if (!text.isEmpty())
        QCOMPARE(w->property("text").toString(), text);
    // Positions are exact in the window's client area: nothing shifts them.
    if (w->parentWidget()->objectName() == QLatin1String("ClientArea"))
        QCOMPARE(w->mapTo(f->form(), QPoint(0, 0)), geometry.topLeft());
}

// childAt() gives the innermost visible child at a point, so it tells which of several overlapping
// controls a user would hit. Each point is asked twice, before and after the info panel is closed.
void TestWindow::stackingAndTabOrder()
{
    QWidget *client = f->widget("ClientArea");
    // Info panel and Panel6 in front at start; later panels above earlier ones.
    QCOMPARE(client->childAt(300, 300), f->widget("Image2"));
    // Four pixels inside the corner that Panel6 and Panel1 share, clear of the controls on Panel1,
    // so the answer is the panel itself and not a child.
    QCOMPARE(client->childAt(660, 12), f->widget("Panel6"));
    f->closeInfo();
    QCOMPARE(client->childAt(300, 300), f->widget("PaintBox1"));
    QCOMPARE(client->childAt(660, 12), f->widget("Panel1"));

    // With the info panel hidden, Tab visits the controls in the layout's order.
    f->expectTabCycle();
    // With it shown, its button is the only stop (tst_access covers the keys).
    f->click("Button2");
    // The key goes to the widget that has the focus after the click. With a single stop, Tab must
    // lead back to that stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Button3"));
}

// Changes the diameter and the ticks while the chart is covered. The paint on closing must take in
// both changes, and opening and closing once more must give the same picture again.
void TestWindow::infoPanel()
{
    f->scrollBar("ScrollBar1")->setValue(80);
    f->checkBox("CheckBox2")->setChecked(true);
    f->closeInfo();
    QVERIFY(!f->widget("Panel6")->isVisible());
    // The whole chart is drawn afresh here, so the slit comes first and the circle lies over it.
    const QImage both = expectedChart({ Curve::Slit, Curve::Circle }, 80e-6L, 500e-9L);
    QString diff = firstDifference(screenPixels(f->chart()), both);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    f->click("Button2");
    QVERIFY(f->widget("Panel5")->isVisible());
    QVERIFY(f->widget("Panel6")->isVisible());
    // Nothing else changes.
    QCOMPARE(f->edit("Durchmesser")->text(), QStringLiteral("0,08"));
    QVERIFY(f->checkBox("CheckBox2")->isChecked());
    f->closeInfo();
    diff = firstDifference(screenPixels(f->chart()), both);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The # in a text stands for the locale's decimal separator. Trailing zeros are dropped, so 300
// micrometres read 0#3 and 123 read 0#123. The Arabic rows expect that locale's separator between
// ordinary digits 0 to 9.
void TestWindow::fieldTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    const std::tuple<QLocale, const char *, QString> locales[] = {
        { German, "de", QStringLiteral(",") },
        { English, "en", QStringLiteral(".") },
        { QLocale(QLocale::French, QLocale::France), "fr", QStringLiteral(",") },
        { QLocale(QLocale::Arabic, QLocale::Egypt), "ar", QStringLiteral("\u066B") },
        { QLocale::c(), "C", QStringLiteral(".") },
    };
    for (const auto &[locale, name, sep] : locales) {
        for (const auto &[position, text] :
            { std::pair { 20, "0#02" }, { 50, "0#05" }, { 123, "0#123" }, { 300, "0#3" } }) {
            QTest::addRow("%s ScrollBar1 %d", name, position)
                << locale << "ScrollBar1" << position << "Durchmesser" << QString::fromLatin1(text).replace('#', sep);
        }
        // Whole nanometres have no separator, so the same text is expected in every locale: both
        // ends of the range and one value between them.
        for (int position : { WavelengthMinimum, WavelengthMaximum, 517 })
            QTest::addRow("%s ScrollBar2 %d", name, position)
                << locale << "ScrollBar2" << position << "Edit1" << QString::number(position);
    }
}

void TestWindow::fieldTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, bar);
    QFETCH(int, position);
    QFETCH(QString, field);
    QFETCH(QString, text);
    // Set before the bar moves, because the text is written by the bar's handler and must use the
    // locale in force at that moment.
    QLocale::setDefault(locale);
    f->closeInfo();
    QScrollBar *s = f->scrollBar(bar.toLatin1().constData());
    // Come from the other end so that the position is a change.
    s->setValue(position == s->minimum() ? s->maximum() : s->minimum());
    // A bar reports a value only when it changes. A row that asks for the minimum comes here from
    // the maximum, other rows come from the minimum, so the handler runs in each case.
    s->setValue(position);
    QCOMPARE(f->edit(field.toLatin1().constData())->text(), text);
}

// Actions are carried out in order; one names a control to click, or a bar with the value it is to
// take. The traces are listed from the bottom up, and a curve may occur twice, since a check box's
// handler draws the other ticked curve again after its own.
void TestWindow::chartAfterHandlers_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<Curve>>("traces");
    QTest::addColumn<int>("diameter");
    QTest::addColumn<int>("wavelength");

    using C = QList<Curve>;
    QTest::newRow("start") << QStringList {} << C { Curve::Slit } << 50 << 500;
    // The chart holds the slit already. The tick adds the circle, and then the slit is traced once
    // more over it, which makes three traces from two ticked curves.
    QTest::newRow("tick circle: black stays on top")
        << QStringList { "CheckBox2" } << C { Curve::Slit, Curve::Circle, Curve::Slit } << 50 << 500;
    // A scroll step starts again from the background and traces each ticked curve once, so the
    // extra slit trace is gone and the circle ends on top.
    QTest::newRow("then a scroll step: red above black")
        << QStringList { "CheckBox2", "ScrollBar1=64" } << C { Curve::Slit, Curve::Circle } << 64 << 500;
    // Button2 opens the panel and Button3 closes it. The uncovered chart is drawn afresh, with the
    // same order as after a scroll step.
    QTest::newRow("then the info panel: red above black")
        << QStringList { "CheckBox2", "Button2", "Button3" } << C { Curve::Slit, Curve::Circle } << 50 << 500;
    QTest::newRow("untick slit: bare background") << QStringList { "CheckBox1" } << C {} << 50 << 500;
    QTest::newRow("circle alone") << QStringList { "CheckBox1", "CheckBox2" } << C { Curve::Circle } << 50 << 500;
    QTest::newRow("untick slit under circle")
        << QStringList { "CheckBox2", "CheckBox1" } << C { Curve::Circle } << 50 << 500;
    QTest::newRow("untick circle over slit")
        << QStringList { "CheckBox2", "CheckBox2" } << C { Curve::Slit, Curve::Slit } << 50 << 500;
    QTest::newRow("tick slit over circle: black on top")
        << QStringList { "CheckBox1", "CheckBox2", "CheckBox1" } << C { Curve::Circle, Curve::Slit, Curve::Circle }
        << 50 << 500;
    QTest::newRow("wavelength with both")
        << QStringList { "CheckBox2", "ScrollBar2=633" } << C { Curve::Slit, Curve::Circle } << 50 << 633;
    // Built from the range constants, so the rows for the extremes follow the bars' limits if
    // these change.
    const QString widest = QStringLiteral("ScrollBar1=%1").arg(ApertureMaximum);
    const QString bluest = QStringLiteral("ScrollBar2=%1").arg(WavelengthMinimum);
    // With no curve ticked the picture is the bare background, whatever the bars say.
    QTest::newRow("neither, scrolled") << QStringList { "CheckBox1", widest, bluest } << C {} << ApertureMaximum
                                       << WavelengthMinimum;
    QTest::newRow("both at the extremes") << QStringList { "CheckBox2", widest, bluest }
                                          << C { Curve::Slit, Curve::Circle } << ApertureMaximum << WavelengthMinimum;
}

void TestWindow::chartAfterHandlers()
{
    QFETCH(QStringList, actions);
    QFETCH(QList<Curve>, traces);
    QFETCH(int, diameter);
    QFETCH(int, wavelength);
    // Closing comes first so that the slit is already traced when the actions begin; the expected
    // lists count on that trace.
    f->closeInfo();
    for (const QString &action : actions)
        f->act(action);
    const QImage expected = expectedChart(traces, Units::fromMicrometres(diameter), Units::fromNanometres(wavelength));
    // The kept picture is compared before the screen. No events are processed in between, so a
    // repaint that was merely queued would fail the second comparison.
    QString diff = firstDifference(f->chart()->shownImage(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The handler has put the picture on the screen before returning.
    diff = firstDifference(screenPixels(f->chart()), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWindow::chartIntoDeviceFormats_data()
{
    QTest::addColumn<QImage::Format>("format");
    // The desktop's backing stores, a browser's (red, green, blue, alpha in
    // that order), and one the chart is drawn into by the painter.
    QTest::newRow("RGB32") << QImage::Format_RGB32;
    QTest::newRow("ARGB32 premultiplied") << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
    QTest::newRow("RGBA8888 premultiplied") << QImage::Format_RGBA8888_Premultiplied;
    QTest::newRow("RGBX8888") << QImage::Format_RGBX8888;
    QTest::newRow("RGB16") << QImage::Format_RGB16;
}

void TestWindow::chartIntoDeviceFormats()
{
    QFETCH(QImage::Format, format);
    f->closeInfo();
    // With both curves there is red as well as black in the picture. Black looks the same when red
    // and blue are swapped, so the red curve is what shows a wrong channel order.
    f->click("CheckBox2");
    QImage device(f->chart()->size(), format);
    // Green shows up any pixel that the chart leaves unpainted.
    device.fill(Qt::green);
    f->chart()->render(&device);
    const QImage shown = f->chart()->shownImage();
    // 16-bit colour keeps five or six bits of each channel.
    const QImage expected = format == QImage::Format_RGB16 ? shown.convertToFormat(format) : shown;
    // Both sides are brought to one format before they are compared. For RGB16 both have been
    // through 16 bits by then, so the loss of colour depth is the same on each.
    const QString diff = firstDifference(device.convertToFormat(QImage::Format_RGB32),
        expected.convertToFormat(QImage::Format_RGB32));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWindow::toolkitRepaintUsesScrollBarWavelength()
{
    f->closeInfo();
    // Move the wavelength bar without its handler: the next paint must still
    // trace with the wavelength the bar shows.
    QScrollBar *s2 = f->scrollBar("ScrollBar2");
    {
        // The blocker ends with this inner block, so the bar reports its changes again afterwards.
        const QSignalBlocker blocker(s2);
        s2->setValue(620);
    }
    // Covering and uncovering the chart makes it paint without any scroll bar handler having run.
    f->click("Button2");
    f->closeInfo();
    QCOMPARE(f->form()->wavelength(), 620e-9L);
    const QString diff = firstDifference(screenPixels(f->chart()), expectedChart({ Curve::Slit }, 5e-5L, 620e-9L));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Each row is one input on one bar, with the value before and after it. The results are plain sums
// that are not limited to the range, so a start value must lie at least one page from both ends.
void TestWindow::keysAndTroughClicks_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("result");
    struct Bar {
        const char *name;
        int start, min, max, step, page;
    };
    const Bar bars[] = {
        { "ScrollBar1", 50, ApertureMinimum, ApertureMaximum, ApertureSingleStep, AperturePageStep },
        { "ScrollBar2", 500, WavelengthMinimum, WavelengthMaximum, WavelengthSingleStep, WavelengthPageStep },
    };
    for (const Bar &b : bars) {
        const char *bar = b.name;
        const int start = b.start;
        QTest::addRow("%s Right", bar) << bar << "Right" << start << start + b.step;
        QTest::addRow("%s Up", bar) << bar << "Up" << start << start + b.step;
        QTest::addRow("%s Left", bar) << bar << "Left" << start << start - b.step;
        QTest::addRow("%s Down", bar) << bar << "Down" << start << start - b.step;
        QTest::addRow("%s PageUp", bar) << bar << "PageUp" << start << start + b.page;
        QTest::addRow("%s PageDown", bar) << bar << "PageDown" << start << start - b.page;
        QTest::addRow("%s Home", bar) << bar << "Home" << start << b.min;
        QTest::addRow("%s End", bar) << bar << "End" << start << b.max;
        // At the maximum a further step must leave the value where it is.
        QTest::addRow("%s Right at the end", bar) << bar << "Right" << b.max << b.max;
        // AddLine and SubLine are the arrows at the ends of the bar; AddPage and SubPage are the
        // trough on either side of the thumb.
        QTest::addRow("%s arrow click right", bar) << bar << "AddLine" << start << start + b.step;
        QTest::addRow("%s arrow click left", bar) << bar << "SubLine" << start << start - b.step;
        QTest::addRow("%s trough click right", bar) << bar << "AddPage" << start << start + b.page;
        QTest::addRow("%s trough click left", bar) << bar << "SubPage" << start << start - b.page;
    }
}

void TestWindow::keysAndTroughClicks()
{
    QFETCH(QString, bar);
    QFETCH(QString, input);
    QFETCH(int, start);
    QFETCH(int, result);
    f->closeInfo();
    QScrollBar *s = f->scrollBar(bar.toLatin1().constData());
    s->setValue(start);
    const std::map<QString, Qt::Key> keys = { { "Right", Qt::Key_Right }, { "Left", Qt::Key_Left },
        { "Up", Qt::Key_Up }, { "Down", Qt::Key_Down }, { "PageUp", Qt::Key_PageUp }, { "PageDown", Qt::Key_PageDown },
        { "Home", Qt::Key_Home }, { "End", Qt::Key_End } };
    const std::map<QString, QStyle::SubControl> parts
        = { { "AddLine", QStyle::SC_ScrollBarAddLine }, { "SubLine", QStyle::SC_ScrollBarSubLine },
              { "AddPage", QStyle::SC_ScrollBarAddPage }, { "SubPage", QStyle::SC_ScrollBarSubPage } };
    // An input found in the key table is typed, any other is looked up as a part of the bar and
    // clicked. An unknown name makes at() throw instead of passing unnoticed.
    if (keys.count(input)) {
        // A click gives the bar the keyboard focus, as it does for a user.
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, scrollBarPart(s, QStyle::SC_ScrollBarSlider));
        // The click on the thumb must not move the bar, or the key would start from another value
        // than the row says.
        QCOMPARE(s->value(), start);
        QTRY_VERIFY(s->hasFocus());
        QTest::keyClick(s, keys.at(input));
    } else {
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, scrollBarPart(s, parts.at(input)));
    }
    QCOMPARE(s->value(), result);
    // The expected text comes from the result, not from the bar, so a field that follows a wrong
    // value is caught as well.
    const QString field = bar == QLatin1String("ScrollBar1")
        ? NumberFormat::general(Units::toMillimetres(Units::fromMicrometres(result)))
        : QString::number(result);
    QCOMPARE(f->edit(bar == QLatin1String("ScrollBar1") ? "Durchmesser" : "Edit1")->text(), field);
}

// Drags the thumb one pixel at a time and records the field and the chart at each reported value,
// not just at the end.
void TestWindow::dragUpdatesEveryPosition()
{
    f->closeInfo();
    f->checkBox("CheckBox2")->setChecked(true);
    QScrollBar *s = f->scrollBar("ScrollBar2");
    // What the field and the chart showed at each position the bar reported.
    QList<int> positions;
    QStringList texts;
    bool chartFollowed = true;
    // Slots run in the order in which they were connected. The window connected its own handler
    // first, so the field and the chart must already be up to date when this one reads them.
    connect(s, &QScrollBar::valueChanged, this, [&](int value) {
        positions << value;
        texts << f->edit("Edit1")->text();
        // A flag, because a failing QVERIFY in here would return from the lambda alone and the
        // drag would go on.
        chartFollowed = chartFollowed
            && f->chart()->shownImage()
                == expectedChart({ Curve::Slit, Curve::Circle }, 5e-5L, Units::fromNanometres(value));
    });
    const QPoint grip = scrollBarPart(s, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, grip);
    for (int dx = 1; dx <= 40; ++dx) {
        const QPointF at = grip + QPoint(dx, 0);
        // The event names no button as its cause but the left one as held down, which is how a
        // move during a drag looks to the bar.
        QMouseEvent move(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 0));
    // Every position the thumb passed on its way was shown at once.
    QVERIFY(positions.size() >= 30);
    QCOMPARE(positions.last(), s->value());
    for (int i = 0; i < positions.size(); ++i) {
        // The drag goes one way, so each value must be larger than the last; a repeated or
        // backward one would be a false report.
        QVERIFY(i == 0 || positions[i] > positions[i - 1]);
        QCOMPARE(texts[i], QString::number(positions[i]));
    }
    QVERIFY(chartFollowed);
    const QString diff = firstDifference(screenPixels(f->chart()),
        expectedChart({ Curve::Slit, Curve::Circle }, 5e-5L, Units::fromNanometres(s->value())));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The bars alone hold the diameter and the wavelength. Text typed into a field stays there without
// effect until its bar moves, and is then overwritten.
void TestWindow::typedTextChangesNothing()
{
    f->closeInfo();
    QLineEdit *field = f->edit("Durchmesser");
    // Right of the text: the caret goes to its end.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 4, field->height() / 2));
    QTest::keyClicks(field, "99");
    // The typed digits are appended to 0,05 and kept as they are, while the diameter stays at the
    // bar's 50 micrometres.
    QCOMPARE(field->text(), QStringLiteral("0,0599"));
    QCOMPARE(f->form()->diameter(), 50e-6L);
    QString diff = firstDifference(f->chart()->shownImage(), expectedChart({ Curve::Slit }, 5e-5L, 5e-7L));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    f->scrollBar("ScrollBar1")->setValue(51);
    QCOMPARE(field->text(), QStringLiteral("0,051"));

    QLineEdit *edit1 = f->edit("Edit1");
    // With everything selected, the typed letter replaces the number. The field takes a letter
    // too, since nothing reads it back.
    edit1->selectAll();
    QTest::keyClicks(edit1, "x");
    QCOMPARE(edit1->text(), QStringLiteral("x"));
    f->scrollBar("ScrollBar2")->setValue(401);
    QCOMPARE(edit1->text(), QStringLiteral("401"));
}

void TestWindow::partialExposeKeepsScreenAndChartEqual_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("strip repainted") << "strip";
    QTest::newRow("scrolled right and back") << "horizontal";
    QTest::newRow("scrolled down and back") << "vertical";
}

void TestWindow::partialExposeKeepsScreenAndChartEqual()
{
    // Ticking "Kreisblende" leaves black on top where the curves cross; a
    // paint of the toolkit's own draws red on top. When only part of the
    // chart is exposed, only that part may change, in the picture as on the
    // screen, and the clipboard gets what the screen shows.
    QFETCH(QString, how);
    auto *area = f->form()->findChild<QAbstractScrollArea *>(QStringLiteral("ScrollBox"));
    f->form()->resize(900, 640); // smaller than the layout: the contents scroll
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible() && area->verticalScrollBar()->isVisible());
    f->closeInfo();
    f->checkBox("CheckBox2")->setChecked(true);
    // The starting point: the tick has left the slit on top, an order that a full repaint would
    // not give.
    QCOMPARE(f->chart()->shownImage(), expectedChart({ Curve::Slit, Curve::Circle, Curve::Slit }, 50e-6L, 500e-9L));
    if (how == QLatin1String("strip")) {
        // A strip 40 pixels wide and as high as the chart, around the main peak at column 320.
        // repaint() paints at once, without waiting for the event loop.
        f->chart()->repaint(QRect(300, 0, 40, 680));
    } else {
        QScrollBar *bar = how == QLatin1String("horizontal") ? area->horizontalScrollBar() : area->verticalScrollBar();
        // Scrolling to the end hides part of the chart and scrolling back exposes it again. Events
        // are processed after each move so that each one is painted separately; otherwise the two
        // could cancel out.
        for (int value : { bar->maximum(), bar->minimum() }) {
            bar->setValue(value);
            QApplication::processEvents();
        }
    }
    QApplication::processEvents();
    const QString shown = storeDifference(f->chart());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    // Red on top in the freshly painted strip, black on top elsewhere: not
    // the same as either whole picture, which shows the test bites.
    if (how == QLatin1String("strip"))
        QVERIFY(f->chart()->shownImage() != expectedChart({ Curve::Slit, Curve::Circle }, 50e-6L, 500e-9L));
    // The clipboard must receive the mixed picture as it stands, not one drawn anew for copying.
    f->click("Button1");
    const QImage copied = QGuiApplication::clipboard()->image();
    const QString diff = firstDifference(copied, f->chart()->shownImage());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWindow::qtTextsAreGerman()
{
    // The toolkit's own texts: the context menus of an edit field and of a
    // scroll bar.
    QVERIFY(installQtGermanTranslation());
    f->closeInfo();
    // The caller owns the menu that createStandardContextMenu() returns, hence the smart pointer.
    const std::unique_ptr<QMenu> editMenu(f->edit("Durchmesser")->createStandardContextMenu());
    QStringList texts;
    // A menu text may carry a mnemonic mark and, after a tab, a shortcut. Both are cut off, so a
    // text like "&Rückgängig", tab, "Ctrl+Z" compares as "Rückgängig".
    for (QAction *action : editMenu->actions())
        texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Rückgängig")), qPrintable(texts.join(", ")));

    // A scroll bar builds its menu as it opens it: read it while it is open.
    QScrollBar *bar = f->scrollBar("ScrollBar1");
    // Without this, entries of the edit field's menu could stand in for those of the scroll bar.
    texts.clear();
    // Set up before the event is sent, because the bar's menu runs an event loop of its own and
    // sendEvent() does not return while it is open. The timer fires inside that loop, reads the
    // entries and closes the menu, which lets the test go on. If no menu is open, the list stays
    // empty and the checks below fail.
    QTimer::singleShot(0, this, [&texts] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                texts << action->text().remove(QLatin1Char('&'));
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bar, &event);
    QVERIFY2(texts.contains(QStringLiteral("Hierher scrollen")), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Linker Rand")), qPrintable(texts.join(", ")));
    // Number formats keep following the regional settings.
    QCOMPARE(f->edit("Durchmesser")->text(), QStringLiteral("0,05"));
}

// Creates the QApplication that widgets need before the tests run.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
