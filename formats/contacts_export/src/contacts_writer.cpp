/*
 * Writes contacts as vCard 3, vCard 4 or CSV to a byte sink. Each Add() appends one contact's text
 * to a shared buffer, `piece`, which HandOn() passes to the sink once it is large enough; Finish()
 * passes on the rest and tells whether the writes succeeded. Without Finish() the tail stays in
 * the buffer, as the destructor writes nothing. WriteContacts() runs a book through the same
 * writer into a string.
 */
#include "kelvo/contacts_export/contacts_writer.h"

#include "export_rows.h"
#include "kelvo/contacts_export/uid.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {
namespace bf = backupfile;
namespace {

// What is written is handed on in pieces of about this size.
constexpr std::size_t kPieceBytes = 256 * 1024;

class StringSink final : public bf::ByteSink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool Write(std::span<const std::uint8_t> bytes) override {
        text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    }
    // Text is only appended here, so a request to write over earlier bytes is refused.
    bool Overwrite(std::uint64_t, std::span<const std::uint8_t>) override { return false; }

private:
    std::string& text_;
};

}  // namespace

struct ContactsWriter::State {
    State(bf::ByteSink& sink, ExportFormat kind) : out(sink), format(kind) {}
    bf::ByteSink& out;
    ExportFormat format;
    std::string piece;
    UidMaker uids;
    detail::CsvRows rows;
    detail::CardLines lines;
    bool ok = true;

    VCardVersion version() const {
        return format == ExportFormat::VCard4 ? VCardVersion::V4 : VCardVersion::V3;
    }
    void HandOn(bool always) {
        if (piece.empty() || (!always && piece.size() < kPieceBytes)) return;
        // Write comes before `ok` in the condition, so it is called even after an earlier failure,
        // while `ok` once false stays false.
        ok = out.Write(
                 std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())) &&
             ok;
        piece.clear();
    }
};

ContactsWriter::ContactsWriter(bf::ByteSink& out, ExportFormat format)
    : state_(std::make_unique<State>(out, format)) {
    // Room for a full piece plus the contact that takes it past the mark: 262143 bytes are still
    // held back, and the next contact is appended before the piece goes out.
    state_->piece.reserve(kPieceBytes + 64 * 1024);
    if (format == ExportFormat::Csv) state_->rows.AppendHeader(state_->piece);
}

ContactsWriter::~ContactsWriter() = default;

void ContactsWriter::Add(const bf::DeviceContactRecord& record) {
    State& state = *state_;
    if (state.format == ExportFormat::Csv)
        state.rows.AppendDevice(record, state.piece);
    else
        detail::AppendCard(record, state.version(), state.uids.Next(record), state.lines,
                           state.piece);
    state.HandOn(false);
}

void ContactsWriter::Add(const bf::SimEntryRecord& entry) {
    State& state = *state_;
    if (state.format == ExportFormat::Csv)
        state.rows.AppendSim(entry, state.piece);
    else
        detail::AppendCard(entry, state.version(), state.uids.Next(entry), state.piece);
    state.HandOn(false);
}

bool ContactsWriter::Finish() {
    state_->HandOn(true);
    return state_->ok;
}

const CsvWriteReport& ContactsWriter::csvCounts() const { return state_->rows.counts(); }

std::string WriteContacts(const ContactBook& book, Sections sections, ExportFormat format,
                          CsvWriteReport* csvCounts) {
    std::string text;
    StringSink sink(text);
    ContactsWriter writer(sink, format);
    if (sections.device)
        for (const auto& record : book.device) writer.Add(record);
    if (sections.sim)
        for (const auto& entry : book.sim) writer.Add(entry);
    // The result can be dropped, since StringSink::Write returns true each time.
    writer.Finish();
    if (csvCounts) *csvCounts = writer.csvCounts();
    return text;
}

}  // namespace kelvo::contacts_export
