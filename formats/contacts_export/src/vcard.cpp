/*
 * Connects the vCard syntax with contact records in both directions. Whole books and files go
 * through the general WriteContacts and ReadContactsAs with the kind set to vCard. Single device
 * records are written through CardLines, while SIM entries become a Card first. For reading,
 * VCardContactStream takes one card at a time from VCardStream and turns it into a device or SIM
 * record.
 */
#include "kelvo/contacts_export/vcard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "card_mapping.h"
#include "charset.h"
#include "contact_stream.h"
#include "export_rows.h"
#include "kelvo/contacts_export/contacts_reader.h"
#include "kelvo/contacts_export/contacts_writer.h"
#include "kelvo/contacts_export/uid.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {

namespace {

// The UID comes first, where a reader of the file sees it.
void WriteWithUid(const detail::Card& card, std::string_view uid, std::string& out) {
    detail::WriteCard(card, out, uid);
}

}  // namespace

std::string WriteVCards(const ContactBook& book, Sections sections, VCardVersion version) {
    return WriteContacts(book, sections,
                         version == VCardVersion::V4 ? ExportFormat::VCard4 : ExportFormat::VCard3);
}

// The caller passes `lines` in, so one object can serve many cards in a row.
void detail::AppendCard(const backupfile::DeviceContactRecord& record, VCardVersion version,
                        std::string_view uid, CardLines& lines, std::string& out) {
    detail::AppendDeviceCard(record, version, uid, lines, out);
}

void detail::AppendCard(const backupfile::SimEntryRecord& entry, VCardVersion version,
                        std::string_view uid, std::string& out) {
    WriteWithUid(detail::SimCard(entry, version), uid, out);
}

std::string WriteVCard(const backupfile::DeviceContactRecord& record, VCardVersion version,
                       std::string_view uid) {
    std::string out;
    detail::CardLines lines;
    detail::AppendDeviceCard(record, version, uid, lines, out);
    return out;
}

std::string WriteVCard(const backupfile::SimEntryRecord& entry, VCardVersion version,
                       std::string_view uid) {
    std::string out;
    WriteWithUid(detail::SimCard(entry, version), uid, out);
    return out;
}

namespace detail {
namespace {

// Gives one record per call; the result of Next() says which of the two records holds it.
class VCardContactStream final : public ContactStream {
public:
    VCardContactStream(TextInput& input, bool allOnSim, std::size_t contactBytes,
                       std::string_view charset)
        : cards_(input, contactBytes, charset), allOnSim_(allOnSim) {}

    Found Next(backupfile::DeviceContactRecord& device, backupfile::SimEntryRecord& sim,
               ImportReport& report) override {
        // False stands for the end as well as for a failure, and only error() tells them apart.
        if (!cards_.Next(card_)) {
            if (!cards_.error()) return Found::End;
            report.error = cards_.error();
            return Found::Error;
        }
        // Asked after every card, as the fallback may first be needed far into the file.
        if (cards_.usedFallback()) report.readAs = std::string(kFallbackCharset);
        // A true result means the card was read into `sim`; otherwise it is in `device`.
        if (ReadCard(card_, report, device, sim)) return Found::Sim;
        if (allOnSim_) {
            // Only device contacts need turning into SIM entries; cards read as SIM entries have
            // returned above.
            sim = SimEntryOf(device);
            return Found::Sim;
        }
        return Found::Device;
    }
    // Where the card read last begins, for messages about it.
    std::size_t line() const override { return card_.line; }

private:
    VCardStream cards_;
    bool allOnSim_;
    // Kept between calls so that VCardStream::Next can reuse the buffers of its properties.
    Card card_;
};

}  // namespace

std::unique_ptr<ContactStream> VCardContacts(TextInput& input, bool allOnSim,
                                             std::size_t contactBytes, std::string_view charset) {
    return std::make_unique<VCardContactStream>(input, allOnSim, contactBytes, charset);
}

}  // namespace detail

ImportReport ReadVCards(std::string_view file, bool allOnSim, std::string_view charset) {
    // With the kind given there is nothing to guess, so the file name stays empty.
    return ReadContactsAs(file, InputKind::VCard, allOnSim, {}, charset);
}

}  // namespace kelvo::contacts_export
