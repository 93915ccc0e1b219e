/*
 * Turns vCard text into cards and back. Reading works in layers: NextPhysical cuts the input into
 * lines, NextLogical joins the continued ones, ParseLine splits a line into name, parameters and
 * decoded value, and VCardStream::Next gathers the properties between BEGIN and END. The first
 * error is kept and ends the reading for good. Writing goes through WriteCard for a finished Card
 * or through CardLines one line at a time, and both fold with AppendFolded. Backslash escapes stay
 * in the values on both ways: callers escape before writing, and split before they unescape.
 */
#include "vcard_syntax.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "charset.h"
#include "text_input.h"
#include "utf.h"

namespace kelvo::contacts_export::detail {
namespace {

constexpr std::size_t kFoldOctets = 75;

// The part before the first colon outside double quotes; npos when none.
std::size_t ColonAt(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // In `ADR;LABEL="a:b":x` the colon inside the quotes is passed over and the one before the
        // x is found.
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

// `word` is upper case; the head is taken in any case.
bool HeadMentions(std::string_view line, std::string_view word) {
    // Without a colon, substr takes the whole line as the head. The word may stand anywhere in it,
    // so "ENCODING=BASE64" and a bare "BASE64" both match.
    const std::string_view head = line.substr(0, ColonAt(line));
    const char lower = static_cast<char>(word[0] - 'A' + 'a');
    for (std::size_t at = 0; at + word.size() <= head.size(); ++at)
        if ((head[at] == word[0] || head[at] == lower) &&
            EqualsIgnoringCase(head.substr(at, word.size()), word))
            return true;
    return false;
}

bool IsBase64Text(std::string_view line) {
    // A blank line is no base64, which lets NextLogical end the run there.
    if (line.empty()) return false;
    for (const char c : line) {
        // A colon is not among these, so a following property line is never taken for more base64.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=' || c == ' ' ||
                        c == '\t';
        if (!ok) return false;
    }
    return true;
}

// Each part of `text` between separators outside double quotes, in turn.
template <typename Each>
void ForEachOutsideQuotes(std::string_view text, char separator, Each&& each) {
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == separator && !quoted) {
            each(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last part is handed on even when empty, so `each` runs at least once. After a quote that
    // is never closed the rest stays one part.
    each(text.substr(start));
}

// RFC 6868 caret escapes and the quotes around a parameter value.
std::string ParamValue(std::string_view raw) {
    // Two characters at least, or a lone quote would count as both the opening and the closing
    // one.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Both characters of an escape are passed at once, so "^^n" gives "^n" and no line break.
        // A caret before anything else stays.
        if (raw[i] == '^' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == 'n' || next == 'N') {
                value += '\n';
                ++i;
                continue;
            }
            if (next == '\'') {
                value += '"';
                ++i;
                continue;
            }
            if (next == '^') {
                value += '^';
                ++i;
                continue;
            }
        }
        value += raw[i];
    }
    return value;
}

// A bare parameter of vCard 2.1 ("TEL;HOME;VOICE", "NOTE;QUOTED-PRINTABLE").
std::string BareParameterName(std::string_view value) {
    const std::string upper = UpperCase(value);
    // Filed under ENCODING, a bare name is found by ParseLine just as one written "ENCODING=...".
    if (upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT" ||
        upper == "B")
        return "ENCODING";
    return "TYPE";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lenient: an '=' that starts no escape stays as it is.
std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs both of its digits within the text. The result is not looked at again:
        // "=3D41" gives "=41", not "A".
        if (text[i] == '=' && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Values without CHARSET= are read in `named` when it is given (see
// DecodeValue).
std::optional<ImportError> ParseLine(std::string_view text, std::size_t number,
                                     std::string_view named, Property& property,
                                     bool& usedFallback) {
    // The property may still hold an earlier line. Group and parameters are only added to below,
    // so they are emptied first.
    property.group.clear();
    property.params.clear();
    if (text.find('\0') != std::string_view::npos)
        return ImportError{ImportProblem::NotText, number, {}};
    const std::size_t colon = ColonAt(text);
    if (colon == std::string_view::npos) {
        // Bytes that are not text at all say more than a missing colon.
        const bool readable = IsUtf8(text);
        return ImportError{
            readable ? ImportProblem::NotAContentLine : ImportProblem::NotText, number, {}};
    }
    bool first = true;
    ForEachOutsideQuotes(text.substr(0, colon), ';', [&](const std::string_view param) {
        if (first) {
            first = false;
            std::string_view name = param;
            // "item1.TEL" gives the group "item1" and the name "TEL"; with several dots the last
            // one divides.
            const std::size_t dot = name.rfind('.');
            if (dot != std::string_view::npos) {
                property.group = name.substr(0, dot);
                name = name.substr(dot + 1);
            }
            property.name.assign(name);
            for (char& c : property.name)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            return;
        }
        if (param.empty()) return;
        const std::size_t equals = param.find('=');
        if (equals == std::string_view::npos) {
            property.Add(BareParameterName(param), ParamValue(param));
            return;
        }
        const std::string paramName = UpperCase(param.substr(0, equals));
        // Split before the quotes come off, so a comma inside quotes doesn't divide the value;
        // TYPE alone is split once more after that.
        ForEachOutsideQuotes(param.substr(equals + 1), ',', [&](const std::string_view value) {
            const std::string unquoted = ParamValue(value);
            // TYPE="home,voice" is a list too.
            if (paramName != "TYPE") {
                property.Add(paramName, unquoted);
                return;
            }
            ForEachOutsideQuotes(
                unquoted, ',', [&](const std::string_view type) { property.Add(paramName, type); });
        });
    });
    property.line = number;

    std::string& value = property.value;
    value.assign(text.substr(colon + 1));
    bool qp = false;
    for (const std::string_view encoding : property.Values("ENCODING"))
        qp = qp || EqualsIgnoringCase(encoding, "QUOTED-PRINTABLE");
    // This has to come before the charset: the escapes stand for bytes of that charset. "=E9" with
    // ISO-8859-1 becomes the byte E9 first and only then the two bytes of UTF-8.
    if (qp) value = DecodeQuotedPrintable(value);
    const std::vector<std::string_view> charsets = property.Values("CHARSET");
    // A charset on the line itself goes before `named`; of several, the first counts.
    if (!charsets.empty()) {
        std::string converted;
        switch (ToUtf8(value, charsets[0], converted)) {
            case Converted::UnknownCharset:
                return ImportError{ImportProblem::UnknownCharset, number, std::string(charsets[0])};
            case Converted::BadBytes:
                return ImportError{ImportProblem::NotText, number, {}};
            case Converted::Ok:
                value = std::move(converted);
                break;
        }
    } else if (auto error = DecodeValue(value, named, number, usedFallback)) {
        return error;
    }
    // No text holds a zero (the store ends its texts there): a decoded one
    // ("=00") is no text either.
    if (!IsUtf8(property.name) || value.find('\0') != std::string::npos)
        return ImportError{ImportProblem::NotText, number, {}};
    // CHARSET= was applied to the value only; parameters are read like values that have none.
    for (Parameter& param : property.params)
        for (std::string& paramValue : param.values)
            if (auto error = DecodeValue(paramValue, named, number, usedFallback)) return error;
    return std::nullopt;
}

bool NeedsQuotes(std::string_view value) {
    // Each of these would end the value early when ColonAt or ForEachOutsideQuotes reads the line
    // back.
    return value.find_first_of(":;,") != std::string_view::npos;
}

void AppendFolded(std::string_view line, std::string& out) {
    std::size_t room = kFoldOctets;
    while (line.size() > room) {
        // The fold falls between characters: when octet 76 continues a two-octet character, the
        // cut is made at 74.
        std::size_t cut = Utf8Boundary(line, room);
        if (cut == 0) cut = room;  // never: a UTF-8 sequence is at most 4 octets
        out.append(line.substr(0, cut));
        out.append("\r\n ");
        line.remove_prefix(cut);
        // The space that opens a continuation line takes one of its 75 octets.
        room = kFoldOctets - 1;
    }
    out.append(line);
    out.append("\r\n");
}

}  // namespace

VCardStream::VCardStream(TextInput& input, std::size_t contactBytes, std::string_view charset)
    : input_(input), contactBytes_(contactBytes), charset_(charset) {}

void VCardStream::Fail(ImportProblem problem, std::size_t line, std::string detail) {
    // Only the first problem is kept; a later one is often just its consequence.
    if (!error_) error_ = ImportError{problem, line, std::move(detail)};
}

void VCardStream::FailInput(std::size_t line) {
    // Stop::End is no failure and sets nothing.
    if (input_.stop() == TextInput::Stop::TooLarge)
        Fail(ImportProblem::FileTooLarge, line);
    else if (input_.stop() == TextInput::Stop::NotText)
        Fail(ImportProblem::NotText, line);
}

// CR, LF and CR LF end a line; the view lasts until the next call.
bool VCardStream::NextPhysical(std::string_view& text, std::size_t& number) {
    while (true) {
        const std::string_view window = input_.Window();
        // The first CR or LF from where the last look ended.
        std::size_t i = window.size();
        // Text searched before a read isn't searched again, so a line spanning many blocks costs
        // one pass.
        const char* from = window.data() + scanned_;
        const std::size_t left = window.size() - scanned_;
        if (const auto* lf = static_cast<const char*>(std::memchr(from, '\n', left)))
            i = static_cast<std::size_t>(lf - window.data());
        // Searched only up to the LF just found, so the nearer of the two wins.
        if (const auto* cr = static_cast<const char*>(std::memchr(from, '\r', i - scanned_)))
            i = static_cast<std::size_t>(cr - window.data());
        // A CR at the end of what was read may be the first half of CR LF.
        const bool open = i == window.size() || (window[i] == '\r' && i + 1 == window.size());
        // At the end of the input nothing can follow, so a last line without a line end, or with a
        // lone CR, is handed out as it is.
        if (!open || inputEnded_) {
            if (window.empty()) return false;
            // For "AB\r\n" `i` is 2, so 3 characters are used and then 4 with the LF. Without a
            // line end, i + 1 would pass the window and is cut to its size.
            std::size_t used = std::min(i + 1, window.size());
            if (used < window.size() && window[i] == '\r' && window[used] == '\n') ++used;
            text = window.substr(0, i);
            number = ++physicalNumber_;
            // Consuming only moves the window's start, so `text` stays readable until the next
            // More().
            input_.Consume(used);
            scanned_ = 0;
            return true;
        }
        // When a CR ends the window this points at the CR itself, so it is looked at again
        // together with what follows.
        scanned_ = i;
        // Bounds what is kept in memory for a line that doesn't end.
        if (i > contactBytes_) {
            Fail(ImportProblem::ContactTooLarge, physicalNumber_ + 1);
            return false;
        }
        if (!input_.More()) {
            if (input_.stop() != TextInput::Stop::End) {
                FailInput(physicalNumber_ + 1);
                return false;
            }
            // Goes round once more, so that what is left in the window is still handed out.
            inputEnded_ = true;
        }
    }
}

// Folded lines joined; quoted-printable soft breaks of vCard 2.1 joined;
// base64 of vCard 2.1 that goes on in lines of its own joined; blank lines
// dropped.
bool VCardStream::NextLogical(Line& line) {
    std::string_view text;
    std::size_t number = 0;
    // Whether a line is complete shows only at the next one. The current line therefore waits in
    // pending_ and is handed out when a line arrives that doesn't continue it.
    while (NextPhysical(text, number)) {
        if (softBreak_) {
            // The soft break took the card's end into its value.
            if (EqualsIgnoringCase(text, "END:VCARD")) {
                Fail(ImportProblem::SoftBreakAtEnd, pending_.number);
                return false;
            }
            // Tested before folding: after a soft break the whole line belongs to the value, a
            // leading blank included.
            pending_.text += text;
        } else if (havePending_ && !text.empty() && (text[0] == ' ' || text[0] == '\t')) {
            // Unfolding takes away one blank; further ones are part of the text.
            pending_.text += text.substr(1);
        } else if (base64_ && IsBase64Text(text)) {
            pending_.text += text;
        } else if (text.empty()) {
            base64_ = false;
            continue;
        } else {
            const bool emit = havePending_;
            // A swap leaves the caller's old buffer in pending_ for the next line.
            if (emit) std::swap(line, pending_);
            pending_.text.assign(text);
            pending_.number = number;
            havePending_ = true;
            softBreak_ = false;
            base64_ = false;
            std::string& head = pending_.text;
            // A final "=" is also base64 padding or plain text, so it counts as a soft break only
            // when the head names the encoding. "NOTE;QUOTED-PRINTABLE:a=" waits as "...:a" for
            // its next line.
            softBreak_ =
                !head.empty() && head.back() == '=' && HeadMentions(head, "QUOTED-PRINTABLE");
            if (softBreak_) head.pop_back();
            base64_ = HeadMentions(head, "BASE64");
            if (head.size() > contactBytes_) {
                Fail(ImportProblem::ContactTooLarge, number);
                return false;
            }
            if (emit) return true;
            continue;
        }
        // Each physical line may be short while the joined one grows without end, so the sum is
        // tested too.
        if (pending_.text.size() > contactBytes_) {
            Fail(ImportProblem::ContactTooLarge, pending_.number);
            return false;
        }
        std::string& joined = pending_.text;
        // Judged anew after each join, since the line just added may end in a soft break of its
        // own.
        softBreak_ =
            !joined.empty() && joined.back() == '=' && HeadMentions(joined, "QUOTED-PRINTABLE");
        if (softBreak_) joined.pop_back();
        base64_ = HeadMentions(joined, "BASE64");
    }
    // NextPhysical returns false for a failure too, and then the waiting line is not handed out.
    if (error_) return false;
    if (!havePending_) return false;
    // The last line has no follower to push it out. With havePending_ cleared, the next call
    // reports the end.
    std::swap(line, pending_);
    havePending_ = false;
    return true;
}

bool VCardStream::Next(Card& card) {
    if (error_) return false;
    card.version.clear();
    card.line = 0;
    bool open = false;
    std::size_t bytes = 0;
    // Each line is read into the card's next property, those of the card
    // before kept for their buffers; the card is cut to its own at its end.
    std::size_t count = 0;
    while (NextLogical(line_)) {
        if (count == card.properties.size()) card.properties.emplace_back();
        // BEGIN, END and VERSION are read into this slot too but don't raise `count`, so the next
        // line overwrites them.
        Property& property = card.properties[count];
        // A byte order mark says what the text is, whatever was named.
        const std::string_view named = input_.marked() ? std::string_view() : charset_;
        if (auto error = ParseLine(line_.text, line_.number, named, property, usedFallback_)) {
            error_ = std::move(error);
            return false;
        }
        const std::string_view name = property.name;
        const bool begin = name == "BEGIN" && EqualsIgnoringCase(property.value, "VCARD");
        const bool end = name == "END" && EqualsIgnoringCase(property.value, "VCARD");
        if (begin) {
            if (open) {
                // Names the line of the card left open, not that of the second BEGIN.
                Fail(ImportProblem::BeginWithoutEnd, card.line);
                return false;
            }
            open = true;
            card.line = line_.number;
        } else if (end) {
            if (!open) {
                Fail(ImportProblem::EndWithoutBegin, line_.number);
                return false;
            }
            // Cuts off the slot END was read into and those left over from a longer card before.
            card.properties.resize(count);
            return true;
        } else if (!open) {
            Fail(ImportProblem::OutsideCard, line_.number);
            return false;
        } else if (name == "VERSION") {
            if (property.value != "2.1" && property.value != "3.0" && property.value != "4.0") {
                Fail(ImportProblem::UnknownVersion, line_.number, property.value);
                return false;
            }
            // A card without a VERSION line is accepted and keeps the empty version set at the
            // start.
            card.version = property.value;
        } else {
            // Single lines were held to the limit already; this holds the sum of a card's lines to
            // it.
            bytes += line_.text.size();
            if (bytes > contactBytes_) {
                Fail(ImportProblem::ContactTooLarge, card.line);
                return false;
            }
            ++count;
        }
    }
    // The input ended inside a card. When NextLogical failed, its own error stands.
    if (!error_ && open) Fail(ImportProblem::BeginWithoutEnd, card.line);
    return false;
}

// Writes names, parameters and values as they are, so values must be escaped already. An empty
// `uid` leaves the UID line out.
void WriteCard(const Card& card, std::string& out, std::string_view uid) {
    out.append("BEGIN:VCARD\r\nVERSION:");
    out.append(card.version);
    out.append("\r\n");
    std::string line;
    if (!uid.empty()) {
        line.append("UID:").append(uid);
        AppendFolded(line, out);
    }
    for (const Property& property : card.properties) {
        line.clear();
        if (!property.group.empty()) line.append(property.group).append(".");
        line.append(property.name);
        for (const Parameter& param : property.params) {
            line.append(";").append(param.name).append("=");
            for (std::size_t i = 0; i < param.values.size(); ++i) {
                if (i != 0) line.append(",");
                const std::string& value = param.values[i];
                if (NeedsQuotes(value))
                    line.append("\"").append(value).append("\"");
                else
                    line.append(value);
            }
        }
        line.append(":").append(property.value);
        AppendFolded(line, out);
    }
    out.append("END:VCARD\r\n");
}

void CardLines::Begin(std::string& out, std::string_view version, std::string_view uid) {
    // Only the address is kept, so `out` must live until Finish(). The order is Begin, an Open for
    // each line, then Finish.
    out_ = &out;
    open_ = false;
    out.append("BEGIN:VCARD\r\nVERSION:");
    out.append(version);
    out.append("\r\n");
    if (!uid.empty()) {
        head_.assign("UID:").append(uid);
        AppendFolded(head_, out);
    }
}

void CardLines::Open(std::string_view name) {
    // Opening a line writes out the one before, so callers need no Close() between lines.
    Close();
    head_.assign(name);
    lastParam_.clear();
    open_ = true;
}

void CardLines::Close() {
    if (!open_) return;
    open_ = false;
    // Parameters gather in head_ and the value in value_; they meet only here, as the length of
    // the whole line decides the folds.
    head_.append(":").append(value_);
    AppendFolded(head_, *out_);
}

void CardLines::Finish() {
    Close();
    out_->append("END:VCARD\r\n");
}

CardLines::Line& CardLines::Line::Add(std::string_view paramName, std::string_view paramValue) {
    std::string& head = lines_.head_;
    // The same name twice in a row makes one list: TYPE with "home" and then "voice" gives
    // ";TYPE=home,voice". With another parameter between them, the name is written again.
    if (!lines_.lastParam_.empty() && paramName == lines_.lastParam_) {
        head.append(",");
    } else {
        head.append(";").append(paramName).append("=");
        lines_.lastParam_.assign(paramName);
    }
    if (NeedsQuotes(paramValue))
        head.append("\"").append(paramValue).append("\"");
    else
        head.append(paramValue);
    return *this;
}

std::string EscapeText(std::string_view text) {
    // Most texts hold nothing to escape: a copy.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        // Has to name everything the loop below changes or drops, or such a character would pass
        // through in the copy.
        return c != '\\' && c != ',' && c != ';' && c != 0x7F &&
               (static_cast<unsigned char>(c) >= 0x20 || c == '\t');
    });
    if (plain) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ',':
                out += "\\,";
                break;
            case ';':
                out += "\\;";
                break;
            case '\r':
                // CR LF is one line break and gives a single "\\n".
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += c;
                break;
            default:
                // Other control characters are dropped. The cast lets the bytes of UTF-8
                // sequences, 0x80 and up, through.
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
                break;
        }
    }
    return out;
}

