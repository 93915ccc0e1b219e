#include <kelvo/carddav/card_text.h>

#include <cctype>
#include <vector>

namespace kelvo::carddav {
namespace {

struct Line {
    std::size_t begin = 0;  // of its first physical line
    std::size_t end = 0;    // after the line end of its last
    std::string text;       // unfolded, without line end
};

// The logical lines of a card: a physical line starting with a space or tab
// continues the one before.
std::vector<Line> LogicalLines(std::string_view card) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < card.size()) {
        std::size_t newline = card.find('\n', at);
        const std::size_t next = newline == std::string_view::npos ? card.size() : newline + 1;
        std::string_view physical = card.substr(at, next - at);
        while (!physical.empty() && (physical.back() == '\n' || physical.back() == '\r'))
            physical.remove_suffix(1);
        if (!lines.empty() && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
            lines.back().text.append(physical.substr(1));
            lines.back().end = next;
        } else {
            lines.push_back({at, next, std::string(physical)});
        }
        at = next;
    }
    return lines;
}

bool NameIs(const std::string& line, std::string_view name) {
    // "UID:..." or "UID;VALUE=text:...", maybe with a group ("item1.UID").
    std::size_t start = 0;
    const std::size_t end = line.find_first_of(":;");
    if (end == std::string::npos) return false;
    const std::size_t dot = line.rfind('.', end);
    if (dot != std::string::npos) start = dot + 1;
    if (end - start != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[start + i])) != name[i]) return false;
    return true;
}

std::string ValueOf(const std::string& line) {
    // The value starts at the first colon outside a quoted parameter value.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return line.substr(i + 1);
    }
    return {};
}

std::string Unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            out.push_back(c == 'n' || c == 'N' ? '\n' : c);
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

std::string Folded(std::string_view line) {
    std::string out;
    std::size_t width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        // Fold before a character starts, never inside a UTF-8 sequence.
        if (width >= 75 && (byte & 0xC0) != 0x80) {
            out.append("\r\n ");
            width = 1;
        }
        out.push_back(line[i]);
        ++width;
    }
    out.append("\r\n");
    return out;
}

}  // namespace

std::string CardUid(std::string_view card) {
    for (const Line& line : LogicalLines(card))
        if (NameIs(line.text, "UID")) return Unescaped(ValueOf(line.text));
    return {};
}

std::string WithUid(std::string_view card, std::string_view uid) {
    std::string escaped;
    for (const char c : uid) {
        if (c == '\\' || c == ',' || c == ';') escaped.push_back('\\');
        if (c == '\n') {
            escaped.append("\\n");
        } else if (c != '\r') {
            escaped.push_back(c);
        }
    }
    const std::string property = Folded("UID:" + escaped);
    const std::vector<Line> lines = LogicalLines(card);
    for (const Line& line : lines) {
        if (!NameIs(line.text, "UID")) continue;
        return std::string(card.substr(0, line.begin)) + property +
               std::string(card.substr(line.end));
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->text == "END:VCARD")
            return std::string(card.substr(0, it->begin)) + property +
                   std::string(card.substr(it->begin));
    }
    return std::string(card);
}

}  // namespace kelvo::carddav
