/*
 * Checks how text is shortened with dots to fit a pixel width. The caller supplies the measuring
 * function, so no font is needed and each expected cut is plain arithmetic. A table pins exact
 * results for chosen widths, and a sweep over many widths checks general properties instead.
 */
#include <gtest/gtest.h>
#include <kelvo/skin/TextFit.h>

#include "QuotedText.h"

using namespace kelvo::skin;
using kelvo::skin::testing::Quoted;

namespace {

// Every UTF-16 unit is 10 pixels wide.
int TenPerUnit(const QString& s) { return static_cast<int>(s.size()) * 10; }

struct FitCase {
    const char* text;
    int width;
    const char* expected;
};

// gtest finds this by argument lookup and names a failing case with it, instead of dumping the
// struct's bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << Quoted(c.text) << " in " << c.width; }

class FitWithEllipsisTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWithEllipsisTable, Cuts) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitWithEllipsis(QString::fromUtf8(c.text), c.width, TenPerUnit),
              QString::fromUtf8(c.expected));
}

// The dots are cut too when three do not fit: 25 pixels hold two. In the last case the emoji is
// two units, so "ab", half of it and the dots would fill 60 exactly. Its literal is split because
// "\x80cdef" would read as one hex escape.
INSTANTIATE_TEST_SUITE_P(Texts, FitWithEllipsisTable,
                         ::testing::Values(FitCase{"Hello", 50, "Hello"},  // exactly fits
                                           FitCase{"Hello", 49, "H..."},   // "He..." would be 50
                                           FitCase{"Hello world", 80, "Hello..."},
                                           FitCase{"Hello", 30, "..."},  // no character fits
                                           FitCase{"Hello", 25, ".."}, FitCase{"Hello", 5, ""},
                                           FitCase{"", 0, ""},
                                           FitCase{"ab\xF0\x9F\x98\x80"
                                                   "cdef",
                                                   60, "ab..."}));  // pair kept whole

TEST(FitWithEllipsis, ResultNeverWiderThanRoom) {
    // Proportional widths: 'W' wide, 'i' narrow.
    const TextWidth width = [](const QString& s) {
        int w = 0;
        for (QChar ch : s) w += ch == QLatin1Char('W') ? 17 : ch == QLatin1Char('.') ? 4 : 5;
        return w;
    };
    const QString text = QStringLiteral("WiWiWWiiWWWiWiW");
    // The text is 9 * 17 + 6 * 5 = 183 wide, so rooms 183 to 185 take it whole.
    for (int room = 0; room < width(text) + 3; ++room) {
        const QString fitted = FitWithEllipsis(text, room, width);
        EXPECT_LE(width(fitted), room) << room;
        if (fitted != text && fitted.size() > 3) {
            EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
            EXPECT_TRUE(text.startsWith(fitted.chopped(3)));
            // One more character would not have fitted.
            const QString longer = text.left(fitted.size() - 2) + QStringLiteral("...");
            // The fitted text is the kept part plus three dots, so its size minus 2 is one unit
            // more than was kept.
            EXPECT_GT(width(longer), room) << room;
        }
    }
}

}  // namespace
