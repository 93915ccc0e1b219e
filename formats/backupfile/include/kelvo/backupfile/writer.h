// Writing a contacts backup file, front to back.
//
// The counts are written before their records, as the stores report them.
// When a store then fails to deliver an item, the writer corrects the
// section's record count and the leading total before the file is closed,
// so a finished file always announces exactly the records it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelvo/backupfile/byte_stream.h"
#include "kelvo/backupfile/contact_access.h"
#include "kelvo/backupfile/format.h"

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

    void WriteU32(std::uint32_t value);
    void WriteDate(double value);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void WriteUnits(std::u16string_view units);  // UTF-16LE, no terminator

    std::uint64_t position() const { return flushed_ + buffer_.size(); }

private:
    struct SectionState {
        std::uint64_t countOffset = 0;
        std::uint32_t announced = 0;
        std::uint32_t written = 0;
    };
    void EndSection();
    void Flush();
    void Patch(std::uint64_t offset, std::uint32_t value);

    ByteSink& sink_;
    std::vector<std::uint8_t> buffer_;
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
bool IsPlatformSpace(char16_t unit);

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
