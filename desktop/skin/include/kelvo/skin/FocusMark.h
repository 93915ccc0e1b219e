#pragma once
// The keyboard focus mark of the skinned windows: a dotted rectangle whose
// dots alternate between a dark and a light colour, so it stands out on
// the light page as on a dark capsule without changing any picture.

#include <QRect>
#include <QRgb>

class QPainter;
class QStyle;

namespace kelvo::skin {

inline constexpr QRgb kFocusDotDark = 0xff000000u;
inline constexpr QRgb kFocusDotLight = 0xffffffffu;

// Draws the mark along the inside of rect.
void DrawFocusMark(QPainter& painter, const QRect& rect);

// A style for standard controls on the skin (the check boxes) that draws
// this mark instead of the base style's faint focus fill. One instance for
// the application, made on first use; null without an application.
QStyle* FocusMarkStyle();

}  // namespace kelvo::skin
