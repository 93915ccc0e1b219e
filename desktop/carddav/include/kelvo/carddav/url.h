// Addresses as a CardDAV client needs them: the parts of a URL, an href of
// a server's answer made absolute, the path of a card in a book.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::carddav {

struct Url {
    std::string scheme;     // "http" or "https", lower case
    std::string authority;  // "host:port" as written, without user info
    std::string host;       // without brackets or port, lower case
    std::string path;       // from the first '/', query and fragment dropped; "/" when none

    std::string Origin() const { return scheme + "://" + authority; }
    std::string Text() const { return Origin() + path; }
};

// Only http and https URLs with a host are taken; user info in the URL is
// refused (a password does not belong on a command line).
std::optional<Url> ParseUrl(std::string_view text);

// An href of a multistatus answer (an absolute path, or a whole URL) as a
// URL on `base`'s server.
std::optional<Url> Resolve(const Url& base, std::string_view href);

// The path with percent escapes undone, to compare the hrefs of servers that
// escape differently ("/a%40b/" and "/a@b/").
std::string PathKey(std::string_view path);

// A collection path ends in '/'.
std::string AsCollection(std::string path);

// The path a new card of `uid` gets in the book: the UID (without a
// "urn:uuid:" in front) with everything outside letters, digits and "-._~"
// escaped, and ".vcf".
std::string CardPath(std::string_view bookPath, std::string_view uid);

// 127.0.0.0/8, ::1 and "localhost": the only hosts a password goes to over
// plain HTTP.
bool IsLoopback(std::string_view host);

}  // namespace kelvo::carddav
