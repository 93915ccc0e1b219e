#pragma once

// The skin's shared colours and gradients, so that pictures painted on the
// dialog body match the background they are placed on.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace kelvo::skinpainter {

inline const QColor kTransparent(0, 240, 255);
inline const QColor kOutline(8, 8, 10);

// Grey of the dialog body (bitmap 199) at row y: white at the top of the
// body, light grey at its bottom.
QColor DialogBodyColour(int y);

// Grey of the main window's right body (bitmap 207) at row y.
QColor MainBodyColour(int y);

// A fresh 24-bit canvas filled with colour.
QImage Canvas(int width, int height, const QColor& fill);

// Fills rect with a vertical gradient of the body colours, row by row.
void FillDialogBody(QImage& image, int yOffset);

// Two-stop vertical gradient.
QLinearGradient Vertical(qreal y0, qreal y1, const QColor& top, const QColor& bottom);

// Mixes a and b: t = 0 gives a, t = 1 gives b.
QColor Mix(const QColor& a, const QColor& b, qreal t);

// The same picture in grey (luminance), optionally faded towards a grey.
QImage Desaturated(const QImage& image, qreal fade = 0.0,
                   const QColor& fadeTo = QColor(210, 210, 210));

// A painter with antialiasing switched on.
void Smooth(QPainter& painter);

}  // namespace kelvo::skinpainter
