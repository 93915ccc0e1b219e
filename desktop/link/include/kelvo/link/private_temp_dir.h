// A folder of the PC's temporary folder that only this user can enter,
// made fresh (mkdtemp) so that no other user can plant a file or link at a
// name the program is about to write. Removed with its content when it goes.
#pragma once

#include <filesystem>
#include <optional>

namespace kelvo::link {

class PrivateTempDir {
public:
    // Made under $TMPDIR (or /tmp). Empty when it cannot be made.
    static std::optional<PrivateTempDir> Create();

    PrivateTempDir(PrivateTempDir&& other) noexcept;
    PrivateTempDir& operator=(PrivateTempDir&& other) noexcept;
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    ~PrivateTempDir();

    const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateTempDir(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace kelvo::link
