/*
 * Turns contacts into CSV rows and CSV text back into contacts. For writing, CsvRows lays out one
 * fixed set of columns from the field map and appends the header and each contact under it. For
 * reading, CsvStream cuts the text into records, having settled the separator from the first line,
 * and CsvContactStream takes the first non-blank record as the header, builds CsvColumns from it
 * and passes later non-blank records through that. Records are read one at a time into the same
 * strings, and the first error ends the reading.
 */
#include "kelvo/contacts_export/csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "base64.h"
#include "card.h"
#include "card_mapping.h"
#include "charset.h"
#include "contact_stream.h"
#include "csv_columns.h"
#include "export_rows.h"
#include "kelvo/contacts_export/contacts_reader.h"
#include "kelvo/contacts_export/contacts_writer.h"
#include "kelvo/contacts_export/field_map.h"
#include "ole_date.h"
#include "text_input.h"
#include "utf.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {
namespace bf = backupfile;
using detail::EqualsIgnoringCase;
namespace {

// Marks SIM rows with "1"; the reader in csv_columns.cpp looks for the same heading, so the two
// must agree.
constexpr std::string_view kSimColumn = "Kelvo SIM";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Columns in the order the field map first names them, each name once however many rows share it,
// and the SIM column last.
std::vector<std::string_view> Columns() {
    std::vector<std::string_view> columns;
    for (const FieldRow& row : FieldMap())
        if (!row.csvColumn.empty() &&
            std::find(columns.begin(), columns.end(), row.csvColumn) == columns.end())
            columns.push_back(row.csvColumn);
    columns.push_back(kSimColumn);
    return columns;
}

// Quotes also go around a value that starts or ends with a space, which a program may otherwise
// trim. A value of a"b has its quote doubled and comes out as "a""b".
void AppendField(std::string_view value, std::string& out) {
    const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote) {
        out += value;
        return;
    }
    out += '"';
    // Each quote doubled; the text between quotes taken whole.
    for (std::size_t at = 0;;) {
        const std::size_t quoteAt = value.find('"', at);
        if (quoteAt == std::string_view::npos) {
            out += value.substr(at);
            break;
        }
        out += value.substr(at, quoteAt + 1 - at);
        out += '"';
        at = quoteAt + 1;
    }
    out += '"';
}

// Whether a character of a text makes its cell quoted.
bool QuotesCell(char16_t unit) {
    return unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n';
}

