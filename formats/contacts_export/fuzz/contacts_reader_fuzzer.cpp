// Arbitrary bytes through the vCard and CSV readers. Whatever a reader
// accepts must make a whole backup file, and its vCard export must read
// back as the same contacts.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelvo/backupfile/check.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/vcard.h"

namespace {

using namespace kelvo::contacts_export;

void Check(bool holds) {
    if (!holds) std::abort();
}

void Follow(ImportReport report) {
    if (!report.ok()) {
        Check(report.book.device.empty() && report.book.sim.empty());
        return;
    }
    FitToBackup(report.book);
    const std::vector<std::uint8_t> file = WriteBackupBook(report.book);
    kelvo::backupfile::MemorySource source(file);
    Check(kelvo::backupfile::CheckBackupFile(source).whole());
    const auto book = ReadBackupBook(file);
    Check(book.has_value());
    ImportReport again = ReadVCards(WriteVCards(*book, {}, VCardVersion::V4), false);
    Check(again.ok() && again.LeftOutTotal() == 0);
    Check(FitToBackup(again.book) == 0);
    Check(WriteBackupBook(again.book) == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool allOnSim = size > 0 && (data[0] & 1) != 0;
    Follow(ReadVCards(text, allOnSim));
    Follow(ReadCsv(text, allOnSim));
    return 0;
}
