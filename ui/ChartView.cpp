#include "ChartView.h"

#include "ChartBackground.h"
#include "ScreenScale.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QSysInfo>
#include <QtMath>

#include <algorithm>
#include <cstring>

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
    , m_logical(renderChartBackground())
    , m_unflushed(ChartMapping::Width)
{
    // The canvas covers the whole surface: nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChartView::sizeHint() const
{
    return { ChartMapping::Width, ChartMapping::Height };
}

void ChartView::matchScreenResolution(qreal devicePixelRatio)
{
    m_hiRes = devicePixelRatio == 1.0 ? ChartCanvas() : ChartCanvas(renderChartBackground(devicePixelRatio));
    // What reaches the screen is the picture at the screen's resolution, where
    // a line takes its own path: record changes in its pixels.
    m_unflushed = DirtyBands(deviceImage().width());
}

void ChartView::restoreBackground()
{
    m_unflushed.add(shownCanvas().touched());
    m_logical.restore();
    if (!m_hiRes.isNull())
        m_hiRes.restore();
}

void ChartView::trace(Curve curve, long double diameter, long double wavelength)
{
    const CurvePolyline polyline = computeCurveFast(curve, diameter, wavelength);
    m_logical.trace(curve, polyline);
    if (!m_hiRes.isNull())
        m_hiRes.trace(curve, polyline);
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
    ChartCanvas logical;
    ChartCanvas hiRes;
    if (!kept.isEmpty()) {
        logical = m_logical; // shares the pixels until the redraw writes
        hiRes = m_hiRes;
    }
    drawAfresh();
    m_unflushed.clear();
    if (kept.isEmpty())
        return;
    m_logical.keep(logical, kept);
    if (!m_hiRes.isNull())
        m_hiRes.keep(hiRes, kept);
}

void ChartView::flush()
{
    // Only what was restored or traced since the last flush has changed.
    m_unflushed.add(shownCanvas().touched());
    const QRegion changed = m_unflushed.region(deviceImage().devicePixelRatio());
    m_unflushed.clear();
    if (changed.isEmpty())
        return;
    m_flushing = true;
    repaint(changed);
    m_flushing = false;
}

std::optional<QPoint> ChartView::deviceOrigin(const QPainter &painter) const
{
    // The picture is drawn at the screen's resolution: where the painter
    // maps the chart at that ratio, unrotated, its picture goes onto the
    // device pixel by pixel, with its corner on the device pixel nearest
    // to where the chart begins. In a window scaled by a fractional factor
    // the chart begins between two device pixels; drawn there, each part
    // that is painted anew would be resampled on its own and land a pixel
    // off its neighbours (and off the mark).
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = deviceImage().devicePixelRatio();
    if (transform.type() > QTransform::TxScale || transform.m11() != ratio || transform.m22() != ratio)
        return std::nullopt;
    return QPoint(qRound(transform.dx()), qRound(transform.dy()));
}

bool ChartView::copyToDevice(QPainter &painter, QPoint origin) const
{
    // Where the painter paints into a 32-bit picture, copy the pixels in
    // straight: the area to paint may be a few dozen rectangles, and a copy
    // per row of each is much cheaper than the painter's clipped drawing of
    // the same pixels. The copy is the same as the drawing only where
    // - every pixel of the canvas is opaque (the background is, and the pen
    //   draws opaque colours), so that no blending is lost;
    // - the device's format stores an opaque pixel as the canvas does.
    // Anywhere else the painter draws.
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto *target = static_cast<QImage *>(device);
    const QImage &source = deviceImage();
    bool swapRedBlue = false;
    switch (target->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break; // the canvas's opaque pixels are the same in all three
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        // A browser's backing store: the bytes in the order red, green,
        // blue, alpha, which on a little-endian machine is the canvas's
        // word with red and blue swapped.
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            return false;
        swapRedBlue = true;
        break;
    default:
        return false;
    }
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty())
        return false;
    // The toolkit rounds the two edges of the chart's area apart, so that
    // a paint may be given one device pixel more than the picture has at
    // its right or bottom: there the picture's last column or row goes on.
    const QRect picture(origin, source.size());
    const QRect bounds = picture.adjusted(0, 0, 1, 1) & target->rect();
    const auto copy = [&](const QRect &area) {
        if (area.isEmpty())
            return;
        const int within = std::min(area.right(), picture.right()) - area.left() + 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *to = reinterpret_cast<quint32 *>(target->scanLine(y)) + area.left();
            const auto *row = reinterpret_cast<const QRgb *>(
                source.constScanLine(std::min(y - origin.y(), source.height() - 1)));
            const QRgb *from = row + (area.left() - origin.x());
            const auto put = [swapRedBlue](QRgb pixel) {
                return swapRedBlue ? (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16) : pixel;
            };
            if (!swapRedBlue)
                std::memcpy(to, from, static_cast<std::size_t>(std::max(within, 0)) * sizeof(QRgb));
            else
                for (int x = 0; x < within; ++x)
                    to[x] = put(from[x]);
            for (int x = std::max(within, 0); x < area.width(); ++x)
                to[x] = put(row[source.width() - 1]);
        }
    };
    for (const QRect &part : clip)
        copy(part & bounds);
    return true;
}

