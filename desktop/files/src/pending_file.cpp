#include <fcntl.h>
#include <kelvo/base/unique_fd.h>
#include <kelvo/files/pending_file.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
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

bool EndsInRandomPart(const std::string& name) {
    return name.size() > kRandomPartLength &&
           std::all_of(name.end() - static_cast<std::ptrdiff_t>(kRandomPartLength), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool IsPendingName(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kRandomPartLength && name.starts_with(prefix) &&
           EndsInRandomPart(name);
}

// ".ANY.cvs.XXXXXX": a backup's pending file of any name. The names of
// backups change from job to job (a safety copy is named by its time), so
// each one that writes a backup takes those left beside it by others.
bool IsPendingBackupName(const std::string& name) {
    constexpr std::string_view kBackupEnd = ".cvs.";
    const std::size_t end = name.size() - std::min(name.size(), kRandomPartLength);
    return name.size() > 1 + kBackupEnd.size() + kRandomPartLength && name.front() == '.' &&
           std::string_view(name).substr(0, end).ends_with(kBackupEnd) && EndsInRandomPart(name);
}

// The folder's entry for a new name reaches the disk only with the folder.
void SyncFolder(const std::filesystem::path& folder) {
    const base::UniqueFd fd(
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync(fd.get());
}

bool SameFile(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Every pending file is locked by its writer while it lives; a lock that
// can be had means the writer is gone (the kernel drops the locks of a
// killed process). Removed under the lock, so that a writer that has just
// made the name and waits for its lock finds it gone and makes another.
void RemoveIfLeftOver(const std::filesystem::path& path) {
    const base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
    if (SameFile(fd.get(), path.string())) unlink(path.c_str());
}

}  // namespace

void RemoveStalePendingFiles(const std::filesystem::path& target) {
    const std::string prefix = PendingPrefix(target);
    const bool backup = target.extension() == ".cvs";
    const std::filesystem::path folder =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        const std::string name = it->path().filename().string();
        if (!(IsPendingName(name, prefix) || (backup && IsPendingBackupName(name))) ||
            !it->is_regular_file(ignored) || it->is_symlink(ignored))
            continue;
        RemoveIfLeftOver(it->path());
    }
}

std::optional<PendingFile> PendingFile::CreateBeside(const std::filesystem::path& target) {
    if (target.filename().empty()) {
        errno = EISDIR;
        return std::nullopt;
    }
    RemoveStalePendingFiles(target);
    // A hidden name beside the target, "XXXXXX" made unique by mkostemp,
    // locked for as long as this object lives. Another job's clean-up may
    // take the file in the moment before the lock: then a new name is made.
    const std::string leaf = PendingPrefix(target) + std::string(kRandomPartLength, 'X');
    std::string name;
    LocalFile file;
    for (;;) {
        name = (target.parent_path() / leaf).string();
        file = LocalFile(mkostemp(name.data(), O_CLOEXEC));
        if (!file.valid()) return std::nullopt;
        // Where locks are not kept nobody's clean-up can take the file.
        if (flock(file.get(), LOCK_EX) != 0 || SameFile(file.get(), name)) break;
    }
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
    // Renamed while still open, so its lock guards it to the last.
    if (!file_.Sync()) {
        errno = file_.LastError();
        return false;
    }
    if (rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    file_ = LocalFile();  // flushed already: closing loses nothing
    // The whole file is in place now; flushing the folder makes the name
    // last through a crash, and is all that can be done for it.
    SyncFolder(target_.parent_path());
    return true;
}

}  // namespace kelvo::files
