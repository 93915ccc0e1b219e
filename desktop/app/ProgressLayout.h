#pragma once
// Geometry and animation of the progress dialog, computed from the
// measured heights of its texts alone.

#include <array>

#include "MessageBoxLayout.h"  // PixelRect, TextExtent, WrappedTextHeight

namespace kelvo::app {

// Width the progress texts are wrapped to when measured.
inline constexpr int kProgressTextWidth = 270;

struct ProgressLayout {
    PixelRect folderPicture;  // control 1035
    PixelRect drivePicture;   // control 1036
    PixelRect headline;       // 1044 (backup) or 1046 (restore)
    PixelRect notice;         // 1045 (backup) or 1047 (restore)
    PixelRect bar;            // 1050
    PixelRect cancelButton;   // 1034, backup only
    bool showCancel = false;
};

// h1, h2: wrapped heights of the headline and the notice.
ProgressLayout LayoutBackupProgress(int h1, int h2);
ProgressLayout LayoutRestoreProgress(int h1, int h2);

// The seven frames of the flying sheet, left to right (controls 1037-1043).
inline constexpr int kAnimationFrameCount = 7;
inline constexpr std::array<PixelRect, kAnimationFrameCount> kAnimationFrames{{
    {92, 57, 18, 18},
    {106, 52, 18, 17},
    {131, 50, 19, 17},
    {151, 48, 20, 15},
    {170, 50, 19, 15},
    {197, 52, 14, 18},
    {216, 57, 14, 19},
}};

// Frame index shown before the first tick; the first tick shows frame 0.
inline constexpr int kAnimationStartIndex = 6;

// Frame shown after the tick that follows the one showing index.
constexpr int NextAnimationFrame(int index) { return (index + 1) % kAnimationFrameCount; }

// What the bar shows for a position a job hands over: positions outside
// the bar's range of 0 to 100 are held at its ends.
int ClampBarPosition(int position);

}  // namespace kelvo::app
