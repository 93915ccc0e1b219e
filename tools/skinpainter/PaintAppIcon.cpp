// Icon 128: a handheld in front of a contact card, on a transparent ground.

#include <QPainterPath>

#include "Icons.h"
#include "Painters.h"
#include "SkinStyle.h"

namespace kelvo::skinpainter {

QImage PaintAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    // All coordinates below are on a 48 x 48 grid. The floating-point divisor matters: size 32
    // scales by about 0.67, where integer division would give 0.
    p.scale(size / 48.0, size / 48.0);
    // Address card behind the handheld.
    const QRectF card(4, 8, 30, 22);
    p.setPen(QPen(QColor(90, 96, 110), 1.2));
    p.setBrush(Vertical(card.top(), card.bottom(), QColor(255, 255, 255), QColor(214, 222, 236)));
    p.drawRoundedRect(card, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 110, 200));
    p.drawEllipse(QPointF(12, 16), 3.5, 3.5);
    p.drawRoundedRect(QRectF(7, 20.5, 10, 6), 3, 3);
    p.setBrush(QColor(120, 130, 150));
    // This line ends at x = 30, three units under the handheld's left edge at 27, which helps the
    // card look as if it lies behind.
    p.drawRect(QRectF(19, 14, 11, 2));
    p.drawRect(QRectF(19, 19, 9, 2));
    // Green sync arc.
    DrawArrow(p, 10, 26, 38, 5, QColor(46, 170, 66));
    // Drawn last to cover the card's right end, from 27 to 34. The arrow's tip stops at 26, just
    // short of it.
    DrawHandheld(p, QRectF(27, 6, 18, 38));
    return image;
}

// Maps a bitmap number to its painter. The numbers follow no pattern that could be computed: the
// four Network buttons are 202, 212, 213 and 216, and Restore has its hover picture at 214 but the
// rest at 225 to 227. Keep the table explicit when adding to it.
QImage PaintBitmap(int id) {
    switch (id) {
        case 191:
            return PaintPageButton(PageIcon::Backup, PageState::Normal);
        case 192:
            return PaintPageButton(PageIcon::Backup, PageState::Disabled);
        case 193:
            return PaintPageButton(PageIcon::Backup, PageState::Latched);
        case 194:
            return PaintPageButton(PageIcon::Backup, PageState::Hover);
        case 195:
            return PaintCapsule(CapsuleState::Normal);
        case 196:
            return PaintCapsule(CapsuleState::Disabled);
        case 197:
            return PaintCapsule(CapsuleState::Pressed);
        case 198:
            return PaintCapsule(CapsuleState::Hover);
        case 199:
            return PaintDialogBackground();
        case 200:
            return PaintDiskDrive();
        case 201:
            // The arguments are minimise, then hover: 201 and 204 are the cross at rest and under
            // the pointer, 208 and 211 the minimise bar likewise.
            return PaintCaptionButton(false, false);
        case 202:
            return PaintPageButton(PageIcon::Network, PageState::Latched);
        case 204:
            return PaintCaptionButton(false, true);
        case 205:
            return PaintFolder();
        case 206:
            return PaintInformation();
        case 207:
            return PaintMainBackground();
        case 208:
            return PaintCaptionButton(true, false);
        case 211:
            return PaintCaptionButton(true, true);
        case 212:
            return PaintPageButton(PageIcon::Network, PageState::Normal);
        case 213:
            return PaintPageButton(PageIcon::Network, PageState::Disabled);
        case 214:
            return PaintPageButton(PageIcon::Restore, PageState::Hover);
        case 215:
            return PaintWarning();
        case 216:
            return PaintPageButton(PageIcon::Network, PageState::Hover);
        case 217:
        case 218:
        case 219:
        case 220:
        case 221:
        case 222:
        case 223:
            // The seven numbers must stay consecutive, as the subtraction turns 217 to 223 into
            // sheet indexes 0 to 6.
            return PaintFlyingSheet(id - 217);
        case 225:
            return PaintPageButton(PageIcon::Restore, PageState::Normal);
        case 226:
            return PaintPageButton(PageIcon::Restore, PageState::Disabled);
        case 227:
            return PaintPageButton(PageIcon::Restore, PageState::Latched);
        case 231:
            return PaintTreePicture(TreePicture::Network);
        case 232:
            return PaintTreePicture(TreePicture::Ticked);
        case 233:
            return PaintTreePicture(TreePicture::Empty);
        default:
            // Numbers without a picture, such as 203 or 224, give a null image, which EncodeDib
            // answers with an empty array. That includes 128, since the icon has its own function
            // with a size.
            return {};
    }
}

}  // namespace kelvo::skinpainter
