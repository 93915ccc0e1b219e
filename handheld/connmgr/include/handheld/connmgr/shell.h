// The shell's execute-info record, as the platform lays it out. Only the
// fields the shell's "open" of a provisioning package looks at are used.
#pragma once

#include <cstdint>

namespace handheld::connmgr {

inline constexpr std::uint32_t SEE_MASK_NOCLOSEPROCESS = 0x40;

struct SHELLEXECUTEINFO {
    std::uint32_t cbSize;
    std::uint32_t fMask;
    std::uint32_t hwnd;
    const char16_t* lpVerb;
    const char16_t* lpFile;
    const char16_t* lpParameters;
    const char16_t* lpDirectory;
    std::int32_t nShow;
    std::uint32_t hInstApp;
    void* lpIDList;
    const char16_t* lpClass;
    std::uint32_t hkeyClass;
    std::uint32_t dwHotKey;
    std::uint32_t hIcon;
    std::uint32_t hProcess;  // a process handle of the handheld when asked for
};

}  // namespace handheld::connmgr
