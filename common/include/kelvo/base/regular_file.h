// Opening a file for reading only when it is a regular file: a FIFO or a
// device named where a backup file is expected would otherwise hold the
// reader up for ever, or hand it endless bytes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "kelvo/base/unique_fd.h"

namespace kelvo::base {

struct RegularFileOpen {
    UniqueFd fd;    // valid only for a regular file that could be opened
    int error = 0;  // the errno when it could not be opened at all
    bool folder = false;
    bool special = false;  // a FIFO, device or socket: refused unread
    bool ok() const { return fd.valid(); }
};

inline RegularFileOpen OpenRegularFile(const std::filesystem::path& path) {
    RegularFileOpen result;
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        result.error = errno;
        result.folder = result.error == EISDIR;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.folder = true;
        result.error = EISDIR;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.special = true;
        result.error = EINVAL;
        return result;
    }
    // Reads of a regular file never wait; the flag goes all the same.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    result.fd = std::move(fd);
    return result;
}

}  // namespace kelvo::base