std::string EscapeUtf16(std::u16string_view text) {
    std::string out;
    AppendEscapedUtf16(text, out);
    return out;
}

void AppendEscapedUtf16(std::u16string_view text, std::string& out) {
    // No unit takes more than three bytes (a pair four for two), so the
    // bytes are put in place with no check of room.
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size());
    char* to = out.data() + start;
    const auto put = [&to](char32_t c) {
        // Only units from 0x80 up come here, so there is no one-byte case. U+20AC gives E2 82 AC.
        if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                *to++ = static_cast<char>(0xE0 | (c >> 12));
            } else {
                *to++ = static_cast<char>(0xF0 | (c >> 18));
                *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            }
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *to++ = static_cast<char>(0x80 | (c & 0x3F));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0x80) {
            const bool high = u >= 0xD800 && u <= 0xDBFF;
            if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                put(0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
                ++i;
            } else {
                // A lone surrogate is replaced by U+FFFD, as in AppendUtf16AsUtf8.
                put(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : char32_t{u});
            }
            continue;
        }
        switch (u) {
            case u'\\':
            case u',':
            case u';':
                *to++ = '\\';
                *to++ = static_cast<char>(u);
                break;
            case u'\r':
            case u'\n':
                if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                *to++ = '\\';
                *to++ = 'n';
                break;
            default:
                if ((u >= 0x20 && u != 0x7F) || u == u'\t') *to++ = static_cast<char>(u);
                break;
        }
    }
    // Cuts off the room that was reserved for the worst case and not used.
    out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    AppendUnescaped(text, out);
    return out;
}

