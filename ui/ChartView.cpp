#include "ChartView.h"

#include "ChartBackground.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <QtMath>

#include <climits>
#include <cstring>

namespace {

std::size_t curveIndex(Curve curve)
{
    return curve == Curve::Slit ? 0 : 1;
}

} // namespace

void ChartView::Layer::reset(const QImage &picture)
{
    background = picture;
    canvas = picture.copy(); // never shared: traces write into it
    for (TouchedColumns &pixels : touched)
        pixels = TouchedColumns(canvas.isNull() ? 0 : canvas.width());
}

void ChartView::Layer::restore()
{
    // Only the pixels the traces covered differ from the background.
    uchar *to = canvas.bits();
    const uchar *from = background.constBits();
    const qsizetype bytesPerLine = canvas.bytesPerLine();
    Q_ASSERT(background.bytesPerLine() == bytesPerLine);
    for (TouchedColumns &pixels : touched) {
        const int width = static_cast<int>(pixels.top.size());
        for (int x = 0; x < width; ++x) {
            const int top = pixels.top[static_cast<std::size_t>(x)];
            const int bottom = pixels.bottom[static_cast<std::size_t>(x)];
            for (int y = top; y <= bottom; ++y) {
                const qsizetype offset = y * bytesPerLine + x * static_cast<qsizetype>(sizeof(QRgb));
                *reinterpret_cast<QRgb *>(to + offset) = *reinterpret_cast<const QRgb *>(from + offset);
            }
        }
        pixels.clear();
    }
}

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
    , m_unflushed { TouchedColumns(ChartMapping::Width), TouchedColumns(ChartMapping::Width) }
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
    // What reaches the screen is the picture at the screen's resolution, where
    // a line takes its own path: record changes in its pixels.
    for (TouchedColumns &pixels : m_unflushed)
        pixels = TouchedColumns(deviceImage().width());
}

void ChartView::restoreBackground()
{
    const Layer &shown = m_hiRes.canvas.isNull() ? m_logical : m_hiRes;
    for (std::size_t i = 0; i < CurveCount; ++i)
        m_unflushed[i].include(shown.touched[i]);
    m_logical.restore();
    if (!m_hiRes.canvas.isNull())
        m_hiRes.restore();
}

void ChartView::trace(Curve curve, long double diameter, long double wavelength)
{
    const CurvePolyline polyline = computeCurveFast(curve, diameter, wavelength);
    const QColor color = curveColor(curve);
    const std::size_t index = curveIndex(curve);
    drawCurve(m_logical.canvas, polyline, color, &m_logical.touched[index]);
    if (!m_hiRes.canvas.isNull())
        drawCurve(m_hiRes.canvas, polyline, color, &m_hiRes.touched[index]);
}

void ChartView::drawAfresh()
{
    restoreBackground();
    emit curvesWanted();
}

void ChartView::redrawExposed(const QRegion &exposed)
{
    // The screen keeps its pixels where the chart is visible but not
    // exposed; everywhere else (exposed, or out of sight in a scrolled or
    // covered window) the chart is drawn afresh.
    const QRegion kept = visibleRegion() - exposed;
    struct Kept {
        QImage canvas;
        CurvePixels touched;
    };
    std::array<Kept, 2> saved;
    std::array<Layer *, 2> layers = { &m_logical, m_hiRes.canvas.isNull() ? nullptr : &m_hiRes };
    if (!kept.isEmpty())
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i])
                saved[i] = { layers[i]->canvas.copy(), layers[i]->touched };
    restoreBackground();
    emit curvesWanted();
    for (TouchedColumns &pixels : m_unflushed)
        pixels.clear();
    if (kept.isEmpty())
        return;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer *layer = layers[i];
        if (!layer)
            continue;
        // The kept pixels back in; the traces of old and new are the pixels
        // a later restore must cover.
        const qreal ratio = layer->canvas.devicePixelRatio();
        for (const QRect &rect : kept) {
            const QRect pixels = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect()
                & layer->canvas.rect();
            const auto bytes = static_cast<std::size_t>(pixels.width()) * sizeof(QRgb);
            const qsizetype left = pixels.left() * static_cast<qsizetype>(sizeof(QRgb));
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                std::memcpy(layer->canvas.scanLine(y) + left, saved[i].canvas.constScanLine(y) + left, bytes);
        }
        for (std::size_t c = 0; c < CurveCount; ++c)
            layer->touched[c].include(saved[i].touched[c]);
    }
}

