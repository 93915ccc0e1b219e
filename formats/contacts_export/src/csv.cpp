#include "kelvo/contacts_export/csv.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "base64.h"
#include "card.h"
#include "card_mapping.h"
#include "kelvo/contacts_export/field_map.h"
#include "ole_date.h"
#include "utf.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {
namespace bf = backupfile;
using detail::EqualsIgnoringCase;
namespace {

constexpr std::string_view kSimColumn = "Kelvo SIM";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Names other address books give the same columns.
struct Alias {
    std::string_view alias;
    std::string_view column;
};
constexpr auto kAliases = std::to_array<Alias>({
    {"Given Name", "First Name"},
    {"Family Name", "Last Name"},
    {"Additional Name", "Middle Name"},
    {"Name Prefix", "Title"},
    {"Name Suffix", "Suffix"},
    {"E-mail 1 - Value", "E-mail Address"},
    {"E-mail 2 - Value", "E-mail 2 Address"},
    {"E-mail 3 - Value", "E-mail 3 Address"},
    {"Email", "E-mail Address"},
    {"Phone 1 - Value", "Mobile Phone"},
    {"Organization 1 - Name", "Company"},
    {"Organization 1 - Title", "Job Title"},
    {"Website 1 - Value", "Web Page"},
    {"Note", "Notes"},
    {"Display Name", "Name"},
});

std::vector<std::string_view> Columns() {
    std::vector<std::string_view> columns;
    for (const FieldRow& row : FieldMap())
        if (std::find(columns.begin(), columns.end(), row.csvColumn) == columns.end())
            columns.push_back(row.csvColumn);
    columns.push_back(kSimColumn);
    return columns;
}

void Set(std::vector<std::string>& fields, const std::vector<std::string_view>& columns,
         std::string_view column, std::string value) {
    const auto at = std::find(columns.begin(), columns.end(), column);
    if (at != columns.end())
        fields[static_cast<std::size_t>(at - columns.begin())] = std::move(value);
}

void AppendField(std::string_view value, std::string& out) {
    const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote) {
        out += value;
        return;
    }
    out += '"';
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendRecord(const std::vector<std::string>& fields, std::string& out) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) out += ',';
        AppendField(fields[i], out);
    }
    out += "\r\n";
}

std::string DateText(double date) {
    if (date == bf::kNoDate) return {};
    return detail::FormatOleDate(date, detail::DateStyle::Extended).value_or("");
}

std::string RowValue(const FieldRow& row, const bf::DeviceContactRecord& record) {
    switch (row.kind) {
        case FieldKind::Text:
            return detail::Utf16ToUtf8(record.texts[row.index - 1]);
        case FieldKind::Date:
            return DateText(row.index == 1 ? record.firstDate : record.secondDate);
        case FieldKind::Item:
            return record.itemValue == 0 ? "" : std::to_string(record.itemValue);
        case FieldKind::Extended: {
            const bf::ExtendedValue& value = record.extended[row.index];
            if (bf::IsStreamProperty(bf::kExtendedProperties[row.index]))
                return detail::Base64Encode(value.bytes);
            return detail::Utf16ToUtf8(value.text);
        }
        default:
            return {};
    }
}

// ---- reading ----

struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;
};

struct CsvParse {
    std::vector<CsvRecord> records;
    std::optional<ImportError> error;
};

char DetectSeparator(std::string_view text) {
    std::size_t counts[3] = {0, 0, 0};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        if (c == ',') ++counts[0];
        if (c == ';') ++counts[1];
        if (c == '\t') ++counts[2];
    }
    if (counts[1] > counts[0] && counts[1] >= counts[2]) return ';';
    if (counts[2] > counts[0]) return '\t';
    return ',';
}

CsvParse ParseRecords(std::string_view text, char separator) {
    CsvParse parse;
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        CsvRecord record;
        record.line = line;
        std::string field;
        while (true) {
            if (i < text.size() && text[i] == '"' && field.empty()) {
                const std::size_t opened = line;
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    const char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n'))) ++line;
                    field += c;
                }
                if (!closed) {
                    parse.error = ImportError{ImportProblem::UnclosedQuote, opened, {}};
                    return parse;
                }
            }
            // Unquoted text (or what follows a closing quote) up to the separator.
            while (i < text.size() && text[i] != separator && text[i] != '\r' && text[i] != '\n')
                field += text[i++];
            record.fields.push_back(std::move(field));
            field.clear();
            if (i < text.size() && text[i] == separator) {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            break;
        }
        for (const std::string& value : record.fields) {
            if (!detail::IsUtf8(value) || value.find('\0') != std::string::npos) {
                parse.error = ImportError{ImportProblem::NotText, record.line, {}};
                return parse;
            }
        }
        parse.records.push_back(std::move(record));
    }
    return parse;
}

