// A file written beside its target under a temporary name and moved over
// the target only when it is whole, so the target is either the old file
// or the complete new one. Removed when it goes without being committed.
#pragma once

#include <kelvo/files/local_file.h>

#include <filesystem>
#include <optional>

namespace kelvo::files {

class PendingFile {
public:
    // False with errno saying why. Leftovers of its own pattern beside the
    // target whose writer is gone (a job killed during its copy) go first.
    static std::optional<PendingFile> CreateBeside(const std::filesystem::path& target);

    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    LocalFile& file() { return file_; }
    const std::filesystem::path& path() const { return temp_; }
    // Flushes, renames over the target, closes and flushes the folder, so
    // the new name survives a crash. False, with errno saying why, when any
    // of that fails; the temporary file goes with the object.
    bool Commit();

private:
    PendingFile(std::filesystem::path target, std::filesystem::path temp, LocalFile file)
        : target_(std::move(target)), temp_(std::move(temp)), file_(std::move(file)) {}

    std::filesystem::path target_;
    std::filesystem::path temp_;
    LocalFile file_;
};

// Removes the leftovers beside `target` of its temporary-name pattern
// (".NAME.XXXXXX", regular files only; for a ".cvs" target those of every
// backup, ".ANY.cvs.XXXXXX", as backup names change from job to job) that
// no live PendingFile holds: each one is locked (flock) by its writer while
// that lives, in any process, and a killed writer's lock is gone with it.
void RemoveStalePendingFiles(const std::filesystem::path& target);

}  // namespace kelvo::files