QPoint ChartView::pixelAt(QPointF position)
{
    // A pointer on a pixel's edge may come through the screen's scaling
    // (and the browser's single-precision positions) a few hundred
    // thousandths short of it: that is still the edge.
    constexpr qreal Slack = 1.0 / 1024;
    return { qFloor(position.x() + Slack), qFloor(position.y() + Slack) };
}

QRect ChartView::markArea(QPoint pixel) const
{
    // The mark's reach in the chart's pixels, one more on each side: at a
    // fractional resolution a line may touch the device pixel beyond.
    const int reach = qCeil(MarkArm / ScreenScale::factor(screen())) + 2;
    return QRect(pixel - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1));
}

void ChartView::setMark(std::optional<QPoint> pixel)
{
    if (pixel == m_mark)
        return;
    QRegion changed;
    if (m_mark)
        changed += markArea(*m_mark);
    m_mark = pixel;
    if (m_mark)
        changed += markArea(*m_mark);
    // The picture is unchanged: the screen gets it again, with the mark.
    m_flushing = true;
    repaint(changed);
    m_flushing = false;
}

ChartView::MarkShape ChartView::markShape(QPoint origin) const
{
    // Drawn in the device's own pixels, so that its lines are sharp and
    // never thinner than one of them at any scale: a cross of lines one
    // screen pixel wide, centred on the device pixel of the picture (whose
    // corner is at origin) under the middle of the chart pixel read, its
    // arms MarkArm screen pixels long with a gap of MarkGap around the
    // centre.
    const qreal ratio = deviceImage().devicePixelRatio();
    const qreal perScreenPixel = ratio / ScreenScale::factor(screen());
    MarkShape shape;
    shape.centre = origin + QPoint(qFloor((m_mark->x() + 0.5) * ratio), qFloor((m_mark->y() + 0.5) * ratio));
    shape.width = std::max(1, qRound(perScreenPixel));
    shape.arm = std::max(1, qRound(MarkArm * perScreenPixel));
    shape.gap = qRound(MarkGap * perScreenPixel);
    return shape;
}

void ChartView::paintMark(QPainter &painter, QPoint origin) const
{
    if (!m_mark)
        return;
    const auto [centre, width, arm, gap] = markShape(origin);
    const int x = centre.x();
    const int y = centre.y();
    const int across = -(width - 1) / 2;
    painter.save();
    // The world in device pixels: its transform undoes the device's.
    painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
    const QColor colour = QColor::fromRgb(MarkColour);
    painter.fillRect(QRect(x - arm, y + across, arm - gap, width), colour);
    painter.fillRect(QRect(x + gap + 1, y + across, arm - gap, width), colour);
    painter.fillRect(QRect(x + across, y - arm, width, arm - gap), colour);
    painter.fillRect(QRect(x + across, y + gap + 1, width, arm - gap), colour);
    painter.restore();
}

void ChartView::paintEvent(QPaintEvent *event)
{
    const qreal dpr = devicePixelRatio();
    if (dpr != deviceImage().devicePixelRatio()) {
        // A new picture at the screen's resolution: draw the chart afresh.
        matchScreenResolution(dpr);
        drawAfresh();
        m_unflushed.clear();
    } else if (!m_flushing) {
        // A paint the toolkit asked for (the chart uncovered, or scrolled into
        // view): only the exposed part reaches the screen, so only there may
        // the picture change where it is on screen; the clipboard always
        // gets what the screen shows.
        redrawExposed(event->region());
    }
    QPainter painter(this);
    const std::optional<QPoint> origin = deviceOrigin(painter);
    if (!origin) {
        // Never in this program's windows: scaled on its own, the picture
        // is the painter's to resample.
        const QRect area = event->rect();
        painter.drawImage(area, deviceImage(), QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
        return;
    }
    if (!copyToDevice(painter, *origin)) {
        // The world in device pixels: its transform undoes the device's.
        painter.save();
        painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
        const QImage &picture = deviceImage();
        painter.drawImage(QRect(*origin, picture.size()), picture, picture.rect());
        painter.restore();
    }
    paintMark(painter, *origin);
}
