// A file made in a private folder, moved to where it is kept: renamed when
// both lie on one file system, else copied there whole first.
#pragma once

#include <filesystem>
#include <string>

namespace kelvo::files {

// False, with the system's reason in `why`, when `made` cannot go to
// `target`; nothing is left at `target` then.
bool PlaceFile(const std::filesystem::path& made, const std::filesystem::path& target,
               std::string* why);

}  // namespace kelvo::files
