/*
 * Turns a QImage into a complete bitmap file held in one byte array: two headers, an optional
 * palette, then the pixel rows. Offsets and sizes are worked out before anything is written
 * because the headers carry them. PutU16 and PutU32 append little-endian fields on any host, so
 * the order of the calls is the file layout.
 */
#include "DibWriter.h"

#include <QtEndian>
#include <cstdint>

namespace kelvo::skinpainter {

namespace {

void PutU16(QByteArray& out, std::uint16_t value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void PutU32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Rows are padded to a multiple of four bytes. For 217 pixels at 24 bits, (5208 + 31) / 32 = 163,
// times 4 gives 652 bytes for 651 bytes of pixels.
int RowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

}  // namespace

QByteArray EncodeDib(const QImage& source, int bitsPerPixel) {
    if (source.isNull() || (bitsPerPixel != 24 && bitsPerPixel != 8 && bitsPerPixel != 4))
        return {};
    const bool indexed = bitsPerPixel != 24;
    const QImage image = indexed ? source : source.convertToFormat(QImage::Format_RGB888);
    if (indexed &&
        (image.format() != QImage::Format_Indexed8 || image.colorCount() > (1 << bitsPerPixel)))
        return {};

    const int width = image.width();
    const int height = image.height();
    const int rowBytes = RowBytes(width, bitsPerPixel);
    const int paletteEntries = indexed ? (1 << bitsPerPixel) : 0;
    // Pixels start after the headers and four bytes per palette entry: at 54 for 24 bits, 118 for
    // 4 bits, 1078 for 8 bits.
    const std::uint32_t bitsOffset = 14u + 40u + static_cast<std::uint32_t>(paletteEntries) * 4u;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height);

    QByteArray out;
    out.reserve(static_cast<qsizetype>(bitsOffset + imageBytes));
    // BITMAPFILEHEADER
    out.append("BM", 2);
    PutU32(out, bitsOffset + imageBytes);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU32(out, bitsOffset);
    // BITMAPINFOHEADER, bottom-up rows, no compression
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(bitsPerPixel));
    PutU32(out, 0);
    PutU32(out, imageBytes);
    PutU32(out, 2835);  // 72 dpi
    PutU32(out, 2835);
    PutU32(out, static_cast<std::uint32_t>(paletteEntries));
    PutU32(out, 0);
    for (int i = 0; i < paletteEntries; ++i) {
        // The palette always has its full 16 or 256 entries, to agree with bitsOffset; slots past
        // the image's own colours become black.
        const QRgb colour = i < image.colorCount() ? image.color(i) : 0u;
        out.append(static_cast<char>(qBlue(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qRed(colour)));
        out.append('\0');
    }

    QByteArray row(rowBytes, '\0');
    for (int y = height - 1; y >= 0; --y) {
        row.fill('\0');
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 24) {
                // Format_RGB888 keeps red first in memory, while the file wants blue first.
                row[x * 3] = static_cast<char>(line[x * 3 + 2]);
                row[x * 3 + 1] = static_cast<char>(line[x * 3 + 1]);
                row[x * 3 + 2] = static_cast<char>(line[x * 3]);
            } else if (bitsPerPixel == 8) {
                row[x] = static_cast<char>(line[x]);
            } else {
                const int shift = (x % 2 == 0) ? 4 : 0;
                // The even pixel takes the high four bits: indexes 3 and 10 give 0x3A. The OR
                // relies on the row having been cleared.
                row[x / 2] = static_cast<char>(static_cast<uchar>(row[x / 2]) | (line[x] << shift));
            }
        }
        out.append(row);
    }
    return out;
}

}  // namespace kelvo::skinpainter
