/*
 * Creates or opens the host folder that stands for one handheld and builds its parts on it. Create
 * lays out the folders and Open checks that they are there; both then go through Load, which opens
 * the databases and wires the parts together. The fault store comes early because the file system,
 * registry and processes are each handed a pointer to it. Failures give a null pointer and, if the
 * caller asked for it, a text.
 */
#include "handheld/core/handheld.h"

#include <cstdlib>
#include <system_error>

#include "sql_faults.h"
#include "state_db.h"

namespace handheld {

namespace {
constexpr const char* kFsFolder = "fs";
constexpr const char* kRegistryFile = "registry.db";
constexpr const char* kStateFile = "state.db";
constexpr const char* kMutexFolder = "mutexes";

// Folders every handheld has from the start.
constexpr const char* kDeviceFolders[] = {"Windows", "My Documents", "Program Files", "Temp"};

// Returns nothing so that it can stand before a comma, as in `return SetError(...), nullptr`.
void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}
}  // namespace

Handheld::~Handheld() = default;

std::unique_ptr<Handheld> Handheld::Create(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    if (dir.empty()) return SetError(error, "no folder given"), nullptr;
    if (std::filesystem::exists(dir, ec)) {
        if (!std::filesystem::is_directory(dir, ec)) {
            return SetError(error, dir.string() + " exists and is not a folder"), nullptr;
        }
        // A folder that cannot be read counts as not empty, so nothing is created in it.
        if (!std::filesystem::is_empty(dir, ec) || ec) {
            return SetError(error, dir.string() + " is not empty"), nullptr;
        }
    }
    std::filesystem::create_directories(dir / kFsFolder, ec);
    if (ec)
        return SetError(error, "cannot make " + (dir / kFsFolder).string() + ": " + ec.message()),
               nullptr;
    for (const char* folder : kDeviceFolders) {
        std::filesystem::create_directory(dir / kFsFolder / folder, ec);
        if (ec)
            return SetError(error, "cannot make the device folder " + std::string(folder)), nullptr;
    }
    // Its result is not checked, nor does Open ask for this folder: Mutexes::Create makes it when
    // it is missing.
    std::filesystem::create_directory(dir / kMutexFolder, ec);
    return Load(dir, true, error);
}

std::unique_ptr<Handheld> Handheld::Open(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    // The databases must exist already, as Load is told here not to create them.
    if (dir.empty() || !std::filesystem::is_directory(dir / kFsFolder, ec) ||
        !std::filesystem::is_regular_file(dir / kRegistryFile, ec) ||
        !std::filesystem::is_regular_file(dir / kStateFile, ec)) {
        return SetError(error, dir.string() +
                                   " is not a handheld folder (make one with: handheld new DIR)"),
               nullptr;
    }
    return Load(dir, false, error);
}

std::unique_ptr<Handheld> Handheld::FromEnvironment(std::string* error) {
    const char* dir = std::getenv(kHandheldDirEnv);
    if (dir == nullptr || *dir == '\0') {
        return SetError(error, std::string(kHandheldDirEnv) + " is not set"), nullptr;
    }
    return Open(dir, error);
}

std::unique_ptr<Handheld> Handheld::Load(const std::filesystem::path& dir, bool create,
                                         std::string* error) {
    std::error_code ec;
    auto root = std::filesystem::absolute(dir, ec);
    if (ec) return SetError(error, "cannot find " + dir.string()), nullptr;
    root = root.lexically_normal();
    // A path given as "x/hh/" still ends in a slash after normalizing and so has no file name; its
    // parent path is "x/hh", the same root without the slash.
    if (!root.has_filename()) root = root.parent_path();

    // Owns the parts as they are added, so an early return below releases those already built.
    std::unique_ptr<Handheld> hh(new Handheld());
    hh->root_ = root;
    // The folder holds contacts: its user's alone, a folder made by an
    // older version included (one of another user's stays as it is).
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    auto state = StateDb::Open(root / kStateFile, create);
    if (!state) return SetError(error, "cannot open " + (root / kStateFile).string()), nullptr;
    hh->faults_ = std::make_unique<SqlFaults>(state);
    hh->broadcasts_ = std::make_unique<SqlBroadcasts>(state);
    // FileSystem keeps this raw pointer, so faults_ must be built before it and outlast its use.
    hh->fs_ = std::make_unique<FileSystem>(root / kFsFolder, hh->faults_.get());
    hh->registry_ = Registry::Open(root / kRegistryFile, create, hh->faults_.get());
    if (!hh->registry_)
        return SetError(error, "cannot open " + (root / kRegistryFile).string()), nullptr;
    hh->mutexes_ = std::make_unique<Mutexes>(root / kMutexFolder);
    hh->processes_ = std::make_unique<Processes>(root, *hh->fs_, hh->faults_.get());
    return hh;
}

}  // namespace handheld
