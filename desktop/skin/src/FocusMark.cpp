/*
 * Draws keyboard focus as a one-pixel border of alternating dark and light dots. CFocusMarkStyle
 * routes the focus frame primitive to DrawFocusMark and passes the rest to its base style.
 * FocusMarkStyle creates one shared instance on the first call that finds an application, and
 * returns null before that.
 */
#include <kelvo/skin/FocusMark.h>

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace kelvo::skin {

namespace {

class CFocusMarkStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            DrawFocusMark(*painter, option->rect);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

void DrawFocusMark(QPainter& painter, const QRect& rect) {
    // With a side of one pixel, opposite edges would be the same line and be walked twice.
    if (rect.width() < 2 || rect.height() < 2) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Walk the border once, one pixel at a time, alternating the two colours.
    const QRect r = rect.normalized();
    int step = 0;
    const auto dot = [&](int x, int y) {
        painter.fillRect(QRect(x, y, 1, 1),
                         QColor::fromRgb(step++ % 2 == 0 ? kFocusDotDark : kFocusDotLight));
    };
    // Each side stops short of its last corner, which the next side starts with, so corners are
    // painted once. A 4 by 3 rectangle takes 3 + 2 + 3 + 2 = 10 dots; the total is even, so the
    // pattern closes without a repeat.
    for (int x = r.left(); x < r.right(); ++x) dot(x, r.top());
    for (int y = r.top(); y < r.bottom(); ++y) dot(r.right(), y);
    for (int x = r.right(); x > r.left(); --x) dot(x, r.bottom());
    for (int y = r.bottom(); y > r.top(); --y) dot(r.left(), y);
    painter.restore();
}

QStyle* FocusMarkStyle() {
    static QPointer<QStyle> style;
    if (style.isNull() && qApp != nullptr) {
        // On top of the application's own style, whatever it is.
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        // QProxyStyle takes ownership of its base, hence a fresh style instead of the
        // application's own object.
        style = new CFocusMarkStyle(base);
        style->setParent(qApp);
    }
    return style.data();
}

}  // namespace kelvo::skin
