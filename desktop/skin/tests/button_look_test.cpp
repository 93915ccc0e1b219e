/*
 * Checks the pure rules behind a skinned button's look: which picture number and text colour fit a
 * style and state, where the caption goes and how tall its font is. A table pairs a style, a set
 * of picture numbers and a state with the expected answers, and one parameterised test puts both
 * choosing functions through each row. Style 4 stands for action buttons and style 5 for page
 * buttons, and the two react differently to the same state. The functions take plain values, so no
 * window or bitmap is needed.
 */
#include <gtest/gtest.h>
#include <kelvo/skin/ButtonLook.h>

using namespace kelvo::skin;

namespace {

// The order is normal, latched, hover, pressed, disabled. A 0 means there is no such picture.
constexpr ButtonImageIds kAction{195, 0, 198, 197, 196};
// Pressed 193 and disabled 192 are filled in, yet style 5 uses neither for a button that is merely
// pressed or disabled: those rows expect 191.
constexpr ButtonImageIds kBackupPage{191, 193, 194, 193, 192};
// With hover set to 0 the picture falls back to 191, while the caption still takes the lit colour.
constexpr ButtonImageIds kNoHoverPage{191, 193, 0, 193, 192};

struct LookCase {
    const char* name;
    int style;
    ButtonImageIds ids;
    ButtonState state;  // disabled, pressed, hover, latched
    int image;
    QRgb colour;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class ButtonLookTable : public ::testing::TestWithParam<LookCase> {};

TEST_P(ButtonLookTable, PictureAndTextColour) {
    const LookCase& c = GetParam();
    EXPECT_EQ(ChooseButtonImage(c.style, c.ids, c.state), c.image);
    EXPECT_EQ(ButtonTextColour(c.style, c.state), c.colour);
}

// The rows fix an order of precedence. For style 4 disabled beats pressed, pressed beats hover,
// and latched has no effect; for style 5 latched beats pressed and hover.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonLookTable,
    ::testing::Values(
        LookCase{"action_normal", 4, kAction, {}, 195, kButtonTextNormal},
        LookCase{"action_hover", 4, kAction, {false, false, true, false}, 198, kButtonTextLit},
        LookCase{"action_pressed", 4, kAction, {false, true, false, false}, 197, kButtonTextLit},
        LookCase{
            "action_pressed_hover", 4, kAction, {false, true, true, false}, 197, kButtonTextLit},
        LookCase{
            "action_disabled", 4, kAction, {true, false, false, false}, 196, kButtonTextNormal},
        LookCase{"action_disabled_hover",
                 4,
                 kAction,
                 {true, false, true, false},
                 196,
                 kButtonTextNormal},
        LookCase{"action_disabled_pressed",
                 4,
                 kAction,
                 {true, true, false, false},
                 196,
                 kButtonTextNormal},
        LookCase{"action_latched_ignored",
                 4,
                 kAction,
                 {false, false, false, true},
                 195,
                 kButtonTextNormal},
        LookCase{"page_normal", 5, kBackupPage, {}, 191, kButtonTextNormal},
        LookCase{"page_hover", 5, kBackupPage, {false, false, true, false}, 194, kButtonTextLit},
        LookCase{"page_pressed_keeps_normal",
                 5,
                 kBackupPage,
                 {false, true, false, false},
                 191,
                 kButtonTextNormal},
        LookCase{"page_disabled_keeps_normal",
                 5,
                 kBackupPage,
                 {true, false, false, false},
                 191,
                 kButtonTextNormal},
        LookCase{"page_latched", 5, kBackupPage, {false, false, false, true}, 193, kButtonTextLit},
        LookCase{"page_latched_hover_pressed",
                 5,
                 kBackupPage,
                 {false, true, true, true},
                 193,
                 kButtonTextLit},
        LookCase{"page_no_hover_picture",
                 5,
                 kNoHoverPage,
                 {false, false, true, false},
                 191,
                 kButtonTextLit}),
    [](const ::testing::TestParamInfo<LookCase>& param) { return std::string(param.param.name); });

TEST(ButtonTextRect, ActionCaptionUsesWholeButtonShiftedWhilePressed) {
    const QRect item(0, 0, 93, 30);
    EXPECT_EQ(ButtonTextRect(4, item, {}), item);
    EXPECT_EQ(ButtonTextRect(4, item, {false, false, true, false}), item);
    // The rectangle moves one pixel right and down and keeps its size, so it passes the button's
    // own right and bottom edges by one.
    EXPECT_EQ(ButtonTextRect(4, item, {false, true, false, false}), QRect(1, 1, 93, 30));
}

TEST(ButtonTextRect, PageCaptionRunsAlongTheBottom) {
    const QRect item(0, 0, 217, 110);
    // The band starts 25 pixels above the bottom edge, 110 - 25 = 85, and is 20 high, which leaves
    // 5 pixels below it.
    EXPECT_EQ(ButtonTextRect(5, item, {}), QRect(0, 85, 217, 20));
    EXPECT_EQ(ButtonTextRect(5, item, {false, true, false, true}), QRect(1, 86, 217, 20));
}

TEST(ButtonFontHeight, ByStyle) {
    EXPECT_EQ(ButtonFontHeight(4), 16);
    EXPECT_EQ(ButtonFontHeight(5), 18);
}

}  // namespace
