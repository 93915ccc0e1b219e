#include "handheld/core/program_folder.h"

#include <cstdlib>
#include <system_error>

namespace handheld {

std::filesystem::path HandheldProgramFolder() {
    if (const char* folder = std::getenv(kProgramFolderEnv); folder != nullptr && *folder != '\0')
        return folder;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace handheld
