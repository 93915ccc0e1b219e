// Two quick questions the pages ask before a job: can the SIM card be used
// now, and how many handheld and SIM contacts a backup file holds.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kelvo::link {

// Phone status bits that make the SIM unusable.
inline constexpr std::uint32_t kPhoneStatusNoSim = 0x02;
inline constexpr std::uint32_t kPhoneStatusSimLocked = 0x10;

// Reads "Status" of HKEY_LOCAL_MACHINE "\System\State\Phone" over the
// connection ConnectDevice made. False when the value cannot be read.
bool IsSimReady();

struct BackupCounts {
    std::int32_t handheld = 0;
    std::int32_t sim = 0;
};

// From the head of a backup file on the PC: the leading total, and the
// handheld count when the first section is tagged "DEV:"; the SIM count is
// the rest. A field the file does not hold whole reads as 0; an unreadable
// file gives 0 and 0.
BackupCounts ReadBackupCounts(const std::filesystem::path& path);

}  // namespace kelvo::link
