#pragma once
// How the message box and the progress dialog measure their texts: in the
// window system's default font, not in the bold font the text is shown in.
// The heights that come out are deliberately generous.

#include <QFont>
#include <QString>

#include "MessageBoxLayout.h"  // TextExtent

namespace kelvo::app {

// Cell height of the window system's default font.
inline constexpr int kDefaultFontCellHeight = 16;

// The stand-in for the window system's default font (bold, 16-pixel cell).
QFont DefaultMeasureFont();

// Extent of the whole text on one line in that font; line breaks are
// measured as characters, not followed. heightAt wraps the text in that font
// as a label shows it.
TextExtent MeasureDefaultExtent(const QString& text);

}  // namespace kelvo::app
