// The agent's command words. A command line runs the first word it begins
// with (compared case-sensitively); any other line puts the agent in idle
// mode.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvo::agent {

enum class Job { BackupDevice, BackupSim, BackupAll, Restore, Network };

struct Command {
    std::u16string_view word;
    std::u16string_view jobFlag;
    Job job;
    std::uint32_t finalFlag;
};

std::span<const Command> CommandTable();

// Null for idle mode.
const Command* FindCommand(std::u16string_view commandLine);

}  // namespace kelvo::agent
