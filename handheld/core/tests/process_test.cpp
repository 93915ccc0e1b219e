/*
 * Checks how programs stored in the handheld's file system are started, listed, opened, waited for
 * and ended. SetUp installs a helper as Tolvane.exe, and the first word of its command line picks
 * what it does: sleep, exit with a code, or report what it was given. Results come back as an exit
 * code or as values under HKLM\Test. A second Handheld opened on the same folder plays the part of
 * another process, so handles exist both in the starter and in one that merely opened the process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "handheld/core/processes.h"
#include "handheld/core/program_folder.h"
#include "handheld/core/text.h"
#include "test_handheld.h"

extern char** environ;

namespace handheld {
namespace {

using testing::HandheldTest;

// The view of a literal stops before its terminating zero, so the files written from it hold just
// the visible text.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class ProcessTest : public HandheldTest {
protected:
    void SetUp() override {
        HandheldTest::SetUp();
        InstallHelper(u"\\Windows\\Tolvane.exe");
    }
    Processes& procs() { return hh_->processes(); }

    static bool Listed(const std::vector<ProcessEntry>& list, std::uint32_t pid) {
        return std::any_of(list.begin(), list.end(),
                           [&](const ProcessEntry& e) { return e.processId == pid; });
    }
};

TEST_F(ProcessTest, SnapshotListsLiveProcessesAndTerminateEndsThem) {
    // The path is spelled in another case than the installed file on purpose: the start must still
    // find it, and the snapshot below must show the file's own spelling.
    auto first = procs().Start(u"\\WINDOWS\\tolvane.EXE", u"sleep");
    auto second = procs().Start(u"\\Windows\\Tolvane.exe", u"sleep");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ExitCode(), STILL_ACTIVE);

    // Another view of the same handheld, as the agent in its own process has.
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    const auto snapshot = other->processes().Snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0].processId, first->processId());  // in order of starting
    EXPECT_EQ(snapshot[1].processId, second->processId());
    EXPECT_EQ(snapshot[0].imageName, u"Tolvane.exe");  // spelled as in fs/
    EXPECT_EQ(snapshot[0].imagePath, u"\\Windows\\Tolvane.exe");
    EXPECT_EQ(snapshot[0].commandLine, u"sleep");

    // This handle comes from an object that did not start the process, so it tests ending and
    // waiting without being the parent.
    auto opened = other->processes().Open(first->processId());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Terminate(0), ERROR_SUCCESS);
    // The exit code is read after a wait, as a successful Terminate is a request and STILL_ACTIVE
    // could still be seen for a moment.
    ASSERT_EQ(first->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(first->ExitCode(), 0u);
    EXPECT_EQ(opened->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(opened->ExitCode(), 0u);  // learnt from the table by a process that is not the parent
    EXPECT_EQ(opened->Terminate(0), ERROR_ACCESS_DENIED);  // already ended

    const auto after = other->processes().Snapshot();
    EXPECT_FALSE(Listed(after, first->processId()));
    EXPECT_TRUE(Listed(after, second->processId()));
    // An ended process cannot be opened again by its id, even though two handles to it, first and
    // opened, are still held here.
    EXPECT_FALSE(other->processes().Open(first->processId()));

    EXPECT_EQ(second->Terminate(5), ERROR_SUCCESS);
    EXPECT_EQ(second->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(second->ExitCode(), 5u);
    EXPECT_TRUE(procs().Snapshot().empty());
}

TEST_F(ProcessTest, ExitCodesAndWaiting) {
    // 200 needs all eight bits of an exit status; taken as a signed byte it would come back as
    // -56.
    for (const std::uint32_t code : {0u, 7u, 200u}) {
        auto process =
            procs().Start(u"\\Windows\\Tolvane.exe", u"exit " + ToUtf16(std::to_string(code)));
        ASSERT_TRUE(process);
        ASSERT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(process->ExitCode(), code);
    }
    auto sleeper = procs().Start(u"\\Windows\\Tolvane.exe", u"sleep");
    ASSERT_TRUE(sleeper);
    // A zero timeout polls: it answers at once that the process still runs, where INFINITE would
    // block until it ends.
    EXPECT_EQ(sleeper->Wait(0), WAIT_TIMEOUT);
    sleeper->Terminate(0);
    EXPECT_EQ(sleeper->Wait(INFINITE), WAIT_OBJECT_0);
}

TEST_F(ProcessTest, ProcessGetsItsHandheldAndWholeCommandLine) {
    // Double spaces and quotes are what would be lost if the line were split into arguments and
    // joined again on the way to the process.
    auto process = procs().Start(u"\\Windows\\Tolvane.exe", u"report  two  spaces \"and quotes\"");
    ASSERT_TRUE(process);
    ASSERT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(process->ExitCode(), 0u);
    RegKey key;
    ASSERT_EQ(hh_->registry().OpenKey(HKEY_LOCAL_MACHINE, u"Test", key), ERROR_SUCCESS);
    std::u16string dir, commandLine;
    ASSERT_EQ(key.QueryString(u"Dir", dir), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryString(u"CommandLine", commandLine), ERROR_SUCCESS);
    EXPECT_EQ(dir, ToUtf16(hh_->root().string()));
    EXPECT_EQ(commandLine, u"report  two  spaces \"and quotes\"");
}

// The agent runs from fs/, so it can only find the handheld's own programs
// (the provisioning process) through the folder its starter hands down.
TEST_F(ProcessTest, ProcessLearnsWhereTheHandheldsProgramsAre) {
    struct Case {
        const char* inherited;  // KELVO_HANDHELD_PROGRAMS of the starter, or none
        std::string expected;
    };
    // With no inherited value, the expected folder is the one this process works out for itself,
    // read here before the loop changes the environment.
    const Case cases[] = {
        {nullptr, HandheldProgramFolder().string()},
        {"/opt/kelvo/bin", "/opt/kelvo/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inherited ? c.inherited : "(none)");
        // The starter is this very process, so its own environment is changed to play one that did
        // or did not inherit a folder.
        if (c.inherited)
            setenv(kProgramFolderEnv, c.inherited, 1);
        else
            unsetenv(kProgramFolderEnv);
        auto process = procs().Start(u"\\Windows\\Tolvane.exe", u"report");
        // Cleared as soon as the child has started, so the setting reaches neither the next case
        // nor later tests in this process.
        unsetenv(kProgramFolderEnv);
        ASSERT_TRUE(process);
        ASSERT_EQ(process->Wait(INFINITE), WAIT_OBJECT_0);
        // Both rounds read the same value, which is why the wait above must come first: in the
        // second round an early read would find the report of the first.
        RegKey key;
        ASSERT_EQ(hh_->registry().OpenKey(HKEY_LOCAL_MACHINE, u"Test", key), ERROR_SUCCESS);
        std::u16string programs;
        ASSERT_EQ(key.QueryString(u"Programs", programs), ERROR_SUCCESS);
        EXPECT_EQ(programs, ToUtf16(c.expected));
    }
    EXPECT_FALSE(HandheldProgramFolder().empty());
}

TEST_F(ProcessTest, OnlyExecutablesForThisMachineInsideFsStart) {
    ASSERT_EQ(hh_->fileSystem().WriteAll(u"\\Windows\\script.exe", Bytes("#!/bin/sh\nexit 0\n")),
              ERROR_SUCCESS);
    ASSERT_EQ(hh_->fileSystem().WriteAll(u"\\Windows\\text.exe", Bytes("MZ not an ELF")),
              ERROR_SUCCESS);
    // An ELF header for another machine (ARM, as the real handheld).
    std::vector<std::uint8_t> arm(64, 0);
    // After the four magic bytes come the class (1, 32-bit) and the byte order (1, little-endian).
    // Byte 18 is the low half of the machine field, where 40 means ARM. The file thus passes for
    // ELF and has to be refused because of its header's contents.
    arm[0] = 0x7F, arm[1] = 'E', arm[2] = 'L', arm[3] = 'F', arm[4] = 1, arm[5] = 1, arm[18] = 40;
    ASSERT_EQ(hh_->fileSystem().WriteAll(u"\\Windows\\arm.exe", arm), ERROR_SUCCESS);

    struct Case {
        std::u16string path;
        std::uint32_t error;
    };
    const Case cases[] = {
        {u"\\Windows\\script.exe", ERROR_BAD_EXE_FORMAT},
        {u"\\Windows\\text.exe", ERROR_BAD_EXE_FORMAT},
        {u"\\Windows\\arm.exe", ERROR_BAD_EXE_FORMAT},
        {u"\\Windows\\missing.exe", ERROR_FILE_NOT_FOUND},
        {u"\\Windows", ERROR_FILE_NOT_FOUND},
        {u"\\..\\..\\bin\\true", ERROR_FILE_NOT_FOUND},
        {u"/bin/true", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a start that failed without reporting an error shows up as 0 and
        // not as the previous case's code. A file of the wrong format is told apart from a path
        // that names no file in fs/, be it missing, a folder, or a host path such as /bin/true.
        std::uint32_t error = 0;
        EXPECT_FALSE(procs().Start(c.path, u"", &error)) << ToUtf8(c.path);
        EXPECT_EQ(error, c.error) << ToUtf8(c.path);
    }
    // Refused starts must not leave entries behind in the process table.
    EXPECT_TRUE(procs().Snapshot().empty());

    // The count of 1 makes a single start fail: the next one takes the fault, and the one after it
    // succeeds with the same arguments.
    hh_->faults().Set("proc.startfail", "1");
    std::uint32_t error = 0;
    EXPECT_FALSE(procs().Start(u"\\Windows\\Tolvane.exe", u"exit 0", &error));
    EXPECT_EQ(error, ERROR_GEN_FAILURE);
    EXPECT_TRUE(procs().Start(u"\\Windows\\Tolvane.exe", u"exit 0"));  // the fault was used up
}

TEST_F(ProcessTest, ProcessesThatAreNotTheHandheldsAreNeverOpened) {
    pid_t outsider = 0;
    const char* argv[] = {"sleep", "30", nullptr};
    // Spawned directly and not through Processes, so the handheld's table has no entry for it
    // although it is a real child of this process.
    ASSERT_EQ(posix_spawnp(&outsider, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);

    // A foreign child, this test itself, the init process, zero and a very high number all get the
    // same answer, so the error does not tell whether such a process exists.
    for (const auto pid : {static_cast<std::uint32_t>(outsider), Processes::CurrentProcessId(), 1u,
                           0u, 0x7FFFFFF0u}) {
        std::uint32_t error = 0;
        EXPECT_FALSE(procs().Open(pid, &error)) << pid;
        EXPECT_EQ(error, ERROR_ACCESS_DENIED) << pid;
    }
    EXPECT_TRUE(procs().Snapshot().empty());
    // The outsider is still running: nothing was sent to it.
    int status = 0;
    // With WNOHANG, 0 means the child exists and has not changed state; had it been killed, its
    // own id would come back.
    EXPECT_EQ(waitpid(outsider, &status, WNOHANG), 0);
    // The second waitpid reaps the child, which would otherwise stay as a zombie until the test
    // program ends.
    kill(outsider, SIGKILL);
    waitpid(outsider, &status, 0);
}

}  // namespace
}  // namespace handheld
