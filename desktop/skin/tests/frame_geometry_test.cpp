/*
 * Checks the arithmetic of a window frame drawn by the program itself: where the caption and its
 * buttons lie, which hit-test code a point gets, what a mouse release does and which rows of
 * pixels make up the rounded window shape. The geometry is derived once from the close button's
 * corner, and the hit, release and highlight tests all read that one structure. Both buttons
 * answer HTBORDER, so the code alone cannot tell them apart and the point is needed as well. The
 * rounded shape is compared pixel by pixel with a separate ellipse formula.
 */
#include <gtest/gtest.h>
#include <kelvo/skin/FrameGeometry.h>

#include <cmath>

using namespace kelvo::skin;

namespace {

// The minimise flag has to be set before the position, because the button rectangles are worked
// out inside SetCaptionButtonPos. A flag set later leaves the minimise rectangle empty.
FrameGeometry MakeFrame(int width, int height, int x, int y, bool minimise) {
    FrameGeometry g;
    g.width = width;
    g.height = height;
    g.minimise = minimise;
    g.SetCaptionButtonPos(x, y);
    return g;
}

struct GeometryCase {
    const char* window;
    int width, height, x, y;
    bool minimise;
    // Rectangles are left, top, right, bottom, with right and bottom just outside: 612 to 633 is
    // 21 pixels wide, and 632 is the last one in the button.
    SkinRect close, minimiseRect, caption;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.window; }

class CaptionButtonPos : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CaptionButtonPos, DerivesRectanglesFromCloseCorner) {
    const GeometryCase& c = GetParam();
    const FrameGeometry g = MakeFrame(c.width, c.height, c.x, c.y, c.minimise);
    EXPECT_EQ(g.close, c.close);
    EXPECT_EQ(g.minimiseRect, c.minimiseRect);
    EXPECT_EQ(g.caption, c.caption);
    EXPECT_EQ(g.close.Width(), 21);
    EXPECT_EQ(g.close.Height(), 21);
}

// For the main window the minimise button starts 23 pixels left of close, 612 - 23 = 589, and ends
// at 610, leaving a gap of 2. The caption stops 10 pixels before the leftmost button: 589 - 10 =
// 579, or 292 - 10 = 282 without minimise. In the progress window close starts at 320, the
// window's own width, so it lies wholly outside.
INSTANTIATE_TEST_SUITE_P(
    Windows, CaptionButtonPos,
    ::testing::Values(
        GeometryCase{
            "main", 640, 480, 612, 3, true, {612, 3, 633, 24}, {589, 3, 610, 24}, {12, 2, 579, 24}},
        GeometryCase{
            "messagebox", 320, 240, 292, 3, false, {292, 3, 313, 24}, {}, {12, 2, 282, 24}},
        GeometryCase{"progress", 320, 240, 320, 3, false, {320, 3, 341, 24}, {}, {12, 2, 310, 24}}),
    [](const ::testing::TestParamInfo<GeometryCase>& param) {
        return std::string(param.param.window);
    });

TEST(CaptionButtonPos, MinimiseFlagSetAfterwardsGivesNoMinimiseButton) {
    FrameGeometry g = MakeFrame(640, 480, 612, 3, false);
    g.minimise = true;
    EXPECT_EQ(g.minimiseRect, SkinRect{});
    EXPECT_EQ(FrameHitTest(g, 600, 10, false), HTCAPTION);
    // The caption still ends 10 pixels before close, 612 - 10 = 602, as if there were no minimise
    // button.
    EXPECT_EQ(g.caption.right, 602);
}

struct HitCase {
    int x, y;
    bool maximised;
    int expected;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << "x=" << c.x << " y=" << c.y << (c.maximised ? " maximised" : "");
}

class MainWindowHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(MainWindowHitTest, AnswersCode) {
    const HitCase& c = GetParam();
    const FrameGeometry g = MakeFrame(640, 480, 612, 3, true);
    EXPECT_EQ(FrameHitTest(g, c.x, c.y, c.maximised), c.expected) << c.x << "," << c.y;
}

// The points sit on both sides of each edge. In a normal window rows 0 to 26 count as caption
// apart from the buttons, and row 27 is the first client row. Points at -1, 640 or 480 lie outside
// the 640 by 480 window.
INSTANTIATE_TEST_SUITE_P(
    Points, MainWindowHitTest,
    ::testing::Values(HitCase{612, 3, false, HTBORDER},    // close, top-left pixel
                      HitCase{632, 23, false, HTBORDER},   // close, bottom-right pixel
                      HitCase{633, 10, false, HTCAPTION},  // just right of close
                      HitCase{620, 24, false, HTCAPTION},  // just below close
                      HitCase{589, 10, false, HTBORDER},   // minimise left edge
                      HitCase{609, 10, false, HTBORDER},   // minimise right pixel
                      HitCase{610, 10, false, HTCAPTION},  // gap between the buttons
                      HitCase{611, 10, false, HTCAPTION}, HitCase{0, 0, false, HTCAPTION},
                      HitCase{300, 25, false, HTCAPTION},
                      HitCase{300, 26, false, HTCAPTION},  // the extra drag row
                      HitCase{620, 26, false, HTCAPTION},  // under close, still the drag row
                      HitCase{300, 27, false, HTCLIENT}, HitCase{300, 479, false, HTCLIENT},
                      HitCase{300, 26, true, HTCLIENT},  // maximised: no extra row
                      HitCase{300, 10, true, HTCAPTION}, HitCase{-1, 10, false, HTNOWHERE},
                      HitCase{640, 10, false, HTNOWHERE}, HitCase{10, -1, false, HTNOWHERE},
                      HitCase{10, 480, false, HTNOWHERE}));

TEST(FrameHitTest, MinimiseRectangleCountsOnlyWhileFlagSet) {
    FrameGeometry g = MakeFrame(640, 480, 612, 3, true);
    // The rectangle stays filled from the earlier call, so this shows that hit test, release and
    // highlight each look at the flag too.
    g.minimise = false;
    EXPECT_EQ(FrameHitTest(g, 600, 10, false), HTCAPTION);
    EXPECT_EQ(ReleaseAction(g, HTBORDER, 600, 10), FrameAction::None);
    EXPECT_FALSE(CaptionButtonsFor(g, 600, 10).minimiseHot);
}

TEST(FrameHitTest, CloseButtonOutsideWindowIsNeitherDrawnNorHit) {
    const FrameGeometry g = MakeFrame(320, 240, 320, 3, false);
    // These are the last 20 columns of the window, right up to where the close rectangle begins at
    // 320. They all drag the window.
    for (int x = 300; x < 320; ++x) EXPECT_EQ(FrameHitTest(g, x, 10, false), HTCAPTION) << x;
}

TEST(ReleaseAction, OnlyButtonCodeOverAButtonActs) {
    const FrameGeometry g = MakeFrame(640, 480, 612, 3, true);
    EXPECT_EQ(ReleaseAction(g, HTBORDER, 620, 10), FrameAction::Close);
    EXPECT_EQ(ReleaseAction(g, HTBORDER, 600, 10), FrameAction::Minimise);
    // A point over close does nothing when the code is not the button code, and a button code away
    // from both buttons does nothing either. Both have to agree before the window closes or
    // minimises.
    EXPECT_EQ(ReleaseAction(g, HTCAPTION, 620, 10), FrameAction::None);
    EXPECT_EQ(ReleaseAction(g, HTCLIENT, 620, 10), FrameAction::None);
    EXPECT_EQ(ReleaseAction(g, HTBORDER, 300, 10), FrameAction::None);
}

