/*
 * Names, records and rotates the safety copies kept in one folder. SafetyCopyPath builds a name
 * that ends in a time stamp and ".cvs", and IsSafetyCopyName accepts that same shape, so the two
 * have to change together. A record holds a file's path, write time and size, and a file counts as
 * ours only while all of its checks still hold. AddSafetyCopy filters the old records this way,
 * appends the new one and deletes the surplus from the front, so the records have to stay ordered
 * oldest first.
 */
#include <kelvo/jobs/safety_copy.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvo::jobs {
namespace {

// A slash in the prefix would split the name into folders, so it becomes a dash. Prefix "A/B" at
// 2024-03-05 07:08:09 with repeat 2 gives "A-B 2024-03-05 07-08-09 (2).cvs".
std::filesystem::path FileName(std::u16string prefix, const LocalDateTime& when, int repeat) {
    std::replace(prefix.begin(), prefix.end(), u'/', u'-');
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    std::string tail = stamp;
    if (repeat > 1) tail += " (" + std::to_string(repeat) + ")";
    tail += ".cvs";
    // concat adds no separator, where the / operator would put the stamp into a subfolder.
    return std::filesystem::path(prefix).concat(tail);
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What FileName puts after the prefix, '0' standing for any digit.
constexpr std::string_view kStampShape = " 0000-00-00 00-00-00";

bool IsStamp(std::string_view text) {
    if (text.size() != kStampShape.size()) return false;
    for (std::size_t k = 0; k < kStampShape.size(); ++k) {
        // The digit test has to agree with the shape in both directions: a digit where a dash
        // belongs fails just like a letter where a digit belongs.
        const bool digit = kStampShape[k] == '0';
        if (digit != (text[k] >= '0' && text[k] <= '9')) return false;
        if (!digit && text[k] != kStampShape[k]) return false;
    }
    return true;
}

}  // namespace

bool IsSafetyCopyName(const std::filesystem::path& fileName) {
    const std::string name = fileName.string();
    constexpr std::string_view kEnd = ".cvs";
    if (fileName.has_parent_path() || !name.ends_with(kEnd)) return false;
    std::string_view rest(name.data(), name.size() - kEnd.size());
    // " (N)", N from 2, when the plain name was taken.
    if (rest.ends_with(')')) {
        const std::size_t open = rest.rfind(" (");
        if (open == std::string_view::npos) return false;
        // The 3 stands for " (" and ")": in "x (12)" the size is 6 and open is 1, which leaves the
        // 2 characters "12".
        const std::string_view repeat = rest.substr(open + 2, rest.size() - open - 3);
        // AllDigits refuses empty text, so front() is reached only when there is a character to
        // look at.
        if (!AllDigits(repeat) || repeat.front() == '0') return false;
        rest = rest.substr(0, open);
    }
    // Strictly longer than the stamp, so at least one character of prefix has to stand before it.
    return rest.size() > kStampShape.size() &&
           IsStamp(rest.substr(rest.size() - kStampShape.size()));
}

bool IsOwnSafetyCopy(const SafetyCopyRecord& record, const std::filesystem::path& folder) {
    if (!IsSafetyCopyName(record.path.filename())) return false;
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a relative path or a link to the
    // same folder matches. A folder that cannot be looked up counts as foreign.
    if (!std::filesystem::equivalent(record.path.parent_path(), folder, error) || error)
        return false;
    return IsUnchangedSafetyCopy(record);
}

std::filesystem::path SafetyCopyPath(
    const std::filesystem::path& folder, std::u16string_view prefix, const LocalDateTime& when,
    const std::function<bool(const std::filesystem::path&)>& taken) {
    // The first try has no number, the next ones get (2), (3) and so on, until taken says no.
    // Without a callback the first name is returned.
    for (int repeat = 1;; ++repeat) {
        std::filesystem::path path = folder / FileName(std::u16string(prefix), when, repeat);
        if (!taken || !taken(path)) return path;
    }
}

SafetyCopyRotation RotateSafetyCopies(std::vector<SafetyCopyRecord> made, std::size_t keep) {
    SafetyCopyRotation rotation;
    // With 5 made and keep 3 the surplus is 2. With 2 made it is 0, as the unsigned subtraction
    // would wrap.
    const std::size_t surplus = made.size() > keep ? made.size() - keep : 0;
    const auto firstKept = made.begin() + static_cast<std::ptrdiff_t>(surplus);
    rotation.removed.assign(std::make_move_iterator(made.begin()),
                            std::make_move_iterator(firstKept));
    rotation.kept.assign(std::make_move_iterator(firstKept), std::make_move_iterator(made.end()));
    return rotation;
}

std::optional<SafetyCopyRecord> RecordSafetyCopy(const std::filesystem::path& path) {
    std::error_code error;
    // Does not follow a symbolic link, so a link is refused instead of being recorded with its
    // target's size and time.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return SafetyCopyRecord{
        path, std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count(),
        size};
}

bool IsUnchangedSafetyCopy(const SafetyCopyRecord& record) {
    // A file that is gone or unreadable gives no record and so counts as changed.
    const std::optional<SafetyCopyRecord> now = RecordSafetyCopy(record.path);
    return now && *now == record;
}

SafetyCopyUpdate AddSafetyCopy(const std::vector<SafetyCopyRecord>& records,
                               const SafetyCopyRecord& added, std::size_t keep) {
    const std::filesystem::path folder = added.path.parent_path();
    std::vector<SafetyCopyRecord> ours;
    // An older record of the same path is dropped, so the added copy is not listed twice. Records
    // that fail the check are forgotten, but their files stay on disk.
    for (const SafetyCopyRecord& record : records)
        if (record.path != added.path && IsOwnSafetyCopy(record, folder)) ours.push_back(record);
    // Goes last as the newest, so the rotation reaches it only when keep is 0.
    ours.push_back(added);

    SafetyCopyRotation rotation = RotateSafetyCopies(std::move(ours), keep);
    SafetyCopyUpdate update;
    update.records = std::move(rotation.kept);
    for (const SafetyCopyRecord& old : rotation.removed) {
        // Looked at again right before: a file changed meanwhile is left be.
        std::error_code error;
        // remove gives false when nothing was deleted, so only files really deleted are reported.
        if (IsOwnSafetyCopy(old, folder) && std::filesystem::remove(old.path, error))
            update.removed.push_back(old.path);
    }
    return update;
}

}  // namespace kelvo::jobs
