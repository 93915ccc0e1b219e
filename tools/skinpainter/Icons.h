#pragma once

// The coloured drawings on the page buttons: handheld, desktop computer,
// arrow, globe and gear wheel. Each draws into the given box.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace kelvo::skinpainter {

void DrawHandheld(QPainter& p, const QRectF& box);
void DrawComputer(QPainter& p, const QRectF& box);
// A thick arrow along the horizontal line y from x0 to x1 (head at x1).
void DrawArrow(QPainter& p, qreal x0, qreal x1, qreal y, qreal thickness, const QColor& colour);
void DrawGlobe(QPainter& p, const QPointF& centre, qreal radius);
void DrawGear(QPainter& p, const QPointF& centre, qreal outerRadius, int teeth);
// A soft elliptic shadow under an object standing on the panel.
void DrawShadow(QPainter& p, const QRectF& ellipse);

}  // namespace kelvo::skinpainter
