/*
 * Draws small shaded objects with a QPainter, building them up in layers from back to front, so
 * the order of the drawing calls decides what covers what. Measures are mostly fractions of the
 * given box, radius or thickness, while pen widths and some corner radii are fixed in painter
 * units and grow only with the painter's own scale. The functions share no state; each saves the
 * painter and restores it, so pens, brushes, clips and transforms do not leak to the caller.
 * Render hints are left alone, so smooth edges depend on what the caller has set.
 */
#include "Icons.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "SkinStyle.h"

namespace kelvo::skinpainter {

// A radial gradient is circular, so a circle of the full width is drawn and the painter squashed
// vertically to fit the ellipse. For a 46 x 9 shadow the radius is 23 and the vertical scale 9 /
// 46, which brings the half height to 4.5. The width must not be zero, as it divides the height.
void DrawShadow(QPainter& p, const QRectF& ellipse) {
    QRadialGradient shade(ellipse.center(), ellipse.width() / 2);
    shade.setColorAt(0.0, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.save();
    p.translate(ellipse.center());
    // The scale sits between two translations so that it works about the ellipse's centre; without
    // them the shadow would also move towards the origin.
    p.scale(1.0, ellipse.height() / ellipse.width());
    p.translate(-ellipse.center());
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    const qreal r = ellipse.width() / 2;
    p.drawEllipse(ellipse.center(), r, r);
    p.restore();
}

void DrawHandheld(QPainter& p, const QRectF& box) {
    p.save();
    const qreal w = box.width();
    const qreal h = box.height();
    // Stub antenna on the top right.
    p.setPen(Qt::NoPen);
    // The antenna reaches down to 14% of the height but the body starts at 8%, so the body, drawn
    // later, hides the lower end and leaves no gap.
    p.setBrush(Vertical(box.top(), box.top() + h * 0.1, QColor(90, 92, 98), QColor(30, 31, 34)));
    p.drawRoundedRect(QRectF(box.right() - w * 0.3, box.top(), w * 0.18, h * 0.14), 2, 2);

    // Body: dark graphite with a silver rim.
    const QRectF body(box.left(), box.top() + h * 0.08, w, h * 0.92);
    QLinearGradient rim(body.topLeft(), body.topRight());
    rim.setColorAt(0, QColor(196, 200, 206));
    rim.setColorAt(0.5, QColor(236, 238, 242));
    rim.setColorAt(1, QColor(150, 154, 160));
    p.setPen(QPen(QColor(40, 42, 46), 1));
    p.setBrush(rim);
    p.drawRoundedRect(body, w * 0.2, w * 0.2);
    // The dark face is laid over the silver shape with an inset of 2 units, and what stays visible
    // round it is the rim.
    const QRectF face = body.adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(face.top(), face.bottom(), QColor(78, 82, 90), QColor(28, 30, 34)));
    p.drawRoundedRect(face, w * 0.17, w * 0.17);

    // Screen with a contact card on it.
    const QRectF screen(face.left() + w * 0.1, face.top() + h * 0.08, face.width() - w * 0.2,
                        h * 0.5);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(178, 222, 255));
    glass.setColorAt(0.6, QColor(64, 140, 222));
    glass.setColorAt(1, QColor(26, 86, 170));
    p.setPen(QPen(QColor(10, 20, 40), 1));
    p.setBrush(glass);
    p.drawRect(screen);
    const QRectF card = screen.adjusted(screen.width() * 0.16, screen.height() * 0.2,
                                        -screen.width() * 0.16, -screen.height() * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(card, 1.5, 1.5);
    p.setBrush(QColor(60, 120, 200));
    const qreal head = card.height() * 0.28;
    p.drawEllipse(QPointF(card.left() + card.width() * 0.27, card.top() + card.height() * 0.36),
                  head * 0.8, head * 0.8);
    p.drawRoundedRect(QRectF(card.left() + card.width() * 0.1, card.top() + card.height() * 0.6,
                             card.width() * 0.36, card.height() * 0.3),
                      2, 2);
    p.setBrush(QColor(120, 130, 145));
    // The text lines start at 0.25, 0.47 and 0.69 of the card's height. The minimum of one unit
    // keeps them visible on small drawings: a box 38 high gives a card 9.5 high, whose lines would
    // otherwise be 0.95 thick.
    for (int line = 0; line < 3; ++line)
        p.drawRect(QRectF(card.left() + card.width() * 0.55,
                          card.top() + card.height() * (0.25 + 0.22 * line), card.width() * 0.35,
                          std::max(1.0, card.height() * 0.1)));
    // Gloss over the glass.
    QPainterPath gloss;
    // The slanted right edge runs from the full width at the top to 35% at the bottom. Being drawn
    // after the card, the pale layer covers it too, so the card seems to lie behind the glass.
    gloss.moveTo(screen.topLeft());
    gloss.lineTo(screen.topRight());
    gloss.lineTo(screen.left() + screen.width() * 0.35, screen.bottom());
    gloss.lineTo(screen.bottomLeft());
    gloss.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPath(gloss);

    // Navigation pad and two keys.
    const QPointF pad(face.center().x(), screen.bottom() + (face.bottom() - screen.bottom()) * 0.5);
    const qreal padR = w * 0.16;
    QRadialGradient padFill(pad - QPointF(padR * 0.3, padR * 0.3), padR * 1.4);
    padFill.setColorAt(0, QColor(230, 232, 236));
    padFill.setColorAt(1, QColor(120, 124, 132));
    p.setPen(QPen(QColor(20, 20, 24), 0.8));
    p.setBrush(padFill);
    p.drawEllipse(pad, padR, padR);
    p.setBrush(QColor(70, 170, 90));
    p.drawRoundedRect(QRectF(face.left() + w * 0.08, pad.y() - padR * 0.4, w * 0.16, padR * 0.8),
                      1.5, 1.5);
    p.setBrush(QColor(200, 60, 50));
    p.drawRoundedRect(QRectF(face.right() - w * 0.24, pad.y() - padR * 0.4, w * 0.16, padR * 0.8),
                      1.5, 1.5);
    p.restore();
}

void DrawComputer(QPainter& p, const QRectF& box) {
    p.save();
    const qreal w = box.width();
    const qreal h = box.height();
    // Monitor.
    const QRectF monitor(box.left(), box.top(), w, h * 0.7);
    p.setPen(QPen(QColor(70, 72, 78), 1));
    p.setBrush(
        Vertical(monitor.top(), monitor.bottom(), QColor(242, 243, 245), QColor(170, 173, 180)));
    p.drawRoundedRect(monitor, 3, 3);
    // The lower bezel is thicker than the upper one, 11% of the height against 7%, to make room
    // for the power light, which sits at half that depth.
    const QRectF screen = monitor.adjusted(w * 0.08, h * 0.07, -w * 0.08, -h * 0.11);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(150, 210, 255));
    glass.setColorAt(0.55, QColor(40, 120, 214));
    glass.setColorAt(1, QColor(14, 60, 140));
    p.setPen(QPen(QColor(20, 30, 50), 1));
    p.setBrush(glass);
    p.drawRect(screen);
    // A window on the desktop.
    const QRectF window = screen.adjusted(screen.width() * 0.14, screen.height() * 0.18,
                                          -screen.width() * 0.3, -screen.height() * 0.22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(window);
    p.setBrush(QColor(240, 170, 40));
    // The title strip is at least 2 units high so that it still reads as a strip when the window
    // is small.
    p.drawRect(
        QRectF(window.left(), window.top(), window.width(), std::max(2.0, window.height() * 0.22)));
    QPainterPath gloss;
    gloss.moveTo(screen.topLeft());
    gloss.lineTo(screen.topRight());
    gloss.lineTo(screen.left() + screen.width() * 0.3, screen.bottom());
    gloss.lineTo(screen.bottomLeft());
    gloss.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawPath(gloss);
    // Power light.
    p.setBrush(QColor(60, 200, 80));
    p.drawEllipse(QPointF(monitor.right() - w * 0.1, monitor.bottom() - h * 0.055), 1.2, 1.2);
    // Neck and foot.
    p.setPen(QPen(QColor(70, 72, 78), 1));
    // Neck and foot share one gradient that spans from the monitor to the bottom of the box, so
    // the shading runs on across the joint.
    p.setBrush(
        Vertical(monitor.bottom(), box.bottom(), QColor(200, 202, 208), QColor(140, 143, 150)));
    const qreal neckW = w * 0.16;
    p.drawRect(QRectF(box.center().x() - neckW / 2, monitor.bottom(), neckW, h * 0.12));
    QPainterPath foot;
    foot.moveTo(box.center().x() - w * 0.3, box.bottom());
    foot.lineTo(box.center().x() - w * 0.18, monitor.bottom() + h * 0.12);
    foot.lineTo(box.center().x() + w * 0.18, monitor.bottom() + h * 0.12);
    foot.lineTo(box.center().x() + w * 0.3, box.bottom());
    foot.closeSubpath();
    p.drawPath(foot);
    p.restore();
}

// Works in both directions: dir puts the base of the head on the near side of x1. From 82 to 124
// at thickness 10 the head is 15 long and the shaft ends at 109; from 124 to 82 it ends at 97. The
// distance should exceed 1.5 times the thickness, or the shaft's end falls behind its start.
void DrawArrow(QPainter& p, qreal x0, qreal x1, qreal y, qreal thickness, const QColor& colour) {
    p.save();
    const qreal dir = x1 > x0 ? 1.0 : -1.0;
    const qreal headLength = thickness * 1.5;
    const qreal headHalf = thickness * 1.1;
    const qreal shaftEnd = x1 - dir * headLength;
    QPainterPath arrow;
    arrow.moveTo(x0, y - thickness / 2);
    arrow.lineTo(shaftEnd, y - thickness / 2);
    arrow.lineTo(shaftEnd, y - headHalf);
    arrow.lineTo(x1, y);
    arrow.lineTo(shaftEnd, y + headHalf);
    arrow.lineTo(shaftEnd, y + thickness / 2);
    arrow.lineTo(x0, y + thickness / 2);
    arrow.closeSubpath();
    // Drop shadow, body, then a light upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPath(arrow.translated(1.5, 2));
    p.setPen(QPen(colour.darker(220), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Vertical(y - headHalf, y + headHalf, colour.lighter(150), colour.darker(130)));
    p.drawPath(arrow);
    // The clip keeps the light rectangle inside the arrow's outline; unclipped, it would show as a
    // box above the shaft. It comes after the shadow, which lies partly outside the shape and
    // would be cut off.
    p.setClipPath(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 80));
    p.drawRect(QRectF(std::min(x0, x1), y - headHalf, std::abs(x1 - x0), headHalf * 0.9));
    p.restore();
}

void DrawGlobe(QPainter& p, const QPointF& c, qreal r) {
    p.save();
    QRadialGradient sea(c - QPointF(r * 0.35, r * 0.4), r * 1.5);
    sea.setColorAt(0.0, QColor(170, 226, 255));
    sea.setColorAt(0.45, QColor(40, 128, 220));
    sea.setColorAt(1.0, QColor(10, 46, 120));
    QPainterPath sphere;
    sphere.addEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawPath(sphere);

    // From here to the highlight, painting is confined to the disc, which trims the parts of the
    // grid's strokes that spill over its edge.
    p.setClipPath(sphere);
    // Land masses: rounded blobs in two greens.
    const auto blob = [&](qreal dx, qreal dy, qreal rx, qreal ry, qreal angle) {
        p.save();
        // Offsets and radii are fractions of the globe's radius. Moving to the blob's centre
        // before rotating makes it turn about itself and not about the painter's origin.
        p.translate(c + QPointF(dx * r, dy * r));
        p.rotate(angle);
        p.drawEllipse(QPointF(0, 0), rx * r, ry * r);
        p.restore();
    };
    p.setBrush(Vertical(c.y() - r, c.y() + r, QColor(140, 210, 90), QColor(40, 120, 40)));
    blob(-0.35, -0.3, 0.32, 0.22, -20);
    blob(-0.15, 0.25, 0.18, 0.34, 15);
    blob(0.45, -0.15, 0.3, 0.18, 30);
    blob(0.5, 0.35, 0.16, 0.12, 0);
    // Meridians and parallels.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 90), std::max(0.8, r * 0.035)));
    // Each ellipse has the globe's full height and so supplies two meridians, one on either side
    // of the straight middle one.
    for (qreal k : {0.35, 0.75}) p.drawEllipse(c, r * k, r);
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    for (qreal k : {-0.5, 0.0, 0.5}) {
        // Half the chord at height k, by Pythagoras, so that the parallels end on the circle: with
        // k = 0.5 and r = 30 it is about 26.
        const qreal half = std::sqrt(1 - k * k) * r;
        p.drawLine(QPointF(c.x() - half, c.y() + k * r), QPointF(c.x() + half, c.y() + k * r));
    }
    // Highlight.
    QRadialGradient shine(c - QPointF(r * 0.4, r * 0.5), r * 0.6);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    // Filling the whole sphere is enough, since the gradient is fully transparent from its radius
    // outwards and only the spot at the upper left brightens.
    p.drawPath(sphere);
    // The outline is centred on the circle's edge, so the clip has to go first or the outer half
    // of the stroke would be lost.
    p.setClipping(false);
    p.setPen(QPen(QColor(8, 36, 90), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sphere);
    p.restore();
}

void DrawGear(QPainter& p, const QPointF& c, qreal outer, int teeth) {
    p.save();
    const qreal root = outer * 0.78;
    QPainterPath gear;
    const qreal step = 2 * std::numbers::pi / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        const auto at = [&](qreal angle, qreal radius) {
            return QPointF(c.x() + std::cos(angle) * radius, c.y() + std::sin(angle) * radius);
        };
        // A tooth's sector begins half a step before its centre angle, in the middle of the gap.
        // With 10 teeth a step is 36 degrees: the outline leaves the root at -7.9, is at full
        // radius from -5 to +5, and is back at the root at +7.9. The next sector starts at +18,
        // and closeSubpath joins the last gap to the first.
        const QPointF p0 = at(a - step * 0.5, root);
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(at(a - step * 0.22, root));
        gear.lineTo(at(a - step * 0.14, outer));
        gear.lineTo(at(a + step * 0.14, outer));
        gear.lineTo(at(a + step * 0.22, root));
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, outer * 0.3, outer * 0.3);
    // The hole is cut from the path itself, so whatever lies behind shows through, and the shadow
    // made from the same path has the hole as well.
    gear = gear.subtracted(hole);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(gear.translated(1.5, 2));
    QLinearGradient metal(c - QPointF(outer, outer), c + QPointF(outer, outer));
    metal.setColorAt(0.0, QColor(250, 250, 252));
    metal.setColorAt(0.45, QColor(176, 180, 188));
    metal.setColorAt(1.0, QColor(92, 96, 106));
    p.setPen(QPen(QColor(50, 52, 58), 1.1));
    p.setBrush(metal);
    p.drawPath(gear);
    // Inner ring that catches the light.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    // A light and a dark ring side by side read as a bevel. At 0.72 and 0.62 of the root radius
    // both lie between the hole and the teeth.
    p.drawEllipse(c, root * 0.72, root * 0.72);
    p.setPen(QPen(QColor(60, 62, 70, 140), 1));
    p.drawEllipse(c, root * 0.62, root * 0.62);
    p.restore();
}

}  // namespace kelvo::skinpainter
