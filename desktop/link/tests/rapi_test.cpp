/*
 * Drives the Ce calls against a served handheld and checks both what they return and what they
 * leave behind. RapiTest connects to a server inside the test process, so a test can make a call
 * over the link and then look at, or change, the same file system and registry directly through
 * device_. KilledServerTest instead runs the server as a child process, which can be frozen and
 * killed while a call is waiting for its reply.
 */
#include <gtest/gtest.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/scoped_remote.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <numeric>
#include <thread>

#include "device_fixture.h"

extern char** environ;

namespace kelvo::link {
namespace {

using std::chrono::milliseconds;

class RapiTest : public DeviceTest {
protected:
    void SetUp() override {
        // The order matters: the base class points the adapter at the test's socket, Serve puts a
        // server there, and only then can ConnectDevice find one. A fatal failure here keeps the
        // test body from running.
        DeviceTest::SetUp();
        Serve();
        ASSERT_TRUE(ConnectDevice());
    }
};

// Makes bytes that depend on their position. The product alone repeats every 256 bytes, so the
// shifted index is mixed in: byte 0 is 0, while byte 512 is 0 ^ 1 = 1. Data moved by 512 bytes
// therefore does not compare equal.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 9));
    return bytes;
}

TEST_F(RapiTest, FilesCrossInBlocksAndEndWithAnEmptyRead) {
    // The sizes cover an empty file, a single byte, exactly one block, and a file that ends in a
    // partial block.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{1'048'576}, std::size_t{2'500'000}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes = Pattern(size);
        {
            // The inner scope ends the writer's handle before the file is read back. CREATE_ALWAYS
            // empties the file left by the previous size, so no old bytes can remain behind a
            // shorter one.
            ScopedCeHandle out(CeCreateFile(u"\\Windows\\RestoreContacts.cvs", GENERIC_WRITE, 0,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
            ASSERT_TRUE(out.valid());
            // For 2,500,000 bytes this writes 1,048,576 twice and then the remaining 402,848. For
            // size 0 the loop does not run, and creating the file is all that happens.
            for (std::size_t at = 0; at < size; at += 1'048'576) {
                const auto count =
                    static_cast<std::uint32_t>(std::min<std::size_t>(1'048'576, size - at));
                std::uint32_t written = 0;
                ASSERT_TRUE(CeWriteFile(out.get(), bytes.data() + at, count, &written));
                EXPECT_EQ(written, count);
            }
        }
        EXPECT_EQ(device_->fileSystem().ReadAll(u"\\Windows\\RestoreContacts.cvs"), bytes);

        ScopedCeHandle in(CeCreateFile(u"\\Windows\\RestoreContacts.cvs", GENERIC_READ, 0,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(in.valid());
        std::vector<std::uint8_t> block(1'048'576), back;
        std::uint32_t read = 0;
        // The end of the file is a read that succeeds with a count of 0, not a failed read. The
        // largest size thus takes at least four reads, three with data and the empty one; the
        // empty file ends at the first.
        do {
            ASSERT_TRUE(CeReadFile(in.get(), block.data(), 1'048'576, &read));
            back.insert(back.end(), block.begin(), block.begin() + read);
        } while (read != 0);
        EXPECT_EQ(back, bytes);
    }
}

TEST_F(RapiTest, AbsentFilesAndFailedCallsGiveThePlatformsValues) {
    EXPECT_EQ(CeGetFileAttributes(u"\\Windows\\Tolvane.exe"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(CeCreateFile(u"\\Windows\\Tolvane.exe", GENERIC_READ, 0, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL),
              INVALID_HANDLE_VALUE);
    EXPECT_NE(CeGetLastError(), 0u);
    EXPECT_FALSE(CeCloseHandle(INVALID_HANDLE_VALUE));
    std::uint8_t byte = 0;
    // Starts away from zero so that the check below proves the failed read cleared the count.
    std::uint32_t count = 7;
    EXPECT_FALSE(CeReadFile(12345, &byte, 1, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(CeDeleteFile(u"\\Windows\\Tolvane.exe"));
    ProcessInformation info;
    EXPECT_FALSE(CeCreateProcess(u"\\Windows\\Tolvane.exe", u"BackupAll", &info));
    HKey key = 0;
    EXPECT_NE(CeRegOpenKeyEx(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant", &key),
              ERROR_SUCCESS);
}

TEST_F(RapiTest, DevicePathsCannotLeaveTheHandheldFolder) {
    // A real file outside the handheld's folder, inside the test's own base folder, serves as the
    // target the climbing paths must not reach.
    std::filesystem::create_directories(base_ / "etc");
    std::ofstream(base_ / "etc" / "passwd") << "secret";
    for (std::u16string_view path :
         {u"\\..\\..\\etc\\passwd", u"\\Windows\\..\\..\\..\\etc\\passwd"}) {
        EXPECT_EQ(CeGetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(CeCreateFile(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(CeCreateFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL),
                  INVALID_HANDLE_VALUE);
        // The result is not checked here; the file's unchanged text below shows that neither this
        // delete nor the CREATE_ALWAYS above got to it.
        CeDeleteFile(path);
    }
    std::string text;
    std::ifstream(base_ / "etc" / "passwd") >> text;
    EXPECT_EQ(text, "secret");
}

TEST_F(RapiTest, StatusKeyValuesGoBothWays) {
    ScopedCeKey key;
    std::uint32_t disposition = 0;
    ASSERT_EQ(CeRegCreateKeyEx(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant", key.out(),
                               &disposition),
              ERROR_SUCCESS);
    // 1 is the Win32 value for a newly created key, as opposed to an existing one that was opened.
    EXPECT_EQ(disposition, 1u);
    const std::uint32_t zero = 0;
    EXPECT_EQ(CeRegSetValueEx(key.get(), u"BackupFlag", REG_DWORD,
                              reinterpret_cast<const std::uint8_t*>(&zero), 4),
              ERROR_SUCCESS);

    // The agent's side writes through the handheld's registry.
    handheld::RegKey agent;
    // The agent's path has no leading backslash, yet it names the same key that the link created
    // with one.
    ASSERT_EQ(device_->registry().OpenKey(handheld::HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant",
                                          agent),
              0u);
    ASSERT_EQ(agent.SetDword(u"BackupFlag", 2), 0u);

    // The size goes in as the room in the buffer and comes back as the length of the value, 4 for
    // a DWORD.
    std::uint32_t value = 0, size = 4, type = 0;
    ASSERT_EQ(CeRegQueryValueEx(key.get(), u"BackupFlag", &type,
                                reinterpret_cast<std::uint8_t*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_NE(CeRegQueryValueEx(key.get(), u"TotalItem", nullptr,
                                reinterpret_cast<std::uint8_t*>(&value), &size),
              ERROR_SUCCESS);
}

// The wait ends when the agent's side writes another value: WAIT_TIMEOUT
// here would mean the change went unseen for five seconds.
TEST_F(RapiTest, AWaitOnAStatusValueEndsWithTheAgentsWrite) {
    ScopedCeKey key;
    ASSERT_EQ(CeRegCreateKeyEx(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant", key.out()),
              ERROR_SUCCESS);
    const std::uint32_t one = 1;
    const auto* seen = reinterpret_cast<const std::uint8_t*>(&one);
    ASSERT_EQ(CeRegSetValueEx(key.get(), u"BackupFlag", REG_DWORD, seen, 4), ERROR_SUCCESS);
    // The stored value still equals the one passed as seen, so nothing ends this wait and its 20
    // ms run out.
    EXPECT_EQ(CeRegWaitForChange(key.get(), u"BackupFlag", seen, 4, 20), WAIT_TIMEOUT);

    handheld::RegKey agent;
    ASSERT_EQ(device_->registry().OpenKey(handheld::HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant",
                                          agent),
              0u);
    // The agent writes from another thread because the wait below blocks this one. The 30 ms give
    // that wait time to begin before the value changes.
    std::future<std::uint32_t> write = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(milliseconds(30));
        return agent.SetDword(u"BackupFlag", 2);
    });
    EXPECT_EQ(CeRegWaitForChange(key.get(), u"BackupFlag", seen, 4, kMaxRegWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(write.get(), 0u);

    // The limit itself was accepted above; one millisecond more is refused as a bad parameter
    // rather than shortened to fit.
    EXPECT_EQ(CeRegWaitForChange(key.get(), u"BackupFlag", seen, 4, kMaxRegWaitMs + 1),
              WAIT_FAILED);
    EXPECT_EQ(CeGetLastError(), base::win32::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CeRegWaitForChange(0, u"BackupFlag", seen, 4, 20), WAIT_FAILED);
    EXPECT_EQ(CeGetLastError(), base::win32::ERROR_INVALID_HANDLE);
}

TEST_F(RapiTest, ProcessesStartFromTheHandheldsFileSystem) {
    // The image has to be a program this machine can run, so the system's own true is copied in
    // under the handheld name. It ignores its arguments and exits at once.
    std::ifstream program("/bin/true", std::ios::binary);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(program)),
                                          std::istreambuf_iterator<char>());
    ASSERT_EQ(device_->fileSystem().WriteAll(u"\\Windows\\Tolvane.exe", image), 0u);
    ProcessInformation info;
    EXPECT_TRUE(CeCreateProcess(u"\\Windows\\Tolvane.exe", u"NetWork", &info));
    EXPECT_NE(info.dwProcessId, 0u);
}

// A server in a process of its own, so that it can be stopped and killed.
class ChildServer {
public:
    // Starts the server with its standard output on a pipe and blocks until it has written
    // "ready", so a test can connect without polling. If the pipe or the start fails, ready()
    // stays false and there is no process to kill.
    ChildServer(const std::filesystem::path& dir, const std::filesystem::path& socket) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string program = REMOTE_TEST_SERVER;
        std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                                   const_cast<char*>(dir.c_str()),
                                   const_cast<char*>(socket.c_str()), nullptr};
        // posix_spawn returns an error number and may leave the process id unspecified on failure;
        // -1 keeps Freeze and Kill from signalling some other process.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Our copy of the write end must be closed before the read: while it is open, a server
        // that exits without a word would leave the read waiting for ever instead of at end of
        // file.
        close(pipeFds[1]);
        // Five characters and a terminating zero, so that the buffer can be turned into a string.
        char ready[6] = {};
        ready_ = pid_ > 0 && read(pipeFds[0], ready, 5) == 5 && std::string(ready) == "ready";
        close(pipeFds[0]);
    }
    ~ChildServer() { Kill(); }
    bool ready() const { return ready_; }
    // Returns once every thread of the server has stopped: a stop signal is
    // only acted on when the server is next scheduled, and until then its
    // session thread can still answer.
    bool Freeze() const {
        if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
        int status = 0;
        // WUNTRACED makes waitpid report a child that has stopped, not only one that has ended. An
        // interrupted wait is taken up again.
        while (waitpid(pid_, &status, WUNTRACED) == -1)
            if (errno != EINTR) return false;
        return WIFSTOPPED(status);
    }
    // SIGKILL also ends a stopped process. Waiting afterwards reaps the child, and clearing the id
    // makes a second call, such as the destructor's, do nothing.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Does not call Serve: the child server takes the fixture's folder and socket instead.
class KilledServerTest : public DeviceTest {};

TEST_F(KilledServerTest, ThePendingCallFailsPromptlyAndSoDoTheNextOnes) {
    ChildServer child(dir_, socket_);
    ASSERT_TRUE(child.ready());
    ASSERT_TRUE(ConnectDevice());
    ScopedCeHandle out(CeCreateFile(u"\\Windows\\BackupContacts.cvs", GENERIC_WRITE, 0,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(out.valid());
    const std::vector<std::uint8_t> block = Pattern(1'048'576);
    std::uint32_t written = 0;
    // A first block that goes through shows that the handle and the session work, so the later
    // failure is due to the server's death.
    ASSERT_TRUE(CeWriteFile(out.get(), block.data(), 1'048'576, &written));

    // Frozen, the server leaves the next block unanswered: the call is pending
    // when the server dies.
    ASSERT_TRUE(child.Freeze());
    // The call captures locals by reference. That holds even if an assertion leaves the test
    // early, because the future's destructor waits for the call to finish.
    auto pending = std::async(std::launch::async, [&] {
        std::uint32_t count = 0;
        return CeWriteFile(out.get(), block.data(), 1'048'576, &count);
    });
    EXPECT_EQ(pending.wait_for(milliseconds(100)), std::future_status::timeout)
        << "the call did not wait for a reply";
    const auto killedAt = std::chrono::steady_clock::now();
    child.Kill();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "hangs after the server died";
    // Ended by the server's death, not by the ten-second reply limit; the
    // margin leaves room for a loaded machine to reap the killed server.
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, std::chrono::seconds(3));
    EXPECT_FALSE(pending.get());

    std::uint8_t byte = 0;
    std::uint32_t count = 0;
    // The handle, a call without one and a new connect are each tried, since no server is left on
    // the socket.
    EXPECT_FALSE(CeReadFile(out.get(), &byte, 1, &count));
    EXPECT_EQ(CeGetFileAttributes(u"\\Windows"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(ConnectDevice());
}

}  // namespace
}  // namespace kelvo::link
