#pragma once

// Writes images as Windows device-independent bitmaps (".bmp") with an exact
// bit depth, as the program's bitmap resources are stored.

#include <QByteArray>
#include <QImage>

namespace kelvo::skinpainter {

// 24 bits per pixel from any image; 8 or 4 bits per pixel from a
// Format_Indexed8 image whose colour table has at most 256 / 16 entries.
// An empty array when the image does not fit the depth.
QByteArray EncodeDib(const QImage& image, int bitsPerPixel);

}  // namespace kelvo::skinpainter
