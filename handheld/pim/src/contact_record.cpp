/*
 * Drops empty texts and fills in the name a contact is filed under before it is stored.
 */
#include "handheld/pim/contact_record.h"

namespace handheld::pim {

std::optional<std::u16string> DefaultFileAs(const ContactRecord& record) {
    const auto part = [&](std::size_t field) -> std::u16string {
        const auto& text = record.text(field);
        return text ? *text : std::u16string();
    };
    const std::u16string first = part(kFirstName);
    const std::u16string middle = part(kMiddleName);
    const std::u16string last = part(kLastName);

    std::u16string given = first;
    if (!middle.empty()) given += (given.empty() ? u"" : u" ") + middle;
    // "García" and "José" give "García, José"; a middle name alone also counts as given.
    if (!last.empty() && !given.empty()) return last + u", " + given;
    if (!last.empty()) return last;
    if (!given.empty()) return given;
    const std::u16string company = part(kCompanyName);
    if (!company.empty()) return company;
    return std::nullopt;
}

void NormaliseForSave(ContactRecord& record) {
    // Empty texts go first, so an empty kFileAs is rebuilt too; it stays unset when there is no
    // name.
    for (auto& text : record.texts) {
        if (text && text->empty()) text.reset();
    }
    if (!record.text(kFileAs)) record.text(kFileAs) = DefaultFileAs(record);
}

}  // namespace handheld::pim
