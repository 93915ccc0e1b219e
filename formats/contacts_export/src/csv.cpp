#include "kelvo/contacts_export/csv.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "base64.h"
#include "card.h"
#include "card_mapping.h"
#include "contact_stream.h"
#include "kelvo/contacts_export/contacts_reader.h"
#include "kelvo/contacts_export/field_map.h"
#include "ole_date.h"
#include "text_input.h"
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

// Whether `text` holds a line end outside quotes, looking on from `scanned`.
bool HoldsLineEnd(std::string_view text, std::size_t& scanned, bool& quoted) {
    for (; scanned < text.size(); ++scanned) {
        const char c = text[scanned];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\r' || c == '\n')) return true;
    }
    return false;
}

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

// Records one after another (RFC 4180), one held at a time.
class CsvStream {
public:
    CsvStream(detail::TextInput& input, std::size_t recordBytes)
        : input_(input), recordBytes_(recordBytes) {}

    // The next record; false at the end or at the first problem (error).
    bool Next(CsvRecord& record);
    std::optional<ImportError> error;

private:
    // The next character, or -1 at the end of the input.
    int Peek() {
        if (at_ == window_.size() && !Refill()) return -1;
        return static_cast<unsigned char>(window_[at_]);
    }
    char Take() { return window_[at_++]; }
    bool Refill();

    detail::TextInput& input_;
    std::size_t recordBytes_;
    std::string_view window_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    char separator_ = 0;
};

bool CsvStream::Refill() {
    input_.Consume(at_);
    at_ = 0;
    window_ = {};
    if (!input_.More()) {
        if (input_.stop() == detail::TextInput::Stop::TooLarge)
            error = ImportError{ImportProblem::FileTooLarge, line_, {}};
        else if (input_.stop() == detail::TextInput::Stop::NotText)
            error = ImportError{ImportProblem::NotText, line_, {}};
        window_ = input_.Window();
        return false;
    }
    window_ = input_.Window();
    return true;
}

