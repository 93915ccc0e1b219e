#include "kelvo/contacts_export/vcard.h"

#include "card_mapping.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {

std::string WriteVCards(const ContactBook& book, Sections sections, VCardVersion version) {
    std::string out;
    if (sections.device)
        for (const auto& record : book.device)
            detail::WriteCard(detail::DeviceCard(record, version), out);
    if (sections.sim)
        for (const auto& entry : book.sim) detail::WriteCard(detail::SimCard(entry, version), out);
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
