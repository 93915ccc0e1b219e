// Where a program finds what was installed with it.
//
// Installed, the programs a user runs lie in bin/, the helper programs they
// start in libexec/kelvo/ and their data in share/kelvo/ (the GNU install
// directories the build was configured with). Each is found from the
// program's own folder, so an installed tree works under any prefix and
// after it is moved. In the build tree all of them lie in one folder.
#pragma once

#include <kelvo/base/install_dirs.h>

#include <filesystem>
#include <system_error>

namespace kelvo::base {

// The folder of the running program; empty when it cannot be found.
inline std::filesystem::path OwnProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

namespace detail {

inline std::filesystem::path InstalledOrBeside(const std::filesystem::path& programFolder,
                                               const char* fromPrograms) {
    const std::filesystem::path installed = (programFolder / fromPrograms).lexically_normal();
    std::error_code error;
    return std::filesystem::is_directory(installed, error) ? installed : programFolder;
}

}  // namespace detail

// The helper programs (the device agent, the provisioning process) that
// belong to the programs in `programFolder`.
inline std::filesystem::path HelperFolder(const std::filesystem::path& programFolder) {
    return detail::InstalledOrBeside(programFolder, kHelperFolderFromPrograms);
}

// The data (the language modules) that belongs to the programs in `programFolder`.
inline std::filesystem::path DataFolder(const std::filesystem::path& programFolder) {
    return detail::InstalledOrBeside(programFolder, kDataFolderFromPrograms);
}

// The folder of the programs that a helper program in `helperFolder`
// belongs to: the installed one when `helperFolder` is its helper folder,
// else `helperFolder` itself (the build tree).
inline std::filesystem::path ProgramFolderOfHelper(const std::filesystem::path& helperFolder) {
    const std::filesystem::path own = helperFolder.lexically_normal();
    const std::filesystem::path installed = (own / kProgramFolderFromHelpers).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(installed, error) && HelperFolder(installed) == own)
        return installed;
    return helperFolder;
}

}  // namespace kelvo::base
