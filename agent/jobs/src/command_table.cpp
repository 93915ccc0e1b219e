#include "kelvo/agent/command_table.h"

#include <array>

#include "kelvo/agent/status_key.h"

namespace kelvo::agent {
namespace {

constexpr std::array<Command, 5> kCommands = {{
    {u"BackupDevice", kBackupFlag, Job::BackupDevice, 2},
    {u"BackupSIM", kBackupFlag, Job::BackupSim, 2},
    {u"BackupAll", kBackupFlag, Job::BackupAll, 2},
    {u"Restore", kRestoreFlag, Job::Restore, 2},
    {u"NetWork", kNetworkFlag, Job::Network, 1},
}};

}  // namespace

std::span<const Command> CommandTable() { return kCommands; }

const Command* FindCommand(std::u16string_view commandLine) {
  for (const Command& command : kCommands)
    if (commandLine.starts_with(command.word)) return &command;
  return nullptr;
}

}  // namespace kelvo::agent
