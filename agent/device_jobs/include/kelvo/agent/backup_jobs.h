// The three backup jobs: the handheld's contacts, its SIM phonebook, or
// both, into "\Windows\BackupContacts.cvs".
#pragma once

#include <cstdint>

#include "kelvo/agent/device.h"
#include "kelvo/agent/status_key.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::agent {

// "BackupDevice": a file with a device section only. Returns the number of
// records written.
std::uint32_t BackupDeviceContacts(Device& device, StatusKey& key, bool replaceOldFile);

// "BackupSIM": a file with a SIM section only. The file is made before the
// SIM is touched, so an unusable SIM leaves it empty.
void BackupSimContacts(Device& device, StatusKey& key, bool replaceOldFile);

// "BackupAll": whichever of the two stores can be opened, in one file.
// Returns the number of device records written.
std::uint32_t BackupAllContacts(Device& device, StatusKey& key);

// The section walks the jobs share. Items and places the store cannot
// deliver get no record.
std::uint32_t WriteDeviceSection(ContactCollection& contacts, std::uint32_t count,
                                 backupfile::BackupFileWriter& file, Progress& progress);
std::uint32_t WriteSimSection(SimPhonebook& sim, const PhonebookStatus& status,
                              backupfile::BackupFileWriter& file, Progress& progress);

}  // namespace kelvo::agent
