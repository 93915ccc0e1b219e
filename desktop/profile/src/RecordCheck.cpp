/*
 * Turns a record's stored texts into typed values, strictly, so that the restore decision comes
 * down to comparing size and digest.
 */
#include <kelvo/profile/RecordCheck.h>

#include <algorithm>
#include <charconv>

namespace kelvo::profile {
namespace {

std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // The whole text must be one decimal number: "12x" stops at the x, so `last` falls short of
    // `end`, and a value too large for 64 bits sets `error`.
    if (text.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::optional<RecordedFile> ParseRecord(std::string_view size, std::string_view sha256,
                                        std::string_view written) {
    const std::optional<std::int64_t> bytes = Number(size);
    if (!bytes || *bytes < 0) return std::nullopt;
    if (sha256.size() != 64 || !std::all_of(sha256.begin(), sha256.end(), IsLowerHex))
        return std::nullopt;
    return RecordedFile{*bytes, std::string(sha256), Number(written)};
}

RestoreGate GateRestore(const std::optional<RecordedFile>& record,
                        const std::optional<MeasuredFile>& now) {
    if (!record) return RestoreGate::Go;
    // `now` is tested first, so a file that could not be measured is refused without reading an
    // empty optional.
    const bool same = now && now->size == record->size && now->sha256 == record->sha256;
    return same ? RestoreGate::Go : RestoreGate::Refuse;
}

}  // namespace kelvo::profile
