#include "SkinStyle.h"

#include <algorithm>

namespace kelvo::skinpainter {

namespace {

QColor BodyRamp(int y, int top, int bottom) {
    const qreal t =
        std::clamp(static_cast<qreal>(y - top) / static_cast<qreal>(bottom - top), 0.0, 1.0);
    // White that turns grey faster towards the bottom, as a lit surface does.
    const qreal eased = t * t * 0.35 + t * 0.65;
    return Mix(QColor(255, 255, 255), QColor(198, 200, 204), eased);
}

}  // namespace

QColor DialogBodyColour(int y) { return BodyRamp(y, 27, 237); }

QColor MainBodyColour(int y) { return BodyRamp(y, 27, 477); }

QImage Canvas(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

void FillDialogBody(QImage& image, int yOffset) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb colour = DialogBodyColour(y + yOffset).rgb();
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
    const auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

QImage Desaturated(const QImage& image, qreal fade, const QColor& fadeTo) {
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int luma = qGray(line[x]);
            const QColor mixed = Mix(QColor(luma, luma, luma), fadeTo, fade);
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
