/*
 * Paints the demo's bitmaps in memory, so no image files are read. DemoPicture maps a bitmap id to
 * one of five painters; each creates an RGB888 image, draws on it and returns it by value, with
 * nothing cached between calls. Sizes and background colours matter as much as the shapes, because
 * the skin controls treat certain colours as transparent.
 */
#include "DemoPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QImage Frame(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter p(&image);
    // This fill has to come first: a new QImage holds undefined pixels, and the later fills leave
    // a 2 pixel border and rows 25 and 26 uncovered. At height 240 the body covers rows 27 to 237.
    p.fillRect(image.rect(), Qt::black);
    QLinearGradient band(0, 2, 0, 25);
    band.setColorAt(0, QColor(150, 150, 150));
    band.setColorAt(1, QColor(20, 20, 20));
    p.fillRect(QRect(2, 2, width - 4, 23), band);
    QLinearGradient body(0, 27, 0, height - 2);
    body.setColorAt(0, Qt::white);
    body.setColorAt(1, QColor(170, 170, 170));
    p.fillRect(QRect(2, 27, width - 4, height - 29), body);
    return image;
}

QImage CaptionButton(bool minimise, bool lit) {
    QImage image(21, 21, QImage::Format_RGB888);
    QPainter p(&image);
    // Unlit gives grey 140 over 30, lit 190 over 80. The base has to stay within 70 to 215 to keep
    // both greys in range.
    const int base = lit ? 150 : 100;
    p.fillRect(QRect(0, 0, 21, 11), QColor(base + 40, base + 40, base + 40));
    p.fillRect(QRect(0, 11, 21, 10), QColor(base - 70, base - 70, base - 70));
    p.setPen(QPen(Qt::white, 2));
    if (minimise) {
        p.drawLine(6, 14, 15, 14);
    } else {
        p.drawLine(6, 6, 15, 15);
        p.drawLine(15, 6, 6, 15);
    }
    return image;
}

QImage Capsule(QColor top, QColor bottom, bool reversed) {
    QImage image(93, 30, QImage::Format_RGB888);
    // Same value as kButtonTransparent, so the corners outside the path are not drawn on the
    // button. Antialiasing stays off, as blended edge pixels would no longer match that colour and
    // would show.
    image.fill(QColor(0, 240, 255));
    QPainter p(&image);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 92, 29), 14, 14);
    QLinearGradient fill(0, 0, 0, 30);
    fill.setColorAt(0, reversed ? bottom : top);
    fill.setColorAt(1, reversed ? top : bottom);
    p.fillPath(path, fill);
    return image;
}

QImage Page(QColor panel, QColor icon) {
    QImage image(217, 110, QImage::Format_RGB888);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 217, 0);
    fill.setColorAt(0, panel.lighter(130));
    fill.setColorAt(1, panel);
    p.fillRect(image.rect(), fill);
    p.setBrush(icon);
    p.setPen(Qt::NoPen);
    // The disc spans about rows 14 to 70, leaving the rows below it for the caption.
    p.drawEllipse(QPoint(108, 42), 28, 28);
    return image;
}

QImage TreePicture(int id) {
    QImage image(16, id == 231 ? 17 : 16, QImage::Format_RGB888);
    // White is transparent in the tree's image list, so only the shapes drawn below show up.
    image.fill(Qt::white);
    QPainter p(&image);
    if (id == 231) {
        p.fillRect(QRect(1, 9, 5, 5), Qt::gray);
        p.fillRect(QRect(10, 9, 5, 5), Qt::gray);
        p.fillRect(QRect(5, 2, 6, 6), Qt::yellow);
        return image;
    }
    p.setPen(Qt::black);
    p.drawRect(2, 2, 11, 11);
    if (id == 232) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
    }
    return image;
}

}  // namespace

QImage DemoPicture(int bitmapId) {
    switch (bitmapId) {
        case 199:
            return Frame(320, 240);
        case 207:
            return Frame(640, 480);
        case 201:
            return CaptionButton(false, false);
        case 204:
            return CaptionButton(false, true);
        case 208:
            return CaptionButton(true, false);
        case 211:
            return CaptionButton(true, true);
        case 195:
            return Capsule(QColor(170, 170, 170), QColor(90, 90, 90), false);
        case 196:
            return Capsule(QColor(220, 220, 220), QColor(190, 190, 190), false);
        // The same greys as 198 with the gradient turned over, dark at the top.
        case 197:
            return Capsule(QColor(80, 80, 80), QColor(10, 10, 10), true);
        case 198:
            return Capsule(QColor(80, 80, 80), QColor(10, 10, 10), false);
        case 191:
            return Page(QColor(200, 200, 200), QColor(120, 120, 120));
        case 194:
            return Page(QColor(200, 200, 200), QColor(40, 120, 220));
        case 193:
            return Page(QColor(120, 120, 120), QColor(40, 120, 220));
        case 192:
            return Page(QColor(200, 200, 200), QColor(190, 190, 190));
        case 231:
        case 232:
        case 233:
            return TreePicture(bitmapId);
        default:
            return {};
    }
}
