/*
 * Looks up a login and password in netrc text. Words flattens the text into a list without line
 * structure, and FindNetrcEntry walks that list as keywords followed by values. The first fitting
 * machine entry wins; a default entry is used only when no machine entry fits.
 */
#include <kelvo/carddav/netrc.h>

#include <vector>

namespace kelvo::carddav {
namespace {

// Words split at white space; a word in double quotes may hold spaces and
// backslash escapes. A macdef runs to the next empty line.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
            continue;
        }
        std::string word;
        if (c == '"') {
            ++at;
            while (at < text.size() && text[at] != '"') {
                // The character after a backslash is taken as it is, so \" does not end the word.
                if (text[at] == '\\' && at + 1 < text.size()) ++at;
                word.push_back(text[at++]);
            }
            // Steps over the closing quote. If there was none, at ends up past the size, which
            // also ends the outer loop.
            ++at;
        } else {
            while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r' &&
                   text[at] != '\n')
                word.push_back(text[at++]);
        }
        // The macro's text is dropped so that its words are not taken for keywords; with no empty
        // line after it, the rest of the text goes too.
        if (word == "macdef") {
            const std::size_t end = text.find("\n\n", at);
            at = end == std::string_view::npos ? text.size() : end + 2;
            continue;
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

// An empty login accepts an entry with any login.
std::optional<NetrcEntry> FindNetrcEntry(std::string_view text, std::string_view machine,
                                         std::string_view login) {
    const std::vector<std::string> words = Words(text);
    std::optional<NetrcEntry> fallback;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool isDefault = words[i] == "default";
        if (!isDefault && !(words[i] == "machine" && i + 1 < words.size())) continue;
        const bool matches = isDefault || words[i + 1] == machine;
        NetrcEntry entry;
        std::size_t j = isDefault ? i + 1 : i + 2;
        for (; j + 1 < words.size() && words[j] != "machine" && words[j] != "default"; j += 2) {
            if (words[j] == "login")
                entry.login = words[j + 1];
            else if (words[j] == "password")
                entry.password = words[j + 1];
        }
        // Leaves i on the entry's last word, so that ++i lands on the next keyword. In "machine a
        // login b password c machine d" j stops at 6, i becomes 5 and the loop goes on at 6.
        i = j - 1;
        if (!matches || (!login.empty() && entry.login != login)) continue;
        if (!isDefault) return entry;
        // Only the first fitting default is kept, and the search goes on because a later machine
        // entry takes precedence.
        if (!fallback) fallback = entry;
    }
    return fallback;
}

}  // namespace kelvo::carddav
