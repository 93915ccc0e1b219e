// Contacts of another program's file (vCard or CSV) one after another, read
// from the file block by block: what an import holds is one contact, never
// the whole file.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "kelvo/backupfile/byte_stream.h"
#include "kelvo/backupfile/reader.h"
#include "kelvo/contacts_export/contact_book.h"
#include "kelvo/contacts_export/limits.h"

namespace kelvo::contacts_export {

// vCard when the first text that is not blank starts a card or the file's
// name ends in ".vcf" or ".vcard", CSV otherwise; or as the caller says.
enum class InputKind { Guess, VCard, Csv };

class ContactsReader {
public:
    // `charset` names the character set of a file without a byte order mark
    // (anything iconv knows that keeps ASCII); empty: UTF-8, and text that
    // is not UTF-8 is read as Windows-1252 (report().readAs says so).
    ContactsReader(backupfile::ByteSource& input, std::string_view fileName, bool allOnSim,
                   InputKind kind = InputKind::Guess, const ImportLimits& limits = {},
                   std::string_view charset = {});
    ~ContactsReader();
    ContactsReader(const ContactsReader&) = delete;
    ContactsReader& operator=(const ContactsReader&) = delete;

    enum class Found { Device, Sim, End, Error };
    // The next contact (device() or sim(), valid until the next call); End
    // after the last one, Error with report().error set (a file without a
    // contact is an error too). Texts are as the file has them: FitToBackup
    // cuts them for a backup file.
    Found Next();
    const backupfile::DeviceContactRecord& device() const;
    backupfile::DeviceContactRecord& device();
    backupfile::SimEntryRecord& sim();
    // What was left out so far, and the error; its book stays empty.
    ImportReport& report();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Every contact of `file` in a book, as ContactsReader reads them.
ImportReport ReadContactsAs(std::string_view file, InputKind kind, bool allOnSim,
                            std::string_view fileName = {}, std::string_view charset = {});

}  // namespace kelvo::contacts_export
