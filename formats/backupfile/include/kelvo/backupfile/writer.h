// Writing a contacts backup file, front to back.
//
// The counts are written before their records, as the stores report them.
// When a store then fails to deliver an item, the writer corrects the
// section's record count and the leading total before the file is closed,
// so a finished file always announces exactly the records it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelvo/backupfile/byte_stream.h"
#include "kelvo/backupfile/contact_access.h"
#include "kelvo/backupfile/format.h"
#include "kelvo/backupfile/little_endian.h"

namespace kelvo::backupfile {

class BackupFileWriter {
public:
    explicit BackupFileWriter(ByteSink& sink);
    BackupFileWriter(const BackupFileWriter&) = delete;
    BackupFileWriter& operator=(const BackupFileWriter&) = delete;
    // Finishes the file when Finish() was not called.
    ~BackupFileWriter();

    void WriteLeadingTotal(std::uint32_t total);
    // Marker and announced record count; ends an open section first.
    void BeginSection(Section section, std::uint32_t announced);
    // Called once per record written into the open section.
    void RecordWritten() { ++written_; }
    // Called once per text cut to what the file holds (a text field past
    // 5000 code units, a SIM name or number past 100).
    void TextCut() { ++cutTexts_; }
    std::uint32_t cutTexts() const { return cutTexts_; }

    // Corrects the counts that disagree with the records written, then
    // flushes. False when any write failed.
    bool Finish();

    // Inline, each a capacity check and a store: a record writes some
    // hundred values.
    void WriteU32(std::uint32_t value) { Used(StoreU32(Room(4), value)); }
    void WriteDate(double value) { Used(StoreDate(Room(8), value)); }
    void WriteBytes(std::span<const std::uint8_t> bytes) {
        if (bytes.size() <= capacity_ - used_)
            Used(StoreBytes(data_ + used_, bytes));
        else
            WriteLongBytes(bytes);
    }
    void WriteUnits(std::u16string_view units) {  // UTF-16LE, no terminator
        if (units.size() <= (capacity_ - used_) / 2)
            Used(StoreUnits(data_ + used_, units));
        else
            WriteLongUnits(units);
    }

    // `bytes` of room at the end of the buffer, in one piece, for values
    // stored straight into it (little_endian.h); Used then takes the end of
    // what was stored. Room beyond the buffer's usual size lasts until the
    // next flush.
    std::uint8_t* Room(std::size_t bytes) {
        if (bytes > capacity_ - used_) [[unlikely]]
            MakeRoom(bytes);
        return data_ + used_;
    }
    void Used(std::uint8_t* end) { used_ = static_cast<std::size_t>(end - data_); }

    std::uint64_t position() const { return flushed_ + used_; }

private:
    struct SectionState {
        std::uint64_t countOffset = 0;
        std::uint32_t announced = 0;
        std::uint32_t written = 0;
    };
    void EndSection();
    void Flush();
    void Patch(std::uint64_t offset, std::uint32_t value);
    void MakeRoom(std::size_t bytes);
    void WriteLongBytes(std::span<const std::uint8_t> bytes);
    void WriteLongUnits(std::u16string_view units);

    ByteSink& sink_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;
    std::optional<std::uint64_t> totalOffset_;
    std::uint32_t announcedTotal_ = 0;
    std::optional<SectionState> open_;
    std::uint32_t written_ = 0;        // records of the open section
    std::uint32_t sectionTotals_ = 0;  // records of the sections already ended
    bool failed_ = false;
    bool finished_ = false;
    std::uint32_t cutTexts_ = 0;
};

// White space at both ends removed (the characters the platform classes as
// spaces), then at most the first 5000 code units.
std::u16string_view PrepareTextField(std::u16string_view text);

constexpr bool IsPlatformSpace(char16_t unit) {
    if (unit > 0x0020 && unit < 0x0085) return false;  // most units, at once
    switch (unit) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return unit >= 0x2000 && unit <= 0x200A;
    }
}

// One text field: u32 L and L bytes, after PrepareTextField. True when
// the text was cut (more than trimmed).
bool WriteTextField(BackupFileWriter& file, std::u16string_view text);

// One value of the extended property block from the contact's properties.
void WriteTextProperty(ItemProperties& properties, std::uint32_t id, BackupFileWriter& file);
void WriteStreamProperty(ItemProperties& properties, std::uint32_t id, BackupFileWriter& file);

// One device contact record: every reader of the contact is called before
// the first byte of the record is written.
void WriteDeviceContactRecord(ContactItem& contact, BackupFileWriter& file);

struct DeviceContactRecord;
// The same record from its values as a reader of the file holds them (an
// import's), with no contact item in between: the same bytes as a contact
// item giving those values.
void WriteDeviceContactRecord(const DeviceContactRecord& record, BackupFileWriter& file);

// One SIM entry record from the fields of a phonebook entry; each text is
// taken up to its terminating zero within its field.
struct SimEntryFields {
    std::uint32_t addressType = 0;
    std::uint32_t numberingPlan = 0;
    std::span<const char16_t> text;     // the name
    std::span<const char16_t> address;  // the number
};
void WriteSimEntryRecord(const SimEntryFields& entry, BackupFileWriter& file);

}  // namespace kelvo::backupfile
