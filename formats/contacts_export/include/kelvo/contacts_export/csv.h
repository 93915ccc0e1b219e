// Contacts as CSV (RFC 4180) with a header row whose column names are those
// of the common address-book import format ("First Name", "Last Name",
// "E-mail Address", "Mobile Phone", ...). UTF-8 with a byte order mark,
// CRLF record ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export {

// What a CSV file could not take.
struct CsvWriteReport {
    std::size_t streamsLeftOut = 0;  // pictures and ring tone sounds (vCard keeps them)
    std::size_t cellsCut = 0;        // texts longer than kMaxCellUnits
};

// The most a spreadsheet's cell holds, in UTF-16 code units.
inline constexpr std::size_t kMaxCellUnits = 32767;

// Pictures and other streams are left out; texts longer than a cell holds
// are cut. A SIM entry's name fills the "First Name" and "File As" columns
// too, for programs that know no "Name" column.
std::string WriteCsv(const ContactBook& book, Sections sections, CsvWriteReport* report = nullptr);

// Columns are found by name, ignoring case, comma, semicolon or tab as the
// header uses it; rows whose "Kelvo SIM" column is 1 go to the SIM section.
// The file is read in `charset` when it is given and has no byte order mark,
// else as UTF-8, or as Windows-1252 when it is not UTF-8 (report.readAs).
ImportReport ReadCsv(std::string_view file, bool allOnSim, std::string_view charset = {});

}  // namespace kelvo::contacts_export
