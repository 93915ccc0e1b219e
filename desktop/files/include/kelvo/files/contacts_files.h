// A backup file's contacts exported to vCard or CSV, and contacts of other
// programs imported into a backup file, for the window and kelvo alike.
// Both read and write one contact at a time: what they hold does not grow
// with the file.
#pragma once

#include <kelvo/backupfile/byte_stream.h>
#include <kelvo/contacts_export/contact_book.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kelvo::files {

enum class ContactsFormat { VCard4, VCard3, Csv };

enum class ContactsFileProblem {
    None,
    CannotRead,   // `why` says why; `special` for a device, FIFO or socket
    NotABackup,   // the backup file to export is not whole
    Refused,      // the contacts to import: the report's error says why
    SameFile,     // the file to write is the file read (by a link, too)
    CannotWrite,  // `why` says why; the target is as it was
};

struct ContactsExport {
    ContactsFileProblem problem = ContactsFileProblem::None;
    std::string why;
    bool special = false;
    std::size_t deviceCount = 0;
    std::size_t simCount = 0;
    // CSV only: pictures and sounds left out, texts cut to a cell.
    std::size_t streamsLeftOut = 0;
    std::size_t cellsCut = 0;
};

// The chosen sections of `backup` (a regular file) as vCards or CSV in
// `target`, which is replaced only by the whole export.
ContactsExport ExportContacts(const std::filesystem::path& backup, ContactsFormat format,
                              contacts_export::Sections sections,
                              const std::filesystem::path& target);
// The same handed to `out` (standard output); what was written before a
// failure stays written there.
ContactsExport ExportContactsTo(const std::filesystem::path& backup, ContactsFormat format,
                                contacts_export::Sections sections, backupfile::ByteSink& out);

struct ContactsImport {
    ContactsFileProblem problem = ContactsFileProblem::None;
    std::string why;
    bool special = false;
    contacts_export::ImportReport report;  // its book stays empty
    std::size_t deviceCount = 0;
    std::size_t simCount = 0;
};

// The contacts of `source` (a regular file) as the backup file `target`,
// which is replaced only when the whole import is on the disk. `charset`:
// the character set of a source without a byte order mark (see
// contacts_export::ContactsReader).
ContactsImport ImportContacts(const std::filesystem::path& source,
                              const std::filesystem::path& target, bool allOnSim,
                              std::string_view charset = {});
// The same from the open descriptor `in` (standard input: a pipe too, read
// to its end or to the bounds of an import).
ContactsImport ImportContactsFrom(int in, const std::filesystem::path& target, bool allOnSim,
                                  std::string_view charset = {});

// The contacts of a backup file whose texts fill what the file holds
// (contacts_export::TextsAtTheLimit), read record by record, as
// "Lovelace, Ada (1), Gym (1)";
// empty when there are none or the file cannot be read.
std::string ContactsAtTheLimit(const std::filesystem::path& backup);

// Writes `bytes` beside `target` and moves them over it once they are on
// the disk, so the target is the old file or the whole new one. False (and
// `why` the system's reason) when that fails; the target is then as it was.
bool ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                 std::string* why);

}  // namespace kelvo::files
