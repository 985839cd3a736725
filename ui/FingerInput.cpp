/*
 * Turns one-finger touches on the window into mouse events or into reading the chart, as a state
 * machine kept in m_gesture. The event filter hands a touch to begin, move or end; begin has
 * choose look for nearby targets once, and m_choice holds for the rest of the gesture. Where both
 * a tap and a drag are possible, nothing is sent until the finger lifts or has moved far enough.
 * startMouse comes before the other mouse events of a gesture, since it sets the offset that move
 * and end add.
 */
#include "FingerInput.h"

#include "ChartMapping.h"
#include "ChartView.h"
#include "ScreenScale.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// How far @p point lies from @p rect (0 inside).
qreal distance(QPointF point, const QRectF &rect)
{
    // For a rect from x = 10 to 30, a point at 5 gives max(5, 0, -25) = 5, and one at 20 gives 0.
    const qreal dx = std::max({ rect.left() - point.x(), 0.0, point.x() - rect.right() });
    const qreal dy = std::max({ rect.top() - point.y(), 0.0, point.y() - rect.bottom() });
    return std::hypot(dx, dy);
}

// The point of @p rect nearest to @p point, kept half a pixel inside.
QPointF nearestInside(QPointF point, const QRectF &rect)
{
    // Keeps a press off the right and bottom edges, where the next pixel begins: from 10 to 30, a
    // point at 35 becomes 29.5. The rect must be at least one pixel wide and high, as std::clamp
    // needs its bounds in order.
    const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    return { std::clamp(point.x(), inside.left(), inside.right()), std::clamp(point.y(), inside.top(), inside.bottom()) };
}

} // namespace

FingerInput::FingerInput(QWidget *window, ChartView *chart)
    : QObject(window)
    , m_window(window)
    , m_chart(chart)
{
    // The window takes every touch that its controls leave, and they take
    // none: so no touch becomes the mouse's events but here.
    m_window->setAttribute(Qt::WA_AcceptTouchEvents);
    m_window->installEventFilter(this);
}

QRect FingerInput::scrollBarPart(const QScrollBar *bar, QStyle::SubControl part)
{
    // Where the style draws it, from the bar's state as it stands.
    QStyleOptionSlider option;
    // Takes over the bar's rect, so the part comes out in the bar's coordinates. The slider fields
    // must be filled in separately; the thumb's place and length follow from them.
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

qreal FingerInput::pixelsPerInch(const QWidget *window)
{
    // 96 of the screen's own pixels (a browser's CSS pixels) to the inch;
    // fewer of the window's as the window is scaled up.
    return 96.0 / ScreenScale::factor(window->screen());
}

bool FingerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        break;
    case QEvent::TouchCancel:
        cancel();
        m_gesture = Gesture::None;
        return true;
    default:
        return false;
    }
    auto *touch = static_cast<QTouchEvent *>(event);
    // Qt sends no updates for a touch whose beginning was not accepted, and makes mouse events of
    // it itself.
    touch->accept();
    const QList<QEventPoint> &points = touch->points();
    if (event->type() == QEvent::TouchBegin) {
        cancel();
        if (points.size() != 1) {
            m_gesture = Gesture::None;
            return true;
        }
        m_finger = points.front().id();
        begin(m_window->mapFromGlobal(points.front().globalPosition()));
        return true;
    }
    // After a second finger the rest of the touch is swallowed, until the next TouchBegin.
    if (m_gesture == Gesture::None)
        return true;
    if (points.size() != 1 || points.front().id() != m_finger) {
        // A second finger: the browser zooms; nothing is clicked.
        cancel();
        m_gesture = Gesture::None;
        return true;
    }
    const QEventPoint &point = points.front();
    const QPointF at = m_window->mapFromGlobal(point.globalPosition());
    if (point.state() == QEventPoint::State::Released)
        end(at);
    else
        move(at);
    return true;
}

