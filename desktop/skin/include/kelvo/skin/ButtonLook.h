#pragma once
// Picture, text colour and text place of a skinned button for each state,
// kept free of widgets.

#include <QColor>
#include <QRect>

namespace kelvo::skin {

inline constexpr int kActionButtonStyle = 4;  // 93 x 30 capsule, centred caption
inline constexpr int kPageButtonStyle = 5;    // 217 x 110 picture, caption along the bottom

// Pixels of this colour in a button picture are not drawn.
inline constexpr QRgb kButtonTransparent = 0xff00f0ffu;  // RGB(0, 240, 255)
inline constexpr QRgb kButtonTextNormal = 0xffeaeaeau;   // RGB(234, 234, 234)
inline constexpr QRgb kButtonTextLit = 0xffffffffu;      // white

struct ButtonImageIds {
    int normal = 0;
    int latched = 0;
    int hover = 0;
    int pressed = 0;
    int disabled = 0;
};

struct ButtonState {
    bool disabled = false;
    bool pressed = false;
    bool hover = false;
    bool latched = false;
};

// Bitmap id to draw for the state.
int ChooseButtonImage(int drawStyle, const ButtonImageIds& ids, const ButtonState& state);

// Colour of the caption for the state.
QRgb ButtonTextColour(int drawStyle, const ButtonState& state);

// Rectangle the caption is centred in, for the control's rectangle.
QRect ButtonTextRect(int drawStyle, const QRect& item, const ButtonState& state);

// Cell height (ascent + descent) of the caption font.
int ButtonFontHeight(int drawStyle);

// Where the keyboard focus mark (a dotted rectangle) is drawn: inside the
// capsule clear of its rounded ends, or inside a page button's caption band,
// so the picture's outline stays as it is.
QRect FocusMarkRect(int drawStyle, const QRect& item);

}  // namespace kelvo::skin
