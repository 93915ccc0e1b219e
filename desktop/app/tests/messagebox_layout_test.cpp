/*
 * Checks the arithmetic that places a message box's text lines, pictures and buttons, with no
 * window or font involved. Text sizes go in as plain numbers with a fixed row height, so the
 * expected pixels can be worked out by hand. The first tests cover the height of one wrapped text;
 * the table then covers how such heights are stacked, first with gaps, then without, then in a
 * wider layout, and at last with lines cut down. The final tests cover the choice of picture and
 * the button row. The tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "MessageBoxLayout.h"

namespace kelvo::app {
namespace {

constexpr int kRow = 16;  // row height of the measuring font

// The empty third member means that no real height can be asked for, so the table's heights rest
// on the estimate alone.
std::optional<TextExtent> Line(int cx) { return TextExtent{cx, kRow, {}}; }
constexpr std::optional<TextExtent> kEmpty = std::nullopt;

TEST(WrappedTextHeight, CountsStartedRowsPlusOneSpare) {
    struct Case {
        int cx;
        int width;
        int height;
    };
    // The estimate is the width divided by the row width, rounded up, plus one row. For 241 in 240
    // that is 2 + 1 rows, or 48; for 1000 in 265 it is 4 + 1, or 80; a text of no width keeps just
    // the spare row, 16.
    const Case cases[] = {
        {100, 240, 32},  // fits once: two rows
        {240, 240, 32},  // exact multiple: no extra row
        {241, 240, 48}, {480, 240, 48}, {1000, 240, 96}, {1000, 265, 80}, {0, 240, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrappedTextHeight({c.cx, kRow, {}}, c.width), c.height)
            << "cx " << c.cx << " width " << c.width;
    }
}

// Words that do not fit a row, or line breaks, can need more than the
// estimate; the real height and a spare row win then, and only then.
TEST(WrappedTextHeight, TakesTheRealHeightWhenItIsMore) {
    const auto realHeight = [](int height) {
        // Stands in for a real measurement. It doubles below 240, so the result reveals which
        // width the function passed on.
        return [height](int width) { return width >= 240 ? height : 2 * height; };
    };
    // The estimate is 32, less than 67 + 16 = 83, so the real height wins.
    EXPECT_EQ(WrappedTextHeight({100, kRow, realHeight(67)}, 240), 67 + kRow);
    EXPECT_EQ(WrappedTextHeight({100, kRow, realHeight(67)}, 200), 134 + kRow)
        << "asked at the width";
    // The estimate is 3 + 1 rows, or 64, against 20 + 16 = 36.
    EXPECT_EQ(WrappedTextHeight({500, kRow, realHeight(20)}, 240), 64) << "the estimate is more";
}

struct LayoutCase {
    std::string name;
    MessageBoxLayoutInput input;
    bool wide;
    // The sum of the line heights plus one gap for each shown line, the last included: 32 + 48 +
    // 48 + 30 = 158 in ThreeLinesWithGaps.
    int total;
    // Either 10 or 0 in these cases; the gaps are dropped as a whole, not made smaller.
    int gap;
    std::array<bool, 3> shown;
    std::array<PixelRect, 3> rects;  // compared only for shown lines
    int buttonY;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(MessageBoxLayoutTable, PlacesLinesAndButtonRow) {
    const LayoutCase& c = GetParam();
    const MessageBoxLayout out = LayoutMessageBox(c.input);
    EXPECT_EQ(out.wide, c.wide);
    EXPECT_EQ(out.total, c.total);
    EXPECT_EQ(out.gap, c.gap);
    for (std::size_t k = 0; k < 3; ++k) {
        // Stops at the first line wrongly shown or hidden, since comparing rectangles would then
        // tell nothing.
        ASSERT_EQ(out.lineShown[k], c.shown[k]) << "line " << k + 1;
        if (c.shown[k]) {
            EXPECT_EQ(out.lineRects[k], c.rects[k]) << "line " << k + 1;
        }
    }
    EXPECT_EQ(out.okButton.y, c.buttonY);
    // The Cancel position is filled in even when the button is not offered, so it is compared in
    // all cases.
    EXPECT_EQ(out.cancelButton.y, c.buttonY);
    // Both pictures are placed whichever one is shown. In the wide layout they share x 6, which
    // makes room for text that starts at 50 instead of 75.
    const int pictureX = c.wide ? 6 : 26;
    EXPECT_EQ(out.infoPicture, (PixelRect{pictureX, 75, 43, 45}));
    EXPECT_EQ(out.warningPicture, (PixelRect{c.wide ? 6 : 21, 84, 39, 39}));
}

// Stacks that fit are centred on y 112: 91 + 42/2, 33 + 158/2 and 70 + 84/2. Taller ones start
// lower than centring would put them, and the buttons move down from 198 to 207 at most. A shave
// takes 10 from the total even when it falls on an empty line: two lines of 96 make 192, the total
// becomes 182, and both rectangles stay 96 high.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxLayoutTable,
    testing::Values(LayoutCase{"AllEmpty",
                               {false, false, {kEmpty, kEmpty, kEmpty}},
                               false,
                               0,
                               10,
                               {false, false, false},
                               {},
                               198},
                    LayoutCase{"OneShortLine",
                               {false, false, {Line(100), kEmpty, kEmpty}},
                               false,
                               42,
                               10,
                               {true, false, false},
                               {{{75, 91, 230, 32}}},
                               198},
                    // Every line present narrows the ones below it: 230, 220, 220.
                    LayoutCase{"ThreeLinesWithGaps",
                               {false, false, {Line(100), Line(300), Line(300)}},
                               false,
                               158,
                               10,
                               {true, true, true},
                               {{{75, 33, 230, 32}, {75, 75, 220, 48}, {75, 133, 220, 48}}},
                               198},
                    // Without line 1 only line 2 narrows: 230 for lines 2 and 3.
                    LayoutCase{"FirstLineEmpty",
                               {true, false, {kEmpty, Line(100), Line(100)}},
                               false,
                               84,
                               10,
                               {false, true, true},
                               {{{}, {75, 70, 230, 32}, {75, 112, 230, 32}}},
                               198},
                    // 206 with gaps, 176 without: stacked tight at the narrow width,
                    // below the caption band as far as the buttons leave room.
                    LayoutCase{"FitsOnlyWithoutGaps",
                               {false, false, {Line(500), Line(500), Line(300)}},
                               false,
                               176,
                               0,
                               {true, true, true},
                               {{{75, 31, 230, 64}, {75, 95, 220, 64}, {75, 159, 220, 48}}},
                               207},
                    // 192 even without gaps: re-measured at 265 from x 50.
                    LayoutCase{"WideLayout",
                               {false, false, {Line(1000), Line(1000), kEmpty}},
                               true,
                               160,
                               0,
                               {true, true, false},
                               {{{50, 33, 255, 80}, {50, 113, 245, 80}, {}}},
                               198},
                    // 192 wide: the one shave goes to the empty third line, line 2 keeps 96.
                    LayoutCase{"ShaveHitsEmptyThirdLine",
                               {true, true, {Line(1300), Line(1300), kEmpty}},
                               true,
                               182,
                               0,
                               {true, true, false},
                               {{{50, 27, 255, 96}, {50, 123, 245, 96}, {}}},
                               207},
                    // 240 wide: all three lines lose 10; the row stops at 207.
                    LayoutCase{"ShavesAllThreeAndClampsButtons",
                               {false, false, {Line(1000), Line(1000), Line(1000)}},
                               true,
                               210,
                               0,
                               {true, true, true},
                               {{{50, 27, 255, 70}, {50, 97, 245, 70}, {50, 167, 245, 70}}},
                               207},
                    // Far too long: at most three shaves, the rest overflows.
                    LayoutCase{"AtMostThreeShaves",
                               {false, false, {Line(3000), Line(1000), Line(1000)}},
                               true,
                               80 * 2 + 208 - 30,
                               0,
                               {true, true, true},
                               {{{50, 27, 255, 198}, {50, 225, 245, 70}, {50, 295, 245, 70}}},
                               207}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

// The text is the same in both rounds, so the flag alone decides, and exactly one picture is
// shown.
TEST(MessageBoxLayout, PictureFollowsWarningFlag) {
    for (const bool warning : {false, true}) {
        const MessageBoxLayout out =
            LayoutMessageBox({warning, false, {Line(100), kEmpty, kEmpty}});
        EXPECT_EQ(out.showWarningPicture, warning);
        EXPECT_EQ(out.showInfoPicture, !warning);
    }
}

TEST(MessageBoxLayout, ButtonRowWithAndWithoutCancel) {
    const MessageBoxLayout single = LayoutMessageBox({true, false, {Line(100), kEmpty, kEmpty}});
    EXPECT_FALSE(single.showCancel);
    EXPECT_EQ(single.okButton, (PixelRect{114, 198, 93, 30}));

    // Adding Cancel moves OK from 114 to 49. OK then ends at 142, which leaves 34 pixels before
    // Cancel at 176.
    const MessageBoxLayout pair = LayoutMessageBox({true, true, {Line(100), kEmpty, kEmpty}});
    EXPECT_TRUE(pair.showCancel);
    EXPECT_EQ(pair.okButton, (PixelRect{49, 198, 93, 30}));
    EXPECT_EQ(pair.cancelButton, (PixelRect{176, 198, 93, 30}));
}

}  // namespace
}  // namespace kelvo::app
