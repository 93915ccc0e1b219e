/*
 * Reads a contacts file with its kind left to guessing and, only when that succeeded, passes the
 * book on to FitToBackup with the same report.
 */
#include "kelvo/contacts_export/import.h"

#include "kelvo/contacts_export/contacts_reader.h"

namespace kelvo::contacts_export {

ImportReport ReadContacts(std::string_view file, std::string_view fileName, bool allOnSim,
                          std::string_view charset) {
    ImportReport report = ReadContactsAs(file, InputKind::Guess, allOnSim, fileName, charset);
    if (report.ok()) FitToBackup(report.book, &report);
    return report;
}

}  // namespace kelvo::contacts_export
