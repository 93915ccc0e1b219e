// The quick question the pages ask before a job that touches the SIM: can
// the card be used now. (A backup file's counts come from
// backupfile::ReadBackupHead, through jobs::CheckRestoreFile.)
#pragma once

#include <cstdint>

namespace kelvo::link {

// Phone status bits that make the SIM unusable.
inline constexpr std::uint32_t kPhoneStatusNoSim = 0x02;
inline constexpr std::uint32_t kPhoneStatusSimLocked = 0x10;

// Reads "Status" of HKEY_LOCAL_MACHINE "\System\State\Phone" over the
// connection ConnectDevice made. False when the value cannot be read.
bool IsSimReady();

}  // namespace kelvo::link
