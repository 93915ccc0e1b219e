// Arbitrary bytes read as the agent's restore reads a backup file, section
// by section and record by record, without any store: the readers must
// never read past the end, nor hand on more than a field's room.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelvo/backupfile/format.h"
#include "kelvo/backupfile/reader.h"

namespace {

using namespace kelvo::backupfile;

// More records than any input can hold are not looked for.
constexpr std::uint32_t kMostRecords = 1'000'000;

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource source(std::span<const std::uint8_t>(data, size));
    BackupFileReader file(source);
    std::uint32_t total = 0;
    if (!file.ReadU32(total)) return 0;
    DeviceContactRecord record;
    SimEntryRecord entry;
    for (;;) {
        const std::uint64_t before = file.position();
        const std::array<char16_t, 4> marker = file.ReadMarker();
        Check(file.position() <= size);
        std::uint32_t count = 0;
        if (IsMarker(marker, kDeviceMarker)) {
            if (!file.ReadU32(count)) return 0;
            for (std::uint32_t i = 0; i < std::min(count, kMostRecords); ++i) {
                const RecordProgress progress = ReadDeviceContactRecord(file, record);
                Check(file.position() <= size);
                for (const std::u16string& text : record.texts)
                    Check(text.size() <= kMaxTextFieldUnits);
                if (!progress.complete()) return 0;
            }
        } else if (IsMarker(marker, kSimMarker)) {
            if (!file.ReadU32(count)) return 0;
            for (std::uint32_t i = 0; i < std::min(count, kMostRecords); ++i) {
                const SimRecordRead read = ReadSimEntryRecord(file, SimLimits{}, entry);
                Check(file.position() <= size);
                Check(entry.name.size() < kSimEntryFieldUnits &&
                      entry.number.size() < kSimEntryFieldUnits);
                if (read != SimRecordRead::Complete) return 0;
            }
        } else {
            return 0;
        }
        if (file.position() == before || file.AtEnd()) return 0;
    }
}
