#include "kelvo/agent/command_table.h"

#include <array>

#include "kelvo/agent/status_key.h"

namespace kelvo::agent {
namespace {

constexpr std::array<Command, 5> kCommands = {{
    {base::kBackupDevice, kBackupFlag, Job::BackupDevice, 2},
    {base::kBackupSim, kBackupFlag, Job::BackupSim, 2},
    {base::kBackupAll, kBackupFlag, Job::BackupAll, 2},
    {base::kRestoreCommand, kRestoreFlag, Job::Restore, 2},
    {base::kNetworkCommand, kNetworkFlag, Job::Network, 1},
}};

}  // namespace

std::span<const Command> CommandTable() { return kCommands; }

const Command* FindCommand(std::u16string_view commandLine) {
    // Only the beginning has to match; whatever follows the word is ignored. The first match wins,
    // so a word that begins with another word would have to stand before it. The pointer stays
    // valid for the life of the program.
    for (const Command& command : kCommands)
        if (commandLine.starts_with(command.word)) return &command;
    return nullptr;
}

}  // namespace kelvo::agent
