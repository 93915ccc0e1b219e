#pragma once
// MeasureText: how big a text is in a control of the main window, on one
// line or wrapped to a width. Every page layout sizes its labels with it.
//
// The measurement is taken in the control's device context as it comes,
// that is in the window system's default font and not in the font the
// control shows its text in, so the sizes it gives are generous.

#include <QString>
#include <optional>

#include "MessageBoxLayout.h"  // TextExtent

class QFont;
class QWidget;

namespace kelvo::app {

struct TextSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TextSize&, const TextSize&) = default;
};

// One line: the extent plus 6 pixels of width and 4 of height.
TextSize OneLineSize(TextExtent extent);

// Wrapped to width: every started row of the text plus one spare row. The
// width of the result is the extent's own, unchanged.
TextSize WrappedSize(TextExtent extent, int width);

// Measures `text` (by default the control's current text) in the control.
// `wrapWidth` set: the wrapped measure for that width; otherwise one line.
// Without a control there is nothing to measure in and `size` is left as
// it was.
void MeasureText(const QWidget* control, TextSize& size,
                 const std::optional<QString>& text = std::nullopt,
                 std::optional<int> wrapWidth = std::nullopt);

// The same, returning the size (zero when there was nothing to measure in).
TextSize MeasureText(const QWidget* control, const std::optional<QString>& text = std::nullopt,
                     std::optional<int> wrapWidth = std::nullopt);

// `text` with line breaks where a word-wrapping control `width` pixels
// wide in `font` would break it, for controls that do not wrap.
QString BreakIntoLines(const QString& text, const QFont& font, int width);

// The control's current text, as the measurement reads it (labels, check
// boxes, buttons, edits; empty for anything else).
QString ControlText(const QWidget* control);

}  // namespace kelvo::app
