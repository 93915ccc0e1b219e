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

using base::JobResult;
using base::kBackupFilePath;
using base::kRestoreFilePath;

struct Device {
    handheld::FileSystem& files;
    ContactStores& stores;
    std::function<void(std::uint32_t milliseconds)> pause;
    // What the job reports in "JobResult": the first step that did not happen.
    JobResult result = JobResult::Done;

    void NoteFailure(JobResult failure) {
        if (result == JobResult::Done) result = failure;
    }
};

// Sleeps the thread; the pause of a real agent.
void SleepFor(std::uint32_t milliseconds);

}  // namespace kelvo::agent
