#include "ChartBackground.h"

#include "ChartMapping.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {

using namespace ChartBackground;

QFont labelFont(qreal pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(qRound(pixelSize));
    // Aliased text keeps every pixel of the picture either white or axis grey.
    font.setStyleStrategy(QFont::NoAntialias);
    // The glyphs' hinting is the chart's own, as Debian's desktop sets it
    // (slight), not left to the platform: a browser would draw them unhinted.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

// The largest font whose ink for @p text fits into width x height pixels.
QFont fittedFont(const QString &text, qreal width, qreal height)
{
    for (int size = 30; size > 6; --size) {
        const QFont font = labelFont(size);
        const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
        if (ink.width() <= width && ink.height() <= height)
            return font;
    }
    return labelFont(6);
}

// Draw @p text so that its ink's top edge lies on @p top and its ink is
// horizontally centred on @p centreX (or starts at @p left when centreX < 0).
void drawInk(QPainter &painter, const QFont &font, const QString &text, qreal left, qreal centreX, qreal top)
{
    painter.setFont(font);
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const qreal x = centreX >= 0 ? centreX + 0.5 - ink.width() / 2 - ink.left() : left - ink.left();
    painter.drawText(QPointF(x, top - ink.top()), text);
}

} // namespace

QImage renderChartBackground(qreal devicePixelRatio)
{
    using namespace ChartMapping;
    QImage image(qRound(Width * devicePixelRatio), qRound(Height * devicePixelRatio), QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QColor grey = QColor::fromRgb(AxisGrey);

    // Axes and ticks are whole pixels: rectangles one pixel wide.
    painter.fillRect(QRect(AxisColumn, AxisTop, 1, TickBottom - AxisTop + 1), grey);
    painter.fillRect(QRect(0, BaselineRow, Width, 1), grey);
    for (int x : TickColumns)
        painter.fillRect(QRect(x, TickTop, 1, TickBottom - TickTop + 1), grey);

    painter.setPen(grey);
    const QFont tickFont = fittedFont(QStringLiteral("0,5"), 24, LabelBottom - LabelTop + 1);
    for (const LabelBox &label : TickLabels)
        drawInk(painter, tickFont, QString::fromLatin1(label.text), 0, label.centreX, LabelTop);

    const QString caption = QStringLiteral("Winkel α");
    const QFont captionFont = fittedFont(caption, CaptionRight - CaptionLeft + 1, CaptionBottom - CaptionTop + 1);
    drawInk(painter, captionFont, caption, CaptionLeft, -1, CaptionTop);

    // A thin arrow pointing right, level with the middle of the caption.
    const int arrowY = (CaptionTop + CaptionBottom + 1) / 2;
    painter.fillRect(QRect(ArrowLeft, arrowY, ArrowRight - ArrowLeft + 1, 1), grey);
    for (int d = 1; d <= 4; ++d) {
        painter.fillRect(QRect(ArrowRight - 2 * d, arrowY - d, 2, 1), grey);
        painter.fillRect(QRect(ArrowRight - 2 * d, arrowY + d, 2, 1), grey);
    }
    return image;
}
