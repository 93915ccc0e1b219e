#include "kelvo/wire/socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelvo::wire {
namespace {

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

bool Fail(std::string* error, std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return false;
}

}  // namespace

SocketLocation DefaultSocketLocation() {
    if (const char* explicitPath = NonEmptyEnv(kSocketPathEnv)) return {explicitPath, false};
    if (const char* runtime = NonEmptyEnv("XDG_RUNTIME_DIR"))
        return {std::filesystem::path(runtime) / "kelvo" / kSocketFileName, true};
    std::filesystem::path temp = "/tmp";
    if (const char* tmpdir = NonEmptyEnv("TMPDIR")) temp = tmpdir;
    return {temp / ("kelvo-" + std::to_string(geteuid())) / kSocketFileName, true};
}

bool PreparePrivateFolder(const std::filesystem::path& folder, bool create, std::string* error) {
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(error, "cannot make " + folder.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return Fail(error, "cannot use " + folder.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return Fail(error, folder.string() + " is not a folder");
    if (info.st_uid != geteuid()) return Fail(error, folder.string() + " belongs to another user");
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        return Fail(error, "cannot close " + folder.string() + " to other users");
    return true;
}

std::optional<std::filesystem::path> ResolveSocketPath(bool createFolder, std::string* error) {
    SocketLocation location = DefaultSocketLocation();
    if (location.inPrivateFolder &&
        !PreparePrivateFolder(location.path.parent_path(), createFolder, error))
        return std::nullopt;
    return location.path;
}

}  // namespace kelvo::wire
