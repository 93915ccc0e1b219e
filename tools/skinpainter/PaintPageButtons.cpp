// The page buttons: 217 x 110 tiles with an icon above the caption.

#include <QPainterPath>

#include "Icons.h"
#include "Painters.h"
#include "SkinStyle.h"

namespace kelvo::skinpainter {

namespace {

constexpr int kWidth = 217;
constexpr int kHeight = 110;

// The icon alone, in colour, on a transparent layer.
QImage PaintIconLayer(PageIcon icon) {
    QImage layer = TransparentCanvas(kWidth, kHeight);
    QPainter p(&layer);
    Smooth(p);
    switch (icon) {
        case PageIcon::Backup:
        case PageIcon::Restore: {
            DrawShadow(p, QRectF(34, 68, 46, 9));
            DrawShadow(p, QRectF(128, 70, 66, 9));
            DrawHandheld(p, QRectF(42, 12, 30, 60));
            DrawComputer(p, QRectF(132, 16, 58, 58));
            if (icon == PageIcon::Backup)
                DrawArrow(p, 82, 124, 42, 10, QColor(46, 170, 66));
            else
                DrawArrow(p, 124, 82, 42, 10, QColor(236, 130, 24));
            break;
        }
        case PageIcon::Network:
            DrawShadow(p, QRectF(74, 70, 70, 10));
            DrawGlobe(p, QPointF(100, 40), 30);
            DrawGear(p, QPointF(130, 56), 19, 10);
            break;
    }
    return layer;
}

void PaintPanel(QImage& image, PageState state) {
    QPainter p(&image);
    Smooth(p);
    const bool latched = state == PageState::Latched;
    // Panel: light grey, darker towards the caption.
    const QColor top = latched ? QColor(170, 172, 176) : QColor(238, 238, 240);
    const QColor bottom = latched ? QColor(118, 120, 125) : QColor(182, 183, 187);
    p.fillRect(QRect(0, 0, kWidth, kHeight), Vertical(0, kHeight, top, bottom));
    // Caption band, glossy dark grey, where the light text sits.
    const QRectF band(6, 83, kWidth - 12, 23);
    QPainterPath bandShape;
    bandShape.addRoundedRect(band, 6, 6);
    const QColor bandTop = latched ? QColor(62, 63, 67) : QColor(112, 113, 117);
    const QColor bandBottom = latched ? QColor(22, 22, 24) : QColor(74, 75, 79);
    p.fillPath(bandShape, Vertical(band.top(), band.bottom(), bandTop, bandBottom));
    p.setPen(QPen(QColor(255, 255, 255, latched ? 40 : 90), 1));
    p.drawLine(QPointF(band.left() + 5, band.top() + 0.5),
               QPointF(band.right() - 5, band.top() + 0.5));
    p.setRenderHint(QPainter::Antialiasing, false);
    if (latched) {
        // Dark frame round the chosen page.
        p.setPen(QPen(QColor(34, 34, 37), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, kWidth - 1, kHeight - 1);
        p.setPen(QPen(QColor(70, 71, 75), 1));
        p.drawRect(1, 1, kWidth - 3, kHeight - 3);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.drawLine(2, 2, kWidth - 3, 2);
    } else {
        // Tile edges: lit top and left, shaded bottom and right.
        p.setPen(QColor(252, 252, 253));
        p.drawLine(0, 0, kWidth - 1, 0);
        p.drawLine(0, 0, 0, kHeight - 1);
        p.setPen(QColor(128, 129, 133));
        p.drawLine(0, kHeight - 1, kWidth - 1, kHeight - 1);
        p.drawLine(kWidth - 1, 0, kWidth - 1, kHeight - 1);
    }
}

}  // namespace

QImage PaintPageButton(PageIcon icon, PageState state) {
    QImage image = Canvas(kWidth, kHeight, QColor(200, 200, 200));
    PaintPanel(image, state);
    QImage layer = PaintIconLayer(icon);
    QPainter p(&image);
    if (state == PageState::Normal || state == PageState::Disabled) {
        // Grey icon: desaturate on the panel, so its shadow greys with it.
        QImage composed = image.copy();
        {
            QPainter c(&composed);
            c.drawImage(0, 0, layer);
        }
        QImage grey = Desaturated(composed);
        if (state == PageState::Disabled) {
            // Only the icon fades; the panel and caption band keep their look.
            const QColor faded(212, 212, 212);
            for (int y = 0; y < grey.height(); ++y) {
                for (int x = 0; x < grey.width(); ++x) {
                    const qreal cover = qAlpha(layer.pixel(x, y)) / 255.0;
                    if (cover > 0)
                        grey.setPixelColor(x, y, Mix(grey.pixelColor(x, y), faded, 0.5 * cover));
                }
            }
        }
        p.drawImage(0, 0, grey);
    } else {
        p.drawImage(0, 0, layer);
    }
    return image;
}

}  // namespace kelvo::skinpainter
