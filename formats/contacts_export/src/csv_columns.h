// What the columns of a CSV header stand for, and the contact one row of
// them makes: our own columns value by value, those of other address books
// (Google's numbered groups, Outlook's extra streets and numbers) through
// the mapping's placement of vCard properties.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kelvo/backupfile/reader.h"
#include "kelvo/contacts_export/contact_book.h"
#include "kelvo/contacts_export/field_map.h"

namespace kelvo::contacts_export::detail {

class CsvColumns {
public:
    explicit CsvColumns(const std::vector<std::string>& header);

    // Whether any column is one of contacts.
    bool AnyKnown() const;

    // One data row into `device` or `sim` (true: a SIM entry), each filled
    // anew in place; fields beyond the header are not looked at. Values with
    // no place are named in `report` by their column.
    bool Read(const std::vector<std::string>& fields, bool allOnSim, ImportReport& report,
              backupfile::DeviceContactRecord& device, backupfile::SimEntryRecord& sim) const;

private:
    struct Use {
        std::string name;                   // as the header spells it
        bool sim = false;                   // the "Kelvo SIM" column
        bool maySayNothing = false;         // some value of it says nothing
        std::vector<const FieldRow*> rows;  // our own columns ("Mobile Phone" is also the SIM's)
        const ForeignColumn* foreign = nullptr;
        std::string group;  // "Phone 1" of "Phone 1 - Value": a property of its own
    };
    std::vector<Use> uses_;
    // Our own files carry the "Kelvo SIM" column: their values are taken
    // as they are, never split into several.
    bool own_ = false;
    std::optional<std::size_t> simColumn_;
};

}  // namespace kelvo::contacts_export::detail
