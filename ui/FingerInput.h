#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QStyle>

class ChartView;
class QScrollBar;
class QTouchEvent;
class QWidget;

/**
 * The window worked by finger. A mouse gets the window exactly as it is
 * drawn; a finger is wider than the controls, and covers what it points at.
 * So a touch is turned into the mouse's events here, before any control
 * sees it:
 *
 * - A tap acts on the control nearest to it within a finger's reach
 *   (Reach): a check box, a push button or a scroll bar's arrow, also where
 *   the finger lands beside it. A tap within reach of several acts on the
 *   nearest.
 * - A drag that starts on or beside a scroll bar's thumb moves the thumb; a
 *   tap there still goes to an arrow within reach, and a tap on the chart
 *   beside a control goes to the control.
 * - A drag on the chart reads it: the point read is a finger's width above
 *   the finger (below it near the chart's top), where the chart shows a
 *   mark, and the readout gets that point as it gets the mouse's. Lifting
 *   the finger takes the mark away and leaves the values standing.
 * - Anywhere else a touch is the mouse's press, moves and release.
 *
 * A second finger ends the gesture without a click: two fingers are the
 * browser's, to zoom the page.
 *
 * Distances are in the screen's inches (96 of its pixels at a scale of 1),
 * so that a finger's reach stays the same when the window is scaled.
 */
class FingerInput : public QObject
{
    Q_OBJECT

public:
    /** How far from a control a tap still acts on it: 22 pixels at 96 dpi. */
    static constexpr qreal Reach = 22.0 / 96.0; // inches
    /** How far the point read stands above the finger: 56 pixels at 96 dpi. */
    static constexpr qreal FingerWidth = 56.0 / 96.0; // inches
    /** How far a finger may move and still tap: 10 pixels at 96 dpi. */
    static constexpr qreal TapSlop = 10.0 / 96.0; // inches

    /** Takes the touches of @p window, whose chart is @p chart. */
    FingerInput(QWidget *window, ChartView *chart);

    /** Where @p bar's style draws its @p part, in the bar's pixels. */
    static QRect scrollBarPart(const QScrollBar *bar, QStyle::SubControl part);

    /** One inch in @p window's pixels on its screen. */
    static qreal pixelsPerInch(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gesture {
        None, // no finger, or a gesture already ended (a second finger)
        Undecided, // a tap for tapTarget, or a drag for the thumb or the chart
        Mouse, // the mouse's events, moved by m_offset
        Reading, // a drag over the chart
    };
    struct Aim
    {
        QPointer<QWidget> widget;
        QRectF rect; // in the window's pixels
    };
    struct Choice
    {
        Aim tap; // the nearest control a tap acts on, if any
        Aim thumb; // the scroll bar thumb a drag moves, if any
        bool chart = false; // the finger is on the chart
    };

    Choice choose(QPointF point) const;
    void begin(QPointF point);
    void move(QPointF point);
    void end(QPointF point);
    void cancel();

    void startMouse(QWidget *target, QPointF press, QPointF point);
    void sendMouse(int type, QPointF point, bool held) const;
    void startReading(QPointF point);
    void read(QPointF point);

    QWidget *m_window;
    ChartView *m_chart;
    Gesture m_gesture = Gesture::None;
    int m_finger = -1; // the touch point's id
    QPointF m_start;
    Choice m_choice;
    QPointF m_offset; // from the finger to where the mouse's events go
    bool m_readBelow = false;
};
