// What the desktop program and the device agent agree on: the status key
// through which the agent reports a job, the command words that start one,
// and the files on the handheld that carry its data. Both ends take these
// names from here, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvo::base {

// HKEY_LOCAL_MACHINE, one REG_DWORD value for each name below.
inline constexpr std::u16string_view kStatusKeyPath = u"\\SOFTWARE\\KelvoAssistant";

inline constexpr std::u16string_view kBackupFlag = u"BackupFlag";
inline constexpr std::u16string_view kRestoreFlag = u"RestoreFlag";
inline constexpr std::u16string_view kNetworkFlag = u"NetworkFlag";
inline constexpr std::u16string_view kTotalItem = u"TotalItem";
inline constexpr std::u16string_view kCurItem = u"CurItem";
inline constexpr std::u16string_view kOddCount = u"OddCount";
// After a backup, before its final flag: how many texts the agent cut to
// what a backup file holds (0 when none).
inline constexpr std::u16string_view kCutTexts = u"CutTexts";

// A job flag's values: not started, running (the agent sets it as it
// begins), finished.
inline constexpr std::uint32_t kFlagNotStarted = 0;
inline constexpr std::uint32_t kFlagRunning = 1;
inline constexpr std::uint32_t kFlagFinished = 2;

// Beside those, so that no job is taken for another's and none ends
// silently: the agent that accepted the job names itself (its process id)
// and the time it began (seconds since 1970, UTC) before the job flag's
// first write, and its result before the final one. An agent that refuses
// its command because another agent's job runs writes only its own id to
// "RefusedProcess".
inline constexpr std::u16string_view kAgentProcess = u"AgentProcess";
inline constexpr std::u16string_view kJobStarted = u"JobStarted";
inline constexpr std::u16string_view kJobResult = u"JobResult";
inline constexpr std::u16string_view kRefusedProcess = u"RefusedProcess";

// "JobResult": the first step of the job that did not happen.
enum class JobResult : std::uint32_t {
    Done = 0,
    FileNotOpened = 1,          // the job's input or output file on the handheld
    FileNotRead = 2,            // the restore file ended before its contacts did
    FileNotWritten = 3,         // the backup file could not be written whole
    ContactStoreNotOpened = 4,  // the contact store could not be opened
    SimNotOpened = 5,           // the SIM Manager or its phonebook could not be used
    ContactsNotAdded = 6,       // the contact store did not take every contact
    PackageNotStarted = 7,      // the provisioning of the package could not be started
    PackageNotApplied = 8,      // the provisioning ended without applying the package
};

// The agent's command line begins with one of these words.
inline constexpr std::u16string_view kBackupAll = u"BackupAll";
inline constexpr std::u16string_view kBackupDevice = u"BackupDevice";
inline constexpr std::u16string_view kBackupSim = u"BackupSIM";
inline constexpr std::u16string_view kRestoreCommand = u"Restore";
inline constexpr std::u16string_view kNetworkCommand = u"NetWork";

// The kind of job a command line starts, as the agent's command table
// matches it (a line runs the first word it begins with); none for idle mode.
enum class JobKind { Backup, Restore, Network };

inline std::optional<JobKind> JobKindOfCommandLine(std::u16string_view line) {
    for (const std::u16string_view word : {kBackupDevice, kBackupSim, kBackupAll})
        if (line.starts_with(word)) return JobKind::Backup;
    if (line.starts_with(kRestoreCommand)) return JobKind::Restore;
    if (line.starts_with(kNetworkCommand)) return JobKind::Network;
    return std::nullopt;
}

inline constexpr std::u16string_view kAgentImageName = u"Tolvane.exe";

inline constexpr std::u16string_view kBackupFilePath = u"\\Windows\\BackupContacts.cvs";
inline constexpr std::u16string_view kRestoreFilePath = u"\\Windows\\RestoreContacts.cvs";
inline constexpr std::u16string_view kPackageFilePath = u"\\Windows\\TarvikCPF.cpf";

}  // namespace kelvo::base
