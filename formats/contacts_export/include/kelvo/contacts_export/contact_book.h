// The records of a backup file held in memory, and how an import went.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvo/backupfile/reader.h"

namespace kelvo::contacts_export {

struct ContactBook {
    bool hasDeviceSection = false;
    std::vector<backupfile::DeviceContactRecord> device;
    bool hasSimSection = false;
    std::vector<backupfile::SimEntryRecord> sim;
};

// Which sections an export takes.
struct Sections {
    bool device = true;
    bool sim = true;
};

// The records of a backup file; none when the file is not whole (a file of
// no bytes is whole and has no section).
std::optional<ContactBook> ReadBackupBook(std::span<const std::uint8_t> file);

// A backup file of the book, written by the backup file's own writer, so it
// is what the agent would write: texts trimmed and cut as it cuts them.
std::vector<std::uint8_t> WriteBackupBook(const ContactBook& book);

struct ImportReport;

// Cuts what a backup file cannot hold as the agent cuts it (text fields to
// 5000 code units after trimming, SIM names and numbers to 100, extended
// texts to what the contact store keeps) and says how many texts were cut;
// with `report`, adds them to its cutTexts and names their contacts there.
std::size_t FitToBackup(ContactBook& book, ImportReport* report = nullptr);
// The same for one contact.
std::size_t FitToBackup(backupfile::DeviceContactRecord& record);
std::size_t FitToBackup(backupfile::SimEntryRecord& entry);

// The name a report gives a contact: its "file as" name, else the name a
// person reads, else its first number or address; at most 40 characters.
std::string ReportName(const backupfile::DeviceContactRecord& record);
std::string ReportName(const backupfile::SimEntryRecord& entry);

// How many texts of a backup file's record fill what the file holds (a text
// field of 5000 code units, a SIM name or number of 100): where a backup cut
// texts, the contacts with such texts are those it cut them from.
std::size_t TextsAtTheLimit(const backupfile::DeviceContactRecord& record);
std::size_t TextsAtTheLimit(const backupfile::SimEntryRecord& entry);

enum class ImportProblem {
    None,
    NoContacts,       // nothing in the file is a contact
    NotText,          // bytes that are not UTF-8 (nor the CHARSET named); detail: the
                      // code page also tried
    NotInCharset,     // bytes that are not text in the character set named; detail: it
    UnknownCharset,   // detail: the charset
    BeginWithoutEnd,  // line: the BEGIN:VCARD
    EndWithoutBegin,
    OutsideCard,      // a property before BEGIN:VCARD or after END:VCARD
    NotAContentLine,  // no colon
    UnknownVersion,   // detail: the version
    UnclosedQuote,    // CSV; line: where the field starts
    NoKnownColumn,    // CSV header
    TooManyFields,    // CSV; detail: the count
    FileTooLarge,     // detail: the limit (ImportLimits)
    TooManyContacts,  // line: the first contact past the limit; detail: the limit
    ContactTooLarge,  // line: where the contact starts; detail: the limit
    SoftBreakAtEnd,   // line: the quoted-printable value whose soft break took END:VCARD
};

std::string_view ProblemName(ImportProblem problem);

struct ImportError {
    ImportProblem problem = ImportProblem::None;
    std::size_t line = 0;  // from 1; 0 when the problem has no line
    std::string detail;
};

// What went wrong, as a reader of the file would want it: "line 214:
// BEGIN:VCARD without END:VCARD". The file's own words (property names,
// versions) make these texts, so they are not translated.
std::string ErrorText(const ImportError& error);

struct ImportReport {
    ContactBook book;
    std::optional<ImportError> error;
    std::size_t cutTexts = 0;
    // The contacts whose texts were cut (ReportName), in file order, with
    // how many of their texts.
    std::vector<std::pair<std::string, std::size_t>> cutContacts;
    // The code page the text was read in because the file is not UTF-8 and
    // names none ("Windows-1252"); empty when it is UTF-8 or says what it is.
    std::string readAs;
    // Properties (vCard) or columns (CSV) that had no place, by name in the
    // order first met, with how often.
    std::vector<std::pair<std::string, std::size_t>> leftOut;

    void LeaveOut(std::string_view name);
    std::size_t LeftOutTotal() const;
    // "X-FOO (2), IMPP (1)"
    std::string LeftOutList() const;
    // A contact's `count` texts were cut.
    void NoteCut(std::string name, std::size_t count);
    // "Ada Lovelace (2), Grace Hopper (1)"
    std::string CutList() const;
    bool ok() const { return !error.has_value(); }
};

}  // namespace kelvo::contacts_export
