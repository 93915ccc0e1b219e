#include <fcntl.h>
#include <kelvo/base/regular_file.h>
#include <kelvo/files/local_file.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo::files {

LocalFile& LocalFile::operator=(LocalFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::exchange(other.error_, 0);
    }
    return *this;
}

LocalFile::~LocalFile() {
    if (fd_ >= 0) close(fd_);
}

LocalFile LocalFile::OpenForReading(const std::filesystem::path& path) {
    base::RegularFileOpen opened = base::OpenRegularFile(path);
    if (!opened.ok()) errno = opened.error;
    return LocalFile(opened.fd.Release());
}

LocalFile LocalFile::OpenStreamForReading(const std::filesystem::path& path) {
    return LocalFile(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

LocalFile LocalFile::CreateExclusive(const std::filesystem::path& path) {
    return LocalFile(
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

std::optional<std::size_t> LocalFile::Read(std::span<std::uint8_t> into) {
    for (;;) {
        const ssize_t count = read(fd_, into.data(), into.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) {
            error_ = errno;
            return std::nullopt;
        }
    }
}

bool LocalFile::WriteAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(fd_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        if (count == 0) {
            error_ = ENOSPC;  // a regular file takes no byte only when it is full
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

bool LocalFile::Sync() {
    if (fsync(fd_) == 0) return true;
    error_ = errno;
    return false;
}

bool LocalFile::SyncAndClose() {
    const bool synced = fsync(fd_) == 0;
    if (!synced) error_ = errno;
    const bool closed = close(std::exchange(fd_, -1)) == 0;
    if (synced && !closed) error_ = errno;
    return synced && closed;
}

}  // namespace kelvo::files
