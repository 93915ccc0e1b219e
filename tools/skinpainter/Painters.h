#pragma once

// One painter per family of skin pictures. Each returns a 24-bit image of
// the bitmap's stated size (the tree pictures: an indexed 16-colour image).

#include <QImage>

namespace kelvo::skinpainter {

QImage PaintDialogBackground();                        // 199
QImage PaintMainBackground();                          // 207
QImage PaintCaptionButton(bool minimise, bool hover);  // 201, 204, 208, 211

enum class CapsuleState { Normal, Disabled, Pressed, Hover };
QImage PaintCapsule(CapsuleState state);  // 195-198
// Which pixels of a 93 x 30 capsule carry the transparent colour.
bool IsCapsuleCorner(int x, int y);

enum class PageIcon { Backup, Restore, Network };
enum class PageState { Normal, Disabled, Latched, Hover };
QImage PaintPageButton(PageIcon icon, PageState state);  // 191-194, 202, 212-214, 216, 225-227

QImage PaintDiskDrive();             // 200
QImage PaintFolder();                // 205
QImage PaintInformation();           // 206
QImage PaintWarning();               // 215
QImage PaintFlyingSheet(int frame);  // 217-223, frame 0-6

enum class TreePicture { Network, Ticked, Empty };
QImage PaintTreePicture(TreePicture picture);  // 231-233

QImage PaintAppIcon(int size);  // 128

// The bitmap with the id, or a null image for an id the program lacks.
QImage PaintBitmap(int id);

}  // namespace kelvo::skinpainter
