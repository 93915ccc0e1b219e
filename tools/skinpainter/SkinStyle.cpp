/*
 * Supplies the body colours, canvases and colour mixing that the painters share. One global paint
 * scale sets how many pixels a new canvas gets, and the canvas carries that scale as its device
 * pixel ratio. Drawing therefore stays in 1x coordinates, and helpers that receive a finished
 * image read the scale from the image, not from the global.
 */
#include "SkinStyle.h"

#include <algorithm>

namespace kelvo::skinpainter {

namespace {

int g_paintScale = 1;

// Needs bottom != top, since their difference is the divisor; rows outside the range take the end
// colours. For the dialog, y 132 gives t = 0.5 and eased = 0.4125, so red is 231.
QColor BodyRamp(qreal y, int top, int bottom) {
    const qreal t = std::clamp((y - top) / static_cast<qreal>(bottom - top), 0.0, 1.0);
    // White that turns grey faster towards the bottom, as a lit surface does.
    const qreal eased = t * t * 0.35 + t * 0.65;
    return Mix(QColor(255, 255, 255), QColor(198, 200, 204), eased);
}

}  // namespace

int PaintScale() { return g_paintScale; }

// Saves the old scale before replacing it, so nested objects unwind correctly. Values below 1
// become 1.
ScopedPaintScale::ScopedPaintScale(int scale) : m_previous(g_paintScale) {
    g_paintScale = std::max(scale, 1);
}

ScopedPaintScale::~ScopedPaintScale() { g_paintScale = m_previous; }

QColor DialogBodyColour(qreal y) { return BodyRamp(y, 27, 237); }

QColor MainBodyColour(qreal y) { return BodyRamp(y, 27, 477); }

QImage Canvas(int width, int height, const QColor& fill) {
    QImage image(width * g_paintScale, height * g_paintScale, QImage::Format_RGB32);
    image.setDevicePixelRatio(g_paintScale);
    image.fill(fill);
    return image;
}

QImage TransparentCanvas(int width, int height) {
    QImage image(width * g_paintScale, height * g_paintScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(g_paintScale);
    image.fill(Qt::transparent);
    return image;
}

QSize LogicalSize(const QImage& image) {
    const int scale = std::max(1, static_cast<int>(image.devicePixelRatio()));
    return image.size() / scale;
}

void FillDialogBody(QImage& image, int yOffset) {
    // At scale 2, pixel rows 0 and 1 sample yOffset - 0.25 and yOffset + 0.25; at scale 1, row y
    // samples exactly y + yOffset.
    const qreal scale = image.devicePixelRatio();
    for (int y = 0; y < image.height(); ++y) {
        // Each pixel row takes the colour at its middle.
        const QRgb colour = DialogBodyColour((y + 0.5) / scale - 0.5 + yOffset).rgb();
        // Writing whole QRgb values requires a 32-bit image, such as Canvas returns.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + image.width(), colour);
    }
}

QLinearGradient Vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(0, y0, 0, y1);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

QColor Mix(const QColor& a, const QColor& b, qreal t) {
    // Adding 0.5 makes the truncating cast round to nearest. Alpha is not mixed: the result is
    // opaque.
    const auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

QImage Desaturated(const QImage& image, qreal fade, const QColor& fadeTo) {
    // The conversion gives 32-bit rows to edit and leaves the caller's image untouched.
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int luma = qGray(line[x]);
            const QColor mixed = Mix(QColor(luma, luma, luma), fadeTo, fade);
            // One channel serves for all three, so a tinted fadeTo still yields a neutral grey.
            const int g = mixed.green();
            line[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

void Smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

}  // namespace kelvo::skinpainter
