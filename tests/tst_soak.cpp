// Random user actions on the real window, checked after every one of them
// against what a user relies on. Seeded and reproducible: the seed is
// printed, and ONDULIX_SOAK_SEED=<seed> replays a run;
// ONDULIX_SOAK_EVENTS sets how many actions (20000 by default).
#include "ChartMapping.h"
#include "NumberFormat.h"
#include "Units.h"
#include "WindowFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

#include <deque>
#include <random>

namespace {

const QString Blank(8, QLatin1Char(' '));
constexpr QSize SoakWindow(900, 640);

// What the window should show, kept from the user's actions alone.
struct Expectation {
    QList<Curve> traces; // since the chart was last drawn afresh
    bool diameterTyped = false;
    bool wavelengthTyped = false;
    QString angle;
    QString percent;
};

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

public:
    // The session is one test function, as long as its events take: a few
    // minutes, more under the sanitizers or on a busy machine, and then
    // past the 5 minutes after which QtTest's watchdog takes a function for
    // hung. So the watchdog waits an hour, which no working run comes near;
    // under ctest, ctest's timeout comes first.
    static void initMain()
    {
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(60 * 60 * 1000));
    }

private slots:
    void initTestCase();
    void randomActions();

private:
    void scrollBarMoved(QScrollBar *bar, int before);
    void checkInvariants(int event);
    QImage expectedImage();
    QString move(QPoint to);

    std::unique_ptr<WindowFixture> f;
    Expectation e;
    std::mt19937 rng;
    std::deque<QString> recent;
    // Where Qt has the pointer, in global coordinates. Only QTest::mouseMove
    // moves it (through QCursor::setPos); QTest's presses, releases and
    // clicks, like the drag's moves, are sent straight to a widget and leave
    // it where it was.
    QPoint pointer;
    QHash<QString, QImage> imageCache;
};

void TestSoak::initTestCase()
{
    setUpTestApplication();
}

void TestSoak::scrollBarMoved(QScrollBar *bar, int before)
{
    if (bar->value() == before)
        return; // at its end: no change, no handler
    // The field is written anew; the chart is repainted (background, slit,
    // circle) and the ticked curves traced again: the same picture.
    (bar == f->scrollBar("ScrollBar1") ? e.diameterTyped : e.wavelengthTyped) = false;
    e.traces = f->tickedCurves();
}

QImage TestSoak::expectedImage()
{
    const int d = f->scrollBar("ScrollBar1")->value();
    const int l = f->scrollBar("ScrollBar2")->value();
    QString key = QStringLiteral("%1/%2/").arg(d).arg(l);
    for (Curve c : e.traces)
        key += c == Curve::Slit ? QLatin1Char('S') : QLatin1Char('C');
    auto it = imageCache.find(key);
    if (it == imageCache.end()) {
        if (imageCache.size() > 32)
            imageCache.clear();
        it = imageCache.insert(key, expectedChart(e.traces, Units::fromMicrometres(d), Units::fromNanometres(l)));
    }
    return *it;
}

