// The character sets of files to import: UTF-8 (or UTF-16 with a byte order
// mark, which TextInput turns into UTF-8) as the formats want, the code page
// named by the user, or, for text that is not UTF-8 and names nothing,
// Windows-1252, the code page older address books write in Western Europe.
// Conversions through iconv; a named code page must keep ASCII as it is
// (as the 8-bit code pages and UTF-8 do), since lines and fields are found
// before their text is converted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export::detail {

// As the import's warning names it.
inline constexpr std::string_view kFallbackCharset = "Windows-1252";

enum class Converted { Ok, UnknownCharset, BadBytes };

// `bytes` in `charset` (as iconv names it) as UTF-8.
Converted ToUtf8(std::string_view bytes, std::string_view charset, std::string& out);

// One vCard value without CHARSET= as UTF-8: in the `named` character set
// when there is one, else as it is, or as Windows-1252 when it is not UTF-8
// (8-bit text of vCard 2.1, quoted-printable bytes), which sets
// `usedFallback`. An error names `line`.
std::optional<ImportError> DecodeValue(std::string& value, std::string_view named, std::size_t line,
                                       bool& usedFallback);

// The fields of one CSV record as UTF-8: in the `named` character set, else
// as they are; once a record is not UTF-8 the file is Windows-1252 from
// there on (`fallback`). Control bytes no text holds make no text.
std::optional<ImportError> DecodeFields(std::vector<std::string>& fields, std::string_view named,
                                        std::size_t line, bool& fallback);

}  // namespace kelvo::contacts_export::detail
