// Runs the built `handheld` command as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <kelvo/testing/temp_folder.h>
#include <kelvo/testing/test_files.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "handheld/core/handheld.h"
#include "handheld/core/text.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the command
// runs with the test's own environment.
extern char** environ;

namespace {

using handheld::Handheld;

// What one finished command left behind. exitCode stays -1 when the command could not be started
// or was ended by a signal, so neither can pass for a real exit code.
struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

using kelvo::testing::ReadText;

// Drives the built command as a child process, with its output caught in the files "out" and "err"
// under work_. Run is Spawn followed by Finish. Since every command writes to the same two files,
// a test must finish one command before it starts the next.
class CliTest : public ::testing::Test {
protected:
    // Only names the handheld's folder. It is not created here, because some tests need it absent;
    // MakeHandheld creates it.
    void SetUp() override { dir_ = (work_ / "hh").string(); }

    // Starts the command and returns at once with its pid, or -1 when it could not be started. The
    // caller must pass the pid to Finish, which reaps the child and collects its output.
    pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<std::string> all{HANDHELD_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, so they are taken only once that vector is
        // complete: a later insertion could move the strings. posix_spawn needs the null pointer
        // at the end.
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating matters as the files are reused: a short message would otherwise be followed
        // by the rest of a longer one from the run before.
        posix_spawn_file_actions_addopen(&actions, 1, (work_ / "out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (work_ / "err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, HANDHELD_CLI, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    CliResult Finish(pid_t pid) {
        CliResult result;
        int status = 0;
        // The check of pid comes first because waitpid takes -1 to mean any child, so a failed
        // start could otherwise reap some other process.
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        // Read only after the child has ended, when everything it wrote is in the files.
        result.out = ReadText(work_ / "out");
        result.err = ReadText(work_ / "err");
        return result;
    }

    CliResult Run(const std::vector<std::string>& args) { return Finish(Spawn(args)); }

    static bool OneLine(const std::string& text) {
        // The first newline must also be the last character. "a\n" passes, with the newline found
        // at 1 and a size of 2; "a\nb\n" fails, as 1 is not 3. Empty text and text without a final
        // newline fail too.
        return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
    }

    void MakeHandheld() {
        const auto result = Run({"new", dir_});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // Must stay declared before work_: members are initialised in order of declaration, and work_
    // takes its path from this one.
    const kelvo::testing::TempFolder folder_{"kelvo-cli"};
    const std::filesystem::path work_ = folder_.path();
    std::string dir_;
};

TEST_F(CliTest, BadArgumentsGiveOneUsageLineAndExitTwo) {
    // With a real handheld in place, the words themselves are the only thing wrong, so a missing
    // folder cannot be what fails the command.
    MakeHandheld();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"no-such-verb"},
        {"new"},
        {"reg"},
        {"reg", dir_},
        {"reg", dir_, "get", "HKLM\\SOFTWARE"},
        {"reg", dir_, "set", "HKLM\\SOFTWARE", "v", "qword", "1"},
        {"reg", dir_, "list"},
        {"reg", dir_, "frob", "HKLM\\SOFTWARE"},
        {"fs", dir_, "put", "only-one"},
        {"fs", dir_, "copy", "a", "b"},
        {"fs", dir_, "ls"},
        {"run", dir_},
        {"run", dir_, "\\a", "b", "c"},
        {"fault", dir_},
        {"fault", dir_, "set"},
        {"fault", dir_, "list", "extra"},
        {"fault", dir_, "clear", "a", "b"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& arg : args) shown += arg + " ";
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_TRUE(OneLine(result.err)) << shown << "-> " << result.err;
    }
}

// The habits of every command: --version, help of a verb, long options
// with "=" or a space, "--" ending the options, faults naming themselves.
TEST_F(CliTest, KeepsTheHabitsOfACommand) {
    const auto version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "handheld " KELVO_VERSION "\n");

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"fs", "--help"}, {"help", "fs"}}) {
        const auto help = Run(args);
        EXPECT_EQ(help.exitCode, 0) << args[0];
        // rfind with position 0 can match only at the very start, so this tests for a prefix. The
        // same idiom is used for the messages further down.
        EXPECT_EQ(help.out.rfind("usage: handheld fs DIR put LOCAL DEVICEPATH", 0), 0u) << help.out;
        EXPECT_EQ(help.out.find("handheld reg"), std::string::npos) << "the verb's help alone";
    }

    // The whole help and every verb's fit 80 columns; the verbs are those
    // the help lists, so that a new one is held to it too.
    const auto widest = [](const std::string& text) {
        std::size_t columns = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // Columns, not bytes: a byte that continues a UTF-8 character takes none.
            const auto width = static_cast<std::size_t>(
                std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
            columns = std::max(columns, width);
        }
        return columns;
    };
    const auto all = Run({"--help"});
    EXPECT_LE(widest(all.out), 80u) << all.out;
    std::vector<std::string> verbs;
    std::istringstream listing(all.out);
    for (std::string line; std::getline(listing, line);) {
        // The prefix is 11 characters long (two spaces, "handheld" and a space), so substr(11)
        // starts at the verb: "  handheld fs DIR ..." gives "fs".
        if (line.rfind("  handheld ", 0) != 0) continue;
        std::istringstream words(line.substr(11));
        std::string verb;
        words >> verb;
        verbs.push_back(verb);
    }
    // Without this, a change in the layout of the help could leave the list empty and the loop
    // below would pass without checking a verb.
    EXPECT_GE(verbs.size(), 10u) << all.out;
    for (const std::string& verb : verbs) {
        const auto help = Run({verb, "--help"});
        EXPECT_EQ(help.exitCode, 0) << verb;
        EXPECT_LE(widest(help.out), 80u) << help.out;
    }

    // dir_ has not been made yet at this point, so exit code 2 also shows that the options are
    // checked before the folder is opened.
    const auto unknown = Run({"fs", dir_, "ls", "\\", "--bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err,
              "handheld fs: unknown option --bogus; usage: handheld fs DIR put LOCAL DEVICEPATH | "
              "get DEVICEPATH LOCAL | ls DEVICEPATH\n");
    const auto missing = Run({"fs"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err.rfind("handheld fs: DIR is missing; usage: handheld fs DIR", 0), 0u)
        << missing.err;

    // Values with "=" and with a space; "--" lets a word that looks like an
    // option through as an operand.
    for (const std::string spelled : {"--contacts=2", "--contacts 2"}) {
        // Each spelling gets a folder of its own, because `new` refuses one that is already in
        // use.
        const auto made = (work_ / (spelled.find('=') != std::string::npos ? "eq" : "sp")).string();
        std::vector<std::string> args{"new", made};
        if (spelled.find('=') != std::string::npos) {
            args.push_back(spelled);
        } else {
            // Two separate words, as a shell would pass them, and not one word with a space
            // inside.
            args.insert(args.end(), {"--contacts", "2"});
        }
        ASSERT_EQ(Run(args).exitCode, 0) << spelled;
        EXPECT_NE(Run({"contacts", made, "list"}).out.find("2 contacts"), std::string::npos);
    }
    MakeHandheld();
    ASSERT_EQ(Run({"reg", dir_, "set", "HKLM\\Test", "Name", "sz", "--", "-x"}).exitCode, 0);
    EXPECT_EQ(Run({"reg", dir_, "get", "HKLM\\Test", "Name"}).out, "-x\n");
}

TEST_F(CliTest, AMissingHandheldFolderIsOneLineAndExitOne) {
    const std::string missing = (work_ / "nothing-here").string();
    // Every case is well formed, so that the folder is the only fault. That is why the last one
    // names a known fault: `fault set` checks the name before it opens the folder, and an unknown
    // one would give exit code 2.
    const std::vector<std::vector<std::string>> cases = {
        {"reg", missing, "get", "HKLM\\SOFTWARE", "x"},
        {"reg", missing, "list", "HKLM"},
        {"fs", missing, "ls", "\\"},
        {"run", missing, "\\Windows\\a.exe"},
        {"fault", missing, "list"},
        {"fault", missing, "set", "pim.save"},
    };
    for (const auto& args : cases) {
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_TRUE(OneLine(result.err)) << result.err;
        EXPECT_NE(result.err.find("not a handheld folder"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));  // reading verbs make nothing
}

TEST_F(CliTest, NewMakesAHandheldAndRefusesAFolderInUse) {
    MakeHandheld();
    EXPECT_TRUE(Handheld::Open(dir_));
    // The folder now holds a handheld, so the same command that has just worked must fail, and
    // with 1 rather than 2, since its words are right.
    const auto again = Run({"new", dir_});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(OneLine(again.err));

    const auto other = (work_ / "other").string();
    const auto unknown = Run({"new", other, "--no-such-option"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(OneLine(unknown.err)) << unknown.err;
    EXPECT_NE(unknown.err.find("--no-such-option"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(other));  // nothing made before the options were checked

    // A folder that exists but is empty does not count as in use, so `new` fills it.
    std::filesystem::create_directory(work_ / "empty");
    EXPECT_EQ(Run({"new", (work_ / "empty").string()}).exitCode, 0);
    EXPECT_TRUE(Handheld::Open(work_ / "empty"));
}

// The handheld's folder and its stores hold contacts: no other user may
// look in, whatever the umask, and an older folder is made private too.
TEST_F(CliTest, TheHandheldsFolderAndStoresAreItsUsersAlone) {
    // The child inherits the umask. With 0 nothing is masked out, so the private modes found below
    // must come from the command itself. The old umask is put back straight after, as it belongs
    // to the whole test process.
    const mode_t umask_was = umask(0);
    MakeHandheld();
    umask(umask_was);
    const auto mode = [](const std::filesystem::path& path) {
        // perms::all is 0777, so the mask leaves just the read, write and execute bits and drops
        // others such as the sticky bit.
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    EXPECT_EQ(mode(dir_), std::filesystem::perms::owner_all);
    int stores = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".db") continue;
        ++stores;
        EXPECT_EQ(mode(entry.path()),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << entry.path();
    }
    // Shows that the loop really met some stores; with none it would have checked nothing and
    // passed.
    EXPECT_GE(stores, 2);

    // Opened to everybody on purpose. A verb that merely lists is then enough to close the folder
    // again.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    ASSERT_EQ(Run({"contacts", dir_, "list"}).exitCode, 0);
    EXPECT_EQ(mode(dir_), std::filesystem::perms::owner_all);
}

TEST_F(CliTest, RegistryVerbsRoundTrip) {
    MakeHandheld();
    // Written in hexadecimal here; get and list print it in decimal, so 0x10 comes back as 16.
    ASSERT_EQ(
        Run({"reg", dir_, "set", "HKLM\\SOFTWARE\\KelvoAssistant", "BackupFlag", "dword", "0x10"})
            .exitCode,
        0);
    ASSERT_EQ(Run({"reg", dir_, "set", "HKLM\\SOFTWARE\\KelvoAssistant", "Owner", "sz", "Мария"})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"reg", dir_, "set", "HKLM\\SOFTWARE\\KelvoAssistant\\Sub", "X", "dword", "1"})
                  .exitCode,
              0);

    // Key and value are spelled in another case than when they were set, and must still be found.
    EXPECT_EQ(Run({"reg", dir_, "get", "hklm\\software\\kelvoassistant", "backupflag"}).out,
              "16\n");
    EXPECT_EQ(Run({"reg", dir_, "get", "HKLM\\SOFTWARE\\KelvoAssistant", "Owner"}).out, "Мария\n");
    // Subkeys come first, marked by a trailing backslash, then the values with type and data. Only
    // the direct subkey is shown, without the value X inside it.
    EXPECT_EQ(Run({"reg", dir_, "list", "HKLM\\SOFTWARE\\KelvoAssistant"}).out,
              "Sub\\\nBackupFlag REG_DWORD 16\nOwner REG_SZ Мария\n");

    // The command and the library see the same registry.
    auto hh = Handheld::Open(dir_);
    ASSERT_TRUE(hh);
    handheld::RegKey key;
    ASSERT_EQ(
        hh->registry().OpenKey(handheld::HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", key),
        handheld::ERROR_SUCCESS);
    std::uint32_t flag = 0;
    // Read through the library in the test's own process, although another process wrote it: the
    // value has to have reached the handheld's folder.
    ASSERT_EQ(key.QueryDword(u"BackupFlag", flag), handheld::ERROR_SUCCESS);
    EXPECT_EQ(flag, 16u);

    // Text that is no number is a failure with exit code 1, whereas an unknown type, such as
    // "qword" in the test of bad arguments, is a usage fault with exit code 2.
    const auto badNumber =
        Run({"reg", dir_, "set", "HKLM\\SOFTWARE\\KelvoAssistant", "CurItem", "dword", "lots"});
    EXPECT_EQ(badNumber.exitCode, 1);
    EXPECT_TRUE(OneLine(badNumber.err));
    EXPECT_EQ(Run({"reg", dir_, "get", "HKXX\\SOFTWARE", "x"}).exitCode, 1);

    // The order counts from here on. First one value goes while its key stays; then the key is
    // deleted and must take its subkey Sub along; at last a second delete of the same key fails,
    // as nothing is left.
    ASSERT_EQ(Run({"reg", dir_, "delete", "HKLM\\SOFTWARE\\KelvoAssistant", "Owner"}).exitCode, 0);
    EXPECT_EQ(Run({"reg", dir_, "get", "HKLM\\SOFTWARE\\KelvoAssistant", "Owner"}).exitCode, 1);
    ASSERT_EQ(Run({"reg", dir_, "delete", "HKLM\\SOFTWARE\\KelvoAssistant"}).exitCode, 0);
    EXPECT_EQ(Run({"reg", dir_, "list", "HKLM\\SOFTWARE\\KelvoAssistant\\Sub"}).exitCode, 1);
    EXPECT_EQ(Run({"reg", dir_, "delete", "HKLM\\SOFTWARE\\KelvoAssistant"}).exitCode, 1);
}

TEST_F(CliTest, FileVerbsCopyBothWaysAndStayInsideTheHandheld) {
    MakeHandheld();
    // As 7 and 256 share no factor, the pattern runs through all 256 byte values before it
    // repeats. It thus holds zeros, line ends and bytes above 127, which a copy that treated the
    // file as text could spoil.
    std::string payload(300000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(work_ / "local.bin", std::ios::binary) << payload;

    ASSERT_EQ(
        Run({"fs", dir_, "put", (work_ / "local.bin").string(), "\\Windows\\RestoreContacts.cvs"})
            .exitCode,
        0);
    ASSERT_EQ(
        Run({"fs", dir_, "get", "\\WINDOWS\\restorecontacts.cvs", (work_ / "back.bin").string()})
            .exitCode,
        0);
    EXPECT_EQ(ReadText(work_ / "back.bin"), payload);
    const auto listing = Run({"fs", dir_, "ls", "\\windows"});
    EXPECT_EQ(listing.exitCode, 0);
    // The name is listed as `put` spelled it, although `get` and `ls` used another case; the
    // number is the size in bytes.
    EXPECT_EQ(listing.out, "RestoreContacts.cvs 300000\n");
    EXPECT_NE(Run({"fs", dir_, "ls", "\\"}).out.find("Windows\\\n"), std::string::npos);

    const auto missing = Run({"fs", dir_, "get", "\\Windows\\none.cvs", (work_ / "x").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(OneLine(missing.err));
    // The path tries to climb out of the device's root by two levels. It must be refused, and the
    // two checks below look for a stray file both beside the handheld's folder and directly inside
    // it.
    const auto escape =
        Run({"fs", dir_, "put", (work_ / "local.bin").string(), "\\..\\..\\escaped.bin"});
    EXPECT_EQ(escape.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(work_ / "escaped.bin"));
    EXPECT_FALSE(std::filesystem::exists(work_ / "hh" / "escaped.bin"));
}

TEST_F(CliTest, FaultVerbsSetListAndClear) {
    MakeHandheld();
    ASSERT_EQ(
        Run({"fault", dir_, "set", "fs.busy:\\Windows\\RestoreContacts.cvs", "1500"}).exitCode, 0);
    // Set without a value, so the list shows the bare name, while the fault above is shown as
    // NAME=VALUE.
    ASSERT_EQ(Run({"fault", dir_, "set", "pim.save"}).exitCode, 0);
    EXPECT_EQ(Run({"fault", dir_, "list"}).out,
              "fs.busy:\\Windows\\RestoreContacts.cvs=1500\npim.save\n");
    auto hh = Handheld::Open(dir_);
    ASSERT_TRUE(hh);
    // The value was set as text by the command and is read here as a number by the library, under
    // the full name with its path.
    EXPECT_EQ(hh->faults().Number("fs.busy:\\Windows\\RestoreContacts.cvs", 0), 1500);
    ASSERT_EQ(Run({"fault", dir_, "clear", "pim.save"}).exitCode, 0);
    EXPECT_EQ(Run({"fault", dir_, "list"}).out, "fs.busy:\\Windows\\RestoreContacts.cvs=1500\n");
    // Without a name, clear removes all the faults that are left.
    ASSERT_EQ(Run({"fault", dir_, "clear"}).exitCode, 0);
    EXPECT_EQ(Run({"fault", dir_, "list"}).out, "");
}

// Only a fault some library reads is set; a mistyped name or action is a
// usage fault that says what is wrong, and the help lists every fault.
TEST_F(CliTest, FaultTakesOnlyTheNamesTheLibrariesRead) {
    MakeHandheld();
    // Covers each form a name can take: pim.item with and without its optional argument,
    // reg.readfail with none, and fs.writefail with a path.
    for (const std::string name : {"pim.item", "pim.item:3", "sim.read:2", "reg.readfail",
                                   "fs.writefail:\\Windows\\x.cvs", "connmgr.provision.delay"})
        EXPECT_EQ(Run({"fault", dir_, "set", name}).exitCode, 0) << name;
    // Empties the switchboard, so that the empty list checked after the refusals proves that no
    // refused name was stored.
    ASSERT_EQ(Run({"fault", dir_, "clear"}).exitCode, 0);

    const struct {
        std::vector<std::string> words;
        std::string problem;
    } refused[] = {
        {{"set", "pim.opne"}, "no library reads a fault \"pim.opne\""},
        {{"set", "fs.busy"}, "no library reads a fault \"fs.busy\""},  // needs its path
        {{"set", "reg.readfail:x"}, "no library reads a fault \"reg.readfail:x\""},  // takes none
        {{"set", "sim.read:"}, "no library reads a fault \"sim.read:\""},
        {{"bogus"}, "\"bogus\" is none of set, clear and list"},
        {{}, "set, clear or list is missing"},
    };
    for (const auto& c : refused) {
        std::vector<std::string> args{"fault", dir_};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << c.problem;
        EXPECT_TRUE(OneLine(result.err)) << result.err;
        EXPECT_EQ(result.err.rfind("handheld fault: " + c.problem, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("; usage: handheld fault DIR set NAME"), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(Run({"fault", dir_, "list"}).out, "");

    const std::string help = Run({"fault", "--help"}).out;
    // The notation tells what a fault takes: ":PATH" is a required argument, "[:I]" an optional
    // one, and "[MS]" or "[N]" an optional value.
    for (const char* listed :
         {"fs.busy:PATH [MS]", "proc.startfail [N]", "pim.item[:I] [N]", "pim.stream.write:ID [N]",
          "sim.read:J [N]", "connmgr.provision.failafter [N]"})
        EXPECT_NE(help.find(listed), std::string::npos) << listed << " in\n" << help;
}

// Adds a program to run: the test helper is copied into a new handheld as \Windows\Tolvane.exe.
// What the helper does is chosen by the command line it is given, such as "exit 7" or "sleep".
class CliRunTest : public CliTest {
protected:
    void SetUp() override {
        // Must come first, since it sets dir_, which both MakeHandheld and the copy below use.
        CliTest::SetUp();
        MakeHandheld();
        ASSERT_EQ(Run({"fs", dir_, "put", HANDHELD_TEST_HELPER, "\\Windows\\Tolvane.exe"}).exitCode,
                  0);
    }
};

TEST_F(CliRunTest, RunExitsWithTheProcessExitCode) {
    EXPECT_EQ(Run({"run", dir_, "\\Windows\\Tolvane.exe", "exit 7"}).exitCode, 7);
    EXPECT_EQ(Run({"run", dir_, "\\windows\\tolvane.exe", "report BackupAll and more"}).exitCode,
              0);
    // The helper leaves its command line in the registry, which lets the test see that the words
    // arrived whole, with their spaces.
    EXPECT_EQ(Run({"reg", dir_, "get", "HKLM\\Test", "CommandLine"}).out,
              "report BackupAll and more\n");
    // Exit code 1 could also be a process's own, so the line on stderr is checked as well: it
    // shows that the command itself failed.
    const auto missing = Run({"run", dir_, "\\Windows\\Nothing.exe"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(OneLine(missing.err));
}

TEST_F(CliRunTest, AProcessStartedByTheCommandCanBeTerminatedFromAnotherProcess) {
    // Spawn and not Run, because Run would wait for a process that is meant to be still running
    // while the test looks at it.
    const pid_t cli = Spawn({"run", dir_, "\\Windows\\Tolvane.exe", "sleep"});
    ASSERT_GT(cli, 0);
    auto hh = Handheld::Open(dir_);
    ASSERT_TRUE(hh);
    // Starting the command and its process can take long on a loaded
    // machine: wait for the process to show, with a generous bound.
    std::vector<handheld::ProcessEntry> snapshot;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((snapshot = hh->processes().Snapshot()).empty() &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop ends either when a process shows or when the time is up; this tells the two apart
    // before snapshot[0] is used.
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].imageName, u"Tolvane.exe");
    auto process = hh->processes().Open(snapshot[0].processId);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->ExitCode(), handheld::STILL_ACTIVE);
    ASSERT_EQ(process->Terminate(5), handheld::ERROR_SUCCESS);
    // Finish waits for the command to exit, so the snapshot on the next line is taken only after
    // the command has seen its process end.
    EXPECT_EQ(Finish(cli).exitCode, 5);  // the parent learnt the code it was terminated with
    EXPECT_TRUE(hh->processes().Snapshot().empty());
}

}  // namespace
