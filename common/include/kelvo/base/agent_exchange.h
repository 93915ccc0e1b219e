// What the desktop program and the device agent agree on: the status key
// through which the agent reports a job, the command words that start one,
// and the files on the handheld that carry its data. Both ends take these
// names from here, so they cannot drift apart.
#pragma once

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

// The agent's command line begins with one of these words.
inline constexpr std::u16string_view kBackupAll = u"BackupAll";
inline constexpr std::u16string_view kBackupDevice = u"BackupDevice";
inline constexpr std::u16string_view kBackupSim = u"BackupSIM";
inline constexpr std::u16string_view kRestoreCommand = u"Restore";
inline constexpr std::u16string_view kNetworkCommand = u"NetWork";

inline constexpr std::u16string_view kBackupFilePath = u"\\Windows\\BackupContacts.cvs";
inline constexpr std::u16string_view kRestoreFilePath = u"\\Windows\\RestoreContacts.cvs";
inline constexpr std::u16string_view kPackageFilePath = u"\\Windows\\TarvikCPF.cpf";

}  // namespace kelvo::base