QRegion ChartView::unflushedRegion() const
{
    // For each band of columns and each curve one rectangle, from the
    // highest to the lowest row changed: a few dozen rectangles, a small part
    // of their bounding box wherever the curves are not steep. The changes
    // are recorded in the shown picture's pixels; the region is in the
    // chart's logical pixels and covers them whole.
    const qreal ratio = deviceImage().devicePixelRatio();
    const int width = static_cast<int>(m_unflushed[0].top.size());
    const int bandWidth = qCeil(BandWidth * ratio);
    const auto logical = [ratio](int left, int top, int right, int bottom) {
        return QRect(QPoint(qFloor(left / ratio), qFloor(top / ratio)),
            QPoint(qCeil((right + 1) / ratio) - 1, qCeil((bottom + 1) / ratio) - 1));
    };
    QVarLengthArray<QRegion, 2 * ChartMapping::Width / BandWidth> parts;
    for (int left = 0; left < width; left += bandWidth) {
        const int right = std::min(left + bandWidth, width) - 1;
        QRect band[CurveCount];
        for (std::size_t i = 0; i < CurveCount; ++i) {
            int top = INT_MAX;
            int bottom = INT_MIN;
            for (int x = left; x <= right; ++x) {
                top = std::min(top, m_unflushed[i].top[static_cast<std::size_t>(x)]);
                bottom = std::max(bottom, m_unflushed[i].bottom[static_cast<std::size_t>(x)]);
            }
            if (top <= bottom)
                band[i] = logical(left, top, right, bottom);
        }
        // Rows that touch or overlap make one rectangle.
        if (band[0].isValid() && band[1].isValid() && band[0].adjusted(0, -1, 0, 1).intersects(band[1]))
            parts.append(QRegion(band[0] | band[1]));
        else
            for (const QRect &rect : band)
                if (rect.isValid())
                    parts.append(QRegion(rect));
    }
    // Unite neighbours pairwise: adding the rectangles one by one to a
    // growing region costs many times as much.
    for (qsizetype count = parts.size(); count > 1; count = (count + 1) / 2)
        for (qsizetype i = 0; i < count; i += 2)
            parts[i / 2] = i + 1 < count ? parts[i] | parts[i + 1] : parts[i];
    return parts.isEmpty() ? QRegion() : parts.front();
}

void ChartView::flush()
{
    // Only what was restored or traced since the last flush has changed.
    const Layer &shown = m_hiRes.canvas.isNull() ? m_logical : m_hiRes;
    for (std::size_t i = 0; i < CurveCount; ++i)
        m_unflushed[i].include(shown.touched[i]);
    const QRegion changed = unflushedRegion();
    for (TouchedColumns &pixels : m_unflushed)
        pixels.clear();
    if (changed.isEmpty())
        return;
    m_flushing = true;
    repaint(changed);
    m_flushing = false;
}

bool ChartView::copyToDevice(QPainter &painter) const
{
    // Where the painter paints into a 32-bit picture at the chart's own
    // resolution, copy the pixels in straight: the area to paint may be a
    // few dozen rectangles, and a copy per row of each is much cheaper than
    // the painter's clipped drawing of the same pixels.
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto *target = static_cast<QImage *>(device);
    const QImage &source = deviceImage();
    switch (target->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break; // the canvas's opaque pixels are the same in all three
    default:
        return false;
    }
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = source.devicePixelRatio();
    if (transform.type() > QTransform::TxScale || transform.m11() != ratio || transform.m22() != ratio)
        return false;
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    if (offset != QPointF(transform.dx(), transform.dy()))
        return false;
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty())
        return false;
    const QRect bounds = QRect(offset, source.size()) & target->rect();
    for (const QRect &rect : clip) {
        const QRect area = rect & bounds;
        if (area.isEmpty())
            continue;
        const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(target->scanLine(y) + area.left() * static_cast<qsizetype>(sizeof(QRgb)),
                source.constScanLine(y - offset.y())
                    + (area.left() - offset.x()) * static_cast<qsizetype>(sizeof(QRgb)),
                bytes);
    }
    return true;
}

void ChartView::paintEvent(QPaintEvent *event)
{
    const qreal dpr = devicePixelRatio();
    const qreal shownRatio = m_hiRes.canvas.isNull() ? 1.0 : m_hiRes.canvas.devicePixelRatio();
    const bool resolutionChanged = dpr != shownRatio;
    if (resolutionChanged)
        matchScreenResolution(dpr);
    if (resolutionChanged) {
        // A new picture at the screen's resolution: draw the chart afresh.
        restoreBackground();
        emit curvesWanted();
        for (TouchedColumns &pixels : m_unflushed)
            pixels.clear();
    } else if (!m_flushing) {
        // A paint the toolkit asked for (the chart uncovered, or scrolled into
        // view): only the exposed part reaches the screen, so only there may
        // the picture change where it is on screen; the clipboard always
        // gets what the screen shows.
        redrawExposed(event->region());
    }
    QPainter painter(this);
    if (copyToDevice(painter))
        return;
    const QRect area = event->rect();
    painter.drawImage(area, deviceImage(), QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
}
