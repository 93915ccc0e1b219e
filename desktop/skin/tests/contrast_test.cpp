#include <gtest/gtest.h>
#include <kelvo/skin/Contrast.h>
#include <kelvo/skin/FocusMark.h>

#include <algorithm>

namespace {

struct ContrastCase {
    const char* name;
    QRgb a;
    QRgb b;
    double ratio;
};

class ContrastTable : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(ContrastTable, MatchesTheGuidelinesFormulaEitherWayRound) {
    const ContrastCase& c = GetParam();
    EXPECT_NEAR(kelvo::skin::ContrastRatio(c.a, c.b), c.ratio, 0.01);
    EXPECT_NEAR(kelvo::skin::ContrastRatio(c.b, c.a), c.ratio, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    KnownPairs, ContrastTable,
    ::testing::Values(ContrastCase{"BlackOnWhite", 0xff000000u, 0xffffffffu, 21.0},
                      ContrastCase{"SameColour", 0xff808080u, 0xff808080u, 1.0},
                      // The usual mid-grey that just passes 4.5:1 on white.
                      ContrastCase{"Grey767676OnWhite", 0xff767676u, 0xffffffffu, 4.54},
                      ContrastCase{"PureRedOnWhite", 0xffff0000u, 0xffffffffu, 4.0},
                      // Alpha plays no part.
                      ContrastCase{"AlphaIgnored", 0x00000000u, 0x80ffffffu, 21.0}),
    [](const auto& p) { return std::string(p.param.name); });

// The mark's two dot colours each stand out on what they may lie on: the
// page from white to its darkest grey, and the darkest capsule.
TEST(FocusMarkColours, OneDotColourReachesThreeToOneOnEverySkinColour) {
    for (const QRgb ground : {0xffffffffu, 0xffc6c8ccu, 0xff707278u, 0xff16161au, 0xff08080au}) {
        const double best =
            std::max(kelvo::skin::ContrastRatio(kelvo::skin::kFocusDotDark, ground),
                     kelvo::skin::ContrastRatio(kelvo::skin::kFocusDotLight, ground));
        EXPECT_GE(best, kelvo::skin::kFocusMarkMinContrast) << std::hex << ground;
    }
}

}  // namespace