// A text's cell straight into `out`: quoted as AppendField quotes its UTF-8.
void AppendTextCell(std::u16string_view text, std::string& out) {
    if (text.empty()) return;
    if (text.front() != u' ' && text.back() != u' ') {
        // Plain ASCII copied while it needs no quotes, the most of what
        // contacts hold.
        const std::size_t start = out.size();
        // The output is grown by the full length at once and written by index; `start` is
        // remembered so that a wrong guess can be undone by shrinking.
        out.resize(start + text.size());
        char* to = out.data() + start;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const char16_t unit = text[i];
            if (unit >= 0x80 || QuotesCell(unit)) break;
            to[i] = static_cast<char>(unit);
        }
        if (i == text.size()) return;
        // Stopped at the first unit that is past ASCII or needs quotes. The ASCII before it is
        // kept, and the rest is converted if nothing in it needs quotes: "Zoë" keeps "Zo" and
        // converts "ë".
        out.resize(start + i);
        const std::u16string_view rest = text.substr(i);
        if (std::none_of(rest.begin(), rest.end(), QuotesCell)) {
            detail::AppendUtf16AsUtf8(rest, out);
            return;
        }
        // A character that needs quotes was found, so the cell is taken back and written anew with
        // an opening quote.
        out.resize(start);
    }
    out += '"';
    // Each quote doubled.
    for (std::size_t at = 0;;) {
        const std::size_t quoteAt = text.find(u'"', at);
        if (quoteAt == std::u16string_view::npos) {
            detail::AppendUtf16AsUtf8(text.substr(at), out);
            break;
        }
        // Cutting at a quote cannot part a surrogate pair, so each stretch converts on its own.
        detail::AppendUtf16AsUtf8(text.substr(at, quoteAt + 1 - at), out);
        out += '"';
        at = quoteAt + 1;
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

bool IsSimRow(const FieldRow& row) {
    return row.kind == FieldKind::SimName || row.kind == FieldKind::SimNumber ||
           row.kind == FieldKind::SimAddressType || row.kind == FieldKind::SimNumberingPlan;
}

bool IsStreamRow(const FieldRow& row) {
    return row.kind == FieldKind::Extended &&
           bf::IsStreamProperty(bf::kExtendedProperties[row.index]);
}

// A text as a cell: cut to what a spreadsheet cell holds (counted in UTF-16
// code units, as spreadsheets count), never inside a surrogate pair.
std::u16string_view CellUnits(std::u16string_view text, CsvWriteReport& counts) {
    if (text.size() > kMaxCellUnits) {
        std::size_t keep = kMaxCellUnits;
        // The last unit kept is a high surrogate whose partner would fall outside, so it goes too
        // and the cell ends one unit shorter.
        if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
        text = text.substr(0, keep);
        ++counts.cellsCut;
    }
    return text;
}

std::string CellText(std::u16string_view text, CsvWriteReport& counts) {
    return detail::Utf16ToUtf8(CellUnits(text, counts));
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
        case FieldKind::Extended:
            return detail::Utf16ToUtf8(record.extended[row.index].text);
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
    // `scanned` and `quoted` carry over between calls, so a grown window is not scanned again from
    // its start; it has to begin at the same character each time. A doubled quote flips `quoted`
    // twice and changes nothing.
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
    // Counted in the first line only, outside quotes. "Name;Phone;City" has two semicolons and no
    // comma, so ';' wins. A tie with the comma goes to the comma; a tie of semicolon and tab, both
    // ahead of the comma, goes to the semicolon. A line with none of them gives ','.
    if (counts[1] > counts[0] && counts[1] >= counts[2]) return ';';
    if (counts[2] > counts[0]) return '\t';
    return ',';
}

// Records one after another (RFC 4180), one held at a time.
class CsvStream {
public:
    // The text is in `charset` when one is named (see DecodeFields).
    CsvStream(detail::TextInput& input, std::size_t recordBytes, std::string_view charset)
        : input_(input), recordBytes_(recordBytes), charset_(charset) {}

    // The next record; false at the end or at the first problem (error).
    bool Next(CsvRecord& record);
    std::optional<ImportError> error;
    // Whether the records so far were read as Windows-1252.
    bool fallback = false;

private:
    // The next character, or -1 at the end of the input.
    int Peek() {
        // A refill replaces `window_`, so positions and views into it from before a call do not
        // hold afterwards. The cast keeps byte 0xFF at 255, apart from -1.
        if (at_ == window_.size() && !Refill()) return -1;
        return static_cast<unsigned char>(window_[at_]);
    }
    // Only after a Peek() that did not give -1: the position is not checked here.
    char Take() { return window_[at_++]; }
    bool Refill();
    // Appends to `field` what was read up to `stop` or a line end, counted
    // in `bytes`; false once they pass the bounds of a contact.
    // `stops`: the characters that end the run, by byte.
    bool TakeRun(std::string& field, const std::array<bool, 256>& stops, std::size_t& bytes) {
        // Reaches at most the end of the window, so callers go on with Peek() when the run stopped
        // there and not at a stop character.
        const std::size_t start = at_;
        const auto* text = reinterpret_cast<const unsigned char*>(window_.data());
        unsigned char seen = 0;
        bool zero = false;
        while (at_ < window_.size()) {
            const unsigned char c = text[at_];
            if (stops[c]) {
                if (c != 0) break;
                zero = true;  // a zero ends no run: it is only looked at
            }
            seen |= c;
            ++at_;
        }
        field.append(window_.substr(start, at_ - start));
        // A byte past ASCII or a zero anywhere in the record: its fields are
        // looked at.
        plain_ = plain_ && seen < 0x80 && !zero;
        bytes += at_ - start;
        return bytes <= recordBytes_;
    }
    static std::array<bool, 256> Stops(char stop) {
        std::array<bool, 256> stops{};
        // Zero is a stop just so that TakeRun sees it. CR and LF stop quoted runs too, which lets
        // Next() count the lines inside quotes.
        stops[0] = true;
        stops[static_cast<unsigned char>(stop)] = true;
        stops['\r'] = stops['\n'] = true;
        return stops;
    }

    detail::TextInput& input_;
    std::size_t recordBytes_;
    std::string_view window_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    char separator_ = 0;
    std::array<bool, 256> plainStops_{};
    std::array<bool, 256> quotedStops_ = Stops('"');
    bool plain_ = true;  // the record so far is ASCII with no zero
    std::string charset_;
};

bool CsvStream::Refill() {
    // What was read is given up first, then more is asked for. The window is fetched again even
    // when nothing more came, because Next() may not have read what it holds yet: a header without
    // a line end still has to reach DetectSeparator().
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
        // Nothing has been read yet (`at_` is 0), so each refill only lengthens the window. It
        // stops growing at a line end outside quotes, at the end of the input or once it is longer
        // than a record may be.
        while (!HoldsLineEnd(window_, scanned, quoted) && window_.size() <= recordBytes_ &&
               Refill()) {
        }
        if (error) return false;
        separator_ = DetectSeparator(window_);
        plainStops_ = Stops(separator_);
    }
    record.line = line_;
    if (Peek() < 0) {
        record.fields.clear();
        return false;
    }
    std::size_t bytes = 0;
    plain_ = true;
    // The fields' strings are kept from record to record.
    std::size_t count = 0;
    while (true) {
        // Each pass takes one field; a separator goes round again, a line end leaves the loop.
        // After "a,b," a last pass adds an empty third field.
        if (count == record.fields.size()) record.fields.emplace_back();
        std::string& field = record.fields[count++];
        field.clear();
        // An empty field, the most of a wide row: nothing to take.
        if (at_ < window_.size() && window_[at_] == separator_) {
            ++at_;
            continue;
        }
        if (Peek() == '"') {
            // An unclosed quote is reported with the line it opened on, which may lie below the
            // record's first line.
            const std::size_t opened = line_;
            Take();
            bool closed = false;
            while (Peek() >= 0) {
                // A run of plain characters at a time.
                if (!TakeRun(field, quotedStops_, bytes)) {
                    error = ImportError{ImportProblem::ContactTooLarge, record.line, {}};
                    return false;
                }
                if (Peek() < 0) break;
                const char c = Take();
                if (c == '"') {
                    // In "a""b" the quote after a is followed by another, so one is kept and the
                    // field goes on; the quote after b is followed by something else and closes
                    // the field, leaving a"b.
                    if (Peek() == '"') {
                        field += Take();
                        continue;
                    }
                    closed = true;
                    break;
                }
                // CR LF counts once, at its LF; a CR alone counts by itself. The characters stay
                // in the field as they are.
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
        // Taken a run at a time from what was read.
        while (Peek() >= 0) {
            if (!TakeRun(field, plainStops_, bytes)) {
                error = ImportError{ImportProblem::ContactTooLarge, record.line, {}};
                return false;
            }
            // A run that ended inside the window met a stop character; otherwise the window ran
            // out and the next Peek() fetches more. Text after a closing quote joins the same
            // field: "a"b gives ab.
            if (at_ < window_.size()) break;
        }
        if (error) return false;
        if (Peek() == separator_) {
            Take();
            continue;
        }
        // CR, LF and CR LF each end one record. At the end of the input neither is there, and the
        // last record ends without one.
        if (Peek() == '\r') Take();
        if (Peek() == '\n') Take();
        ++line_;
        break;
    }
    // Drops the fields left from a wider record before this one.
    record.fields.resize(count);
    if (error) return false;
    // A byte order mark says what the text is, whatever was named.
    const std::string_view named = input_.marked() ? std::string_view() : charset_;
    // ASCII with no zero is UTF-8 as it stands.
    if (plain_ && named.empty() && !fallback) return true;
    // Once a record has been read as Windows-1252 each later one passes through here too, plain or
    // not, as does each record while a charset stands in `named`.
    if (auto problem = detail::DecodeFields(record.fields, named, record.line, fallback)) {
        error = std::move(problem);
        return false;
    }
    return true;
}

// An empty line is a record of one empty field, so it is blank, as is a row of separators alone.
bool Blank(const CsvRecord& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return field.empty(); });
}

}  // namespace

