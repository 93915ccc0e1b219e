#include <kelvo/agent/network/network_platform.h>
#include <kelvo/agent/network/network_settings.h>

#include <cstdint>

#include "handheld/core/win32.h"
#include "kelvo/base/agent_exchange.h"
#include "network_places.h"

namespace kelvo::agent {

namespace {
constexpr std::uint32_t kPollMs = 500;
}

base::JobResult ApplyNetworkSettings(NetworkPlatform& platform) {
    RemoveOperatorConnections(platform);

    handheld::connmgr::SHELLEXECUTEINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = handheld::connmgr::SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = base::kPackageFilePath.data();  // a literal, so it ends in a NUL
    base::JobResult result = base::JobResult::PackageNotStarted;
    if (platform.ShellExecuteEx(&info) && info.hProcess != 0) {
        // No time limit: the platform decides how long a package takes.
        std::uint32_t code = 0;
        bool known = false;
        while ((known = platform.GetExitCodeProcess(info.hProcess, &code)) &&
               code == handheld::STILL_ACTIVE)
            platform.Sleep(kPollMs);
        platform.CloseHandle(info.hProcess);
        // The provisioning process ends with 0 only when it applied the package.
        result = known && code == 0 ? base::JobResult::Done : base::JobResult::PackageNotApplied;
    }

    // The text is static, so it outlives the post.
    platform.PostMessageW(handheld::HWND_BROADCAST, handheld::WM_SETTINGCHANGE, 0,
                          places::kSettingChangeText);
    return result;
}

}  // namespace kelvo::agent
