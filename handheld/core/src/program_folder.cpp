/*
 * Finds the program folder: a non-empty environment setting wins, otherwise the install layout
 * library supplies its own.
 */
#include "handheld/core/program_folder.h"

#include <kelvo/base/install_layout.h>

#include <cstdlib>

namespace handheld {

std::filesystem::path HandheldProgramFolder() {
    if (const char* folder = std::getenv(kProgramFolderEnv); folder != nullptr && *folder != '\0')
        return folder;
    return kelvo::base::OwnProgramFolder();
}

}  // namespace handheld
