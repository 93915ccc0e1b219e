/*
 * Opens package files by starting the provisioning program in a process of its own. ShellExecuteEx
 * checks the request, the file name and the file, then passes the device path to the new process.
 * If the caller asked to keep the process, it goes into a table under a new number, which
 * GetExitCodeProcess looks up and CloseHandle removes.
 */
#include "handheld/connmgr/shell_open.h"

#include <kelvo/base/install_layout.h>

#include "handheld/core/handheld.h"
#include "handheld/core/program_folder.h"
#include "handheld/core/text.h"

namespace handheld::connmgr {
namespace {

constexpr char kProvisionName[] = "handheld-provision";
constexpr char16_t kProvisionImage[] = u"\\Windows\\handheld-provision.exe";

bool IsPackageName(std::u16string_view path) {
    constexpr std::u16string_view kExtension = u".cpf";
    // The strict comparison refuses a path that is nothing but the extension.
    return path.size() > kExtension.size() &&
           EqualsNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

}  // namespace

std::filesystem::path ProvisionExecutable() {
    // The agent runs from the handheld's fs/; the handheld tells it where its
    // own programs are, and the provisioning process is one of their helpers.
    return kelvo::base::HelperFolder(HandheldProgramFolder()) / kProvisionName;
}

bool Shell::ShellExecuteEx(SHELLEXECUTEINFO* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO) || !info->lpFile) return false;
    // Cleared early, so a failed call leaves no stale handle behind.
    info->hProcess = 0;
    // A null verb counts as "open".
    if (info->lpVerb && !EqualsNoCase(info->lpVerb, u"open")) return false;
    const std::u16string_view file = info->lpFile;
    if (!IsPackageName(file)) return false;
    const std::uint32_t attributes = handheld_.fileSystem().Attributes(file);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    auto process = handheld_.processes().StartService(ProvisionExecutable(), kProvisionImage, file);
    if (!process) return false;
    // Without this flag the call still succeeds, but hProcess stays 0 and the exit code cannot be
    // asked for.
    if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0) {
        const std::uint32_t handle = nextHandle_++;
        processes_.emplace(handle, std::move(*process));
        info->hProcess = handle;
    }
    return true;
}

bool Shell::GetExitCodeProcess(std::uint32_t handle, std::uint32_t* code) {
    const auto it = processes_.find(handle);
    if (it == processes_.end() || !code) return false;
    const auto exitCode = it->second.ExitCode();
    if (!exitCode) return false;
    *code = *exitCode;
    return true;
}

// Closing the same handle twice gives false the second time.
bool Shell::CloseHandle(std::uint32_t handle) { return processes_.erase(handle) == 1; }

}  // namespace handheld::connmgr
