// The platform calls the network-settings job makes, in the platform's own
// shape: status codes, key handles, caller-provided buffers.
#pragma once

#include <cstdint>
#include <string_view>

#include "handheld/connmgr/ras.h"
#include "handheld/connmgr/shell.h"

namespace kelvo::agent {

using KeyHandle = std::uint32_t;      // 0 is no key
using ProcessHandle = std::uint32_t;  // 0 is no process

class NetworkPlatform {
public:
    virtual ~NetworkPlatform() = default;

    // Default phone book. `bytes` is the room on entry and the room needed
    // when the answer is ERROR_BUFFER_TOO_SMALL (603).
    virtual std::uint32_t RasEnumEntries(handheld::connmgr::RASENTRYNAME* entries,
                                         std::uint32_t* bytes, std::uint32_t* count) = 0;
    virtual std::uint32_t RasDeleteEntry(std::u16string_view name) = 0;

    virtual std::uint32_t RegOpenKeyEx(std::uint32_t root, std::u16string_view subKey,
                                       KeyHandle* key) = 0;
    // `chars` is the room in code units (with the terminating zero) on entry
    // and the name's length without it on return.
    virtual std::uint32_t RegEnumKeyEx(KeyHandle key, std::uint32_t index, char16_t* name,
                                       std::uint32_t* chars) = 0;
    virtual std::uint32_t RegQueryValueEx(KeyHandle key, std::u16string_view name,
                                          std::uint32_t* type, std::uint8_t* data,
                                          std::uint32_t* bytes) = 0;
    // Deletes the subkey with everything under it.
    virtual std::uint32_t RegDeleteKey(KeyHandle key, std::u16string_view subKey) = 0;
    virtual std::uint32_t RegCloseKey(KeyHandle key) = 0;

    virtual bool ShellExecuteEx(handheld::connmgr::SHELLEXECUTEINFO* info) = 0;
    virtual bool GetExitCodeProcess(ProcessHandle process, std::uint32_t* code) = 0;
    virtual bool CloseHandle(ProcessHandle handle) = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    // `text` is what lParam points to; it must stay valid after the post.
    virtual bool PostMessageW(std::uint32_t window, std::uint32_t message, std::uint64_t wParam,
                              const char16_t* text) = 0;
};

}  // namespace kelvo::agent
