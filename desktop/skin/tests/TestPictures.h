#pragma once
// Small generated pictures for the skin tests, so that a test can tell by
// one pixel which picture a control drew.

#include <QColor>
#include <QImage>
#include <map>

namespace kelvo::skin::testing {

inline QImage Solid(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(colour));
    return image;
}

// A solid capsule stand-in: the three corner pixels of each corner carry the
// transparent colour RGB(0, 240, 255).
inline QImage Capsule(int width, int height, QRgb colour) {
    QImage image = Solid(width, height, colour);
    const QColor key = QColor::fromRgb(0, 240, 255);
    const int xs[] = {0, 1, width - 2, width - 1};
    const int ys[] = {0, height - 1};
    for (int x : xs)
        for (int y : ys) image.setPixelColor(x, y, key);
    image.setPixelColor(0, 1, key);
    image.setPixelColor(width - 1, 1, key);
    image.setPixelColor(0, height - 2, key);
    image.setPixelColor(width - 1, height - 2, key);
    return image;
}

// A bitmap table handed to ScopedBitmapLoader; counts loads per id.
struct PictureTable {
    std::map<int, QImage> pictures;
    std::map<int, int> loads;

    QImage Load(int id) {
        ++loads[id];
        const auto found = pictures.find(id);
        return found == pictures.end() ? QImage() : found->second;
    }
};

}  // namespace kelvo::skin::testing
