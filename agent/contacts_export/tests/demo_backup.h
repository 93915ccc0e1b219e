// Backup files for the tests: the demo handheld's, made by the agent's own
// backup job, and files of hand-made records made by the backup writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export::testing {

// A folder made with mkdtemp under $TMPDIR, removed with what it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// "BackupAll" of a handheld made as `handheld new DIR --demo` makes one.
std::vector<std::uint8_t> DemoBackupFile();

// A record with nothing in it: no dates, no texts, no properties.
backupfile::DeviceContactRecord EmptyRecord();

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kelvo::contacts_export::testing
