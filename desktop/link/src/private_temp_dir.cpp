/*
 * Owns a new folder under TMPDIR, or under /tmp when that is unset or empty, and deletes it with
 * its contents at the end. An empty path_ means that the object owns nothing.
 */
#include <kelvo/link/private_temp_dir.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace kelvo::link {

std::optional<PrivateTempDir> PrivateTempDir::Create() {
    std::filesystem::path base = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] != '\0')
        base = tmpdir;
    std::string pattern = (base / "kelvo-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer ending in
    // a null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return std::nullopt;  // mode 0700
    return PrivateTempDir(std::filesystem::path(buffer.data()));
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) {
    // A moved-from path need not be empty, and a leftover one would be deleted twice.
    other.path_.clear();
}

PrivateTempDir& PrivateTempDir::operator=(PrivateTempDir&& other) noexcept {
    if (this != &other) {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

PrivateTempDir::~PrivateTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace kelvo::link
