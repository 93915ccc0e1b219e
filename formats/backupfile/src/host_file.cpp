/*
 * Backs the byte source and sink with C stdio files. The source must be opened before it gives
 * bytes; until then a read returns 0, which looks like the end. The sink writes in order, can go
 * back to overwrite earlier bytes, and remembers a failed write until Close, whose result covers
 * the whole file.
 */
#include "kelvo/backupfile/host_file.h"

#include <kelvo/base/regular_file.h>
#include <stdio.h>

#include <cerrno>

namespace kelvo::backupfile {

void detail::FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

bool HostFileSource::Open(const std::filesystem::path& path) {
    file_.reset();
    base::RegularFileOpen opened = base::OpenRegularFile(path);
    if (!opened.ok()) {
        errno = opened.error;
        return false;
    }
    file_.reset(::fdopen(opened.fd.get(), "rb"));
    // The FILE owns the descriptor once fdopen succeeds, so ownership is let go here to avoid a
    // second close.
    if (file_ != nullptr) opened.fd.Release();
    return file_ != nullptr;
}

std::size_t HostFileSource::Read(std::span<std::uint8_t> into) {
    if (!file_ || into.empty()) return 0;
    return std::fread(into.data(), 1, into.size(), file_.get());
}

bool HostFileSink::Create(const std::filesystem::path& path) {
    file_.reset(std::fopen(path.c_str(), "wb"));
    failed_ = false;
    return file_ != nullptr;
}

bool HostFileSink::Write(std::span<const std::uint8_t> bytes) {
    if (!file_) return false;
    if (bytes.empty()) return true;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    failed_ = failed_ || !ok;
    return ok;
}

bool HostFileSink::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!file_) return false;
    const long end = std::ftell(file_.get());
    bool ok = end >= 0 && std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) == 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
    // Goes back to the old end even after a failed write, so the next Write appends.
    ok = end >= 0 && std::fseek(file_.get(), end, SEEK_SET) == 0 && ok;
    failed_ = failed_ || !ok;
    return ok;
}

bool HostFileSink::Close() {
    if (!file_) return false;
    const bool flushed = std::fflush(file_.get()) == 0;
    const bool closed = std::fclose(file_.release()) == 0;
    return flushed && closed && !failed_;
}

}  // namespace kelvo::backupfile
