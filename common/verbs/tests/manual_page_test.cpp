// The manual page a program writes from its command line: roff that groff
// takes as it is (hyphens, backslashes and leading dots escaped), with every
// verb, operand, option and exit code of the help, and nothing else asked.
#include "kelvo/verbs/manual_page.h"

#include <gtest/gtest.h>

#include "kelvo/verbs/command_line.h"

namespace kelvo::verbs {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Each case has one rule at work; the quoted one shows that the guard is applied again after a
// newline inside the text.
TEST(ManualPageTest, RunningTextIsEscapedForRoff) {
    struct Case {
        std::string text;
        std::string roff;
    };
    for (const Case& c :
         {Case{"--sim", "\\-\\-sim"}, Case{"C:\\Windows", "C:\\eWindows"},
          Case{".cvs is added", "\\&.cvs is added"},
          Case{"'quoted'\n.next", "\\&'quoted'\n\\&.next"}, Case{"plain words", "plain words"}})
        EXPECT_EQ(RoffText(c.text), c.roff) << c.text;
}

// An empty session type of the test's own, so that kCopy is registered for it and not for a
// session type of a real program.
struct ToySession {};

// Constructed at namespace scope, so the verb is registered before any test runs.
const Registration<ToySession> kCopy{
    {{"copy", "[--force] FROM", "copy FROM", "Copies it.\n\nTwice, if asked."},
     [](VerbOptions& declared) {
         // On the heap because the declaring function returns before a command line is read; the
         // returned action shares both values and keeps them alive.
         auto force = std::make_shared<bool>(false);
         auto from = std::make_shared<std::string>();
         declared.Flag("-f,--force", *force, "overwrite");
         declared.Operand("FROM", *from, "the source");
         return [force, from](ToySession&) { return 0; };
     }}};

// Gets the page by either route: straight from Manual(), or as printed on standard output when
// "--manual" is read.
std::string Manual(bool asked) {
    ProgramText program{"toy", "9.8.7", "[--global G] VERB ...", "A toy. It plays.", "Be kind."};
    // Filled in before the move below, after which program no longer holds the texts.
    program.exitStatus = {{"0", "success"}, {"3", "no toy"}};
    CommandLine line(std::move(program));
    std::optional<std::string> global;
    line.Global().Value("--global", global, "G", "a global option");
    DeclareVerbs<ToySession>(line);
    if (!asked) return line.Manual();
    CaptureStdout();
    const std::optional<int> code = line.Read({"--manual"});
    const std::string out = GetCapturedStdout();
    // Any result but 0, or none, gives an empty string, which cannot equal the real page in the
    // comparison.
    return code == 0 ? out : std::string();
}

// The toy's texts are short enough to trace: the summary "A toy. It plays." has to appear under
// NAME as "a toy", but whole under DESCRIPTION. The help verb is expected although this test does
// not register it.
TEST(ManualPageTest, HoldsEverythingTheHelpSays) {
    const std::string page = Manual(false);
    EXPECT_EQ(Manual(true), page);
    // EXPECT rather than ASSERT, so one run names each missing part and not just the first.
    for (const std::string part :
         {".TH TOY 1 \"\" \"toy 9.8.7\" \"User Commands\"\n", ".SH NAME\ntoy \\- a toy\n",
          ".SH SYNOPSIS\n\\fBtoy\\fR \\fB[\\-\\-global\\fR \\fIG]\\fR \\fIVERB\\fR \\fB...\\fR\n",
          "\\fBtoy\\fR \\fBcopy\\fR \\fB[\\-\\-force]\\fR \\fIFROM\\fR\n",
          ".SH DESCRIPTION\n.PP\nA toy. It plays.\n.PP\nBe kind.\n",
          ".TP\n\\fB\\-\\-global\\fR \\fIG\\fR\na global option\n",
          ".SS \\fBtoy\\fR \\fBcopy\\fR \\fB[\\-\\-force]\\fR \\fIFROM\\fR\n.PP\ncopy FROM\n.PP\n"
          "Copies it.\n.PP\nTwice, if asked.\n.RS\n",
          ".TP\n\\fIFROM\\fR\nthe source\n", ".TP\n\\fB\\-f,\\fR \\fB\\-\\-force\\fR\noverwrite\n",
          ".SS \\fBtoy\\fR \\fBhelp\\fR",
          ".SH EXIT STATUS\n.TP\n\\fB0\\fR\nsuccess\n.TP\n\\fB3\\fR\nno toy\n"})
        EXPECT_NE(page.find(part), std::string::npos) << part << "\nin\n" << page;
}

// The help gives the codes in one sentence joined by commas, where the manual page gives each its
// own entry.
TEST(ManualPageTest, TheHelpEndsWithTheExitCodes) {
    ProgramText program{"toy", "1", "VERB ...", "A toy.", "Be kind."};
    program.exitStatus = {{"0", "success"}, {"3", "no toy"}};
    CommandLine line(std::move(program));
    EXPECT_NE(line.Help("").find("Be kind.\n\nExit codes: 0 success, 3 no toy.\n"),
              std::string::npos)
        << line.Help("");
}

}  // namespace
}  // namespace kelvo::verbs
