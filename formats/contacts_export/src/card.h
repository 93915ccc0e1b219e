// A vCard as its lines hold it: properties with their group, parameters and
// value. Values stay as they are on the wire (text escapes, base64), after
// the transfer encoding and character set of vCard 2.1 are undone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::contacts_export::detail {

struct Parameter {
    std::string name;  // upper case; TYPE for the bare values of vCard 2.1
    std::vector<std::string> values;
};

struct Property {
    std::string group;  // "item1" of item1.TEL; empty when none
    std::string name;   // upper case
    std::vector<Parameter> params;
    std::string value;
    std::size_t line = 0;  // where the property starts in its file (from 1)

    // The values of parameter `name` (upper case); empty when it has none.
    std::vector<std::string_view> Values(std::string_view paramName) const;
    // True when some TYPE value equals `type` (ignoring case).
    bool HasType(std::string_view type) const;
    void Add(std::string_view paramName, std::string_view paramValue);
};

struct Card {
    std::string version;   // "2.1", "3.0", "4.0"; empty when the card names none
    std::size_t line = 0;  // its BEGIN:VCARD line
    std::vector<Property> properties;

    Property& Add(std::string_view name, std::string value);
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace kelvo::contacts_export::detail
