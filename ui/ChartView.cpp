#include "ChartView.h"

#include "ChartBackground.h"

#include <QPaintEvent>
#include <QPainter>

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
    , m_background(renderChartBackground())
    , m_canvas(m_background.copy())
{
    // The canvas covers the whole surface: nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChartView::sizeHint() const
{
    return {ChartMapping::Width, ChartMapping::Height};
}

void ChartView::matchScreenResolution(qreal devicePixelRatio)
{
    if (devicePixelRatio == 1.0) {
        m_hiRes = QImage();
        m_hiResBackground = QImage();
    } else if (m_hiResBackground.devicePixelRatio() != devicePixelRatio) {
        m_hiResBackground = renderChartBackground(devicePixelRatio);
        m_hiRes = m_hiResBackground.copy();
    }
}

void ChartView::restoreBackground()
{
    // Assignment shares the pixels; the first trace detaches them.
    m_canvas = m_background;
    if (!m_hiRes.isNull())
        m_hiRes = m_hiResBackground;
}

void ChartView::trace(Curve curve, long double diameter, long double wavelength)
{
    const CurvePolyline polyline = computeCurve(curveIntensity(curve), diameter, wavelength);
    const QColor color = curveColor(curve);
    {
        QPainter painter(&m_canvas);
        drawCurve(painter, polyline, color);
    }
    if (!m_hiRes.isNull()) {
        QPainter painter(&m_hiRes);
        drawCurve(painter, polyline, color);
    }
}

void ChartView::repaintNow()
{
    restoreBackground();
    emit paint();
    flush();
}

void ChartView::flush()
{
    m_flushing = true;
    repaint();
    m_flushing = false;
}

void ChartView::paintEvent(QPaintEvent *event)
{
    const qreal dpr = devicePixelRatio();
    const bool resolutionChanged = (dpr == 1.0) != m_hiRes.isNull()
        || (!m_hiRes.isNull() && m_hiRes.devicePixelRatio() != dpr);
    if (resolutionChanged)
        matchScreenResolution(dpr);
    if (!m_flushing || resolutionChanged) {
        // A paint the toolkit asked for: draw the chart afresh.
        restoreBackground();
        emit paint();
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), deviceImage(), QRectF(event->rect().topLeft() * dpr, event->rect().size() * dpr));
}