bool CsvStream::Next(CsvRecord& record) {
    if (separator_ == 0) {
        // The header line says which separator the file uses.
        window_ = input_.Window();
        std::size_t scanned = 0;
        bool quoted = false;
        while (!HoldsLineEnd(window_, scanned, quoted) && window_.size() <= recordBytes_ &&
               Refill()) {
        }
        if (error) return false;
        separator_ = DetectSeparator(window_);
    }
    record.fields.clear();
    record.line = line_;
    if (Peek() < 0) return false;
    std::size_t bytes = 0;
    std::string field;
    while (true) {
        if (Peek() == '"') {
            const std::size_t opened = line_;
            Take();
            bool closed = false;
            while (Peek() >= 0) {
                const char c = Take();
                if (c == '"') {
                    if (Peek() == '"') {
                        field += Take();
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (c == '\n' || (c == '\r' && Peek() != '\n')) ++line_;
                field += c;
                if (++bytes > recordBytes_) {
                    error = ImportError{ImportProblem::ContactTooLarge, record.line, {}};
                    return false;
                }
            }
            if (error) return false;
            if (!closed) {
                error = ImportError{ImportProblem::UnclosedQuote, opened, {}};
                return false;
            }
        }
        // Unquoted text (or what follows a closing quote) up to the separator.
        for (int c = Peek(); c >= 0 && c != separator_ && c != '\r' && c != '\n'; c = Peek()) {
            field += Take();
            if (++bytes > recordBytes_) {
                error = ImportError{ImportProblem::ContactTooLarge, record.line, {}};
                return false;
            }
        }
        if (error) return false;
        record.fields.push_back(std::move(field));
        field.clear();
        if (Peek() == separator_) {
            Take();
            continue;
        }
        if (Peek() == '\r') Take();
        if (Peek() == '\n') Take();
        ++line_;
        break;
    }
    if (error) return false;
    for (const std::string& value : record.fields) {
        if (!detail::IsUtf8(value) || value.find('\0') != std::string::npos) {
            error = ImportError{ImportProblem::NotText, record.line, {}};
            return false;
        }
    }
    return true;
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

namespace detail {
namespace {

class CsvContactStream final : public ContactStream {
public:
    CsvContactStream(TextInput& input, bool allOnSim, std::size_t contactBytes)
        : records_(input, contactBytes), allOnSim_(allOnSim) {}

    Found Next(bf::DeviceContactRecord& device, bf::SimEntryRecord& entry,
               ImportReport& report) override {
        while (records_.Next(row_)) {
            if (Blank(row_)) continue;
            if (uses_.empty()) {
                if (!ReadHeader(report)) return Found::Error;
                continue;
            }
            return ReadRow(device, entry, report);
        }
        if (records_.error) {
            report.error = std::move(records_.error);
            return Found::Error;
        }
        return Found::End;
    }
    std::size_t line() const override { return row_.line; }

private:
    bool ReadHeader(ImportReport& report) {
        for (const std::string& header : row_.fields) uses_.push_back(UseOf(header));
        if (std::none_of(uses_.begin(), uses_.end(), Known)) {
            report.error = ImportError{ImportProblem::NoKnownColumn, row_.line, {}};
            return false;
        }
        for (std::size_t c = 0; c < uses_.size(); ++c)
            if (uses_[c].sim) simColumn_ = c;
        return true;
    }

    Found ReadRow(bf::DeviceContactRecord& record, bf::SimEntryRecord& entry,
                  ImportReport& report) {
        const CsvRecord& row = row_;
        for (std::size_t c = uses_.size(); c < row.fields.size(); ++c) {
            if (!row.fields[c].empty()) {
                report.error = ImportError{ImportProblem::TooManyFields, row.line,
                                           std::to_string(row.fields.size())};
                return Found::Error;
            }
        }
        const bool sim = simColumn_ && *simColumn_ < row.fields.size() &&
                         Trimmed(row.fields[*simColumn_]) == "1";
        record = {};
        entry = {};
        entry.addressType = 2;
        entry.numberingPlan = 4;
        std::optional<std::u16string> name;
        bool fileAsGiven = false;
        // A place is filled by the first column that names it; columns after
        // it with the same name are left out, and named.
        filled_.assign(FieldMap().size(), false);
        for (std::size_t c = 0; c < uses_.size() && c < row.fields.size(); ++c) {
            const std::string& value = row.fields[c];
            if (value.empty() || uses_[c].sim) continue;
            bool placed = false;
            for (const FieldRow* target : uses_[c].rows) {
                const auto at = static_cast<std::size_t>(target - FieldMap().data());
                if (filled_[at] || !Place(*target, value, record, entry, sim, name)) continue;
                filled_[at] = true;
                placed = true;
                fileAsGiven =
                    fileAsGiven || (target->kind == FieldKind::Text && target->index == 25);
            }
            if (!placed) report.LeaveOut(uses_[c].name);
        }
        if (sim) return Found::Sim;
        if (!fileAsGiven) {
            const std::u16string display = detail::DisplayName(record);
            record.texts[24] =
                !name || name->empty() || *name == display ? detail::DefaultFileAs(record) : *name;
        }
        record.texts[bf::kTextFieldCount - 1] = record.texts[24];
        if (allOnSim_) {
            entry = detail::SimEntryOf(record);
            if (name && !name->empty()) entry.name = *name;
            return Found::Sim;
        }
        return Found::Device;
    }

    CsvStream records_;
    bool allOnSim_;
    CsvRecord row_;
    std::vector<ColumnUse> uses_;
    std::optional<std::size_t> simColumn_;
    std::vector<bool> filled_;
};

}  // namespace

std::unique_ptr<ContactStream> CsvContacts(TextInput& input, bool allOnSim,
                                           std::size_t contactBytes) {
    return std::make_unique<CsvContactStream>(input, allOnSim, contactBytes);
}

}  // namespace detail

ImportReport ReadCsv(std::string_view file, bool allOnSim) {
    return ReadContactsAs(file, InputKind::Csv, allOnSim);
}

}  // namespace kelvo::contacts_export
