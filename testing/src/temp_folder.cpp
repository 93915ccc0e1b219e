/*
 * Makes a folder with a name of its own in the constructor and removes the tree in the destructor.
 */
#include <kelvo/testing/temp_folder.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace kelvo::testing {

TempFolder::TempFolder(std::string_view tag) {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as not set.
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                          "/" + std::string(tag) + "-XXXXXX";
    // mkdtemp writes the chosen letters over the six X in place, so pattern holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                                 std::strerror(errno));
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename());
    return names;
}

}  // namespace kelvo::testing
