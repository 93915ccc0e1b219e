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

// Pictures are painted for a device pixel ratio: 1, or 2 for the set
// high-density screens use. The painters work in the pictures' own (1x)
// coordinates; at 2 the canvases hold twice the pixels each way.
int PaintScale();

// Paints at `scale` for the lifetime of the object.
class ScopedPaintScale {
public:
    explicit ScopedPaintScale(int scale);
    ~ScopedPaintScale();
    ScopedPaintScale(const ScopedPaintScale&) = delete;
    ScopedPaintScale& operator=(const ScopedPaintScale&) = delete;

private:
    int m_previous;
};

// Grey of the dialog body (bitmap 199) at row y: white at the top of the
// body, light grey at its bottom.
QColor DialogBodyColour(qreal y);

// Grey of the main window's right body (bitmap 207) at row y.
QColor MainBodyColour(qreal y);

// A fresh 24-bit canvas of width x height (at the paint scale) filled with
// colour.
QImage Canvas(int width, int height, const QColor& fill);

// A fresh transparent canvas of width x height at the paint scale.
QImage TransparentCanvas(int width, int height);

// The picture's size in its own coordinates (its pixels at scale 1).
QSize LogicalSize(const QImage& image);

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
