/*
 * Pins down how setup steps share one list of words: Flag and Value claim what they find, and
 * FirstUnclaimed then gives the earliest word that nobody claimed, so a mistyped option can be
 * reported. ParseNumber is tested beside it as an all-or-nothing conversion, where trailing text,
 * spaces or fractions give no value.
 */
#include <gtest/gtest.h>

#include "verb_registry.h"

namespace handheld::cli {
namespace {

TEST(NewOptionsTest, StepsClaimFlagsAndValuesAndTheRestIsReported) {
    NewOptions options({"--demo", "--contacts", "12", "--sim-places=250", "--no-sim", "--mystery"});
    EXPECT_TRUE(options.Flag("--demo"));
    EXPECT_FALSE(options.Flag("--absent"));
    EXPECT_EQ(options.Value("--contacts"), "12");
    EXPECT_EQ(options.Value("--sim-places"), "250");
    EXPECT_EQ(options.FirstUnclaimed(), "--no-sim");
    EXPECT_TRUE(options.Flag("--no-sim"));
    EXPECT_EQ(options.FirstUnclaimed(), "--mystery");
}

TEST(NewOptionsTest, AValueIsNeverTakenTwiceAndAMissingOneIsNoticed) {
    NewOptions options({"--contacts", "--sim-entries"});
    bool missing = false;
    // "--contacts" takes the next word as its value, so that word is claimed too.
    EXPECT_EQ(options.Value("--contacts", &missing), "--sim-entries");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(options.Value("--sim-entries", &missing));
    EXPECT_FALSE(options.FirstUnclaimed());

    NewOptions last({"--contacts"});
    EXPECT_FALSE(last.Value("--contacts", &missing));
    EXPECT_TRUE(missing);
    EXPECT_FALSE(last.FirstUnclaimed());
}

TEST(ParseNumberTest, WholeNumbersOnly) {
    EXPECT_EQ(ParseNumber("120"), 120);
    EXPECT_EQ(ParseNumber("-3"), -3);
    // The last entry is all digits but exceeds a 64-bit integer, so overflow must give no value
    // rather than a clamped number.
    for (const char* bad : {"", "12x", "x", " 1", "1.5", "99999999999999999999"}) {
        EXPECT_FALSE(ParseNumber(bad)) << bad;
    }
}

}  // namespace
}  // namespace handheld::cli
