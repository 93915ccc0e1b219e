/*
 * Checks the line breaking on its own and then a whole page. The page mixes short terms, one too
 * long for the text column and a section with texts below the terms, so the different layouts meet
 * in one output. Widths and positions are measured on the finished text.
 */
#include "kelvo/verbs/help_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelvo::verbs {
namespace {

std::size_t WidestLine(const std::string& text) {
    std::istringstream lines(text);
    std::size_t widest = 0;
    for (std::string line; std::getline(lines, line);) widest = std::max(widest, line.size());
    return widest;
}

TEST(WrapTextTest, BreaksAtSpacesKeepsNewlinesAndLetsALongWordStandAlone) {
    struct Case {
        std::string text;
        std::size_t width;
        std::vector<std::string> lines;
    };
    // "one two" is exactly 7 characters, so the first case tests that a full line is still
    // allowed. The long path passes the width of 10 but is not cut, and empty text gives one empty
    // line, not none.
    const std::vector<Case> cases = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 80, {"one two three"}},
        {"first\n\nsecond", 80, {"first", "", "second"}},
        {"a $XDG_RUNTIME_DIR/kelvo/handheld.sock b",
         10,
         {"a", "$XDG_RUNTIME_DIR/kelvo/handheld.sock", "b"}},
        {"", 10, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.lines) << c.text;
}

TEST(FormatHelpTest, TermsShareOneColumnAndNothingPassesTheWidth) {
    HelpPage page;
    // The first four words take 36 characters; with the 60 x's they would make 97, more than the
    // 69 left beside "usage: ", so the x's move to a second line.
    page.usage = {"prog verb [--long-option VALUE] FILE " + std::string(60, 'x')};
    page.summary = "what the verb does";
    // The long option drives the column to its limit of 24, which leaves 56 for texts. The first
    // line of FILE's text fills those exactly, up to "text", and so ends at 80.
    page.sections = {
        {"operands",
         {{"FILE",
           "the file to read, described at such length that the text "
           "needs a second line to be shown whole"}}},
        {"options", {{"-y, --yes", "do it"}, {"--a-very-long-option-name VALUE", "long"}}},
        {"verbs", {{"prog verb FILE", "below its term"}}, true},
    };
    const std::string help = FormatHelp(page);
    EXPECT_LE(WidestLine(help), 80u) << help;
    EXPECT_EQ(help.rfind("usage: prog verb [--long-option VALUE] FILE", 0), 0u) << help;
    // FILE and --yes put their texts in the same column.
    const std::size_t fileText =
        help.find("the file to read") - help.rfind('\n', help.find("the file to read"));
    // Counted from the newline before it, which makes the position independent of the lines above.
    const std::size_t yesText = help.find("do it") - help.rfind('\n', help.find("do it"));
    EXPECT_EQ(fileText, yesText) << help;
    // A term wider than the column has its text on the next line.
    EXPECT_NE(help.find("--a-very-long-option-name VALUE\n"), std::string::npos) << help;
    // Two spaces before the term and six before the text, whatever column the other sections use.
    EXPECT_NE(help.find("  prog verb FILE\n      below its term\n"), std::string::npos) << help;
}

}  // namespace
}  // namespace kelvo::verbs
