#pragma once

#include "ChartCanvas.h"
#include "CurveTracer.h"

#include <QImage>
#include <QWidget>

#include <optional>

/**
 * The chart's drawing surface. It keeps what the chart shows in a canvas, so
 * that a curve can be traced over the picture as it stands and the later
 * trace lies on top, and so that the clipboard gets exactly the pixels of
 * the screen. On a high-density screen a second canvas holds the same
 * picture at the screen's resolution.
 *
 * When the toolkit asks for a paint of its own (the chart is uncovered or
 * shown for the first time) the chart is drawn afresh where it is exposed:
 * background first, then whatever the curvesWanted() signal's receiver traces.
 * Outside the exposed part picture and screen keep what they show.
 */
class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(QWidget *parent = nullptr);

    /**
     * A change of the chart, put on the screen when it ends: every handler
     * that changes the picture holds one while it does.
     *
     *     const ChartView::Change change(chart);
     *     chart->drawAfresh();
     *     chart->trace(...);
     */
    class Change
    {
    public:
        explicit Change(ChartView *chart)
            : m_chart(chart)
        { }
        ~Change() { m_chart->flush(); }
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

    private:
        ChartView *m_chart;
    };

    /** Cover everything traced so far with the background picture. */
    void restoreBackground();

    /** Trace @p curve over the picture as it stands. */
    void trace(Curve curve, long double diameter, long double wavelength);

    /** Draw the chart afresh: the background, then curvesWanted(). */
    void drawAfresh();

    /** What the chart shows, at 640 x 680 pixels. */
    const QImage &shownImage() const { return m_logical.image(); }

    /** What the chart shows at the screen's resolution. */
    const QImage &deviceImage() const { return shownCanvas().image(); }

    /** The background picture at 640 x 680 pixels. */
    const QImage &background() const { return m_logical.background(); }

    /** The pixel under a pointer at @p position, which may lie between whole pixels. */
    static QPoint pixelAt(QPointF position);

    /**
     * Show a crosshair mark over chart pixel @p pixel, or none: where a
     * finger reads the chart. The mark is drawn on the screen only, over the
     * picture; the picture (and so a copy of it) has no part of it.
     */
    void setMark(std::optional<QPoint> pixel);
    std::optional<QPoint> mark() const { return m_mark; }
    /** The mark's colour, which the chart's own picture never has. */
    static constexpr QRgb MarkColour = 0xff0000ff;
    /**
     * The mark's arms reach this far from its pixel, leaving the pixel and a
     * ring of MarkGap free: in the screen's own pixels (a browser's CSS
     * pixels), so that the mark keeps its size on the screen at any scale.
     */
    static constexpr int MarkArm = 18;
    static constexpr int MarkGap = 3;

    QSize sizeHint() const override;

signals:
    /** The chart has been reset to its background: trace the curves that belong on it. */
    void curvesWanted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The canvas at the screen's resolution, the one the screen gets.
    const ChartCanvas &shownCanvas() const { return m_hiRes.isNull() ? m_logical : m_hiRes; }
    // Put what has changed in the picture on the screen before returning.
    void flush();
    void matchScreenResolution(qreal devicePixelRatio);
    void redrawExposed(const QRegion &exposed);
    std::optional<QPoint> deviceOrigin(const QPainter &painter) const;
    bool copyToDevice(QPainter &painter, QPoint origin) const;
    // The reading mark's cross on the device, the picture's corner at origin.
    struct MarkShape
    {
        QPoint centre;
        int width = 1; // of its lines
        int arm = 1; // from the centre
        int gap = 0; // around the centre
    };
    MarkShape markShape(QPoint origin) const;
    void paintMark(QPainter &painter, QPoint origin) const;
    QRect markArea(QPoint pixel) const;

    ChartCanvas m_logical;
    ChartCanvas m_hiRes; // null at a device pixel ratio of 1
    DirtyBands m_unflushed; // restored or traced since the last flush, in the shown canvas's pixels
    bool m_flushing = false;
    std::optional<QPoint> m_mark;
};
