#pragma once
// Stand-in skin pictures for the demo when the program's own bitmaps are not
// built in: plain shapes in the right sizes and colours.

#include <QImage>

// The picture with that id, or a null image.
QImage DemoPicture(int bitmapId);
