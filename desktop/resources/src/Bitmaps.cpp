#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/ResourceData.h>

#include "ProgramResources.h"

namespace kelvo::resources {

QImage LoadBitmapImage(int id) {
    if (!FindBitmapInfo(id)) return {};
    QImage image = QImage::fromData(LoadResourceData(kResourceTypeBitmap, id), "BMP");
    if (image.isNull()) return {};
    if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    return image;
}

QPixmap LoadBitmapPixmap(int id) { return QPixmap::fromImage(LoadBitmapImage(id)); }

QImage LoadAppIconImage(int size) {
    if (size != 16 && size != 32 && size != 48) return {};
    return QImage::fromData(
        ReadProgramResource(QStringLiteral("ICON/%1.%2").arg(kAppIconId).arg(size)), "PNG");
}

QIcon LoadAppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        const QImage image = LoadAppIconImage(size);
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace kelvo::resources
