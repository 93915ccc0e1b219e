// The password of a host from a ~/.netrc file, as ftp and curl read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvo::carddav {

struct NetrcEntry {
    std::string login;
    std::string password;
};

// The entry of `machine` (else the "default" entry) whose login is `login`,
// or the first one when `login` is empty. macdef bodies are skipped.
std::optional<NetrcEntry> FindNetrcEntry(std::string_view text, std::string_view machine,
                                         std::string_view login);

}  // namespace kelvo::carddav
