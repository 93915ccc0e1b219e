#include <kelvo/skin/ButtonLook.h>

namespace kelvo::skin {

int ChooseButtonImage(int drawStyle, const ButtonImageIds& ids, const ButtonState& state) {
    if (drawStyle == kPageButtonStyle) {
        if (state.latched) return ids.latched;
        if (state.hover && ids.hover != 0) return ids.hover;
        return ids.normal;
    }
    if (state.disabled) return ids.disabled;
    if (state.pressed) return ids.pressed;
    if (state.hover) return ids.hover;
    return ids.normal;
}

QRgb ButtonTextColour(int drawStyle, const ButtonState& state) {
    // A disabled action button keeps its light grey text whatever the
    // pointer does.
    const bool lit = drawStyle == kPageButtonStyle
                         ? (state.hover || state.latched)
                         : (!state.disabled && (state.hover || state.pressed));
    return lit ? kButtonTextLit : kButtonTextNormal;
}

QRect ButtonTextRect(int drawStyle, const QRect& item, const ButtonState& state) {
    QRect rect = item;
    if (drawStyle == kPageButtonStyle) {
        // Band from 25 to 5 pixels above the bottom edge (bottom exclusive).
        const int bottomEdge = item.y() + item.height();
        rect = QRect(item.x(), bottomEdge - 25, item.width(), 20);
    }
    if (state.pressed) rect.translate(1, 1);
    return rect;
}

int ButtonFontHeight(int drawStyle) { return drawStyle == kPageButtonStyle ? 18 : 16; }

QRect FocusMarkRect(int drawStyle, const QRect& item) {
    if (drawStyle == kPageButtonStyle) {
        // The caption band runs from 27 to 4 pixels above the bottom edge,
        // 6 pixels in from each side, with corners of radius 6.
        const int bottomEdge = item.y() + item.height();
        return QRect(item.x() + 10, bottomEdge - 25, item.width() - 20, 20);
    }
    // The capsule's ends are quarter circles of radius 12.
    return item.adjusted(8, 4, -8, -4);
}

}  // namespace kelvo::skin