FingerInput::Choice FingerInput::choose(QPointF point) const
{
    // 22 window pixels at a scale of 1, 11 at a scale of 2.
    const qreal reach = Reach * pixelsPerInch(m_window);
    Choice choice;
    qreal tapDistance = reach;
    qreal thumbDistance = reach;
    const auto consider = [&](QWidget *widget, const QRect &part, Aim &aim, qreal &nearest) {
        const QRectF rect(widget->mapTo(m_window, part.topLeft()), QSizeF(part.size()));
        const qreal d = distance(point, rect);
        // Starts at the reach, so this also drops what is too far; at equal distance the later
        // candidate wins. The limit shrinks only after the check below, so a covered control
        // cannot keep out a visible one farther away.
        if (d > nearest)
            return;
        // Only what shows: a control under the info panel is out of reach.
        QWidget *shown = m_window->childAt(rect.center().toPoint());
        if (shown != widget && !widget->isAncestorOf(shown))
            return;
        nearest = d;
        aim = { widget, rect };
    };
    for (QWidget *widget : m_window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled())
            continue;
        if (qobject_cast<QAbstractButton *>(widget)) {
            consider(widget, widget->rect(), choice.tap, tapDistance);
        } else if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
            // Arrows compete with the buttons for the tap. The thumb has a distance of its own, so
            // a nearer arrow does not rule out a drag.
            consider(widget, scrollBarPart(bar, QStyle::SC_ScrollBarSubLine), choice.tap, tapDistance);
            consider(widget, scrollBarPart(bar, QStyle::SC_ScrollBarAddLine), choice.tap, tapDistance);
            consider(widget, scrollBarPart(bar, QStyle::SC_ScrollBarSlider), choice.thumb, thumbDistance);
        }
    }
    QWidget *under = m_window->childAt(point.toPoint());
    choice.chart = under && (under == m_chart || m_chart->isAncestorOf(under));
    return choice;
}

void FingerInput::begin(QPointF point)
{
    m_start = point;
    m_choice = choose(point);
    // With a drag also possible the press has to wait: a scroll bar's arrow steps as soon as it is
    // pressed.
    const bool drag = m_choice.thumb.widget || m_choice.chart;
    if (m_choice.tap.widget && drag)
        m_gesture = Gesture::Undecided;
    else if (m_choice.tap.widget)
        startMouse(m_choice.tap.widget, m_choice.tap.rect.center(), point);
    else if (m_choice.thumb.widget)
        startMouse(m_choice.thumb.widget, nearestInside(point, m_choice.thumb.rect), point);
    else if (m_choice.chart)
        startReading(point);
    else
        startMouse(nullptr, point, point);
}

void FingerInput::move(QPointF point)
{
    switch (m_gesture) {
    case Gesture::Undecided: {
        const QPointF moved = point - m_start;
        if (std::hypot(moved.x(), moved.y()) <= TapSlop * pixelsPerInch(m_window))
            return;
        // A drag: the thumb's, or the chart's.
        if (m_choice.thumb.widget)
            startMouse(m_choice.thumb.widget, nearestInside(m_start, m_choice.thumb.rect), m_start);
        else
            startReading(m_start);
        // The gesture is Mouse or Reading by now, so this calls itself only once. The press was
        // made for m_start, so the way already covered counts: touched at x = 100 and now at 112,
        // the thumb is dragged by 12 pixels.
        move(point);
        break;
    }
    case Gesture::Mouse:
        sendMouse(QEvent::MouseMove, point + m_offset, true);
        break;
    case Gesture::Reading:
        read(point);
        break;
    case Gesture::None:
        break;
    }
}

