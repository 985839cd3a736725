#include "ControlStyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionSlider>

#include <cstring>

namespace {

// The three layers a scroll bar is drawn from, bottom to top. The thumb
// lies over the groove and the arrow buttons over the thumb's outline.
enum class Layer { Groove, Thumb, Arrows };

// Room around the thumb for its outline, which the style draws a pixel
// outside the thumb's own rectangle.
constexpr int ThumbMargin = 2;

// Everything of the option that one layer's look depends on, as the bytes
// of a pixmap cache key: much cheaper than formatting each number. Only the
// thumb depends on the bar's position, and only through where it lies,
// which is not part of its key.
QString cacheKey(Layer layer, const QStyleOptionSlider &bar, QSize size, qreal ratio)
{
    struct Key {
        char tag[8];
        int layer, width, height;
        uint state, activeSubControls;
        int orientation, upsideDown, direction;
        qint64 palette;
        double ratio;
    } key;
    std::memset(&key, 0, sizeof key); // no stray bytes in the padding
    std::memcpy(key.tag, "scrollb", sizeof key.tag);
    key.layer = static_cast<int>(layer);
    key.width = size.width();
    key.height = size.height();
    key.state = static_cast<uint>(bar.state);
    key.activeSubControls = static_cast<uint>(bar.activeSubControls);
    key.orientation = static_cast<int>(bar.orientation);
    key.upsideDown = bar.upsideDown ? 1 : 0;
    key.direction = static_cast<int>(bar.direction);
    key.palette = bar.palette.cacheKey();
    key.ratio = ratio;
    return QString::fromLatin1(reinterpret_cast<const char *>(&key), sizeof key);
}

} // namespace

ControlStyle::ControlStyle(const QString &key)
    : QProxyStyle(key)
{ }

void ControlStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // Only a plain copy gives the same pixels as drawing: no transformation
    // beyond the device's own scale, and a whole bar that starts at its origin.
    if (control != CC_ScrollBar || !bar || !painter->device() || painter->transform().type() > QTransform::TxTranslate
        || bar->rect.topLeft() != QPoint(0, 0) || bar->rect.isEmpty() || bar->subControls != SC_All) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ScrollBar && option->state.testFlag(State_HasFocus))
            drawFocusFrame(*option, painter);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);

    // One layer, drawn by the style on a transparent picture of @p size
    // whose origin lies at @p origin of the bar, or taken from the cache.
    const auto layer = [&](Layer which, SubControls parts, QSize size, QPoint origin) {
        const QString key = cacheKey(which, *bar, size, ratio);
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            picture = QPixmap(size * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QStyleOptionSlider only = *bar;
            only.subControls = parts;
            QPainter cachePainter(&picture);
            cachePainter.setFont(painter->font());
            cachePainter.setRenderHints(painter->renderHints());
            cachePainter.translate(-origin);
            QProxyStyle::drawComplexControl(control, &only, &cachePainter, widget);
            cachePainter.end();
            QPixmapCache::insert(key, picture);
        }
        painter->drawPixmap(origin, picture);
    };
    layer(Layer::Groove,
        SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage | SC_ScrollBarFirst | SC_ScrollBarLast,
        bar->rect.size(), QPoint(0, 0));
    if (thumb.isValid() && !thumb.isEmpty()) {
        const QRect around = thumb.adjusted(-ThumbMargin, -ThumbMargin, ThumbMargin, ThumbMargin);
        layer(Layer::Thumb, SC_ScrollBarSlider, around.size(), around.topLeft());
    }
    layer(Layer::Arrows, SC_ScrollBarAddLine | SC_ScrollBarSubLine, bar->rect.size(), QPoint(0, 0));
    if (bar->state.testFlag(State_HasFocus))
        drawFocusFrame(*bar, painter);
}

void ControlStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && option->state.testFlag(State_HasFocus))
        drawFocusFrame(*option, painter);
}

void ControlStyle::drawFocusFrame(const QStyleOption &option, QPainter *painter)
{
    // Two pixels wide in the highlight colour, as Fusion marks a focused
    // frame, so that it shows on a projector too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(
        option.palette.color(QPalette::Active, QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
    painter->restore();
}
