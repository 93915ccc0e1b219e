/*
 * Runs whole command lines through CommandLine and compares the exit code, both output streams and
 * what the verb saw. Two toy verbs are registered for a session type of their own, and Read
 * declares them on a fresh CommandLine for each call, so no state passes from one case to the
 * next. A verb runs when reading gave no exit code, so an empty `seen` shows that a fault or a
 * help page stopped it. A program without verbs is built separately in the last test.
 */
#include "kelvo/verbs/command_line.h"

#include <gtest/gtest.h>

namespace kelvo::verbs {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// What the toy verbs saw, for the test to look at.
struct ToySession {
    std::string seen;
};

// Filled by the parser and read by the verb when it runs; the initial values are what the verb
// sees for options left out.
struct CopyWords {
    bool force = false;
    std::optional<std::string> mode;
    std::string from;
    std::optional<std::string> to;
};

const Registration<ToySession> kCopy{
    {{"copy", "[--force] [--mode M] FROM [TO]", "copy FROM to TO"}, [](VerbOptions& declared) {
         // The parser holds references into this object, and the returned function shares its
         // ownership. The words thus live as long as the runner does, well after this declaring
         // function has returned.
         auto words = std::make_shared<CopyWords>();
         declared.Flag("-f,--force", words->force, "overwrite");
         declared.Value("--mode", words->mode, "M", "the mode");
         declared.Operand("FROM", words->from, "the source");
         declared.OptionalOperand("TO", words->to, "the target");
         return [words](ToySession& session) {
             // Operands and options are joined in a fixed order with "-" for what was left out:
             // "force x a -" means the flag, mode x, source a and no target.
             session.seen = std::string(words->force ? "force " : "") + words->mode.value_or("-") +
                            " " + words->from + " " + words->to.value_or("-");
             return 0;
         };
     }}};

const Registration<ToySession> kMake{
    {{"make", "DIR [options]", "make DIR"}, [](VerbOptions& declared) {
         auto dir = std::make_shared<std::string>();
         auto rest = std::make_shared<std::vector<std::string>>();
         declared.Operand("DIR", *dir, "the folder");
         declared.PassOnUnknownOptions(*rest);
         return [dir, rest](ToySession& session) {
             session.seen = *dir;
             // The bars show where one passed-on word ends, so a split or joined word would be
             // noticed.
             for (const auto& word : *rest) session.seen += "|" + word;
             // A value other than 0 and the usage exit code, so the test can tell that the verb's
             // own result came through.
             return 7;
         };
     }}};

struct Outcome {
    std::optional<int> exitCode;
    std::string seen;  // what the verb saw when it ran
    std::string out;
    std::string err;
};

Outcome Read(const std::vector<std::string>& words) {
    CommandLine line({"toy", "9.8.7", "VERB ...", "A toy.", ""});
    std::optional<std::string> global;
    line.Global().Value("--global", global, "G", "a global option");
    // Must come before Read, which needs the verbs declared, and must stay alive through it,
    // because the runners own the variables the parser writes to.
    const auto runners = DeclareVerbs<ToySession>(line);
    Outcome outcome;
    // Capture starts before reading and is ended below on the single way out, so the next call can
    // start a new one.
    CaptureStdout();
    CaptureStderr();
    outcome.exitCode = line.Read(words);
    // An exit code means the line was already answered, and then Verb names nothing to run.
    if (!outcome.exitCode) {
        ToySession session;
        outcome.exitCode = runners.at(line.Verb())(session);
        outcome.seen = session.seen + (global ? " global=" + *global : "");
    }
    outcome.out = GetCapturedStdout();
    outcome.err = GetCapturedStderr();
    return outcome;
}

TEST(CommandLineTest, ReadsOptionsInEitherSpellingAndEndsThemAtDoubleDash) {
    struct Case {
        std::vector<std::string> words;
        std::string seen;
    };
    // The cases after "--" cover words that look like an option, repeat a verb's name or are a
    // lone dash. The two with --global put a program option before and after the verb. The last
    // shows undeclared options reaching the verb in order, with the "5" that follows one.
    const std::vector<Case> cases = {
        {{"copy", "a"}, "- a -"},
        {{"copy", "--mode=x", "a", "b"}, "x a b"},
        {{"copy", "--mode", "x", "a", "-f"}, "force x a -"},
        {{"copy", "--mode", "x", "--mode", "y", "a"}, "y a -"},
        {{"copy", "--", "-a", "-"}, "- -a -"},
        {{"copy", "a", "--", "--mode"}, "- a --mode"},
        {{"copy", "--mode", "x", "a", "--", "copy"}, "x a copy"},
        {{"copy", "-"}, "- - -"},
        {{"--global", "g", "copy", "a"}, "- a - global=g"},
        {{"copy", "a", "--global=g"}, "- a - global=g"},
        {{"make", "d", "--size=3", "--demo", "5"}, "d|--size=3|--demo|5"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.words);
        // Checked first, since a refused line would also leave `seen` wrong and this shows the
        // reason.
        EXPECT_EQ(outcome.err, "") << c.words[0];
        EXPECT_EQ(outcome.seen, c.seen) << ::testing::PrintToString(c.words);
    }
    EXPECT_EQ(Read({"make", "d"}).exitCode, 7);  // the verb's own exit code
}

TEST(CommandLineTest, AnswersEveryFaultWithOneLineAndTheUsageAndExitTwo) {
    struct Case {
        std::vector<std::string> words;
        std::string err;
    };
    const std::string copyUsage = "; usage: toy copy [--force] [--mode M] FROM [TO]\n";
    // Faults found before a verb is chosen name the program and its usage; later ones name the
    // verb and the verb's usage. "help fly" counts among the first, although the help verb was
    // chosen. The "-c" after "--" is reported as an operand and without its mark.
    const std::vector<Case> cases = {
        {{}, "toy: a verb is needed; usage: toy VERB ...\n"},
        {{"fly"}, "toy: unknown verb fly; usage: toy VERB ...\n"},
        {{"help", "fly"}, "toy: unknown verb fly; usage: toy VERB ...\n"},
        {{"copy"}, "toy copy: FROM is missing" + copyUsage},
        {{"copy", "--bogus=1", "a"}, "toy copy: unknown option --bogus" + copyUsage},
        {{"copy", "a", "b", "c"}, "toy copy: unexpected operand c" + copyUsage},
        {{"copy", "a", "b", "--", "-c"}, "toy copy: unexpected operand -c" + copyUsage},
        {{"copy", "a", "--mode"}, "toy copy: --mode needs a value (M)" + copyUsage},
        {{"copy", "--force=maybe", "a"}, "toy copy: --force takes no value" + copyUsage},
        {{"--global"}, "toy: --global needs a value (G); usage: toy VERB ...\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.words);
        EXPECT_EQ(outcome.exitCode, kExitUsage) << ::testing::PrintToString(c.words);
        EXPECT_EQ(outcome.err, c.err) << ::testing::PrintToString(c.words);
        // The verb must not have run on a faulty line.
        EXPECT_EQ(outcome.seen, "");
    }
}

TEST(CommandLineTest, HelpAndVersionGoToStandardOutput) {
    const Outcome version = Read({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "toy 9.8.7\n");

    const Outcome program = Read({"--help"});
    EXPECT_EQ(program.exitCode, 0);
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(program.out.rfind("usage: toy VERB ...\n", 0), 0u) << program.out;
    EXPECT_NE(
        program.out.find("\n  toy copy [--force] [--mode M] FROM [TO]\n      copy FROM to TO\n"),
        std::string::npos)
        << program.out;
    EXPECT_NE(program.out.find("--global G"), std::string::npos);
    // The help verb without a topic and the flag must give the same page, byte for byte.
    EXPECT_EQ(Read({"help"}).out, program.out);

    const Outcome verb = Read({"copy", "--help"});
    EXPECT_EQ(verb.exitCode, 0);
    EXPECT_EQ(verb.seen, "");
    EXPECT_EQ(verb.out.rfind("usage: toy copy [--force] [--mode M] FROM [TO]\n", 0), 0u)
        << verb.out;
    EXPECT_NE(verb.out.find("-f, --force"), std::string::npos) << verb.out;
    EXPECT_NE(verb.out.find("--mode M"), std::string::npos) << verb.out;
    // A verb's page must not list the other verbs.
    EXPECT_EQ(verb.out.find("toy make"), std::string::npos) << verb.out;
    EXPECT_EQ(Read({"help", "copy"}).out, verb.out);
    // Help wins even after an operand was read, so the verb does not run with "a".
    EXPECT_EQ(Read({"copy", "a", "-h"}).out, verb.out);
}

// A program without verbs: its operands and options are its own.
TEST(CommandLineTest, AProgramWithoutVerbsTakesItsOwnOperands) {
    const auto read = [](const std::vector<std::string>& words, std::optional<std::string>* file) {
        // The last field turns verbs off; no verb is declared and the operands are bound through
        // Global.
        CommandLine line({"solo", "1.2", "[FILE]", "Alone.", "", false});
        line.Global().OptionalOperand("FILE", *file, "a file to open");
        CaptureStdout();
        CaptureStderr();
        Outcome outcome;
        outcome.exitCode = line.Read(words);
        outcome.out = GetCapturedStdout();
        outcome.err = GetCapturedStderr();
        return outcome;
    };
    // Shared by the calls below, so their order matters: the check for an unset value has to come
    // before the call that sets it.
    std::optional<std::string> file;
    EXPECT_EQ(read({}, &file).exitCode, std::nullopt);
    EXPECT_EQ(file, std::nullopt);
    // Without "--" this word would be taken for options; the value must arrive without the mark.
    EXPECT_EQ(read({"--", "-x.cvs"}, &file).exitCode, std::nullopt);
    EXPECT_EQ(file, "-x.cvs");
    const Outcome help = read({"--help"}, &file);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: solo [FILE]\n   or: solo --help | solo --version\n", 0), 0u)
        << help.out;
    // The two spaces after the term show that the operand has its text beside it.
    EXPECT_NE(help.out.find("  FILE  "), std::string::npos) << help.out;
    EXPECT_EQ(read({"--version"}, &file).out, "solo 1.2\n");
    // With no verbs to choose from, a surplus word is an unexpected operand, not an unknown verb.
    EXPECT_EQ(read({"a", "b"}, &file).err, "solo: unexpected operand b; usage: solo [FILE]\n");
    EXPECT_EQ(read({"--bogus"}, &file).err, "solo: unknown option --bogus; usage: solo [FILE]\n");
}

}  // namespace
}  // namespace kelvo::verbs