namespace detail {

CsvRows::CsvRows() {
    columns_ = Columns();
    fields_.resize(columns_.size());
    const auto columnOf = [&](std::string_view column) {
        return static_cast<std::size_t>(std::find(columns_.begin(), columns_.end(), column) -
                                        columns_.begin());
    };
    // `rowColumns_` runs parallel to FieldMap(); the number of columns stands for "no column",
    // which Set() checks for.
    for (const FieldRow& row : FieldMap())
        rowColumns_.push_back(row.csvColumn.empty() ? columns_.size() : columnOf(row.csvColumn));
    simColumn_ = columnOf(kSimColumn);
    // A column named by several rows shows the last of them.
    deviceCells_.assign(columns_.size(), nullptr);
    for (const FieldRow& row : FieldMap()) {
        // SIM rows get no device cell, so their columns stay null unless a device row shares them.
        if (IsSimRow(row)) continue;
        if (IsStreamRow(row)) {
            streamRows_.push_back(&row);
            continue;
        }
        const std::size_t column = rowColumns_[static_cast<std::size_t>(&row - FieldMap().data())];
        if (column < deviceCells_.size()) deviceCells_[column] = &row;
    }
}

// The index is worked out from the address, so `row` has to be the field map's own element and not
// a copy.
void CsvRows::Set(const FieldRow& row, std::string value) {
    const std::size_t column = rowColumns_[static_cast<std::size_t>(&row - FieldMap().data())];
    if (column < fields_.size()) fields_[column] = std::move(value);
}

void CsvRows::SetText(const FieldRow& row, std::u16string_view text) {
    Set(row, CellText(text, counts_));
}

void CsvRows::AppendHeader(std::string& out) const {
    out += kByteOrderMark;
    AppendRecord(std::vector<std::string>(columns_.begin(), columns_.end()), out);
}

void CsvRows::AppendDevice(const bf::DeviceContactRecord& record, std::string& out) {
    for (const FieldRow* row : streamRows_)
        if (!record.extended[row->index].bytes.empty()) ++counts_.streamsLeftOut;
    // Each cell written where it goes, in the order of the columns.
    for (std::size_t c = 0; c < deviceCells_.size(); ++c) {
        if (c != 0) out += ',';
        const FieldRow* row = deviceCells_[c];
        // The comma is already out, so a column with no device row is an empty cell and the row
        // keeps its width.
        if (!row) continue;
        switch (row->kind) {
            case FieldKind::Text:
                AppendTextCell(CellUnits(record.texts[row->index - 1], counts_), out);
                break;
            case FieldKind::Extended:
                AppendTextCell(CellUnits(record.extended[row->index].text, counts_), out);
                break;
            case FieldKind::Item:
                if (record.itemValue != 0) {
                    char digits[16];
                    const auto done =
                        std::to_chars(digits, digits + sizeof digits, record.itemValue);
                    out.append(digits, done.ptr);
                }
                break;
            default:
                AppendField(RowValue(*row, record), out);
                break;
        }
    }
    out += "\r\n";
}

void CsvRows::AppendSim(const bf::SimEntryRecord& entry, std::string& out) {
    // `fields_` is shared by all SIM rows and emptied here so that nothing of the last entry
    // stays.
    std::fill(fields_.begin(), fields_.end(), std::string());
    // The name goes into three cells and CellUnits counts each, so a name that is too long adds
    // three to `cellsCut`.
    SetText(*FindRow(FieldKind::SimName, 0), entry.name);
    // Programs that know no "Name" column show the first name and "file as"
    // name.
    SetText(*FindRow(FieldKind::Text, 2), entry.name);
    SetText(*FindRow(FieldKind::Text, 25), entry.name);
    SetText(*FindRow(FieldKind::SimNumber, 0), entry.number);
    Set(*FindRow(FieldKind::SimAddressType, 0), std::to_string(entry.addressType));
    Set(*FindRow(FieldKind::SimNumberingPlan, 0), std::to_string(entry.numberingPlan));
    if (simColumn_ < fields_.size()) fields_[simColumn_].assign(1, '1');
    AppendRecord(fields_, out);
}

}  // namespace detail

