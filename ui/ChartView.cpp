#include "ChartView.h"

#include "ChartBackground.h"

#include <QPaintEvent>
#include <QPainter>

void ChartView::Layer::reset(const QImage &picture)
{
    background = picture;
    canvas = picture.copy(); // never shared: traces write into it
    touched = TouchedColumns(canvas.isNull() ? 0 : canvas.width());
}

void ChartView::Layer::restore()
{
    // Only the pixels the traces covered differ from the background.
    uchar *to = canvas.bits();
    const uchar *from = background.constBits();
    const qsizetype bytesPerLine = canvas.bytesPerLine();
    Q_ASSERT(background.bytesPerLine() == bytesPerLine);
    const int width = canvas.width();
    for (int x = 0; x < width; ++x) {
        const int top = touched.top[static_cast<std::size_t>(x)];
        const int bottom = touched.bottom[static_cast<std::size_t>(x)];
        for (int y = top; y <= bottom; ++y) {
            const qsizetype offset = y * bytesPerLine + x * static_cast<qsizetype>(sizeof(QRgb));
            *reinterpret_cast<QRgb *>(to + offset) = *reinterpret_cast<const QRgb *>(from + offset);
        }
    }
    touched.clear();
}

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
{
    m_logical.reset(renderChartBackground());
    // The canvas covers the whole surface: nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChartView::sizeHint() const
{
    return { ChartMapping::Width, ChartMapping::Height };
}

void ChartView::matchScreenResolution(qreal devicePixelRatio)
{
    if (devicePixelRatio == 1.0)
        m_hiRes.reset(QImage());
    else
        m_hiRes.reset(renderChartBackground(devicePixelRatio));
}

void ChartView::restoreBackground()
{
    m_changed |= m_logical.touched.bounds();
    m_logical.restore();
    if (!m_hiRes.canvas.isNull())
        m_hiRes.restore();
}

void ChartView::trace(Curve curve, long double diameter, long double wavelength)
{
    const CurvePolyline polyline = computeCurve(curve, diameter, wavelength);
    const QColor color = curveColor(curve);
    drawCurve(m_logical.canvas, polyline, color, &m_logical.touched);
    if (!m_hiRes.canvas.isNull())
        drawCurve(m_hiRes.canvas, polyline, color, &m_hiRes.touched);
}

void ChartView::repaintNow()
{
    restoreBackground();
    emit paint();
}

void ChartView::flush()
{
    // Only what was restored or traced since the last flush has changed.
    const QRect changed = m_changed | m_logical.touched.bounds();
    m_changed = QRect();
    if (changed.isEmpty())
        return;
    m_flushing = true;
    repaint(changed);
    m_flushing = false;
}

void ChartView::paintEvent(QPaintEvent *event)
{
    const qreal dpr = devicePixelRatio();
    const qreal shownRatio = m_hiRes.canvas.isNull() ? 1.0 : m_hiRes.canvas.devicePixelRatio();
    const bool resolutionChanged = dpr != shownRatio;
    if (resolutionChanged)
        matchScreenResolution(dpr);
    if (!m_flushing || resolutionChanged) {
        // A paint the toolkit asked for: draw the chart afresh.
        restoreBackground();
        emit paint();
        m_changed = QRect();
    }
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area, deviceImage(), QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
}
