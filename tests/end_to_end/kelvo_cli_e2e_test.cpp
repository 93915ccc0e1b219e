// `kelvo` as scripts use it, against a served handheld: exit codes, one
// line per failure, the checks before a restore, and Ctrl+C.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::vector<std::string> kEnglish = LocaleEnvironment({"LC_ALL=C"});
const std::vector<std::string> kGerman = LocaleEnvironment({"LANG=de_DE.UTF-8"});

class KelvoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        handheld_ = std::make_unique<ServedHandheld>(
            base_, "hh",
            std::vector<std::string>{"--contacts", "5", "--sim-entries", "3", "--sim-places",
                                     "10"});
        ASSERT_TRUE(handheld_->made());
    }
    void TearDown() override { handheld_.reset(); }
    // kelvo against the test's handheld, with a data folder and a profile
    // of the test's own.
    ProgramRun Kelvo(std::vector<std::string> args,
                     std::vector<std::string> environment = kEnglish) {
        args.insert(args.begin(), {"--socket", handheld_->socket().string()});
        return KelvoAlone(args, WithOwnProfile(std::move(environment), base_));
    }
    std::filesystem::path DataFolder() const { return base_ / "data" / "Kelvo Assistant"; }
    // Everything in the data folder, hidden files too.
    std::vector<std::filesystem::path> DataFiles() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder(), error))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string Holdings() const { return handheld_->Holdings(); }
    // The line a restore prints first, and the safety copy it names.
    static std::string SafetyCopyLine(const std::string& out) {
        return out.substr(0, out.find('\n') + 1);
    }
    static std::filesystem::path SafetyCopyOf(const std::string& out) {
        constexpr std::string_view kBefore = "Saved the handheld's contacts first to ";
        constexpr std::string_view kAfter = "; restore that file to undo the restore.";
        const std::string line = SafetyCopyLine(out);
        const std::size_t end = line.find(kAfter);
        if (!line.starts_with(kBefore) || end == std::string::npos) return {};
        return line.substr(kBefore.size(), end - kBefore.size());
    }
    // A backup of the handheld as it is, then one contact and one SIM entry
    // more on it.
    std::filesystem::path BackupThenChange() {
        const auto file = base_ / "out.cvs";
        EXPECT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
        EXPECT_EQ(handheld_->Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
        EXPECT_EQ(handheld_->Handheld({"sim", "add", "Zed", "+4912345"}).exitCode, 0);
        return file;
    }
    // kelvo with the arguments alone.
    static ProgramRun KelvoAlone(const std::vector<std::string>& args,
                                 const std::vector<std::string>& environment = kEnglish) {
        std::vector<std::string> argv{KELVO_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgramIn(environment, argv);
    }
    static std::size_t Lines(const std::string& text) {
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    const TempFolder folder_{"kelvo-cli-e2e"};
    const std::filesystem::path base_ = folder_.path();
    std::unique_ptr<ServedHandheld> handheld_;
};

TEST_F(KelvoCommand, WithoutAHandheldEveryVerbExitsThree) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"status"},
          {"backup", (base_ / "x.cvs").string()},
          {"network", "0", "0"},
          {"restore", "--yes", (base_ / "x.cvs").string()}}) {
        const ProgramRun run = Kelvo(args);
        EXPECT_EQ(run.exitCode, 3) << args[0];
        EXPECT_THAT(run.err, HasSubstr("Device is not connected, please try again.")) << args[0];
        EXPECT_EQ(Lines(run.err), 1u) << args[0] << run.err;
    }
}

