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
    // target older than a day (a job killed during its copy) go first.
    static std::optional<PendingFile> CreateBeside(const std::filesystem::path& target);

    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&&) = delete;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    LocalFile& file() { return file_; }
    const std::filesystem::path& path() const { return temp_; }
    // Flushes, closes, renames over the target and flushes the folder, so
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
// (".NAME.XXXXXX", regular files only) last changed before `olderThan`.
void RemoveStalePendingFiles(const std::filesystem::path& target,
                             std::filesystem::file_time_type olderThan);

}  // namespace kelvo::files
