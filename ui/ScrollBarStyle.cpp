#include "ScrollBarStyle.h"

#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionSlider>

namespace {

// Everything of the option that the look of a scroll bar depends on.
QString cacheKey(const QStyleOptionSlider &bar, qreal ratio)
{
    return QStringLiteral("ondulix-scrollbar-%1x%2-%3-%4-%5-%6-%7-%8-%9-%10-%11-%12-%13-%14-%15-%16")
        .arg(bar.rect.width())
        .arg(bar.rect.height())
        .arg(static_cast<uint>(bar.state))
        .arg(static_cast<uint>(bar.subControls))
        .arg(static_cast<uint>(bar.activeSubControls))
        .arg(static_cast<int>(bar.orientation))
        .arg(bar.minimum)
        .arg(bar.maximum)
        .arg(bar.sliderPosition)
        .arg(bar.sliderValue)
        .arg(bar.pageStep)
        .arg(bar.singleStep)
        .arg(bar.upsideDown ? 1 : 0)
        .arg(static_cast<int>(bar.direction))
        .arg(bar.palette.cacheKey())
        .arg(ratio);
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
