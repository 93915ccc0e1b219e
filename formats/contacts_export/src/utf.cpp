/*
 * Converts between UTF-16 and UTF-8, with quick ways through ASCII and a strict decoder for the
 * rest. NextUtf8 alone judges sequences of several bytes, so Utf8ToUtf16 and IsUtf8 accept the
 * same texts. Going to UTF-8 never fails but replaces lone surrogates, while going to UTF-16 stops
 * at the first malformed sequence.
 */
#include "utf.h"

#include <kelvo/base/unicode.h>

#include <cstdint>
#include <cstring>

namespace kelvo::contacts_export::detail {
namespace {

using base::AppendUtf8;

// Whether the 8 bytes at `at` are all ASCII.
bool AsciiBlock(const char* at) {
    std::uint64_t block;
    // Copied because `at` may have any alignment. The mask tests the top bit of each byte, so the
    // byte order doesn't matter.
    std::memcpy(&block, at, sizeof block);
    return (block & 0x8080808080808080u) == 0;
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one character at `i`; none (and `i` unchanged) when malformed.
bool NextUtf8(std::string_view text, std::size_t& i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1Fu;
        // The smallest value that needs this length; a smaller one is an overlong form. C0 80
        // decodes to 0, which is below 0x80 and refused.
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0Fu;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07u;
        min = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is malformed, and the loop below must not read
    // past it.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Moved only after every check, so a failure leaves `i` at the lead byte.
    i += length;
    return true;
}

}  // namespace

void AppendUtf16AsUtf8(std::u16string_view text, std::string& out, bool* exact) {
    // Plain ASCII, the most of what contacts hold, is copied as it is.
    std::size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
    // What `out` already holds stays in front.
    const std::size_t start = out.size();
    out.resize(start + ascii);
    char* to = out.data() + start;
    for (std::size_t i = 0; i < ascii; ++i) to[i] = static_cast<char>(text[i]);
    if (ascii == text.size()) {
        if (exact) *exact = true;
        return;
    }
    // A single unit takes at most three bytes, and a pair takes four for its two units.
    out.reserve(out.size() + 3 * (text.size() - ascii));
    bool whole = true;
    for (std::size_t i = ascii; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            AppendUtf8(out, 0xFFFD);
            whole = false;
        } else {
            AppendUtf8(out, u);
        }
    }
    if (exact) *exact = whole;
}

std::string Utf16ToUtf8(std::u16string_view text, bool* exact) {
    std::string out;
    AppendUtf16AsUtf8(text, out, exact);
    return out;
}

bool Utf8ToUtf16(std::string_view text, std::u16string& out) {
    // Never more code units than the text has bytes.
    out.resize(text.size());
    // Stays valid because `out` keeps its size until the last line cuts it to what was written.
    char16_t* to = out.data();
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII eight bytes at a time.
        if (i + 8 <= text.size() && AsciiBlock(text.data() + i)) {
            for (std::size_t k = 0; k < 8; ++k) to[k] = static_cast<unsigned char>(text[i + k]);
            to += 8;
            i += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            *to++ = byte;
            ++i;
            continue;
        }
        char32_t c = 0;
        if (!NextUtf8(text, i, c)) {
            out.clear();
            return false;
        }
        // 0x1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten 0x200 give
        // DE00.
        if (c >= 0x10000) {
            *to++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *to++ = static_cast<char16_t>(c);
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return true;
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Long runs of ASCII (base64 of pictures) thirty-two bytes at a time.
        if (i + 32 <= text.size()) {
            std::uint64_t words[4];
            std::memcpy(words, text.data() + i, sizeof words);
            // One test for all four words: a top bit set in any of them survives the OR.
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) == 0) {
                i += 32;
                continue;
            }
        }
        // Serves the end of the text and blocks where something other than ASCII lies further on.
        if (i + 8 <= text.size() && AsciiBlock(text.data() + i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        if (!NextUtf8(text, i, c)) return false;
    }
    return true;
}

std::size_t Utf8Boundary(std::string_view text, std::size_t limit) {
    // This also keeps text[limit] below within the text.
    if (limit >= text.size()) return text.size();
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
    // For the bytes 61 C3 A9 and a limit of 2, A9 continues a sequence, so the cut moves back to
    // 1. The result can be 0, and a caller that loops has to handle that.
    return limit;
}

}  // namespace kelvo::contacts_export::detail
