#include "kelvo/agent/command_table.h"

#include <array>

#include "kelvo/agent/status_key.h"

namespace kelvo::agent {
namespace {

// The network job ends at 1: the desktop waits for any value but 0.
constexpr std::array<Command, 5> kCommands = {{
    {base::kBackupDevice, base::kBackupFlag, Job::BackupDevice, base::kFlagFinished},
    {base::kBackupSim, base::kBackupFlag, Job::BackupSim, base::kFlagFinished},
    {base::kBackupAll, base::kBackupFlag, Job::BackupAll, base::kFlagFinished},
    {base::kRestoreCommand, base::kRestoreFlag, Job::Restore, base::kFlagFinished},
    {base::kNetworkCommand, base::kNetworkFlag, Job::Network, 1},
}};

}  // namespace

std::span<const Command> CommandTable() { return kCommands; }

const Command* FindCommand(std::u16string_view commandLine) {
    for (const Command& command : kCommands)
        if (commandLine.starts_with(command.word)) return &command;
    return nullptr;
}

}  // namespace kelvo::agent
