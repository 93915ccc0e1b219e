#include "kelvo/contacts_export/import.h"

#include "card.h"
#include "kelvo/contacts_export/csv.h"
#include "kelvo/contacts_export/vcard.h"
#include "vcard_syntax.h"

namespace kelvo::contacts_export {
namespace {

bool EndsWith(std::string_view name, std::string_view tail) {
    return name.size() >= tail.size() &&
           detail::EqualsIgnoringCase(name.substr(name.size() - tail.size()), tail);
}

bool StartsACard(std::string_view file) {
    std::string storage;
    std::string_view text;
    if (!detail::AsUtf8(file, storage, text)) return false;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return false;
    const std::string_view head = text.substr(first, 6);
    return detail::EqualsIgnoringCase(head, "BEGIN:");
}

}  // namespace

ImportReport ReadContacts(std::string_view file, std::string_view fileName, bool allOnSim) {
    const bool vcard =
        StartsACard(file) || EndsWith(fileName, ".vcf") || EndsWith(fileName, ".vcard");
    ImportReport report = vcard ? ReadVCards(file, allOnSim) : ReadCsv(file, allOnSim);
    if (report.ok()) report.cutTexts = FitToBackup(report.book);
    return report;
}

}  // namespace kelvo::contacts_export
