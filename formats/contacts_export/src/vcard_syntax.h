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
    std::optional<ImportError> error_;
    std::string charset_;
    bool usedFallback_ = false;
};

// Appends the card as CRLF lines folded at 75 octets; a `uid` that is not
// empty is its first property.
void WriteCard(const Card& card, std::string& out, std::string_view uid = {});

// A card's lines written as its properties are made, with no Card between:
// the same lines WriteCard writes of the same properties. Kept from card to
// card, so that its buffers are.
class CardLines {
public:
    class Line {
    public:
        // Values of one parameter come one after another.
        Line& Add(std::string_view paramName, std::string_view paramValue);

    private:
        friend class CardLines;
        explicit Line(CardLines& lines) : lines_(lines) {}
        CardLines& lines_;
    };

    CardLines() : line_(*this) {}
    CardLines(const CardLines&) = delete;
    CardLines& operator=(const CardLines&) = delete;

    // BEGIN, VERSION and a UID that is not empty, into `out`.
    void Begin(std::string& out, std::string_view version, std::string_view uid);
    Line& Add(std::string_view name, std::string_view value) {
        Open(name);
        value_.assign(value);
        return line_;
    }
    // A property whose value `fill` appends to the string it is handed.
    template <typename Fill>
    Line& AddWith(std::string_view name, Fill&& fill) {
        Open(name);
        value_.clear();
        fill(value_);
        return line_;
    }
    // END: the last line written.
    void Finish();

private:
    void Open(std::string_view name);
    void Close();
    std::string* out_ = nullptr;
    std::string head_;  // the name and parameters of the property being made
    std::string value_;
    std::string lastParam_;  // the name of the parameter written last
    bool open_ = false;
    Line line_;
};

// Text escapes of vCard 3.0 and 4.0 (backslash, comma, semicolon, new
// line). `Escape` drops control characters, which no content line may hold.
std::string EscapeText(std::string_view text);
// The same of a text's UTF-8 (lone surrogates U+FFFD), in one pass.
std::string EscapeUtf16(std::u16string_view text);
void AppendEscapedUtf16(std::u16string_view text, std::string& out);
// A new line of any kind becomes CR LF, as the handheld keeps it.
std::string UnescapeText(std::string_view text);
void AppendUnescaped(std::string_view text, std::string& out);
// Splits at `separator` where no backslash escapes it; pieces stay escaped.
std::vector<std::string_view> SplitEscaped(std::string_view value, char separator);
// The same into `parts`, its room kept.
void SplitEscaped(std::string_view value, char separator, std::vector<std::string_view>& parts);

}  // namespace kelvo::contacts_export::detail
