#include "MessageBoxLayout.h"

#include <algorithm>

namespace kelvo::app {

namespace {

constexpr int kNarrowWidth = 240;
constexpr int kNarrowTextX = 75;
constexpr int kWideWidth = 265;
constexpr int kWideTextX = 50;
constexpr int kLineGap = 10;
constexpr int kFitsWithGaps = 176;
constexpr int kShaveAbove = 182;
constexpr int kShaveStep = 10;
constexpr int kTextAreaHeight = 171;
constexpr int kTextTop = 27;
// The text keeps this far below the caption band, unless that would run
// it into the buttons.
constexpr int kTextTopMargin = 6;
constexpr int kButtonRowMin = 198;
constexpr int kButtonRowMax = 207;
constexpr int kButtonWidth = 93;
constexpr int kButtonHeight = 30;

}  // namespace

int WrappedTextHeight(TextExtent extent, int width) {
    if (width <= 0) {
        return extent.cy;
    }
    int rows = extent.cx / width;
    if (extent.cx % width != 0) {
        ++rows;
    }
    // A word that does not fit on a row, or a line break, takes a row the
    // estimate does not see.
    // Then it keeps its spare row below, as the estimate does.
    const int estimate = (rows + 1) * extent.cy;
    const int real = extent.heightAt ? extent.heightAt(width) : 0;
    return real > estimate ? real + extent.cy : estimate;
}

MessageBoxLayout LayoutMessageBox(const MessageBoxLayoutInput& input) {
    MessageBoxLayout out;
    out.infoPicture = {26, 75, 43, 45};
    out.warningPicture = {21, 84, 39, 39};
    out.showInfoPicture = !input.warning;
    out.showWarningPicture = input.warning;

    std::array<int, 3> heights{};
    int width = kNarrowWidth;
    int x = kNarrowTextX;
    int gap = kLineGap;
    int total = 0;
    int gaps = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        out.lineShown[k] = input.lines[k].has_value();
        if (out.lineShown[k]) {
            heights[k] = WrappedTextHeight(*input.lines[k], width);
            gaps += kLineGap;
            total += heights[k] + kLineGap;
        }
    }

    if (total > kFitsWithGaps) {
        total -= gaps;
        gap = 0;
        if (total > kFitsWithGaps) {
            out.wide = true;
            out.infoPicture.x = 6;
            out.warningPicture.x = 6;
            x = kWideTextX;
            width = kWideWidth;
            total = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                if (out.lineShown[k]) {
                    heights[k] = WrappedTextHeight(*input.lines[k], width);
                    total += heights[k];
                }
            }
        }
        // Bottom line first; a shave happens even on an empty line, which
        // then only moves the centring.
        for (std::size_t k = 3; k-- > 0 && total > kShaveAbove;) {
            total -= kShaveStep;
            heights[k] -= kShaveStep;
        }
    }
    out.total = total;
    out.gap = gap;

    int y = std::max((kTextAreaHeight - total) / 2 + kTextTop, kTextTop + kTextTopMargin);
    if (y + total > kButtonRowMax) y = std::max(kTextTop, kButtonRowMax - total);
    for (std::size_t k = 0; k < 3; ++k) {
        if (!out.lineShown[k]) {
            continue;
        }
        if (k < 2) {
            width -= 10;  // narrows every line below it as well
        }
        out.lineRects[k] = {x, y, width, heights[k]};
        y += heights[k] + gap;
    }

    const int buttonY = std::clamp(y, kButtonRowMin, kButtonRowMax);
    out.showCancel = input.showCancel;
    if (input.showCancel) {
        out.okButton = {49, buttonY, kButtonWidth, kButtonHeight};
        out.cancelButton = {176, buttonY, kButtonWidth, kButtonHeight};
    } else {
        out.okButton = {114, buttonY, kButtonWidth, kButtonHeight};
        out.cancelButton = {176, buttonY, kButtonWidth, kButtonHeight};
    }
    return out;
}

}  // namespace kelvo::app
