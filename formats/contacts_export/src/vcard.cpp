#include "kelvo/contacts_export/vcard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "card_mapping.h"
#include "kelvo/contacts_export/uid.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {

namespace {

void WriteWithUid(detail::Card card, std::string_view uid, std::string& out) {
    // The UID comes first, where a reader of the file sees it.
    if (!uid.empty()) {
        card.Add("UID", std::string(uid));
        std::rotate(card.properties.begin(), card.properties.end() - 1, card.properties.end());
    }
    detail::WriteCard(card, out);
}

}  // namespace

std::string WriteVCards(const ContactBook& book, Sections sections, VCardVersion version) {
    const std::vector<std::string> uids = ContactUids(book, sections);
    std::string out;
    std::size_t next = 0;
    if (sections.device)
        for (const auto& record : book.device)
            WriteWithUid(detail::DeviceCard(record, version), uids[next++], out);
    if (sections.sim)
        for (const auto& entry : book.sim)
            WriteWithUid(detail::SimCard(entry, version), uids[next++], out);
    return out;
}

std::string WriteVCard(const backupfile::DeviceContactRecord& record, VCardVersion version,
                       std::string_view uid) {
    std::string out;
    WriteWithUid(detail::DeviceCard(record, version), uid, out);
    return out;
}

std::string WriteVCard(const backupfile::SimEntryRecord& entry, VCardVersion version,
                       std::string_view uid) {
    std::string out;
    WriteWithUid(detail::SimCard(entry, version), uid, out);
    return out;
}

ImportReport ReadVCards(std::string_view file, bool allOnSim) {
    ImportReport report;
    std::string storage;
    std::string_view text;
    if (!detail::ImportedText(file, storage, text, report)) return report;
    detail::ParsedCards parsed = detail::ParseVCards(text);
    if (parsed.error) {
        report.error = std::move(parsed.error);
        return report;
    }
    if (parsed.cards.empty()) {
        report.error = ImportError{ImportProblem::NoContacts, 0, {}};
        return report;
    }
    ContactBook& book = report.book;
    for (const detail::Card& card : parsed.cards) {
        detail::CardContents contents = detail::ReadCard(card, report);
        if (contents.sim) {
            book.sim.push_back(std::move(contents.simEntry));
        } else if (allOnSim) {
            book.sim.push_back(detail::SimEntryOf(contents.device));
        } else {
            book.device.push_back(std::move(contents.device));
        }
    }
    book.hasDeviceSection = !book.device.empty();
    book.hasSimSection = !book.sim.empty();
    return report;
}

}  // namespace kelvo::contacts_export
