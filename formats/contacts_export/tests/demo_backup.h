// Backup files for the tests: the demo handheld's, made by the agent's own
// backup job, and files of hand-made records made by the backup writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export::testing {

// "BackupAll" of a handheld made as `handheld new DIR --demo` makes one.
std::vector<std::uint8_t> DemoBackupFile();

// A record with nothing in it: no dates, no texts, no properties.
backupfile::DeviceContactRecord EmptyRecord();

}  // namespace kelvo::contacts_export::testing
