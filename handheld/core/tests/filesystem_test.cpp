/*
 * Exercises the handheld's file system through device paths and checks the results both through
 * the same interface and directly on the host directory behind it. The tests cover path refusal,
 * case-insensitive names, open dispositions, sharing between open files, listing, and the faults
 * that hold, block or fail file access. Each test starts from the fixture's folder tree, with
 * symbolic links planted in it that lead outside. Faults are set through one handle on the
 * handheld, and the two hold tests lift them through a second one opened on the same directory.
 */
#include "handheld/core/filesystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "handheld/core/text.h"
#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

// Copies the characters without a terminator, so an empty literal gives an empty vector.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class FileSystemTest : public HandheldTest {
protected:
    FileSystem& fs() { return hh_->fileSystem(); }

    // A folder and a file outside fs/ that hostile paths try to reach.
    void SetUp() override {
        // The base set-up must run first: the links below go into a Windows folder that has to
        // exist already.
        HandheldTest::SetUp();
        outside_ = dir_ / "outside";
        std::filesystem::create_directory(outside_);
        std::ofstream(outside_ / "secret.txt") << "secret";
        // Both links are made directly on the host, with targets that really exist, so a lookup
        // that followed them would succeed and fail the tests.
        std::filesystem::create_directory_symlink(outside_, dir_ / "fs" / "Windows" / "LinkedDir");
        std::filesystem::create_symlink(outside_ / "secret.txt",
                                        dir_ / "fs" / "Windows" / "linked.txt");
        std::ofstream(dir_ / "state-neighbour.txt") << "beside fs";
    }

    std::filesystem::path outside_;
};

// Each path goes through the reading calls and DeleteFile first and then through CreateAlways. The
// last part looks at the host files themselves, because a refused return value alone would not
// prove that nothing was touched.
TEST_F(FileSystemTest, HostilePathsAreRefusedLikeMissingFiles) {
    // The case with an embedded NUL needs its explicit length: nine characters for \Windows\, then
    // a, NUL and b make 12. Built from the bare literal it would end at the NUL and become the
    // ordinary path \Windows\a.
    const std::u16string hostile[] = {
        u"..",
        u"\\..",
        u"\\..\\state-neighbour.txt",
        u"\\Windows\\..\\..\\state-neighbour.txt",
        u"\\Windows\\.\\x.txt",
        u"\\.",
        u"\\...",
        u"C:\\state-neighbour.txt",
        u"\\C:\\x",
        u"\\Windows\\a:b",
        u"/etc/passwd",
        u"\\Windows/../../state-neighbour.txt",
        u"\\\\server\\share\\x",
        u"\\Windows\\\\x.txt",
        u"\\Windows\\LinkedDir\\secret.txt",
        u"\\windows\\linkeddir\\SECRET.TXT",
        u"\\Windows\\linked.txt",
        u"\\Windows\\LinkedDir",
        u"\\Windows\\x\u0001y",
        u"\\Windows\\*.txt",
        std::u16string(u"\\Windows\\a\0b", 12),
        u"\\Windows\\\uFF0E\uFF0E",  // fullwidth dots are ordinary characters, but must stay inside
    };
    for (const auto& path : hostile) {
        SCOPED_TRACE(ToUtf8(path));
        // The fullwidth-dot name passes this loop only because no such file exists, which is why
        // the creating loop has to skip it.
        EXPECT_EQ(fs().Attributes(path), INVALID_FILE_ATTRIBUTES);
        std::uint32_t error = 0;
        EXPECT_FALSE(fs().OpenRead(path, &error));
        // Either code will do, as long as the refusal looks like an absent file or folder and not
        // like a denied one.
        EXPECT_TRUE(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
        EXPECT_FALSE(fs().HostPath(path));
        EXPECT_FALSE(fs().List(path));
        EXPECT_NE(fs().DeleteFile(path), ERROR_SUCCESS);
    }
    // Writing through them reached nothing outside fs/.
    for (const auto& path : hostile) {
        if (path == u"\\Windows\\\uFF0E\uFF0E") continue;  // a legal name: created inside fs/
        SCOPED_TRACE(ToUtf8(path));
        EXPECT_FALSE(fs().CreateAlways(path));
    }
    std::ifstream secret(outside_ / "secret.txt");
    std::string text;
    secret >> text;
    // An open through either link with CreateAlways would have emptied the file, leaving text
    // blank.
    EXPECT_EQ(text, "secret");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "state-neighbour.txt"));
    // The one entry is secret.txt. On a host that tells case apart, creating SECRET.TXT through
    // the linked folder would have added a second.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside_), {}), 1);
}

