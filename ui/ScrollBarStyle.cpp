#include "ScrollBarStyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionSlider>

#include <cstring>

namespace {

// Everything of the option that the look of a scroll bar depends on, as the
// bytes of a pixmap cache key: much cheaper than formatting each number.
QString cacheKey(const QStyleOptionSlider &bar, qreal ratio)
{
    struct Key {
        char tag[8];
        int width, height;
        uint state, subControls, activeSubControls;
        int orientation, minimum, maximum, sliderPosition, sliderValue, pageStep, singleStep, upsideDown, direction;
        qint64 palette;
        double ratio;
    } key;
    std::memset(&key, 0, sizeof key); // no stray bytes in the padding
    std::memcpy(key.tag, "scrollb", sizeof key.tag);
    key.width = bar.rect.width();
    key.height = bar.rect.height();
    key.state = static_cast<uint>(bar.state);
    key.subControls = static_cast<uint>(bar.subControls);
    key.activeSubControls = static_cast<uint>(bar.activeSubControls);
    key.orientation = static_cast<int>(bar.orientation);
    key.minimum = bar.minimum;
    key.maximum = bar.maximum;
    key.sliderPosition = bar.sliderPosition;
    key.sliderValue = bar.sliderValue;
    key.pageStep = bar.pageStep;
    key.singleStep = bar.singleStep;
    key.upsideDown = bar.upsideDown ? 1 : 0;
    key.direction = static_cast<int>(bar.direction);
    key.palette = bar.palette.cacheKey();
    key.ratio = ratio;
    return QString::fromLatin1(reinterpret_cast<const char *>(&key), sizeof key);
}

} // namespace

ScrollBarStyle::ScrollBarStyle(const QString &key)
    : QProxyStyle(key)
{ }

void ScrollBarStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // Only a plain copy gives the same pixels as drawing: no transformation
    // beyond the device's own scale, and a bar that starts at its origin.
    if (control != CC_ScrollBar || !bar || !painter->device() || painter->transform().type() > QTransform::TxTranslate
        || bar->rect.topLeft() != QPoint(0, 0) || bar->rect.isEmpty()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const QString key = cacheKey(*bar, ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(bar->rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter cachePainter(&picture);
        cachePainter.setFont(painter->font());
        cachePainter.setRenderHints(painter->renderHints());
        QProxyStyle::drawComplexControl(control, option, &cachePainter, widget);
        cachePainter.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(QPoint(0, 0), picture);
}