TEST(CaptionButtonsFor, LightsTheButtonUnderTheCursor) {
    const FrameGeometry g = MakeFrame(640, 480, 612, 3, true);
    // The first flag lights close and the second minimise. Column 611 is in the gap between them,
    // so neither lights.
    EXPECT_EQ(CaptionButtonsFor(g, 620, 10), (CaptionButtonLook{true, false}));
    EXPECT_EQ(CaptionButtonsFor(g, 600, 10), (CaptionButtonLook{false, true}));
    EXPECT_EQ(CaptionButtonsFor(g, 611, 10), (CaptionButtonLook{false, false}));
    EXPECT_EQ(CaptionButtonsFor(g, 620, 40), (CaptionButtonLook{false, false}));
}

TEST(CaptionHitTracker, RedrawsOnlyWhenCodeChanges) {
    CaptionHitTracker tracker;
    // The tracker starts out at HTNOWHERE, which is why the first step asks for no redraw. Steps
    // run on one tracker, so each result depends on the step before it.
    const struct {
        int hit;
        bool redraw;
    } steps[] = {{HTNOWHERE, false}, {HTCAPTION, true}, {HTCAPTION, false},
                 {HTBORDER, true},   {HTBORDER, false},  // close straight onto minimise: same code
                 {HTCAPTION, true},  {HTBORDER, true}};
    for (const auto& step : steps) {
        EXPECT_EQ(tracker.Update(step.hit), step.redraw) << step.hit;
        EXPECT_EQ(tracker.LastHit(), step.hit);
    }
}

// Oracle: a pixel belongs to the shape when its centre lies inside the
// corner ellipse (or outside the corner squares).
bool InsideShape(int x, int y, int w, int h, double a, double b) {
    // Half a pixel is added because the test is made at the pixel's centre, not at its corner.
    const double cx = x + 0.5;
    const double cy = y + 0.5;
    // This is the nearest point of the inner area bounded by the corner centres. Away from the
    // corners at least one difference is 0 and the other stays within the radius, so the pixel
    // counts as inside.
    const double ex = cx < a ? a : (cx > w - a ? w - a : cx);
    const double ey = cy < b ? b : (cy > h - b ? h - b : cy);
    const double dx = (cx - ex) / a;
    const double dy = (cy - ey) / b;
    return dx * dx + dy * dy <= 1.0;
}

TEST(RoundedRectRows, MatchesCornerEllipseForEveryPixel) {
    const int sizes[][2] = {{320, 240}, {640, 480}, {30, 20}};
    for (const auto& size : sizes) {
        const int w = size[0];
        const int h = size[1];
        // The call takes the full width and height of the corner ellipse, 12 and 10, while the
        // formula takes the radii 6 and 5. In row 0 the vertical part is (0.5 - 5) / 5 = -0.9,
        // squared 0.81. Pixel 3 adds (3.5 - 6) / 6 squared, about 0.17, and is inside; pixel 2
        // adds about 0.34 and is not, so the row starts at 3.
        const auto rows = RoundedRectRows(w, h, 12, 10);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            const RowSpan& row = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < w; ++x) {
                const bool inRow = x >= row.left && x < row.right;
                ASSERT_EQ(inRow, InsideShape(x, y, w, h, 6.0, 5.0))
                    << w << "x" << h << " at " << x << "," << y;
            }
        }
        EXPECT_GT(rows.front().left, 0);
        // Halfway down there is no corner, so the row covers the full width, with its right end
        // exclusive.
        EXPECT_EQ(rows[static_cast<std::size_t>(h / 2)], (RowSpan{0, w}));
    }
}

TEST(RoundedRectRows, EmptyForEmptyWindow) {
    // Either side being 0 gives no rows at all, rather than rows of zero width.
    EXPECT_TRUE(RoundedRectRows(0, 240, 12, 10).empty());
    EXPECT_TRUE(RoundedRectRows(320, 0, 12, 10).empty());
}

}  // namespace
