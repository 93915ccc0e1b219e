/*
 * Decodes the program's built-in pictures into Qt images: BMP data for the 1x set, PNG data for
 * the 2x set and the icon sizes. LoadBitmapForScreen picks a scale, and the two-argument
 * LoadBitmapImage falls back to the 1x picture when it gets no 2x one. Nothing is cached, so each
 * call decodes again.
 */
#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/ResourceData.h>

#include <QGuiApplication>

#include "ProgramResources.h"

namespace kelvo::resources {

QImage LoadBitmapImage(int id) {
    if (!FindBitmapInfo(id)) return {};
    QImage image = QImage::fromData(LoadResourceData(kResourceTypeBitmap, id), "BMP");
    if (image.isNull()) return {};
    // Qt's BMP reader returns 24-bit pictures as 32-bit RGB; palette pictures keep their indices.
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    return image;
}

// For example, 1.25 gives 1, while 1.5 and 3.0 give 2.
int BitmapScaleFor(qreal devicePixelRatio) { return devicePixelRatio >= 1.5 ? 2 : 1; }

QImage LoadBitmapImage(int id, int scale) {
    if (scale != 2 || !FindBitmapInfo(id)) return LoadBitmapImage(id);
    QImage image =
        QImage::fromData(ReadProgramResource(QStringLiteral("BITMAP2X/%1").arg(id)), "PNG");
    if (image.isNull()) return LoadBitmapImage(id);
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    // Makes Qt lay out 64 pixels as 32 logical units.
    image.setDevicePixelRatio(2.0);
    return image;
}

QImage LoadBitmapForScreen(int id) {
    // The application's ratio is the highest of all screens.
    return LoadBitmapImage(id,
                           BitmapScaleFor(qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0));
}

QImage LoadAppIconImage(int size) {
    if (size != 16 && size != 32 && size != 48) return {};
    return QImage::fromData(
        ReadProgramResource(QStringLiteral("ICON/%1.%2").arg(kAppIconId).arg(size)), "PNG");
}

QIcon LoadAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        const QImage image = LoadAppIconImage(size);
        // A size that fails to decode is skipped; if all fail, the icon is null.
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace kelvo::resources
