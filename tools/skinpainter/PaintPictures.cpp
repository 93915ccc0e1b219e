// The pictures of the message box and the progress dialog. They are shown
// opaque on the dialog body, so each is painted on the body colours of the
// rows where it is placed.

#include <QPainterPath>
#include <array>
#include <cmath>

#include "Painters.h"
#include "SkinStyle.h"

namespace kelvo::skinpainter {

namespace {

QImage BodyCanvas(int width, int height, int top) {
    QImage image = Canvas(width, height, QColor(255, 255, 255));
    FillDialogBody(image, top);
    return image;
}

}  // namespace

QImage PaintFolder() {
    // Placed at y 58 in the progress dialog.
    QImage image = BodyCanvas(32, 30, 58);
    QPainter p(&image);
    Smooth(p);
    // Back with its tab.
    QPainterPath back;
    back.moveTo(2, 6);
    back.lineTo(11, 6);
    back.lineTo(14, 9);
    back.lineTo(29, 9);
    back.lineTo(29, 26);
    back.lineTo(2, 26);
    back.closeSubpath();
    p.setPen(QPen(QColor(150, 100, 10), 1));
    p.setBrush(Vertical(6, 26, QColor(250, 206, 90), QColor(214, 150, 30)));
    p.drawPath(back);
    // A sheet peeking out.
    p.setPen(QPen(QColor(150, 150, 150), 0.8));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(6, 10.5, 20, 10));
    // Front flap, lighter, slanted.
    QPainterPath front;
    front.moveTo(1, 13);
    front.lineTo(31, 13);
    front.lineTo(28.5, 27);
    front.lineTo(3, 27);
    front.closeSubpath();
    p.setPen(QPen(QColor(160, 108, 12), 1));
    p.setBrush(Vertical(13, 27, QColor(255, 228, 130), QColor(236, 172, 44)));
    p.drawPath(front);
    p.setPen(QPen(QColor(255, 248, 210, 200), 1));
    p.drawLine(QPointF(2.5, 14.5), QPointF(29.5, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRect(QRectF(4, 27.5, 25, 1.5));
    return image;
}

QImage PaintDiskDrive() {
    // Placed at y 58 in the progress dialog.
    QImage image = BodyCanvas(29, 24, 58);
    QPainter p(&image);
    Smooth(p);
    // Drive case seen slightly from above: top face and front face.
    QPainterPath top;
    top.moveTo(5, 4);
    top.lineTo(27, 4);
    top.lineTo(24, 10);
    top.lineTo(2, 10);
    top.closeSubpath();
    p.setPen(QPen(QColor(70, 72, 78), 1));
    p.setBrush(Vertical(4, 10, QColor(236, 238, 242), QColor(196, 199, 205)));
    p.drawPath(top);
    const QRectF front(2, 10, 22, 11);
    p.setBrush(Vertical(10, 21, QColor(178, 181, 188), QColor(120, 123, 130)));
    p.drawRect(front);
    QPainterPath side;
    side.moveTo(24, 10);
    side.lineTo(27, 4);
    side.lineTo(27, 15);
    side.lineTo(24, 21);
    side.closeSubpath();
    p.setBrush(Vertical(4, 21, QColor(150, 153, 160), QColor(96, 99, 106)));
    p.drawPath(side);
    // Slot and busy light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 42, 46));
    p.drawRect(QRectF(5, 13.5, 13, 1.6));
    p.setBrush(QColor(70, 220, 90));
    p.drawEllipse(QPointF(20.5, 17.5), 1.4, 1.4);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawRect(QRectF(3, 10.5, 20, 1));
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRect(QRectF(3, 21.5, 23, 1.5));
    return image;
}

QImage PaintInformation() {
    // Placed at y 75 in the message box.
    QImage image = BodyCanvas(43, 45, 75);
    QPainter p(&image);
    Smooth(p);
    QPainterPath balloon;
    balloon.addEllipse(QRectF(2, 2, 39, 33));
    QPainterPath tail;
    tail.moveTo(11, 29);
    tail.lineTo(7, 43);
    tail.lineTo(21, 33);
    tail.closeSubpath();
    balloon = balloon.united(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawPath(balloon.translated(1.5, 1.5));
    p.setPen(QPen(QColor(110, 120, 140), 1.2));
    p.setBrush(Vertical(2, 43, QColor(255, 255, 255), QColor(218, 226, 238)));
    p.drawPath(balloon);
    // The letter i in blue.
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(8, 30, QColor(70, 140, 240), QColor(16, 70, 190)));
    p.drawEllipse(QPointF(21.5, 10.5), 3.2, 3.2);
    QPainterPath stem;
    stem.moveTo(17, 15.5);
    stem.lineTo(24.5, 15.5);
    stem.lineTo(24.5, 27);
    stem.lineTo(27, 27);
    stem.lineTo(27, 30);
    stem.lineTo(16, 30);
    stem.lineTo(16, 27);
    stem.lineTo(18.5, 27);
    stem.lineTo(18.5, 18.5);
    stem.lineTo(17, 18.5);
    stem.closeSubpath();
    p.drawPath(stem);
    return image;
}

QImage PaintWarning() {
    // Placed at y 84 in the message box.
    QImage image = BodyCanvas(39, 39, 84);
    QPainter p(&image);
    Smooth(p);
    QPainterPath triangle;
    triangle.moveTo(19.5, 3);
    triangle.lineTo(37, 34);
    triangle.lineTo(2, 34);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawPath(triangle.translated(1, 1.8));
    p.setPen(QPen(QColor(40, 30, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Vertical(3, 34, QColor(255, 238, 120), QColor(244, 180, 10)));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    QPainterPath sheen;
    sheen.moveTo(19.5, 6.5);
    sheen.lineTo(27, 19);
    sheen.lineTo(12, 19);
    sheen.closeSubpath();
    p.drawPath(sheen);
    // Exclamation mark.
    p.setBrush(QColor(24, 20, 10));
    QPainterPath bar;
    bar.moveTo(17.4, 12);
    bar.lineTo(21.6, 12);
    bar.lineTo(20.6, 25);
    bar.lineTo(18.4, 25);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(19.5, 29), 2.0, 2.0);
    return image;
}

QImage PaintFlyingSheet(int frame) {
    struct Frame {
        int width, height, y;  // size and the row where the frame is shown
        qreal angle;           // tilt of the sheet in degrees
    };
    // The sheet rises from the left picture, turns over the top of its arc
    // and falls into the right one.
    constexpr std::array<Frame, 7> kFrames{{
        {18, 18, 57, -38},
        {18, 17, 52, -26},
        {19, 17, 50, -12},
        {20, 15, 48, 0},
        {19, 15, 50, 12},
        {14, 18, 52, 30},
        {14, 19, 57, 44},
    }};
    const Frame f = kFrames[static_cast<std::size_t>(frame)];
    QImage image = BodyCanvas(f.width, f.height, f.y);
    QPainter p(&image);
    Smooth(p);
    p.translate(f.width / 2.0, f.height / 2.0);
    p.rotate(f.angle);
    // Foreshortened when steep, so that the sheet seems to turn in the air.
    const qreal turn = std::cos(f.angle * 3.14159265 / 180.0 * 0.9);
    const QRectF sheet(-6.5, -7.5 * std::max(0.55, turn), 13, 15 * std::max(0.55, turn));
    QPainterPath page;
    page.moveTo(sheet.topLeft());
    page.lineTo(sheet.right() - 3.5, sheet.top());
    page.lineTo(sheet.right(), sheet.top() + 3.5);
    page.lineTo(sheet.bottomRight());
    page.lineTo(sheet.bottomLeft());
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawPath(page.translated(1, 1.2));
    p.setPen(QPen(QColor(96, 104, 120), 0.9));
    p.setBrush(Vertical(sheet.top(), sheet.bottom(), QColor(255, 255, 255), QColor(222, 228, 238)));
    p.drawPath(page);
    // Folded corner and the lines of text.
    QPainterPath fold;
    fold.moveTo(sheet.right() - 3.5, sheet.top());
    fold.lineTo(sheet.right() - 3.5, sheet.top() + 3.5);
    fold.lineTo(sheet.right(), sheet.top() + 3.5);
    p.setBrush(QColor(200, 206, 218));
    p.drawPath(fold);
    p.setPen(QPen(QColor(70, 120, 200), 0.9));
    const qreal lines = 4;
    for (int i = 0; i < lines; ++i) {
        const qreal y = sheet.top() + sheet.height() * (0.32 + 0.16 * i);
        p.drawLine(QPointF(sheet.left() + 2.2, y), QPointF(sheet.right() - (i == 3 ? 5 : 2.2), y));
    }
    return image;
}

}  // namespace kelvo::skinpainter
