// The status key through which the desktop follows the agent, and the
// files and command words of the exchange.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvo::jobs {

inline constexpr std::u16string_view kStatusKey = u"\\SOFTWARE\\KelvoAssistant";
inline constexpr std::u16string_view kTotalItem = u"TotalItem";
inline constexpr std::u16string_view kCurItem = u"CurItem";
inline constexpr std::u16string_view kBackupFlag = u"BackupFlag";
inline constexpr std::u16string_view kRestoreFlag = u"RestoreFlag";
inline constexpr std::u16string_view kNetworkFlag = u"NetworkFlag";
inline constexpr std::u16string_view kOddCount = u"OddCount";

// Job flag values of a backup or restore run.
inline constexpr std::uint32_t kFlagNotStarted = 0;
inline constexpr std::uint32_t kFlagFinished = 2;

inline constexpr std::u16string_view kBackupAll = u"BackupAll";
inline constexpr std::u16string_view kBackupDevice = u"BackupDevice";
inline constexpr std::u16string_view kBackupSim = u"BackupSIM";
inline constexpr std::u16string_view kRestoreCommand = u"Restore";
inline constexpr std::u16string_view kNetworkCommand = u"NetWork";

inline constexpr std::u16string_view kBackupDevicePath = u"\\Windows\\BackupContacts.cvs";
inline constexpr std::u16string_view kRestoreDevicePath = u"\\Windows\\RestoreContacts.cvs";
inline constexpr std::u16string_view kPackageDevicePath = u"\\Windows\\TarvikCPF.cpf";

}  // namespace kelvo::jobs
