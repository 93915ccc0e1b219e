/*
 * Splits and joins http and https URLs and builds the paths under which cards are stored. ParseUrl
 * accepts absolute URLs, and Resolve applies an href from a server to one of them. PathKey gives a
 * decoded form for comparing paths, while CardPath goes the other way and encodes a UID into a
 * file name. Queries and fragments are dropped throughout.
 */
#include <kelvo/carddav/url.h>

#include <algorithm>
#include <cctype>

namespace kelvo::carddav {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Cuts at the first "?" or "#"; if nothing is left, the path is "/".
std::string PathOnly(std::string_view rest) {
    const std::size_t end = rest.find_first_of("?#");
    std::string path(rest.substr(0, end));
    return path.empty() ? std::string("/") : path;
}

}  // namespace

// Returns nullopt for other schemes, an empty host, or white space in the authority. The authority
// keeps its spelling and port, while host is lower-cased without the port: "Server:8443" gives
// "server".
std::optional<Url> ParseUrl(std::string_view text) {
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    Url url;
    url.scheme = Lower(text.substr(0, colon));
    if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
    std::string_view rest = text.substr(colon + 3);
    const std::size_t slash = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, slash);
    // User info before the host is refused. Only the authority is searched, so an "@" in the path
    // is fine.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    if (authority.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
    url.authority = std::string(authority);
    // An IPv6 address contains colons itself, so its end is the bracket and not the first colon:
    // "[::1]:8443" gives "::1".
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        url.host = Lower(authority.substr(1, close - 1));
    } else {
        url.host = Lower(authority.substr(0, authority.find(':')));
    }
    if (url.host.empty()) return std::nullopt;
    url.path = slash == std::string_view::npos ? std::string("/") : PathOnly(rest.substr(slash));
    if (url.path.front() != '/') url.path.insert(0, 1, '/');
    return url;
}

// An href with a scheme replaces the base entirely, host included; any other keeps the base's
// scheme and authority. An empty one gives the base itself.
std::optional<Url> Resolve(const Url& base, std::string_view href) {
    if (href.find("://") != std::string_view::npos) return ParseUrl(href);
    Url url = base;
    if (href.empty()) return url;
    if (href.front() == '/') {
        url.path = PathOnly(href);
    } else {
        // A relative href, which few servers send: beside the base's path.
        const std::size_t lastSlash = base.path.rfind('/');
        // Replaces what follows the last slash: "a.vcf" against "/books/me/" gives
        // "/books/me/a.vcf", but against "/books/me" it gives "/books/a.vcf".
        url.path = base.path.substr(0, lastSlash + 1) + PathOnly(href);
    }
    return url;
}

// Decodes once, so "%40" becomes "@" and "%2540" becomes "%40". A broken or cut-off escape is
// copied unchanged. The result is for comparing, not for sending.
std::string PathKey(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const int high = HexValue(path[i + 1]);
            const int low = HexValue(path[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

std::string AsCollection(std::string path) {
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

// The same book and UID always give the same path, which PlanPush relies on to recognise its own
// cards. Slashes are encoded too, so a UID cannot add path segments: "a b/1" becomes
// "a%20b%2F1.vcf".
std::string CardPath(std::string_view bookPath, std::string_view uid) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = AsCollection(std::string(bookPath));
    // "urn:uuid:6b65..." names its card "6b65....vcf".
    if (uid.rfind("urn:uuid:", 0) == 0) uid.remove_prefix(9);
    for (const char c : uid) {
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    out += ".vcf";
    return out;
}

// Expects a host as ParseUrl leaves it, in lower case and without brackets. The names are compared
// as text; nothing is looked up.
bool IsLoopback(std::string_view host) {
    return host == "localhost" || host == "::1" || host.substr(0, 4) == "127.";
}

}  // namespace kelvo::carddav
