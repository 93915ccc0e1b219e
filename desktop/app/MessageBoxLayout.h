#pragma once
// Where the message box puts its pictures, text lines and buttons, computed
// from the measured extents of its texts alone, so every rule is plain
// arithmetic.

#include <array>
#include <functional>
#include <optional>

namespace kelvo::app {

struct TextExtent {
    int cx = 0;  // width of the whole text on one line
    int cy = 0;  // height of one row
    // Height the text takes wrapped to a width, word by word and at its
    // line breaks; unset, the height is only estimated from cx.
    std::function<int(int width)> heightAt = {};
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Height a text of this extent needs when wrapped to width: every started
// row plus one spare row, or, when the height it really takes is known and
// more, that height plus the spare row.
int WrappedTextHeight(TextExtent extent, int width);

struct MessageBoxLayoutInput {
    bool warning = false;     // warning triangle instead of the information balloon
    bool showCancel = false;  // Cancel button beside OK
    // Extent of each line's text in the measuring font; no value = empty line.
    std::array<std::optional<TextExtent>, 3> lines;
};

struct MessageBoxLayout {
    PixelRect infoPicture;
    PixelRect warningPicture;
    bool showInfoPicture = false;
    bool showWarningPicture = false;
    bool wide = false;  // texts were re-measured at the wider width
    int total = 0;      // height of the text block after any shaving
    int gap = 0;        // space between lines
    // Lines with text are shown at these rectangles; empty lines are hidden
    // and their rectangle is meaningless.
    std::array<bool, 3> lineShown{};
    std::array<PixelRect, 3> lineRects{};
    PixelRect okButton;
    PixelRect cancelButton;
    bool showCancel = false;
};

MessageBoxLayout LayoutMessageBox(const MessageBoxLayoutInput& input);

}  // namespace kelvo::app
