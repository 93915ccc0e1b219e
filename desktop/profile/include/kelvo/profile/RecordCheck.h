#pragma once
// Whether a backup may be restored, from its record as the profile holds it
// and the file as it is now; no Qt, so that the rule is tested alone.
//
//   const auto record = ParseRecord(size, sha256, written);
//   if (GateRestore(record, Measure(file)) == RestoreGate::Refuse) ...

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::profile {

struct RecordedFile {
    std::int64_t size = 0;
    std::string sha256;                   // lower-case hex, 64 digits
    std::optional<std::int64_t> written;  // seconds since 1970, UTC; older records lack it
};

struct MeasuredFile {
    std::int64_t size = 0;
    std::string sha256;  // lower-case hex
};

// A record from the profile's texts. None when its size or digest is
// missing or malformed: a damaged record vouches for nothing. A missing or
// malformed time leaves the record without one.
std::optional<RecordedFile> ParseRecord(std::string_view size, std::string_view sha256,
                                        std::string_view written);

enum class RestoreGate { Go, Refuse };

// A file with a record goes only as written; one that cannot be read any
// more (`now` empty) is refused. A file without a record goes.
RestoreGate GateRestore(const std::optional<RecordedFile>& record,
                        const std::optional<MeasuredFile>& now);

}  // namespace kelvo::profile
