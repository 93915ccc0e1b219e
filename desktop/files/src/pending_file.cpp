#include <fcntl.h>
#include <kelvo/base/unique_fd.h>
#include <kelvo/files/pending_file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace kelvo::files {

namespace {

constexpr std::size_t kRandomPartLength = 6;  // the XXXXXX of mkostemp

std::string PendingPrefix(const std::filesystem::path& target) {
    // Appended piece by piece: GCC 12's optimiser misreads "." + name + "."
    // as an overlapping copy (-Wrestrict) in Release builds.
    const std::string name = target.filename().string();
    std::string prefix;
    prefix.reserve(name.size() + 2);
    prefix += '.';
    prefix += name;
    prefix += '.';
    return prefix;
}

bool IsPendingName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kRandomPartLength || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The folder's entry for a new name reaches the disk only with the folder.
void SyncFolder(const std::filesystem::path& folder) {
    const base::UniqueFd fd(
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync(fd.get());
}

}  // namespace

void RemoveStalePendingFiles(const std::filesystem::path& target,
                             std::filesystem::file_time_type olderThan) {
    const std::string prefix = PendingPrefix(target);
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (!IsPendingName(it->path().filename().string(), prefix) ||
            !it->is_regular_file(ignored) || it->is_symlink(ignored))
            continue;
        const std::filesystem::file_time_type changed = it->last_write_time(ignored);
        if (!ignored && changed < olderThan) std::filesystem::remove(it->path(), ignored);
    }
}

std::optional<PendingFile> PendingFile::CreateBeside(const std::filesystem::path& target) {
    if (target.filename().empty()) {
        errno = EISDIR;
        return std::nullopt;
    }
    RemoveStalePendingFiles(target,
                            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    // A hidden name beside the target, "XXXXXX" made unique by mkostemp.
    const std::string leaf = PendingPrefix(target) + std::string(kRandomPartLength, 'X');
    std::string name = (target.parent_path() / leaf).string();
    LocalFile file(mkostemp(name.data(), O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    // A backup that replaces a file keeps that file's permissions; a new one
    // is for this user alone, as contacts are private.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(file.get(), old.st_mode & 07777);
    return PendingFile(target, std::filesystem::path(name), std::move(file));
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      file_(std::move(other.file_)) {}

PendingFile::~PendingFile() {
    if (!temp_.empty()) unlink(temp_.c_str());
}

bool PendingFile::Commit() {
    if (!file_.SyncAndClose()) {
        errno = file_.LastError();
        return false;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    // The whole file is in place now; flushing the folder makes the name
    // last through a crash, and is all that can be done for it.
    SyncFolder(target_.parent_path());
    return true;
}

}  // namespace kelvo::files
