// What a job works with on the handheld: its file system, its contact
// stores, and a way to pause between attempts at a busy file.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "kelvo/agent/stores.h"
#include "kelvo/base/agent_exchange.h"

namespace handheld {
class FileSystem;
}

namespace kelvo::agent {

using base::kBackupFilePath;
using base::kRestoreFilePath;

struct Device {
    handheld::FileSystem& files;
    ContactStores& stores;
    std::function<void(std::uint32_t milliseconds)> pause;
};

// Sleeps the thread; the pause of a real agent.
void SleepFor(std::uint32_t milliseconds);

}  // namespace kelvo::agent
