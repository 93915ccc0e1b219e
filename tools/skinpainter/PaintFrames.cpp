// The window backgrounds and the caption buttons.

#include <QPainterPath>

#include "Painters.h"
#include "SkinStyle.h"

namespace kelvo::skinpainter {

namespace {

// Caption band: rows 2-24 with a gloss, rows 25-26 black.
void PaintCaptionBand(QPainter& p, int width) {
    const QRectF upper(2, 2, width - 4, 11);
    const QRectF lower(2, 13, width - 4, 12);
    p.fillRect(upper, Vertical(2, 13, QColor(150, 152, 158), QColor(96, 98, 104)));
    p.fillRect(lower, Vertical(13, 25, QColor(52, 53, 57), QColor(14, 14, 16)));
    p.fillRect(QRectF(2, 2, width - 4, 1), QColor(188, 190, 196));  // lit top edge
    p.fillRect(QRectF(2, 25, width - 4, 2), QColor(0, 0, 0));
}

// Black outline, 2 pixels, with rounded corners that match the window region.
void PaintOutline(QImage& image) {
    QPainter p(&image);
    Smooth(p);
    const QSize size = LogicalSize(image);
    QPainterPath outer;
    outer.addRect(0, 0, size.width(), size.height());
    QPainterPath inner;
    inner.addRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 5, 4);
    p.fillPath(outer.subtracted(inner), kOutline);
}

}  // namespace

QImage PaintDialogBackground() {
    QImage image = Canvas(320, 240, kOutline);
    for (int y = 27; y < 238; ++y) {
        QPainter p(&image);
        p.fillRect(2, y, 316, 1, DialogBodyColour(y));
    }
    {
        QPainter p(&image);
        PaintCaptionBand(p, 320);
        // A faint inner highlight under the band, as light catching an edge.
        p.fillRect(2, 27, 316, 1, QColor(255, 255, 255));
    }
    PaintOutline(image);
    return image;
}

QImage PaintMainBackground() {
    QImage image = Canvas(640, 480, kOutline);
    QPainter p(&image);
    // Left panel: grey gradient across, darker towards the separator.
    QLinearGradient across(2, 0, 219, 0);
    across.setColorAt(0.0, QColor(112, 114, 120));
    across.setColorAt(0.55, QColor(88, 90, 96));
    across.setColorAt(1.0, QColor(64, 65, 70));
    p.fillRect(QRect(2, 27, 217, 451), across);
    // Separator: dark, with a thin lit line so that it reads as a groove.
    p.fillRect(QRect(219, 27, 4, 451), QColor(28, 28, 31));
    p.fillRect(QRect(222, 27, 1, 451), QColor(140, 142, 148));
    for (int y = 27; y < 478; ++y) p.fillRect(223, y, 415, 1, MainBodyColour(y));
    p.fillRect(223, 27, 415, 1, QColor(255, 255, 255));
    PaintCaptionBand(p, 640);
    p.end();
    PaintOutline(image);
    return image;
}

QImage PaintCaptionButton(bool minimise, bool hover) {
    QImage image = Canvas(21, 21, QColor(20, 20, 22));
    QPainter p(&image);
    Smooth(p);
    const QRectF body(0.5, 0.5, 20, 20);
    QPainterPath shape;
    shape.addRoundedRect(body, 3, 3);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    const QColor top = hover ? QColor(206, 208, 214) : QColor(160, 162, 168);
    const QColor mid = hover ? QColor(150, 152, 158) : QColor(104, 106, 112);
    const QColor low = hover ? QColor(84, 86, 92) : QColor(36, 37, 40);
    const QColor bottom = hover ? QColor(120, 122, 128) : QColor(62, 63, 68);
    QLinearGradient gloss(0, 0, 0, 21);
    gloss.setColorAt(0.0, top);
    gloss.setColorAt(0.48, mid);
    gloss.setColorAt(0.52, low);
    gloss.setColorAt(1.0, bottom);
    p.setBrush(gloss);
    p.drawPath(shape);
    p.setPen(QPen(QColor(255, 255, 255, hover ? 150 : 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 1.5, 18, 18), 2, 2);

    QPen mark(QColor(255, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(mark);
    if (minimise) {
        p.drawLine(QPointF(6, 14.5), QPointF(15, 14.5));
    } else {
        p.drawLine(QPointF(6.5, 6.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 6.5), QPointF(6.5, 14.5));
    }
    return image;
}

}  // namespace kelvo::skinpainter
