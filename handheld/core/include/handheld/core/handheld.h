// One emulated handheld: a folder holding its file system (fs/), registry
// (registry.db), process table, broadcasts and faults (state.db) and named
// mutexes (mutexes/). Other stores of the handheld (contacts, SIM card)
// keep their files beside these, named through StateFile().
//
//   auto hh = handheld::Handheld::Open(dir);           // existing folder
//   auto hh = handheld::Handheld::FromEnvironment();   // in a device process
//   hh->registry().CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KelvoAssistant", key);
//
// Every service is valid for the Handheld's lifetime; open keys, files and
// process handles may outlive it.
#pragma once

#include <filesystem>
#include <memory>

#include "handheld/core/broadcasts.h"
#include "handheld/core/faults.h"
#include "handheld/core/filesystem.h"
#include "handheld/core/mutexes.h"
#include "handheld/core/processes.h"
#include "handheld/core/registry.h"
#include "handheld/core/win32.h"

namespace handheld {

// Environment variable naming a device process's handheld folder.
inline constexpr const char* kHandheldDirEnv = "KELVO_HANDHELD_DIR";

class Handheld {
public:
    // Makes a new handheld in `dir`, which must be absent or an empty folder.
    // Null (with a one-line reason in `error` when given) on failure.
    static std::unique_ptr<Handheld> Create(const std::filesystem::path& dir,
                                            std::string* error = nullptr);
    // Opens an existing handheld folder; null when `dir` is not one.
    static std::unique_ptr<Handheld> Open(const std::filesystem::path& dir,
                                          std::string* error = nullptr);
    // Opens the folder named by KELVO_HANDHELD_DIR; null when unset or not one.
    static std::unique_ptr<Handheld> FromEnvironment(std::string* error = nullptr);

    ~Handheld();
    Handheld(const Handheld&) = delete;
    Handheld& operator=(const Handheld&) = delete;

    const std::filesystem::path& root() const { return root_; }  // absolute
    std::filesystem::path StateFile(const std::filesystem::path& name) const {
        return root_ / name;
    }

    FileSystem& fileSystem() { return *fs_; }
    Registry& registry() { return *registry_; }
    Mutexes& mutexes() { return *mutexes_; }
    Processes& processes() { return *processes_; }
    Broadcasts& broadcasts() { return *broadcasts_; }
    Faults& faults() { return *faults_; }

private:
    Handheld() = default;
    static std::unique_ptr<Handheld> Load(const std::filesystem::path& dir, bool create,
                                          std::string* error);

    std::filesystem::path root_;
    std::unique_ptr<Faults> faults_;
    std::unique_ptr<Broadcasts> broadcasts_;
    std::unique_ptr<FileSystem> fs_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<Mutexes> mutexes_;
    std::unique_ptr<Processes> processes_;
};

}  // namespace handheld
