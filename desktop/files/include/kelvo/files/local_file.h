// PC files of the jobs, as plain descriptors closed by their destructors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>

namespace kelvo::files {

class LocalFile {
public:
    LocalFile() = default;
    explicit LocalFile(int fd) : fd_(fd) {}
    LocalFile(LocalFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0)) {}
    LocalFile& operator=(LocalFile&& other) noexcept;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;
    ~LocalFile();

    // A regular file only; invalid with errno set otherwise (EISDIR for a
    // folder, EINVAL for a FIFO, device or socket, which are never waited on).
    static LocalFile OpenForReading(const std::filesystem::path& path);
    // Any file that can be read to its end, a pipe too ("kelvo import -"
    // reads standard input); invalid with errno set otherwise.
    static LocalFile OpenStreamForReading(const std::filesystem::path& path);
    // A new file that must not exist yet, for this user only.
    static LocalFile CreateExclusive(const std::filesystem::path& path);

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

    // Up to into.size() bytes; 0 at the end; none on an error.
    std::optional<std::size_t> Read(std::span<std::uint8_t> into);
    // Every byte, or false.
    bool WriteAll(std::span<const std::uint8_t> bytes);
    // Flushes to the disk; false when written bytes may be lost.
    bool Sync();
    // Flushes to the disk and closes; false when written bytes may be lost.
    bool SyncAndClose();
    // The errno of the last read, write or flush that failed; 0 while none has.
    int LastError() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace kelvo::files
