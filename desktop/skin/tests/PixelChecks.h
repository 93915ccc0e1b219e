#pragma once
// Pixel helpers for the widget tests, and sending mouse events the way the
// window system delivers them to one widget.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>
#include <functional>

namespace kelvo::skin::testing {

inline QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xff000000u; }

inline int CountPixels(const QImage& image, const QRect& area,
                       const std::function<bool(QRgb)>& match) {
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (match(At(image, x, y))) ++count;
    return count;
}

inline int CountColour(const QImage& image, const QRect& area, QRgb colour) {
    return CountPixels(image, area, [colour](QRgb p) { return p == (colour | 0xff000000u); });
}

// Bounding box of the pixels that match.
inline QRect Extent(const QImage& image, const QRect& area,
                    const std::function<bool(QRgb)>& match) {
    QRect box;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (match(At(image, x, y))) box = box.united(QRect(x, y, 1, 1));
    return box;
}

inline bool Bright(QRgb p) { return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150; }

// True when the text drawn in the area ends in dots: its last columns hold
// only short marks in the lower part of the text's height.
inline bool EndsWithDots(const QImage& image, const QRect& area) {
    const QRect text = Extent(image, area, Bright);
    if (text.isEmpty()) return false;
    const QRect tail = Extent(image, QRect(text.right() - 2, text.top(), 3, text.height()), Bright);
    return tail.height() <= 4 && tail.top() > text.top() + text.height() / 2;
}

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::NoButton) {
    Qt::MouseButtons buttons = Qt::NoButton;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons = button;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Move(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseMove, p); }
inline void Press(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
}
inline void Release(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
}
inline void DoubleClick(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
}
inline void Click(QWidget* w, QPoint p) {
    Press(w, p);
    Release(w, p);
}

}  // namespace kelvo::skin::testing