std::string WriteCsv(const ContactBook& book, Sections sections, CsvWriteReport* report) {
    return WriteContacts(book, sections, ExportFormat::Csv, report);
}

namespace detail {
namespace {

class CsvContactStream final : public ContactStream {
public:
    CsvContactStream(TextInput& input, bool allOnSim, std::size_t contactBytes,
                     std::string_view charset)
        : records_(input, contactBytes, charset), allOnSim_(allOnSim) {}

    Found Next(bf::DeviceContactRecord& device, bf::SimEntryRecord& entry,
               ImportReport& report) override {
        while (records_.Next(row_)) {
            if (records_.fallback) report.readAs = std::string(kFallbackCharset);
            if (Blank(row_)) continue;
            if (!columns_) {
                columns_.emplace(row_.fields);
                header_ = row_.fields.size();
                if (!columns_->AnyKnown()) {
                    report.error = ImportError{ImportProblem::NoKnownColumn, row_.line, {}};
                    return Found::Error;
                }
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
    Found ReadRow(bf::DeviceContactRecord& record, bf::SimEntryRecord& entry,
                  ImportReport& report) {
        // Extra empty cells are let pass, extra text is not. Under three headings "a,b,c,," is
        // read, while "a,b,c,,x" is refused with "5" as the detail.
        for (std::size_t c = header_; c < row_.fields.size(); ++c) {
            if (!row_.fields[c].empty()) {
                report.error = ImportError{ImportProblem::TooManyFields, row_.line,
                                           std::to_string(row_.fields.size())};
                return Found::Error;
            }
        }
        return columns_->Read(row_.fields, allOnSim_, report, record, entry) ? Found::Sim
                                                                             : Found::Device;
    }

    CsvStream records_;
    bool allOnSim_;
    CsvRecord row_;
    std::optional<CsvColumns> columns_;
    std::size_t header_ = 0;
};

}  // namespace

std::unique_ptr<ContactStream> CsvContacts(TextInput& input, bool allOnSim,
                                           std::size_t contactBytes, std::string_view charset) {
    return std::make_unique<CsvContactStream>(input, allOnSim, contactBytes, charset);
}

}  // namespace detail

ImportReport ReadCsv(std::string_view file, bool allOnSim, std::string_view charset) {
    return ReadContactsAs(file, InputKind::Csv, allOnSim, {}, charset);
}

}  // namespace kelvo::contacts_export
