#pragma once

#include "CurvePen.h"
#include "CurveTracer.h"

#include <QImage>
#include <QWidget>

#include <array>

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
    const QImage &shownImage() const { return m_logical.canvas; }

    /** What the chart shows at the screen's resolution. */
    const QImage &deviceImage() const { return m_hiRes.canvas.isNull() ? m_logical.canvas : m_hiRes.canvas; }

    /** The background picture at 640 x 680 pixels. */
    const QImage &background() const { return m_logical.background; }

    QSize sizeHint() const override;

signals:
    /** The chart has been reset to its background: trace the curves that belong on it. */
    void curvesWanted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Each curve's pixels are kept apart: where the two run far apart, the
    // rows between them need neither restoring nor flushing.
    static constexpr std::size_t CurveCount = 2;
    // The columns of the chart are put on the screen in bands this wide: one
    // rectangle per curve and band, a few dozen for a whole curve.
    static constexpr int BandWidth = 32;
    using CurvePixels = std::array<TouchedColumns, CurveCount>;

    // The picture at one resolution: what is shown, its background, and the
    // pixels that traces have covered since the background was last restored.
    struct Layer {
        QImage background;
        QImage canvas;
        CurvePixels touched;
        void reset(const QImage &picture);
        void restore();
    };

    // Put what has changed in the picture on the screen before returning.
    void flush();
    void matchScreenResolution(qreal devicePixelRatio);
    void redrawExposed(const QRegion &exposed);
    QRegion unflushedRegion() const;
    bool copyToDevice(QPainter &painter) const;

    Layer m_logical;
    Layer m_hiRes; // null at a device pixel ratio of 1
    CurvePixels m_unflushed; // restored or traced since the last flush, in the shown picture's pixels
    bool m_flushing = false;
};
