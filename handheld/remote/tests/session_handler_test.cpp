#include "session_handler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "handheld_fixture.h"

namespace handheld::remote {
namespace {

namespace wire = kelvo::wire;

class SessionHandlerTest : public HandheldFolder {
protected:
    // The handler is built on *device_, so the base set-up runs first, and TearDown drops the
    // handler before the base takes its part down.
    void SetUp() override {
        HandheldFolder::SetUp();
        handler_ = std::make_unique<SessionHandler>(*device_);
    }
    void TearDown() override {
        handler_.reset();
        HandheldFolder::TearDown();
    }
    wire::Reply Do(const wire::Request& request) { return handler_->Handle(request); }
    // Returns just the handle and drops the error code; the tests treat 0 as failure. Tests that
    // care about the error send CreateFileRequest through Do instead.
    std::uint32_t Create(std::u16string path, std::uint32_t access, std::uint32_t disposition) {
        return Do(wire::CreateFileRequest{std::move(path), access, 0, disposition,
                                          FILE_ATTRIBUTE_NORMAL})
            .value;
    }

    std::unique_ptr<SessionHandler> handler_;
};

TEST_F(SessionHandlerTest, FileWrittenInBlocksReadsBackTheSame) {
    // One full block and a short one: 1,048,576 + 12,345 = 1,060,921 bytes, so the transfer cannot
    // fit in a single request.
    std::vector<std::uint8_t> bytes(wire::kMaxTransferBytes + 12345);
    // The uint8_t counter wraps from 255 to 0, so the pattern starts at 7 and repeats every 256
    // bytes.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    const std::uint32_t out =
        Create(u"\\Windows\\BackupContacts.cvs", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(out, 0u);
    for (std::size_t at = 0; at < bytes.size(); at += wire::kMaxTransferBytes) {
        // The min keeps subspan inside the vector: at 0 the block is 1,048,576 bytes, at 1,048,576
        // it is the remaining 12,345.
        const auto block = std::span(bytes).subspan(
            at, std::min<std::size_t>(wire::kMaxTransferBytes, bytes.size() - at));
        const wire::Reply reply = Do(wire::WriteFileRequest{out, block});
        ASSERT_EQ(reply.error, 0u);
        EXPECT_EQ(reply.value, block.size());
    }
    EXPECT_EQ(Do(wire::CloseHandleRequest{out}).error, 0u);
    EXPECT_EQ(handler_->openFiles(), 0u);

    // Spelled in different case from the path written above, so this open succeeds only if names
    // are matched without regard to case.
    const std::uint32_t in = Create(u"\\WINDOWS\\backupcontacts.CVS", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(in, 0u);
    std::vector<std::uint8_t> back;
    // End of file is a successful reply with no data, which is what ends the loop. A failing read
    // leaves the test through the ASSERT, so it cannot loop forever.
    for (;;) {
        const wire::Reply reply = Do(wire::ReadFileRequest{in, wire::kMaxTransferBytes});
        ASSERT_EQ(reply.error, 0u);
        if (reply.data.empty()) break;
        // reply.data is only a view, so the bytes are copied before the next request is made.
        back.insert(back.end(), reply.data.begin(), reply.data.end());
    }
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(Do(wire::GetFileAttributesRequest{u"\\Windows\\BackupContacts.cvs"}).error, 0u);
}

TEST_F(SessionHandlerTest, PathsLeavingTheFileSystemReachNothing) {
    // Files beside the handheld's fs/ and beside its folder that an escaping
    // path would name.
    std::filesystem::create_directories(base_ / "etc");
    const auto outside = base_ / "etc" / "passwd";  // where \..\..\etc\passwd would land
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // request runs.
    std::ofstream(outside) << "secret";
    std::ofstream(dir_ / "registry.txt") << "keep";
    std::filesystem::create_directories(dir_ / "fs" / "Windows");
    // Gives the first hostile path a way out that contains no "..", so checking the path's text
    // alone would not stop it; the link itself has to be noticed.
    std::filesystem::create_directory_symlink(base_ / "etc", dir_ / "fs" / "Windows" / "etc");
    const std::u16string hostile[] = {
        u"\\Windows\\etc\\passwd",
        u"\\..\\..\\etc\\passwd",
        u"\\..\\registry.txt",
        u"\\Windows\\..\\..\\..\\etc\\passwd",
        u"..\\..\\etc\\passwd",
        u"/../../etc/passwd",
        u"\\\\server\\share\\x",
        u"C:\\..\\..\\etc\\passwd",
        u"\\Windows\\.\\..\\..\\..\\etc\\passwd",
    };
    for (const std::u16string& path : hostile) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(Do(wire::GetFileAttributesRequest{path}).value, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(Do(wire::CreateFileRequest{path, GENERIC_READ, 0, OPEN_EXISTING, 0}).error, 0u);
        // CREATE_ALWAYS would empty an existing file if the path got through, which the check of
        // the text at the end would reveal.
        EXPECT_NE(Do(wire::CreateFileRequest{path, GENERIC_WRITE, 0, CREATE_ALWAYS, 0}).error, 0u);
        // The reply is not checked here; what counts is that both outside files still exist after
        // the loop.
        Do(wire::DeleteFileRequest{path});
        EXPECT_NE(Do(wire::CreateProcessRequest{path, u"BackupAll"}).error, 0u);
    }
    EXPECT_EQ(handler_->openFiles(), 0u);
    std::string text;
    std::ifstream(outside) >> text;
    EXPECT_EQ(text, "secret");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "registry.txt"));
}

TEST_F(SessionHandlerTest, UnknownClosedAndMismatchedHandlesAreRefused) {
    const std::uint32_t file = Create(u"\\Windows\\a.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(Do(wire::CloseHandleRequest{file}).error, 0u);
    // A valid one-byte block and a count of 1 leave the handle as the only thing wrong with the
    // requests below.
    const std::vector<std::uint8_t> byte = {1};
    // In turn: a handle already closed, one not handed out so far, zero, and a number far above
    // those in use.
    for (std::uint32_t handle : {file, file + 1, 0u, 0x7FFFFFFFu}) {
        EXPECT_EQ(Do(wire::ReadFileRequest{handle, 1}).error, ERROR_INVALID_HANDLE);
        EXPECT_EQ(Do(wire::WriteFileRequest{handle, byte}).error, ERROR_INVALID_HANDLE);
        EXPECT_EQ(Do(wire::CloseHandleRequest{handle}).error, ERROR_INVALID_HANDLE);
        EXPECT_EQ(Do(wire::RegCloseKeyRequest{handle}).error, ERROR_INVALID_HANDLE);
    }
    // A new handle never takes the number of a closed one.
    EXPECT_NE(Create(u"\\Windows\\a.txt", GENERIC_READ, OPEN_EXISTING), file);
    // Registry keys and files are numbered apart: a file handle is no key.
    EXPECT_EQ(Do(wire::RegQueryValueRequest{file + 1, u"x", 4}).error, ERROR_INVALID_HANDLE);
}

// Each row has one bad field beside a good one, so neither check can hide behind the other.
// Dispositions 0 and 6 lie just outside the Win32 range of 1 to 5.
TEST_F(SessionHandlerTest, CreateFileRefusesUnknownAccessAndDisposition) {
    struct Case {
        std::uint32_t access, disposition;
    } cases[] = {
        {0, CREATE_ALWAYS}, {0x10000000u, CREATE_ALWAYS}, {GENERIC_WRITE, 0}, {GENERIC_WRITE, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(Do(wire::CreateFileRequest{u"\\Windows\\x", c.access, 0, c.disposition, 0}).error,
                  ERROR_INVALID_PARAMETER);
    // With both fields valid the request gets as far as the lookup, and the error changes to say
    // that the file is missing.
    EXPECT_EQ(
        Do(wire::CreateFileRequest{u"\\Windows\\missing", GENERIC_READ, 0, OPEN_EXISTING, 0}).error,
        ERROR_FILE_NOT_FOUND);
}

TEST_F(SessionHandlerTest, OpenHandlesAreCapped) {
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < HandleTable<File>::kMaxOpen; ++i) {
        // Builds a different name for each i from its remainder and quotient by 26: i = 0 gives
        // "faa", i = 30 gives "feb". Every file stays open, so the table fills up.
        last = Create(u"\\Windows\\f" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                          std::u16string(1, static_cast<char16_t>(u'a' + i / 26)),
                      GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_NE(last, 0u) << i;
    }
    EXPECT_EQ(
        Do(wire::CreateFileRequest{u"\\Windows\\one-more", GENERIC_WRITE, 0, CREATE_ALWAYS, 0})
            .error,
        4u);
    // Closing one handle makes room for one more. The same path that was just refused now opens,
    // so the refusal came from the count and not from the name.
    EXPECT_EQ(Do(wire::CloseHandleRequest{last}).error, 0u);
    EXPECT_NE(Create(u"\\Windows\\one-more", GENERIC_WRITE, CREATE_ALWAYS), 0u);
}

TEST_F(SessionHandlerTest, RegistryKeysValuesAndSizes) {
    // The leading backslash is optional: the later requests leave it out and reach the same key.
    const wire::Reply created =
        Do(wire::RegCreateKeyRequest{HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant"});
    ASSERT_EQ(created.error, 0u);
    EXPECT_EQ(created.extra, 1u) << "created new";
    const std::uint32_t key = created.value;
    const std::vector<std::uint8_t> five = {5, 0, 0, 0};
    EXPECT_EQ(Do(wire::RegSetValueRequest{key, u"CurItem", REG_DWORD, five}).error, 0u);

    // Asks in lower case for the value stored as CurItem, with a capacity that fits its 4 bytes
    // exactly.
    const wire::Reply read = Do(wire::RegQueryValueRequest{key, u"curitem", 4});
    ASSERT_EQ(read.error, 0u);
    EXPECT_EQ(read.value, REG_DWORD);
    EXPECT_EQ(read.extra, 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(read.data.begin(), read.data.end()), five);

    // A capacity of 2 is too small for 4 bytes. No partial data comes back, but extra still gives
    // the full size, so a caller can ask again with enough room.
    const wire::Reply small = Do(wire::RegQueryValueRequest{key, u"CurItem", 2});
    EXPECT_EQ(small.error, ERROR_MORE_DATA);
    EXPECT_EQ(small.extra, 4u);
    EXPECT_TRUE(small.data.empty());
    EXPECT_EQ(Do(wire::RegQueryValueRequest{key, u"TotalItem", 4}).error, ERROR_FILE_NOT_FOUND);

    const wire::Reply again =
        Do(wire::RegOpenKeyRequest{HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant"});
    ASSERT_EQ(again.error, 0u);
    // Opening the same key twice gives two separate handles, each to be closed on its own.
    EXPECT_NE(again.value, key);
    EXPECT_EQ(Do(wire::RegCreateKeyRequest{HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant"}).extra,
              2u)
        << "opened";
    // Opening does not create: this key was never made, so the request must fail.
    EXPECT_NE(Do(wire::RegOpenKeyRequest{HKEY_LOCAL_MACHINE, u"System\\State\\Phone"}).error, 0u);
    EXPECT_EQ(Do(wire::RegOpenKeyRequest{0x80000003u, u"x"}).error, ERROR_INVALID_HANDLE);

    // Seen by the handheld's own registry, as the agent would see it.
    RegKey direct;
    ASSERT_EQ(device_->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", direct),
              ERROR_SUCCESS);
    std::uint32_t value = 0;
    // The bytes 5, 0, 0, 0 sent over the wire are little-endian and read back as the number 5.
    ASSERT_EQ(direct.QueryDword(u"CurItem", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 5u);

    EXPECT_EQ(Do(wire::RegCloseKeyRequest{key}).error, 0u);
    EXPECT_EQ(Do(wire::RegQueryValueRequest{key, u"CurItem", 4}).error, ERROR_INVALID_HANDLE);
    // Three handles were opened and one closed; the failed opens left nothing in the table.
    EXPECT_EQ(handler_->openKeys(), 2u) << "the two opened again";
}

// A wait on a status value answers as soon as it reads otherwise than the
// caller saw it, and only after the whole time when it never does. The
// handler's pauses stand in for the time in which the agent writes.
TEST_F(SessionHandlerTest, AWaitEndsWhenTheValueNoLongerReadsAsSeen) {
    const std::uint32_t key =
        Do(wire::RegCreateKeyRequest{HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant"}).value;
    ASSERT_NE(key, 0u);
    const std::vector<std::uint8_t> one = {1, 0, 0, 0};
    const std::vector<std::uint8_t> two = {2, 0, 0, 0};
    ASSERT_EQ(Do(wire::RegSetValueRequest{key, u"BackupFlag", REG_DWORD, one}).error, 0u);
    RegKey agent;
    ASSERT_EQ(device_->registry().OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", agent),
              ERROR_SUCCESS);

    // Long enough that the clock never ends a wait before its pauses do.
    constexpr std::uint32_t kLongest = 2000;
    int pauses = 0;
    std::chrono::microseconds paused{0};
    const auto agentWritesAt = [&](int pause, std::uint32_t value) {
        return [&, pause, value](std::chrono::microseconds time) {
            paused += time;
            if (++pauses == pause) agent.SetDword(u"BackupFlag", value);
            return true;
        };
    };
    struct Case {
        const char* name;
        int writeAt;          // the pause after which the agent writes, 0: never
        std::uint32_t value;  // what it writes
        std::vector<std::uint8_t> seen;
        std::uint32_t result;
        std::chrono::microseconds paused;
    };
    using std::chrono::milliseconds;
    const Case cases[] = {
        {"changes while waiting", 3, 2, one, WAIT_OBJECT_0, 3 * SessionHandler::kWaitStep},
        {"already other", 0, 1, two, WAIT_OBJECT_0, milliseconds(0)},
        {"written again unchanged", 2, 1, one, WAIT_TIMEOUT, milliseconds(kLongest)},
        {"never changes", 0, 1, one, WAIT_TIMEOUT, milliseconds(kLongest)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.SetDword(u"BackupFlag", 1);
        pauses = 0;
        paused = std::chrono::microseconds::zero();
        SessionHandler handler(*device_, agentWritesAt(c.writeAt, c.value));
        const std::uint32_t own =
            handler.Handle(wire::RegOpenKeyRequest{HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant"})
                .value;
        const wire::Reply reply =
            handler.Handle(wire::RegWaitForChangeRequest{own, u"BackupFlag", kLongest, c.seen});
        EXPECT_EQ(reply.error, 0u);
        EXPECT_EQ(reply.value, c.result);
        EXPECT_EQ(paused, c.paused);
    }

    // Gone or never there: changed too, and the caller's reading says so.
    EXPECT_EQ(Do(wire::RegWaitForChangeRequest{key, u"TotalItem", 40, one}).value, WAIT_OBJECT_0);
    EXPECT_EQ(Do(wire::RegWaitForChangeRequest{0x80000003u, u"BackupFlag", 40, one}).error,
              ERROR_INVALID_HANDLE);
}

TEST_F(SessionHandlerTest, AWaitEndsAtOnceWhenTheServerStops) {
    const std::uint32_t key =
        Do(wire::RegCreateKeyRequest{HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\KelvoAssistant"}).value;
    const std::vector<std::uint8_t> one = {1, 0, 0, 0};
    ASSERT_EQ(Do(wire::RegSetValueRequest{key, u"BackupFlag", REG_DWORD, one}).error, 0u);
    int pauses = 0;
    SessionHandler stopping(*device_, [&](std::chrono::microseconds) {
        ++pauses;
        return false;
    });
    const std::uint32_t own =
        stopping.Handle(wire::RegOpenKeyRequest{HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant"})
            .value;
    EXPECT_EQ(
        stopping.Handle(wire::RegWaitForChangeRequest{own, u"BackupFlag", wire::kMaxWaitMs, one})
            .value,
        WAIT_TIMEOUT);
    EXPECT_EQ(pauses, 1);
}

TEST_F(SessionHandlerTest, ProcessesStartOnlyFromImagesInsideTheFileSystem) {
    // A real host program serves as the image; its folder differs between systems.
    const std::string trueProgram =
        std::filesystem::exists("/bin/true") ? "/bin/true" : "/usr/bin/true";
    std::ifstream program(trueProgram, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(program)),
                                          std::istreambuf_iterator<char>());
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(device_->fileSystem().WriteAll(u"\\Windows\\Tolvane.exe", image), ERROR_SUCCESS);

    const wire::Reply started =
        Do(wire::CreateProcessRequest{u"\\Windows\\Tolvane.exe", u"BackupAll"});
    EXPECT_EQ(started.error, 0u);
    EXPECT_NE(started.value, 0u);

    // The file exists and is not empty, so the refusal below must come from its contents: a
    // script's opening characters do not make it a program image.
    ASSERT_EQ(device_->fileSystem().WriteAll(u"\\Windows\\Script.exe",
                                             std::vector<std::uint8_t>{'#', '!', '/'}),
              ERROR_SUCCESS);
    EXPECT_NE(Do(wire::CreateProcessRequest{u"\\Windows\\Script.exe", u""}).error, 0u);
    EXPECT_NE(Do(wire::CreateProcessRequest{u"\\Windows\\Missing.exe", u""}).error, 0u);
}

}  // namespace
}  // namespace handheld::remote
