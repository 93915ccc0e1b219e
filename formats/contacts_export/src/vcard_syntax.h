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

class TextInput;

// Cards one after another from a file's text: lines unfolded, quoted-printable
// soft breaks and base64 of vCard 2.1 joined, one card held at a time.
class VCardStream {
public:
    // A card (or a line) longer than `contactBytes` is refused. Values that
    // name no CHARSET= are in `charset` when one is given (see DecodeValue).
    VCardStream(TextInput& input, std::size_t contactBytes, std::string_view charset = {});
    // The next card; false at the end of the file or at the first problem
    // (error()).
    bool Next(Card& card);
    const std::optional<ImportError>& error() const { return error_; }
    // Whether some value so far was read as Windows-1252.
    bool usedFallback() const { return usedFallback_; }

private:
    struct Line {
        std::string text;
        std::size_t number = 0;
    };
    bool NextPhysical(std::string_view& text, std::size_t& number);
    bool NextLogical(Line& line);
    void Fail(ImportProblem problem, std::size_t line, std::string detail = {});
    // A problem of the input itself (its size, damaged UTF-16) at `line`.
    void FailInput(std::size_t line);

    TextInput& input_;
    std::size_t contactBytes_;
    std::size_t physicalNumber_ = 0;
    std::size_t scanned_ = 0;  // bytes of the window known to hold no line end
    bool inputEnded_ = false;
    Line pending_;
    bool havePending_ = false;
    bool softBreak_ = false;
    bool base64_ = false;
    Line line_;
    Property property_;
    std::optional<ImportError> error_;
    std::string charset_;
    bool usedFallback_ = false;
};

// Appends the card as CRLF lines folded at 75 octets; a `uid` that is not
// empty is its first property.
void WriteCard(const Card& card, std::string& out, std::string_view uid = {});

// Text escapes of vCard 3.0 and 4.0 (backslash, comma, semicolon, new
// line). `Escape` drops control characters, which no content line may hold.
std::string EscapeText(std::string_view text);
// The same of a text's UTF-8 (lone surrogates U+FFFD), in one pass.
std::string EscapeUtf16(std::u16string_view text);
// A new line of any kind becomes CR LF, as the handheld keeps it.
std::string UnescapeText(std::string_view text);
// Splits at `separator` where no backslash escapes it; pieces stay escaped.
std::vector<std::string_view> SplitEscaped(std::string_view value, char separator);

}  // namespace kelvo::contacts_export::detail
