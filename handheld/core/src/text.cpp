/*
 * Converts text between UTF-8 and UTF-16, compares it without case and splits backslash paths.
 * Both converters put U+FFFD in place of malformed input instead of failing. FoldCase and
 * EqualsNoCase share the mapping in Upper, so two strings compare equal exactly when their folded
 * forms are identical.
 */
#include "handheld/core/text.h"

#include "kelvo/base/unicode.h"

namespace handheld {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra ++i skips the low half, which would otherwise be read again as a lone
            // surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // lone surrogate
        }
        kelvo::base::AppendUtf8(out, c);
    }
    return out;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    while (i < utf8.size()) {
        const unsigned char b = byte(i);
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        std::size_t need = 0;
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            need = 1, c = b & 0x1Fu, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            need = 2, c = b & 0x0Fu, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            need = 3, c = b & 0x07u, min = 0x10000;
        }
        if (need > 0) {
            bool good = true;
            for (std::size_t k = 1; good && k <= need; ++k) {
                if (i + k >= utf8.size() || (byte(i + k) & 0xC0) != 0x80) {
                    good = false;
                } else {
                    c = (c << 6) | (byte(i + k) & 0x3Fu);
                }
            }
            // The min test refuses overlong forms: C0 80 decodes to 0, below 0x80. On failure len
            // stays 1, so decoding resumes at the very next byte; C0 80 therefore yields two
            // U+FFFD, and a valid character right after a truncated sequence is kept.
            if (good && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
                len = need + 1;
            } else {
                c = 0xFFFD;
            }
        } else if (b >= 0x80) {
            c = 0xFFFD;
        }
        kelvo::base::AppendUtf16(out, c);
        i += len;
    }
    return out;
}

namespace {

char16_t Upper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c < 0x80) return c;
    // Latin-1: à-þ except ÷; ÿ → Ÿ.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: pairs (even upper, odd lower) with a few odd ranges.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return (c & 1) ? static_cast<char16_t>(c - 1) : c;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        // Parity is reversed in these ranges: the odd code is the capital, so 0x13A maps to 0x139.
        return (c & 1) ? c : static_cast<char16_t>(c - 1);
    }
    // Greek.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 0x25);
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 0x3F);
    // Cyrillic.
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    if (c >= 0x460 && c <= 0x4FF && (c & 1) && !(c >= 0x482 && c <= 0x489)) {
        return static_cast<char16_t>(c - 1);
    }
    // Fullwidth Latin.
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
    return c;
}

}  // namespace

std::u16string FoldCase(std::u16string_view text) {
    std::u16string out(text);
    // Upper maps one code unit to one code unit, so the length is unchanged; ß stays as it is, and
    // so do surrogate halves.
    for (auto& c : out) c = Upper(c);
    return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

std::optional<std::vector<std::u16string>> SplitBackslashPath(
    std::u16string_view path, const std::function<bool(std::u16string_view)>& refused) {
    // Just one separator is dropped at each end. A path of a single backslash becomes empty and
    // gives an empty list, which differs from nullopt, the answer for a bad path.
    if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
    if (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
    std::vector<std::u16string> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find(u'\\', start);
        const auto part = path.substr(
            start, end == std::u16string_view::npos ? path.size() - start : end - start);
        // Doubled separators end up here: \\server loses one backslash above, and the other leaves
        // an empty first part. The refused callback may be empty, and then no further test
        // applies.
        if (part.empty() || (refused && refused(part))) return std::nullopt;
        parts.emplace_back(part);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace handheld
