// kelvo_skinpainter: paints every skin bitmap and the program icon.
//
//   kelvo_skinpainter --out DIR [--preview DIR [--scale N]]
//
// DIR receives <id>.bmp for each bitmap at its stated bit depth, <id>@2x.png
// for each painted at twice the pixels each way (for high-density screens),
// the icon images and skin.qrc, which names them for rcc. --preview also
// writes each picture enlarged as PNG, to look at.

#include <kelvo/resources/BitmapTable.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "DibWriter.h"
#include "Painters.h"
#include "SkinStyle.h"

namespace {

// The sizes of the hicolor icon theme's application icons.
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// The painted picture at the depth its resource is stored with; a null
// image when a palette picture has more colours than its palette holds
// (it would be dithered, which is not what was painted).
QImage AtDepth(const QImage& painted, int bitsPerPixel) {
    if (bitsPerPixel == 24) return painted.convertToFormat(QImage::Format_RGB888);
    if (DistinctColours(painted) > (1 << bitsPerPixel)) return {};
    if (painted.format() == QImage::Format_Indexed8) return painted;
    return painted.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

void Fail(const QString& message) {
    std::fprintf(stderr, "kelvo_skinpainter: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString outDir;
    QString previewDir;
    int scale = 4;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--out" && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == u"--preview" && i + 1 < args.size())
            previewDir = args[++i];
        else if (args[i] == u"--scale" && i + 1 < args.size())
            scale = std::max(1, args[++i].toInt());
        else {
            Fail(QStringLiteral("usage: kelvo_skinpainter --out DIR [--preview DIR [--scale N]]"));
            return 2;
        }
    }
    if (outDir.isEmpty()) {
        Fail(QStringLiteral("--out DIR is required"));
        return 2;
    }
    if (!QDir().mkpath(outDir) || (!previewDir.isEmpty() && !QDir().mkpath(previewDir))) {
        Fail(QStringLiteral("cannot create the output folders"));
        return 1;
    }
    const QDir out(outDir);
    QString qrc =
        QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n  <qresource prefix=\"/kelvo\">\n");

    for (const kelvo::resources::BitmapInfo& info : kelvo::resources::AllBitmaps()) {
        const QImage painted = kelvo::skinpainter::PaintBitmap(info.id);
        if (painted.width() != info.width || painted.height() != info.height) {
            Fail(QStringLiteral("bitmap %1 painted at the wrong size").arg(info.id));
            return 1;
        }
        const QImage stored = AtDepth(painted, info.bitsPerPixel);
        const QByteArray dib = kelvo::skinpainter::EncodeDib(stored, info.bitsPerPixel);
        if (dib.isEmpty()) {
            Fail(QStringLiteral("bitmap %1 does not fit %2 bits per pixel")
                     .arg(info.id)
                     .arg(info.bitsPerPixel));
            return 1;
        }
        const QString name = QStringLiteral("%1.bmp").arg(info.id);
        if (!WriteFile(out.filePath(name), dib)) {
            Fail(QStringLiteral("cannot write %1").arg(name));
            return 1;
        }
        qrc += QStringLiteral("    <file alias=\"BITMAP/%1\">%2</file>\n")
                   .arg(info.id)
                   .arg(out.filePath(name));
        if (!previewDir.isEmpty()) {
            const QImage decoded = QImage::fromData(dib, "BMP");
            decoded.scaled(decoded.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(QDir(previewDir).filePath(QStringLiteral("%1.png").arg(info.id)));
        }

        // The 2x picture keeps every colour it was painted with: PNG, full depth
        // (or the same palette), so the mask colours stay exact.
        const kelvo::skinpainter::ScopedPaintScale doubled(2);
        QImage painted2x = kelvo::skinpainter::PaintBitmap(info.id);
        if (painted2x.width() != 2 * info.width || painted2x.height() != 2 * info.height) {
            Fail(QStringLiteral("bitmap %1 painted at the wrong size at 2x").arg(info.id));
            return 1;
        }
        if (painted2x.format() != QImage::Format_Indexed8)
            painted2x = painted2x.convertToFormat(QImage::Format_RGB888);
        painted2x.setDevicePixelRatio(1.0);
        const QString name2x = QStringLiteral("%1@2x.png").arg(info.id);
        if (!painted2x.save(out.filePath(name2x), "PNG")) {
            Fail(QStringLiteral("cannot write %1").arg(name2x));
            return 1;
        }
        qrc += QStringLiteral("    <file alias=\"BITMAP2X/%1\">%2</file>\n")
                   .arg(info.id)
                   .arg(out.filePath(name2x));
        if (!previewDir.isEmpty())
            painted2x.save(QDir(previewDir).filePath(QStringLiteral("%1@2x.png").arg(info.id)));
    }

    // Every size the desktop's icon theme asks for is written out for
    // installing; the program compiles in only the sizes of its own icon.
    for (int size : kThemeIconSizes) {
        const QImage icon = kelvo::skinpainter::PaintAppIcon(size);
        const QString name = QStringLiteral("icon128_%1.png").arg(size);
        if (!icon.save(out.filePath(name), "PNG")) {
            Fail(QStringLiteral("cannot write %1").arg(name));
            return 1;
        }
        if (!previewDir.isEmpty())
            icon.scaled(icon.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(QDir(previewDir).filePath(QStringLiteral("icon128_%1.png").arg(size)));
        if (std::ranges::find(kelvo::resources::kAppIconSizes, size) ==
            std::end(kelvo::resources::kAppIconSizes))
            continue;
        qrc += QStringLiteral("    <file alias=\"ICON/128.%1\">%2</file>\n")
                   .arg(size)
                   .arg(out.filePath(name));
        if (size == 32)
            qrc +=
                QStringLiteral("    <file alias=\"ICON/128\">%1</file>\n").arg(out.filePath(name));
    }

    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    if (!WriteFile(out.filePath(QStringLiteral("skin.qrc")), qrc.toUtf8())) {
        Fail(QStringLiteral("cannot write skin.qrc"));
        return 1;
    }
    return 0;
}
