// One contact as the store keeps it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "handheld/pim/contact_fields.h"

namespace handheld::pim {

// An extended property's value: a text or the bytes of a stream.
using PropertyData = std::variant<std::u16string, std::vector<std::uint8_t>>;

struct ContactRecord {
    std::int64_t oid = 0;  // object identifier; 0 until first saved
    std::array<double, kDateCount> dates{kNoDate, kNoDate};
    std::array<std::optional<std::u16string>, kTextCount> texts;  // [k - 1]; empty = absent
    std::map<std::uint32_t, PropertyData> properties;

    std::optional<std::u16string>& text(std::size_t field) { return texts[field - 1]; }
    const std::optional<std::u16string>& text(std::size_t field) const { return texts[field - 1]; }

    friend bool operator==(const ContactRecord&, const ContactRecord&) = default;
};

// What the store does to every contact it saves: an empty text is no text,
// and a contact without a "file as" name gets one from its name fields
// ("Last, First Middle"), else from its company, else none.
void NormaliseForSave(ContactRecord& record);
std::optional<std::u16string> DefaultFileAs(const ContactRecord& record);

}  // namespace handheld::pim
