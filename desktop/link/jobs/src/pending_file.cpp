#include "pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace kelvo::jobs {

std::optional<PendingFile> PendingFile::CreateBeside(const std::filesystem::path& target) {
    if (target.filename().empty()) return std::nullopt;
    // A hidden name beside the target, "XXXXXX" made unique by mkostemp.
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".XXXXXX";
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
    return true;
}

}  // namespace kelvo::jobs
