// Byte source and sink over files of the host (the desktop's copies of
// backup files). Closed by their destructors.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "kelvo/backupfile/byte_stream.h"

namespace kelvo::backupfile {

namespace detail {
struct FileCloser {
    void operator()(std::FILE* file) const;
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace detail

class HostFileSource final : public ByteSource {
public:
    // False, with errno set, when the file cannot be opened for reading or
    // is no regular file (kelvo::base::OpenRegularFile).
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return file_ != nullptr; }
    std::size_t Read(std::span<std::uint8_t> into) override;

private:
    detail::FilePtr file_;
};

class HostFileSink final : public ByteSink {
public:
    // Creates the file anew (truncating an old one). False when it cannot.
    bool Create(const std::filesystem::path& path);
    bool IsOpen() const { return file_ != nullptr; }
    bool Write(std::span<const std::uint8_t> bytes) override;
    bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    // Flushes and closes; false when anything written was lost.
    bool Close();

private:
    detail::FilePtr file_;
    bool failed_ = false;
};

}  // namespace kelvo::backupfile
