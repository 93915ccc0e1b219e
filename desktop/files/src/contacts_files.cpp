#include <kelvo/contacts_export/csv.h>
#include <kelvo/contacts_export/import.h>
#include <kelvo/contacts_export/vcard.h>
#include <kelvo/files/contacts_files.h>
#include <kelvo/files/local_file.h>
#include <kelvo/files/pending_file.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace kelvo::files {
namespace {

namespace ce = contacts_export;

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::filesystem::path& path,
                                                   std::string& why) {
    LocalFile file = LocalFile::OpenStreamForReading(path);
    if (!file.valid()) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 64 * 1024> block{};
    while (true) {
        const std::optional<std::size_t> got = file.Read(block);
        if (!got) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (*got == 0) return bytes;
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*got));
    }
}

}  // namespace

ContactsExport ExportContacts(const std::filesystem::path& backup, ContactsFormat format,
                              ce::Sections sections) {
    ContactsExport result;
    const auto bytes = ReadWhole(backup, result.why);
    if (!bytes) {
        result.problem = ContactsFileProblem::CannotRead;
        return result;
    }
    const std::optional<ce::ContactBook> book = ce::ReadBackupBook(*bytes);
    if (!book) {
        result.problem = ContactsFileProblem::NotABackup;
        return result;
    }
    result.deviceCount = sections.device ? book->device.size() : 0;
    result.simCount = sections.sim ? book->sim.size() : 0;
    ce::CsvWriteReport csv;
    result.text = format == ContactsFormat::Csv
                      ? ce::WriteCsv(*book, sections, &csv)
                      : ce::WriteVCards(*book, sections,
                                        format == ContactsFormat::VCard4 ? ce::VCardVersion::V4
                                                                         : ce::VCardVersion::V3);
    result.streamsLeftOut = csv.streamsLeftOut;
    result.cellsCut = csv.cellsCut;
    return result;
}

ContactsImport ImportContacts(const std::filesystem::path& source, bool allOnSim,
                              std::string_view charset) {
    ContactsImport result;
    const auto bytes = ReadWhole(source, result.why);
    if (!bytes) {
        result.problem = ContactsFileProblem::CannotRead;
        return result;
    }
    result.report = ce::ReadContacts(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        source.filename().string(), allOnSim, charset);
    if (!result.report.ok()) {
        result.problem = ContactsFileProblem::Refused;
        return result;
    }
    result.backup = ce::WriteBackupBook(result.report.book);
    return result;
}

bool ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                 std::string* why) {
    std::optional<PendingFile> pending = PendingFile::CreateBeside(target);
    if (!pending) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    if (!pending->file().WriteAll(bytes)) {
        if (why) *why = std::strerror(pending->file().LastError());
        return false;
    }
    if (!pending->Commit()) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kelvo::files
