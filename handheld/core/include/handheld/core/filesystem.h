// The emulated handheld's file system: device paths such as
// "\Windows\Tolvane.exe" over the host folder DIR/fs/.
//
// Device paths use backslashes and are matched without regard to case; a new
// file or folder keeps the spelling it was created with. A path that could
// reach outside fs/ (a ".." or "." part, a drive letter or any ':', a '/', a
// UNC prefix, an empty part, characters Windows refuses in names, or a
// symbolic link anywhere on the way) is refused exactly like a missing file,
// so a caller cannot tell it from one.
//
// Faults read here:
//   "fs.busy:<device path>" [= N]  opening that file fails with
//       ERROR_SHARING_VIOLATION (for N ms after the fault was set, or until
//       cleared when there is no value). The path is compared without case.
//   "fs.hold:<device path>" [= N]  opening that file waits (N ms after the
//       fault was set, or until cleared): a test holds a device process there
//       until it lets it go.
//   "fs.writehold:<device path>" [= N]  each write to that file, opened while
//       the fault is set, waits (as "fs.hold" does): a test lets a copy go
//       on only once it has done what it meant to do in the middle of it.
//   "fs.readfail:<device path>"   reads of that file fail.
//   "fs.writefail:<device path>"  writes to that file fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/core/win32.h"

namespace handheld {

class Faults;

// An open file. Closed by its destructor; movable, not copyable.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    bool IsOpen() const { return fd_ >= 0; }

    // Reads up to buffer.size() bytes at the file position. True on success;
    // `count` is 0 at the end of the file. The error is ERROR_* on false.
    bool Read(std::span<std::uint8_t> buffer, std::size_t& count);
    bool Write(std::span<const std::uint8_t> data, std::size_t& count);
    std::optional<std::uint64_t> Size() const;
    bool Seek(std::uint64_t position);
    std::uint32_t LastError() const { return error_; }
    void Close();

private:
    friend class FileSystem;
    friend class Processes;  // starts an image from the open file, not a path
    File(int fd, std::uint32_t access, bool failReads, bool failWrites)
        : fd_(fd), access_(access), failReads_(failReads), failWrites_(failWrites) {}
    int fd_ = -1;
    std::uint32_t access_ = 0;
    bool failReads_ = false;
    bool failWrites_ = false;
    std::uint32_t error_ = 0;
    // The "fs.writehold" fault set when the file was opened, asked again at
    // each write; null when none was (the file system's faults outlive it).
    Faults* writeHoldFaults_ = nullptr;
    std::string writeHold_;
};

struct DirectoryEntry {
    std::u16string name;       // spelling as created
    std::uint32_t attributes;  // FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL
    std::uint64_t size;        // 0 for folders
};

class FileSystem {
public:
    // `faults` may be null (no faults consulted). Both must outlive this.
    FileSystem(std::filesystem::path fsRoot, Faults* faults);

    // access: GENERIC_READ and/or GENERIC_WRITE. disposition: CREATE_NEW,
    // CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING.
    // A file opened for writing is locked against other writers and readers
    // in any process (sharing violation), a file opened for reading only
    // against writers. Empty optional on failure, `error` says why.
    std::optional<File> Open(std::u16string_view devicePath, std::uint32_t access,
                             std::uint32_t disposition, std::uint32_t* error = nullptr);

    // The two opens the handheld's callers use.
    std::optional<File> OpenRead(std::u16string_view devicePath, std::uint32_t* error = nullptr) {
        return Open(devicePath, GENERIC_READ, OPEN_EXISTING, error);
    }
    std::optional<File> CreateAlways(std::u16string_view devicePath,
                                     std::uint32_t* error = nullptr) {
        return Open(devicePath, GENERIC_WRITE, CREATE_ALWAYS, error);
    }

    // INVALID_FILE_ATTRIBUTES when absent or refused.
    std::uint32_t Attributes(std::u16string_view devicePath);
    std::uint32_t DeleteFile(std::u16string_view devicePath);       // ERROR_*
    std::uint32_t CreateDirectory(std::u16string_view devicePath);  // ERROR_*; parent must exist
    std::uint32_t RemoveDirectory(std::u16string_view devicePath);  // ERROR_*; must be empty
    // Entries of a folder, sorted by folded name. Empty optional when the
    // folder is absent or refused.
    std::optional<std::vector<DirectoryEntry>> List(std::u16string_view devicePath);

    // Whole-file helpers for tests and the command line.
    std::optional<std::vector<std::uint8_t>> ReadAll(std::u16string_view devicePath);
    std::uint32_t WriteAll(std::u16string_view devicePath, std::span<const std::uint8_t> data);

    // Host path of an existing device file or folder, resolved without regard
    // to case (for process creation and diagnostics). Empty when absent or
    // refused. Prefer Open: a host path can be swapped after it is returned.
    std::optional<std::filesystem::path> HostPath(std::u16string_view devicePath);

    // Normalised spelling of a device path as it exists ("\Windows\Tolvane.exe"
    // for "\WINDOWS\tolvane.EXE"); empty when absent or refused.
    std::optional<std::u16string> CanonicalPath(std::u16string_view devicePath);

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    Faults* faults_;
};

// Splits a device path into its parts, refusing every hostile form listed
// above. A leading backslash is optional; a single trailing one is allowed.
// The root itself is an empty list. Empty optional when refused.
std::optional<std::vector<std::u16string>> SplitDevicePath(std::u16string_view devicePath);

}  // namespace handheld
