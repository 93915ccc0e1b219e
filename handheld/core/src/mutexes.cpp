#include "handheld/core/mutexes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "handheld/core/text.h"
#include "kelvo/base/unique_fd.h"

namespace handheld {

using kelvo::base::UniqueFd;

namespace {

// Any name becomes a safe file name: its UTF-8 bytes in hex.
std::string LockFileName(std::u16string_view name) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : ToUtf8(name)) {
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out + ".lock";
}

int LockRetrying(int fd, int operation) {
    int rc = 0;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Held while one Create decides "already existed": it turns a probe for an
// exclusive lock into a shared hold, which flock cannot do atomically.
class GuardLock {
public:
    explicit GuardLock(const std::filesystem::path& folder)
        : fd_(open((folder / ".guard").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)) {
        locked_ = fd_.valid() && LockRetrying(fd_.get(), LOCK_EX) == 0;
    }
    bool locked() const { return locked_; }

private:
    UniqueFd fd_;
    bool locked_ = false;
};

}  // namespace

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), alreadyExisted_(other.alreadyExisted_) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        alreadyExisted_ = other.alreadyExisted_;
    }
    return *this;
}

NamedMutex::~NamedMutex() { Close(); }

void NamedMutex::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Mutexes::Mutexes(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<NamedMutex> Mutexes::Create(std::u16string_view name) {
    if (name.empty()) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    GuardLock guard(folder_);
    if (!guard.locked()) return std::nullopt;
    UniqueFd fd(open((folder_ / LockFileName(name)).c_str(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.valid()) return std::nullopt;
    bool existed = false;
    if (LockRetrying(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds it. Downgrade to a shared hold; the guard keeps every
        // other Create out until that is done.
        if (LockRetrying(fd.get(), LOCK_SH) != 0) return std::nullopt;
    } else if (errno == EWOULDBLOCK) {
        existed = true;
        if (LockRetrying(fd.get(), LOCK_SH) != 0) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return NamedMutex(fd.Release(), existed);
}

bool Mutexes::Exists(std::u16string_view name) {
    if (name.empty()) return false;
    GuardLock guard(folder_);
    if (!guard.locked()) return false;
    UniqueFd fd(open((folder_ / LockFileName(name)).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) return false;
    if (LockRetrying(fd.get(), LOCK_EX | LOCK_NB) == 0) return false;  // released when fd closes
    return errno == EWOULDBLOCK;
}

}  // namespace handheld
