/*
 * Makes one key colour of a picture fully transparent and every other pixel opaque, whatever alpha
 * it had before; a null picture gives a null result.
 */
#include <kelvo/skin/SkinImage.h>

namespace kelvo::skin {

QImage WithTransparentColour(const QImage& picture, QRgb colour) {
    if (picture.isNull()) return {};
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour & 0x00ffffffu;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb rgb = line[x] & 0x00ffffffu;
            line[x] = rgb == key ? 0u : (rgb | 0xff000000u);
        }
    }
    return result;
}

}  // namespace kelvo::skin
