// The action button capsules 195-198.

#include <QPainterPath>

#include "Painters.h"
#include "SkinStyle.h"

namespace kelvo::skinpainter {

namespace {

constexpr int kWidth = 93;
constexpr int kHeight = 30;

// Transparent pixels per row of a corner, from the outermost row inwards:
// a quarter circle of radius 12. The lower right corner ends one row early,
// so that the four capsules share exactly 127 corner pixels.
constexpr int kCornerRuns[] = {9, 6, 5, 4, 3, 2, 1, 1, 1};
constexpr int kCornerRows = 9;

struct CapsuleLook {
    QColor border;
    QColor glossTop, glossBottom;  // upper half
    QColor bodyTop, bodyBottom;    // lower half
    QColor topEdge, bottomEdge;    // bevel lines
};

CapsuleLook LookOf(CapsuleState state) {
    switch (state) {
        case CapsuleState::Normal:
            return {QColor(44, 45, 49),    QColor(196, 198, 204), QColor(140, 142, 148),
                    QColor(112, 114, 120), QColor(128, 130, 136), QColor(232, 233, 236),
                    QColor(90, 91, 96)};
        case CapsuleState::Disabled:
            return {QColor(150, 151, 155), QColor(222, 223, 226), QColor(204, 205, 208),
                    QColor(194, 195, 198), QColor(202, 203, 206), QColor(244, 244, 246),
                    QColor(176, 177, 180)};
        case CapsuleState::Hover:
            return {QColor(8, 8, 10),   QColor(120, 122, 130), QColor(62, 63, 68),
                    QColor(22, 22, 25), QColor(40, 41, 45),    QColor(214, 216, 222),
                    QColor(30, 30, 33)};
        case CapsuleState::Pressed:
            return {QColor(8, 8, 10),     QColor(70, 71, 76), QColor(44, 45, 49),
                    QColor(20, 20, 23),   QColor(34, 35, 38), QColor(6, 6, 8),
                    QColor(150, 152, 158)};
    }
    return {};
}

}  // namespace

bool IsCapsuleCorner(int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    const bool bottom = y >= kHeight / 2;
    const bool right = x > kWidth / 2;
    const int row = bottom ? kHeight - 1 - y : y;
    if (row >= kCornerRows) return false;
    int run = kCornerRuns[row];
    if (bottom && right && row == kCornerRows - 1) run = 0;
    const int column = right ? kWidth - 1 - x : x;
    return column < run;
}

QImage PaintCapsule(CapsuleState state) {
    const CapsuleLook look = LookOf(state);
    // The capsule's soft edge is blended against the light grey it is shown on.
    QImage image = Canvas(kWidth, kHeight, QColor(214, 215, 218));
    {
        QPainter p(&image);
        Smooth(p);
        const QRectF outer(0, 0, kWidth, kHeight);
        QPainterPath shape;
        shape.addRoundedRect(outer, 12, 12);
        p.fillPath(shape, look.border);

        QPainterPath inner;
        inner.addRoundedRect(outer.adjusted(1, 1, -1, -1), 11, 11);
        QLinearGradient fill(0, 1, 0, kHeight - 1);
        fill.setColorAt(0.0, look.glossTop);
        fill.setColorAt(0.49, look.glossBottom);
        fill.setColorAt(0.51, look.bodyTop);
        fill.setColorAt(1.0, look.bodyBottom);
        p.fillPath(inner, fill);

        // Bevel: a line just inside the top and one just inside the bottom.
        p.setClipPath(inner);
        p.fillRect(QRectF(0, 1, kWidth, 1), look.topEdge);
        p.fillRect(QRectF(0, kHeight - 2, kWidth, 1), look.bottomEdge);
        if (state == CapsuleState::Hover || state == CapsuleState::Normal) {
            // A soft sheen across the upper half.
            QPainterPath sheen;
            sheen.addRoundedRect(QRectF(5, 2, kWidth - 10, 11), 6, 6);
            QColor light(255, 255, 255, state == CapsuleState::Hover ? 60 : 70);
            p.fillPath(sheen, Vertical(2, 13, light, QColor(255, 255, 255, 0)));
        }
    }
    // The corners stay the same pixels at every scale: the transparent
    // colour is a mask, and a mask has no soft edge.
    const int scale = PaintScale();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsCapsuleCorner(x / scale, y / scale)) image.setPixelColor(x, y, kTransparent);
    return image;
}

}  // namespace kelvo::skinpainter
