// The shell's "open" of a provisioning package on the emulated handheld:
// a ".cpf" file is handed to the `handheld-provision` device process. The
// caller gets a process handle (a number) to poll, as on the platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

#include "handheld/connmgr/shell.h"
#include "handheld/core/processes.h"

namespace handheld {
class Handheld;
}

namespace handheld::connmgr {

// Where the provisioning program lies: among the helper programs of the
// handheld's own programs (kelvo/base/install_layout.h).
std::filesystem::path ProvisionExecutable();

class Shell {
public:
    explicit Shell(Handheld& handheld) : handheld_(handheld) {}

    // Verb "open" (or none) on an existing ".cpf" file starts the
    // provisioning process; hProcess is set when fMask asks for it. False for
    // anything else (other verbs or files, a missing file, no start).
    bool ShellExecuteEx(SHELLEXECUTEINFO* info);
    // STILL_ACTIVE (259) while the process runs. False for an unknown handle.
    bool GetExitCodeProcess(std::uint32_t handle, std::uint32_t* code);
    bool CloseHandle(std::uint32_t handle);

private:
    Handheld& handheld_;
    std::map<std::uint32_t, ProcessHandle> processes_;
    std::uint32_t nextHandle_ = 0x100;
};

}  // namespace handheld::connmgr
