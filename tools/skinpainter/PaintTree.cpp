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

// Pixel art: at a higher paint scale every pixel becomes a square of them.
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

void Put(QImage& image, int x, int y, Ink ink) {
    const int scale = PaintScale();
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) image.setPixel(x * scale + dx, y * scale + dy, ink);
}

void Box(QImage& image, int x0, int y0, int x1, int y1, Ink fill) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Put(image, x, y, fill);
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
    Put(image, x1 - 1, y0 + 1, face);
    Put(image, x0 + 1, y1 - 1, face);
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
    RaisedSquare(image, 0, 0, 6, Silver, White, Grey);
    RaisedSquare(image, 10, 0, 6, Silver, White, Grey);
    RaisedSquare(image, 4, 10, 7, Yellow, White, Olive);
    return image;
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
    // A light grey line inside the top-left keeps the white inside from
    // vanishing into the mask.
    for (int i = 3; i <= 12; ++i) {
        Put(image, i, 3, Silver);
        Put(image, 3, i, Silver);
    }
    if (ticked) {
        static constexpr std::array<std::array<int, 2>, 7> kTick{{
            {{4, 7}},
            {{5, 8}},
            {{6, 9}},
            {{7, 8}},
            {{8, 7}},
            {{9, 6}},
            {{10, 5}},
        }};
        for (const auto& point : kTick)
            for (int dy = 0; dy < 3; ++dy) Put(image, point[0] + 1, point[1] + dy - 1, Black);
    }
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
