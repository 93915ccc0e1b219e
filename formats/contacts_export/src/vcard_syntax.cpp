#include "vcard_syntax.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "utf.h"

namespace kelvo::contacts_export::detail {
namespace {

constexpr std::size_t kFoldOctets = 75;

struct PhysicalLine {
    std::string_view text;
    std::size_t number;
};

std::vector<PhysicalLine> SplitLines(std::string_view text) {
    std::vector<PhysicalLine> lines;
    std::size_t number = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back({text.substr(start, i - start), number++});
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back({text.substr(start), number});
    return lines;
}

// The part before the first colon outside double quotes; npos when none.
std::size_t ColonAt(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

bool HeadMentions(std::string_view line, std::string_view word) {
    const std::size_t colon = ColonAt(line);
    const std::string head = UpperCase(line.substr(0, colon));
    return head.find(word) != std::string::npos;
}

bool IsBase64Text(std::string_view line) {
    if (line.empty()) return false;
    for (const char c : line) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=' || c == ' ' ||
                        c == '\t';
        if (!ok) return false;
    }
    return true;
}

struct LogicalLine {
    std::string text;
    std::size_t number;
};

// Folded lines joined; quoted-printable soft breaks of vCard 2.1 joined;
// base64 of vCard 2.1 that goes on in lines of its own joined; blank lines
// dropped.
std::vector<LogicalLine> Unfold(const std::vector<PhysicalLine>& lines) {
    std::vector<LogicalLine> logical;
    bool softBreak = false;
    bool base64 = false;
    for (const PhysicalLine& line : lines) {
        if (softBreak) {
            logical.back().text += line.text;
        } else if (!logical.empty() && !line.text.empty() &&
                   (line.text[0] == ' ' || line.text[0] == '\t')) {
            logical.back().text += line.text.substr(1);
        } else if (base64 && IsBase64Text(line.text)) {
            logical.back().text += line.text;
        } else if (line.text.empty()) {
            base64 = false;
            continue;
        } else {
            logical.push_back({std::string(line.text), line.number});
        }
        std::string& text = logical.back().text;
        softBreak = !text.empty() && text.back() == '=' && HeadMentions(text, "QUOTED-PRINTABLE");
        if (softBreak) text.pop_back();
        base64 = HeadMentions(text, "BASE64");
    }
    return logical;
}

std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// RFC 6868 caret escapes and the quotes around a parameter value.
std::string ParamValue(std::string_view raw) {
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.substr(1, raw.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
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

struct IconvCloser {
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

enum class Converted { Ok, UnknownCharset, BadBytes };

Converted ToUtf8(std::string_view bytes, const std::string& charset, std::string& out) {
    const iconv_t opened = iconv_open("UTF-8", charset.c_str());
    if (opened == reinterpret_cast<iconv_t>(-1)) return Converted::UnknownCharset;
    const std::unique_ptr<void, IconvCloser> handle(opened);
    out.assign(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t result = iconv(opened, &in, &inLeft, &to, &toLeft);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return Converted::BadBytes;
    out.resize(out.size() - toLeft);
    return Converted::Ok;
}

std::optional<ImportError> ParseLine(const LogicalLine& line, Property& property) {
    const std::string_view text = line.text;
    if (text.find('\0') != std::string_view::npos)
        return ImportError{ImportProblem::NotText, line.number, {}};
    const std::size_t colon = ColonAt(text);
    if (colon == std::string_view::npos) {
        // Bytes that are not text at all say more than a missing colon.
        const bool readable = IsUtf8(line.text);
        return ImportError{
            readable ? ImportProblem::NotAContentLine : ImportProblem::NotText, line.number, {}};
    }
    const std::vector<std::string_view> head = SplitOutsideQuotes(text.substr(0, colon), ';');
    std::string_view name = head[0];
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        property.group = name.substr(0, dot);
        name = name.substr(dot + 1);
    }
    property.name = UpperCase(name);
    property.line = line.number;
    for (std::size_t i = 1; i < head.size(); ++i) {
        const std::string_view param = head[i];
        if (param.empty()) continue;
        const std::size_t equals = param.find('=');
        if (equals == std::string_view::npos) {
            property.Add(BareParameterName(param), ParamValue(param));
            continue;
        }
        const std::string paramName = UpperCase(param.substr(0, equals));
        for (const std::string_view value : SplitOutsideQuotes(param.substr(equals + 1), ',')) {
            const std::string unquoted = ParamValue(value);
            // TYPE="home,voice" is a list too.
            if (paramName != "TYPE") {
                property.Add(paramName, unquoted);
                continue;
            }
            for (const std::string_view type : SplitOutsideQuotes(unquoted, ','))
                property.Add(paramName, type);
        }
    }

    std::string value(text.substr(colon + 1));
    bool qp = false;
    for (const std::string_view encoding : property.Values("ENCODING"))
        qp = qp || EqualsIgnoringCase(encoding, "QUOTED-PRINTABLE");
    if (qp) value = DecodeQuotedPrintable(value);
    const std::vector<std::string_view> charsets = property.Values("CHARSET");
    if (!charsets.empty() && !EqualsIgnoringCase(charsets[0], "UTF-8")) {
        std::string converted;
        switch (ToUtf8(value, std::string(charsets[0]), converted)) {
            case Converted::UnknownCharset:
                return ImportError{ImportProblem::UnknownCharset, line.number,
                                   std::string(charsets[0])};
            case Converted::BadBytes:
                return ImportError{ImportProblem::NotText, line.number, {}};
            case Converted::Ok:
                value = std::move(converted);
                break;
        }
    }
    if (!IsUtf8(value) || !IsUtf8(property.name))
        return ImportError{ImportProblem::NotText, line.number, {}};
    for (const Parameter& param : property.params)
        for (const std::string& paramValue : param.values)
            if (!IsUtf8(paramValue)) return ImportError{ImportProblem::NotText, line.number, {}};
    property.value = std::move(value);
    return std::nullopt;
}

bool NeedsQuotes(std::string_view value) {
    return value.find_first_of(":;,") != std::string_view::npos;
}

void AppendFolded(std::string_view line, std::string& out) {
    std::size_t room = kFoldOctets;
    while (line.size() > room) {
        std::size_t cut = Utf8Boundary(line, room);
        if (cut == 0) cut = room;  // never: a UTF-8 sequence is at most 4 octets
        out.append(line.substr(0, cut));
        out.append("\r\n ");
        line.remove_prefix(cut);
        room = kFoldOctets - 1;
    }
    out.append(line);
    out.append("\r\n");
}

}  // namespace

bool ImportedText(std::string_view file, std::string& storage, std::string_view& text,
                  ImportReport& report) {
    if (AsUtf8(file, storage, text)) return true;
    report.error = ImportError{ImportProblem::NotText, 1, {}};
    return false;
}

bool AsUtf8(std::string_view file, std::string& storage, std::string_view& text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
    if (file.size() >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        if (file.size() % 2 != 0) return false;
        std::u16string units;
        for (std::size_t i = 2; i + 1 < file.size(); i += 2)
            units.push_back(static_cast<char16_t>(little ? byte(i) | byte(i + 1) << 8
                                                         : byte(i) << 8 | byte(i + 1)));
        bool exact = true;
        storage = Utf16ToUtf8(units, &exact);
        text = storage;
        return exact;
    }
    text = file;
    if (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        text.remove_prefix(3);
    return true;
}

ParsedCards ParseVCards(std::string_view file) {
    ParsedCards parsed;
    const std::vector<LogicalLine> lines = Unfold(SplitLines(file));
    std::optional<Card> open;
    for (const LogicalLine& line : lines) {
        Property property;
        if (auto error = ParseLine(line, property)) {
            parsed.error = std::move(error);
            return parsed;
        }
        const bool begin = property.name == "BEGIN" && EqualsIgnoringCase(property.value, "VCARD");
        const bool end = property.name == "END" && EqualsIgnoringCase(property.value, "VCARD");
        if (begin) {
            if (open) {
                parsed.error = ImportError{ImportProblem::BeginWithoutEnd, open->line, {}};
                return parsed;
            }
            open.emplace();
            open->line = line.number;
        } else if (end) {
            if (!open) {
                parsed.error = ImportError{ImportProblem::EndWithoutBegin, line.number, {}};
                return parsed;
            }
            parsed.cards.push_back(std::move(*open));
            open.reset();
        } else if (!open) {
            parsed.error = ImportError{ImportProblem::OutsideCard, line.number, {}};
            return parsed;
        } else if (property.name == "VERSION") {
            if (property.value != "2.1" && property.value != "3.0" && property.value != "4.0") {
                parsed.error =
                    ImportError{ImportProblem::UnknownVersion, line.number, property.value};
                return parsed;
            }
            open->version = property.value;
        } else {
            open->properties.push_back(std::move(property));
        }
    }
    if (open) parsed.error = ImportError{ImportProblem::BeginWithoutEnd, open->line, {}};
    return parsed;
}

void WriteCard(const Card& card, std::string& out) {
    out.append("BEGIN:VCARD\r\nVERSION:");
    out.append(card.version);
    out.append("\r\n");
    std::string line;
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

std::string EscapeText(std::string_view text) {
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
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
                break;
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 'N') {
                out += "\r\n";
                ++i;
                continue;
            }
            if (next == '\\' || next == ',' || next == ';' || next == ':') {
                out += next;
                ++i;
                continue;
            }
            out += c;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::vector<std::string_view> SplitEscaped(std::string_view value, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
            continue;
        }
        if (value[i] == separator) {
            parts.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(value.substr(start));
    return parts;
}

}  // namespace kelvo::contacts_export::detail