void FingerInput::end(QPointF point)
{
    switch (m_gesture) {
    case Gesture::Undecided:
        if (m_choice.tap.widget) {
            // The offset becomes the centre minus m_start, so the release below falls on the
            // centre too, wherever the finger drifted within the slop.
            startMouse(m_choice.tap.widget, m_choice.tap.rect.center(), m_start);
            sendMouse(QEvent::MouseButtonRelease, m_start + m_offset, false);
        }
        break;
    case Gesture::Mouse:
        sendMouse(QEvent::MouseButtonRelease, point + m_offset, false);
        break;
    case Gesture::Reading:
        m_chart->setMark(std::nullopt);
        break;
    case Gesture::None:
        break;
    }
    m_gesture = Gesture::None;
}

// Ends what was sent so far but leaves m_gesture alone: the callers set it next, to None or
// through begin. An undecided gesture has sent nothing yet.
void FingerInput::cancel()
{
    switch (m_gesture) {
    case Gesture::Mouse:
        // Released far outside the window: a pressed button is not clicked.
        sendMouse(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), false);
        break;
    case Gesture::Reading:
        m_chart->setMark(std::nullopt);
        break;
    case Gesture::Undecided:
    case Gesture::None:
        break;
    }
}

void FingerInput::startMouse(QWidget *target, QPointF press, QPointF point)
{
    m_gesture = Gesture::Mouse;
    // A finger at x = 105 beside a button centred at 120 gives an offset of 15; when it moves to
    // 110, the mouse moves to 125.
    m_offset = target ? press - point : QPointF();
    // As with a mouse, the pointer comes to the place first, then presses.
    sendMouse(QEvent::MouseMove, press, false);
    sendMouse(QEvent::MouseButtonPress, press, true);
}

void FingerInput::sendMouse(int type, QPointF point, bool held) const
{
    // Sent to the native window, not to the target, so that Qt finds the widget under the point
    // and keeps later moves with the pressed one.
    QWindow *window = m_window->windowHandle();
    if (!window)
        return;
    const auto eventType = static_cast<QEvent::Type>(type);
    const Qt::MouseButton button = eventType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = held ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent mouse(eventType, point, point, m_window->mapToGlobal(point), button, buttons, Qt::NoModifier,
        Qt::MouseEventSynthesizedByApplication);
    QCoreApplication::sendEvent(window, &mouse);
}

void FingerInput::startReading(QPointF point)
{
    m_gesture = Gesture::Reading;
    const QPointF onChart = point - QPointF(m_chart->mapTo(m_window, QPoint()));
    // Above the finger, unless it would lie above the chart.
    m_readBelow = onChart.y() - FingerWidth * pixelsPerInch(m_window) < 0;
    read(point);
}

void FingerInput::read(QPointF point)
{
    const qreal finger = FingerWidth * pixelsPerInch(m_window);
    const QPointF onChart = point - QPointF(m_chart->mapTo(m_window, QPoint()));
    // Changes sides only when the present one leaves the chart, so that the point does not jump
    // back and forth. At a scale of 1, a finger starting at y = 40 reads below, at 96; moved to
    // 100 it still reads below, at 156, though 44 above would fit.
    if (!m_readBelow && onChart.y() - finger < 0)
        m_readBelow = true;
    else if (m_readBelow && onChart.y() + finger >= ChartMapping::Height && onChart.y() - finger >= 0)
        m_readBelow = false;
    const qreal y = m_readBelow ? onChart.y() + finger : onChart.y() - finger;
    const QPoint under = ChartView::pixelAt(QPointF(onChart.x(), y));
    // A finger that slides off the chart's side keeps reading the outermost column.
    const QPoint pixel(
        std::clamp(under.x(), 0, ChartMapping::Width - 1), std::clamp(under.y(), 0, ChartMapping::Height - 1));
    m_chart->setMark(pixel);
    // The readout hears of the point as of the mouse's.
    QMouseEvent mouse(QEvent::MouseMove, QPointF(pixel), QPointF(m_chart->mapTo(m_window, pixel)),
        m_chart->mapToGlobal(QPointF(pixel)), Qt::NoButton, Qt::NoButton, Qt::NoModifier,
        Qt::MouseEventSynthesizedByApplication);
    QCoreApplication::sendEvent(m_chart, &mouse);
}
