/*
 * Reads a vCard or CSV file contact by contact. The constructor settles the format, from the text
 * or else the file name, and makes the matching stream; Next() then asks that stream for one
 * contact at a time, lets it fill a record kept in the state and enforces the limit on contacts.
 * The first end or error is final and is remembered along with the report. ReadContactsAs() drives
 * the same reader over a file held in memory and gathers the contacts into one book.
 */
#include "kelvo/contacts_export/contacts_reader.h"

#include <string>

#include "card.h"
#include "contact_stream.h"
#include "text_input.h"

namespace kelvo::contacts_export {
namespace bf = backupfile;
namespace {

bool EndsWith(std::string_view name, std::string_view tail) {
    return name.size() >= tail.size() &&
           detail::EqualsIgnoringCase(name.substr(name.size() - tail.size()), tail);
}

// Whether the text, read on as far as needed, starts a card after blanks.
bool StartsACard(detail::TextInput& input) {
    // Only looks: nothing is consumed, so the stream made afterwards still starts at the first
    // character. While fewer than six characters follow the blanks the window is grown; "\r\nBEG"
    // asks for more text before it is judged.
    while (true) {
        const std::string_view text = input.Window();
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos && text.size() - first >= 6)
            return detail::EqualsIgnoringCase(text.substr(first, 6), "BEGIN:");
        if (!input.More()) {
            const std::string_view all = input.Window();
            const std::size_t at = all.find_first_not_of(" \t\r\n");
            return at != std::string_view::npos &&
                   detail::EqualsIgnoringCase(all.substr(at, 6), "BEGIN:");
        }
    }
}

}  // namespace

// Uses the largest unit that divides the count evenly, so nothing is rounded: 3145728 gives "3
// MiB", while 1536 stays "1536 bytes".
std::string ByteCount(std::uint64_t count) {
    if (count >= (std::uint64_t{1} << 30) && count % (std::uint64_t{1} << 30) == 0)
        return std::to_string(count >> 30) + " GiB";
    if (count >= (std::uint64_t{1} << 20) && count % (std::uint64_t{1} << 20) == 0)
        return std::to_string(count >> 20) + " MiB";
    if (count >= (std::uint64_t{1} << 10) && count % (std::uint64_t{1} << 10) == 0)
        return std::to_string(count >> 10) + " KiB";
    return std::to_string(count) + " bytes";
}

struct ContactsReader::State {
    State(bf::ByteSource& source, const ImportLimits& bounds)
        : limits(bounds), input(source, bounds.fileBytes) {}
    ImportLimits limits;
    detail::TextInput input;
    // The stream is handed `input` by reference, so it has to stay declared after it: members are
    // destroyed in reverse order.
    std::unique_ptr<detail::ContactStream> stream;
    ImportReport report;
    bf::DeviceContactRecord device;
    bf::SimEntryRecord sim;
    std::size_t contacts = 0;
    bool over = false;
};

ContactsReader::ContactsReader(bf::ByteSource& input, std::string_view fileName, bool allOnSim,
                               InputKind kind, const ImportLimits& limits, std::string_view charset)
    : state_(std::make_unique<State>(input, limits)) {
    if (kind == InputKind::Guess) {
        // The text decides first; the name is asked only when no card starts the text, and
        // whatever is left is CSV. An empty "a.vcf" is thus still read as vCard.
        const bool vcard = StartsACard(state_->input) || EndsWith(fileName, ".vcf") ||
                           EndsWith(fileName, ".vcard");
        kind = vcard ? InputKind::VCard : InputKind::Csv;
    }
    state_->stream =
        kind == InputKind::VCard
            ? detail::VCardContacts(state_->input, allOnSim, limits.contactBytes, charset)
            : detail::CsvContacts(state_->input, allOnSim, limits.contactBytes, charset);
}

ContactsReader::~ContactsReader() = default;

ContactsReader::Found ContactsReader::Next() {
    State& state = *state_;
    // After the end or an error the stream is not called again; the same answer is repeated.
    if (state.over) return state.report.error ? Found::Error : Found::End;
    const detail::Found found = state.stream->Next(state.device, state.sim, state.report);
    if (found == detail::Found::Device || found == detail::Found::Sim) {
        // With a limit of 2 the third contact is found, counted as 3 and refused at its own line,
        // with "2" as the detail.
        if (++state.contacts <= state.limits.contacts)
            return found == detail::Found::Device ? Found::Device : Found::Sim;
        state.report.error = ImportError{ImportProblem::TooManyContacts, state.stream->line(),
                                         std::to_string(state.limits.contacts)};
    }
    state.over = true;
    if (found == detail::Found::End && state.contacts == 0)
        state.report.error = ImportError{ImportProblem::NoContacts, 0, {}};
    // The byte limits are put into words here, where both of them are known.
    if (state.report.error && state.report.error->problem == ImportProblem::FileTooLarge)
        state.report.error->detail = ByteCount(state.limits.fileBytes);
    if (state.report.error && state.report.error->problem == ImportProblem::ContactTooLarge)
        state.report.error->detail = ByteCount(state.limits.contactBytes);
    return state.report.error ? Found::Error : Found::End;
}

const bf::DeviceContactRecord& ContactsReader::device() const { return state_->device; }
// The record is reused: the next call of Next() may overwrite it, so use or copy it before.
bf::DeviceContactRecord& ContactsReader::device() { return state_->device; }
bf::SimEntryRecord& ContactsReader::sim() { return state_->sim; }
ImportReport& ContactsReader::report() { return state_->report; }

ImportReport ReadContactsAs(std::string_view file, InputKind kind, bool allOnSim,
                            std::string_view fileName, std::string_view charset) {
    bf::MemorySource source(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ContactsReader reader(source, fileName, allOnSim, kind, {}, charset);
    ContactBook book;
    while (true) {
        const ContactsReader::Found found = reader.Next();
        if (found == ContactsReader::Found::Device) {
            book.device.push_back(reader.device());
        } else if (found == ContactsReader::Found::Sim) {
            book.sim.push_back(reader.sim());
        } else {
            break;
        }
    }
    ImportReport report = std::move(reader.report());
    // A refused file gives no contacts and names nothing left out.
    if (report.error) {
        report.leftOut.clear();
        report.readAs.clear();
        return report;
    }
    // A section counts as present only when at least one contact went into it.
    book.hasDeviceSection = !book.device.empty();
    book.hasSimSection = !book.sim.empty();
    report.book = std::move(book);
    return report;
}

}  // namespace kelvo::contacts_export
