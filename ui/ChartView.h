#pragma once

#include "CurveTracer.h"

#include <QImage>
#include <QWidget>

/**
 * The chart's drawing surface. It keeps what the chart shows in a canvas, so
 * that a curve can be traced over the picture as it stands and the later
 * trace lies on top, and so that the clipboard gets exactly the pixels of
 * the screen. On a high-density screen a second canvas holds the same
 * picture at the screen's resolution.
 *
 * When the toolkit asks for a paint of its own (the chart is uncovered or
 * shown for the first time) the chart is drawn afresh: background first,
 * then whatever the paint() signal's receiver traces.
 */
class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(QWidget *parent = nullptr);

    /** Cover everything traced so far with the background picture. */
    void restoreBackground();

    /** Trace @p curve over the picture as it stands (not yet on screen: see flush()). */
    void trace(Curve curve, long double diameter, long double wavelength);

    /** Background, then paint(), and the result on screen before returning. */
    void repaintNow();

    /** Put what the canvas holds on screen before returning. */
    void flush();

    /** What the chart shows, at 640 x 680 pixels. */
    const QImage &shownImage() const { return m_canvas; }

    /** What the chart shows at the screen's resolution. */
    const QImage &deviceImage() const { return m_hiRes.isNull() ? m_canvas : m_hiRes; }

    /** The background picture at 640 x 680 pixels. */
    const QImage &background() const { return m_background; }

    QSize sizeHint() const override;

signals:
    /** The chart has been reset to its background: trace the curves that belong on it. */
    void paint();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void matchScreenResolution(qreal devicePixelRatio);

    QImage m_background;
    QImage m_canvas;
    QImage m_hiResBackground;
    QImage m_hiRes;
    bool m_flushing = false;
};
