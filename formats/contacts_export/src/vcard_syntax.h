// The lines of vCard files: unfolding and parsing (2.1, 3.0, 4.0), folding
// and writing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card.h"
#include "kelvo/contacts_export/contact_book.h"

namespace kelvo::contacts_export::detail {

// Every card of a file, or the first problem met.
struct ParsedCards {
    std::vector<Card> cards;
    std::optional<ImportError> error;
};
ParsedCards ParseVCards(std::string_view file);

// Appends the card as CRLF lines folded at 75 octets.
void WriteCard(const Card& card, std::string& out);

// The file as UTF-8: UTF-16 with a byte order mark is converted, a UTF-8
// byte order mark dropped. False when UTF-16 is damaged.
bool AsUtf8(std::string_view file, std::string& storage, std::string_view& text);
// The same for a file to import: a file that is no text is noted in
// `report` as such.
bool ImportedText(std::string_view file, std::string& storage, std::string_view& text,
                  ImportReport& report);

// Text escapes of vCard 3.0 and 4.0 (backslash, comma, semicolon, new
// line). `Escape` drops control characters, which no content line may hold.
std::string EscapeText(std::string_view text);
// A new line of any kind becomes CR LF, as the handheld keeps it.
std::string UnescapeText(std::string_view text);
// Splits at `separator` where no backslash escapes it; pieces stay escaped.
std::vector<std::string_view> SplitEscaped(std::string_view value, char separator);

}  // namespace kelvo::contacts_export::detail