bool Blank(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return field.empty(); });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::u16string Utf16(std::string_view text) {
    std::u16string out;
    detail::Utf8ToUtf16(text, out);
    return out;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    text = Trimmed(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// ISO dates, and the month/day/year the common format writes.
std::optional<double> ParseDate(std::string_view text) {
    text = Trimmed(text);
    if (const auto iso = detail::ParseCalendarDate(text)) return iso;
    const std::size_t first = text.find('/');
    const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto month = ParseNumber<unsigned>(text.substr(0, first));
    const auto day = ParseNumber<unsigned>(text.substr(first + 1, second - first - 1));
    const auto year = ParseNumber<unsigned>(text.substr(second + 1));
    if (!month || !day || !year || *year > 9999) return std::nullopt;
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", *year, *month, *day);
    return detail::ParseCalendarDate(iso);
}

// What one column of the header stands for.
struct ColumnUse {
    std::vector<const FieldRow*> rows;  // "Mobile Phone" is also the SIM number
    bool sim = false;                   // the "Kelvo SIM" column
    std::string name;                   // as the header spells it
};

ColumnUse UseOf(std::string_view header) {
    ColumnUse use;
    use.name = std::string(header);
    std::string_view name = Trimmed(header);
    for (const Alias& alias : kAliases)
        if (EqualsIgnoringCase(alias.alias, name)) name = alias.column;
    if (EqualsIgnoringCase(name, kSimColumn)) use.sim = true;
    for (const FieldRow& row : FieldMap())
        if (EqualsIgnoringCase(row.csvColumn, name)) use.rows.push_back(&row);
    return use;
}

bool Known(const ColumnUse& use) { return use.sim || !use.rows.empty(); }

// Puts one field's value into the record or entry; false when it has no
// place there.
bool Place(const FieldRow& row, std::string_view value, bf::DeviceContactRecord& record,
           bf::SimEntryRecord& entry, bool sim, std::optional<std::u16string>& name) {
    const bool simRow = row.kind == FieldKind::SimName || row.kind == FieldKind::SimNumber ||
                        row.kind == FieldKind::SimAddressType ||
                        row.kind == FieldKind::SimNumberingPlan;
    if (sim != simRow) {
        // A contact's "Name" is its display name, like FN.
        if (!sim && row.kind == FieldKind::SimName) {
            name = Utf16(value);
            return true;
        }
        return false;
    }
    switch (row.kind) {
        case FieldKind::Text:
            record.texts[row.index - 1] = Utf16(value);
            return true;
        case FieldKind::Date: {
            const auto date = ParseDate(value);
            if (!date) return false;
            (row.index == 1 ? record.firstDate : record.secondDate) = *date;
            return true;
        }
        case FieldKind::Item: {
            const auto item = ParseNumber<std::uint32_t>(value);
            if (!item) return false;
            record.itemValue = *item;
            return true;
        }
        case FieldKind::Extended: {
            bf::ExtendedValue& extended = record.extended[row.index];
            if (bf::IsStreamProperty(bf::kExtendedProperties[row.index])) {
                auto bytes = detail::Base64Decode(value);
                if (!bytes) return false;
                extended.bytes = std::move(*bytes);
                extended.present = !extended.bytes.empty();
                return true;
            }
            extended.present = true;
            extended.text = Utf16(value);
            return true;
        }
        case FieldKind::SimName:
            entry.name = Utf16(value);
            return true;
        case FieldKind::SimNumber:
            entry.number = Utf16(value);
            return true;
        case FieldKind::SimAddressType:
        case FieldKind::SimNumberingPlan: {
            const auto number = ParseNumber<std::uint32_t>(value);
            if (!number) return false;
            (row.kind == FieldKind::SimAddressType ? entry.addressType : entry.numberingPlan) =
                *number;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string WriteCsv(const ContactBook& book, Sections sections) {
    const std::vector<std::string_view> columns = Columns();
    std::string out(kByteOrderMark);
    AppendRecord(std::vector<std::string>(columns.begin(), columns.end()), out);
    std::vector<std::string> fields(columns.size());
    if (sections.device) {
        for (const auto& record : book.device) {
            std::fill(fields.begin(), fields.end(), std::string());
            for (const FieldRow& row : FieldMap()) {
                const bool simRow = row.kind == FieldKind::SimName ||
                                    row.kind == FieldKind::SimNumber ||
                                    row.kind == FieldKind::SimAddressType ||
                                    row.kind == FieldKind::SimNumberingPlan;
                if (!simRow) Set(fields, columns, row.csvColumn, RowValue(row, record));
            }
            AppendRecord(fields, out);
        }
    }
    if (sections.sim) {
        for (const auto& entry : book.sim) {
            std::fill(fields.begin(), fields.end(), std::string());
            Set(fields, columns, FindRow(FieldKind::SimName, 0)->csvColumn,
                detail::Utf16ToUtf8(entry.name));
            Set(fields, columns, FindRow(FieldKind::SimNumber, 0)->csvColumn,
                detail::Utf16ToUtf8(entry.number));
            Set(fields, columns, FindRow(FieldKind::SimAddressType, 0)->csvColumn,
                std::to_string(entry.addressType));
            Set(fields, columns, FindRow(FieldKind::SimNumberingPlan, 0)->csvColumn,
                std::to_string(entry.numberingPlan));
            Set(fields, columns, kSimColumn, "1");
            AppendRecord(fields, out);
        }
    }
    return out;
}

ImportReport ReadCsv(std::string_view file, bool allOnSim) {
    ImportReport report;
    std::string storage;
    std::string_view text;
    if (!detail::ImportedText(file, storage, text, report)) return report;
    CsvParse parse = ParseRecords(text, DetectSeparator(text));
    if (parse.error) {
        report.error = std::move(parse.error);
        return report;
    }
    std::erase_if(parse.records, Blank);
    if (parse.records.empty()) {
        report.error = ImportError{ImportProblem::NoContacts, 0, {}};
        return report;
    }
    std::vector<ColumnUse> uses;
    for (const std::string& header : parse.records[0].fields) uses.push_back(UseOf(header));
    if (std::none_of(uses.begin(), uses.end(), Known)) {
        report.error = ImportError{ImportProblem::NoKnownColumn, parse.records[0].line, {}};
        return report;
    }
    std::optional<std::size_t> simColumn;
    for (std::size_t c = 0; c < uses.size(); ++c)
        if (uses[c].sim) simColumn = c;

    ContactBook& book = report.book;
    for (std::size_t r = 1; r < parse.records.size(); ++r) {
        const CsvRecord& row = parse.records[r];
        for (std::size_t c = uses.size(); c < row.fields.size(); ++c) {
            if (!row.fields[c].empty()) {
                report.error = ImportError{ImportProblem::TooManyFields, row.line,
                                           std::to_string(row.fields.size())};
                report.book = {};
                return report;
            }
        }
        const bool sim =
            simColumn && *simColumn < row.fields.size() && Trimmed(row.fields[*simColumn]) == "1";
        bf::DeviceContactRecord record;
        bf::SimEntryRecord entry;
        entry.addressType = 2;
        entry.numberingPlan = 4;
        std::optional<std::u16string> name;
        bool fileAsGiven = false;
        for (std::size_t c = 0; c < uses.size() && c < row.fields.size(); ++c) {
            const std::string& value = row.fields[c];
            if (value.empty() || uses[c].sim) continue;
            bool placed = false;
            for (const FieldRow* target : uses[c].rows) {
                placed = Place(*target, value, record, entry, sim, name) || placed;
                fileAsGiven =
                    fileAsGiven || (target->kind == FieldKind::Text && target->index == 25);
            }
            if (!placed) report.LeaveOut(uses[c].name);
        }
        if (sim) {
            book.sim.push_back(std::move(entry));
            continue;
        }
        if (!fileAsGiven) {
            const std::u16string display = detail::DisplayName(record);
            record.texts[24] =
                !name || name->empty() || *name == display ? detail::DefaultFileAs(record) : *name;
        }
        record.texts[bf::kTextFieldCount - 1] = record.texts[24];
        if (allOnSim) {
            bf::SimEntryRecord onSim = detail::SimEntryOf(record);
            if (name && !name->empty()) onSim.name = *name;
            book.sim.push_back(std::move(onSim));
        } else {
            book.device.push_back(std::move(record));
        }
    }
    if (book.device.empty() && book.sim.empty()) {
        report.error = ImportError{ImportProblem::NoContacts, 0, {}};
        return report;
    }
    book.hasDeviceSection = !book.device.empty();
    book.hasSimSection = !book.sim.empty();
    return report;
}

}  // namespace kelvo::contacts_export
