#pragma once
// Picture helpers shared by the skinned controls.

#include <QImage>

namespace kelvo::skin {

// A copy of the picture in which every pixel of the given colour is fully
// transparent and every other pixel opaque, as a transparent block
// transfer or an image-list mask treats it.
QImage WithTransparentColour(const QImage& picture, QRgb colour);

}  // namespace kelvo::skin
