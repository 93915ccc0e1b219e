#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ProgressLayout.h"

namespace kelvo::app {
namespace {

struct ProgressCase {
    std::string name;
    int h1;
    int h2;
    PixelRect headline;
    PixelRect notice;
    int barY;
    int buttonY;  // backup only

    friend void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }
};

class BackupProgressLayout : public testing::TestWithParam<ProgressCase> {};

TEST_P(BackupProgressLayout, PlacesTextsBarAndButton) {
    const ProgressCase& c = GetParam();
    const ProgressLayout out = LayoutBackupProgress(c.h1, c.h2);
    EXPECT_EQ(out.headline, c.headline);
    EXPECT_EQ(out.notice, c.notice);
    EXPECT_EQ(out.bar, (PixelRect{16, c.barY, 285, 14}));
    EXPECT_TRUE(out.showCancel);
    EXPECT_EQ(out.cancelButton, (PixelRect{216, c.buttonY, 93, 30}));
    // The sheet flies from the folder on the left to the drive on the right.
    EXPECT_EQ(out.folderPicture, (PixelRect{44, 58, 32, 30}));
    EXPECT_EQ(out.drivePicture, (PixelRect{245, 58, 29, 24}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupProgressLayout,
    testing::Values(
        // Small block: bar stays at 166, the button follows it to bar + 20.
        ProgressCase{"Small", 16, 16, {25, 102, 270, 16}, {25, 128, 270, 16}, 166, 186},
        // Over 76: bar to 176; still fits with the gap.
        ProgressCase{"TwoShortTexts", 32, 32, {25, 91, 270, 32}, {25, 133, 270, 32}, 176, 196},
        // A one-row headline and a two-row notice lose the gap.
        ProgressCase{"GapDropped", 32, 48, {25, 93, 270, 32}, {25, 125, 270, 48}, 176, 196},
        // Long file name: bar and button move down, both texts are clipped by
        // 10, and the start below 90 pushes the bar further (-27 / 2 = -13).
        ProgressCase{"LongHeadline", 96, 47, {25, 90, 270, 86}, {25, 176, 270, 37}, 199, 208}),
    [](const testing::TestParamInfo<ProgressCase>& param) { return param.param.name; });

class RestoreProgressLayout : public testing::TestWithParam<ProgressCase> {};

TEST_P(RestoreProgressLayout, PlacesTextsAndBar) {
    const ProgressCase& c = GetParam();
    const ProgressLayout out = LayoutRestoreProgress(c.h1, c.h2);
    EXPECT_EQ(out.headline, c.headline);
    EXPECT_EQ(out.notice, c.notice);
    EXPECT_EQ(out.bar, (PixelRect{16, c.barY, 285, 14}));
    EXPECT_FALSE(out.showCancel);
    // Mirrored pictures: the sheet flies from the drive to the folder.
    EXPECT_EQ(out.folderPicture, (PixelRect{245, 58, 32, 30}));
    EXPECT_EQ(out.drivePicture, (PixelRect{44, 58, 29, 24}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreProgressLayout,
    testing::Values(ProgressCase{"Small", 16, 16, {25, 101, 270, 16}, {25, 127, 270, 16}, 166, 0},
                    // Just at the limit: 75 keeps everything.
                    ProgressCase{"AtLimit", 32, 23, {25, 90, 270, 32}, {25, 132, 270, 23}, 166, 0},
                    ProgressCase{
                        "OneAndTwoRows", 32, 48, {25, 92, 270, 32}, {25, 124, 270, 48}, 176, 0},
                    // (75 - 118) / 2 = -21: the bar moves down by 21, not 22.
                    ProgressCase{"Tall", 64, 64, {25, 90, 270, 64}, {25, 154, 270, 64}, 197, 0}),
    [](const testing::TestParamInfo<ProgressCase>& param) { return param.param.name; });

TEST(ProgressAnimation, FirstTickShowsFirstFrameAndSweepsInSevenTicks) {
    std::vector<int> shown;
    int index = kAnimationStartIndex;
    for (int tick = 0; tick < 15; ++tick) {
        index = NextAnimationFrame(index);
        shown.push_back(index);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0}));
}

TEST(ProgressAnimation, FramesRunLeftToRight) {
    for (std::size_t i = 1; i < kAnimationFrames.size(); ++i) {
        EXPECT_GT(kAnimationFrames[i].x, kAnimationFrames[i - 1].x);
    }
    EXPECT_EQ(kAnimationFrames.front(), (PixelRect{92, 57, 18, 18}));
    EXPECT_EQ(kAnimationFrames.back(), (PixelRect{216, 57, 14, 19}));
}

TEST(ProgressBarPosition, HeldInsideTheBarsRange) {
    struct Case {
        int given;
        int shown;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {57, 57}, {100, 100}, {150, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampBarPosition(c.given), c.shown) << c.given;
    }
}

}  // namespace
}  // namespace kelvo::app
