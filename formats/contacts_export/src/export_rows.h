// One contact as the text an export writes for it: a vCard, or a CSV row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kelvo/backupfile/reader.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/field_map.h"
#include "kelvo/contacts_export/vcard.h"

namespace kelvo::contacts_export::detail {

class CardLines;

// Appends the card with `uid` as its UID (none when empty); `lines` is kept
// from card to card.
void AppendCard(const backupfile::DeviceContactRecord& record, VCardVersion version,
                std::string_view uid, CardLines& lines, std::string& out);
void AppendCard(const backupfile::SimEntryRecord& entry, VCardVersion version, std::string_view uid,
                std::string& out);

// CSV rows under one header, each row's places found once for all.
class CsvRows {
public:
    CsvRows();
    void AppendHeader(std::string& out) const;
    void AppendDevice(const backupfile::DeviceContactRecord& record, std::string& out);
    void AppendSim(const backupfile::SimEntryRecord& entry, std::string& out);
    // What the rows so far could not take.
    const CsvWriteReport& counts() const { return counts_; }

private:
    void Set(const FieldRow& row, std::string value);
    void SetText(const FieldRow& row, std::u16string_view text);
    std::vector<std::string_view> columns_;
    std::vector<std::size_t> rowColumns_;  // by row of the map
    // A device contact's row of each column (null: the cell stays empty),
    // and the rows of streams, which CSV leaves out.
    std::vector<const FieldRow*> deviceCells_;
    std::vector<const FieldRow*> streamRows_;
    std::size_t simColumn_ = 0;
    std::vector<std::string> fields_;
    CsvWriteReport counts_;
};

}  // namespace kelvo::contacts_export::detail
