// The restore job: replaces the contacts of each store the file has a
// section for, from "\Windows\RestoreContacts.cvs".
#pragma once

#include <cstdint>

#include "kelvo/agent/device.h"
#include "kelvo/agent/status_key.h"
#include "kelvo/backupfile/reader.h"

namespace kelvo::agent {

// `oddCount` is set to the SIM entries that did not fit (0 otherwise).
void RestoreFromFile(Device& device, StatusKey& key, std::uint32_t& oddCount);

void RestoreDeviceSection(Device& device, backupfile::BackupFileReader& file, Progress& progress);
void RestoreSimSection(Device& device, backupfile::BackupFileReader& file, Progress& progress,
                       std::uint32_t& oddCount);

}  // namespace kelvo::agent
