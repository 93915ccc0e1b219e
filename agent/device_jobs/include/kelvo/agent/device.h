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

struct Device {
    handheld::FileSystem& files;
    ContactStores& stores;
    std::function<void(std::uint32_t milliseconds)> pause;
    // What the job reports in "JobResult": the first step that did not happen.
    base::JobResult result = base::JobResult::Done;
    // Texts a backup cut to what the file holds, reported in "CutTexts".
    std::uint32_t cutTexts = 0;

    void NoteFailure(base::JobResult failure) {
        if (result == base::JobResult::Done) result = failure;
    }
};

// Sleeps the thread; the pause of a real agent.
void SleepFor(std::uint32_t milliseconds);

}  // namespace kelvo::agent
