// A backup file's contacts exported to vCard or CSV, and contacts of other
// programs imported into a backup file, for the window and kelvo alike.
#pragma once

#include <kelvo/contacts_export/contact_book.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::files {

enum class ContactsFormat { VCard4, VCard3, Csv };

enum class ContactsFileProblem {
    None,
    CannotRead,  // `why` says why
    NotABackup,  // the backup file to export is not whole
    Refused,     // the contacts to import: the report's error says why
};

struct ContactsExport {
    ContactsFileProblem problem = ContactsFileProblem::None;
    std::string why;
    std::string text;  // the vCards or the CSV file
    std::size_t deviceCount = 0;
    std::size_t simCount = 0;
    // CSV only: pictures and sounds left out, texts cut to a cell.
    std::size_t streamsLeftOut = 0;
    std::size_t cellsCut = 0;
};

ContactsExport ExportContacts(const std::filesystem::path& backup, ContactsFormat format,
                              contacts_export::Sections sections);

struct ContactsImport {
    ContactsFileProblem problem = ContactsFileProblem::None;
    std::string why;
    contacts_export::ImportReport report;
    std::vector<std::uint8_t> backup;  // the backup file to write
};

// `charset`: the character set of a source without a byte order mark (see
// contacts_export::ReadContacts).
ContactsImport ImportContacts(const std::filesystem::path& source, bool allOnSim,
                              std::string_view charset = {});

// Writes `bytes` beside `target` and moves them over it once they are on
// the disk, so the target is the old file or the whole new one. False (and
// `why` the system's reason) when that fails; the target is then as it was.
bool ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                 std::string* why);

}  // namespace kelvo::files
