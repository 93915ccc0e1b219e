#pragma once
// Fonts of the skinned controls. Sizes are given as the window system gives
// them: the cell height (ascent + descent) in pixels.

#include <QFont>
#include <QString>

namespace kelvo::skin {

// "Liberation Sans" is metric-compatible with "Arial" and also stands in
// for the window system's default face, so every measurement repeats.
inline constexpr char kSkinFontFamily[] = "Liberation Sans";

// A bold font whose cell height is at most cellHeight pixels, as close to
// it as the face allows.
QFont MakeSkinFont(int cellHeight, bool bold = true,
                   const QString& family = QString::fromLatin1(kSkinFontFamily));

}  // namespace kelvo::skin