// Moves the pointer to @p to in the window as QTest does, and says what
// QTest made of it, if more than a move.
QString TestSoak::move(QPoint to)
{
    QWidget *form = f->form();
    // QTest takes a null point for the widget's centre.
    const QPoint at = to.isNull() ? form->rect().center() : to;
    const QString centre
        = to.isNull() ? QStringLiteral(" (QTest: the centre, %1,%2)").arg(at.x()).arg(at.y()) : QString();
    const QPoint global = form->mapToGlobal(at);
    QTest::mouseMove(form, to);
    // Qt drops a move to where it has the pointer already: no event, and the
    // readout stays as it was, whatever lies under the pointer by now.
    if (global == pointer)
        return centre + QStringLiteral(" (the pointer is there: no move)");
    pointer = global;
    // The window is smaller than its layout: only what the viewport shows
    // of the client area is under the cursor; elsewhere lie the window's
    // own scroll bars, which change nothing.
    auto *area = form->findChild<QAbstractScrollArea *>(QStringLiteral("ScrollBox"));
    QWidget *viewport = area->viewport();
    if (!QRect(viewport->mapTo(form, QPoint(0, 0)), viewport->size()).contains(at))
        return centre;
    const QPoint client = f->widget("ClientArea")->mapFrom(form, at);

    auto inside = [&](const char *name) {
        QWidget *w = f->widget(name);
        return w->isVisible() && w->geometry().contains(client);
    };
    auto overChild = [&](const char *name) {
        QWidget *panel = f->widget(name);
        const QPoint local = client - panel->pos();
        for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->geometry().contains(local))
                return true;
        return false;
    };
    if (inside("Panel5") || inside("Panel6") || inside("Panel3") || inside("Panel4"))
        return centre;
    if (QRect(8, 8, 640, 680).contains(client)) {
        e.angle = NumberFormat::fixed(ChartMapping::columnToDegrees(client.x() - 8));
        e.percent = NumberFormat::fixed(ChartMapping::rowToPercent(client.y() - 8));
        return centre;
    }
    for (const char *panel : { "Panel1", "Panel2" }) {
        if (inside(panel)) {
            if (!overChild(panel))
                e.angle = e.percent = Blank;
            return centre;
        }
    }
    e.angle = e.percent = Blank;
    return centre;
}

void TestSoak::checkInvariants(int event)
{
    auto context = [&] {
        QString text = QStringLiteral("after event %1; the last actions:").arg(event);
        for (const QString &r : recent)
            text += QStringLiteral("\n  ") + r;
        return text;
    };
    const QPoint qtPointer = QCursor::pos();
    QVERIFY2(qtPointer == pointer,
        qPrintable(context()
            + QStringLiteral("\nthe pointer: Qt has it at %1,%2, the test at %3,%4")
                  .arg(qtPointer.x())
                  .arg(qtPointer.y())
                  .arg(pointer.x())
                  .arg(pointer.y())));
    const int d = f->scrollBar("ScrollBar1")->value();
    const int l = f->scrollBar("ScrollBar2")->value();
    if (!e.diameterTyped)
        QVERIFY2(
            f->edit("Durchmesser")->text() == NumberFormat::general(Units::toMillimetres(Units::fromMicrometres(d))),
            qPrintable(context()));
    if (!e.wavelengthTyped)
        QVERIFY2(f->edit("Edit1")->text() == QString::number(l), qPrintable(context()));
    QVERIFY2(f->form()->diameter() == Units::fromMicrometres(d), qPrintable(context()));
    QVERIFY2(f->edit("Winkel")->text() == e.angle,
        qPrintable(context() + "\nWinkel: " + f->edit("Winkel")->text() + " expected " + e.angle));
    QVERIFY2(f->edit("Intensitaet")->text() == e.percent, qPrintable(context()));
    const QString diff = firstDifference(f->chart()->shownImage(), expectedImage());
    QVERIFY2(diff.isEmpty(), qPrintable(context() + "\nchart: " + diff));
    const QString shown = storeDifference(f->chart());
    QVERIFY2(shown.isEmpty(), qPrintable(context() + "\nthe window shows: " + shown));
}

