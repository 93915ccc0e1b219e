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

// The picture set for a screen of this device pixel ratio: 2 (twice the
// pixels each way) from 1.5 up, so that Qt only ever scales from the
// nearest set, else 1.
int BitmapScaleFor(qreal devicePixelRatio);

// The bitmap of the set for `scale`. At 2: painted with twice the pixels
// each way (Format_RGB888, or Format_Indexed8 for the palette pictures) and
// a device pixel ratio of 2, so it takes the place of the 1x bitmap; the 1x
// bitmap when the program has no 2x one.
QImage LoadBitmapImage(int id, int scale);

// The bitmap of the set for the application's device pixel ratio (needs a
// QGuiApplication).
QImage LoadBitmapForScreen(int id);

// Icon 128 (16, 32 and 48 pixels). Needs a QGuiApplication.
QIcon LoadAppIcon();

// One size of icon 128 (16, 32 or 48); a null image for other sizes.
QImage LoadAppIconImage(int size);

}  // namespace kelvo::resources
