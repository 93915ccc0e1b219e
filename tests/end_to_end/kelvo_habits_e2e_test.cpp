// `kelvo` keeps the habits of a shell command: "-" for standard input and
// output, write errors on standard output noticed, files named in every
// message about them, --json read by Python's json module, --quiet. One
// table, run against one served handheld and one backup of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Each table row becomes one run of the program, whose exit code and output are compared with what
// the row expects. The suite's set-up makes one temporary folder, one handheld and one backup, and
// every row shares them through static members. A row's arguments and its expected texts both pass
// through `Put`, so a path that exists only at run time can stand in either. `Kelvo` builds the
// command line and runs it, and `Hold` picks the checks by which fields the row fills in.
const std::vector<std::string> kEnglish = LocaleEnvironment({"LC_ALL=C"});

// Rows use designated initializers, which must follow the order of these fields; a field left out
// keeps its default. A row that sets neither `err` nor `quietErr` leaves standard error unchecked.
struct Habit {
    std::string name;
    std::vector<std::string> args;  // {backup} {damaged} {base} {nowhere} are put in
    int exitCode = 0;
    // Only the whole string "{backup}" is exchanged; other text goes to the program as it stands,
    // without passing through `Put`.
    std::string input = {};     // {backup}: the backup's bytes on standard input
    // Left empty with no `json` or `outRegex`, this still checks something: standard output must
    // then be empty, as in QuietBackup.
    std::string out = {};       // standard output, exactly; unless json or outRegex
    std::string json = {};      // a Python expression over d, the parsed output, that holds
    std::string outRegex = {};  // standard output matches
    std::string err = {};       // standard error holds
    bool quietErr = false;      // standard error stays empty
    bool toFullDisk = false;    // standard output is /dev/full
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Habit`. A failing row is then shown by its name.
void PrintTo(const Habit& habit, std::ostream* out) { *out << habit.name; }

class KelvoHabits : public ::testing::TestWithParam<Habit> {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempFolder>("kelvo-habits-e2e");
        // The 5 and 3 in the rows' expected counts, export messages and JSON come from these two
        // numbers, so change them together.
        handheld_ = std::make_unique<ServedHandheld>(
            folder_->path(), "hh",
            std::vector<std::string>{"--contacts", "5", "--sim-entries", "3"});
        ASSERT_TRUE(handheld_->made());
        ASSERT_TRUE(handheld_->Serve());
        // The handheld must already be served here, since the backup is read from it through its
        // socket. Rows only read this file; one that wrote to "{backup}" would upset the counts
        // expected by others.
        const ProgramRun backup = Kelvo({"backup", "--device", "--sim", Backup()});
        ASSERT_EQ(backup.exitCode, 0) << backup.err;
        // The CountsOfADamagedStandardInput row pipes in the same four bytes, so a named file and
        // standard input are tested with the same content.
        WriteText(folder_->path() / "damaged.cvs", std::string("\xFF\xFF\xFF\xFF", 4));
    }
    static void TearDownTestSuite() {
        // The network case leaves the provisioning process running for a
        // moment; its folder goes only once it has ended.
        if (handheld_) handheld_->WaitUntilQuiet();
        // The handheld was made inside the folder's path, so it is released before the folder.
        handheld_.reset();
        folder_.reset();
    }
    static std::string Backup() { return (folder_->path() / "hh.cvs").string(); }
    // Turns placeholders into this run's paths: "{base}/piped.vcf" becomes the temporary folder's
    // path followed by "/piped.vcf". Text without a placeholder comes back unchanged.
    static std::string Put(std::string word) {
        const std::vector<std::pair<std::string, std::string>> words{
            {"{backup}", Backup()},
            {"{damaged}", (folder_->path() / "damaged.cvs").string()},
            {"{base}", folder_->path().string()},
            {"{nowhere}", (folder_->path() / "nobody.sock").string()}};
        // Each search starts again from the beginning until the name is gone, so repeats are
        // replaced too. A value must never contain its own placeholder, or the inner loop would
        // not end.
        for (const auto& [name, value] : words)
            for (std::size_t at; (at = word.find(name)) != std::string::npos;)
                word.replace(at, name.size(), value);
        return word;
    }
    static ProgramRun Kelvo(std::vector<std::string> args, const std::string& input = {},
                            bool toFullDisk = false) {
        // The shared handheld's socket comes before the row's own arguments.
        // StatusAsJsonWithoutAHandheld passes a second --socket and relies on the later one
        // winning.
        std::vector<std::string> argv{KELVO_PATH, "--socket", handheld_->socket().string()};
        for (const std::string& arg : args) argv.push_back(Put(arg));
        // The shell takes the program's path as $0 and the rest as "$@", with the quotes keeping
        // each argument whole. Because of exec, the exit code is the program's own. Only standard
        // output is redirected, so the error message can still be captured.
        if (toFullDisk)
            argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"});
        // The expected messages are compared as English text, so the locale is fixed; the profile
        // is kept under the test's folder.
        return RunProgramIn(WithOwnProfile(kEnglish, folder_->path()), argv, input);
    }

    // GoogleTest makes a new fixture object for each row, so what the rows share has to be static.
    static inline std::unique_ptr<TempFolder> folder_;
    static inline std::unique_ptr<ServedHandheld> handheld_;
};

TEST_P(KelvoHabits, Hold) {
    const Habit& habit = GetParam();
    const std::string input = habit.input == "{backup}" ? ReadText(Backup()) : habit.input;
    const ProgramRun run = Kelvo(habit.args, input, habit.toFullDisk);
    // EXPECT rather than ASSERT lets the output checks below run as well, so one failing run shows
    // everything that differs.
    EXPECT_EQ(run.exitCode, habit.exitCode) << run.err;
    if (!habit.err.empty()) {
        // A substring is enough, so a row may give just the telling part, such as "pass --yes".
        EXPECT_THAT(run.err, HasSubstr(Put(habit.err)));
    }
    if (habit.quietErr) {
        EXPECT_EQ(run.err, "");
    }
    if (!habit.json.empty()) {
        // Python reads the program's output as `d` and prints the truth of the row's expression.
        // Output that isn't valid JSON raises an exception before the print, so the comparison
        // with "True" fails and the traceback is shown.
        const ProgramRun parsed = RunProgram(
            {"/usr/bin/python3", "-c",
             "import json, sys\nd = json.load(sys.stdin)\nprint(bool(" + Put(habit.json) + "))"},
            run.out);
        EXPECT_EQ(parsed.out, "True\n") << run.out << parsed.err;
    } else if (!habit.outRegex.empty()) {
        // The pattern has to match the whole output, not a part of it, which is why
        // "BEGIN:VCARD.*" ends in ".*".
        EXPECT_THAT(run.out, MatchesRegex(Put(habit.outRegex)));
    } else {
        // Full-disk rows end here with an empty `out`: their output went to /dev/full, so none is
        // captured.
        EXPECT_EQ(run.out, Put(habit.out));
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation. Rows share one handheld, so a new row must leave it fit for the others; the restore
// rows put back the same backup.
INSTANTIATE_TEST_SUITE_P(
    Table, KelvoHabits,
    ::testing::Values(
        // Standard output is checked as the program ends.
        Habit{.name = "OperatorsOntoAFullDisk",
              .args = {"operators"},
              .exitCode = 1,
              .err = "kelvo operators: cannot write to standard output: No space left on device\n",
              .toFullDisk = true},
        Habit{.name = "HelpOntoAFullDisk",
              .args = {"--help"},
              .exitCode = 1,
              .err = "cannot write to standard output: No space left on device\n",
              .toFullDisk = true},
        Habit{.name = "CountsOntoAFullDisk",
              .args = {"counts", "{backup}"},
              .exitCode = 1,
              .err = "kelvo counts: cannot write to standard output",
              .toFullDisk = true},
        Habit{.name = "ExportOntoAFullDisk",
              .args = {"export", "{backup}", "-"},
              .exitCode = 1,
              .err = "kelvo export: cannot write to standard output: No space left on device\n",
              .toFullDisk = true},
        // "-" is standard input wherever a file is read...
        Habit{.name = "CountsFromStandardInput",
              .args = {"counts", "-"},
              .input = "{backup}",
              .out = "device: 5\nsim: 3\n"},
        Habit{.name = "ExportFromStandardInput",
              .args = {"export", "-", "{base}/piped.vcf"},
              .input = "{backup}",
              .out = "5 contacts and 3 SIM entries written to {base}/piped.vcf.\n"},
        Habit{.name = "RestoreFromStandardInput",
              .args = {"restore", "--yes", "--no-safety-copy", "-"},
              .input = "{backup}",
              .outRegex = "Restore complete\\..*"},
        Habit{.name = "RestoreFromStandardInputNeedsYes",
              .args = {"restore", "-"},
              .exitCode = 2,
              .input = "{backup}",
              .err = "pass --yes"},
        // ... and standard output wherever one is written, called so.
        Habit{.name = "ExportToStandardOutput",
              .args = {"export", "{backup}", "-"},
              .outRegex = "BEGIN:VCARD.*",
              .err = "5 contacts and 3 SIM entries written to standard output.\n"},
        Habit{.name = "ImportToStandardOutput",
              .args = {"import", "-", "-"},
              .input = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nN:;Ada;;;\r\nEND:VCARD\r\n",
              .outRegex = ".+",
              .err = "1 contacts and 0 SIM entries written to standard output.\n"},
        // Every message about a file names it.
        Habit{.name = "CountsOfADamagedFile",
              .args = {"counts", "{damaged}"},
              .exitCode = 1,
              .err = "kelvo counts: {damaged}: Invalid file.\n"},
        Habit{.name = "CountsOfADamagedStandardInput",
              .args = {"counts", "-"},
              .exitCode = 1,
              .input = "\xFF\xFF\xFF\xFF",
              .err = "kelvo counts: standard input: Invalid file.\n"},
        Habit{.name = "RestoreOfADamagedFile",
              .args = {"restore", "--yes", "{damaged}"},
              .exitCode = 1,
              .err = "kelvo restore: {damaged}: Invalid file.\n"},
        Habit{.name = "ExportOfAMissingFile",
              .args = {"export", "{base}/missing.cvs", "{base}/x.vcf"},
              .exitCode = 1,
              .err = "{base}/missing.cvs"},
        // --json: named keys, as documented in each verb's help.
        Habit{.name = "StatusAsJson",
              .args = {"status", "--json"},
              .json = "d == {'connected': True, 'simReady': True}"},
        Habit{.name = "StatusAsJsonWithoutAHandheld",
              .args = {"--socket", "{nowhere}", "status", "--json"},
              .exitCode = 3,
              .json = "d == {'connected': False, 'simReady': False}",
              .err = "Device is not connected"},
        Habit{.name = "CountsAsJson",
              .args = {"counts", "--json", "{backup}"},
              .json = "d == {'file': '{backup}', 'device': 5, 'sim': 3}"},
        Habit{.name = "CountsOfStandardInputAsJson",
              .args = {"counts", "--json", "-"},
              .input = "{backup}",
              .json = "d == {'file': '-', 'device': 5, 'sim': 3}"},
        Habit{.name = "OperatorsAsJson",
              .args = {"operators", "--json"},
              .json = "d[0] == {'country': 0, 'operator': 0, 'countryName': 'Russia', "
                      "'name': 'BeeLine'} and len(d) > 30 and all(set(o) == {'country', "
                      "'operator', 'countryName', 'name'} for o in d)"},
        // --quiet: nothing but failures and the results asked for.
        Habit{
            .name = "QuietBackup", .args = {"-q", "backup", "{base}/quiet.cvs"}, .quietErr = true},
        Habit{.name = "QuietRestore",
              .args = {"--quiet", "restore", "--yes", "{backup}"},
              .quietErr = true},
        Habit{.name = "QuietNetwork", .args = {"network", "0", "0", "--quiet"}, .quietErr = true},
        Habit{.name = "QuietCountsStillCount",
              .args = {"-q", "counts", "{backup}"},
              .out = "device: 5\nsim: 3\n",
              .quietErr = true},
        Habit{.name = "QuietFailureStillSaysWhy",
              .args = {"-q", "counts", "{damaged}"},
              .exitCode = 1,
              .err = "kelvo counts: {damaged}: Invalid file.\n"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace kelvo::e2e
