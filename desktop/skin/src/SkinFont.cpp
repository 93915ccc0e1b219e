#include <kelvo/skin/SkinFont.h>

#include <QFontMetrics>

namespace kelvo::skin {

QFont MakeSkinFont(int cellHeight, bool bold, const QString& family) {
    QFont font(family);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferDefault);
    // The window system sizes a font by its cell; Qt by its em. Step the em
    // down until the cell fits.
    int pixelSize = cellHeight > 1 ? cellHeight : 1;
    font.setPixelSize(pixelSize);
    while (pixelSize > 1 && QFontMetrics(font).height() > cellHeight) {
        --pixelSize;
        font.setPixelSize(pixelSize);
    }
    return font;
}

}  // namespace kelvo::skin