void TestSoak::randomActions()
{
    const QByteArray seedText = qgetenv("ONDULIX_SOAK_SEED");
    const unsigned seed = seedText.isEmpty() ? std::random_device()() : seedText.toUInt();
    const int events = qEnvironmentVariableIsSet("ONDULIX_SOAK_EVENTS")
        ? qEnvironmentVariableIntValue("ONDULIX_SOAK_EVENTS")
        : 20000;
    qInfo("soak: seed %u, %d events (replay with ONDULIX_SOAK_SEED=%u)", seed, events, seed);
    rng.seed(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    f = std::make_unique<WindowFixture>();
    // Smaller than the layout's 969 x 689, as on a small projector: the
    // contents scroll, and the chart is only partly in sight.
    f->form()->resize(SoakWindow);
    QTRY_COMPARE(f->form()->size(), SoakWindow);
    e = Expectation();
    e.traces = {}; // nothing is traced until the chart is first painted
    pointer = QCursor::pos(); // where the platform puts it at the start

    const char *edits[] = { "Durchmesser", "Edit1", "Winkel", "Intensitaet" };
    const Qt::Key keys[] = { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
        Qt::Key_Home, Qt::Key_End };
    for (int event = 1; event <= events; ++event) {
        const bool info = f->widget("Panel5")->isVisible();
        const int kind = pick(100);
        QString action;
        if (kind < 30) {
            const QPoint to(pick(SoakWindow.width()), pick(SoakWindow.height()));
            action = QStringLiteral("move to %1,%2").arg(to.x()).arg(to.y());
            action += move(to);
        } else if (kind < 45) {
            const char *name = pick(2) ? "ScrollBar1" : "ScrollBar2";
            QScrollBar *bar = f->scrollBar(name);
            const Qt::Key key = keys[pick(8)];
            action = QStringLiteral("key %1 on %2").arg(int(key), 0, 16).arg(name);
            bar->setFocus();
            const int before = bar->value();
            QTest::keyClick(bar, key);
            scrollBarMoved(bar, before);
        } else if (kind < 55 && !info) {
            const char *name = pick(2) ? "ScrollBar1" : "ScrollBar2";
            QScrollBar *bar = f->scrollBar(name);
            const QStyle::SubControl parts[] = { QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage };
            const QStyle::SubControl part = parts[pick(4)];
            const QPoint at = scrollBarPart(bar, part);
            action = QStringLiteral("click part %1 of %2 at %3,%4").arg(int(part)).arg(name).arg(at.x()).arg(at.y());
            const int before = bar->value();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
            scrollBarMoved(bar, before);
        } else if (kind < 62 && !info) {
            const char *name = pick(2) ? "ScrollBar1" : "ScrollBar2";
            QScrollBar *bar = f->scrollBar(name);
            const QPoint grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
            const int steps = 1 + pick(12);
            const int direction = pick(2) ? 1 : -1;
            action = QStringLiteral("drag %1 by %2 x %3 px").arg(name).arg(steps).arg(direction * 3);
            const int before = bar->value();
            QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
            QPoint at = grip;
            for (int i = 0; i < steps; ++i) {
                at += QPoint(direction * 3, 0);
                QMouseEvent moveEvent(
                    QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bar, &moveEvent);
            }
            QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
            scrollBarMoved(bar, before);
        } else if (kind < 75 && !info) {
            const bool first = pick(2);
            action = first ? QStringLiteral("click Spaltblende") : QStringLiteral("click Kreisblende");
            QCheckBox *box = f->checkBox(first ? "CheckBox1" : "CheckBox2");
            f->click(first ? "CheckBox1" : "CheckBox2");
            const Curve own = first ? Curve::Slit : Curve::Circle;
            const Curve other = first ? Curve::Circle : Curve::Slit;
            const bool otherTicked = f->checkBox(first ? "CheckBox2" : "CheckBox1")->isChecked();
            if (box->isChecked())
                e.traces << own;
            else
                e.traces = f->tickedCurves();
            if (otherTicked)
                e.traces << other;
        } else if (kind < 82) {
            if (info) {
                action = QStringLiteral("click Infobox schließen");
                f->closeInfo();
                e.traces = f->tickedCurves(); // the uncovered chart is drawn afresh
            } else {
                action = QStringLiteral("click Info");
                f->click("Button2");
            }
        } else if (kind < 88 && !info) {
            action = QStringLiteral("click Speichern --> Clipboard");
            f->click("Button1");
            const QImage copied = QGuiApplication::clipboard()->image();
            const QString diff = firstDifference(copied, f->chart()->shownImage());
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("clipboard after event %1: %2").arg(event).arg(diff)));
        } else if (!info) {
            const int which = pick(4);
            QLineEdit *edit = f->edit(edits[which]);
            const QString typed = QString::number(pick(1000));
            action = QStringLiteral("type %1 into %2").arg(typed, edits[which]);
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QTest::keyClicks(edit, typed);
            if (which == 0)
                e.diameterTyped = true;
            else if (which == 1)
                e.wavelengthTyped = true;
            else
                (which == 2 ? e.angle : e.percent) = edit->text();
        } else {
            continue;
        }
        recent.push_back(action);
        if (recent.size() > 12)
            recent.pop_front();
        checkInvariants(event);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
