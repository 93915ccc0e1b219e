// Where the handheld's remote API socket lives, the same for the server and
// the desktop's adapter:
//   1. KELVO_HANDHELD_SOCKET, when set and not empty: that path as given;
//   2. $XDG_RUNTIME_DIR/kelvo/handheld.sock;
//   3. <temporary folder>/kelvo-<uid>/handheld.sock.
// The folders of 2 and 3 are private to the user (mode 0700). A folder that
// another user owns, or that is not a plain folder, is refused: a socket in
// it could be somebody else's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kelvo::wire {

inline constexpr const char* kSocketPathEnv = "KELVO_HANDHELD_SOCKET";
inline constexpr const char* kSocketFileName = "handheld.sock";

struct SocketLocation {
    std::filesystem::path path;
    // The folder holding the socket is one of the private default folders,
    // to be made (server) or checked (client) with PreparePrivateFolder.
    bool inPrivateFolder = false;
};

// Resolves the location from the environment (see above).
SocketLocation DefaultSocketLocation();

// Makes the folder with mode 0700 when `create` and it is missing, then
// checks it: a real folder (not a link), owned by this user, and closes it to
// group and others. False with a one-line reason otherwise.
bool PreparePrivateFolder(const std::filesystem::path& folder, bool create, std::string* error);

// The location resolved and its folder prepared. Empty (reason in `error`)
// when the folder is refused.
std::optional<std::filesystem::path> ResolveSocketPath(bool createFolder, std::string* error);

}  // namespace kelvo::wire
