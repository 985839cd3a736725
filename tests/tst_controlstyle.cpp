// What a scroll step or a cursor move repaints besides the chart: the scroll
// bars from cached pictures, the same pixels as the style draws, and the
// changing controls as opaque surfaces that cover every pixel of their own.
#include "ControlStyle.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QtTest>

#include <memory>

namespace {

// The aperture bar's option at @p value, as the scroll bar fills it in.
QStyleOptionSlider barOption(int value, QStyle::State state, QStyle::SubControl active)
{
    QStyleOptionSlider option;
    option.rect = QRect(0, 0, 217, 12);
    option.palette = QApplication::palette();
    option.direction = Qt::LeftToRight;
    option.state = state | QStyle::State_Horizontal;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = active;
    option.orientation = Qt::Horizontal;
    option.minimum = 1;
    option.maximum = 300;
    option.sliderPosition = value;
    option.sliderValue = value;
    option.singleStep = 1;
    option.pageStep = 10;
    return option;
}

// @p style's drawing of @p option over the panel's colour; @p focusFrame
// adds the window's focus frame where the bar has the focus.
QImage drawn(const QStyle &style, const QStyleOptionSlider &option, qreal ratio, bool focusFrame = false)
{
    QImage picture(option.rect.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(60, 0, 60));
    QPainter painter(&picture);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter);
    if (focusFrame && option.state.testFlag(QStyle::State_HasFocus))
        ControlStyle::drawFocusFrame(option, &painter);
    return picture;
}

} // namespace

class TestControlStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samePixelsAsTheStyle_data();
    void samePixelsAsTheStyle();
    void windowBarsLookAsWithoutCache();
    void opaqueControlsCoverTheirArea();
};

void TestControlStyle::initTestCase()
{
    setUpTestApplication();
}

void TestControlStyle::samePixelsAsTheStyle_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("active");
    QTest::addColumn<qreal>("ratio");
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("plain") << enabled << int(QStyle::SC_None) << 1.0;
    QTest::newRow("hovered thumb") << (enabled | QStyle::State_MouseOver) << int(QStyle::SC_ScrollBarSlider) << 1.0;
    QTest::newRow("dragged thumb") << (enabled | QStyle::State_Sunken) << int(QStyle::SC_ScrollBarSlider) << 1.0;
    QTest::newRow("pressed arrow") << (enabled | QStyle::State_Sunken) << int(QStyle::SC_ScrollBarAddLine) << 1.0;
    QTest::newRow("hovered arrow") << (enabled | QStyle::State_MouseOver) << int(QStyle::SC_ScrollBarSubLine) << 1.0;
    QTest::newRow("focused") << (enabled | QStyle::State_HasFocus) << int(QStyle::SC_None) << 1.0;
    QTest::newRow("disabled") << int(QStyle::State_None) << int(QStyle::SC_None) << 1.0;
    QTest::newRow("double density") << enabled << int(QStyle::SC_None) << 2.0;
    QTest::newRow("double density, hovered thumb")
        << (enabled | QStyle::State_MouseOver) << int(QStyle::SC_ScrollBarSlider) << 2.0;
}

void TestControlStyle::samePixelsAsTheStyle()
{
    // The cached layers (groove, thumb at its place, arrow buttons) make
    // the same picture as the style at every position of the bar, the
    // first time and from the cache; a focused bar adds its focus frame.
    QFETCH(int, state);
    QFETCH(int, active);
    QFETCH(qreal, ratio);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ControlStyle cached(QStringLiteral("Fusion"));
    for (const char *pass : { "first", "cached" })
        for (int value = 1; value <= 300; ++value) {
            const QStyleOptionSlider option = barOption(value, QStyle::State(state), QStyle::SubControl(active));
            const QString diff = firstDifference(drawn(cached, option, ratio), drawn(*plain, option, ratio, true));
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1 at %2: %3").arg(pass).arg(value).arg(diff)));
        }
}

void TestControlStyle::windowBarsLookAsWithoutCache()
{
    WindowFixture f;
    f.closeInfo();
    // Without the focus, which only the window's bars mark (see tst_window).
    f.button("Button1")->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f.button("Button1")->hasFocus());
    // A twin of each bar beside it, with the application's style as it is.
    for (const char *name : { "ScrollBar1", "ScrollBar2" }) {
        QScrollBar *bar = f.scrollBar(name);
        QScrollBar twin(Qt::Horizontal, bar->parentWidget());
        twin.setGeometry(bar->geometry());
        twin.setRange(bar->minimum(), bar->maximum());
        twin.setPageStep(bar->pageStep());
        twin.setSingleStep(bar->singleStep());
        twin.setInvertedControls(bar->invertedControls());
        twin.setFocusPolicy(Qt::NoFocus);
        twin.lower();
        twin.show();
        for (int value :
            { bar->minimum(), bar->value(), (bar->minimum() + bar->maximum()) / 2, bar->maximum(), bar->value() }) {
            bar->setValue(value);
            twin.setValue(value);
            const QImage expected = twin.grab().toImage();
            for (int pass = 0; pass < 2; ++pass)
                QVERIFY2(firstDifference(bar->grab().toImage(), expected).isEmpty(),
                    qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(name)).arg(value)));
        }
    }
}

void TestControlStyle::opaqueControlsCoverTheirArea()
{
    // The window tells the toolkit that these paint every pixel of their
    // own; drawn over two different grounds they must look the same.
    WindowFixture f;
    f.closeInfo();
    f.scrollBar("ScrollBar1")->setValue(123);
    f.form()->findChild<QLineEdit *>(QStringLiteral("Winkel"))->setText(QStringLiteral("-1,83"));
    for (const char *name : { "ScrollBar1", "ScrollBar2", "Durchmesser", "Edit1", "Winkel", "Intensitaet" }) {
        QWidget *control = f.widget(name);
        QVERIFY2(control->testAttribute(Qt::WA_OpaquePaintEvent), name);
        for (bool focused : { false, true }) {
            if (focused) {
                control->setFocus(Qt::OtherFocusReason);
                QTRY_VERIFY(control->hasFocus());
            }
            QImage onRed(control->size(), QImage::Format_RGB32);
            QImage onGreen(control->size(), QImage::Format_RGB32);
            onRed.fill(Qt::red);
            onGreen.fill(Qt::green);
            control->render(&onRed, QPoint(), QRegion(), QWidget::DrawChildren);
            control->render(&onGreen, QPoint(), QRegion(), QWidget::DrawChildren);
            QVERIFY2(firstDifference(onRed, onGreen).isEmpty(),
                qPrintable(QStringLiteral("%1%2").arg(
                    QLatin1String(name), focused ? QStringLiteral(", focused") : QString())));
        }
    }
}

QTEST_MAIN(TestControlStyle)
#include "tst_controlstyle.moc"
