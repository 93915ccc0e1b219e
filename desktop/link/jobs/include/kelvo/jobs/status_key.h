// The status key through which the desktop follows the agent, and the
// files and command words of the exchange.
#pragma once

#include <cstdint>
#include <string_view>

#include "kelvo/base/agent_exchange.h"

namespace kelvo::jobs {

using base::kBackupFlag;
using base::kCurItem;
using base::kNetworkFlag;
using base::kOddCount;
using base::kRestoreFlag;
using base::kStatusKeyPath;
using base::kTotalItem;

// Job flag values of a backup or restore run.
inline constexpr std::uint32_t kFlagNotStarted = 0;
inline constexpr std::uint32_t kFlagFinished = 2;

using base::kBackupAll;
using base::kBackupDevice;
using base::kBackupSim;
using base::kNetworkCommand;
using base::kRestoreCommand;

using base::kBackupFilePath;
using base::kPackageFilePath;
using base::kRestoreFilePath;

}  // namespace kelvo::jobs
