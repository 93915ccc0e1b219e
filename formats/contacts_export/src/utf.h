// UTF-8 and UTF-16 for the texts of the formats: backup files hold UTF-16,
// vCard and CSV files UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::contacts_export::detail {

// A lone surrogate becomes U+FFFD; `exact` (when given) says whether none did.
std::string Utf16ToUtf8(std::u16string_view text, bool* exact = nullptr);
// The same appended to `out`.
void AppendUtf16AsUtf8(std::u16string_view text, std::string& out, bool* exact = nullptr);

// False when `text` is not well-formed UTF-8 (overlong forms and encoded
// surrogates included); `out` then holds nothing useful.
bool Utf8ToUtf16(std::string_view text, std::u16string& out);

bool IsUtf8(std::string_view text);

// Where a cut at `limit` bytes keeps whole characters: `limit` moved back to
// the start of the UTF-8 sequence it falls into.
std::size_t Utf8Boundary(std::string_view text, std::size_t limit);

}  // namespace kelvo::contacts_export::detail
