/*
 * Computes the progress dialog's rectangles from two text heights. Both layouts centre the texts
 * above the bar and, when they are too tall, lower the bar and then close the gap between them.
 * The backup layout can also lower the bar again and cut the text heights.
 */
#include "ProgressLayout.h"

#include <algorithm>

namespace kelvo::app {

namespace {

constexpr int kTextX = 25;
constexpr int kTextTop = 90;
constexpr int kBarX = 16;
constexpr int kBarWidth = 285;
constexpr int kBarHeight = 14;
constexpr int kBarY = 166;
constexpr int kBarYLow = 176;
constexpr int kButtonX = 216;
constexpr int kButtonY = 198;
constexpr int kButtonYLowest = 208;
constexpr int kButtonWidth = 93;
constexpr int kButtonHeight = 30;
constexpr int kLineGap = 10;

}  // namespace

ProgressLayout LayoutBackupProgress(int h1, int h2) {
    ProgressLayout out;
    out.folderPicture = {44, 58, 32, 30};
    out.drivePicture = {245, 58, 29, 24};
    out.showCancel = true;

    // The 20 is the 10 between the texts plus 10 left free below them.
    int total = h1 + h2 + 20;
    int barY = kBarY;
    int buttonY = kButtonY;
    int gap = kLineGap;

    if (total > 76) {
        barY = kBarYLow;
    }
    // For h1 = h2 = 40, total is 100 and the bar is at 176, leaving 86. Closing the gap makes
    // total 80, so y becomes 93 and the notice ends at 173.
    if (barY - kTextTop < total) {
        total -= 20;
        gap = 0;
    }
    if (barY - kTextTop < total) {
        barY += 10;
        buttonY = kButtonYLowest;
    }
    if (barY - kTextTop < total) {
        total -= 10;
        h1 -= 10;
        if (barY - kTextTop < total) {
            h2 -= 10;
            total -= 10;
        }
    }
    int y = kTextTop + (barY - total - kTextTop) / 2;
    if (y < kTextTop) {
        barY += kTextTop - y;
        y = kTextTop;
    }
    // Keeps the button within 20 of the bar: a bar at 166 puts it at 186, not 198.
    if (buttonY > barY + 20) {
        buttonY = barY + 20;
    }
    buttonY = std::min(buttonY, kButtonYLowest);

    out.headline = {kTextX, y, kProgressTextWidth, h1};
    out.notice = {kTextX, y + h1 + gap, kProgressTextWidth, h2};
    out.bar = {kBarX, barY, kBarWidth, kBarHeight};
    out.cancelButton = {kButtonX, buttonY, kButtonWidth, kButtonHeight};
    return out;
}

ProgressLayout LayoutRestoreProgress(int h1, int h2) {
    ProgressLayout out;
    out.folderPicture = {245, 58, 32, 30};
    out.drivePicture = {44, 58, 29, 24};
    out.showCancel = false;

    int total = h1 + h2 + 20;
    int barY = kBarY;
    int gap = kLineGap;
    if (total > 75) {
        // The 10 the bar moves down is taken off total, so 75 still serves as the limit. Heights
        // of 30 and 30 give 80, then 70, and keep the gap.
        total -= 10;
        barY = kBarYLow;
        if (total > 75) {
            total -= 20;
            gap = 0;
        }
    }
    int y = kTextTop + (75 - total) / 2;
    if (y < kTextTop) {
        barY += kTextTop - y;
        y = kTextTop;
    }
    out.headline = {kTextX, y, kProgressTextWidth, h1};
    out.notice = {kTextX, y + gap + h1, kProgressTextWidth, h2};
    out.bar = {kBarX, barY, kBarWidth, kBarHeight};
    out.cancelButton = {kButtonX, kButtonY, kButtonWidth, kButtonHeight};
    return out;
}

int ClampBarPosition(int position) { return std::clamp(position, 0, 100); }

}  // namespace kelvo::app
