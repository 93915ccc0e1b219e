#pragma once

// The skin bitmaps 191-233 and the program icon 128.

#include <kelvo/resources/BitmapTable.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRgb>

namespace kelvo::resources {

// Pixels of this colour are not drawn by the bitmap buttons (their rounded ends).
inline constexpr QRgb kTransparentColour = 0xff00f0ffu;  // RGB(0, 240, 255)

// Pixels of this colour are masked out by the tree's image list.
inline constexpr QRgb kTreeMaskColour = 0xffffffffu;  // RGB(255, 255, 255)

// The bitmap at its own size: Format_RGB888 for 24 bits per pixel,
// Format_Indexed8 for 8 and 4 bits per pixel (colour table of at most 256 / 16
// entries). A null image when the program has no such bitmap.
QImage LoadBitmapImage(int id);

// The same as a pixmap (needs a QGuiApplication).
QPixmap LoadBitmapPixmap(int id);

// Icon 128 (16, 32 and 48 pixels). Needs a QGuiApplication.
QIcon LoadAppIcon();

// One size of icon 128 (16, 32 or 48); a null image for other sizes.
QImage LoadAppIconImage(int size);

}  // namespace kelvo::resources
