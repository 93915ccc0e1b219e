#pragma once
// Test names for table cases whose text holds tabs or non-ASCII bytes.

#include <string>

namespace kelvo::skin::testing {

// The text in quotes, tabs and non-ASCII bytes escaped.
inline std::string Quoted(const char* text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char* p = text; *p != 0; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out + "\"";
}

}  // namespace kelvo::skin::testing
