// A folder of the caller's own, made fresh with mkdtemp under $TMPDIR (or
// /tmp when it is not set), removed with all it holds when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::testing {

class TempFolder {
public:
    // `tag` starts the folder's name, to tell whose leftovers are whose.
    // Throws std::runtime_error when the folder cannot be made.
    explicit TempFolder(std::string_view tag = "kelvo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of a name inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }
    // The names of what the folder holds, in no particular order.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

}  // namespace kelvo::testing