void AppendUnescaped(std::string_view text, std::string& out) {
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special{};
        special['\\'] = special['\r'] = special['\n'] = true;
        return special;
    }();
    const auto special = [](char c) { return kSpecial[static_cast<unsigned char>(c)]; };
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The plain run up to the next backslash or line end, whole.
        std::size_t end = i;
        while (end < text.size() && !special(text[end])) ++end;
        out.append(text.substr(i, end - i));
        if (end == text.size()) break;
        i = end;
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 'N') {
                // Every line break comes out as CR LF, whichever form it had: "a\r\nb" survives
                // EscapeText and back, while a lone LF returns as CR LF.
                out += "\r\n";
                i += 2;
                continue;
            }
            if (next == '\\' || next == ',' || next == ';' || next == ':') {
                out += next;
                i += 2;
                continue;
            }
            // An unknown escape keeps its backslash, and the character after it is read as plain
            // text in the next round.
            out += c;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            ++i;
            continue;
        }
        out += c;  // a backslash at the very end
        ++i;
    }
}

std::vector<std::string_view> SplitEscaped(std::string_view value, char separator) {
    std::vector<std::string_view> parts;
    SplitEscaped(value, separator, parts);
    return parts;
}

void SplitEscaped(std::string_view value, char separator, std::vector<std::string_view>& parts) {
    // The parts are views into `value` and still escaped. Unescaping first would turn "\\;" into a
    // separator: "a\\;b;c" has to give "a\\;b" and "c".
    parts.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            // Passes over the escaped character, so after "\\\\" a separator counts again.
            ++i;
            continue;
        }
        if (value[i] == separator) {
            parts.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    // There is at least one part: an empty value gives one empty part, and a separator at the end
    // gives an empty last one.
    parts.push_back(value.substr(start));
}

}  // namespace kelvo::contacts_export::detail
