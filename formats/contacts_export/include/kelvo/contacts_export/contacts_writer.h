// Contacts written for other programs (vCard 4.0, 3.0 or CSV) one after
// another, handed to the output in pieces: an export holds one contact and
// one piece, never the whole file.
#pragma once

#include <memory>
#include <string>

#include "kelvo/backupfile/byte_stream.h"
#include "kelvo/backupfile/reader.h"
#include "kelvo/contacts_export/contact_book.h"
#include "kelvo/contacts_export/csv.h"

namespace kelvo::contacts_export {

enum class ExportFormat { VCard4, VCard3, Csv };

class ContactsWriter {
public:
    ContactsWriter(backupfile::ByteSink& out, ExportFormat format);
    ~ContactsWriter();
    ContactsWriter(const ContactsWriter&) = delete;
    ContactsWriter& operator=(const ContactsWriter&) = delete;

    // Device contacts first, then SIM entries, as WriteVCards and WriteCsv
    // write them; each card with its UID (UidMaker).
    void Add(const backupfile::DeviceContactRecord& record);
    void Add(const backupfile::SimEntryRecord& entry);
    // Hands on what is left; false when the output took not every byte.
    bool Finish();
    // What a CSV file could not take of the contacts added so far.
    const CsvWriteReport& csvCounts() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The chosen sections of `book` in `format`, whole.
std::string WriteContacts(const ContactBook& book, Sections sections, ExportFormat format,
                          CsvWriteReport* csvCounts = nullptr);

}  // namespace kelvo::contacts_export
