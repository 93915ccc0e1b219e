/*
 * Looks up and adds the parameters and properties of a card; their names are matched exactly, so
 * callers pass them in upper case, while TYPE values match in any case.
 */
#include "card.h"

#include <algorithm>

namespace kelvo::contacts_export::detail {
namespace {

// Changes ASCII letters alone, whatever the locale; the bytes of longer UTF-8 sequences pass
// unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// The views point into this property's parameters and hold until those change.
std::vector<std::string_view> Property::Values(std::string_view paramName) const {
    std::vector<std::string_view> values;
    for (const Parameter& param : params) {
        if (param.name != paramName) continue;
        for (const std::string& each : param.values) values.push_back(each);
    }
    return values;
}

bool Property::HasType(std::string_view type) const {
    for (const Parameter& param : params) {
        if (std::string_view(param.name) != "TYPE") continue;
        for (const std::string& each : param.values)
            if (EqualsIgnoringCase(each, type)) return true;
    }
    return false;
}

// A second value of the same name joins the first parameter: TYPE home, then TYPE fax, gives one
// TYPE with two values.
void Property::Add(std::string_view paramName, std::string_view paramValue) {
    for (Parameter& param : params) {
        if (param.name == paramName) {
            param.values.emplace_back(paramValue);
            return;
        }
    }
    params.push_back(Parameter{std::string(paramName), {std::string(paramValue)}});
}

// The reference lasts until the next Add, which may move the properties.
Property& Card::Add(std::string_view name, std::string value) {
    Property& property = properties.emplace_back();
    property.name = name;
    property.value = std::move(value);
    return property;
}

}  // namespace kelvo::contacts_export::detail
