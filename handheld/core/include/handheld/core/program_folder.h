// Where the handheld's own programs (handheld, handheld-provision) live.
//
// Device processes run from the handheld's fs/, far from the installed or
// built programs, so the folder is handed down in the environment of every
// process the handheld starts. A process that was not started by the
// handheld (the `handheld` command itself, a test) uses its own folder.
#pragma once

#include <filesystem>

namespace handheld {

inline constexpr const char* kProgramFolderEnv = "KELVO_HANDHELD_PROGRAMS";

// KELVO_HANDHELD_PROGRAMS when set, else the folder of this executable;
// empty when neither can be found.
std::filesystem::path HandheldProgramFolder();

}  // namespace handheld
