// The 16-colour pictures of the operator tree. White is the image list's
// mask colour, so everything around the drawing is white.

#include <array>

#include "Painters.h"
#include "SkinStyle.h"

namespace kelvo::skinpainter {

namespace {

// The standard 16-colour palette.
enum Ink : uchar {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
};

// Pixel art in the pictures' own pixels. At a higher paint scale a square
// area fills its square of device pixels, and what a 16-pixel picture cannot
// show (rounded corners, mitred bevels, a smooth tick) is drawn in device
// pixels on top.
QImage IndexedCanvas(int width, int height) {
    const int scale = PaintScale();
    QImage image(width * scale, height * scale, QImage::Format_Indexed8);
    image.setDevicePixelRatio(scale);
    image.setColorTable({
        qRgb(0, 0, 0),
        qRgb(128, 0, 0),
        qRgb(0, 128, 0),
        qRgb(128, 128, 0),
        qRgb(0, 0, 128),
        qRgb(128, 0, 128),
        qRgb(0, 128, 128),
        qRgb(192, 192, 192),
        qRgb(128, 128, 128),
        qRgb(255, 0, 0),
        qRgb(0, 255, 0),
        qRgb(255, 255, 0),
        qRgb(0, 0, 255),
        qRgb(255, 0, 255),
        qRgb(0, 255, 255),
        qRgb(255, 255, 255),
    });
    image.fill(White);
    return image;
}

// One device pixel; outside the picture nothing is drawn.
void Dot(QImage& image, int x, int y, Ink ink) {
    if (image.rect().contains(x, y)) image.setPixel(x, y, ink);
}

void Put(QImage& image, int x, int y, Ink ink) {
    const int scale = PaintScale();
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) Dot(image, x * scale + dx, y * scale + dy, ink);
}

void Box(QImage& image, int x0, int y0, int x1, int y1, Ink fill) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Put(image, x, y, fill);
}

// Takes the outermost device pixel off each corner of the square of
// pixels x0..x1, y0..y1, so that it reads as rounded where the pixels are
// fine enough; at scale 1 the square keeps its corners.
void RoundCorners(QImage& image, int x0, int y0, int x1, int y1, Ink around) {
    const int scale = PaintScale();
    if (scale < 2) return;
    const int left = x0 * scale;
    const int top = y0 * scale;
    const int right = (x1 + 1) * scale - 1;
    const int bottom = (y1 + 1) * scale - 1;
    Dot(image, left, top, around);
    Dot(image, right, top, around);
    Dot(image, left, bottom, around);
    Dot(image, right, bottom, around);
}

// The pixel (x, y) where a lit edge along the top meets a shaded edge down
// the right, or a lit edge down the left meets a shaded one along the
// bottom: at scale 1 it keeps the face; finer, it is split along its
// diagonal from top right to bottom left, lit above, shaded below, the face
// on the diagonal itself.
void Mitre(QImage& image, int x, int y, Ink face, Ink light, Ink dark) {
    Put(image, x, y, face);
    const int scale = PaintScale();
    if (scale < 2) return;
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            const int side = dx + dy - (scale - 1);
            if (side != 0) Dot(image, x * scale + dx, y * scale + dy, side < 0 ? light : dark);
        }
    }
}

// A raised square: black outline, lit inner top-left edge, shaded inner
// bottom-right edge.
void RaisedSquare(QImage& image, int x0, int y0, int size, Ink face, Ink light, Ink dark) {
    const int x1 = x0 + size - 1;
    const int y1 = y0 + size - 1;
    Box(image, x0, y0, x1, y1, Black);
    Box(image, x0 + 1, y0 + 1, x1 - 1, y1 - 1, face);
    for (int i = x0 + 1; i < x1; ++i) {
        Put(image, i, y0 + 1, light);
        Put(image, i, y1 - 1, dark);
    }
    for (int i = y0 + 1; i < y1; ++i) {
        Put(image, x0 + 1, i, light);
        Put(image, x1 - 1, i, dark);
    }
    Mitre(image, x1 - 1, y0 + 1, face, light, dark);
    Mitre(image, x0 + 1, y1 - 1, face, light, dark);
    RoundCorners(image, x0, y0, x1, y1, White);
}

QImage PaintNetwork() {
    QImage image = IndexedCanvas(16, 17);
    // Cabling: a drop from each grey square to a common line, and one line
    // down into the yellow square.
    for (int x = 2; x <= 13; ++x) Put(image, x, 8, Black);
    for (int y = 6; y <= 8; ++y) {
        Put(image, 2, y, Black);
        Put(image, 13, y, Black);
    }
    for (int y = 8; y <= 10; ++y) Put(image, 7, y, Black);
    // The outer bends of the line are rounded as the squares are.
    const int scale = PaintScale();
    if (scale >= 2) {
        Dot(image, 2 * scale, 9 * scale - 1, White);
        Dot(image, 14 * scale - 1, 9 * scale - 1, White);
    }
    RaisedSquare(image, 0, 0, 6, Silver, White, Grey);
    RaisedSquare(image, 10, 0, 6, Silver, White, Grey);
    RaisedSquare(image, 4, 10, 7, Yellow, White, Olive);
    return image;
}

// The tick: a stroke three pixels tall whose middle runs through the
// points below (in the picture's pixels, at their centres), drawn column by
// column of device pixels so that it steps as finely as they allow.
void Tick(QImage& image) {
    struct Point {
        double x;
        double y;
    };
    static constexpr std::array<Point, 3> kStroke{{{5.5, 7.5}, {7.5, 9.5}, {11.5, 5.5}}};
    static constexpr double kHalfHeight = 1.5;
    const int scale = PaintScale();
    for (int column = 5 * scale; column < 12 * scale; ++column) {
        const double x = (column + 0.5) / scale;
        const Point& a = x < kStroke[1].x ? kStroke[0] : kStroke[1];
        const Point& b = x < kStroke[1].x ? kStroke[1] : kStroke[2];
        const double middle = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        for (int row = 0; row < image.height(); ++row) {
            const double y = (row + 0.5) / scale;
            if (y > middle - kHalfHeight && y < middle + kHalfHeight)
                Dot(image, column, row, Black);
        }
    }
}

QImage PaintCheckBox(bool ticked) {
    QImage image = IndexedCanvas(16, 16);
    // Black frame, 12 x 12, with a white inside.
    for (int i = 2; i <= 13; ++i) {
        Put(image, i, 2, Black);
        Put(image, i, 13, Black);
        Put(image, 2, i, Black);
        Put(image, 13, i, Black);
    }
    RoundCorners(image, 2, 2, 13, 13, White);
    // A light grey line inside the top-left keeps the white inside from
    // vanishing into the mask; where pixels are finer it is a fine line
    // along the frame, as a shadow is.
    const int scale = PaintScale();
    for (int i = 3 * scale; i < 13 * scale; ++i) {
        Dot(image, i, 3 * scale, Silver);
        Dot(image, 3 * scale, i, Silver);
    }
    if (ticked) Tick(image);
    return image;
}

}  // namespace

QImage PaintTreePicture(TreePicture picture) {
    switch (picture) {
        case TreePicture::Network:
            return PaintNetwork();
        case TreePicture::Ticked:
            return PaintCheckBox(true);
        case TreePicture::Empty:
            return PaintCheckBox(false);
    }
    return {};
}

}  // namespace kelvo::skinpainter