TEST_F(KelvoCommand, BadUsageExitsTwoWithOneLine) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"fly"},
                                                 {"backup"},
                                                 {"backup", "--bogus", "x"},
                                                 {"network", "0"},
                                                 {"network", "0", "x"},
                                                 {"network", "99", "0"},
                                                 {"network", "1", "9"},
                                                 {"counts"},
                                                 {"--socket"}}) {
        const ProgramRun run = Kelvo(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
    }
    const ProgramRun help = KelvoAlone({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("kelvo backup [--device] [--sim] FILE"));
}

// The address-book verbs run in kelvo's helper, which says what kelvo would
// (nothing listens on the discard port); a kelvo without its helper says so.
TEST_F(KelvoCommand, TheAddressBookVerbsRunInTheHelper) {
    const ProgramRun books = Kelvo({"books", "http://127.0.0.1:9/"});
    EXPECT_EQ(books.exitCode, 1);
    EXPECT_THAT(books.err,
                StartsWith("kelvo books: http://127.0.0.1:9/: the server cannot be reached"));
    EXPECT_EQ(Lines(books.err), 1u) << books.err;
    const ProgramRun empty = Kelvo({"-q", "push", "", "http://127.0.0.1:9/"});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_THAT(empty.err, StartsWith("kelvo push: FILE.cvs is empty; usage: kelvo push "));

    const std::filesystem::path lonely = base_ / "lonely";
    std::filesystem::create_directory(lonely);
    std::filesystem::copy_file(KELVO_PATH, lonely / "kelvo");
    const ProgramRun alone = RunProgramIn(
        kEnglish, {(lonely / "kelvo").string(), "pull", "http://127.0.0.1:9/", "out.cvs"});
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_THAT(alone.err, StartsWith("kelvo pull: cannot start " +
                                      (lonely / "kelvo-carddav").string() + ": "));
    // The other verbs need no helper.
    EXPECT_EQ(RunProgramIn(kEnglish, {(lonely / "kelvo").string(), "--version"}).exitCode, 0);
}

TEST_F(KelvoCommand, KeepsTheHabitsOfACommand) {
    const ProgramRun version = KelvoAlone({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "kelvo " KELVO_VERSION "\n");

    // A verb's help alone, asked either way; every help fits 80 columns.
    const auto fits = [](const std::string& text) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 80) return false;
        return true;
    };
    const ProgramRun all = KelvoAlone({"--help"});
    EXPECT_TRUE(fits(all.out)) << all.out;
    // Every verb the help lists, so that a new verb is held to it as well.
    std::set<std::string> listed;
    {
        std::istringstream lines(all.out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("  kelvo ")) continue;
            std::istringstream words(line.substr(8));
            std::string verb;
            words >> verb;
            listed.insert(verb);
        }
    }
    for (const std::string verb :
         {"status", "backup", "restore", "network", "operators", "counts", "help"})
        EXPECT_TRUE(listed.contains(verb)) << verb;
    for (const std::string& verb : listed) {
        SCOPED_TRACE(verb);
        const ProgramRun asked = KelvoAlone({verb, "--help"});
        const ProgramRun viaHelp = KelvoAlone({"help", verb});
        EXPECT_EQ(asked.exitCode, 0);
        EXPECT_EQ(viaHelp.exitCode, 0);
        EXPECT_EQ(asked.out, viaHelp.out);
        EXPECT_THAT(asked.out, StartsWith("usage: kelvo " + verb));
        EXPECT_TRUE(fits(asked.out)) << asked.out;
        EXPECT_THAT(all.out, HasSubstr("\n  kelvo " + verb));
    }
    EXPECT_THAT(KelvoAlone({"backup", "--help"}).out, HasSubstr("--sim"));
    EXPECT_THAT(KelvoAlone({"backup", "--help"}).out, ::testing::Not(HasSubstr("--yes")));

    // One line naming the fault and the verb's usage.
    const ProgramRun unknown = KelvoAlone({"backup", "--bogus", "x"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err,
              "kelvo backup: unknown option --bogus; usage: kelvo backup [--device] [--sim] "
              "FILE|--auto [--until-removed]\n");
    const ProgramRun missing = KelvoAlone({"network", "0"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err,
              "kelvo network: OPERATOR is missing; usage: kelvo network COUNTRY OPERATOR\n");
    EXPECT_EQ(KelvoAlone({"help", "fly"}).exitCode, 2);

    // "--" ends the options, so a file may begin with "-".
    EXPECT_EQ(KelvoAlone({"counts", "-no-such-file"}).exitCode, 2);
    const ProgramRun dashed = KelvoAlone({"counts", "--", "-no-such-file"});
    EXPECT_EQ(dashed.exitCode, 1);
    EXPECT_THAT(dashed.err, HasSubstr("-no-such-file"));

    // --socket=PATH as well as --socket PATH, before or after the verb.
    ASSERT_TRUE(handheld_->Serve());
    const std::string socket = handheld_->socket().string();
    EXPECT_EQ(KelvoAlone({"--socket=" + socket, "status"}).exitCode, 0);
    EXPECT_EQ(KelvoAlone({"status", "--socket", socket}).exitCode, 0);
}

TEST_F(KelvoCommand, BackupSaysWhoseTextsItCut) {
    ASSERT_TRUE(handheld_->Serve());
    ASSERT_EQ(handheld_
                  ->Handheld({"contacts", "add", "FirstName=Zed", "LastName=Long",
                              "Body=" + std::string(7840, 'n')})
                  .exitCode,
              0);
    const ProgramRun backup = Kelvo({"backup", (base_ / "long.cvs").string()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_EQ(backup.out, "Backup operation completed successfully.\n");
    EXPECT_THAT(backup.err, HasSubstr("kelvo backup: 1 text was longer than a backup file "
                                      "holds and was cut. Texts cut, by contact: "));
    EXPECT_THAT(backup.err, HasSubstr("Long, Zed (1)\n"));
    // A backup with nothing cut says nothing of it.
    ASSERT_EQ(handheld_->Handheld({"contacts", "clear"}).exitCode, 0);
    const ProgramRun plain = Kelvo({"backup", (base_ / "plain.cvs").string()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_THAT(plain.err, ::testing::Not(HasSubstr("were cut")));
}

TEST_F(KelvoCommand, BacksUpCountsAndRestores) {
    ASSERT_TRUE(handheld_->Serve());
    EXPECT_EQ(Kelvo({"status"}).out, "handheld: connected\nSIM card: ready\n");

    const auto file = base_ / "out.cvs";
    const ProgramRun backup = Kelvo({"backup", "--device", "--sim", (base_ / "out").string()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_EQ(backup.out, "Backup operation completed successfully.\n");
    EXPECT_THAT(backup.err, HasSubstr("progress 100%"));  // plain lines without a terminal

    const ProgramRun counts = Kelvo({"counts", file.string()});
    EXPECT_EQ(counts.exitCode, 0);
    EXPECT_EQ(counts.out, "device: 5\nsim: 3\n");

    // Without a terminal only --yes restores.
    const ProgramRun refused = Kelvo({"restore", file.string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("--yes"));
    EXPECT_EQ(Lines(refused.err), 1u);

    const std::string contacts = handheld_->Contacts();
    ASSERT_EQ(handheld_->Handheld({"contacts", "clear"}).exitCode, 0);
    const ProgramRun restore = Kelvo({"restore", "--yes", file.string()});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_EQ(restore.out, SafetyCopyLine(restore.out) +
                               "Restore complete.\nYou must disconnect and then reset your device "
                               "for these changes to take effect.\n");
    EXPECT_EQ(handheld_->Contacts(), contacts);
}

// A backup that cannot be made where it should go says where and why,
// before the handheld is asked for anything.
TEST_F(KelvoCommand, BackupNamesThePathAndTheReasonItCannotBeCreated) {
    const auto plainFile = base_ / "plain";
    { std::ofstream(plainFile) << "x"; }
    std::filesystem::create_directory(base_ / "folder.cvs");
    struct Case {
        std::filesystem::path given;
        std::string reason;
    };
    for (const Case& c : {Case{plainFile / "x.cvs", "Not a directory"},
                          Case{base_ / "missing" / "x.cvs", "No such file or directory"},
                          Case{base_ / "folder.cvs", "Is a directory"}}) {
        const ProgramRun run = Kelvo({"backup", c.given.string()});
        EXPECT_EQ(run.exitCode, 1) << c.given;
        EXPECT_EQ(run.err,
                  "kelvo backup: cannot create " + c.given.string() + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(base_ / "folder.cvs"));

    // A folder the user may not write to: as root, run as nobody when this
    // machine lets nobody run the built program at all.
    const auto locked = base_ / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    std::filesystem::permissions(base_, std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::vector<std::string> asUser;
    if (geteuid() == 0)
        asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const auto asUserRun = [&](std::vector<std::string> args) {
        args.insert(args.begin(), KELVO_PATH);
        args.insert(args.begin(), asUser.begin(), asUser.end());
        return RunProgramIn(kEnglish, args);
    };
    if (!asUser.empty() && asUserRun({"--version"}).exitCode != 0)
        GTEST_SKIP() << "nobody cannot run " << KELVO_PATH << " here";
    const auto inLocked = locked / "x.cvs";
    const ProgramRun denied = asUserRun({"backup", inLocked.string()});
    EXPECT_EQ(denied.exitCode, 1);
    EXPECT_EQ(denied.err,
              "kelvo backup: cannot create " + inLocked.string() + ": Permission denied\n");
}

// "-" sends the backup to standard output, never onto a terminal.
TEST_F(KelvoCommand, BackupToStandardOutput) {
    ASSERT_TRUE(handheld_->Serve());
    const ProgramRun run = Kelvo({"backup", "--device", "--sim", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Backup operation completed successfully."));
    const auto file = base_ / "piped.cvs";
    { std::ofstream(file, std::ios::binary) << run.out; }
    EXPECT_EQ(Kelvo({"counts", file.string()}).out, "device: 5\nsim: 3\n");
    EXPECT_FALSE(std::filesystem::exists("-.cvs"));

    // Standard output a terminal: refused before anything is asked of the
    // handheld.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string terminalPath = ptsname(terminal);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, terminalPath.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    posix_spawn_file_actions_addclose(&actions, terminal);
    std::vector<std::string> args{KELVO_PATH, "--socket", handheld_->socket().string(), "backup",
                                  "-"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    std::string errText;
    char buffer[256];
    for (ssize_t count; (count = read(err[0], buffer, sizeof buffer)) > 0;)
        errText.append(buffer, static_cast<std::size_t>(count));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << errText;
    EXPECT_THAT(errText, StartsWith("kelvo backup: standard output is a terminal"));
    EXPECT_EQ(Lines(errText), 1u) << errText;
}

// A kelvo job leaves the handheld as it found it: the agent it copied there
// goes when the job ends, the program's agent that was there already (as
// the window leaves it) stays.
TEST_F(KelvoCommand, AJobTakesAwayTheAgentItBrought) {
    ASSERT_TRUE(handheld_->Serve());
    const auto agent = handheld_->dir() / "fs" / "Windows" / "Tolvane.exe";
    const auto file = (base_ / "a.cvs").string();
    for (const std::vector<std::string>& job :
         {std::vector<std::string>{"backup", "--device", "--sim", file},
          {"restore", "--yes", file},
          {"network", "0", "0"}}) {
        const ProgramRun run = Kelvo(job);
        ASSERT_EQ(run.exitCode, 0) << job[0] << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(agent)) << job[0];
    }
    ASSERT_EQ(
        handheld_->Handheld({"fs", "put", AGENT_IMAGE_PATH, "\\Windows\\Tolvane.exe"}).exitCode, 0);
    ASSERT_EQ(Kelvo({"backup", file}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(agent));
}

TEST_F(KelvoCommand, ARestoreKeepsASafetyCopyThatUndoesIt) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = BackupThenChange();
    const std::string before = Holdings();

    const ProgramRun restore = Kelvo({"restore", "--yes", file.string()});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    const std::filesystem::path copy = SafetyCopyOf(restore.out);
    ASSERT_FALSE(copy.empty()) << restore.out;
    EXPECT_EQ(copy.parent_path(), DataFolder());
    EXPECT_THAT(copy.filename().string(), StartsWith("Before restore 20"));
    EXPECT_EQ(copy.extension(), ".cvs");
    EXPECT_EQ(DataFiles(), std::vector{copy});
    EXPECT_NE(Holdings(), before);
    EXPECT_EQ(Kelvo({"counts", copy.string()}).out, "device: 6\nsim: 4\n");

    // The undo, which keeps a safety copy of its own.
    const ProgramRun undo = Kelvo({"restore", "--yes", copy.string()});
    ASSERT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(Holdings(), before);
    EXPECT_EQ(DataFiles().size(), 2u);
}

TEST_F(KelvoCommand, NoSafetyCopyLeavesTheDataFolderAlone) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = BackupThenChange();
    const ProgramRun restore = Kelvo({"restore", "--yes", "--no-safety-copy", file.string()});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_THAT(restore.out, StartsWith("Restore complete.\n"));
    EXPECT_TRUE(DataFiles().empty());
}

// kelvo restore with a terminal for its standard input that answers `answer`;
// with `whileAsked`, only once the question is out and `whileAsked` has run.
ProgramRun RestoreOnATerminal(const std::vector<std::string>& args,
                              const std::vector<std::string>& environment,
                              const std::string& answer,
                              const std::function<void()>& whileAsked = {}) {
    ProgramRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    int err[2];
    if (terminal < 0 || pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, terminal);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    std::vector<std::string> all{KELVO_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    const bool started =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(terminal);
    close(err[1]);
    char buffer[256];
    if (started && whileAsked) {
        // The counts question ends with its file's name and "?".
        const auto asked = [&run] {
            const std::size_t at = run.err.find("Replace them with");
            return at != std::string::npos && run.err.find('?', at) != std::string::npos;
        };
        for (ssize_t count; !asked() && (count = read(err[0], buffer, sizeof buffer)) > 0;)
            run.err.append(buffer, static_cast<std::size_t>(count));
        if (asked()) whileAsked();
    }
    if (started && write(master, answer.data(), answer.size()) < 0) kill(pid, SIGKILL);
    for (ssize_t count; (count = read(err[0], buffer, sizeof buffer)) > 0;)
        run.err.append(buffer, static_cast<std::size_t>(count));
    close(err[0]);
    int status = 0;
    if (started && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    close(master);
    return run;
}

TEST_F(KelvoCommand, TheQuestionOnATerminalGivesTheCounts) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = BackupThenChange();
    const std::string before = Holdings();
    std::filesystem::create_directory(base_ / "tmp");
    std::vector<std::string> environment = WithOwnProfile(kEnglish, base_);
    environment.push_back("TMPDIR=" + (base_ / "tmp").string());
    const std::string question =
        "The handheld holds 6 contacts and 4 SIM entries. Replace them with the 5 contacts and 3 "
        "SIM entries of out.cvs?";
    for (const bool keepCopy : {true, false}) {
        SCOPED_TRACE(keepCopy ? "with a safety copy" : "without one");
        std::vector<std::string> args{"--socket", handheld_->socket().string(), "restore"};
        if (!keepCopy) args.push_back("--no-safety-copy");
        args.push_back(file.string());
        const ProgramRun refused = RestoreOnATerminal(args, environment, "n\n");
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_THAT(refused.err, HasSubstr(question));
        EXPECT_EQ(Holdings(), before);
        // The question comes before anything is made: a no leaves nothing.
        EXPECT_THAT(DataFiles(), ::testing::IsEmpty());
        EXPECT_TRUE(std::filesystem::is_empty(base_ / "tmp"));
    }
    // A yes keeps the copy the question was asked with, and restores.
    std::vector<std::string> args{"--socket", handheld_->socket().string(), "restore",
                                  file.string()};
    const ProgramRun accepted = RestoreOnATerminal(args, environment, "y\n");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    ASSERT_EQ(DataFiles().size(), 1u);
    EXPECT_EQ(Kelvo({"counts", DataFiles()[0].string()}).out, "device: 6\nsim: 4\n");
    EXPECT_NE(Holdings(), before);
    EXPECT_TRUE(std::filesystem::is_empty(base_ / "tmp"));
}

// While the question waits, the handheld stays the asking restore's: another
// job is refused as busy and changes nothing, so the copy the question was
// asked with holds everything the restore then replaces. Either answer
// gives the handheld up.
TEST_F(KelvoCommand, NoOtherJobChangesTheHandheldWhileTheQuestionWaits) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = BackupThenChange();
    const std::string before = Holdings();
    const std::vector<std::string> environment = WithOwnProfile(kEnglish, base_);
    const std::vector<std::string> args{"--socket", handheld_->socket().string(), "restore",
                                        file.string()};
    for (const char* answer : {"n\n", "y\n"}) {
        SCOPED_TRACE(answer);
        ProgramRun other;
        ProgramRun backup;
        std::string meanwhile;
        const ProgramRun asking = RestoreOnATerminal(args, environment, answer, [&] {
            other = Kelvo({"restore", "--yes", "--no-safety-copy", file.string()});
            backup = Kelvo({"backup", "--device", "--sim", (base_ / "meanwhile.cvs").string()});
            meanwhile = Holdings();
        });
        EXPECT_EQ(other.exitCode, 4) << other.err;
        EXPECT_THAT(other.err, HasSubstr("kelvo restore: the handheld is busy with another job"));
        EXPECT_EQ(backup.exitCode, 4) << backup.err;
        EXPECT_FALSE(std::filesystem::exists(base_ / "meanwhile.cvs"));
        EXPECT_EQ(meanwhile, before);
        if (answer[0] == 'n') {
            EXPECT_EQ(asking.exitCode, 1) << asking.err;
            EXPECT_EQ(Holdings(), before);
            EXPECT_TRUE(DataFiles().empty());
        } else {
            EXPECT_EQ(asking.exitCode, 0) << asking.err;
            ASSERT_EQ(DataFiles().size(), 1u);
            EXPECT_EQ(Kelvo({"counts", DataFiles()[0].string()}).out, "device: 6\nsim: 4\n");
            EXPECT_NE(Holdings(), before);
        }
        // Given up: the next job goes.
        const ProgramRun next = Kelvo({"backup", "--device", (base_ / "next.cvs").string()});
        EXPECT_EQ(next.exitCode, 0) << next.err;
    }
}

// A tmpfs that is full, unmounted when it goes; empty when this machine
// lets nobody mount one.
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& at) : at_(at) {
        std::filesystem::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return;
        mounted_ = true;
        std::ofstream filler(at / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    ~FullDisk() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// Every backup kelvo writes is recorded with its size and SHA-256 beside the
// catalogue, so that a later change to it can be told.
TEST_F(KelvoCommand, ABackupIsRecordedWithItsSizeAndDigest) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = base_ / "Mine.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
    const std::string profile = ReadText(base_ / "config" / "Brumfel" / "KelvoAssistant.conf");
    const ProgramRun digest = RunProgram({"/usr/bin/sha256sum", file.string()});
    ASSERT_EQ(digest.exitCode, 0);
    EXPECT_THAT(profile, HasSubstr("[BackupRecords]\n"));
    EXPECT_THAT(profile, HasSubstr("File0=" + file.string() + "\n"));
    EXPECT_THAT(profile,
                HasSubstr("Size0=" + std::to_string(std::filesystem::file_size(file)) + "\n"));
    EXPECT_THAT(profile, HasSubstr("Sha2560=" + digest.out.substr(0, 64) + "\n"));
    // And catalogued, so that the window's restore list offers it.
    EXPECT_THAT(profile, HasSubstr("[RestoreFiles]\nCount=1\nFile0=" + file.string() + "\n"));
}

// A byte flipped inside a text of a backup kelvo wrote passes the whole-file
// check; the record refuses it, the handheld and the data folder untouched,
// until --force.
TEST_F(KelvoCommand, ABackupChangedSinceItWasWrittenIsRestoredOnlyWithForce) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = BackupThenChange();
    std::string bytes = ReadText(file);
    std::string text;  // "contact0001", as the file holds its texts (UTF-16LE)
    for (const char c : std::string_view("contact0001")) text += {c, '\0'};
    const std::size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'k';
    WriteText(file, bytes);
    const std::string contacts = handheld_->Handheld({"contacts", "list", "--json"}).out;

    const ProgramRun refused = Kelvo({"restore", "--yes", file.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, StartsWith("kelvo restore: " + file.string() +
                                        " has changed since it was written on "));
    EXPECT_EQ(Lines(refused.err), 1u);
    EXPECT_EQ(handheld_->Handheld({"contacts", "list", "--json"}).out, contacts);
    EXPECT_EQ(DataFiles(), std::vector<std::filesystem::path>{});

    const ProgramRun forced = Kelvo({"restore", "--yes", "--force", file.string()});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_THAT(forced.err, HasSubstr(file.string() + " has changed since it was written on "));
    const std::string restored = handheld_->Handheld({"contacts", "list", "--json"}).out;
    EXPECT_THAT(restored, HasSubstr("kontact0001@example.com"));
    EXPECT_THAT(restored, Not(HasSubstr("Zed")));
}

// A disk without room: the reason the system gives, the file named, and the
// older backup at the target kept.
TEST_F(KelvoCommand, ABackupOntoAFullDiskSaysSo) {
    ASSERT_TRUE(handheld_->Serve());
    std::optional<FullDisk> disk(base_ / "full");
    if (!disk->mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const auto target = base_ / "full" / "Mine.cvs";
    // An older backup, as much of it as the full disk took.
    { std::ofstream(target) << "old"; }
    const std::string before = ReadText(target);
    const ProgramRun run = Kelvo({"backup", "--device", "--sim", target.string()});
    const std::string after = ReadText(target);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(base_ / "full"))
        left.push_back(entry.path().filename());
    disk.reset();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("kelvo backup: " + target.string() +
                                   ": No space left on device; the job failed; " + target.string() +
                                   " was left as it was\n"));
    EXPECT_EQ(after, before);
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("filler", "Mine.cvs"));
}

struct SafetyCopyFault {
    std::string name;
    std::string why;  // in the line after "Nothing was restored: ..."
    std::vector<std::string> fault = {};
    bool dataUnderAFile = false;
    bool diskFull = false;
};

void PrintTo(const SafetyCopyFault& c, std::ostream* out) { *out << c.name; }

class KelvoSafetyCopyFaults : public KelvoCommand,
                              public ::testing::WithParamInterface<SafetyCopyFault> {};

TEST_P(KelvoSafetyCopyFaults, LeaveTheHandheldAsItWasAndNoFile) {
    const SafetyCopyFault& c = GetParam();
    ASSERT_TRUE(handheld_->Serve());
    const auto file = BackupThenChange();
    const std::string before = Holdings();
    std::vector<std::string> environment = kEnglish;
    std::optional<FullDisk> disk;
    if (c.dataUnderAFile) {
        { std::ofstream(base_ / "data") << "a file where the data folder would go"; }
    } else if (c.diskFull) {
        disk.emplace(base_ / "data");
        if (!disk->mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    if (!c.fault.empty()) {
        std::vector<std::string> set{"fault", "set"};
        set.insert(set.end(), c.fault.begin(), c.fault.end());
        ASSERT_EQ(handheld_->Handheld(set).exitCode, 0);
    }

    const ProgramRun run = Kelvo({"restore", "--yes", file.string()}, environment);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The progress of the safety copy, then one line that says why.
    const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    EXPECT_THAT(last, StartsWith("kelvo restore: Nothing was restored: the contacts on the "
                                 "handheld could not be saved first"));
    EXPECT_THAT(last, HasSubstr(c.why));
    EXPECT_EQ(run.out, "");

    ASSERT_EQ(handheld_->Handheld({"fault", "clear"}).exitCode, 0);
    EXPECT_EQ(Holdings(), before);
    EXPECT_FALSE(
        std::filesystem::exists(handheld_->dir() / "fs" / "Windows" / "RestoreContacts.cvs"));
    EXPECT_THAT(DataFiles(), ::testing::IsEmpty());  // nothing half-written either
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KelvoSafetyCopyFaults,
    ::testing::Values(SafetyCopyFault{.name = "DataFolderUnderARegularFile",
                                      .why = "cannot be written to",
                                      .dataUnderAFile = true},
                      SafetyCopyFault{
                          .name = "DiskFull", .why = "not enough room", .diskFull = true},
                      SafetyCopyFault{.name = "AContactCannotBeRead",
                                      .why = "did not hand over all of its contacts",
                                      .fault = {"pim.item:2"}},
                      SafetyCopyFault{.name = "TheBackupFileCannotBeRead",
                                      .why = "stopped handing over its contacts",
                                      .fault = {"fs.readfail:\\Windows\\BackupContacts.cvs"}}),
    [](const auto& param) { return param.param.name; });

TEST_F(KelvoCommand, RefusesEmptyAndDamagedFilesBeforeSendingAnything) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = base_ / "out.cvs";
    ASSERT_EQ(Kelvo({"backup", "--sim", file.string()}).exitCode, 0);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 5);
    const auto empty = base_ / "empty.cvs";
    { std::ofstream(empty, std::ios::binary).write("\0\0\0\0", 4); }
    const std::string sim = handheld_->SimEntries();
    for (const auto& refused : {file, empty}) {
        const ProgramRun run = Kelvo({"restore", "--yes", refused.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "kelvo restore: " + refused.string() + ": Invalid file.\n");
    }
    EXPECT_FALSE(
        std::filesystem::exists(handheld_->dir() / "fs" / "Windows" / "RestoreContacts.cvs"));
    EXPECT_EQ(handheld_->SimEntries(), sim);
    // counts refuses what a restore refuses, in its words, and counts nothing.
    for (const auto& refused : {file, empty}) {
        const ProgramRun counts = Kelvo({"counts", refused.string()});
        EXPECT_EQ(counts.exitCode, 1);
        EXPECT_EQ(counts.err, "kelvo counts: " + refused.string() + ": Invalid file.\n");
        EXPECT_EQ(counts.out, "");
    }
    // Heads whose counts are nonsense: a total of 0xFFFFFFFF, and a device
    // count of 0xFFFFFFFF beside the largest total.
    const auto negative = base_ / "negative.cvs";
    { std::ofstream(negative, std::ios::binary).write("\xFF\xFF\xFF\xFF", 4); }
    const auto huge = base_ / "huge.cvs";
    {
        std::ofstream(huge, std::ios::binary)
            .write(
                "\xFF\xFF\xFF\x7F"
                "D\0E\0V\0:\0"
                "\xFF\xFF\xFF\xFF",
                16);
    }
    for (const auto& damaged : {negative, huge}) {
        SCOPED_TRACE(damaged.filename().string());
        const ProgramRun run = Kelvo({"counts", damaged.string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "kelvo counts: " + damaged.string() + ": Invalid file.\n");
        EXPECT_EQ(run.out, "");  // no count, negative or not
    }
}

// Only regular files are read: a FIFO (which would wait for a writer for
// ever), a device, a folder or a missing file is refused at once, by
// restore and counts in the same words, with nothing sent.
TEST_F(KelvoCommand, RestoreAndCountsReadOnlyRegularFiles) {
    ASSERT_TRUE(handheld_->Serve());
    const auto fifo = base_ / "pipe.cvs";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = base_ / "folder.cvs";
    std::filesystem::create_directory(folder);
    const auto missing = base_ / "missing.cvs";
    const std::string before = Holdings();
    struct Case {
        std::filesystem::path file;
        std::string reason;
    };
    for (const Case& c :
         {Case{fifo, "not a contacts backup file"}, Case{"/dev/zero", "not a contacts backup file"},
          Case{folder, "Is a directory"}, Case{missing, "No such file or directory"}}) {
        SCOPED_TRACE(c.file.string());
        for (const std::string verb : {"restore", "counts"}) {
            const ProgramRun run = verb == "restore" ? Kelvo({"restore", "--yes", c.file.string()})
                                                     : Kelvo({"counts", c.file.string()});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.err, "kelvo " + verb + ": " + c.file.string() + ": " + c.reason + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
    EXPECT_FALSE(
        std::filesystem::exists(handheld_->dir() / "fs" / "Windows" / "RestoreContacts.cvs"));
    EXPECT_EQ(Holdings(), before);
    EXPECT_FALSE(std::filesystem::exists(DataFolder()));  // not even a safety copy
}

TEST_F(KelvoCommand, RestoreOfSimContactsNeedsAReadySim) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = base_ / "sim.cvs";
    ASSERT_EQ(Kelvo({"backup", "--sim", file.string()}).exitCode, 0);
    ASSERT_EQ(handheld_->Handheld({"sim", "state", "absent"}).exitCode, 0);
    const ProgramRun run = Kelvo({"restore", "--yes", file.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kelvo restore: Failed to read SIM card.\n");
    const ProgramRun backup = Kelvo({"backup", "--sim", file.string()});
    EXPECT_EQ(backup.exitCode, 1);
    EXPECT_EQ(backup.err, "kelvo backup: Failed to read SIM card.\n");
}

TEST_F(KelvoCommand, NetworkSettingsForAnOperator) {
    ASSERT_TRUE(handheld_->Serve());
    const ProgramRun beeline = Kelvo({"network", "0", "0"});
    EXPECT_EQ(beeline.exitCode, 0) << beeline.err;
    EXPECT_EQ(beeline.out, "Update network settings complete.\n");
    EXPECT_THAT(handheld_->Handheld({"net"}).out, HasSubstr("ras BeeLine Internet"));
    // An operator without a settings package: nothing changes, and that is
    // a failure, not a completion.
    const std::string listed = handheld_->Handheld({"net"}).out;
    const ProgramRun tim = Kelvo({"network", "2", "2"});
    EXPECT_EQ(tim.exitCode, 1);
    EXPECT_EQ(tim.out, "");
    EXPECT_EQ(tim.err,
              "kelvo network: no network settings are known for TIM; nothing was changed\n");
    EXPECT_EQ(handheld_->Handheld({"net"}).out, listed);
    const ProgramRun german = Kelvo({"network", "1", "1"}, kGerman);
    EXPECT_EQ(german.exitCode, 1);
    EXPECT_EQ(german.err,
              "kelvo network: für O2 Deutschland sind keine Netzwerkeinstellungen bekannt; es "
              "wurde nichts geändert\n");
}

// `kelvo operators` lists the indexes `kelvo network` takes: a listed pair
// is applied, the first pair past Russia's list is refused as bad usage.
TEST_F(KelvoCommand, OperatorsListsWhatNetworkTakes) {
    const ProgramRun list = KelvoAlone({"operators"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("0 0 Russia / BeeLine\n"));
    EXPECT_THAT(list.out, HasSubstr("\n2 2 TIM\n"));
    EXPECT_THAT(list.out, ::testing::Not(HasSubstr("\n0 6 ")));

    ASSERT_TRUE(handheld_->Serve());
    EXPECT_EQ(Kelvo({"network", "1", "0"}).exitCode, 1);  // listed, but without settings
    EXPECT_EQ(Kelvo({"network", "0", "6"}).exitCode, 2);
    EXPECT_EQ(KelvoAlone({"operators", "extra"}).exitCode, 2);
}

// With a German locale kelvo loads the German module beside it, as the
// windows do, and says its texts.
TEST_F(KelvoCommand, SpeaksTheLanguageOfTheWindows) {
    const ProgramRun alone = Kelvo({"status"}, kGerman);
    EXPECT_EQ(alone.exitCode, 3);
    EXPECT_EQ(alone.err,
              "kelvo status: Das Gerät ist nicht verbunden. Bitte versuchen Sie es erneut.\n");

    ASSERT_TRUE(handheld_->Serve());
    const ProgramRun backup = Kelvo({"backup", "--sim", (base_ / "de.cvs").string()}, kGerman);
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_EQ(backup.out, "Die Sicherung wurde erfolgreich abgeschlossen.\n");

    // kelvo's own lines come from the modules too, chosen as the windows
    // choose: GNU's LANGUAGE list first (its first language with a module),
    // then LC_ALL, LC_MESSAGES, LANG; a plain C locale is English.
    const std::string german = "Gerät: verbunden\nSIM-Karte: bereit\n";
    const std::string english = "handheld: connected\nSIM card: ready\n";
    struct Case {
        std::vector<std::string> settings;
        std::string status;
    };
    const std::vector<Case> cases = {
        {{"LANG=de_DE.UTF-8"}, german},
        {{"LANGUAGE=de"}, german},
        {{"LANGUAGE=nb:de", "LANG=fr_FR.UTF-8"}, german},
        {{"LANGUAGE=de", "LANG=C.UTF-8"}, german},
        {{"LC_MESSAGES=de_DE.UTF-8", "LANG=fr_FR.UTF-8"}, german},
        {{"LANG=nb_NO.UTF-8"}, english},
        {{"LANGUAGE=de", "LC_ALL=C"}, english},
        {{"LANGUAGE=en:de"}, english},
    };
    for (const Case& c : cases) {
        const ProgramRun status = Kelvo({"status"}, LocaleEnvironment(c.settings));
        EXPECT_EQ(status.exitCode, 0) << status.err;
        EXPECT_EQ(status.out, c.status) << ::testing::PrintToString(c.settings);
    }
    const auto blocked = base_ / "none" / "x.cvs";
    // The reason is the system's, in whatever language the system says it.
    EXPECT_THAT(Kelvo({"backup", blocked.string()}, kGerman).err,
                StartsWith("kelvo backup: " + blocked.string() + " kann nicht angelegt werden: "));
    const auto cards = base_ / "none" / "x.vcf";
    EXPECT_THAT(KelvoAlone({"export", (base_ / "de.cvs").string(), cards.string()}, kGerman).err,
                StartsWith("kelvo export: " + cards.string() + " kann nicht angelegt werden: "));
    EXPECT_EQ(Kelvo({"network", "0", "9"}, LocaleEnvironment({"LANGUAGE=fr"})).err,
              "kelvo network: aucun opérateur 0 9 dans le catalogue des opérateurs\n");
    const ProgramRun operators = KelvoAlone({"operators"}, LocaleEnvironment({"LANGUAGE=de"}));
    EXPECT_THAT(operators.out, HasSubstr("\n1 1 Deutschland / O2 Deutschland\n"));
}

// The program names Russia alone; the modules name every country, and the
// operators they leave out keep the program's names.
TEST_F(KelvoCommand, OperatorsListTheCountriesInTheWindowsLanguage) {
    const auto countriesNamed = [](const std::string& list) {
        std::set<std::string> countries;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" / ") != std::string::npos)
                countries.insert(line.substr(0, line.find(' ')));
        }
        return countries.size();
    };
    const ProgramRun english = KelvoAlone({"operators"});
    const ProgramRun german = KelvoAlone({"operators"}, kGerman);
    ASSERT_EQ(english.exitCode, 0) << english.err;
    ASSERT_EQ(german.exitCode, 0) << german.err;
    EXPECT_THAT(english.out, HasSubstr("\n1 1 O2 Germany\n"));
    EXPECT_THAT(german.out, HasSubstr("0 0 Russland / BeeLine\n"));
    EXPECT_THAT(german.out, HasSubstr("\n1 1 Deutschland / O2 Deutschland\n"));
    EXPECT_EQ(countriesNamed(english.out), 1u);
    EXPECT_GT(countriesNamed(german.out), countriesNamed(english.out));
    // The same operators under the same indexes, whatever the language.
    EXPECT_EQ(Lines(german.out), Lines(english.out));
}

struct Interrupted {
    int status = 0;
    std::string err;
};

// kelvo backup FILE, with Ctrl+C once "progress 0%" (or the bar at 0%) shows
// that the job has begun, and `onCancelling` once kelvo says it is
// cancelling. Standard error is a pipe, or a terminal.
Interrupted InterruptBackup(const std::filesystem::path& socket, const std::filesystem::path& file,
                            bool terminal, int signal, const std::function<void()>& onCancelling) {
    int readEnd = -1;
    std::string errPath;
    int pipeEnds[2] = {-1, -1};
    if (terminal) {
        readEnd = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(readEnd, 0);
        EXPECT_EQ(grantpt(readEnd), 0);
        EXPECT_EQ(unlockpt(readEnd), 0);
        errPath = ptsname(readEnd);
    } else {
        EXPECT_EQ(pipe(pipeEnds), 0);
        readEnd = pipeEnds[0];
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (terminal) {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, readEnd);
    std::vector<std::string> args{KELVO_PATH, "--socket", socket.string(), "backup", file.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : kEnglish)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    if (!terminal) close(pipeEnds[1]);

    Interrupted run;
    char buffer[256];
    bool interrupted = false;
    bool cancelling = false;
    for (;;) {
        // A terminal's reading end says EIO once the program has gone.
        const ssize_t count = read(readEnd, buffer, sizeof buffer);
        if (count <= 0) break;
        run.err.append(buffer, static_cast<std::size_t>(count));
        // Progress at 0% comes just before the agent starts.
        const char* started = terminal ? "]   0%" : "progress 0%";
        if (!interrupted && run.err.find(started) != std::string::npos) {
            kill(pid, signal);
            interrupted = true;
        }
        if (interrupted && !cancelling && run.err.find("cancelling...") != std::string::npos) {
            cancelling = true;
            onCancelling();
        }
    }
    if (!cancelling) onCancelling();  // whatever went wrong, nothing stays held
    close(readEnd);
    waitpid(pid, &run.status, 0);
    return run;
}

// Ctrl+C ends a backup as shells expect of it (exit 130), keeps the old
// file, and the bar stays where it was, saying so.
TEST_F(KelvoCommand, CtrlCCancelsABackupAndKeepsTheOldFile) {
    ASSERT_TRUE(handheld_->Serve());
    const auto file = base_ / "Mine.cvs";
    // Ctrl+C on a pipe and on a terminal, and SIGTERM (exit 143) as well.
    const std::vector<std::tuple<bool, int>> cases = {
        {false, SIGINT}, {true, SIGINT}, {false, SIGTERM}};
    for (const auto& [terminal, signal] : cases) {
        SCOPED_TRACE(std::string(terminal ? "terminal " : "pipe ") + strsignal(signal));
        { std::ofstream(file) << "an older backup"; }
        // The agent is held at its result file until kelvo has taken the
        // signal, so the backup is surely still running when it comes (the
        // time only bounds a run that never gets that far).
        const std::string hold = "fs.hold:\\Windows\\BackupContacts.cvs";
        ASSERT_EQ(handheld_->Handheld({"fault", "set", hold, "60000"}).exitCode, 0);
        const Interrupted run = InterruptBackup(handheld_->socket(), file, terminal, signal, [&] {
            EXPECT_EQ(handheld_->Handheld({"fault", "clear", hold}).exitCode, 0);
        });
        // The agent let go finishes by itself; the next case starts on a
        // handheld where none runs.
        EXPECT_TRUE(handheld_->WaitUntilQuiet());
        ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), 128 + signal) << run.err;
        EXPECT_THAT(run.err, HasSubstr("cancelled; " + file.string() + " was left as it was"));
        EXPECT_THAT(run.err, ::testing::Not(HasSubstr("100%"))) << run.err;
        if (terminal) {
            // The bar as it stood, items included, with the word after it.
            EXPECT_THAT(run.err, ::testing::ContainsRegex("\\]   0%( +[0-9]+/[0-9]+)? cancelled"))
                << run.err;
        } else {
            EXPECT_THAT(run.err, HasSubstr("progress 0%\ncancelling...\ncancelled\n")) << run.err;
        }
        EXPECT_EQ(ReadText(file), "an older backup");
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(base_))
            ++entries;
        // The handheld, its socket and Mine.cvs: nothing half-written beside it.
        EXPECT_EQ(entries, 3u);
    }
}

}  // namespace
}  // namespace kelvo::e2e