// The leading and trailing backslashes are optional, and dots are fine inside or at the start of a
// name; only names made of nothing but dots are among the hostile paths above.
TEST_F(FileSystemTest, SplitDevicePathAcceptsOrdinaryForms) {
    struct Case {
        std::u16string path;
        std::vector<std::u16string> parts;
    };
    const Case cases[] = {
        {u"\\", {}},
        {u"", {}},
        {u"\\Windows", {u"Windows"}},
        {u"Windows\\Tolvane.exe", {u"Windows", u"Tolvane.exe"}},
        {u"\\Windows\\", {u"Windows"}},
        {u"\\My Documents\\a.b.c", {u"My Documents", u"a.b.c"}},
        {u"\\Windows\\.hidden", {u"Windows", u".hidden"}},
    };
    for (const auto& c : cases) {
        const auto parts = SplitDevicePath(c.path);
        // The root and the empty path split into no parts, which is a valid result and differs
        // from a refusal, so the optional is checked before its contents.
        ASSERT_TRUE(parts) << ToUtf8(c.path);
        EXPECT_EQ(*parts, c.parts) << ToUtf8(c.path);
    }
}

// The Cyrillic names show that case folding goes beyond ASCII, for folders as well as files.
TEST_F(FileSystemTest, NamesMatchWithoutCaseAndKeepTheirSpelling) {
    ASSERT_EQ(fs().WriteAll(u"\\Windows\\BackupContacts.cvs", Bytes("first")), ERROR_SUCCESS);
    ASSERT_EQ(fs().CreateDirectory(u"\\Мои Файлы"), ERROR_SUCCESS);
    ASSERT_EQ(fs().WriteAll(u"\\мои файлы\\Заметка.TXT", Bytes("note")), ERROR_SUCCESS);

    EXPECT_EQ(fs().ReadAll(u"\\WINDOWS\\backupcontacts.CVS"), Bytes("first"));
    EXPECT_EQ(fs().ReadAll(u"\\МОИ ФАЙЛЫ\\заметка.txt"), Bytes("note"));
    EXPECT_EQ(fs().Attributes(u"\\windows"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(fs().Attributes(u"\\windows\\BACKUPCONTACTS.CVS"), FILE_ATTRIBUTE_NORMAL);

    // Rewriting under another spelling replaces the same file, keeping its name.
    ASSERT_EQ(fs().WriteAll(u"\\windows\\BACKUPCONTACTS.cvs", Bytes("second")), ERROR_SUCCESS);
    const auto entries = fs().List(u"\\Windows");
    ASSERT_TRUE(entries);
    // One entry means that the second spelling made no new file, and also that the two links from
    // the set-up are not listed.
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].name, u"BackupContacts.cvs");
    // Six bytes is the length of "second"; "first" had five.
    EXPECT_EQ((*entries)[0].size, 6u);
    EXPECT_EQ(fs().CanonicalPath(u"\\WINDOWS\\backupcontacts.cvs"),
              u"\\Windows\\BackupContacts.cvs");
    // Every part of the path comes back in the spelling it was created with, the folder as well as
    // the file.
    EXPECT_EQ(fs().CanonicalPath(u"\\мои файлы\\заметка.txt"), u"\\Мои Файлы\\Заметка.TXT");

    EXPECT_EQ(fs().DeleteFile(u"\\WINDOWS\\backupcontacts.cvs"), ERROR_SUCCESS);
    EXPECT_EQ(fs().Attributes(u"\\Windows\\BackupContacts.cvs"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSystemTest, OpenDispositionsAndErrors) {
    std::uint32_t error = 0;
    // A missing file in an existing folder and a missing folder give different codes, and an
    // existing folder opened as a file gives a third.
    EXPECT_FALSE(fs().OpenRead(u"\\Windows\\missing.txt", &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs().CreateAlways(u"\\NoSuchFolder\\x.txt", &error));
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(fs().CreateAlways(u"\\Windows", &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);

    ASSERT_EQ(fs().WriteAll(u"\\Temp\\a.bin", Bytes("0123456789")), ERROR_SUCCESS);
    EXPECT_FALSE(fs().Open(u"\\Temp\\a.bin", GENERIC_WRITE, CREATE_NEW, &error));
    EXPECT_EQ(error, ERROR_FILE_EXISTS);

    // CREATE_ALWAYS empties an existing file.
    { ASSERT_TRUE(fs().CreateAlways(u"\\Temp\\a.bin")); }
    // The handle from CreateAlways is closed by now; while open for writing it would have made
    // this read a sharing violation.
    EXPECT_EQ(fs().ReadAll(u"\\Temp\\a.bin"), Bytes(""));

    // Reading in blocks; a count of 0 ends the file. Writing a read handle fails.
    ASSERT_EQ(fs().WriteAll(u"\\Temp\\a.bin", Bytes("0123456789")), ERROR_SUCCESS);
    auto file = fs().OpenRead(u"\\Temp\\a.bin");
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> block(4);
    std::string seen;
    std::size_t count = 0;
    // With full blocks the ten bytes arrive as 4, 4 and 2, then a successful read of 0 ends the
    // loop. Just count bytes are appended, since the tail of the last block still holds bytes from
    // the read before.
    while (file->Read(block, count) && count > 0)
        seen.append(block.begin(), block.begin() + static_cast<long>(count));
    EXPECT_EQ(seen, "0123456789");
    EXPECT_FALSE(file->Write(Bytes("x"), count));
    EXPECT_EQ(file->LastError(), ERROR_ACCESS_DENIED);
}

// A writer shuts out readers and deletion, readers share with each other, and a reader shuts out a
// writer. Sharing ends when the File object is destroyed, hence the inner scope.
TEST_F(FileSystemTest, OpenFilesShareAsTheHandheldDoes) {
    ASSERT_EQ(fs().WriteAll(u"\\Temp\\shared.txt", Bytes("x")), ERROR_SUCCESS);
    {
        auto writer = fs().Open(u"\\Temp\\shared.txt", GENERIC_WRITE, OPEN_EXISTING);
        ASSERT_TRUE(writer);
        std::uint32_t error = 0;
        // The other spelling shows that sharing goes by the file and not by the text of the path.
        EXPECT_FALSE(fs().OpenRead(u"\\temp\\SHARED.txt", &error));
        EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(fs().DeleteFile(u"\\Temp\\shared.txt"), ERROR_SHARING_VIOLATION);
    }
    auto reader1 = fs().OpenRead(u"\\Temp\\shared.txt");
    auto reader2 = fs().OpenRead(u"\\Temp\\shared.txt");
    EXPECT_TRUE(reader1 && reader2);
    std::uint32_t error = 0;
    EXPECT_FALSE(fs().CreateAlways(u"\\Temp\\shared.txt", &error));
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    // Both readers are still open here, so this is a third one. CreateAlways has to check sharing
    // before it empties the file, or the content would be gone.
    EXPECT_EQ(fs().ReadAll(u"\\Temp\\shared.txt"),
              Bytes("x"));  // the refused open truncated nothing
}

TEST_F(FileSystemTest, AHeldFileOpensOnlyOnceTheHoldEnds) {
    ASSERT_EQ(fs().WriteAll(u"\\Windows\\Held.cvs", Bytes("data")), ERROR_SUCCESS);
    // The hold is lifted from another process's view of the handheld.
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    // Set without a value, the hold lasts until it is cleared. Its key is spelled in another case
    // than the path opened below.
    hh_->faults().Set("fs.hold:\\windows\\HELD.cvs");
    std::atomic<bool> opened{false};
    std::optional<File> file;
    std::thread opener([&] {
        file = fs().OpenRead(u"\\Windows\\Held.cvs");
        opened = true;
    });
    // Time for an open that ignored the hold to show it (never a false alarm).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // EXPECT and not ASSERT while the thread runs: an ASSERT would return from the test, and
    // destroying a thread that is not joined ends the whole process.
    EXPECT_FALSE(opened) << "the open went ahead while the file was held";
    EXPECT_TRUE(other->faults().Clear("fs.hold:\\windows\\HELD.cvs"));
    // The join must come before file is read here, since the other thread assigns it.
    opener.join();
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> block(16);
    std::size_t count = 0;
    ASSERT_TRUE(file->Read(block, count));
    EXPECT_EQ(count, 4u);

    // A hold whose time is over holds nothing.
    hh_->faults().Set("fs.hold:\\Windows\\Held.cvs", "0");
    EXPECT_TRUE(fs().OpenRead(u"\\Windows\\Held.cvs"));
}

// A copy held in its middle: the file opens, and each write waits until the
// hold ends; a file opened after it ended writes at once.
TEST_F(FileSystemTest, AWriteHoldKeepsEachWriteUntilItEnds) {
    auto other = Handheld::Open(dir_);
    ASSERT_TRUE(other);
    hh_->faults().Set("fs.writehold:\\windows\\HELD.cvs");
    // The hold stops writes and not the open, so this returns at once and leaves an empty file.
    std::optional<File> file = fs().CreateAlways(u"\\Windows\\Held.cvs");
    ASSERT_TRUE(file);
    // The size is read on the host because a read through the file system would be refused while
    // the write handle is open.
    const std::filesystem::path host = dir_ / "fs" / "Windows" / "Held.cvs";
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::size_t count = 0;
        EXPECT_TRUE(file->Write(Bytes("data"), count));
        EXPECT_EQ(count, 4u);
        written = true;
    });
    // Time for a write that ignored the hold to show it (never a false alarm).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written) << "the write went ahead while the file was held";
    // Zero bytes, not a missing file: the creation reached the host and the write did not.
    EXPECT_EQ(std::filesystem::file_size(host), 0u);
    EXPECT_TRUE(other->faults().Clear("fs.writehold:\\windows\\HELD.cvs"));
    writer.join();
    // Closes the write handle; ReadAll would otherwise meet a sharing violation.
    file.reset();
    EXPECT_EQ(fs().ReadAll(u"\\Windows\\Held.cvs"), Bytes("data"));

    // A hold whose time is over holds nothing.
    hh_->faults().Set("fs.writehold:\\Windows\\Held.cvs", "0");
    EXPECT_EQ(fs().WriteAll(u"\\Windows\\Held.cvs", Bytes("more")), ERROR_SUCCESS);
    EXPECT_EQ(fs().ReadAll(u"\\Windows\\Held.cvs"), Bytes("more"));
}

// A busy file refuses the open at once, unlike a held one, which makes the caller wait. A read
// failure lets the open succeed and shows up in Read.
TEST_F(FileSystemTest, BusyAndFailureFaults) {
    ASSERT_EQ(fs().WriteAll(u"\\Windows\\RestoreContacts.cvs", Bytes("data")), ERROR_SUCCESS);
    std::uint32_t error = 0;

    hh_->faults().Set("fs.busy:\\windows\\restorecontacts.CVS");
    EXPECT_FALSE(fs().OpenRead(u"\\Windows\\RestoreContacts.cvs", &error));
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(fs().OpenRead(u"\\Windows\\Other.cvs") == std::nullopt);  // absent, not busy
    // Setting the same fault again replaces its value. This time is long enough to be still
    // running, so the file stays busy.
    hh_->faults().Set("fs.busy:\\windows\\restorecontacts.CVS", "3600000");
    EXPECT_FALSE(fs().OpenRead(u"\\Windows\\RestoreContacts.cvs", &error));
    hh_->faults().Set("fs.busy:\\windows\\restorecontacts.CVS", "0");  // a busy time already over
    EXPECT_TRUE(fs().OpenRead(u"\\Windows\\RestoreContacts.cvs"));
    hh_->faults().ClearAll();

    // The error is reported by the open file itself through LastError, not by the open.
    hh_->faults().Set("fs.readfail:\\Windows\\RestoreContacts.cvs");
    auto file = fs().OpenRead(u"\\Windows\\RestoreContacts.cvs");
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> block(16);
    std::size_t count = 0;
    EXPECT_FALSE(file->Read(block, count));
    EXPECT_EQ(file->LastError(), ERROR_READ_FAULT);
}

TEST_F(FileSystemTest, FoldersAndListing) {
    EXPECT_EQ(fs().CreateDirectory(u"\\Windows"), ERROR_ALREADY_EXISTS);
    ASSERT_EQ(fs().CreateDirectory(u"\\Temp\\Sub"), ERROR_SUCCESS);
    ASSERT_EQ(fs().WriteAll(u"\\Temp\\b.txt", Bytes("bb")), ERROR_SUCCESS);
    ASSERT_EQ(fs().WriteAll(u"\\Temp\\A.txt", Bytes("a")), ERROR_SUCCESS);
    const auto entries = fs().List(u"\\temp\\");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    // Neither creation order nor raw character order would give this list: Sub was made first, and
    // S (0x53) comes before b (0x62).
    EXPECT_EQ((*entries)[0].name, u"A.txt");
    EXPECT_EQ((*entries)[1].name, u"b.txt");
    EXPECT_EQ((*entries)[2].name, u"Sub");
    EXPECT_EQ((*entries)[2].attributes, FILE_ATTRIBUTE_DIRECTORY);

    const auto root = fs().List(u"\\");
    ASSERT_TRUE(root);
    // Symbolic links placed in fs/ by hand are not part of the handheld.
    const auto windows = fs().List(u"\\Windows");
    ASSERT_TRUE(windows);
    EXPECT_TRUE(windows->empty());

    // Temp still holds two files and Sub. Sub is empty, so it can be removed, again under another
    // spelling.
    EXPECT_EQ(fs().RemoveDirectory(u"\\Temp"), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(fs().RemoveDirectory(u"\\temp\\sub"), ERROR_SUCCESS);
    EXPECT_EQ(fs().Attributes(u"\\Temp\\Sub"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace handheld
