// The safety copy a restore makes of what the handheld holds before it
// replaces it: the copy's name in the data folder, and which of the copies
// the program made it keeps. Only files the program recorded as its own
// safety copies are ever removed, and only while they are as it left them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvo::jobs {

inline constexpr std::size_t kSafetyCopiesKept = 10;

struct LocalDateTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "<prefix> YYYY-MM-DD HH-MM-SS.cvs" in `folder`, a name that sorts by
// time; " (2)", " (3)" ... before ".cvs" while `taken` says a name is in
// use. Path separators in the (translated) prefix become '-'.
std::filesystem::path SafetyCopyPath(
    const std::filesystem::path& folder, std::u16string_view prefix, const LocalDateTime& when,
    const std::function<bool(const std::filesystem::path&)>& taken);

// A safety copy as the program recorded it right after making it. A file
// at that path with another size or time is no longer the program's.
struct SafetyCopyRecord {
    std::filesystem::path path;
    std::int64_t lastWrite = 0;  // file-clock nanoseconds
    std::uintmax_t size = 0;

    friend bool operator==(const SafetyCopyRecord&, const SafetyCopyRecord&) = default;
};

struct SafetyCopyRotation {
    std::vector<SafetyCopyRecord> kept;  // oldest first
    std::vector<SafetyCopyRecord> removed;
};

// `made` oldest first: the newest `keep` stay, the older ones go.
SafetyCopyRotation RotateSafetyCopies(std::vector<SafetyCopyRecord> made,
                                      std::size_t keep = kSafetyCopiesKept);

// The record of a file just made; none when it cannot be looked at.
std::optional<SafetyCopyRecord> RecordSafetyCopy(const std::filesystem::path& path);

// True while a regular file is at the record's path with its size and time.
bool IsUnchangedSafetyCopy(const SafetyCopyRecord& record);

// True for a name SafetyCopyPath makes, whatever the language of its
// prefix: "<prefix> YYYY-MM-DD HH-MM-SS.cvs", " (N)" before ".cvs" allowed.
bool IsSafetyCopyName(const std::filesystem::path& fileName);

// True when the record names a file of that name right in `folder` (the
// data folder, however either is spelled) that is still as recorded. A
// record of the profile may have been edited by hand or synced from
// another computer: nothing else is ever the program's to remove.
bool IsOwnSafetyCopy(const SafetyCopyRecord& record, const std::filesystem::path& folder);

// Adds `added` to the records (oldest first), forgets records that are not
// the program's own copies in the folder of `added` (gone, changed, a look-
// alike, or a file anywhere else), and removes the files of the copies
// beyond `keep` that are still its own.
struct SafetyCopyUpdate {
    std::vector<SafetyCopyRecord> records;       // to keep, oldest first
    std::vector<std::filesystem::path> removed;  // files deleted
};
SafetyCopyUpdate AddSafetyCopy(const std::vector<SafetyCopyRecord>& records,
                               const SafetyCopyRecord& added, std::size_t keep = kSafetyCopiesKept);

}  // namespace kelvo::jobs
