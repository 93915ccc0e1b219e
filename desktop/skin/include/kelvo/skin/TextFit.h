#pragma once
// Fitting one line of text into a width, ending with "..." when it does not
// fit, as the skinned controls draw their captions.

#include <QString>
#include <functional>

namespace kelvo::skin {

// Width in pixels of a text in the font being drawn.
using TextWidth = std::function<int(const QString&)>;

inline constexpr char kEllipsis[] = "...";

// The text itself when it fits into maxWidth; otherwise the longest
// beginning of it followed by "..." that fits (just "..." or less when even
// one character does not). Surrogate pairs are never split.
QString FitWithEllipsis(const QString& text, int maxWidth, const TextWidth& width);

}  // namespace kelvo::skin
